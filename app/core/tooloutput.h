#pragma once

#include <QStringList>

// What one run of the package tool printed and how it ended: what its verdict is read from.
struct ToolOutput
{
    QStringList lines;      // standard output
    QStringList errorLines; // error stream
    int exitCode = 0;
};
