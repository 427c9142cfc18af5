#pragma once

#include <QString>

// A package version as the package tools order them, which is Debian's order:
// "[epoch:]upstream[-revision]". The epoch counts first, as a number (none is 0); then the
// upstream version, then the revision (none is the same as "0"). Within those two, runs of
// digits are compared as numbers (leading zeros count for nothing) and the runs between them
// character by character, letters before every other character, and "~" before anything,
// even the end of the text: "1.0~rc1" comes before "1.0", "1.0a" before "1.0+".
class PackageVersion
{
public:
    explicit PackageVersion(const QString &text);

    QString epoch() const { return m_epoch; }
    QString upstream() const { return m_upstream; }
    QString revision() const { return m_revision; }

    // Less than 0 when a comes before b, 0 when they are the same version, more than 0 when
    // a comes after b. White space around either counts for nothing; an empty text comes
    // before every version but "~" ones.
    static int compare(const QString &a, const QString &b);

    int compare(const PackageVersion &other) const;

private:
    QString m_epoch;
    QString m_upstream;
    QString m_revision;
};
