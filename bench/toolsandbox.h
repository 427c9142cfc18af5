#pragma once

#include <QString>
#include <QTemporaryDir>

// A device tree in a temporary directory, laid out as the program expects it, whose package
// tool "opt/bin/ipkg" is a given shell script: the benchmarks play the tool's output with it.
class ToolSandbox
{
public:
    // How the tool answers the program's question which it is ("--version").
    enum class Answer {
        Classic,     // as the classic ipkg: "ipkg version 0.99.163" on the error stream
        Unrecognised // as a vendor's build that names no known tool: "pkgtool 3.1 (vendor build)"
    };

    // `body` follows the "#!/bin/sh" line and the answer to "--version"; the tool's arguments
    // reach it as "$@".
    explicit ToolSandbox(const QString &body, Answer answer = Answer::Classic);

    bool isValid() const { return valid; }
    QString root() const { return dir.path(); }
    QString tool() const { return dir.filePath(QStringLiteral("opt/bin/ipkg")); }

private:
    QTemporaryDir dir;
    bool valid = false;
};
