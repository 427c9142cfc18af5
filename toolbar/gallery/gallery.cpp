// A window to look at the toolbar kit and try it: a bottom bar with a base item and a
// float bar item, both paging arrows, a page label, and every command number printed to
// standard output.
//
//   toolbar-gallery             shows the window
//   toolbar-gallery --grab DIR  writes pictures of a few states into DIR and exits

#include <bottombarwidget.h>
#include <custombutton.h>
#include <longpressbutton.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

using QuilletToolBar::BottomBarWidget;
using QuilletToolBar::CustomButton;

namespace {

// Builds one window around the toolbar and closes the loop between it and a page counter: a number
// emitted by the bar is printed, changes the page or opens the float bar, and the result is
// written back to the label and arrows. With --grab the same window is driven by posted mouse
// events instead of a hand. Those steps are chained by timers, so they run only once main() has
// entered the event loop, and the last one quits it.
const int windowWidth = 768;
const int windowHeight = 320;
// Ties together the calls that add, preselect and show the float bar; all of them must use the
// same id.
const int floatItemId = 20;
const int pageCount = 5;

struct Gallery
{
    QWidget window;
    // Owned by the window as its child, so it is never deleted here.
    BottomBarWidget *bar = nullptr;
    // Counted from 1; command() keeps it within 1 to pageCount.
    int page = 1;

    Gallery()
    {
        window.setWindowTitle(QStringLiteral("Toolbar gallery"));
        window.resize(windowWidth, windowHeight);

        auto *help = new QLabel(&window);
        help->setGeometry(20, 20, windowWidth - 40, 160);
        help->setWordWrap(true);
        help->setText(QStringLiteral(
            "Tap the buttons or press F1 to F5; releasing F9 gives command 1. "
            "\"More\" opens the float bar (radio mode), where F1 to F5 tap its entries. "
            "The arrows page (6, 7); hold one for 1.5 s to jump to the first or last page "
            "(8, 9). \"Delete\" is disabled. Every command number is printed."));

        bar = new BottomBarWidget(&window);
        // The bar keeps the size it gave itself; only its position is set, so that its lower edge
        // meets the window's.
        bar->setGeometry(0, windowHeight - bar->height(), bar->width(), bar->height());
        bar->setStringList({QStringLiteral("Back"), QStringLiteral("Open"),
                            QStringLiteral("Delete"), QStringLiteral("Sort"),
                            QStringLiteral("More")},
                           0);
        // Index 2 is "Delete", the one caption left disabled.
        for (int i = 0; i < 5; ++i)
            bar->setEnable(i, i != 2, 0);
        bar->addFloatBar(floatItemId,
                         {QStringLiteral("Close"), QStringLiteral("Name"), QStringLiteral("Date"),
                          QStringLiteral("Size"), QStringLiteral("Type")});
        bar->setFloatBarSelectId(1, floatItemId);
        bar->setFloatBarRadioState(true);
        bar->setCurPageCount(page);
        // On the first page there is nothing to go back to.
        bar->setLeftArrowBtnEnable(page > 1);

        // The lambda holds this, so the Gallery has to stay at its address while the bar can emit.
        QObject::connect(bar, &BottomBarWidget::clickmenu, bar, [this](int menuId) {
            std::printf("clickmenu %d\n", menuId);
            // Output into a pipe or file is buffered in blocks; flushing makes each number appear
            // at once.
            std::fflush(stdout);
            command(menuId);
        });
    }

    void command(int menuId)
    {
        // The steps clamp at the ends: 7 on page 5 gives min(5, 6) = 5, and 6 on page 1 gives
        // max(1, 0) = 1.
        switch (menuId) {
        case 4:
            bar->showFloatBar(floatItemId);
            break;
        case 6:
            page = std::max(1, page - 1);
            break;
        case 7:
            page = std::min(pageCount, page + 1);
            break;
        case 8:
            page = 1;
            break;
        case 9:
            page = pageCount;
            break;
        default:
            break;
        }
        // Runs after every command, also those that leave the page alone. On page 5 the left arrow
        // is enabled and the right one disabled.
        bar->setCurPageCount(page);
        bar->setLeftArrowBtnEnable(page > 1);
        bar->setRightArrowBtnEnable(page < pageCount);
    }

