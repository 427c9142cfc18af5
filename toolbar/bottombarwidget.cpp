#include "bottombarwidget.h"
#include "custombutton.h"
#include "floatbar.h"
#include "longpressbutton.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRect>
#include <QVariant>
#include <qcopchannel.h>
#include <utility>

namespace QuilletToolBar {

namespace {
const int barWidth = 768;
const int barHeight = 64;

const QRect pageLabelGeometry(95, 1, 585, 24);
const QRect leftArrowGeometry(6, 19, 85, 45);
const QRect rightArrowGeometry(679, 19, 85, 45);
const int buttonLeft = 95;
const int buttonPitch = 117;
const int buttonTop = 1;
const int buttonWidth = 111;
const int buttonHeight = 63;
const int labelFontSize = 18;
const int buttonFontSize = 20;
// A label text too wide for the label shrinks in these steps, but not below a legible size.
const qreal labelPointStep = 0.5;
const qreal smallestLabelPointSize = 9;

// The strip above the caption face, where the page label lies across the buttons; presses
// there do not count as taps.
const QRect unclickRange(0, 0, 111, 26);

// The float bar opens at this screen x and this far above the bar's top edge.
const int floatBarX = 95;
const int floatBarRise = 51;

// Offsets of the command numbers from the shown item's id.
const int leftArrowOffset = 6;
const int rightArrowOffset = 7;
const int leftLongOffset = 8;
const int rightLongOffset = 9;
const int floatBarHiddenOffset = 10;

// Where F1 to F5 tap the caption buttons: below the "unclickRange" strip.
const QPointF keyTapPos(10, 30);
// Where a key tap that lost its key release ends: off the button, so no click follows.
const QPointF keyDropPos(-1, -1);

const int normalState = 1;
const int dimmedState = 4;
} // namespace

BottomBarWidget::BottomBarWidget(QWidget *parent) : QWidget(parent)
{
    items.append(BottomItem());
    curBaseId = 0;
    setGeometry(0, 0, barWidth, barHeight);
    QCoreApplication::instance()->installEventFilter(this);
    keyHeld = false;
    curButton = nullptr;
    init();
}

// Qt drops the destroyed filter from the application by itself.
BottomBarWidget::~BottomBarWidget() = default;

void BottomBarWidget::init()
{
    floatBar = new FloatBar(this);
    floatBar->setVisible(false);
    connect(floatBar, &FloatBar::clickButtonID, this, &BottomBarWidget::emitClick);

    QFont font;
    font.setPointSize(labelFontSize);
    pageLabel = new QLabel(this);
    pageLabel->setGeometry(pageLabelGeometry);
    pageLabel->setFont(font);
    pageLabel->setAlignment(Qt::AlignHCenter);
    fitLabel();

    leftArrow = new LongPressButton(this);
    leftArrow->setGeometry(leftArrowGeometry);
    leftArrow->setProperty("myEnable", true);
    leftArrow->setStyleSheet(formatBtnStyle(QStringLiteral(":/images/arrow_left_normal.png"),
                                            QStringLiteral(":/images/arrow_left_normal.png"),
                                            QStringLiteral(":/images/arrow_left_mousedown.png"),
                                            QStringLiteral(":/images/arrow_left_disable.png")));

    rightArrow = new LongPressButton(this);
    rightArrow->setGeometry(rightArrowGeometry);
    rightArrow->setStyleSheet(formatBtnStyle(QStringLiteral(":/images/arrow_right_normal.png"),
                                             QStringLiteral(":/images/arrow_right_normal.png"),
                                             QStringLiteral(":/images/arrow_right_mousedown.png"),
                                             QStringLiteral(":/images/arrow_right_disable.png")));
    rightArrow->setProperty("myEnable", true);
    // The arrows are pictures only; a screen reader needs words for them.
    leftArrow->setAccessibleName(tr("Previous page"));
    rightArrow->setAccessibleName(tr("Next page"));

    connect(leftArrow, &LongPressButton::normalClick, this, &BottomBarWidget::buttonClick);
    connect(rightArrow, &LongPressButton::normalClick, this, &BottomBarWidget::buttonClick);
    connect(leftArrow, &LongPressButton::longClick, this, &BottomBarWidget::leftLabelClick);
    connect(rightArrow, &LongPressButton::longClick, this, &BottomBarWidget::rightLabelClick);

    // Created after the label, the buttons lie above it; its strip crosses their
    // "unclickRange" strips.
    font.setPointSize(buttonFontSize);
    for (int i = 0; i < int(buttons.size()); ++i) {
        buttons[i] = new CustomButton(this);
        buttons[i]->setGeometry(buttonLeft + buttonPitch * i, buttonTop, buttonWidth, buttonHeight);
        buttons[i]->setStyleSheet(getNormalBtnStyle());
        buttons[i]->setProperty("unclickRange", unclickRange);
        buttons[i]->setFont(font);
        connect(buttons[i], &QPushButton::clicked, this, &BottomBarWidget::buttonClick);
        // A press that the button takes (not one on its top strip) starts the hold.
        connect(buttons[i], &QPushButton::pressed, this, [this, i] {
            heldButton = i;
            holdTimer->start(LongPressButton::longPressTime());
        });
        connect(buttons[i], &QPushButton::released, this, [this, i] {
            if (heldButton == i) {
                holdTimer->stop();
                heldButton = -1;
            }
        });
    }
    holdTimer = new QTimer(this);
    holdTimer->setSingleShot(true);
    connect(holdTimer, &QTimer::timeout, this, &BottomBarWidget::holdTimeUp);

    captureEvent = true;
    // Queued, so that an arrow comes back only after every receiver of its command has run;
    // a receiver may keep it disabled with setLeftArrowBtnEnable(false).
    connect(this, &BottomBarWidget::btnEnable, this, &BottomBarWidget::enableButton,
            Qt::QueuedConnection);
    connect(floatBar, &FloatBar::hideSignal, this, &BottomBarWidget::floatBarhide);
}

QString BottomBarWidget::formatBtnStyle(const QString &normal, const QString &hover,
                                        const QString &pressed, const QString &disabled)
{
    return QStringLiteral("QPushButton {border-style: none;background-color: "
                          "transparent;background-image: url(%1);}QPushButton:hover "
                          "{background-image: url(%2);}QPushButton:pressed {color: "
                          "white;background-image: url(%3);}QPushButton:disabled {color: "
                          "grey;background-image: url(%4);}")
        .arg(normal)
        .arg(hover)
        .arg(pressed)
        .arg(disabled);
}

QString BottomBarWidget::getNormalBtnStyle()
{
    return QStringLiteral(
        "QPushButton {border-style: none;background-repeat: no-repeat;background-position: "
        "bottom left;background-color: transparent;padding-top: 26px;background-image: "
        "url(:/images/5button_normal.png);}QPushButton:hover {background-image: "
        "url(:/images/5button_normal.png);}QPushButton:pressed {color: white;background-image: "
        "url(:/images/5button_mousedown.png);}QPushButton:disabled {color: "
        "grey;background-image: url(:/images/5button_disable.png);}");
}

void BottomBarWidget::emitClick(int menuId)
{
    emit clickmenu(menuId);
}

void BottomBarWidget::buttonClick()
{
    QObject *source = sender();
    if (source == leftArrow) {
        leftArrow->setEnabled(false);
        emit clickmenu(curBaseId + leftArrowOffset);
        emit btnEnable(leftArrow);
        return;
    }
    if (source == rightArrow) {
        rightArrow->setEnabled(false);
        emit clickmenu(curBaseId + rightArrowOffset);
        emit btnEnable(rightArrow);
        return;
    }
    curButton = qobject_cast<QWidget *>(source);
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (source == buttons[i]) {
            emit clickmenu(curBaseId + i);
            return;
        }
    }
}

