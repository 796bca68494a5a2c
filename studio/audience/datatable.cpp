#include "studio/audience/datatable.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>

namespace {

// Where the record from `from` ends: the first line feed outside quotes. A
// cell that begins with a quote may hold line breaks; a quote inside a cell's
// text, or one never closed, runs to the end of its own line only, so one
// stray quote cannot swallow the rest of a table. lastQuote: where the
// text's last quote is (-1 for none), found once for the whole text.
qsizetype csvRecordEnd(const QString &text, qsizetype from, QChar separator, qsizetype lastQuote)
{
    bool quoted = false;
    bool spanning = false;
    qsizetype cellStart = from;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                ++i;
            } else {
                quoted = !quoted;
                if (quoted)
                    spanning = QStringView(text).mid(cellStart, i - cellStart).trimmed().isEmpty();
            }
        } else if (c == separator && !quoted) {
            cellStart = i + 1;
        } else if (c == QLatin1Char('\n')) {
            if (!quoted || !spanning || lastQuote < i)
                return i;
        }
    }
    return text.size();
}

QStringList csvRow(QStringView line, QChar separator)
{
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                cell.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            if (row.size() < kMaxTableColumns)
                row.append(cell.trimmed());
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    if (row.size() < kMaxTableColumns)
        row.append(cell.trimmed());
    return row;
}

quint16 le16(const QByteArray &b, qint64 at)
{
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

quint32 le32(const QByteArray &b, qint64 at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

// One member of the archive as its central directory lists it.
struct ZipEntry
{
    quint16 method = 0;
    qint64 compressed = 0;
    qint64 size = 0; // as declared; the inflating below never trusts it
    qint64 localHeader = 0;
};

using ZipEntries = QHash<QString, ZipEntry>;

// The central directory of a workbook held in memory; false when the bytes are no readable archive.
bool zipEntries(const QByteArray &b, ZipEntries *entries)
{
    constexpr qint64 kEndSize = 22;
    const qint64 n = b.size();
    qint64 end = -1;
    for (qint64 at = n - kEndSize; at >= 0 && at >= n - kEndSize - 0xFFFF; --at)
        if (le32(b, at) == 0x06054b50u) {
            end = at;
            break;
        }
    if (end < 0)
        return false;
    const int count = le16(b, end + 10);
    qint64 at = le32(b, end + 16);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > n || le32(b, at) != 0x02014b50u)
            return false;
        const int nameLength = le16(b, at + 28);
        const qint64 next = at + 46 + nameLength + le16(b, at + 30) + le16(b, at + 32);
        if (next > n)
            return false;
        ZipEntry e;
        e.method = le16(b, at + 10);
        e.compressed = le32(b, at + 20);
        e.size = le32(b, at + 24);
        e.localHeader = le32(b, at + 42);
        const QString name = QString::fromUtf8(b.constData() + at + 46, nameLength);
        if (!name.endsWith(QLatin1Char('/')))
            entries->insert(name, e);
        at = next;
    }
    return true;
}

