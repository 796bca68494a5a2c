#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

// Tables of the live data sources: delimited text and Excel workbooks become
// rows of trimmed cell texts; nothing in a cell is interpreted.

// Bounds that keep one document from flooding memory: a table keeps at most
// this many rows and cells per row; a workbook part larger than the byte cap
// once inflated is not read.
constexpr int kMaxTableRows = 100000;
constexpr int kMaxTableColumns = 16384;
constexpr qint64 kMaxDataBytes = 32LL * 1024 * 1024;

// The text of the element the reader stands on, its child elements' text
// included, read up to the element's end. Unlike Qt's own reading of child
// elements it never recurses, so no nesting in a document can exhaust the stack.
QString xmlElementText(QXmlStreamReader &reader);

// Workbooks (ZIP signature) go to readOdsTable when they are OpenDocument
// spreadsheets and to readXlsxTable otherwise; everything else is UTF-8 text.
QList<QStringList> readTable(const QByteArray &bytes);
QList<QStringList> readCsvTable(const QString &text);
QList<QStringList> readXlsxTable(const QByteArray &bytes);
// The first sheet of an OpenDocument spreadsheet, each cell its stored value.
QList<QStringList> readOdsTable(const QByteArray &bytes);
// A ZIP archive that is neither an Excel workbook nor an OpenDocument
// spreadsheet (another program's document, or a damaged file).
bool isUnreadableWorkbook(const QByteArray &bytes);

// The spreadsheet service's public host, recognised by tableAddress.
inline const char *const kSheetsHost = "docs.google.com";
// The CSV export address of a spreadsheet link on the host; any other address unchanged.
QString tableAddress(const QString &address, const QString &sheetsHost = QString::fromLatin1(kSheetsHost));
