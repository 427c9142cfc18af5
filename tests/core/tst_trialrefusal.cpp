// Why the tool would refuse a command, read from its trial run in each dialect's words, and
// the sentence that tells the user.

#include "capture.h"
#include "trialrefusal.h"

#include <QtTest>

using Operation = PackageOperation;
using Reason = TrialRefusal::Reason;
// Lets these types travel through QVariant, as the columns and QFETCH need. The macro works only
// at global scope and wants the real type names.
Q_DECLARE_METATYPE(PackageOperation)
Q_DECLARE_METATYPE(TrialRefusal::Reason)

namespace {

// What a trial printed, one list for each stream, since the dialects differ in which of them
// carries the reason.
struct Run
{
    QStringList out;
    QStringList err;
};

Run captured(const QString &dialect, const QString &name)
{
    const Capture capture(dialect, name);
    // A missing capture aborts the whole test. As two empty lists it would look like a trial that
    // gave no reason, and a row expecting None could pass on it.
    if (!capture.exists())
        qFatal("no capture %s/%s", qPrintable(dialect), qPrintable(name));
    return {capture.outputLines(), capture.errorLines()};
}

} // namespace
// Placed after the unnamed namespace closes, because the macro specialises a Qt template and
// cannot stand inside it.
Q_DECLARE_METATYPE(Run)

class tst_TrialRefusal : public QObject
{
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
    void dependentsCounted_data();
    void dependentsCounted();
};

// Each row gives the operation, the package the user named, the trial's lines, and then the
// reason, names and sentence expected from them. The values must follow the order of the columns.
void tst_TrialRefusal::reasons_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("named");
    QTest::addColumn<Run>("run");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");

    const QString classic = "ipkg-0.99.163";
    // The classic tool's names come on the indented lines after its heading.
    QTest::addRow("classic: dependents, on the output")
        << Operation::Remove << "libfoo" << captured(classic, "13-remove-libfoo-with-dependent")
        << Reason::Dependents << QStringList{"foo-app"}
        << "libfoo cannot be removed: the installed package foo-app depends on it.";
    // OpenWrt's the same behind its function names, on the error stream.
    QTest::addRow("OpenWrt: dependents, on the error stream")
        << Operation::Remove << "libdemo" << captured("opkg-openwrt", "remove-with-dependent")
        << Reason::Dependents << QStringList{"demoapp"}
        << "libdemo cannot be removed: the installed package demoapp depends on it.";
    // opkg 0.1 and 0.4 name none.
    for (const QString dialect : {"opkg-0.1.8", "opkg-0.4.4"}) {
        // The dialect is part of the row's name, so a failure tells which of the two it was. An
        // empty list of names still counts as a refusal, only with a vaguer sentence.
        QTest::addRow("%s: dependents not named", qPrintable(dialect))
            << Operation::Remove << "libdemo" << captured(dialect, "remove-with-dependent")
            << Reason::Dependents << QStringList()
            << "libdemo cannot be removed: other installed packages depend on it.";
    }
    // The stand-in's classic dialect gives them in one line.
    QTest::addRow("stand-in classic: dependents in one line")
        << Operation::Remove << "libc6"
        << Run{{"Successfully terminated.", "Collected errors:",
                "Package libc6 is needed by the installed packages busybox, libncursesw6; it was "
                "not removed."},
               {}}
        << Reason::Dependents << QStringList{"busybox", "libncursesw6"}
        << "libc6 cannot be removed: the installed packages busybox and libncursesw6 depend on "
           "it.";
    // The names list is for other packages involved in the refusal. The missing package is the one
    // the user asked for, so the list stays empty.
    QTest::addRow("classic: unknown package")
        << Operation::Install << "nonexistent" << captured(classic, "09-install-nonexistent")
        << Reason::UnknownPackage << QStringList()
        << "nonexistent cannot be installed: the package lists hold no package of that name.";
    QTest::addRow("opkg 0.1.8: unknown package")
        << Operation::Install << "nosuchpkg" << captured("opkg-0.1.8", "install-nonexistent")
        << Reason::UnknownPackage << QStringList()
        << "nosuchpkg cannot be installed: the package lists hold no package of that name.";
    QTest::addRow("opkg 0.4.4: unknown package, on the error stream")
        << Operation::Install << "nosuchpkg" << captured("opkg-0.4.4", "install-nonexistent")
        << Reason::UnknownPackage << QStringList()
        << "nosuchpkg cannot be installed: the package lists hold no package of that name.";
    // The same tool, but the operation is an upgrade, and the sentence takes its verb from it:
    // "upgraded" rather than "installed".
    QTest::addRow("opkg 0.4.4: upgrade of a package not installed")
        << Operation::Upgrade << "hello" << captured("opkg-0.4.4", "upgrade-not-installed")
        << Reason::NotInstalled << QStringList()
        << "hello cannot be upgraded: it is not installed.";
    // The version condition belongs to the name: "libnotthere (>= 2.0)" is kept whole in the list
    // and in the sentence.
    QTest::addRow("classic: a dependency nothing satisfies")
        << Operation::Install << "broken-dep" << captured(classic, "15-install-broken-dep")
        << Reason::Unsatisfiable << QStringList{"libnotthere (>= 2.0)"}
        << "broken-dep cannot be installed: it needs libnotthere (>= 2.0), which no package list "
           "holds.";
    // The heading names libssh2-1 as the one in need, not aria2. The sentence therefore says both:
    // what the user cannot install, and which package lacks libgone.
    QTest::addRow("stand-in opkg: a dependency's dependency nothing satisfies")
        << Operation::Install << "aria2"
        << Run{{},
               {" * satisfy_dependencies_for: Cannot satisfy the following dependencies for "
                "libssh2-1:",
                " * satisfy_dependencies_for: \tlibgone"}}
        << Reason::Unsatisfiable << QStringList{"libgone"}
        << "aria2 cannot be installed: libssh2-1 needs libgone, which no package list holds.";
    // The adjoining literals form one output line. The name listed is the package that owns the
    // file, nano, and the path from the same line goes into the sentence.
    QTest::addRow("a file another package provides")
        << Operation::Install << "nano-full"
        << Run{{"Collected errors:", "Package nano-full wants to install file /opt/bin/nano, but "
                                     "that file is already provided by package nano; it was not "
                                     "installed."},
               {}}
        << Reason::FileConflict << QStringList{"nano"}
        << "nano-full cannot be installed: it would replace /opt/bin/nano, which the installed "
           "package nano provides.";
    // Lines that give no reason are no refusal: the trial failed, that is all.
    QTest::addRow("a failure without a reason")
        << Operation::Install << "hello" << Run{{}, {"wget: bad address"}} << Reason::None
        << QStringList() << "";
    // Output of a trial that succeeds must not be mistaken for a refusal, even though it too names
    // a dependency.
    QTest::addRow("a trial that would go ahead")
        << Operation::Install << "demoapp" << captured(classic, "noaction-install-dependency")
        << Reason::None << QStringList() << "";
}

