// The details sheet as a real widget: what it shows, which commands it offers for which
// package, how large its buttons are and which choice it returns.

#include "capture.h"
#include "messageboxstyler.h"
#include "packagedetailssheet.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using State = PackageMarks::State;
using Choice = PackageDetailsSheet::Choice;
// QtTest carries the values of data columns by their meta type, so addColumn<State>() and
// QFETCH(Choice, ...) need these declarations. They stand at global scope and name the full types;
// the aliases above are the same types and are covered too.
Q_DECLARE_METATYPE(PackageMarks::State)
Q_DECLARE_METATYPE(PackageDetailsSheet::Choice)

namespace {

// The font of the window's lists.
QFont formFont()
{
    QFont font;
    font.setPointSize(18);
    return font;
}

// A label's text as it reads: the sheet keeps names whole with non-breaking hyphens and
// spaces, which stand for the plain ones.
QString labelText(const QDialog &sheet, const QString &objectName)
{
    const auto *label = sheet.findChild<QLabel *>(objectName);
    return label ? label->text().replace(QChar(0x2011), '-').replace(QChar::Nbsp, ' ')
                 : QStringLiteral("<none>");
}

QStringList buttonTexts(const QDialog &sheet)
{
    QStringList texts;
    // The order is that of the object tree, not of positions on the screen, so the lists compared
    // with this result also fix the order of the buttons in the tree.
    const QList<QPushButton *> buttons = sheet.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        texts << button->text();
    return texts;
}

// Two stanzas for one name, each ended by an empty entry: the offered 8.0-r0 with its download
// size, and the installed 7.2-r0 with its status and installed size. A line that begins with a
// space continues the description.
const QStringList nanoInfo{
    "Package: nano",
    "Version: 8.0-r0",
    "Depends: libc6, libncursesw6",
    "Section: editors",
    "Size: 1258291",
    "Description: small friendly text editor",
    " GNU nano is a small and friendly text editor.",
    "",
    "Package: nano",
    "Version: 7.2-r0",
    "Status: install user installed",
    "Installed-Size: 2048",
    "",
};

} // namespace

// QtTest runs a test slot once for each row that the slot of the same name with _data adds. Each
// run builds its own sheet, so no choice or size carries over from one row to the next.
class tst_PackageDetailsSheet : public QObject
{
    Q_OBJECT

private slots:
    void showsTheDetails_data();
    void showsTheDetails();
    void buttonsFitTheState_data();
    void buttonsFitTheState();
    void returnsTheChoice_data();
    void returnsTheChoice();
    void execReturnsTheChoice();
    void longDescriptionScrolls();
    void toolTextIsNoMarkup();
};

void tst_PackageDetailsSheet::showsTheDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("status");
    // A flat list of pairs, which showsTheDetails() walks two entries at a time.
    QTest::addColumn<QStringList>("labels"); // object name, then text, for each shown label
    // Labels that are in neither list are not checked, so a field that has to be missing must be
    // named here.
    QTest::addColumn<QStringList>("absent");

    QTest::addRow("classic") << "foo-app" << Capture::outputOf("ipkg-0.99.163", "31-info-foo-app")
                             << Capture::outputOf("ipkg-0.99.163", "32-status-foo-app")
                             << QStringList{"label_name",
                                            "foo-app",
                                            "label_availableVersion",
                                            "1.0",
                                            "label_installedVersion",
                                            "1.0",
                                            "label_downloadSize",
                                            "656 B",
                                            "label_section",
                                            "misc",
                                            "label_dependencies",
                                            "libfoo (>= 1.0)",
                                            "label_description",
                                            "Application that needs libfoo"}
                             << QStringList{"label_installedSize", "label_unknown"};
    // Here an installed size is expected, while the classic and OpenWrt rows demand that its label
    // is absent.
    QTest::addRow("opkg 0.4.4") << "demoapp" << Capture::outputOf("opkg-0.4.4", "info")
                                << Capture::outputOf("opkg-0.4.4", "status")
                                << QStringList{"label_name",
                                               "demoapp",
                                               "label_availableVersion",
                                               "1.0-1",
                                               "label_installedVersion",
                                               "1.0-1",
                                               "label_downloadSize",
                                               "644 B",
                                               "label_installedSize",
                                               "14 KB",
                                               "label_section",
                                               "misc",
                                               "label_dependencies",
                                               "libdemo",
                                               "label_description",
                                               "demoapp test package version 1.0-1"}
                                << QStringList{"label_unknown"};
    QTest::addRow("OpenWrt") << "demoapp" << Capture::outputOf("opkg-openwrt", "info")
                             << Capture::outputOf("opkg-openwrt", "status")
                             << QStringList{"label_availableVersion", "1.0-1", "label_downloadSize",
                                            "646 B"}
                             << QStringList{"label_installedSize", "label_unknown"};
    // The fields come from both stanzas: version and download size from the offered one, installed
    // version and installed size from the other. 1258291 bytes / 1048576 gives 1.2 MB;
    // Installed-Size counts in KB, so 2048 gives 2.0 MB. An empty line parts the description's
    // summary from its longer text.
    QTest::addRow("installed, a newer version offered")
        << "nano" << nanoInfo << QStringList{}
        << QStringList{"label_availableVersion",
                       "8.0-r0",
                       "label_installedVersion",
                       "7.2-r0",
                       "label_downloadSize",
                       "1.2 MB",
                       "label_installedSize",
                       "2.0 MB",
                       "label_dependencies",
                       "libc6, libncursesw6",
                       "label_description",
                       "small friendly text editor\n\nGNU nano is a small and friendly text "
                       "editor."}
        << QStringList{"label_unknown"};
    // Fields without a value are treated in two ways: the installed version and the dependencies
    // are put into words, while the download size and the section get no label at all.
    QTest::addRow("no dependencies")
        << "hello" << QStringList{"Package: hello", "Version: 1.0-1", "Description: hi", ""}
        << QStringList{}
        << QStringList{"label_installedVersion", "not installed", "label_dependencies",
                       "nothing else"}
        << QStringList{"label_downloadSize", "label_section"};
    // The name still shows, as it was asked for, and one sentence takes the place of the fields.
    QTest::addRow("unknown package")
        << "nosuchpkg" << Capture::outputOf("opkg-0.1.8", "info-unknown")
        << Capture::outputOf("opkg-0.1.8", "status-not-installed")
        << QStringList{"label_name", "nosuchpkg", "label_unknown",
                       "The package tool knows no package of this name."}
        << QStringList{"label_availableVersion", "label_description"};
}

