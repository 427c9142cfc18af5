/*
 * Builds each device path by putting one shared sandbox root in front of a fixed absolute path.
 */
#include "devicepaths.h"

QString DevicePaths::sandboxRoot;

QString DevicePaths::ipkg()
{
    return inRoot("/opt/bin/ipkg");
}

QString DevicePaths::ipkgConfigDir()
{
    return inRoot("/opt/etc/ipkg");
}

QString DevicePaths::bootstrapScript()
{
    return inRoot("/usr/local/Slatebase/bin/crateman/get_opkg");
}

void DevicePaths::setSandboxRoot(const QString &root)
{
    sandboxRoot = root;
    // The fixed paths bring their own leading slash: "/tmp/box//" is stored as "/tmp/box".
    while (sandboxRoot.endsWith(QLatin1Char('/')))
        sandboxRoot.chop(1);
}

QString DevicePaths::inRoot(const char *path)
{
    return sandboxRoot + QLatin1String(path);
}
