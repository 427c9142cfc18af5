// What a screen reader and a pen meet in the window: a name for every control, a list that tells
// of the rows on screen however long it is, and message boxes in the window's font size with
// pen-sized buttons that tell their kind.

#include "appfixture.h"
#include "messageboxstyler.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QtTest>

namespace {

// An object without an accessible interface gives an empty string, so a missing interface fails a
// comparison or an emptiness check like a missing name does, and no null pointer is followed.
QString accessibleText(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(text) : QString();
}

// What a box showed, read from the box itself while it was open.
struct SeenBox
{
    int pointSize = 0;
    // Stays 0 when the box has no label of the expected object name, which then fails the
    // comparison with the window's size.
    int labelPointSize = 0;
    QList<QSize> buttonSizes;
    QString description;
};

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first, then runs the slot of the same name once
    // for each row it added, so the two names must change together.
    void controlNames_data();
    void controlNames();
    void everyControlHasAName();
    void listTellsOfTheRowsOnScreen_data();
    void listTellsOfTheRowsOnScreen();
    void boxesFitThePenAndTellTheirKind_data();
    void boxesFitThePenAndTellTheirKind();
};

void tst_Accessibility::controlNames_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");

    QTest::addRow("search field") << "lineEdit_search"
                                  << "Search packages";
    QTest::addRow("package list") << "listWidget_main"
                                  << "Packages";
    QTest::addRow("output pane") << "plainTextEdit_output"
                                 << "Package tool output";
    QTest::addRow("clear") << "pushButton_clear_search"
                           << "Clear";
    QTest::addRow("all packages") << "radioButton_show_all"
                                  << "All Packages";
}

void tst_Accessibility::controlNames()
{
    QFETCH(QString, objectName);
    QFETCH(QString, name);

    AppFixture app;
    app.create();
    // The lookup goes by object name and gives null for a name no widget has, hence the check
    // before the name is read.
    QWidget *widget = app.window->findChild<QWidget *>(objectName);
    QVERIFY(widget);
    QCOMPARE(accessibleText(widget, QAccessible::Name), name);
}

void tst_Accessibility::everyControlHasAName()
{
    AppFixture app;
    app.create();

    // The paging arrows: named, and disabled as the window leaves them.
    QStringList arrows;
    for (QAbstractButton *button : app.window->findChildren<QAbstractButton *>()) {
        const QString name = accessibleText(button, QAccessible::Name);
        if (name == "Previous page" || name == "Next page") {
            arrows << name;
            QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(interface->state().disabled);
        }
    }
    // The order of findChildren() follows the widget tree; sorting keeps the comparison free of
    // the layout, and comparing whole lists also catches an arrow that is there twice.
    arrows.sort();
    QCOMPARE(arrows, QStringList({"Next page", "Previous page"}));

    // Whatever can be pressed, typed into or chosen from.
    int controls = 0;
    for (QWidget *widget : app.window->findChildren<QWidget *>()) {
        // Asks whether the widget would show if the window did, so hidden controls are skipped
        // whether or not the window itself is on screen.
        if (!widget->isVisibleTo(app.window.get()))
            continue;
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget) &&
            !qobject_cast<QAbstractItemView *>(widget) && !qobject_cast<QPlainTextEdit *>(widget))
            continue;
        // Counted so that a filter that matches nothing cannot pass unnoticed: 1 + 1 + 3 + 1 + 1 +
        // 5 + 2 gives the 14 below, a lower bound that leaves room for further controls.
        ++controls;
        // On failure the message gives the class and object name of the widget, since the loop
        // alone would not tell which one has no name.
        QVERIFY2(!accessibleText(widget, QAccessible::Name).isEmpty(),
                 qPrintable(widget->metaObject()->className() + (" " + widget->objectName())));
    }
    // Search, Clear, three modes, the list, the pane, five captions and two arrows.
    QVERIFY(controls >= 14);
}

