#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

// The application's style with scroll bars wide enough for a pen.
class WideScrollBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int minimumExtent = 28;

    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // Gives both scroll bars of `area` this style, owned by the area.
    static void widen(QAbstractScrollArea *area);
};
