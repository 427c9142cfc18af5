#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// Package files made by a test, as the tools write them: an ar archive (the classic tool's
// and opkg's form) or a gzip-compressed tar archive (OpenWrt's), each holding "debian-binary",
// "control.tar.gz" with the given control file, and "data.tar.gz" with a small program.
class IpkFile
{
public:
    using Members = QList<std::pair<QByteArray, QByteArray>>;

    static QByteArray arPackage(const QByteArray &control);
    static QByteArray tarGzPackage(const QByteArray &control);

    // The parts they are made of.
    static QByteArray gzip(const QByteArray &bytes);
    static QByteArray tar(const Members &members);
    static QByteArray ar(const Members &members);
    static QByteArray controlPart(const QByteArray &control);
};