    // The window with the float bar, a window of its own, painted where it stands.
    QImage picture()
    {
        // grab() renders the window and its child widgets but not children that are windows
        // themselves, hence the loop below.
        QImage image = window.grab().toImage();
        QPainter painter(&image);
        for (QWidget *popup : window.findChildren<QWidget *>()) {
            // A window's pos() is in screen coordinates and must be mapped into the picture;
            // whatever sticks out of the window is cut off.
            if (popup->isWindow() && popup->isVisible())
                painter.drawPixmap(window.mapFromGlobal(popup->pos()), popup->grab());
        }
        return image;
    }
};

// Queues the event and returns; the target sees it only when the event loop runs again. The queue
// takes ownership, so the event must come from new. The target must not be null.
void postMouse(QWidget *target, QEvent::Type type)
{
    const QPointF pos(10, 30);
    QCoreApplication::postEvent(target,
                                new QMouseEvent(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
}

CustomButton *captionButton(const QWidget *bar, int index)
{
    // The children come in no left-to-right order, so they are sorted by x to make index 0 the
    // leftmost. An index out of range gives null.
    QList<CustomButton *> buttons =
        bar->findChildren<CustomButton *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    return buttons.value(index);
}

// Every picture of the kit at three times its size, on white and on black, one per row.
QImage pictureSheet()
{
    const QStringList names{"5button_normal",       "5button_mousedown",  "5button_disable",
                            "5button_disabled",     "arrow_left_normal",  "arrow_left_mousedown",
                            "arrow_left_disable",   "arrow_right_normal", "arrow_right_mousedown",
                            "arrow_right_disable",  "5button_sec_normal", "5button_sec_line",
                            "5button_sec_highlight"};
    const int scale = 3;
    const int gap = 8;
    QList<QImage> pictures;
    int width = 0;
    int height = gap;
    for (const QString &name : names) {
        const QImage picture(QStringLiteral(":/images/%1.png").arg(name));
        pictures.append(picture.scaled(picture.size() * scale));
        // Two copies side by side with three gaps: a picture 579 wide needs 2 * 579 * 3 + 24 =
        // 3498.
        width = std::max(width, 2 * picture.width() * scale + 3 * gap);
        height += picture.height() * scale + gap;
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before painting.
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    int y = gap;
    for (const QImage &picture : pictures) {
        painter.fillRect(gap, y, picture.width(), picture.height(), Qt::white);
        painter.drawImage(gap, y, picture);
        painter.fillRect(2 * gap + picture.width(), y, picture.width(), picture.height(),
                         Qt::black);
        painter.drawImage(2 * gap + picture.width(), y, picture);
        y += picture.height() + gap;
    }
    return sheet;
}

// Writes the window at rest, with a caption button and an arrow held down, and with the
// float bar open, each also at twice the size for a close look.
void grabStates(Gallery &gallery, const QDir &dir)
{
    // Holds its own copy of dir, because the timers fire after grabStates() has returned.
    auto save = [dir](const QImage &image, const QString &name) {
        image.save(dir.filePath(name + QStringLiteral(".png")));
        image.scaled(image.size() * 2).save(dir.filePath(name + QStringLiteral("-2x.png")));
    };
    auto later = [](int ms, auto step) { QTimer::singleShot(ms, qApp, step); };

    pictureSheet().save(dir.filePath(QStringLiteral("pictures.png")));
    // The gallery is held by reference and has to outlive the event loop.
    later(100, [&gallery, save, later] {
        save(gallery.picture(), QStringLiteral("rest"));
        postMouse(captionButton(gallery.bar, 1), QEvent::MouseButtonPress);
        const auto arrows = gallery.bar->findChildren<LongPressButton *>();
        for (LongPressButton *arrow : arrows) {
            // Picks the arrow in the right half, which is enabled on page 1. It is never released:
            // the run ends about 600 ms after this press, before the 1500 ms of a long press.
            if (arrow->x() > gallery.bar->width() / 2)
                postMouse(arrow, QEvent::MouseButtonPress);
        }
        later(300, [&gallery, save, later] {
            save(gallery.picture(), QStringLiteral("pressed"));
            postMouse(captionButton(gallery.bar, 1), QEvent::MouseButtonRelease);
            // This tap on "More" brings command 4, for which command() opens the float bar; the
            // next 300 ms let that happen before the picture is taken.
            postMouse(captionButton(gallery.bar, 4), QEvent::MouseButtonPress);
            postMouse(captionButton(gallery.bar, 4), QEvent::MouseButtonRelease);
            later(300, [&gallery, save] {
                save(gallery.picture(), QStringLiteral("floatbar"));
                QCoreApplication::quit();
            });
        });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption grabOption(QStringLiteral("grab"),
                                        QStringLiteral("Write pictures into <dir> and exit."),
                                        QStringLiteral("dir"));
    parser.addOption(grabOption);
    parser.process(app);

    // Widgets need a living QApplication, so this comes after app and is destroyed before it.
    Gallery gallery;
    gallery.window.move(0, 0);
    gallery.window.show();

    if (parser.isSet(grabOption)) {
        const QDir dir(parser.value(grabOption));
        QDir().mkpath(dir.path());
        // Writes pictures.png at once but only schedules the rest, which runs inside exec().
        grabStates(gallery, dir);
    }
    return app.exec();
}