void tst_PackageDetailsSheet::showsTheDetails()
{
    QFETCH(QString, name);
    QFETCH(QStringList, info);
    QFETCH(QStringList, status);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, absent);

    // The state is worked out from the tool's output here; the other tests pass one in by hand.
    const PackageDetails details(name, info, status);
    PackageDetailsSheet sheet(details, details.state(), formFont());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(sheet.windowTitle(), name);
    for (int i = 0; i + 1 < labels.size(); i += 2)
        QCOMPARE(labelText(sheet, labels[i]), labels[i + 1]);
    // The label must not exist at all; one that is merely hidden would fail too.
    for (const QString &objectName : absent)
        QVERIFY2(!sheet.findChild<QLabel *>(objectName), qPrintable(objectName));
    // Every text in the window's font size, the buttons too.
    for (QWidget *widget : sheet.findChildren<QWidget *>()) {
        // pointSize() is -1 for a font set in pixels, so such a font would fail here as well.
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QPushButton *>(widget))
            QCOMPARE(widget->font().pointSize(), 18);
    }
}

void tst_PackageDetailsSheet::buttonsFitTheState_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("buttons");

    // The same details serve three states, though they hold an installed stanza even for "not
    // installed": the commands follow the state passed to the sheet, not the text.
    const QStringList known = nanoInfo;
    QTest::addRow("not installed")
        << State::NotInstalled << known << QStringList{"Install", "Close"};
    QTest::addRow("installed") << State::Installed << known << QStringList{"Remove", "Close"};
    QTest::addRow("upgrade available")
        << State::UpgradeAvailable << known << QStringList{"Upgrade", "Remove", "Close"};
    // The state is that of the first row, but with no details there is nothing to install, so only
    // Close remains.
    QTest::addRow("unknown package")
        << State::NotInstalled << QStringList{} << QStringList{"Close"};
}

void tst_PackageDetailsSheet::buttonsFitTheState()
{
    QFETCH(State, state);
    QFETCH(QStringList, info);
    QFETCH(QStringList, buttons);

    PackageDetailsSheet sheet(PackageDetails("nano", info), state, formFont());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(buttonTexts(sheet), buttons);
    // Sizes are read only after the sheet is exposed, when its layout has been applied.
    for (QPushButton *button : sheet.findChildren<QPushButton *>()) {
        QVERIFY(button->isVisible());
        QVERIFY2(button->width() >= MessageBoxStyler::minimumButtonSize.width() &&
                     button->height() >= MessageBoxStyler::minimumButtonSize.height(),
                 qPrintable(button->text()));
    }
    // Enter presses the default button, so with Close a stray Enter starts no command.
    QCOMPARE(sheet.button(Choice::Close)->isDefault(), true);
}

