#pragma once

#include <QString>
#include <QTemporaryDir>

// A device tree in a temporary directory, laid out as the program expects it, whose package
// tool "opt/bin/ipkg" is a given shell script: the benchmarks play the tool's output with it.
class ToolSandbox
{
public:
    // `body` follows the "#!/bin/sh" line and an answer to "--version" as the classic tool
    // gives it; the tool's arguments reach it as "$@".
    explicit ToolSandbox(const QString &body);

    bool isValid() const { return valid; }
    QString root() const { return dir.path(); }
    QString tool() const { return dir.filePath(QStringLiteral("opt/bin/ipkg")); }

private:
    QTemporaryDir dir;
    bool valid = false;
};
