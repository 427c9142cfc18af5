#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QListView;

// What a screen reader is told of the package list: a list whose children are the rows now on
// screen, not every row of the model, so that a reader that asks for the children of a list
// of a quarter of a million packages gets a screenful, and so does each load and each
// keystroke of a search. Every row stays within reach through the table interface (cellAt(),
// rowCount()), one at a time. The rows are PackageRowAccessible cells, made when asked for
// and dropped whenever the model's rows change.
class PackageListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit PackageListAccessible(QListView *view);
    ~PackageListAccessible() override;

    // The interface of the list views of this class name, for QAccessible::installFactory().
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    // The rows on screen: the first, and how many (0 for none).
    int firstShownRow() const;
    int shownRowCount() const;
    // The child index of a row (-1 when the row is not on screen), and the row of a child.
    int childIndexOfRow(int row) const;

    // QAccessibleInterface
    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    QListView *view() const;
    void dropRows();

    // The row interfaces made so far, by row.
    mutable QHash<int, QAccessible::Id> m_rows;
};
