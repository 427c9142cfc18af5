/*
 * Reads a package file's name, version and architecture in memory, unpacking nothing to disk, and
 * words the outcome for the user. PackageFile::read() tells the two outer forms apart by their
 * first bytes, takes control.tar.gz out of either, and unpacks that part to reach the control
 * file, which readControl() parses. The bytes pass through layers of Reader functions: a file or a
 * byte array feeds a Gunzip, whose read() feeds readTar(). Failures are recorded by fail(), after
 * which isPackage() is false; fitsArchitecture(), rowText() and refusal() ask it before they use
 * the fields.
 */
#include "packagefile.h"

#include "packagedetails.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <zlib.h>

namespace {

// Reads up to SIZE bytes into DATA; the count read, less than SIZE only at the end, or -1 on
// an error.
using Reader = std::function<qint64(char *data, qint64 size)>;

// The largest control part (control.tar.gz) read; real ones are a few kilobytes.
const qint64 controlPartLimit = 16 * 1024 * 1024;
// The most that a control part unpacks to.
const qint64 controlTarLimit = 8 * 1024 * 1024;
// In characters, the closing ellipsis included; printable() cuts longer text to this.
const qsizetype longestField = 200;

// A gzip stream unpacked as it is read, never past a limit of unpacked bytes.
class Gunzip
{
public:
    Gunzip(Reader source, qint64 limit) : m_source(std::move(source)), m_limit(limit)
    {
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its
        // own format.
        m_ok = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
    }
    ~Gunzip() { inflateEnd(&m_stream); }
    // zlib's state belongs to one z_stream: a copy would share it, and both destructors would free
    // it.
    Gunzip(const Gunzip &) = delete;
    Gunzip &operator=(const Gunzip &) = delete;

    // Loops until SIZE bytes are made or the stream ends, so a short count means the end, as
    // Reader promises. An error sticks: m_ok stays false and later calls answer -1 at once.
    qint64 read(char *data, qint64 size)
    {
        if (!m_ok)
            return -1;
        qint64 done = 0;
        while (done < size && !m_ended) {
            if (m_stream.avail_in == 0) {
                const qint64 got = m_source(m_input, sizeof m_input);
                if (got < 0) {
                    m_ok = false;
                    return -1;
                }
                if (got == 0) {
                    // The stream ends before its end: a damaged or cut file.
                    m_ok = false;
                    return -1;
                }
                m_stream.next_in = reinterpret_cast<Bytef *>(m_input);
                m_stream.avail_in = uInt(got);
            }
            // One inflate() call makes at most 1 MiB, which keeps the count within zlib's uInt and
            // lets the limit below be checked between steps of a large read.
            const qint64 room = std::min<qint64>(size - done, 1 << 20);
            m_stream.next_out = reinterpret_cast<Bytef *>(data + done);
            m_stream.avail_out = uInt(room);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const qint64 made = room - m_stream.avail_out;
            done += made;
            m_total += made;
            // The total counts all bytes unpacked so far, also those that the caller only skips.
            // It is checked after each step, so a small file that unpacks to a huge one stops
            // within 1 MiB of the limit.
            if (m_total > m_limit || (result != Z_OK && result != Z_STREAM_END)) {
                m_ok = false;
                return -1;
            }
            if (result == Z_STREAM_END)
                m_ended = true;
        }
        return done;
    }

private:
    Reader m_source;
    qint64 m_limit;
    // Zeroed, so that zlib uses its own allocator and the first read() finds no input waiting and
    // asks the source.
    z_stream m_stream{};
    char m_input[16384];
    qint64 m_total = 0;
    bool m_ok = false;
    bool m_ended = false;
};

// Both an error (-1) and an early end count as failure here.
bool readFull(const Reader &reader, char *data, qint64 size)
{
    return reader(data, size) == size;
}

// A Reader cannot seek, so the bytes are read and dropped in pieces: 40000 bytes go as 16384,
// 16384 and 7232.
bool skip(const Reader &reader, qint64 size)
{
    char buffer[16384];
    while (size > 0) {
        const qint64 step = std::min<qint64>(size, sizeof buffer);
        if (!readFull(reader, buffer, step))
            return false;
        size -= step;
    }
    return true;
}

// A tar header's number: octal digits, or the binary form of GNU tar for large ones.
qint64 tarNumber(const char *field, int length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(field);
    // The top bit of the first byte marks the binary form; the number follows in the other bytes,
    // highest first.
    if (bytes[0] & 0x80) {
        qint64 value = 0;
        for (int i = 1; i < length; ++i) {
            // Checked before multiplying: a value of at most 2^52 grows to no more than 2^60 +
            // 255, which fits a qint64 and leaves room for rounding up to whole blocks.
            if (value > (qint64(1) << 52))
                return -1;
            value = value * 256 + bytes[i];
        }
        return value;
    }
    qint64 value = 0;
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + (field[i] - '0');
        digits = true;
    }
    // After the digits only spaces and zero bytes may follow: "0000644" and a zero byte give 420,
    // while "12x" gives -1.
    for (; i < length; ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return -1;
    }
    // A field without digits is an error, not a zero.
    return digits ? value : -1;
}

