#include "runprogressbar.h"
#include "runsequence.h"

#include "runprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The form's size, as the list and the pane have it.
const int textPointSize = 18;
// Tall enough to be seen at arm's length, low enough to leave the list its rows.
const int barHeight = 14;

} // namespace

RunProgressBar *RunProgressBar::follow(const RunSequence &sequence, QVBoxLayout *layout,
                                       QWidget *above)
{
    auto *progress = new RunProgressBar(above->parentWidget());
    layout->insertWidget(layout->indexOf(above), progress);
    connect(&sequence, &RunSequence::progressChanged, progress,
            [progress, &sequence] { progress->showProgress(sequence.progress()); });
    return progress;
}

RunProgressBar::RunProgressBar(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("runProgress"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QFont font = m_label->font();
    font.setPointSize(textPointSize);
    m_label->setFont(font);
    m_label->setTextFormat(Qt::PlainText);
    // A long name is cut at the window's edge rather than widening the window.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(barHeight);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    hide();
}

void RunProgressBar::showProgress(const RunProgress &progress)
{
    if (!progress.isRunning()) {
        hide();
        return;
    }
    m_label->setText(progress.text());
    if (progress.isDeterminate()) {
        m_bar->setRange(0, progress.maximum());
        m_bar->setValue(progress.value());
    } else {
        // A busy bar: it moves without saying how far.
        m_bar->setRange(0, 0);
    }
    // The step and the count, which change at each step; the time, which changes every
    // second, only in the description, so that a screen reader is not told it each second.
    m_bar->setAccessibleName(progress.stepText());
    m_bar->setAccessibleDescription(progress.text());
    show();
}

QString RunProgressBar::text() const
{
    return m_label->text();
}
