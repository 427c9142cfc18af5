// The main window's form: its widget tree, names, properties and connections.

#include "ui_mainwindow.h"

#include <QSignalSpy>
#include <QtTest>

// A window with the two slots the form connects to, counting what reaches them.
class FormHost : public QMainWindow
{
    Q_OBJECT

public:
    // Each text in the order it came, so a test sees the steps between as well as the last one.
    QStringList searchTexts;
    QList<bool> toggles;

public slots:
    // The form connects to this slot and the next by name, so their names and argument types must
    // stay as the form has them.
    void lineEditSearch_text_changed(QString text) { searchTexts << text; }
    void radioButton_show_all_toggled(bool on) { toggles << on; }
};

// Each test builds its own FormHost and form, so nothing carries over between them. The window is
// shown only where a test clicks the modes or measures laid-out heights; the others check what
// setupUi() leaves behind.
class tst_MainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void widgetTree_data();
    void widgetTree();
    void properties();
    void buildingTheFormCallsNoSlot();
    void clearEmptiesSearchAndReportsEmptyText();
    void modeSwitchReachesOneSlotTwice();
    void outputPaneKeepsItsHeightWhenWindowGrows();
};

// Each row names an object, its class, the layout that holds it and its index there. The two rows
// of controls are layouts themselves, at 0 and 1 of verticalLayout; the spacer at index 4 has no
// object name to find it by and is checked in properties().
void tst_MainWindowForm::widgetTree_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("position");

    QTest::addRow("search field") << "lineEdit_search"
                                  << "QLineEdit"
                                  << "horizontalLayout_2" << 0;
    QTest::addRow("clear button") << "pushButton_clear_search"
                                  << "QPushButton"
                                  << "horizontalLayout_2" << 1;
    QTest::addRow("all packages") << "radioButton_show_all"
                                  << "QRadioButton"
                                  << "horizontalLayout_3" << 0;
    QTest::addRow("installed packages") << "radioButton_show_installed"
                                        << "QRadioButton"
                                        << "horizontalLayout_3" << 1;
    QTest::addRow("package sources") << "radioButton_show_repositories"
                                     << "QRadioButton"
                                     << "horizontalLayout_3" << 2;
    QTest::addRow("search row") << "horizontalLayout_2"
                                << "QHBoxLayout"
                                << "verticalLayout" << 0;
    QTest::addRow("mode row") << "horizontalLayout_3"
                              << "QHBoxLayout"
                              << "verticalLayout" << 1;
    // The class is the list's own, not QListWidget: className() gives the most derived class that
    // has Q_OBJECT.
    QTest::addRow("package list") << "listWidget_main"
                                  << "PackageListView"
                                  << "verticalLayout" << 2;
    QTest::addRow("output pane") << "plainTextEdit_output"
                                 << "QPlainTextEdit"
                                 << "verticalLayout" << 3;
}

void tst_MainWindowForm::widgetTree()
{
    QFETCH(QString, objectName);
    QFETCH(QString, className);
    QFETCH(QString, layout);
    QFETCH(int, position);

    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);

    // The search goes through all descendants and asks for a QObject, so it finds widgets and
    // layouts alike.
    QObject *object = window.findChild<QObject *>(objectName);
    QVERIFY(object);
    QCOMPARE(object->metaObject()->className(), className);
    auto *owner = window.findChild<QLayout *>(layout);
    QVERIFY(owner);
    QLayoutItem *item = owner->itemAt(position);
    QVERIFY(item);
    // widget() is null for an entry that is a layout, and layout() is compared instead; the cast
    // gives both branches a common type.
    QCOMPARE(item->widget() ? static_cast<QObject *>(item->widget()) : item->layout(), object);
    // No alignment flag: the item fills the cell it is given instead of keeping to one side.
    QCOMPARE(item->alignment(), Qt::Alignment());

    // Skipped for the two row layouts, which have neither a parent widget nor a font.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        // A nested layout owns no widgets: those in the rows are children of the central widget
        // too.
        QCOMPARE(widget->parentWidget(), ui.centralWidget);
        // The one font of the form, given to these widgets and to nothing else.
        QVERIFY(widget->testAttribute(Qt::WA_SetFont));
        // The attribute tells only that a font was set, not which; the size could also be
        // inherited, so both are checked.
        QCOMPARE(widget->font().pointSize(), 18);
    }
}

