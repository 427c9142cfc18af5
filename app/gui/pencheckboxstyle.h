#pragma once

#include <QProxyStyle>

// The application's style with check boxes as large as the scroll bars are wide, so that a
// pen can see and hit them: the source entries' boxes in the package list.
class PenCheckBoxStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // Gives `widget` and its children this style, owned by the widget.
    static void enlarge(QWidget *widget);
};