// A member's name as both kinds of archive write it: "./control" and "control" alike, and an
// ar name's trailing "/" dropped.
QByteArray memberName(QByteArray name)
{
    while (name.startsWith("./"))
        name.remove(0, 2);
    if (name.endsWith('/'))
        name.chop(1);
    return name;
}

// The regular files of a tar archive that are named in WANTED, each read whole when it is
// no larger than LIMIT. SEEN gets the name of every member. False when the archive is
// damaged.
bool readTar(const Reader &reader, const QList<QByteArray> &wanted, qint64 limit,
             QHash<QByteArray, QByteArray> *found, QList<QByteArray> *seen)
{
    // Carries a long name from its own 'L' entry to the header that follows; it is used once and
    // cleared.
    QByteArray longName;
    // The count bounds the work on an archive of endless empty members; reaching it counts as
    // damage.
    for (int members = 0; members < 100000; ++members) {
        char header[512];
        const qint64 got = reader(header, sizeof header);
        if (got == 0)
            return true; // an archive may end without its closing blocks
        if (got != sizeof header)
            return false;
        if (std::all_of(header, header + sizeof header, [](char c) { return c == '\0'; }))
            return true;
        // The checksum is the sum of all header bytes, with its own eight bytes (148 to 155)
        // counted as spaces, since it was not yet known when the sum was made.
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? unsigned(' ') : static_cast<unsigned char>(header[i]);
        if (tarNumber(header + 148, 8) != qint64(sum))
            return false;
        const qint64 size = tarNumber(header + 124, 12);
        if (size < 0)
            return false;
        const char type = header[156];
        // Contents fill whole blocks of 512 bytes: a size of 1 takes 512, 513 takes 1024, and 0
        // takes none. The padding must be consumed too, or the next header would be read from the
        // wrong place.
        const qint64 padded = (size + 511) / 512 * 512;
        QByteArray name;
        if (!longName.isEmpty()) {
            name = longName;
            longName.clear();
        } else {
            name = QByteArray(header, qstrnlen(header, 100));
            // The ustar form may split a path, its leading folders in a prefix field at 345; the
            // two are joined again with a slash.
            if (memcmp(header + 257, "ustar", 5) == 0 && header[345] != '\0')
                name = QByteArray(header + 345, qstrnlen(header + 345, 155)) + '/' + name;
        }
        if (type == 'L') {
            // GNU tar's long name: the next member's name is this one's content.
            if (size > 4096)
                return false;
            QByteArray text(padded, '\0');
            if (!readFull(reader, text.data(), padded))
                return false;
            // The stored name may end with a zero byte, which is left out, as is the block's
            // padding.
            longName = QByteArray(text.constData(), qstrnlen(text.constData(), size));
            continue;
        }
        name = memberName(name);
        seen->append(name);
        const bool regular = type == '0' || type == '\0';
        // The first member of a name wins. A later one of that name, or one over LIMIT, is skipped
        // like any unwanted member, so to the caller an oversized one looks missing.
        if (regular && wanted.contains(name) && !found->contains(name) && size <= limit) {
            QByteArray content(padded, '\0');
            if (!readFull(reader, content.data(), padded))
                return false;
            content.truncate(size);
            found->insert(name, content);
            // Stops once all wanted members are there, so that a large data part behind them is
            // not unpacked. SEEN then lacks the names of members further on.
            if (found->size() == wanted.size())
                return true;
            continue;
        }
        if (!skip(reader, padded))
            return false;
    }
    return false;
}

// The position is shared through a pointer because a std::function may be copied: all copies go on
// from the same place. The captured byte array keeps the data alive. At the end the count is 0.
Reader bytesReader(const QByteArray &bytes)
{
    auto at = std::make_shared<qint64>(0);
    return [bytes, at](char *data, qint64 size) -> qint64 {
        const qint64 count = std::min<qint64>(size, bytes.size() - *at);
        memcpy(data, bytes.constData() + *at, size_t(count));
        *at += count;
        return count;
    };
}

// Reads on from the file's current position; FILE is not owned and must outlive the reader.
Reader fileReader(QFile *file)
{
    return [file](char *data, qint64 size) -> qint64 { return file->read(data, size); };
}

