#include "floatbar.h"
#include "customradiobutton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace QuilletToolBar {

namespace {
const int barWidth = 579;
const int barHeight = 84;
const int entryPitch = 117;
const int entryWidth = 114;
const int entryHeight = 83;
const int lineTop = 14;
const int lineHeight = 56;
const int entryFontSize = 20;
// Where the key filter's synthetic taps land, in the entry's own coordinates.
const QPointF tapPos(10, 30);
} // namespace

FloatBar::FloatBar(QWidget *parent) : QWidget(parent)
{
    radioState = false;
    installFilter = true;
    baseId = 0;
    selectId = 0;
    init();
    setGeometry(0, 0, barWidth, barHeight);
    setWindowFlags(Qt::Popup);
}

void FloatBar::init()
{
    backgroundLabel = new QLabel(this);
    backgroundLabel->setGeometry(0, 0, barWidth, barHeight);
    backgroundLabel->setPixmap(QPixmap(QStringLiteral(":/images/5button_sec_normal.png")));

    // Each separator sits in the three-pixel gap between two entries.
    for (int i = 0; i < int(lineLabels.size()); ++i) {
        lineLabels[i] = new QLabel(this);
        lineLabels[i]->setGeometry(116 + entryPitch * i, lineTop, 1, lineHeight);
        lineLabels[i]->setPixmap(QPixmap(QStringLiteral(":/images/5button_sec_line.png")));
    }

    QFont font;
    font.setPointSize(entryFontSize);
    for (int i = 0; i < int(radioButtons.size()); ++i) {
        radioButtons[i] = new CustomRadioButton(this);
        // The last entry reaches three pixels past the bar's edge and is clipped there.
        radioButtons[i]->setGeometry(entryPitch * i, 1, entryWidth, entryHeight);
        radioButtons[i]->setFont(font);
        connect(radioButtons[i], &QPushButton::clicked, this, &FloatBar::buttonClick);
    }
}

void FloatBar::setBaseItem(int id, QStringList list)
{
    baseId = id;
    // A list shorter than five leaves the remaining entries without text.
    for (int i = 0; i < int(radioButtons.size()); ++i)
        radioButtons[i]->setText(list.value(i));
}

void FloatBar::setBtnText(int index, const QString &text)
{
    if (index < 0 || index >= int(radioButtons.size()))
        return;
    radioButtons[index]->setText(text);
}

void FloatBar::setEnable(int index, bool on)
{
    if (index < 0 || index >= int(radioButtons.size()))
        return;
    radioButtons[index]->setEnabled(on);
}

void FloatBar::setSelectId(int id)
{
    selectId = id;
    checkRadio();
}

void FloatBar::checkRadio()
{
    if (!radioState || selectId < 0 || selectId >= int(radioButtons.size()))
        return;
    // Entry 0 is never flagged, so a selection of 0 leaves no entry checked.
    for (int i = 1; i < int(radioButtons.size()); ++i)
        radioButtons[i]->setMyCheck(i == selectId);
}

void FloatBar::setRadioState(bool on)
{
    radioState = on;
    if (!on) {
        for (CustomRadioButton *button : radioButtons)
            button->setMyCheck(false);
    }
}

void FloatBar::setInstallFilter(bool on)
{
    installFilter = on;
}

void FloatBar::toShow()
{
    // Installed after the bottom bar's own filter, this one is consulted first, so F1 to F5
    // reach the entries and not the bottom bar while the float bar is shown.
    if (installFilter) {
        QCoreApplication::instance()->installEventFilter(this);
        filterInstalled = true;
    }
    show();
}

void FloatBar::raiseFilter()
{
    // Installing again moves a filter to the front.
    if (filterInstalled)
        QCoreApplication::instance()->installEventFilter(this);
}

void FloatBar::removeFilter()
{
    QCoreApplication::instance()->removeEventFilter(this);
    filterInstalled = false;
}

void FloatBar::toHide()
{
    hide();
}

QString FloatBar::getStyle()
{
    return QStringLiteral("QWidget {background-image: url(:/images/5button_sec_normal.png);}");
}

void FloatBar::buttonClick()
{
    int index = -1;
    for (int i = 0; i < int(radioButtons.size()); ++i) {
        if (sender() == radioButtons[i])
            index = i;
    }
    if (index < 0)
        return;

    if (index != 0)
        selectId = index;
    // Taken first: a receiver of hideSignal() may show another item in the bar.
    const int id = baseId + index;
    // Hiding runs hideEvent() at once: the key filter goes and hideSignal() reaches its
    // receivers, with the new selection, before the command below.
    hide();
    checkRadio();
    emit clickButtonID(id);
}

bool FloatBar::eventFilter(QObject *, QEvent *event)
{
    if (!installFilter) {
        removeFilter();
        return false;
    }
    if (parentWidget() && !parentWidget()->isVisible())
        return false;

    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key < Qt::Key_F1 || key > Qt::Key_F5)
        return false;
    // Keys meant for a message box or a dialog in front are not taps behind it.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window() && (!parentWidget() || modal != parentWidget()->window()))
        return false;
    // A held key makes one tap, from its first press to its final release.
    if (static_cast<QKeyEvent *>(event)->isAutoRepeat())
        return true;

    CustomRadioButton *entry = radioButtons[key - Qt::Key_F1];
    const QEvent::Type mouseType =
        type == QEvent::KeyPress ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    // Posted, so the entry takes the tap from the event loop like a pen tap.
    QCoreApplication::postEvent(entry,
                                new QMouseEvent(mouseType, tapPos, entry->mapToGlobal(tapPos),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    return true;
}

void FloatBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Harmless when the filter is not installed.
    removeFilter();
    emit hideSignal();
}

void FloatBar::changeEvent(QEvent *)
{
    // Change notifications are deliberately not passed on to QWidget.
}

} // namespace QuilletToolBar
