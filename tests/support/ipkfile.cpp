/*
 * Builds package files in memory, from the inside out: the control and data files go into tar
 * archives, these are compressed, and the results become members of an outer ar or tar archive.
 * Times, owners and modes are fixed. The archive writers take members as given and fill in the
 * sizes, checksums and padding that a reader relies on.
 */
#include "ipkfile.h"

#include <cstring>
#include <zlib.h>

QByteArray IpkFile::gzip(const QByteArray &bytes)
{
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // One deflate() call with Z_FINISH has to take everything, so the buffer is sized by
    // deflateBound() and cut to the written length afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray IpkFile::tar(const Members &members)
{
    QByteArray out;
    for (const auto &[name, content] : members) {
        QByteArray header(512, '\0');
        memcpy(header.data(), name.constData(), size_t(std::min<qsizetype>(name.size(), 100)));
        memcpy(header.data() + 100, "0000644", 7);
        memcpy(header.data() + 108, "0000000", 7);
        memcpy(header.data() + 116, "0000000", 7);
        // Sizes are octal: 70000 bytes become "00000210560".
        const QByteArray size = QByteArray::number(content.size(), 8).rightJustified(11, '0');
        memcpy(header.data() + 124, size.constData(), 11);
        memcpy(header.data() + 136, "14524707000", 11);
        header[156] = '0';
        memcpy(header.data() + 257,
               "ustar\0"
               "00",
               8);
        // The checksum is summed with its own field filled with spaces; the six digits and the
        // zero byte written later leave the last space standing.
        memset(header.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (const char c : std::as_const(header))
            sum += static_cast<unsigned char>(c);
        const QByteArray check = QByteArray::number(sum, 8).rightJustified(6, '0');
        memcpy(header.data() + 148, check.constData(), 6);
        header[154] = '\0';
        out += header + content;
        // Fills up to a 512-byte block: 70000 bytes leave 368 in the last one, so 144 follow. The
        // outer remainder makes it 0 for a full block.
        out += QByteArray((512 - content.size() % 512) % 512, '\0');
    }
    return out + QByteArray(1024, '\0');
}

QByteArray IpkFile::ar(const Members &members)
{
    QByteArray out("!<arch>\n");
    for (const auto &[name, content] : members) {
        out += name.leftJustified(16, ' ') + QByteArray("1704067200").leftJustified(12, ' ') +
               "0     0     100644  " + QByteArray::number(content.size()).leftJustified(10, ' ') +
               "`\n" + content;
        // Members start at even offsets; the filler byte is not counted in the size field.
        if (content.size() % 2)
            out += '\n';
    }
    return out;
}

QByteArray IpkFile::controlPart(const QByteArray &control)
{
    return gzip(tar({{"./control", control}, {"./postinst", "#!/bin/sh\n"}}));
}

QByteArray IpkFile::arPackage(const QByteArray &control)
{
    return ar({{"debian-binary", "2.0\n"},
               {"control.tar.gz", controlPart(control)},
               {"data.tar.gz", gzip(tar({{"./opt/bin/hello", "#!/bin/sh\necho hello\n"}}))}});
}

QByteArray IpkFile::tarGzPackage(const QByteArray &control)
{
    // The data before the control part, as OpenWrt's build writes them.
    return gzip(tar({{"./debian-binary", "2.0\n"},
                     {"./data.tar.gz", gzip(tar({{"./opt/bin/hello", QByteArray(70000, 'x')}}))},
                     {"./control.tar.gz", controlPart(control)}}));
}
