#include "messageboxstyler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace {

QString kindName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("Information");
    case QMessageBox::Warning:
        return QStringLiteral("Warning");
    case QMessageBox::Critical:
        return QStringLiteral("Critical");
    case QMessageBox::Question:
        return QStringLiteral("Question");
    case QMessageBox::NoIcon:
        break;
    }
    return QString();
}

} // namespace

MessageBoxStyler::MessageBoxStyler(int pointSize, QObject *parent)
    : QObject(parent), m_pointSize(pointSize)
{
    qApp->installEventFilter(this);
}

bool MessageBoxStyler::eventFilter(QObject *watched, QEvent *event)
{
    // The Show event reaches the filter before the box's own showEvent(), which sizes the
    // box to its contents, so the larger font and buttons are laid out with it.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    QFont font = box->font();
    font.setPointSize(m_pointSize);
    box->setFont(font);
    for (QAbstractButton *button : box->buttons())
        button->setMinimumSize(button->minimumSize().expandedTo(minimumButtonSize));
    box->setAccessibleDescription(kindName(box->icon()));
    return false;
}
