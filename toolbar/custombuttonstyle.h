#pragma once

#include <QProxyStyle>

namespace QuilletToolBar {

/*!
    Qt's built-in "Windows" widget style without focus frames.

    Every primitive element but QStyle::PE_FrameFocusRect is drawn by the "Windows" style
    unchanged; the focus frame is not drawn at all.
*/
class CustomButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    CustomButtonStyle();

    void drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option,
                       QPainter *painter, const QWidget *widget = nullptr) const override;
};

} // namespace QuilletToolBar
