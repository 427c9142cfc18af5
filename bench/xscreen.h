#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

// The X screen as a user's side of it, for watching programs of their own from outside: what a
// part of the screen shows now, and keys and pen taps sent through the X server's test
// extension, as if from its input devices. The benchmark itself runs on the same display with
// Qt's xcb platform.
class XScreen
{
public:
    XScreen();

    // Whether the display is there and has the test extension.
    bool isValid() const { return m_connection && m_hasTest; }
    // What `rect` of the screen shows now, read from the server.
    QImage grab(const QRect &rect) const;
    // Presses and releases the key of a keysym (X11's numbers: 0x73 for "s", 0xff08 for
    // Backspace).
    bool key(quint32 keysym);
    // Moves the pointer to `at` (the keys then go to the window there), and presses and
    // releases its first button there.
    bool moveTo(const QPoint &at);
    bool click(const QPoint &at);

    // How many pixel rows of an image hold a dark pixel on a light ground: the lines of text in
    // it, times their height; 0 when the image is not mostly light.
    static int inkRows(const QImage &image);

private:
    xcb_keycode_t keycodeOf(quint32 keysym) const;
    void fake(quint8 type, quint8 detail, qint16 x = 0, qint16 y = 0);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_hasTest = false;
};