// A member's bytes; empty when it is missing, damaged, or would pass the cap once inflated,
// whatever size its headers declare.
QByteArray zipPart(const QByteArray &b, const ZipEntries &entries, const QString &path)
{
    const auto it = entries.constFind(path);
    if (it == entries.cend())
        return {};
    const ZipEntry &e = it.value();
    const qint64 local = e.localHeader;
    if (local + 30 > b.size() || le32(b, local) != 0x04034b50u)
        return {};
    const qint64 data = local + 30 + le16(b, local + 26) + le16(b, local + 28);
    if (data + e.compressed > b.size())
        return {};
    if (e.method == 0)
        return e.compressed > kMaxDataBytes ? QByteArray() : b.mid(data, e.compressed);
    if (e.method != 8)
        return {};
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(b.constData() + data));
    z.avail_in = uInt(e.compressed);
    QByteArray out;
    out.resize(qsizetype(std::clamp<qint64>(e.size, 4096, kMaxDataBytes)));
    int result = Z_OK;
    qint64 done = 0;
    while (result == Z_OK) {
        if (done == out.size()) {
            if (out.size() >= kMaxDataBytes + 1)
                break;
            out.resize(qsizetype(std::min<qint64>(qint64(out.size()) * 2, kMaxDataBytes + 1)));
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        z.avail_out = uInt(out.size() - done);
        result = inflate(&z, Z_NO_FLUSH);
        done = qint64(z.total_out);
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END || done > kMaxDataBytes)
        return {};
    out.truncate(qsizetype(done));
    return out;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inside = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            current.clear();
            inside = true;
        } else if (r.isStartElement() && inside && r.name() == QLatin1String("t")) {
            current += xmlElementText(r);
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out.append(current);
            inside = false;
        }
    }
    return out;
}

QString firstSheetPath(const QByteArray &bytes, const ZipEntries &entries)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    QString id;
    QXmlStreamReader book(zipPart(bytes, entries, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd() && id.isEmpty()) {
        book.readNext();
        if (!book.isStartElement() || book.name() != QLatin1String("sheet"))
            continue;
        for (const QXmlStreamAttribute &a : book.attributes())
            if (a.name() == QLatin1String("id")) {
                id = a.value().toString();
                break;
            }
    }
    if (id.isEmpty())
        return fallback;
    QXmlStreamReader rels(zipPart(bytes, entries, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != QLatin1String("Relationship")
            || rels.attributes().value(QLatin1String("Id")) != id)
            continue;
        QString target = rels.attributes().value(QLatin1String("Target")).toString();
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        if (entries.value(target).size > 0)
            return target;
        break;
    }
    return fallback;
}

int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        const QChar u = c.toUpper();
        if (u < QLatin1Char('A') || u > QLatin1Char('Z'))
            break;
        column = column * 26 + (u.unicode() - 64);
        if (column > kMaxTableColumns)
            return kMaxTableColumns + 1;
    }
    return column;
}

bool isArchive(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray("PK\x03\x04", 4));
}

bool isOpenDocumentSheet(const QByteArray &bytes, const ZipEntries &entries)
{
    return zipPart(bytes, entries, QStringLiteral("mimetype")).trimmed()
        == "application/vnd.oasis.opendocument.spreadsheet";
}

// An attribute by its local name, whatever prefix the document gives its namespace.
QStringView attribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name)
            return a.value();
    return {};
}

int repeatOf(const QXmlStreamAttributes &attributes, QLatin1String name, int cap)
{
    bool ok = false;
    const qint64 n = attribute(attributes, name).toLongLong(&ok);
    return ok && n > 1 ? int(std::min<qint64>(n, cap)) : 1;
}

// The stored value of an OpenDocument cell: the value attribute of its type
// (a number, a date, a time, a truth value), else its paragraphs' text.
QString odsCellText(QXmlStreamReader &r)
{
    const QXmlStreamAttributes attributes = r.attributes();
    const QStringView type = attribute(attributes, QLatin1String("value-type"));
    QString stored;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
        stored = attribute(attributes, QLatin1String("value")).toString();
    else if (type == QLatin1String("date"))
        stored = attribute(attributes, QLatin1String("date-value")).toString();
    else if (type == QLatin1String("time"))
        stored = attribute(attributes, QLatin1String("time-value")).toString();
    else if (type == QLatin1String("boolean"))
        stored = attribute(attributes, QLatin1String("boolean-value")) == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                                               : QStringLiteral("FALSE");
    QString text;
    int paragraphs = 0;
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (r.name() == QLatin1String("p") && paragraphs++ > 0)
                text += QLatin1Char('\n');
            else if (r.name() == QLatin1String("s"))
                text += QString(repeatOf(r.attributes(), QLatin1String("c"), 1000), QLatin1Char(' '));
            else if (r.name() == QLatin1String("tab"))
                text += QLatin1Char('\t');
            else if (r.name() == QLatin1String("line-break"))
                text += QLatin1Char('\n');
            else if (r.name() == QLatin1String("annotation")) {
                xmlElementText(r); // a comment on the cell is not its text
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += r.text();
            break;
        case QXmlStreamReader::Invalid:
            return stored.isEmpty() ? text : stored;
        default:
            break;
        }
    }
    return stored.isEmpty() ? text : stored;
}

} // namespace

