#include "studio/app/studiofile.h"

#include "common/openfailure.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cerrno>

namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
constexpr quint16 kUtf8Flag = 0x0800;
constexpr qint64 kChunk = 1 << 20;

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

quint16 get16(const QByteArray &b, qsizetype at)
{
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    return quint32(get16(b, at)) | quint32(get16(b, at + 2)) << 16;
}

struct Written
{
    QByteArray name;
    quint32 crc = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// The fields a local header and a directory entry share: flags, method,
// time, date, checksum, both sizes, name length and (no) extra field.
void putEntryFields(QByteArray &b, const Written &w, quint16 dosTime, quint16 dosDate)
{
    put16(b, kUtf8Flag);
    put16(b, 0);
    put16(b, dosTime);
    put16(b, dosDate);
    put32(b, w.crc);
    put32(b, w.size);
    put32(b, w.size);
    put16(b, quint16(w.name.size()));
    put16(b, 0);
}

} // namespace

quint32 StudioFile::crc32(quint32 crc, const char *data, qint64 size)
{
    const auto &t = crcTable();
    crc = ~crc;
    for (qint64 i = 0; i < size; ++i)
        crc = t[(crc ^ uchar(data[i])) & 0xff] ^ (crc >> 8);
    return ~crc;
}

bool StudioFile::write(const QString &path, const QList<QPair<QString, QString>> &entries, QString *error)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = OpenFailure::reason(out, OpenFailure::Way::Write);
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const quint16 dosTime = quint16(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
    const quint16 dosDate = quint16((qMax(1980, now.date().year()) - 1980) << 9 | now.date().month() << 5 | now.date().day());
    QList<Written> written;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        out.cancelWriting();
        return false;
    };
    for (const auto &entry : entries) {
        Written w;
        w.name = entry.first.toUtf8();
        const qint64 headerAt = out.pos();
        QFile in(entry.second);
        if (headerAt > kMaxEntrySize || !in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1 could not be read").arg(entry.second));
        w.offset = quint32(headerAt);
        auto header = [&] {
            QByteArray h;
            put32(h, kLocalSig);
            put16(h, 20);
            putEntryFields(h, w, dosTime, dosDate);
            h.append(w.name);
            return h;
        };
        out.write(header());
        // Copied, counted and checked in one pass, so a file that changes
        // while it is read cannot give an entry whose checksum lies.
        qint64 size = 0;
        quint32 crc = 0;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty())
                break;
            crc = crc32(crc, chunk.constData(), chunk.size());
            size += chunk.size();
            if (size > kMaxEntrySize || out.write(chunk) != chunk.size())
                return fail(QStringLiteral("%1 could not be read").arg(entry.second));
        }
        if (in.error() != QFileDevice::NoError || !in.atEnd())
            return fail(QStringLiteral("%1 could not be read").arg(entry.second));
        w.crc = crc;
        w.size = quint32(size);
        const qint64 end = out.pos();
        if (!out.seek(headerAt) || out.write(header()) <= 0 || !out.seek(end))
            return fail(OpenFailure::reason(out, OpenFailure::Way::Write));
        written.append(w);
    }
    const qint64 centralStart = out.pos();
    for (const Written &w : written) {
        QByteArray c;
        put32(c, kCentralSig);
        put16(c, 20);
        put16(c, 20);
        putEntryFields(c, w, dosTime, dosDate);
        put16(c, 0);
        put16(c, 0);
        put16(c, 0);
        put32(c, 0);
        put32(c, w.offset);
        c.append(w.name);
        out.write(c);
    }
    const qint64 centralSize = out.pos() - centralStart;
    QByteArray e;
    put32(e, kEndSig);
    put16(e, 0);
    put16(e, 0);
    put16(e, quint16(written.size()));
    put16(e, quint16(written.size()));
    put32(e, quint32(centralSize));
    put32(e, quint32(centralStart));
    put16(e, 0);
    out.write(e);
    const qint64 total = out.pos();
    if (centralStart > kMaxEntrySize || written.size() > 0xFFFF || !out.commit()) {
        if (error)
            *error = OpenFailure::reason(out, OpenFailure::Way::Write);
        return false;
    }
    // A full disk can leave a committed file short: only a whole file is kept.
    if (QFileInfo(path).size() != total) {
        QFile::remove(path);
        if (error)
            *error = qt_error_string(ENOSPC);
        return false;
    }
    return true;
}

bool StudioFile::list(QIODevice *device, QList<Item> *items)
{
    items->clear();
    const qint64 total = device->size();
    if (total < 22)
        return false;
    const qint64 tailSize = qMin<qint64>(total, 22 + 0xFFFF);
    if (!device->seek(total - tailSize))
        return false;
    const QByteArray tail = device->read(tailSize);
    qsizetype at = -1;
    for (qsizetype i = tail.size() - 22; i >= 0; --i) {
        if (get32(tail, i) == kEndSig) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    const int count = get16(tail, at + 10);
    const qint64 centralSize = get32(tail, at + 12);
    const qint64 centralStart = get32(tail, at + 16);
    if (count > kMaxEntries || centralStart + centralSize > total || centralSize > 64 * 1024 * 1024)
        return false;
    if (!device->seek(centralStart))
        return false;
    const QByteArray central = device->read(centralSize);
    if (central.size() != centralSize)
        return false;
    qsizetype p = 0;
    for (int i = 0; i < count; ++i) {
        if (p + 46 > central.size() || get32(central, p) != kCentralSig)
            return false;
        const quint16 method = get16(central, p + 10);
        const quint32 crc = get32(central, p + 16);
        const qint64 packed = get32(central, p + 20);
        const qint64 size = get32(central, p + 24);
        const int nameLen = get16(central, p + 28);
        const int extraLen = get16(central, p + 30);
        const int commentLen = get16(central, p + 32);
        const qint64 localOffset = get32(central, p + 42);
        if (p + 46 + nameLen + extraLen + commentLen > central.size())
            return false;
        if (method != 0 || packed != size)
            return false;
        const QString name = QString::fromUtf8(central.mid(p + 46, nameLen));
        p += 46 + nameLen + extraLen + commentLen;
        if (localOffset + 30 > total || !device->seek(localOffset))
            return false;
        const QByteArray local = device->read(30);
        if (local.size() != 30 || get32(local, 0) != kLocalSig)
            return false;
        const qint64 dataOffset = localOffset + 30 + get16(local, 26) + get16(local, 28);
        if (dataOffset + size > total)
            return false;
        items->append(Item{name, dataOffset, size, crc});
    }
    return true;
}

bool StudioFile::extract(QIODevice *device, const Item &item, const QString &target)
{
    if (!device->seek(item.dataOffset))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    quint32 crc = 0;
    qint64 left = item.size;
    while (left > 0) {
        const QByteArray chunk = device->read(qMin(left, kChunk));
        if (chunk.isEmpty())
            break;
        crc = crc32(crc, chunk.constData(), chunk.size());
        if (out.write(chunk) != chunk.size())
            break;
        left -= chunk.size();
    }
    out.close();
    if (left != 0 || crc != item.crc || out.error() != QFileDevice::NoError) {
        QFile::remove(target);
        return false;
    }
    return true;
}