void BottomBarWidget::enableButton(QPushButton *button)
{
    if (!button)
        return;
    const QVariant wanted = button->property("myEnable");
    if (!wanted.isValid() || wanted.toBool())
        button->setEnabled(true);
}

void BottomBarWidget::rightLabelClick()
{
    emit clickmenu(curBaseId + rightLongOffset);
}

void BottomBarWidget::leftLabelClick()
{
    emit clickmenu(curBaseId + leftLongOffset);
}

void BottomBarWidget::floatBarhide()
{
    for (CustomButton *button : buttons)
        button->setState(normalState);
    const int floatId = floatBar->getBaseId();
    for (BottomItem &item : items) {
        if (item.id == floatId)
            item.selectId = floatBar->getSelectId();
    }
    emit clickmenu(floatId + floatBarHiddenOffset);
}

void BottomBarWidget::closeKeyBoard()
{
    QCopChannel::send(QStringLiteral("keyboardchannel"), QStringLiteral("hide"));
}

void BottomBarWidget::setStringList(const QStringList &list, int id)
{
    for (BottomItem &item : items) {
        if (item.id == id)
            item.stringList = list;
    }
    // Only a full set for the base item reaches the buttons; they are not redrawn here.
    if (id == 0 && list.size() == int(buttons.size())) {
        for (int i = 0; i < int(buttons.size()); ++i)
            buttons[i]->setText(list.at(i));
    }
    fitCaptions(false);
}

