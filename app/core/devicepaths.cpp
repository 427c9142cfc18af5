/*
 * Builds each fixed path by putting one shared prefix, sandboxRoot, in front of it. The prefix is
 * empty until setSandboxRoot() sets it, and a path handed out earlier does not follow a later
 * change, so the root has to be set first. onDevice() puts the prefix before an absolute path, and
 * devicePath() takes it off again.
 */
#include "devicepaths.h"

#include <QDir>

QString DevicePaths::sandboxRoot;

QString DevicePaths::ipkg()
{
    return inRoot("/opt/bin/ipkg");
}

QString DevicePaths::ipkgConfigDir()
{
    return inRoot("/opt/etc/ipkg");
}

QString DevicePaths::ipkgConfigFile()
{
    return inRoot("/opt/etc/ipkg.conf");
}

QString DevicePaths::opkgConfigFile()
{
    return inRoot("/opt/etc/opkg.conf");
}

QString DevicePaths::opkgConfigDir()
{
    return inRoot("/opt/etc/opkg");
}

QString DevicePaths::bootstrapScript()
{
    return inRoot("/usr/local/Slatebase/bin/crateman/get_opkg");
}

QString DevicePaths::opt()
{
    return inRoot("/opt");
}

QString DevicePaths::ipkgDatabase()
{
    return inRoot("/opt/lib/ipkg");
}

QString DevicePaths::opkgDatabase()
{
    return inRoot("/opt/lib/opkg");
}

QString DevicePaths::onDevice(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? sandboxRoot + path : path;
}

QString DevicePaths::historyDir()
{
    return inRoot("/opt/var/log/crateman");
}

QStringList DevicePaths::storageFolders()
{
    return {inRoot("/media"), inRoot("/mnt")};
}

QString DevicePaths::homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    // Without a home, or with "/" for one, there is no folder of the user's own to look in.
    if (home.isEmpty() || QDir::cleanPath(home) == QLatin1String("/"))
        return QString();
    return onDevice(QDir::cleanPath(home));
}

void DevicePaths::setSandboxRoot(const QString &root)
{
    sandboxRoot = root;
    // The paths joined behind it begin with "/", so "/tmp/box/" is kept as "/tmp/box"; "/" alone
    // becomes empty, which means no sandbox.
    while (sandboxRoot.endsWith(QLatin1Char('/')))
        sandboxRoot.chop(1);
}

QString DevicePaths::inRoot(const char *path)
{
    return sandboxRoot + QLatin1String(path);
}

QString DevicePaths::devicePath(const QString &printed)
{
    // The slash is part of the test so that with the root "/tmp/box" a path in "/tmp/boxes" is
    // left as it is.
    if (sandboxRoot.isEmpty() || !printed.startsWith(sandboxRoot + QLatin1Char('/')))
        return printed;
    QString path = printed.mid(sandboxRoot.size());
    // "/tmp/box//opt" leaves "//opt" here, which becomes "/opt".
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return path;
}