void tst_TrialRefusal::reasons()
{
    QFETCH(Operation, operation);
    QFETCH(QString, named);
    QFETCH(Run, run);
    QFETCH(Reason, reason);

    // Both streams are handed over together; the caller need not know which dialect wrote them or
    // where the reason stands.
    const TrialRefusal refusal = TrialRefusal::read(operation, named, run.out, run.err);
    QCOMPARE(refusal.reason(), reason);
    // isRefused has to agree with the reason in every row: true for each one but None.
    QCOMPARE(refusal.isRefused(), reason != Reason::None);
    QTEST(refusal.names(), "names");
    QTEST(refusal.text(), "text");
}

void tst_TrialRefusal::dependentsCounted_data()
{
    QTest::addColumn<QStringList>("dependents");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heading");
    // A short list is spelled out in full, with commas and an "and" before the last name.
    QTest::addRow("three, all named")
        << QStringList{"busybox", "nano", "htop"}
        << "libc6 cannot be removed: the installed packages busybox, nano and htop depend on it."
        << "Installed packages that depend on libc6";
    QStringList fourteen{"busybox", "nano"};
    // Twelve more after busybox and nano make fourteen. The sentence names the first two and
    // counts the rest, 14 - 2 = 12.
    for (int i = 1; i <= 12; ++i)
        fourteen << QStringLiteral("lib%1").arg(i);
    QTest::addRow("fourteen, two named and the rest counted")
        << fourteen
        << "libc6 cannot be removed: busybox, nano and 12 more installed packages depend on it."
        << "Installed packages that depend on libc6";
}

// The names given afterwards, as for opkg 0.4, which names none.
void tst_TrialRefusal::dependentsCounted()
{
    QFETCH(QStringList, dependents);
    // The trial's heading is there but no package follows it, so the refusal is known to be about
    // dependents while its names are still empty.
    TrialRefusal refusal = TrialRefusal::read(
        Operation::Remove, "libc6", {"No packages removed."},
        {" * print_dependents_warning: Package libc6 is depended upon by packages:"});
    // With no names there is nothing to list, so there is no heading either.
    QVERIFY(refusal.listHeading().isEmpty());
    // Names set later change both the sentence and the heading, which are compared only after this
    // call.
    refusal.setNames(dependents);
    QTEST(refusal.text(), "text");
    QTEST(refusal.listHeading(), "heading");
}

QTEST_MAIN(tst_TrialRefusal)
#include "tst_trialrefusal.moc"