QString xmlElementText(QXmlStreamReader &reader)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += reader.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return text;
        default:
            break;
        }
    }
    return text;
}

QList<QStringList> readTable(const QByteArray &bytes)
{
    if (!isArchive(bytes))
        return readCsvTable(QString::fromUtf8(bytes));
    ZipEntries entries;
    if (zipEntries(bytes, &entries) && isOpenDocumentSheet(bytes, entries))
        return readOdsTable(bytes);
    return readXlsxTable(bytes);
}

bool isUnreadableWorkbook(const QByteArray &bytes)
{
    if (!isArchive(bytes))
        return false;
    ZipEntries entries;
    if (!zipEntries(bytes, &entries))
        return true;
    if (isOpenDocumentSheet(bytes, entries))
        return false;
    return std::none_of(entries.keyBegin(), entries.keyEnd(),
                        [](const QString &name) { return name.startsWith(QLatin1String("xl/")); });
}

QList<QStringList> readCsvTable(const QString &text)
{
    QList<QStringList> rows;
    QChar separator = QLatin1Char(',');
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    const QStringView first = QStringView(text).left(firstEnd < 0 ? text.size() : firstEnd);
    if (first.count(QLatin1Char(';')) > first.count(QLatin1Char(',')))
        separator = QLatin1Char(';');
    else if (first.contains(QLatin1Char('\t')))
        separator = QLatin1Char('\t');
    const qsizetype lastQuote = text.lastIndexOf(QLatin1Char('"'));
    qsizetype at = 0;
    while (at < text.size() && rows.size() < kMaxTableRows) {
        const qsizetype end = csvRecordEnd(text, at, separator, lastQuote);
        QStringView record = QStringView(text).mid(at, end - at);
        at = end + 1;
        if (record.endsWith(QLatin1Char('\r')))
            record.chop(1);
        if (!record.isEmpty())
            rows.append(csvRow(record, separator));
    }
    return rows;
}

QList<QStringList> readXlsxTable(const QByteArray &bytes)
{
    ZipEntries entries;
    if (!zipEntries(bytes, &entries))
        return {};
    const QStringList strings = sharedStrings(zipPart(bytes, entries, QStringLiteral("xl/sharedStrings.xml")));
    const QByteArray sheet = zipPart(bytes, entries, firstSheetPath(bytes, entries));
    QList<QStringList> rows;
    QStringList row;
    int previous = 0;
    QXmlStreamReader r(sheet);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            row.clear();
            const int expected = previous + 1;
            bool ok = false;
            int n = r.attributes().value(QLatin1String("r")).toInt(&ok);
            if (!ok || n < 1)
                n = expected;
            // Row numbers never pad past the cap: a sheet with row 1048576 alone stays small.
            if (n > kMaxTableRows)
                break;
            for (int i = expected; i < n; ++i)
                rows.append(QStringList());
            previous = n;
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = r.attributes();
            const int column = columnOf(attributes.value(QLatin1String("r")));
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString text;
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement() && r.name() == QLatin1String("c"))
                    break;
                if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")))
                    text += xmlElementText(r);
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = text.trimmed().toInt(&ok);
                text = ok ? strings.value(index) : QString();
            } else if (type == QLatin1String("b")) {
                text = text == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            if (column > kMaxTableColumns || row.size() >= kMaxTableColumns)
                continue;
            while (column > 0 && row.size() < column - 1)
                row.append(QString());
            row.append(text.trimmed());
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            rows.append(std::move(row));
            row = QStringList();
        }
    }
    while (!rows.isEmpty()) {
        const QStringList &last = rows.constLast();
        if (std::any_of(last.cbegin(), last.cend(), [](const QString &c) { return !c.isEmpty(); }))
            break;
        rows.removeLast();
    }
    return rows;
}

