#pragma once

#include <QObject>
#include <QSize>

// Fits every message box of the application to a pen and a screen reader as it is shown: the
// text in the window's font size, buttons at least the size of a toolbar face, and the box's
// kind (its icon) as its accessible description. Titles, texts, icons and buttons stay as
// they were made; the boxes are still the static QMessageBox functions' own.
class MessageBoxStyler : public QObject
{
    Q_OBJECT

public:
    // Watches the whole application from construction on.
    MessageBoxStyler(int pointSize, QObject *parent);

    static inline const QSize minimumButtonSize{111, 38};

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_pointSize;
};
