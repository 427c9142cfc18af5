#include "custombuttonstyle.h"

namespace QuilletToolBar {

// Qt 6 keeps the Windows style class private; a proxy over the style of that name gives
// the same drawing.
CustomButtonStyle::CustomButtonStyle() : QProxyStyle(QStringLiteral("Windows")) {}

void CustomButtonStyle::drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option,
                                      QPainter *painter, const QWidget *widget) const
{
    if (element == QStyle::PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace QuilletToolBar
