#include "toolsandbox.h"

#include <QDir>
#include <QFile>

ToolSandbox::ToolSandbox(const QString &body)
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
        script.write(QByteArray("#!/bin/sh\n") + body.toLocal8Bit() + '\n') < 0)
        return;
    script.close();
    valid = script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
}