void tst_PackageDetailsSheet::returnsTheChoice_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<Choice>("pressed");

    QTest::addRow("install") << State::NotInstalled << Choice::Install;
    QTest::addRow("remove") << State::Installed << Choice::Remove;
    QTest::addRow("upgrade") << State::UpgradeAvailable << Choice::Upgrade;
    // This state offers two commands, so it needs a second row to show that they are told apart.
    QTest::addRow("remove while an upgrade waits") << State::UpgradeAvailable << Choice::Remove;
    QTest::addRow("close") << State::Installed << Choice::Close;
}

void tst_PackageDetailsSheet::returnsTheChoice()
{
    QFETCH(State, state);
    QFETCH(Choice, pressed);

    PackageDetailsSheet sheet(PackageDetails("nano", nanoInfo), state, formFont());
    // A spy records only what is emitted after it is made, so it comes before the click.
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // Close is the answer before anything is pressed, so a caller that reads it early starts
    // nothing.
    QCOMPARE(sheet.choice(), Choice::Close);
    QTest::mouseClick(sheet.button(pressed), Qt::LeftButton);
    QCOMPARE(sheet.choice(), pressed);
    QCOMPARE(finished.size(), 1);
    // The choice travels as the dialog's result code, which is also what exec() returns.
    QCOMPARE(finished.first().first().toInt(), int(pressed));
    QVERIFY(!sheet.isVisible());
}

void tst_PackageDetailsSheet::execReturnsTheChoice()
{
    QWidget window;
    window.resize(768, 988);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The size compared below is the one the sheet has straight after construction, before exec()
    // shows it.
    PackageDetailsSheet sheet(PackageDetails("nano", nanoInfo), State::NotInstalled, formFont(),
                              &window);
    // The sheet fits inside the window it opens over.
    QVERIFY(sheet.width() <= window.width() && sheet.height() <= window.height());
    // exec() blocks in its own event loop, so the click has to be queued beforehand. The timer
    // fires inside that loop, and the lambda waits until the sheet is visible before it clicks.
    QTimer::singleShot(0, &sheet, [&sheet] {
        QTRY_VERIFY(sheet.isVisible());
        sheet.button(Choice::Install)->click();
    });
    QCOMPARE(sheet.exec(), int(Choice::Install));

    // Escape closes it and starts nothing; a result the sheet does not offer is Close.
    QTimer::singleShot(0, &sheet, [&sheet] {
        QTRY_VERIFY(sheet.isVisible());
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    // This is the second run of the same sheet, after one that returned Install, so it also shows
    // that the earlier choice is not kept.
    QCOMPARE(sheet.exec(), int(Choice::Close));
    QCOMPARE(sheet.choice(), Choice::Close);
    sheet.show();
    // The sheet was built for a package that is not installed and has no Remove button. Both
    // choice() and result() must fall back to Close, as callers may read either.
    sheet.done(int(Choice::Remove));
    QCOMPARE(sheet.choice(), Choice::Close);
    QCOMPARE(sheet.result(), int(Choice::Close));
}

void tst_PackageDetailsSheet::longDescriptionScrolls()
{
    QStringList info{"Package: big", "Version: 1", "Description: a long one"};
    for (int i = 0; i < 200; ++i)
        info << QStringLiteral(" line %1 of the long description").arg(i);
    PackageDetailsSheet sheet(PackageDetails("big", info), State::NotInstalled, formFont());
    sheet.resize(600, 500);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *area = sheet.findChild<QScrollArea *>("scrollArea_details");
    QVERIFY(area);
    // The maximum stays 0 while the content fits. The range may settle only after the layout has
    // run, hence the retry.
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(labelText(sheet, "label_description").endsWith("line 199 of the long description"));
    // The buttons stay in view below the scrolled text.
    QVERIFY(sheet.button(Choice::Install)->geometry().bottom() < sheet.height());
    // A button inside the area would scroll away with the text.
    QVERIFY(!area->isAncestorOf(sheet.button(Choice::Install)));
}

void tst_PackageDetailsSheet::toolTextIsNoMarkup()
{
    const PackageDetails details(
        "x", {"Package: x", "Version: 1", "Description: <b>bold</b> &amp; <img src=y>", ""});
    PackageDetailsSheet sheet(details, State::NotInstalled, formFont());
    auto *label = sheet.findChild<QLabel *>("label_description");
    QVERIFY(label);
    // With QLabel's default format, text that looks like HTML is rendered as such, so a package's
    // description could style itself or name an image to load.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Read straight from the label: the tags stay and "&amp;" is not turned into "&".
    QCOMPARE(label->text(), QString("<b>bold</b> &amp; <img src=y>"));
}

// Widgets need the QApplication that this main creates. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_PackageDetailsSheet)
#include "tst_packagedetailssheet.moc"
