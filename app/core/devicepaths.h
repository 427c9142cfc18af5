#pragma once

#include <QString>
#include <QStringList>

// The fixed places of the device that the application uses. The program itself always uses
// them as they stand; tests and the sandbox launcher move the same code into a sandbox tree
// with setSandboxRoot(). The shell "/bin/sh" is never moved.
class DevicePaths
{
public:
    static QString ipkg();          // the package tool
    static QString ipkgConfigDir(); // its source configuration files
    // The files of the source configuration that each kind of tool reads: the classic tool
    // its main file and the directory above; the opkg lines theirs.
    static QString ipkgConfigFile();
    static QString opkgConfigFile();
    static QString opkgConfigDir();
    static QString bootstrapScript(); // installs the package tool when it is missing
    // The optional software area, whose free room an install needs.
    static QString opt();
    // Where each kind of tool keeps its package lists ("lists/") and its status file.
    static QString ipkgDatabase();
    static QString opkgDatabase();
    // A path that a configuration file names on the device, in the sandbox when there is one.
    static QString onDevice(const QString &path);
    // The program's own record of the commands that changed packages.
    static QString historyDir();
    // Where package files may wait: the removable storage mounted below these folders, and
    // the user's home. In the sandbox, the same places below its root.
    static QStringList storageFolders();
    static QString homeFolder();

    static void setSandboxRoot(const QString &root);

    // A path that a tool printed, as the device names it: without the sandbox root in front,
    // where the tool worked on the sandbox and printed the root.
    static QString devicePath(const QString &printed);

private:
    static QString inRoot(const char *path);
    static QString sandboxRoot;
};
