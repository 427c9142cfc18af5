#include "packageversion.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Where a character of a non-digit run sorts: "~" before the end of the run (0), letters
// next in their own order, every other character after all letters.
int weight(QStringView text, qsizetype at)
{
    if (at >= text.size() || isDigit(text[at]))
        return 0;
    const QChar c = text[at];
    if (c == QLatin1Char('~'))
        return -1;
    if (isLetter(c))
        return c.unicode();
    return c.unicode() + 0x10000;
}

// Compares two runs of digits as numbers of any length.
int compareNumbers(QStringView a, QStringView b)
{
    while (a.startsWith(QLatin1Char('0')))
        a = a.mid(1);
    while (b.startsWith(QLatin1Char('0')))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Debian's comparison of one part (upstream version or revision).
int comparePart(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() || j < b.size()) {
        while ((i < a.size() && !isDigit(a[i])) || (j < b.size() && !isDigit(b[j]))) {
            const int wa = weight(a, i);
            const int wb = weight(b, j);
            if (wa != wb)
                return wa < wb ? -1 : 1;
            ++i;
            ++j;
        }
        const qsizetype startA = i;
        while (i < a.size() && isDigit(a[i]))
            ++i;
        const qsizetype startB = j;
        while (j < b.size() && isDigit(b[j]))
            ++j;
        const int numbers = compareNumbers(a.mid(startA, i - startA), b.mid(startB, j - startB));
        if (numbers != 0)
            return numbers < 0 ? -1 : 1;
    }
    return 0;
}

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

PackageVersion::PackageVersion(const QString &text)
{
    QString rest = text.trimmed();
    // An epoch is digits before the first colon; a text that has something else there is
    // taken whole as the upstream version rather than guessed at.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0 && allDigits(QStringView(rest).left(colon))) {
        m_epoch = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        m_revision = rest.mid(dash + 1);
        rest.truncate(dash);
    }
    m_upstream = rest;
}

int PackageVersion::compare(const PackageVersion &other) const
{
    const int epochs = compareNumbers(m_epoch, other.m_epoch);
    if (epochs != 0)
        return epochs;
    const int upstreams = comparePart(m_upstream, other.m_upstream);
    if (upstreams != 0)
        return upstreams;
    return comparePart(m_revision, other.m_revision);
}

int PackageVersion::compare(const QString &a, const QString &b)
{
    return PackageVersion(a).compare(PackageVersion(b));
}