void BottomBarWidget::fitCaptions(bool redraw)
{
    // Every caption that the buttons may show: those of every item, each at its position,
    // and those that the buttons hold. Each shrinks the size only as far as it must.
    QFont font;
    font.setPointSize(buttonFontSize);
    const auto fit = [&](int index, const QString &caption) {
        bool fits = false;
        const QFont fitted = buttons[index]->fittingFont(caption, font, &fits);
        // One that fits in no size is cut short on its own and pulls the others down no
        // further.
        if (fits)
            font = fitted;
    };
    for (const BottomItem &item : qAsConst(items)) {
        for (int i = 0; i < qMin(int(item.stringList.size()), int(buttons.size())); ++i)
            fit(i, item.stringList.at(i));
    }
    for (int i = 0; i < int(buttons.size()); ++i)
        fit(i, buttons[i]->text());
    for (CustomButton *button : buttons) {
        if (button->font() == font)
            continue;
        button->setFont(font);
        if (redraw)
            button->drawNormal();
    }
}

void BottomBarWidget::fitLabel()
{
    // Its line, ascent and descent, within the label, which ends above the caption faces.
    const QString text = pageLabel->text();
    const QRect room = pageLabel->contentsRect();
    QFont font = pageLabel->font();
    font.setPointSizeF(labelFontSize);
    for (;;) {
        const QFontMetrics metrics(font, pageLabel);
        const bool fits = metrics.ascent() + metrics.descent() <= room.height() &&
                          metrics.horizontalAdvance(text) <= room.width();
        if (fits || font.pointSizeF() <= smallestLabelPointSize)
            break;
        font.setPointSizeF(font.pointSizeF() - labelPointStep);
    }
    pageLabel->setFont(font);
}

void BottomBarWidget::setString(int index, const QString &text, int id)
{
    if (index < 0 || index >= int(buttons.size()))
        return;
    bool found = false;
    for (BottomItem &item : items) {
        if (item.id != id)
            continue;
        found = true;
        if (item.stringList.size() > index)
            item.stringList[index] = text;
    }
    if (!found)
        return;
    if (id == curBaseId) {
        buttons[index]->setText(text);
        buttons[index]->drawNormal();
    } else if (floatBar->getBaseId() == id) {
        floatBar->setBtnText(index, text);
    }
    fitCaptions(true);
}

void BottomBarWidget::setEnable(int index, bool on, int id)
{
    if (index < 0 || index >= int(buttons.size()))
        return;
    for (BottomItem &item : items) {
        if (item.id == id)
            item.enable[index] = on;
    }
    // Id 0 always reaches the buttons, whatever item they show.
    if (id == 0 || id == curBaseId) {
        buttons[index]->setEnabled(on);
        buttons[index]->drawNormal();
    }
}