// Makes one line of text fit to show from bytes of any kind. Only the first 800 bytes are decoded,
// four for each character kept, as a UTF-8 character takes up to four.
QString printable(QByteArrayView bytes)
{
    QString text =
        QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 4 * longestField)));
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    // Comes after the replacement above, so that the spaces put in for control characters are
    // merged and trimmed as well.
    text = text.simplified();
    if (text.size() > longestField)
        text = text.left(longestField - 1) + QChar(0x2026);
    return text;
}

// A token that the tools take as they stand: a name, a version, an architecture.
bool isToken(const QString &text)
{
    // The first character must be a letter or digit, so no token starts with "-" or "."; spaces
    // and slashes fit nowhere. "1.0-1" and "1:2.0~rc1" pass. The ellipsis of a value cut by
    // printable() does not, so an overlong name is refused rather than used in part.
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.+~:_-]*$"));
    return token.match(text).hasMatch();
}

} // namespace

PackageFile PackageFile::read(const QString &path)
{
    PackageFile package;
    package.m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        package.fail(Problem::Unreadable,
                     QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
        return package;
    }
    package.m_size = file.size();
    // Leaves the position at 8, where an ar archive's first member header starts.
    const QByteArray magic = file.read(8);
    QByteArray controlPart;
    QList<QByteArray> members;
    if (magic == "!<arch>\n") {
        // An ar archive: a header of 60 bytes before each member, the members at even
        // offsets.
        for (int count = 0; count < 64; ++count) {
            char header[60];
            const qint64 got = file.read(header, sizeof header);
            if (got == 0)
                break;
            // Each ar header ends with these two bytes; finding them also shows that the step from
            // the member before landed in the right place.
            if (got != sizeof header || header[58] != '`' || header[59] != '\n') {
                package.fail(Problem::NotAPackage, QStringLiteral("its archive is damaged"));
                return package;
            }
            const QByteArray name = memberName(QByteArray(header, 16).trimmed());
            bool sizeOk = false;
            const qint64 size = QByteArray(header + 48, 10).trimmed().toLongLong(&sizeOk);
            // Compared with what is left of the file, before anything is read or skipped by that
            // size.
            if (!sizeOk || size < 0 || size > file.size() - file.pos()) {
                package.fail(Problem::NotAPackage, QStringLiteral("its archive is damaged"));
                return package;
            }
            members.append(name);
            // A control part over the limit is passed over like the other members; controlPart
            // then stays empty and the check below refuses the file.
            if (name == "control.tar.gz" && size <= controlPartLimit) {
                controlPart = file.read(size);
                if (controlPart.size() != size) {
                    package.fail(Problem::NotAPackage, QStringLiteral("its archive is damaged"));
                    return package;
                }
            } else if (!file.seek(file.pos() + size)) {
                package.fail(Problem::NotAPackage, QStringLiteral("its archive is damaged"));
                return package;
            }
            // A member of 5 bytes is followed by one filler byte. Its absence after the last
            // member does no harm: the next header read then finds the end.
            if (size % 2 == 1)
                file.read(1);
        }
    } else if (magic.startsWith("\x1f\x8b")) {
        // OpenWrt's form: the members in a compressed tar archive.
        file.seek(0);
        Gunzip outer(fileReader(&file), unpackLimit);
        QHash<QByteArray, QByteArray> found;
        const bool whole =
            readTar([&outer](char *data, qint64 size) { return outer.read(data, size); },
                    {QByteArrayLiteral("control.tar.gz")}, controlPartLimit, &found, &members);
        if (!whole && !found.contains("control.tar.gz")) {
            package.fail(Problem::NotAPackage,
                         QStringLiteral("its archive is damaged, or too large to read"));
            return package;
        }
        controlPart = found.value("control.tar.gz");
    } else {
        package.fail(Problem::NotAPackage,
                     QStringLiteral("it is not an archive of the kind that package files are"));
        return package;
    }
    // Both forms meet here. In the gzip form MEMBERS ends at control.tar.gz, so "debian-binary"
    // counts only when it stands before it.
    if (!members.contains("debian-binary") || controlPart.isEmpty()) {
        package.fail(Problem::NotAPackage, QStringLiteral("it holds no control part"));
        return package;
    }

    Gunzip inner(bytesReader(controlPart), controlTarLimit);
    QHash<QByteArray, QByteArray> found;
    QList<QByteArray> controlMembers;
    // The result is not needed: a damaged archive and one without a usable control file both show
    // as "control" not found.
    readTar([&inner](char *data, qint64 size) { return inner.read(data, size); },
            {QByteArrayLiteral("control")}, controlLimit, &found, &controlMembers);
    if (!found.contains("control")) {
        package.fail(Problem::NotAPackage, QStringLiteral("its control part is damaged"));
        return package;
    }
    package.readControl(found.value("control"));
    return package;
}

