/*
 * Feeds small tables to readTable as raw bytes and compares the result with the rows expected, for
 * CSV text, zipped XML workbooks and OpenDocument spreadsheets; a last pair of slots checks how
 * tableAddress rewrites spreadsheet links. The helpers at the top build archives in memory, so a
 * test row can state the exact markup being read. Functions ending in _data fill a table of cases,
 * and the slot of the same name without the suffix then runs once per case. Two tests also pass a
 * CSV file through soffice and read back what it saved, and they are skipped where that program is
 * not installed. The size tests take their limits from the constants kMaxTableColumns,
 * kMaxTableRows and kMaxDataBytes, so they follow when a limit changes.
 */
#include "studio/audience/datatable.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/private/qzipwriter_p.h>

namespace {

using Rows = QList<QStringList>;

// A workbook written part by part, the way spreadsheet programs lay one out.
QByteArray workbook(const QString &sheetXml, const QString &sheetPath = QStringLiteral("xl/worksheets/sheet1.xml"),
                    const QString &shared = QString(), bool withBook = true)
{
    // The zip writer fills this array through the buffer. The archive's directory is written by
    // close(), so bytes is a complete archive only after that call.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    zip.addFile(QStringLiteral("[Content_Types].xml"), "<Types/>");
    // The tab listed first has the higher sheetId and points to rId7, while the relationships part
    // lists rId1 first. A reader that picks by lowest sheetId, by first relationship or by the
    // name sheet1.xml therefore lands on the other tab; only following the first sheet's r:id
    // finds the right one.
    if (withBook) {
        zip.addFile(QStringLiteral("xl/workbook.xml"),
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                    "<sheet name=\"First\" sheetId=\"3\" r:id=\"rId7\"/><sheet name=\"Other\" sheetId=\"1\" "
                    "r:id=\"rId1\"/></sheets></workbook>");
        // Targets are relative to the xl folder, so xl/worksheets/sheet3.xml is written as
        // worksheets/sheet3.xml.
        zip.addFile(QStringLiteral("xl/_rels/workbook.xml.rels"),
                    QStringLiteral("<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId7\" Target=\"%1\"/></Relationships>")
                        .arg(sheetPath.startsWith(QLatin1String("xl/")) ? sheetPath.mid(3) : sheetPath)
                        .toUtf8());
    }
    // When the first tab is stored elsewhere, a decoy takes the sheet1.xml name, so reading the
    // wrong part shows up as the text "wrong tab" and not merely as no rows.
    if (sheetPath != QLatin1String("xl/worksheets/sheet1.xml"))
        zip.addFile(QStringLiteral("xl/worksheets/sheet1.xml"),
                    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>wrong tab</t></is></c>"
                    "</row></sheetData></worksheet>");
    zip.addFile(sheetPath, ("<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>").toUtf8());
    // Leaving shared empty omits the part altogether, which is what the missing shared strings
    // case relies on.
    if (!shared.isEmpty())
        zip.addFile(QStringLiteral("xl/sharedStrings.xml"), ("<sst>" + shared + "</sst>").toUtf8());
    zip.close();
    return bytes;
}

// An OpenDocument spreadsheet: its mimetype part first, then content.xml
// holding the sheets' rows.
QByteArray odsFile(const QString &tables, const QByteArray &mimetype = "application/vnd.oasis.opendocument.spreadsheet")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    // The policy applies to the parts added after it. The mimetype part is stored uncompressed and
    // first, as OpenDocument packages have it, so its text can be read directly near the start of
    // the file; compression is then turned back on for the content.
    zip.setCompressionPolicy(QZipWriter::NeverCompress);
    zip.addFile(QStringLiteral("mimetype"), mimetype);
    zip.setCompressionPolicy(QZipWriter::AlwaysCompress);
    zip.addFile(QStringLiteral("content.xml"),
                ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                 + tables + "</office:spreadsheet></office:body></office:document-content>")
                    .toUtf8());
    zip.close();
    return bytes;
}

// The text goes into the markup unescaped, so a caller must pass valid XML content.
QString odsCell(const QString &text)
{
    return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
        .arg(text);
}

// The text is not escaped here either, and deepCells() depends on that to put nested elements
// inside a cell. Passing both values to one arg() call fills the places in a single pass, so a
// percent sign and digit inside ref cannot be taken for a place to fill.
QString inlineCell(const QString &ref, const QString &text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text);
}

} // namespace

