/*
 * Builds a row of two equally wide buttons and passes their clicks on as the bar's own signals.
 * What is visible follows from the texts alone: setTexts writes both labels, then hides an empty
 * part, or the whole bar when both are empty.
 */
#include "sectionbar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton *barButton(const QString &objectName, const QFont &font, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFont(font);
    button->setMinimumHeight(SectionBar::buttonHeight);
    // A tap takes no keyboard focus, so typing goes on where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SectionBar::SectionBar(const QFont &font, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_section = barButton(QStringLiteral("pushButton_section"), font, this);
    m_section->setAccessibleDescription(tr("Opens the sections to choose from"));
    m_libraries = barButton(QStringLiteral("pushButton_libraries"), font, this);
    m_libraries->setAccessibleDescription(tr("Shows or hides the libraries"));
    layout->addWidget(m_section, 1);
    layout->addWidget(m_libraries, 1);
    connect(m_section, &QPushButton::clicked, this, &SectionBar::sectionTapped);
    connect(m_libraries, &QPushButton::clicked, this, &SectionBar::librariesTapped);
    // Empty texts hide both buttons and the bar, so nothing shows until setTexts is called with
    // words.
    setTexts(QString(), QString());
}

void SectionBar::setTexts(const QString &section, const QString &libraries)
{
    m_section->setText(section);
    m_section->setVisible(!section.isEmpty());
    m_libraries->setText(libraries);
    m_libraries->setVisible(!libraries.isEmpty());
    setVisible(!section.isEmpty() || !libraries.isEmpty());
}
