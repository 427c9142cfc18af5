/*
 * Bytes collect in m_open until an LF; endLine() then decodes them and files the line in m_head
 * until that is full, afterwards in m_tail, whose oldest line gives way. finish() has to follow
 * the last add(), or an unfinished line is missing from lines().
 */
#include "boundedlines.h"

void BoundedLines::clear()
{
    m_head.clear();
    m_tail.clear();
    m_open.clear();
    m_openCut = false;
}

void BoundedLines::add(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', at);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        if (!m_openCut) {
            const qsizetype room = lineCut - m_open.size();
            // With 1990 bytes open and 30 more before the LF, 10 are kept, and m_openCut makes
            // later pieces of the same line be skipped.
            if (end - at > room) {
                m_open.append(bytes.constData() + at, room);
                m_openCut = true;
            } else {
                m_open.append(bytes.constData() + at, end - at);
            }
        }
        if (lf < 0)
            break;
        endLine();
        at = lf + 1;
    }
}

void BoundedLines::finish()
{
    if (!m_open.isEmpty())
        endLine();
}

void BoundedLines::endLine()
{
    if (m_open.endsWith('\r'))
        m_open.chop(1);
    QString line = QString::fromUtf8(m_open);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_open.clear();
    m_openCut = false;
    if (m_head.size() < keptAtEachEnd) {
        m_head.append(line);
        return;
    }
    m_tail.append(line);
    if (m_tail.size() > keptAtEachEnd)
        m_tail.removeFirst();
}

QStringList BoundedLines::lines() const
{
    return m_head + m_tail;
}
