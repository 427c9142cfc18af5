#pragma once

#include <QString>
#include <QStringList>

// One run of a real package tool as it was captured under tests/captures: what it wrote on
// each stream, as lines, and its exit code, read by CaptureFiles with the sandbox and feed
// placeholders left as they stand ("$ROOT", "$W"). Tests replay these into the code that
// reads the tool's output.
class Capture
{
public:
    // DIALECT is a folder of tests/captures ("ipkg-0.99.163", "opkg-0.4.4", ...), NAME a run
    // in it ("31-info-foo-app", "info"). A capture that is not there fails the test that
    // asks for it.
    Capture(const QString &dialect, const QString &name);

    bool exists() const { return m_exists; }
    QStringList outputLines() const { return m_outputLines; }
    QStringList errorLines() const { return m_errorLines; }
    int exitCode() const { return m_exitCode; }

    // The standard output of a capture that must be there: a missing one ends the test run.
    static QStringList outputOf(const QString &dialect, const QString &name);

private:
    bool m_exists = false;
    QStringList m_outputLines;
    QStringList m_errorLines;
    int m_exitCode = -1;
};
