#pragma once

#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

// A window that notes every key event reaching it, to tell keys passed on from keys taken
// by an application-wide filter.
class KeyRecorder : public QWidget
{
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { note(QStringLiteral("press"), event); }
    void keyReleaseEvent(QKeyEvent *event) override { note(QStringLiteral("release"), event); }

private:
    void note(const QString &what, QKeyEvent *event)
    {
        keys.append(what + QLatin1Char(' ') + QKeySequence(event->key()).toString());
    }
};