void BottomBarWidget::setArrowEnable(LongPressButton *arrow, bool on)
{
    const QVariant wanted = arrow->property("myEnable");
    // An arrow disabled only by its own short press still wants to be enabled; a call with
    // true leaves it to the queued re-enable.
    if (!wanted.isValid() || wanted.toBool() == on)
        return;
    arrow->setEnabled(on);
    arrow->setProperty("myEnable", on);
}

void BottomBarWidget::setLeftArrowBtnEnable(bool on)
{
    setArrowEnable(leftArrow, on);
}

void BottomBarWidget::setRightArrowBtnEnable(bool on)
{
    setArrowEnable(rightArrow, on);
}

void BottomBarWidget::showArrowButton()
{
    leftArrow->setVisible(true);
    rightArrow->setVisible(true);
}

void BottomBarWidget::hideArrowButton()
{
    leftArrow->setVisible(false);
    rightArrow->setVisible(false);
}

void BottomBarWidget::setCurPageCount(int count)
{
    if (count == 0)
        pageLabel->clear();
    else
        pageLabel->setText(QStringLiteral("- ") + QString::number(count) + QStringLiteral(" -"));
    fitLabel();
}

void BottomBarWidget::setCurPercent(int percent)
{
    if (percent == 0)
        pageLabel->clear();
    else
        pageLabel->setText(QStringLiteral("- ") + QString::number(percent) + QStringLiteral("%") +
                           QStringLiteral(" -"));
    fitLabel();
}

void BottomBarWidget::setLabelText(const QString &text)
{
    pageLabel->setText(text);
    fitLabel();
}

void BottomBarWidget::setCaptureEvent(bool on)
{
    captureEvent = on;
    floatBar->setInstallFilter(on);
    // Installing an installed filter again does not duplicate it, but moves it to the front;
    // a shown float bar's filter goes back in front of it.
    if (on) {
        QCoreApplication::instance()->installEventFilter(this);
        floatBar->raiseFilter();
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        // The release of a held key would no longer reach the bar.
        dropKeyTap();
    }
}

void BottomBarWidget::setBaseBarId(int id)
{
    for (const BottomItem &item : qAsConst(items)) {
        if (item.id != id)
            continue;
        // Buttons beyond the item's captions keep their text and state.
        const int count = qMin(int(item.stringList.size()), int(buttons.size()));
        for (int j = 0; j < count; ++j) {
            buttons[j]->setText(item.stringList.at(j));
            buttons[j]->setEnabled(item.enable[j]);
            buttons[j]->drawNormal();
        }
        break;
    }
    curBaseId = id;
    fitCaptions(true);
}

int BottomBarWidget::getCurBaseId()
{
    return floatBar->isHidden() ? curBaseId : floatBar->getBaseId();
}

void BottomBarWidget::addFloatBar(int id, const QStringList &list)
{
    BottomItem item;
    item.id = id;
    item.stringList = list;
    items.append(item);
    fitCaptions(true);
}

void BottomBarWidget::showFloatBar(int id)
{
    const QPoint barTopLeft = mapToGlobal(QPoint(0, 0));
    floatBar->move(floatBarX, barTopLeft.y() - floatBarRise);

    for (const BottomItem &item : qAsConst(items)) {
        if (item.id != id)
            continue;
        floatBar->setBaseItem(id, item.stringList);
        for (int i = 0; i < int(item.enable.size()); ++i)
            floatBar->setEnable(i, item.enable[i]);
        // The button that opened the float bar keeps its look; the others are dimmed.
        if (curButton) {
            for (CustomButton *button : buttons) {
                if (button != curButton)
                    button->setState(dimmedState);
            }
        }
        floatBar->setSelectId(item.selectId);
        floatBar->toShow();
        return;
    }
}

void BottomBarWidget::hideFloatBar()
{
    floatBar->toHide();
}

void BottomBarWidget::setFloatBarSelectId(int selectId, int id)
{
    for (BottomItem &item : items) {
        if (item.id == id)
            item.selectId = selectId;
    }
}

