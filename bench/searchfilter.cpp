// Cost of the search filter over large package lists, beside the bare case-insensitive scan
// and one bulk fill of a list widget, and the cost of turning a finished list run into the
// shown list. Prints one table; run it through scripts/bench.

#include "devicepaths.h"
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

const int repeats = 7;

// Lines like the package tool's list output: "name - version - a one-line description".
QStringList makeLines(int count)
{
    static const char *words[] = {"library", "tools",  "server", "client",   "utility", "data",
                                  "network", "python", "module", "bindings", "support", "core",
                                  "extra",   "plugin", "daemon", "kernel",   "driver",  "firmware"};
    QRandomGenerator random(count);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("%1-%2%3")
                           .arg(QLatin1String(words[random.bounded(18)]))
                           .arg(QLatin1String(words[random.bounded(18)]))
                           .arg(i);
        QString description;
        while (description.size() < 50 + random.bounded(20))
            description += QLatin1String(words[random.bounded(18)]) + QLatin1Char(' ');
        description[0] = description[0].toUpper();
        lines << QStringLiteral("%1 - %2.%3.%4-r%5 - %6")
                     .arg(name)
                     .arg(random.bounded(10))
                     .arg(random.bounded(30))
                     .arg(random.bounded(100))
                     .arg(random.bounded(9))
                     .arg(description.trimmed());
    }
    return lines;
}

double medianMs(const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        QCoreApplication::processEvents();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(repeats / 2);
}

void row(QTextStream &out, int lines, const QString &what, double ms)
{
    out << QStringLiteral("%1  %2  %3 ms\n").arg(lines, 6).arg(what, -44).arg(ms, 8, 'f', 2);
    out.flush();
}

void measure(int count, QTextStream &out)
{
    const QStringList lines = makeLines(count);
    QByteArray listing = lines.join(QLatin1Char('\n')).toLatin1() + "\nSuccessfully terminated.\n";

    QTemporaryDir root;
    DevicePaths::setSandboxRoot(root.path());
    QDir().mkpath(root.filePath("opt/bin"));
    QFile output(root.filePath("listing"));
    output.open(QIODevice::WriteOnly);
    output.write(listing);
    output.close();
    QFile tool(root.filePath("opt/bin/ipkg"));
    tool.open(QIODevice::WriteOnly);
    tool.write("#!/bin/sh\ncat \"$(dirname \"$0\")/../../listing\"\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The whole first list run: start, streaming into the pane, parse, filled list.
    QElapsedTimer timer;
    timer.start();
    MainWindow window;
    window.show();
    window.resize(768, 988);
    auto *list = window.findChild<QListWidget *>("listWidget_main");
    auto *search = window.findChild<QLineEdit *>("lineEdit_search");
    auto *pane = window.findChild<QPlainTextEdit *>("plainTextEdit_output");
    window.OnLoad();
    while (list->count() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    row(out, count, "first list run, start to filled list", timer.nsecsElapsed() / 1e6);

    // The end of a list run alone: the finished output in the pane becomes the shown list.
    row(out, count, "end of a list run to the filled list", medianMs([&] {
            pane->setPlainText(QString::fromLatin1(listing));
            QMetaObject::invokeMethod(&window, "listFinished", Q_ARG(int, 0),
                                      Q_ARG(QProcess::ExitStatus, QProcess::NormalExit));
        }));

    const QString word = QStringLiteral("Server");
    for (const QString &text : {QStringLiteral("s"), QStringLiteral("x")}) {
        row(out, count, QStringLiteral("bare scan, \"%1\"").arg(text), medianMs([&] {
                int found = 0;
                for (const QString &line : lines)
                    found += line.indexOf(text, 0, Qt::CaseInsensitive) != -1;
                if (found < 0)
                    qFatal("unreachable");
            }));
    }
    row(out, count, "bare scan, \"Server\"", medianMs([&] {
            int found = 0;
            for (const QString &line : lines)
                found += line.indexOf(word, 0, Qt::CaseInsensitive) != -1;
            if (found < 0)
                qFatal("unreachable");
        }));

    QListWidget bulk;
    bulk.setUniformItemSizes(true);
    bulk.show();
    row(out, count, "bulk fill of a shown uniform list widget", medianMs([&] {
            bulk.clear();
            bulk.addItems(lines);
        }));

    row(out, count, "filter pass, empty text", medianMs([&] {
            search->setText(QStringLiteral("-"));
            timer.restart();
            search->setText(QString());
        }));
    // The pass above includes the "-" pass; time the empty pass alone.
    QList<double> emptyTimes;
    for (int i = 0; i < repeats; ++i) {
        search->setText(QStringLiteral("-"));
        QCoreApplication::processEvents();
        timer.restart();
        search->setText(QString());
        QCoreApplication::processEvents();
        emptyTimes << timer.nsecsElapsed() / 1e6;
    }
    std::sort(emptyTimes.begin(), emptyTimes.end());
    row(out, count, "filter pass, empty text (alone)", emptyTimes.at(repeats / 2));

    for (const QString &text : {QStringLiteral("s"), QStringLiteral("x")}) {
        row(out, count, QStringLiteral("filter pass, \"%1\" after empty").arg(text), medianMs([&] {
                search->setText(QString());
                QCoreApplication::processEvents();
                timer.restart();
                search->setText(text);
            }));
    }
    for (int length = 1; length <= word.size(); ++length) {
        const QString typed = word.left(length);
        QList<double> times;
        for (int i = 0; i < repeats; ++i) {
            search->setText(word.left(length - 1));
            QCoreApplication::processEvents();
            timer.restart();
            search->setText(typed);
            QCoreApplication::processEvents();
            times << timer.nsecsElapsed() / 1e6;
        }
        std::sort(times.begin(), times.end());
        row(out, count,
            QStringLiteral("filter pass, typing \"%1\" (%2 shown)").arg(typed).arg(list->count()),
            times.at(repeats / 2));
    }
    DevicePaths::setSandboxRoot(QString());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "lines   what                                          median\n";
    for (int count : {2500, 65000})
        measure(count, out);
    return 0;
}
