#pragma once

#include <QString>

// The fixed places of the device that the application uses. The program itself always uses
// them as they stand; tests and the sandbox launcher move the same code into a sandbox tree
// with setSandboxRoot(). The shell "/bin/sh" is never moved.
class DevicePaths
{
public:
    static QString ipkg();            // the package tool
    static QString ipkgConfigDir();   // its source configuration files
    static QString bootstrapScript(); // installs the package tool when it is missing

    static void setSandboxRoot(const QString &root);

private:
    static QString inRoot(const char *path);
    static QString sandboxRoot;
};