void tst_Accessibility::listTellsOfTheRowsOnScreen_data()
{
    QTest::addColumn<QString>("typed"); // empty: the list as loaded
    QTest::addColumn<int>("matches");

    QTest::addRow("a load") << QString() << 30000;
    // Written with five digits, 0 to 29999 have 3 choices for the first digit and 9 for each other
    // digit that is not a 7: 19683 numbers, which leaves 10317 matches. The rest of a line holds
    // no 7, so only the number decides.
    QTest::addRow("a search") << QStringLiteral("7")
                              << 30000 - 3 * 9 * 9 * 9 * 9; // the numbers without a 7
    QTest::addRow("a search that finds one line") << QStringLiteral("pkg29999 ") << 1;
}

// Loads 30000 lines through a tool run, narrows them by search if the row asks for it, then
// compares two views of the list: its children, which are only the rows on screen, and its table
// interface, which reaches all rows.
void tst_Accessibility::listTellsOfTheRowsOnScreen()
{
    QFETCH(QString, typed);
    QFETCH(int, matches);

    QByteArray output;
    for (int i = 0; i < 30000; ++i)
        output += "pkg" + QByteArray::number(i) + " - 1.0 - package number " +
                  QByteArray::number(i) + "\n";
    AppFixture app;
    app.sandbox.writeFile("/opt/listing", output + "Successfully terminated.\n");
    app.sandbox.writeTool("exec cat \"$ROOT/opt/listing\"");
    app.start();
    // The tool is a process of its own, so the count is polled while the event loop runs; the
    // search may only be typed once the whole list is in.
    QTRY_COMPARE(app.list()->count(), 30000);
    if (!typed.isEmpty()) {
        app.search()->setText(typed);
        QTRY_COMPARE(app.list()->count(), matches);
    }
    // Lets pending layout and paint events through before the row geometry is measured.
    QCoreApplication::processEvents();

    // Its children are the rows on screen, in order: a screenful, whatever the list's length.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(app.list());
    QCOMPARE(list->role(), QAccessible::List);
    const int rowHeight = app.list()->visualRect(app.entry(0)).height();
    // Whole rows that fit, plus one for the row cut off at the lower edge: a viewport of 610 with
    // rows of 40 gives 15 + 1 = 16.
    const int fit = app.list()->viewport()->height() / rowHeight + 1;
    QVERIFY(fit < 100);
    QCOMPARE(list->childCount(), std::min(matches, fit));
    // The list is still at its top here, so the child index and the row number are the same.
    for (int child = 0; child < list->childCount(); ++child) {
        QAccessibleInterface *row = list->child(child);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), app.list()->entryText(child));
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(list->indexOfChild(row), child);
        // Interfaces are compared as pointers, so the list must hand out the same object for a row
        // each time, and the row must lead back to that very list.
        QCOMPARE(row->parent(), list);
        QVERIFY(!row->state().invisible);
    }
    QVERIFY(!list->child(list->childCount()));
    // Every row stays within reach, one at a time.
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), matches);
    // Reached by row number without scrolling; after a load this is row 29999, far below the
    // screen.
    QAccessibleInterface *last = table->cellAt(matches - 1, 0);
    QCOMPARE(last->text(QAccessible::Name), app.list()->entryText(matches - 1));
    QCOMPARE(last->tableCellInterface()->rowIndex(), matches - 1);
    // A row off screen is no child and has index -1. With a single match the last row is also the
    // first child, index 0.
    QCOMPARE(list->indexOfChild(last), matches > fit ? -1 : matches - 1);

    // The row made current is scrolled to, and is then the last child on screen.
    app.list()->setCurrentRow(matches - 1);
    QCoreApplication::processEvents();
    // Asked for anew after the scroll, because the same child index now stands for another row.
    QAccessibleInterface *current = list->child(list->childCount() - 1);
    QCOMPARE(current->text(QAccessible::Name), app.list()->entryText(matches - 1));
    QVERIFY(current->state().focused);
    QVERIFY(current->state().selected);
    QCOMPARE(list->focusChild(), current);
}

