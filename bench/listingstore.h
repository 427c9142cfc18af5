#pragma once

#include <QString>

// The prepared outputs that the benchmark tools `cat`, kept in a data directory and made once:
// the package tool stand-in's "list" of a synthetic index of the largest size, whose
// descriptions are 40 to 120 characters long (as feeds with longer summaries have), its first
// N package lines followed by the completion line for each smaller list, and one 20 MB line
// without a line break.
class ListingStore
{
public:
    static constexpr int largestList = 260000;
    static constexpr qint64 longLineBytes = 20000000;

    explicit ListingStore(const QString &dataDir);

    // The path of a listing of `lines` package lines and the completion line, or an empty
    // string when it cannot be made.
    QString listing(int lines);
    QString longLine();

private:
    bool makeLargest(const QString &path);

    QString dir;
};