QList<QStringList> readOdsTable(const QByteArray &bytes)
{
    ZipEntries entries;
    if (!zipEntries(bytes, &entries))
        return {};
    QXmlStreamReader r(zipPart(bytes, entries, QStringLiteral("content.xml")));
    QList<QStringList> rows;
    QStringList row;
    // Spreadsheet programs write the unused rest of a sheet as empty cells
    // and rows repeated a million times: they count only before text.
    int emptyCells = 0;
    int emptyRows = 0;
    int rowRepeat = 1;
    bool inTable = false;
    while (!r.atEnd() && rows.size() < kMaxTableRows) {
        r.readNext();
        const QStringView name = r.name();
        if (r.isStartElement() && name == QLatin1String("table")) {
            inTable = true;
        } else if (!inTable) {
            continue;
        } else if (r.isEndElement() && name == QLatin1String("table")) {
            break; // the first sheet only
        } else if (r.isStartElement() && name == QLatin1String("table-row")) {
            row.clear();
            emptyCells = 0;
            rowRepeat = repeatOf(r.attributes(), QLatin1String("number-rows-repeated"), kMaxTableRows);
        } else if (r.isStartElement()
                   && (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell"))) {
            const int repeat = repeatOf(r.attributes(), QLatin1String("number-columns-repeated"), kMaxTableColumns);
            const QString text = odsCellText(r).trimmed();
            if (text.isEmpty()) {
                emptyCells = int(std::min<qint64>(qint64(emptyCells) + repeat, kMaxTableColumns));
                continue;
            }
            for (int i = 0; i < emptyCells + repeat && row.size() < kMaxTableColumns; ++i)
                row.append(i < emptyCells ? QString() : text);
            emptyCells = 0;
        } else if (r.isEndElement() && name == QLatin1String("table-row")) {
            if (row.isEmpty()) {
                emptyRows = int(std::min<qint64>(qint64(emptyRows) + rowRepeat, kMaxTableRows));
                continue;
            }
            for (int i = 0; i < emptyRows && rows.size() < kMaxTableRows; ++i)
                rows.append(QStringList());
            emptyRows = 0;
            for (int i = 0; i < rowRepeat && rows.size() < kMaxTableRows; ++i)
                rows.append(row);
        }
    }
    return rows;
}

QString tableAddress(const QString &address, const QString &sheetsHost)
{
    static const QRegularExpression idPattern(QStringLiteral("/spreadsheets/d/([A-Za-z0-9_-]+)"));
    const qsizetype at = address.indexOf(sheetsHost + QStringLiteral("/spreadsheets/d/"));
    if (sheetsHost.isEmpty() || at < 0)
        return address;
    const QRegularExpressionMatch id = idPattern.match(address, at + sheetsHost.size());
    if (!id.hasMatch())
        return address;
    if (address.contains(QLatin1String("output=csv")) || address.contains(QLatin1String("format=csv"))
        || address.contains(QLatin1String("/d/e/")))
        return address;
    static const QRegularExpression gidPattern(QStringLiteral("gid=(\\d*)"));
    const QRegularExpressionMatch gid = gidPattern.match(address);
    QString g = gid.hasMatch() ? gid.captured(1) : QString();
    if (g.isEmpty())
        g = QStringLiteral("0");
    return QStringLiteral("https://%1/spreadsheets/d/%2/export?format=csv&gid=%3").arg(sheetsHost, id.captured(1), g);
}
