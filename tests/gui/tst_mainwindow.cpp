// The main window's start, its focus handling and its device channels.

#include "appfixture.h"
#include "qcopchannel.h"

#include <QLayout>
#include <QSpacerItem>
#include <QtTest>

namespace {

// Outside the class because the Qt message handler is a plain function and can't capture a test's
// locals; the test that installs it clears the list first.
QStringList debugMessages;

void recordDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugMessages << message;
}

// Ignores its arguments, so each run ends at once with the same line and lists no package.
const QByteArray completingTool = "echo 'Successfully terminated.'";

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startsAtDeviceSize();
    void spacerFollowsFocus();
    void outputPaneHandsFocusToList();
    void channelMessagesChangeNothing_data();
    void channelMessagesChangeNothing();

private:
    static QSpacerItem *spacer(const AppFixture &app);
};

// Returns null when the central layout holds no spacer of its own.
QSpacerItem *tst_MainWindow::spacer(const AppFixture &app)
{
    // The form's one spacer, wherever the window puts widgets of its own around it.
    QLayout *layout = app.window->centralWidget()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // spacerItem() is null for widgets and nested layouts, so these are passed over; nested
        // layouts are not searched.
        if (QSpacerItem *spacer = layout->itemAt(i)->spacerItem())
            return spacer;
    }
    return nullptr;
}

void tst_MainWindow::startsAtDeviceSize()
{
    AppFixture app;
    app.sandbox.writeTool(completingTool);
    app.start();
    // The form alone is 500 by 600, so this size is set after the form is built; the minimum below
    // is still the form's.
    QCOMPARE(app.window->size(), QSize(768, 988));
    QCOMPARE(app.window->minimumSize(), QSize(500, 600));
}

void tst_MainWindow::spacerFollowsFocus()
{
    AppFixture app;
    app.create();
    app.window->activateWindow();
    // hasFocus() is true only in the active window, so the focus checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    // Before any focus change the window starts with the tall spacer.
    QCOMPARE(spacer(app)->sizeHint(), QSize(20, 350));
    // sizeHint() is the height asked for, geometry() the height the layout has given; the two can
    // differ until the layout runs again.
    QCOMPARE(spacer(app)->geometry().height(), 350);

    // The list takes the focus first, so that the click on the search field is a real change of
    // focus.
    app.list()->setFocus();
    QTest::mouseClick(app.search(), Qt::LeftButton);
    QVERIFY(app.search()->hasFocus());
    QCOMPARE(spacer(app)->sizeHint(), QSize(20, 350));

    // The viewport is what receives the mouse in an item view; the focus goes on to the view
    // itself.
    QTest::mouseClick(app.list()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(app.list()->hasFocus());
    QCOMPARE(spacer(app)->sizeHint(), QSize(20, 28));
    // The layout follows at once: the list takes the height the spacer gave up.
    QTRY_COMPARE(spacer(app)->geometry().height(), 28);
    // QSpacerItem::changeSize() falls back to Minimum for a policy left out, which would let the
    // spacer grow beyond 28.
    QCOMPARE(spacer(app)->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(spacer(app)->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

void tst_MainWindow::outputPaneHandsFocusToList()
{
    AppFixture app;
    app.create();
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    QTest::mouseClick(app.search(), Qt::LeftButton);
    QVERIFY(app.search()->hasFocus());

    QTest::mouseClick(app.pane()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(app.list()->hasFocus());
    QVERIFY(!app.pane()->hasFocus());
    // Clicking the pane ends in the same short spacer as clicking the list.
    QCOMPARE(spacer(app)->sizeHint(), QSize(20, 28));
}

void tst_MainWindow::channelMessagesChangeNothing_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("data");

    // The blanks around the text count: the log must show them too.
    QTest::addRow("keyboard hidden") << "qte/slatebasevkbchannel"
                                     << " VKB/hide " << QByteArray();
    QTest::addRow("power") << "qte/slatebasepowerchannel"
                           << "suspend" << QByteArray("\x01", 1);
    QTest::addRow("own channel") << "crateman"
                                 << "raise()" << QByteArray();
    QTest::addRow("unknown with data") << "crateman"
                                       << "VKB/hide" << QByteArray(300, '\xff');
}

void tst_MainWindow::channelMessagesChangeNothing()
{
    QFETCH(QString, channel);
    QFETCH(QString, message);
    QFETCH(QByteArray, data);

    AppFixture app;
    app.sandbox.writeTool("printf 'a - 1 - x\\nb - 2 - y\\nSuccessfully terminated.\\n'");
    app.start();
    QTRY_COMPARE(app.listTexts(), QStringList({"a - 1 - x", "b - 2 - y"}));
    // A row other than the first, so that a reload or a reset of the selection would show.
    app.list()->setCurrentRow(1);
    const QStringList runsBefore = app.sandbox.toolRuns();
    const int spacerBefore = spacer(app)->sizeHint().height();

    debugMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    QCopChannel::send(channel, message, data);
    QCopChannel::flush();
    // The logged message, in the quotes QDebug puts around a QString, proves that it arrived;
    // without this wait the checks below could pass before delivery.
    QTRY_VERIFY(debugMessages.contains(QLatin1Char('"') + message + QLatin1Char('"')));
    qInstallMessageHandler(previous);

    QCOMPARE(app.listTexts(), QStringList({"a - 1 - x", "b - 2 - y"}));
    QCOMPARE(app.list()->currentRow(), 1);
    QCOMPARE(app.pane()->toPlainText(), AppFixture::classicToolPane());
    QCOMPARE(app.radiosEnabled(), QList<bool>({true, true, true}));
    QCOMPARE(spacer(app)->sizeHint().height(), spacerBefore);
    // The same runs as before the message: it started no run of the tool.
    QCOMPARE(app.sandbox.toolRuns(), runsBefore);
    QVERIFY(app.window->isVisible());
    QVERIFY(app.boxes.boxes().isEmpty());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