class TestDataTable : public QObject
{
    Q_OBJECT
private slots:
    void csv_data();
    void csv();
    void workbooks_data();
    void workbooks();
    void workbookFromSpreadsheetProgram();
    void openDocument_data();
    void openDocument();
    void openDocumentFromSpreadsheetProgram();
    void caps();
    void deepCells();
    void sheetsAddress_data();
    void sheetsAddress();
};

void TestDataTable::csv_data()
{
    // The column names and types here must match the QFETCH lines in csv(), which look them up by
    // name at run time.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("semicolons") << QByteArray("a;b;c\n1;2;3") << Rows{{"a", "b", "c"}, {"1", "2", "3"}};
    // One comma against one semicolon is a tie, and the comma wins it: the semicolon stays inside
    // the second cell.
    QTest::newRow("commas not outnumbered") << QByteArray("a,b;c") << Rows{{"a", "b;c"}};
    QTest::newRow("tab") << QByteArray("one\ttwo") << Rows{{"one", "two"}};
    QTest::newRow("quoted separator") << QByteArray("\"Smith, J\",42") << Rows{{"Smith, J", "42"}};
    QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x") << Rows{{"say \"hi\"", "x"}};
    // The separator at the end of the first line adds a third, empty cell, while blank lines add
    // no row at all. Workbooks differ in this: there an empty row between filled ones is kept.
    QTest::newRow("trim, trailing separator, blank lines")
        << QByteArray("a, 7 ,\r\n\r\n\nb,c\n") << Rows{{"a", "7", ""}, {"b", "c"}};
    // Expected as Python's csv reader gives them, each cell trimmed.
    QTest::newRow("quoted cell across lines")
        << QByteArray("Name,Note\n\"Smith\",\"line one\nline two\",x\nnext,row\n")
        << Rows{{"Name", "Note"}, {"Smith", "line one\nline two", "x"}, {"next", "row"}};
    // The CR LF inside the quotes stays in the cell as it is; the one that ends a row leaves no CR
    // on the last cell.
    QTest::newRow("quoted cell across CR LF lines")
        << QByteArray("a,\"b\r\nc\",d\r\ne,f\r\n") << Rows{{"a", "b\r\nc", "d"}, {"e", "f"}};
    // Inside quotes the separator and even a blank line are cell text, and each doubled quote
    // becomes one, so the cell reads x; then two line breaks, then "y" with its quotes.
    QTest::newRow("quoted cell across lines, semicolons")
        << QByteArray("a;b\n\"x;\n\n\"\"y\"\"\";z\n") << Rows{{"a", "b"}, {"x;\n\n\"y\"", "z"}};
    // With no closing quote anywhere, the cell stops at the end of its own line, keeping the
    // comma, and the next line is split as usual. One stray quote thus cannot swallow the rest of
    // the table.
    QTest::newRow("unclosed quote runs to line end") << QByteArray("\"a,b\nc,d") << Rows{{"a,b"}, {"c", "d"}};
    QTest::newRow("old binary sheet is text") << QByteArray("\xd0\xcf\x11\xe0,x") << Rows{{"\xd0\xcf\x11\xe0", "x"}};
    QTest::newRow("empty") << QByteArray("\n\n") << Rows{};
}

void TestDataTable::csv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    // These four bytes are not valid UTF-8, so the expected cell is decoded from the very bytes
    // given to the reader, and both sides hold the same replacement characters.
    if (QString(QTest::currentDataTag()) == QLatin1String("old binary sheet is text"))
        rows = {{QString::fromUtf8(bytes.left(4)), "x"}};
    QCOMPARE(readTable(bytes), rows);
}