// Fills the fields from the first stanza, then checks them. Fields read before a failed check stay
// set, so they mean something only while isPackage() holds.
void PackageFile::readControl(const QByteArray &control)
{
    const QList<QByteArray> lines = control.split('\n');
    QString *field = nullptr;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            // Only the first stanza describes the package.
            if (!m_name.isEmpty())
                break;
            continue;
        }
        // Continuation lines are dropped, which leaves the description its first line only.
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 1)
            continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QString value = printable(QByteArrayView(line).sliced(colon + 1));
        if (key == "installed-size" && m_installedBytes < 0) {
            // In KiB, as the package lists give it; a number too large to be one is ignored.
            bool ok = false;
            // Taken from the raw bytes: 12 gives 12288 bytes. Below 2^40 KiB the product stays
            // under 2^50 and cannot overflow.
            const qint64 kib = QByteArrayView(line).sliced(colon + 1).trimmed().toLongLong(&ok);
            if (ok && kib >= 0 && kib < (qint64(1) << 40))
                m_installedBytes = kib * 1024;
        }
        field = key == "package"        ? &m_name
                : key == "version"      ? &m_version
                : key == "architecture" ? &m_architecture
                : key == "description"  ? &m_description
                                        : nullptr;
        // The first value that is not empty stays; a repeated field does not replace it.
        if (field && field->isEmpty())
            *field = value;
    }
    // The token pattern allows dots, so a name with two in a row has to be refused separately.
    if (!isToken(m_name) || m_name.contains(QLatin1String(".."))) {
        fail(Problem::NotAPackage, QStringLiteral("its control file names no package"));
        return;
    }
    if (!isToken(m_version)) {
        fail(Problem::NotAPackage, QStringLiteral("its control file names no version"));
        return;
    }
    if (!isToken(m_architecture))
        fail(Problem::NotAPackage, QStringLiteral("its control file names no architecture"));
}

void PackageFile::fail(Problem problem, const QString &text)
{
    m_problem = problem;
    m_problemText = text;
}

QString PackageFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

bool PackageFile::fitsArchitecture(const QStringList &architectures) const
{
    return isPackage() && architectures.contains(m_architecture, Qt::CaseInsensitive);
}

bool PackageFile::pathCanBePassed() const
{
    if (!m_path.startsWith(QLatin1Char('/')))
        return false;
    // U+FFFD counts as printable, so it is tested by itself: it stands where bytes of a name could
    // not be decoded, and the real name cannot be won back from it.
    for (const QChar c : m_path) {
        if (!c.isPrint() || c == QChar::ReplacementCharacter)
            return false;
    }
    // A character that the file system's encoding lacks comes back changed, and the path would
    // then name another file.
    return QFile::decodeName(QFile::encodeName(m_path)) == m_path;
}

QString PackageFile::rowText() const
{
    const QString dot = QStringLiteral(" \u00b7 ");
    // The file's name has passed no check, unlike the control fields, so it is made printable
    // before it is shown.
    const QString name = printable(fileName().toUtf8());
    if (!isPackage())
        return name + dot + QStringLiteral("not a package: ") + m_problemText;
    return m_name + QLatin1Char(' ') + m_version + dot + PackageDetails::sizeText(m_size) + dot +
           m_architecture + dot + name;
}

// The order matters: the architecture is known only for a real package, and the path is looked at
// only when the file itself would do.
BoxWords PackageFile::refusal(const QStringList &architectures) const
{
    const QString name = printable(fileName().toUtf8());
    const QString nothing = QStringLiteral("\nNothing was done.");
    if (!isPackage())
        return BoxWords::critical(QStringLiteral("Not a Package"),
                                  QStringLiteral("The file \u201c%1\u201d cannot be installed: %2.")
                                          .arg(name, m_problemText) +
                                      nothing);
    // All values go into one arg() call, so a "%1" inside a file name is not taken for a place to
    // fill.
    if (!fitsArchitecture(architectures))
        return BoxWords::critical(
            QStringLiteral("Wrong Architecture"),
            QStringLiteral("The package %1 %2 in \u201c%3\u201d is built for %4, which this device "
                           "does not run (it runs %5).")
                    .arg(m_name, m_version, name, m_architecture,
                         architectures.join(QStringLiteral(", "))) +
                nothing);
    if (!pathCanBePassed())
        return BoxWords::critical(
            QStringLiteral("Unusable File Name"),
            QStringLiteral("The path of \u201c%1\u201d holds characters that cannot be passed to "
                           "the package tool. Rename the file or its folder and try again.")
                    .arg(name) +
                nothing);
    return BoxWords();
}
