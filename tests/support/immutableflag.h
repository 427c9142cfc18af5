#pragma once

#include <QString>

// The file system's immutable flag, which even root cannot write past: how a test makes a
// write fail when it runs as root.
class ImmutableFlag
{
public:
    // Sets or clears the flag. False where the file system has no such flag or the caller may
    // not set it.
    static bool set(const QString &path, bool on);
};
