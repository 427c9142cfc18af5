#pragma once

#include <QObject>

class QWidget;

// Counts the paint events that reach one widget, so that a timed step can end only once the
// widget has been painted again.
class PaintCounter : public QObject
{
    Q_OBJECT

public:
    explicit PaintCounter(QWidget *watched);

    int count() const { return paints; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int paints = 0;
};
