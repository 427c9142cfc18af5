/*
 * Reads the screen and injects input over the X connection that Qt already holds. The constructor
 * fetches that connection, the root window and the test extension's version; if Qt does not run on
 * X11 they stay unset and the input methods return false. Those methods queue fake events and
 * flush them, while grab() goes through Qt alone.
 */
#include "xscreen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xtest.h>

#include <cstdlib>

XScreen::XScreen()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return;
    m_connection = x11->connection();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_test_get_version_reply_t *version =
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 1), nullptr);
    m_hasTest = version != nullptr;
    std::free(version);
}

QImage XScreen::grab(const QRect &rect) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    // Window 0 is the whole screen; RGB32 gives inkRows() the 32-bit pixels it reads.
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int XScreen::inkRows(const QImage &image)
{
    // Text is dark on a light ground: a ground of mostly light pixels, not the server's
    // pattern of the bare screen before a window shows.
    int rows = 0;
    qint64 light = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        bool dark = false;
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(line[x]);
            dark = dark || gray < 110;
            light += gray > 200 ? 1 : 0;
        }
        rows += dark ? 1 : 0;
    }
    // At least 60 % of the pixels must be light: a 100 x 50 image needs 3000 of its 5000.
    return light * 10 >= qint64(image.width()) * image.height() * 6 ? rows : 0;
}

xcb_keycode_t XScreen::keycodeOf(quint32 keysym) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends are valid keycodes, hence the 1: 8 to 255 makes 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t found = 0;
    // The keysyms lie in one array, a fixed number per key: with 7 each, the key at offset 30
    // starts at 210. A keysym that needs Shift is not found, and the result stays 0.
    for (int code = 0; code < count && !found; ++code) {
        // The first keysym of a key is the one it gives without a modifier.
        if (syms[code * mapping->keysyms_per_keycode] == keysym)
            found = xcb_keycode_t(setup->min_keycode + code);
    }
    std::free(mapping);
    return found;
}

void XScreen::fake(quint8 type, quint8 detail, qint16 x, qint16 y)
{
    // For motion, detail 0 means that x and y are absolute. The request is only queued, so callers
    // flush.
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, x, y, 0);
}

bool XScreen::key(quint32 keysym)
{
    const xcb_keycode_t code = isValid() ? keycodeOf(keysym) : 0;
    if (!code)
        return false;
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    xcb_flush(m_connection);
    return true;
}

bool XScreen::moveTo(const QPoint &at)
{
    if (!isValid())
        return false;
    fake(XCB_MOTION_NOTIFY, 0, qint16(at.x()), qint16(at.y()));
    xcb_flush(m_connection);
    return true;
}

bool XScreen::click(const QPoint &at)
{
    // Button events carry no position of their own here, so the pointer has to be in place first.
    if (!moveTo(at))
        return false;
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    xcb_flush(m_connection);
    return true;
}