void TestDataTable::workbooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    // Index 1 is the second entry, whose two runs join to "Score", and index 0 is "Name". Index 9
    // lies past the two entries and gives an empty cell that still holds its place in the row.
    QTest::newRow("shared strings and rich runs")
        << workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                    "<c r=\"C1\" t=\"s\"><v>9</v></c></row>",
                    "xl/worksheets/sheet1.xml", "<si><t>Name</t></si><si><r><t>Sc</t></r><r><t>ore</t></r></si>")
        << Rows{{"Score", "Name", ""}};
    // A formula cell yields its cached value, 2, and not the formula text; blanks around a stored
    // number are trimmed.
    QTest::newRow("booleans, numbers, formula cache")
        << workbook("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                    "<c r=\"C1\"><v> 46023 </v></c><c r=\"D1\"><f>1+1</f><v>2</v></c></row>")
        << Rows{{"TRUE", "FALSE", "46023", "2"}};
    QTest::newRow("gaps in row numbers keep their place")
        << workbook("<row r=\"1\">" + inlineCell("A1", "a") + "</row><row r=\"2\">" + inlineCell("A2", "b")
                    + "</row><row r=\"5\">" + inlineCell("A5", "e") + "</row>")
        << Rows{{"a"}, {"b"}, {}, {}, {"e"}};
    // The reference alone places the cell: row 4 puts three empty rows before it, and column C
    // puts two empty cells before it.
    QTest::newRow("cell at C4 first in its row")
        << workbook("<row r=\"4\">" + inlineCell("C4", "x") + "</row>") << Rows{{}, {}, {}, {"", "", "x"}};
    QTest::newRow("first tab stored as sheet3")
        << workbook("<row>" + inlineCell("A1", "right tab") + "</row>", "xl/worksheets/sheet3.xml")
        << Rows{{"right tab"}};
    // Row 5 has a cell, but its value is only a blank, so it counts as empty and is dropped with
    // rows 4 and 6. Row 2 stays because row 3 after it has text.
    QTest::newRow("empty rows at the end dropped, middle kept") << workbook(
        "<row r=\"1\">" + inlineCell("A1", "a") + "</row><row r=\"2\"/><row r=\"3\">" + inlineCell("A3", "c")
        + "</row><row r=\"4\"/><row r=\"5\"><c r=\"A5\"><v> </v></c></row>"
          "<row r=\"6\"/>") << Rows{{"a"}, {}, {"c"}};
    QTest::newRow("missing shared strings give empty cells")
        << workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>" + inlineCell("B1", "b") + "</row>")
        << Rows{{"", "b"}};
    QTest::newRow("no workbook part reads sheet1")
        << workbook("<row>" + inlineCell("A1", "plain") + "</row>", "xl/worksheets/sheet1.xml", QString(), false)
        << Rows{{"plain"}};
    // The bytes open with the zip signature, so they must give no rows instead of being split as
    // CSV text.
    QTest::newRow("not a readable archive") << QByteArray("PK\x03\x04garbage", 11) << Rows{};
}

void TestDataTable::workbooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QCOMPARE(readTable(bytes), rows);
}

void TestDataTable::workbookFromSpreadsheetProgram()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice is not installed");
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("scores.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Team,Score,Note\nLions,3,\nTigers,12,won\n\nBears,0,\"a, b\"\n");
    // Closing writes out the buffered text, which must be on disk before the other process opens
    // the file.
    csv.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // A profile of its own inside the temporary directory keeps the run apart from the user's
    // settings and from an instance already open.
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
             QStringLiteral("--outdir"), dir.path(), csv.fileName()});
    QVERIFY(p.waitForFinished(120000));
    QFile xlsx(dir.filePath(QStringLiteral("scores.xlsx")));
    QVERIFY2(xlsx.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const QByteArray bytes = xlsx.readAll();
    QVERIFY(bytes.startsWith("PK\x03\x04"));
    // The program leaves out empty cells, skips the blank line's row number and stores numbers as numbers.
    const Rows expected{{"Team", "Score", "Note"}, {"Lions", "3"}, {"Tigers", "12", "won"}, {}, {"Bears", "0", "a, b"}};
    // "Lions,3," comes back as two cells because the empty third one is never stored. The blank
    // line comes back as an empty row through the gap in row numbers, though the same CSV read
    // directly would drop it.
    QCOMPARE(readTable(bytes), expected);
}

