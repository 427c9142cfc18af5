#include "toolsandbox.h"

#include <QDir>
#include <QFile>

namespace {

// The program asks the tool which it is once before its first list; a real tool answers at
// once, as the classic one does here.
const QByteArray classicVersion =
    "[ \"$*\" = --version ] && { echo 'ipkg version 0.99.163' >&2; exit 0; }\n";
const QByteArray unrecognisedVersion =
    "[ \"$*\" = --version ] && { echo 'pkgtool 3.1 (vendor build)'; exit 0; }\n";
// After a list the program reads which packages are installed, for their marks; on a device
// that is a short list, as here.
const QByteArray installedList =
    "[ \"$*\" = list_installed ] && { printf 'busybox - 1.36.1-r0 - \\nnano - 7.2-r0 - \\n"
    "Successfully terminated.\\n'; exit 0; }\n";

} // namespace

ToolSandbox::ToolSandbox(const QString &body, Answer answer)
{
    if (!dir.isValid())
        return;
    const QDir root(dir.path());
    if (!root.mkpath(QStringLiteral("opt/bin")) || !root.mkpath(QStringLiteral("opt/etc/ipkg")) ||
        !root.mkpath(QStringLiteral("opt/lib/ipkg/lists")))
        return;
    QFile config(root.filePath(QStringLiteral("opt/etc/ipkg/bench.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write("src/gz bench file:///nowhere\n") < 0)
        return;
    config.close();
    QFile script(tool());
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(QByteArray("#!/bin/sh\n") +
                     (answer == Answer::Classic ? classicVersion : unrecognisedVersion) +
                     installedList + body.toLocal8Bit() + '\n') < 0)
        return;
    script.close();
    valid = script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
}
