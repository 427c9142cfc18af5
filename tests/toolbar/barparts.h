#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// Where the bottom bar's tests press and look, and how they find the bar's parts.
namespace BarParts {

// Below the caption buttons' "unclickRange" strip.
inline const QPoint captionTap(10, 30);
inline const QPoint arrowTap(40, 30);
// Inside a caption button's face, where its caption lies.
inline const QRect captionArea(5, 31, 101, 28);

inline const QStringList baseCaptions{"A", "B", "C", "D", "E"};
inline const QStringList floatCaptions{"P", "Q", "R", "S", "T"};

// The direct children of one kind, from left to right.
template <typename T> QList<T *> byX(const QWidget &parent)
{
    QList<T *> children = parent.findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(children.begin(), children.end(),
              [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    return children;
}

} // namespace BarParts