void tst_MainWindowForm::properties()
{
    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);

    QCOMPARE(window.objectName(), "MainWindow");
    QCOMPARE(window.size(), QSize(500, 600));
    QCOMPARE(window.minimumSize(), QSize(500, 600));
    // Not Qt's own default maximum, so the form has to set it.
    QCOMPARE(window.maximumSize(), QSize(65535, 65535));
    QCOMPARE(window.styleSheet(), QString());
    QCOMPARE(window.windowTitle(), "MainWindow");
    QCOMPARE(window.centralWidget(), ui.centralWidget);
    QCOMPARE(ui.centralWidget->objectName(), "centralWidget");
    // A font set here would be inherited by all children without one of their own, also by widgets
    // added later.
    QVERIFY(!ui.centralWidget->testAttribute(Qt::WA_SetFont));

    QCOMPARE(ui.verticalLayout->spacing(), 6);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(11, 11, 11, 11));
    // Two rows, the list, the pane and the spacer: indexes 0 to 4.
    QCOMPARE(ui.verticalLayout->count(), 5);
    for (QHBoxLayout *row : {ui.horizontalLayout_2, ui.horizontalLayout_3}) {
        QCOMPARE(row->spacing(), 6);
        // The outer layout has its margin of 11 already; a top margin here would come on top of
        // that and of the spacing.
        QCOMPARE(row->contentsMargins().top(), 0);
    }

    QCOMPARE(ui.pushButton_clear_search->text(), "Clear");
    QCOMPARE(ui.radioButton_show_all->text(), "All Packages");
    QCOMPARE(ui.radioButton_show_installed->text(), "Installed Packages");
    QCOMPARE(ui.radioButton_show_repositories->text(), "Package Sources");
    QVERIFY(ui.radioButton_show_all->isChecked());
    QVERIFY(!ui.radioButton_show_installed->isChecked());
    QVERIFY(!ui.radioButton_show_repositories->isChecked());
    QCOMPARE(ui.lineEdit_search->placeholderText(), QString());
    QCOMPARE(ui.lineEdit_search->accessibleName(), "Search packages");
    QCOMPARE(ui.listWidget_main->accessibleName(), "Packages");
    QCOMPARE(ui.plainTextEdit_output->accessibleName(), "Package tool output");

    QCOMPARE(ui.listWidget_main->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // By pixel, the scroll bar's value is a distance in pixels; by item it would count rows.
    QCOMPARE(ui.listWidget_main->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(ui.listWidget_main->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(ui.listWidget_main->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ui.listWidget_main->count(), 0);
    QVERIFY(ui.listWidget_main->emptyText().isEmpty());

    QVERIFY(ui.plainTextEdit_output->isReadOnly());
    QCOMPARE(ui.plainTextEdit_output->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // Fixed in height, so the list takes what a taller window adds, as
    // outputPaneKeepsItsHeightWhenWindowGrows() measures.
    QCOMPARE(ui.plainTextEdit_output->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(ui.plainTextEdit_output->toPlainText(), QString());

    QCOMPARE(ui.verticalLayout->itemAt(4)->spacerItem(), ui.verticalSpacer);
    // The form's own height is the short one; the real window starts with 350 and comes back to 28
    // when the list gets the focus.
    QCOMPARE(ui.verticalSpacer->sizeHint(), QSize(20, 28));
    QCOMPARE(ui.verticalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ui.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// Checking the first radio button emits toggled(true). The form must do that before it connects
// the slots, or toggles would hold one entry here and the window's slot would run while the window
// is still being built.
void tst_MainWindowForm::buildingTheFormCallsNoSlot()
{
    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    QVERIFY(window.searchTexts.isEmpty());
    QVERIFY(window.toggles.isEmpty());
}

void tst_MainWindowForm::clearEmptiesSearchAndReportsEmptyText()
{
    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    QTest::keyClicks(ui.lineEdit_search, "ab");
    // One report for each key: the slot hears of every change of text, not just of a finished
    // entry.
    QCOMPARE(window.searchTexts, QStringList({"a", "ab"}));

    // FormHost has no slot for this button, so the clearing itself is done by the form's own
    // connection to the search field.
    QTest::mouseClick(ui.pushButton_clear_search, Qt::LeftButton);
    QCOMPARE(ui.lineEdit_search->text(), QString());
    // The field held "ab", so emptying it is a change and is reported like typing; the slot has to
    // cope with an empty text.
    QCOMPARE(window.searchTexts.last(), QString());
}

void tst_MainWindowForm::modeSwitchReachesOneSlotTwice()
{
    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(ui.radioButton_show_installed, Qt::LeftButton);
    QVERIFY(ui.radioButton_show_installed->isChecked());
    QVERIFY(!ui.radioButton_show_all->isChecked());
    // One click gives two calls: false from the button that goes off, then true from the one that
    // comes on. The argument alone doesn't tell which button sent it, so a slot that acts on both
    // would do its work twice for each switch.
    QCOMPARE(window.toggles, QList<bool>({false, true}));
}

void tst_MainWindowForm::outputPaneKeepsItsHeightWhenWindowGrows()
{
    FormHost window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Measured after the window is exposed, when the layout has given the widgets their real
    // heights.
    const int paneHeight = ui.plainTextEdit_output->height();
    const int listHeight = ui.listWidget_main->height();

    window.resize(768, 988);
    // The window grows from 600 to 988, and all 388 pixels go to the list. The layout may run
    // later than resize(), hence the wait.
    QTRY_COMPARE(ui.listWidget_main->height(), listHeight + 388);
    // No wait needed: once the list has its new height, the pane has been laid out as well.
    QCOMPARE(ui.plainTextEdit_output->height(), paneHeight);
}

// Both classes with Q_OBJECT are declared in a .cpp file, so their moc output has to be included
// below them.
QTEST_MAIN(tst_MainWindowForm)
#include "tst_mainwindowform.moc"
