#pragma once

#include <QString>

// What tests need to know of processes that a tool or script under test started.
class ChildProcess
{
public:
    // Whether a process is gone: no such process, or only its exit status is left.
    static bool gone(qint64 pid);
    // The pid a script wrote into a file, 0 while there is none.
    static qint64 pidFrom(const QString &file);
};