void TestDataTable::openDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    const QString empty = QStringLiteral("<table:table-cell/>");
    // Stored values win over displayed ones: 3.14159 over 3.14, and the ISO date over 01/01/26.
    // Paragraphs join with a line break, text:s with a count of 2 gives two spaces, and the
    // annotation's text is left out. Repeated rows and cells are expanded when something follows
    // them, so the three empty rows stay, while the 1020 empty cells and 1048570 empty rows at the
    // end vanish. The second sheet is not read.
    QTest::newRow("stored values, paragraphs, repeats")
        << odsFile(
               "<table:table table:name=\"Scores\"><table:table-column table:number-columns-repeated=\"4\"/>"
               "<table:table-row>" + odsCell("Team") + odsCell("Score") + odsCell("Day") + odsCell("Note")
               + "</table:table-row><table:table-row><table:table-cell office:value-type=\"string\"><text:p>"
                 "Lions</text:p><office:annotation><text:p>not this</text:p></office:annotation></table:table-cell>"
                 "<table:table-cell office:value-type=\"float\" office:value=\"3.14159\"><text:p>3.14</text:p>"
                 "</table:table-cell><table:table-cell office:value-type=\"date\" office:date-value=\"2026-01-01\">"
                 "<text:p>01/01/26</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
                 "<text:p>two<text:s text:c=\"2\"/>spaces</text:p><text:p>and a <text:span>line</text:span></text:p>"
                 "</table:table-cell><table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
                 "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
                 "office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p>"
                 "</table:table-cell>"
               + empty + "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\">"
                         "<text:p>x</text:p></table:table-cell></table:table-row>"
                         "<table:table-row table:number-rows-repeated=\"3\">" + empty
               + "</table:table-row><table:table-row>" + odsCell("after the gap")
               + "</table:table-row><table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
                 "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>"
                 "<table:table table:name=\"Second\"><table:table-row>" + odsCell("second sheet")
               + "</table:table-row></table:table>")
        << Rows{{"Team", "Score", "Day", "Note"},
                {"Lions", "3.14159", "2026-01-01", "two  spaces\nand a line"},
                {"TRUE", "", "x", "x"},
                {"TRUE", "", "x", "x"},
                {},
                {},
                {},
                {"after the gap"}};
    // The markup would give one row in a spreadsheet; the mimetype alone makes the result empty.
    QTest::newRow("a text document is no table")
        << odsFile("<table:table><table:table-row>" + odsCell("x") + "</table:table-row></table:table>",
                        "application/vnd.oasis.opendocument.text")
        << Rows{};
}

void TestDataTable::openDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QCOMPARE(readTable(bytes), rows);
    // Of the two cases, only the text document has no rows, and it alone must be reported as
    // unreadable. The next two checks make sure that a good workbook and plain CSV are not
    // reported.
    QCOMPARE(isUnreadableWorkbook(bytes), rows.isEmpty());
    QVERIFY(!isUnreadableWorkbook(workbook("<row>" + inlineCell("A1", "a") + "</row>")));
    QVERIFY(!isUnreadableWorkbook("a,b\n"));
}

