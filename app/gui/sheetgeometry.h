#pragma once

class QWidget;

// The size of a sheet over the window: most of it, leaving the window's edges in view.
class SheetGeometry
{
public:
    static void fitTo(QWidget *sheet, QWidget *parent);
};