int BottomBarWidget::getFloatBarSelectId(int id)
{
    for (const BottomItem &item : qAsConst(items)) {
        if (item.id == id)
            return item.selectId;
    }
    return -1;
}

void BottomBarWidget::setFloatBarRadioState(bool on)
{
    floatBar->setRadioState(on);
}

void BottomBarWidget::postTap(QEvent::Type type, int index, const QPointF &pos)
{
    CustomButton *button = buttons[index];
    QCoreApplication::postEvent(button,
                                new QMouseEvent(type, pos, button->mapToGlobal(pos), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
}

void BottomBarWidget::dropKeyTap()
{
    // Posted behind the tap's own press, which may not have arrived yet; a release off the
    // button lets it go up without clicked().
    if (keyHeld && keyButton >= 0)
        postTap(QEvent::MouseButtonRelease, keyButton, keyDropPos);
    keyHeld = false;
    keyButton = -1;
}

void BottomBarWidget::holdTimeUp()
{
    const int index = std::exchange(heldButton, -1);
    if (index < 0 || !buttons[index]->isDown())
        return;
    // The button that opens a second set of commands keeps its look among the dimmed ones.
    curButton = buttons[index];
    buttons[index]->cancelPress();
    // A key that held the button: its release must not tap it again later, and the next
    // key is a tap of its own.
    if (keyButton == index)
        dropKeyTap();
    emit captionHeld(index);
}

void BottomBarWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Keys pass untouched while the window is hidden, so the held key's release is lost.
    dropKeyTap();
    // The float bar is a window of its own, which Qt leaves open when its owner hides. It
    // closes from the event loop: a window hides also while it is destroyed, when the
    // receivers of the closing command may be gone; the bar's deletion then drops the call.
    if (floatBar->isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isVisible() && floatBar->isVisible())
                    floatBar->toHide();
            },
            Qt::QueuedConnection);
    }
}

bool BottomBarWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A modal box opening over the window takes the keys from the moment it is shown, before
    // it is the focus window: the held key's release may reach neither.
    if (type == QEvent::WindowBlocked && watched == window()) {
        dropKeyTap();
        return false;
    }
    // A key released while another application has the keys never reaches this one.
    if (type == QEvent::ApplicationDeactivate ||
        (type == QEvent::ApplicationStateChange &&
         static_cast<QApplicationStateChangeEvent *>(event)->applicationState() !=
             Qt::ApplicationActive)) {
        dropKeyTap();
        return false;
    }

    if ((parentWidget() && !parentWidget()->isVisible()) || !captureEvent)
        return false;

    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool captured = (key >= Qt::Key_F1 && key <= Qt::Key_F5) || key == Qt::Key_F9;
    if (!captured)
        return false;

    // Keys meant for a message box or a dialog in front are not commands behind it; a tap
    // under way ends without one, as its release goes there too.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window()) {
        dropKeyTap();
        return false;
    }

    // A held key makes one tap, from its first press to its final release; the F9 press,
    // repeated or not, is passed on as ever.
    if (keyEvent->isAutoRepeat() && !(key == Qt::Key_F9 && type == QEvent::KeyPress))
        return true;

    if (key >= Qt::Key_F1 && key <= Qt::Key_F5) {
        const int index = key - Qt::Key_F1;
        if (type == QEvent::KeyPress) {
            // One tap at a time: a second function key pressed before any release is
            // swallowed.
            if (keyHeld)
                return true;
            keyHeld = true;
            keyButton = index;
            // Hiding a shown float bar runs floatBarhide() at once.
            floatBar->setVisible(false);
            postTap(QEvent::MouseButtonPress, index, keyTapPos);
            return true;
        }
        // Releases are not matched to presses: each goes to its own key's button.
        postTap(QEvent::MouseButtonRelease, index, keyTapPos);
        keyHeld = false;
        keyButton = -1;
        return true;
    }

    if (key == Qt::Key_F9 && type == QEvent::KeyRelease) {
        if (!floatBar->isVisible() && buttons[1]->isEnabled())
            emit clickmenu(curBaseId + 1);
        return true;
    }
    return false;
}

} // namespace QuilletToolBar