void TestDataTable::openDocumentFromSpreadsheetProgram()
{
    // The spreadsheet program's own reading of a CSV file with a cell of two
    // lines, saved in its own format, against ours of both files.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice is not installed");
    QTemporaryDir dir;
    const QByteArray text = "Team,Score,Note\nLions,3,\"two\nlines\"\nTigers,12.5,won\n";
    QFile csv(dir.filePath(QStringLiteral("scores.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(text);
    csv.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("ods"),
             QStringLiteral("--outdir"), dir.path(), csv.fileName()});
    QVERIFY(p.waitForFinished(120000));
    QFile ods(dir.filePath(QStringLiteral("scores.ods")));
    QVERIFY2(ods.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const Rows expected{{"Team", "Score", "Note"}, {"Lions", "3", "two\nlines"}, {"Tigers", "12.5", "won"}};
    // One expected table serves for both the saved file and the CSV it came from, so the two
    // readers must agree on the two-line cell and on 12.5.
    QCOMPARE(readTable(ods.readAll()), expected);
    QCOMPARE(readTable(text), expected);
}

void TestDataTable::caps()
{
    // Row numbers far past the cap do not pad; columns past the cap are not padded either.
    const QByteArray far = workbook("<row r=\"1\">" + inlineCell("A1", "a") + inlineCell("XFE1", "beyond")
                                    + "</row><row r=\"1048576\">" + inlineCell("A1048576", "far") + "</row>");
    // XFE is column 16385, one past the last column of the workbook format, and 1048576 is its
    // last row. Both cells are dropped, and no padding is left behind to show where they were.
    QCOMPARE(readTable(far), (Rows{{"a"}}));
    QString wide;
    // Each pass adds a cell and the last comma opens one more, so the line holds six cells more
    // than the cap, and exactly the cap must remain.
    for (int i = 0; i < kMaxTableColumns + 5; ++i)
        wide += QStringLiteral("x,");
    QString text;
    for (int i = 0; i < kMaxTableRows + 10; ++i)
        text += QStringLiteral("r\n");
    const Rows wideRows = readCsvTable(wide);
    QCOMPARE(wideRows.size(), 1);
    QCOMPARE(wideRows[0].size(), kMaxTableColumns);
    QCOMPARE(readCsvTable(text).size(), kMaxTableRows);
    // A sheet part that inflates past the byte cap is not read, however small the archive.
    QByteArray huge(int(kMaxDataBytes) + 1024, ' ');
    // The filled row stands ahead of the padding, so a reader that kept the part's beginning would
    // return "bomb". An empty result shows that a part over the cap is rejected whole.
    huge.prepend("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>bomb</t></is></c></row>");
    huge.append("</sheetData></worksheet>");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    zip.setCompressionPolicy(QZipWriter::AlwaysCompress);
    zip.addFile(QStringLiteral("xl/worksheets/sheet1.xml"), huge);
    zip.close();
    // The long run of blanks packs down to under 1 MiB, so it is the inflated size and not the
    // archive's own that is put to the test.
    QVERIFY(bytes.size() < 1024 * 1024);
    QCOMPARE(readTable(bytes), Rows{});
    // Nor when its headers claim a small size: the inflating stops at the cap, not at the claim.
    const quint32 claimed = 1000;
    // A zip entry states its uncompressed size twice: at offset 24 of its central directory
    // record, found by this signature, and at offset 22 of its local header, which starts at byte
    // 0 as this is the only entry. Both are overwritten so that they agree on 1000.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(central > 0);
    memcpy(bytes.data() + central + 24, &claimed, 4);
    memcpy(bytes.data() + 22, &claimed, 4);
    QCOMPARE(readTable(bytes), Rows{});
}

void TestDataTable::deepCells()
{
    // Markup nested 600,000 deep inside a cell's text is read as its words, in an inline cell and a shared string.
    const QString deep = QStringLiteral("<r>").repeated(600000) + "Deep" + QStringLiteral("</r>").repeated(600000);
    // A reader that called itself once per level could run out of stack at this depth, so the text
    // has to be gathered without such recursion.
    QCOMPARE(readTable(workbook("<row r=\"1\">" + inlineCell("A1", deep) + "</row>")), Rows{{"Deep"}});
    QCOMPARE(readTable(workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                QStringLiteral("xl/worksheets/sheet1.xml"), "<si><t>" + deep + "</t></si>")),
             Rows{{"Deep"}});
}

void TestDataTable::sheetsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    const QString doc = QStringLiteral("https://docs.google.com/spreadsheets/d/1a_B-c9");
    // The gid moves from the fragment into the query of the export address; a link without one
    // gets gid=0. Links that already export CSV, published links and addresses on other hosts come
    // back unchanged.
    QTest::newRow("edit link with gid") << doc + "/edit#gid=123" << doc + "/export?format=csv&gid=123";
    QTest::newRow("no gid") << doc + "/edit" << doc + "/export?format=csv&gid=0";
    QTest::newRow("already csv") << doc + "/export?format=csv&gid=4" << doc + "/export?format=csv&gid=4";
    QTest::newRow("published") << "https://docs.google.com/spreadsheets/d/e/2PACX/pub?output=html"
                               << "https://docs.google.com/spreadsheets/d/e/2PACX/pub?output=html";
    QTest::newRow("plain csv file") << "http://example.org/table.csv"
                                    << "http://example.org/table.csv";
    QTest::newRow("local path") << "/tmp/scores.xlsx"
                                << "/tmp/scores.xlsx";
    QTest::newRow("other host") << "https://sheets.example/spreadsheets/d/abc/edit"
                                << "https://sheets.example/spreadsheets/d/abc/edit";
}

void TestDataTable::sheetsAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(tableAddress(address), expected);
    // The host is a setting: another one is recognised in its place.
    QString moved = address;
    moved.replace(QLatin1String("docs.google.com"), QLatin1String("sheets.example:8443"));
    QString movedExpected = expected;
    movedExpected.replace(QLatin1String("docs.google.com"), QLatin1String("sheets.example:8443"));
    // The row that already names sheets.example is left out, as its expectation is meant for the
    // default host. The test looks at address and not at moved, which would contain that name for
    // every replaced row too.
    if (!address.contains(QLatin1String("sheets.example")))
        QCOMPARE(tableAddress(moved, QStringLiteral("sheets.example:8443")), movedExpected);
}

// This main sets up a core application without a GUI, so no display is needed. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestDataTable)
#include "tst_datatable.moc"
