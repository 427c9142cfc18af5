#include "packagefilter.h"

void PackageFilter::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_foldedLines.clear();
    m_lastText.clear();
    m_lastRows.clear();
}

QString PackageFilter::folded(const QString &text)
{
    // Character by character, as the case-insensitive comparison folds, so that positions
    // and lengths stay those of the original text.
    QString result = text;
    for (QChar &c : result)
        c = c.toCaseFolded();
    return result;
}

QStringList PackageFilter::matching(const QString &text)
{
    if (text.isEmpty())
        return m_lines;

    if (m_foldedLines.size() != m_lines.size()) {
        m_foldedLines.clear();
        m_foldedLines.reserve(m_lines.size());
        for (const QString &line : std::as_const(m_lines))
            m_foldedLines << folded(line);
        m_lastText.clear();
    }

    const QString wanted = folded(text);
    QList<int> rows;
    if (!m_lastText.isEmpty() && wanted.contains(m_lastText)) {
        // Every line that holds the longer text holds the shorter one too.
        for (int row : std::as_const(m_lastRows)) {
            if (m_foldedLines.at(row).contains(wanted))
                rows << row;
        }
    } else {
        for (int row = 0; row < m_foldedLines.size(); ++row) {
            if (m_foldedLines.at(row).contains(wanted))
                rows << row;
        }
    }
    m_lastText = wanted;
    m_lastRows = rows;

    QStringList result;
    result.reserve(rows.size());
    for (int row : std::as_const(rows))
        result << m_lines.at(row);
    return result;
}