void tst_Accessibility::boxesFitThePenAndTellTheirKind_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<bool>("ownWarning");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // The window does not exist yet when the rows are made, so a row only says whether the parent
    // is the window; the test turns that into a pointer or null.
    QTest::addColumn<bool>("windowParent");
    QTest::addColumn<QString>("kind");

    QTest::addRow("process error, no parent")
        << QByteArray() << false << "Failed To Start"
        << "The ipkg process failed to start." << int(QMessageBox::Information) << false
        << "Information";
    // The output lacks the closing line "Successfully terminated.", so the program cannot take it
    // for a list and quotes it in the box.
    QTest::addRow("unknown output, critical")
        << QByteArray("echo nothing useful") << false << "Ipkg Unknown Error"
        << "The output from ipkg was unexpected and could not be understood.  Unable to get "
           "package list.\n\nThe package tool said:\nnothing useful"
        << int(QMessageBox::Critical) << true << "Critical";
    // The tool gives a valid list of one entry, so startup opens no box and the only one seen is
    // the test's own.
    QTest::addRow("a warning") << QByteArray("printf 'a - 1\\nSuccessfully terminated.\\n'") << true
                               << "Careful"
                               << "A warning." << int(QMessageBox::Warning) << true << "Warning";
}

void tst_Accessibility::boxesFitThePenAndTellTheirKind()
{
    QFETCH(QByteArray, tool);
    QFETCH(bool, ownWarning);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(bool, windowParent);
    QFETCH(QString, kind);

    AppFixture app;
    if (tool.isEmpty())
        app.sandbox.writeFile("/opt/bin/ipkg", "not a program\n"); // present, not executable
    else
        app.sandbox.writeTool(tool);
    QList<SeenBox> seen;
    // Values are copied while the box is open, since the widget cannot be relied on once it has
    // been answered. The watcher's record carries no font or button sizes, so the live box is
    // fetched as the active modal widget.
    app.boxes.onBox([&](const MessageBoxWatcher::Box &) {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        SeenBox boxSeen;
        boxSeen.pointSize = box->font().pointSize();
        // This is the object name Qt gives the label with the message text. Its font is read apart
        // from the box's, as a child widget can have a font of its own.
        if (auto *label = box->findChild<QLabel *>("qt_msgbox_label"))
            boxSeen.labelPointSize = label->font().pointSize();
        for (QAbstractButton *button : box->buttons())
            boxSeen.buttonSizes << button->size();
        boxSeen.description = accessibleText(box, QAccessible::Description);
        seen << boxSeen;
    });
    app.start();
    if (ownWarning) {
        // Waiting for the entry puts the warning after the load; the static call then blocks in
        // its own event loop until the box is answered.
        QTRY_COMPARE(app.list()->count(), 1);
        QMessageBox::warning(app.window.get(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    QTRY_COMPARE(app.boxes.boxes().size(), 1);

    const MessageBoxWatcher::Box box = app.boxes.boxes().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.parent, windowParent ? app.window.get() : nullptr);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    const SeenBox boxSeen = seen.first();
    const int windowPointSize = app.search()->font().pointSize();
    // Pinning the number keeps the comparisons below from passing on two equal but meaningless
    // values, such as the -1 that pointSize() gives for a font set in pixels.
    QCOMPARE(windowPointSize, 18);
    QCOMPARE(boxSeen.pointSize, windowPointSize);
    QCOMPARE(boxSeen.labelPointSize, windowPointSize);
    QCOMPARE(boxSeen.buttonSizes.size(), 1);
    QVERIFY2(boxSeen.buttonSizes.first().width() >= 111 &&
                 boxSeen.buttonSizes.first().height() >= 38,
             qPrintable(QStringLiteral("%1 x %2")
                            .arg(boxSeen.buttonSizes.first().width())
                            .arg(boxSeen.buttonSizes.first().height())));
    // Ties the styler's constant to the numbers written out above, so a change of the button size
    // has to be made in both places.
    QCOMPARE(MessageBoxStyler::minimumButtonSize, QSize(111, 38));
    QCOMPARE(boxSeen.description, kind);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
