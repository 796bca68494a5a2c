// Running orders read from MOS XML and delimited text, and the rundown
// written as CSV; files made by real programs where they are installed
// (LibreOffice, iconv, xmllint, Python's csv module).
#include "editor/graphics/broadcast/rundown.h"
#include "editor/graphics/broadcast/rundownfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// Frame rate passed to the reader calls below. Expected lengths are frames at this rate, so "1:30"
// is 90 s x 25 = 2250; changing it means working out those numbers again.
constexpr int kFps = 25;

// Replaces a file that already exists. The QFile closes when it leaves scope, so the bytes are
// flushed before the caller hands the path to a reader or a program.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Both arguments go into the markup as they are, so a slug must already be escaped for XML, as in
// "Fire &amp; rescue".
QByteArray mosStory(const QString &slug, const QByteArray &items)
{
    QByteArray s = "<story><storyID>s</storyID>";
    // An empty slug leaves the whole element out instead of writing an empty one.
    // mosDurationsAndKinds uses this to reach the fallback name "Story 3".
    if (!slug.isEmpty())
        s += "<storySlug>" + slug.toUtf8() + "</storySlug>";
    return s + items + "</story>";
}

// The head is placed after the running order's slug and before the stories, which is where tests
// put elements such as roEdStart and roEdDur. The title is "Evening news" in every document built
// here.
QByteArray mosDocument(const QByteArray &stories, const QByteArray &head = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mos><mosID>jorv.mos</mosID><roCreate><roID>R1</roID>"
           "<roSlug>Evening news</roSlug>"
        + head + stories + "</roCreate></mos>\n";
}

// Runs a program; false when it is not installed or fails.
bool run(const QString &program, const QStringList &args, const QByteArray &input = {}, QByteArray *output = nullptr,
         int timeoutMs = 60000)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    // A program that reads its standard input, as iconv does here, needs the end of input to
    // finish. Without closing the channel it would wait for more until the timeout.
    p.write(input);
    p.closeWriteChannel();
    // On a timeout the QProcess destructor kills the program that is still running, so nothing is
    // left behind.
    if (!p.waitForFinished(timeoutMs))
        return false;
    // Filled before the exit code is looked at, so the output can be set even when the result is
    // false. Callers should use it only after true.
    if (output)
        *output = p.readAllStandardOutput();
    // The exit code means nothing after a crash, so both conditions are needed.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the slot
// of the same name without it. Each test builds its own rundown; what they share is the temporary
// folder, which is renewed each time.
class TstRundownFiles : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test function and again before every data row. Replacing the
    // pointer deletes the previous folder with its files, so tests can reuse names such as
    // order.csv without seeing each other's content.
    void init() { m_dir.reset(new QTemporaryDir); }
    void mosOrDelimited_data();
    void mosOrDelimited();
    void mosDurationsAndKinds();
    void mosOnAirTime_data();
    void mosOnAirTime();
    void mosBrokenAndHostile();
    void mosWellFormedByXmllint();
    void delimitedHeaders_data();
    void delimitedHeaders();
    void delimitedErrors();
    void rowSplitting_data();
    void rowSplitting();
    void unreadableFiles();
    void windows1251();
    void libreOfficeSheets_data();
    void libreOfficeSheets();
    void csvFields_data();
    void csvFields();
    void writtenCsv();
    void writtenCsvReadByPython();
    void writtenCsvReadByLibreOffice();
    void writeFailsIntoAMissingFolder();

private:
    // Only builds the name inside the current folder; nothing is created on disk.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The same MOS bytes arrive under two names: one is known by its suffix, the other only by its
// content, since .txt would suggest delimited text.
void TstRundownFiles::mosOrDelimited_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray mos = mosDocument(mosStory(QStringLiteral("Opening"), {}));
    // XML allows its declaration only at the very start of a document, so the line feed, tab and
    // spaces in front must not make the reader refuse this row.
    QTest::newRow("MOS by its suffix in capitals, white space first") << "running.MOS"
                                                                      << "\n\t  " + mos;
    QTest::newRow("a text file that begins with <") << "list.txt" << mos;
}

void TstRundownFiles::mosOrDelimited()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFile(path(name), bytes));
    Rundown r;
    QString error;
    QVERIFY2(readRundownFile(path(name), kFps, r, error), qPrintable(error));
    // This title comes from roSlug inside the XML. Had the bytes been taken for delimited text,
    // the title would have been the file's name.
    QCOMPARE(r.title, QStringLiteral("Evening news"));
    QCOMPARE(r.items.size(), 1);
    QCOMPARE(r.items.first().slug, QStringLiteral("Opening"));
}

void TstRundownFiles::mosDurationsAndKinds()
{
    // For "Fire", the first item's itemEdDur of 750 at a time base of 25 is 30 s, or 750 frames,
    // and wins over its objDur of 999. The second item has only an objDur of 500 and no time base,
    // so it counts as 500 frames. Together they make 1250.
    const QByteArray stories =
        mosStory(QStringLiteral("Fire"),
                 "<item><itemID>1</itemID><itemSlug>Fire VO</itemSlug><mosID>video.server</mosID>"
                 "<objDur>999</objDur><itemEdDur>750</itemEdDur><objTB>25</objTB></item>"
                 "<item><itemID>2</itemID><itemSlug>Second</itemSlug><objDur>500</objDur></item>")
        + mosStory(QStringLiteral("Strap"), "<item><itemSlug>Name</itemSlug><mosID>CG.server</mosID></item>")
        + mosStory(QString(), "<item><itemEdDur>1e999</itemEdDur></item>");
    Rundown r;
    // A value that cannot come from the document, so the check for 45000 proves that roEdDur
    // replaced it: 30 min is 1800 s, times 25 frames.
    r.target = 77;
    QString error;
    QVERIFY2(readMosRunningOrder(mosDocument(stories, "<roEdDur>0:30:00</roEdDur>"), kFps, r, error),
             qPrintable(error));
    QCOMPARE(r.items.size(), 3);
    QCOMPARE(r.items.at(0).planned, qint64(1250));
    QCOMPARE(r.items.at(0).kind, QStringLiteral("PKG"));
    // The story has two item slugs, "Fire VO" and "Second"; the notes take the first one only.
    QCOMPARE(r.items.at(0).notes, QStringLiteral("Fire VO"));
    QCOMPARE(r.items.at(1).kind, QStringLiteral("GFX"));
    QCOMPARE(r.items.at(1).planned, qint64(0));
    // A story without a slug is named by its place in the running order, counted from 1.
    QCOMPARE(r.items.at(2).slug, QStringLiteral("Story 3"));
    // A duration beyond the frame range counts as unplanned.
    QCOMPARE(r.items.at(2).planned, qint64(0));
    QCOMPARE(r.target, qint64(45000));
    // Imported stories are not tied to a sequence; 0 is the value they keep until the rundown is
    // laid out.
    for (const RundownItem &s : r.items)
        QCOMPARE(s.sequence, 0);
}

void TstRundownFiles::mosOnAirTime_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("onAir");
    // The date is dropped and the hour padded to two digits. The explicit QByteArray matters:
    // QTest wants the column's exact type and converts plain literals only for QString columns.
    QTest::newRow("date and a one-digit hour") << QByteArray("2026-03-01T9:30:00") << "09:30:00";
    QTest::newRow("no time") << QByteArray("tomorrow") << "18:00:00";
}

void TstRundownFiles::mosOnAirTime()
{
    QFETCH(QByteArray, start);
    Rundown r;
    // Set before reading so that the "no time" row can show that a start without a clock time
    // leaves the existing value alone.
    r.onAir = QStringLiteral("18:00:00");
    QString error;
    QVERIFY(readMosRunningOrder(mosDocument(mosStory(QStringLiteral("A"), {}), "<roEdStart>" + start + "</roEdStart>"),
                                kFps, r, error));
    QTEST(r.onAir, "onAir");
}

// Covers input that is cut short, empty of stories, expanding, noisy or very deep. The reader may
// return true for a damaged document as long as it found a whole story before the damage.
void TstRundownFiles::mosBrokenAndHostile()
{
    const QByteArray whole = mosDocument(mosStory(QStringLiteral("One"), {}) + mosStory(QStringLiteral("Two"), {}));
    Rundown r;
    r.title = QStringLiteral("Kept");
    QString error;
    // Cut inside the second story: the first still counts.
    QVERIFY(readMosRunningOrder(whole.left(whole.indexOf("Two")), kFps, r, error));
    QCOMPARE(r.items.size(), 1);
    // Cut before any story: the parser's reason, the rundown untouched.
    r = Rundown();
    r.title = QStringLiteral("Kept");
    // The XML declaration takes 38 characters and the line feed one more, so 40 bytes end just
    // after the "<" of the mos element.
    QVERIFY(!readMosRunningOrder(whole.left(40), kFps, r, error));
    QVERIFY(error.startsWith(QStringLiteral("The MOS file could not be read: ")));
    QCOMPARE(r.title, QStringLiteral("Kept"));
    // This document is well formed but holds no story, so it gets its own message and not the
    // parser's.
    QVERIFY(!readMosRunningOrder(mosDocument({}), kFps, r, error));
    QCOMPARE(error, QStringLiteral("No stories were found in the file."));
    // Nested entities that would expand to gigabytes, and an external one.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE mos [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Each entity from b to k holds ten references to the one before it, with prev staying one
    // letter behind e. Ten levels make k stand for 10^10 copies of a.
    char prev = 'a';
    for (char e = 'b'; e <= 'k'; ++e, ++prev) {
        bomb += QByteArray("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += QByteArray("&") + prev + ";";
        bomb += "\">";
    }
    // The slug refers to both the nested entity and one that names a local file, so a single read
    // tests both cases.
    bomb += "<!ENTITY x SYSTEM \"file:///etc/passwd\">]><mos><roCreate><story><storySlug>&k;&x;</storySlug>"
            "</story></roCreate></mos>";
    QElapsedTimer timer;
    timer.start();
    r = Rundown();
    const bool read = readMosRunningOrder(bomb, kFps, r, error);
    // Refusing the document and reading it are both accepted. If it is read, the slug must stay
    // short and must not hold text from the local file.
    if (read) {
        QVERIFY(r.items.first().slug.size() < 1000000);
        QVERIFY(!r.items.first().slug.contains(QStringLiteral("root:")));
    }
    // Random bytes are refused without a crash.
    QByteArray noise;
    // The formula gives the same bytes, with values from 0 to 250, on every run, so a failure can
    // be repeated.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919) % 251);
    // The leading "<" makes the noise start like markup, so the XML parser gets past its first
    // character.
    QVERIFY(!readMosRunningOrder("<" + noise, kFps, r, error));
    // Markup nested 600,000 deep around a story never runs the reader out of stack.
    const QByteArray open = QByteArray("<b>").repeated(600000);
    const QByteArray close = QByteArray("</b>").repeated(600000);
    r = Rundown();
    QVERIFY(readMosRunningOrder(mosDocument(mosStory(QStringLiteral("One"), {}) + open
                                            + mosStory(QStringLiteral("Two"), {}) + close),
                                kFps, r, error));
    QCOMPARE(r.items.size(), 2);
}

void TstRundownFiles::mosWellFormedByXmllint()
{
    // The slug is passed already escaped, and the reader must turn it back into a plain ampersand.
    const QByteArray doc = mosDocument(mosStory(QStringLiteral("Fire &amp; rescue"),
                                                "<item><itemEdDur>250</itemEdDur><objTB>25</objTB></item>"),
                                       "<roEdStart>2026-03-01T19:00:00</roEdStart><roEdDur>00:30:00</roEdDur>");
    QVERIFY(writeFile(path(QStringLiteral("order.xml")), doc));
    // xmllint parses the document on its own before our reader sees it, so a later failure points
    // to the reader and not to the test's XML. QSKIP leaves the function at once.
    if (!run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path(QStringLiteral("order.xml"))}))
        QSKIP("xmllint is not installed");
    Rundown r;
    QString error;
    QVERIFY(readRundownFile(path(QStringLiteral("order.xml")), kFps, r, error));
    QCOMPARE(r.items.first().slug, QStringLiteral("Fire & rescue"));
    QCOMPARE(r.items.first().planned, qint64(250));
    QCOMPARE(r.onAir, QStringLiteral("19:00:00"));
}

// The slug, length, kind and notes columns describe the first story only; count is the number of
// stories kept.
void TstRundownFiles::delimitedHeaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<qint64>("planned");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("count");
    // "Presenter" is taken as the notes column, and the kind is turned into capitals.
    QTest::newRow("semicolons") << "Story;Dur;Type;Presenter\nFire;1:30;vo;Anna\n"
                                << "Fire" << qint64(2250) << "VO"
                                << "Anna" << 1;
    // The first heading holds both "Time" and "story". It must become the story column, so story
    // words have to be tried before words for a length.
    QTest::newRow("story words first") << "Time of story,Length\nFire,0:10\n"
                                       << "Fire" << qint64(250) << ""
                                       << "" << 1;
    // With no known heading the first line is itself a story, hence a count of 2, and the columns
    // are taken by position: slug, length, kind, notes.
    QTest::newRow("no header") << "Headlines, 1:30, VO\nSport, 2:00, PKG, Long one\n"
                               << "Headlines" << qint64(2250) << "VO"
                               << "" << 2;
    // A bare number is seconds: 5 x 25 = 125 frames.
    QTest::newRow("tabs") << "Slug\tDuration\nA\t5\n"
                          << "A" << qint64(125) << ""
                          << "" << 1;
    // Mixes CRLF with a lone CR at the end. The row with no story name is dropped although it has
    // a length, and -5 becomes 0, which means unplanned.
    QTest::newRow("blank lines, empty story, negative length") << "\r\nStory,Dur,Type\r\n,1:00,x\r\n\r\nFire,-5,pkg\r"
                                                               << "Fire" << qint64(0) << "PKG"
                                                               << "" << 1;
    // A row shorter than its header is still a story; the fields it lacks stay empty and its
    // length is 0.
    QTest::newRow("missing fields") << "Story,Dur,Type,Notes\nFire\n"
                                    << "Fire" << qint64(0) << ""
                                    << "" << 1;
    // Putting the kind in capitals must work beyond ASCII too.
    QTest::newRow("Russian") << QString::fromUtf8("Сюжет;Хронометраж;Тип\nПожар;1:00;сюж\n")
                             << QString::fromUtf8("Пожар") << qint64(1500) << QString::fromUtf8("СЮЖ") << "" << 1;
    QTest::newRow("Armenian") << QString::fromUtf8("Սյուժե,Տևողություն,Տեսակ,Նշում\nԵղանակ,0:30,vo,Աննա\n")
                              << QString::fromUtf8("Եղանակ") << qint64(750) << "VO" << QString::fromUtf8("Աննա") << 1;
}

void TstRundownFiles::delimitedHeaders()
{
    QFETCH(QString, text);
    Rundown r;
    // Plain text carries no title, so this one must survive the read. Naming an untitled rundown
    // after its file is left to readRundownFile.
    r.title = QStringLiteral("Kept");
    QString error;
    QVERIFY2(readDelimitedRundown(text, kFps, r, error), qPrintable(error));
    QTEST(int(r.items.size()), "count");
    QTEST(r.items.first().slug, "slug");
    QTEST(qint64(r.items.first().planned), "planned");
    QTEST(r.items.first().kind, "kind");
    QTEST(r.items.first().notes, "notes");
    QCOMPARE(r.title, QStringLiteral("Kept"));
}

void TstRundownFiles::delimitedErrors()
{
    Rundown r;
    QString error;
    // Blank lines and white space alone count as an empty file, while a header whose rows have no
    // story name gives the other message below.
    QVERIFY(!readDelimitedRundown(QStringLiteral(" \n\t\r\n"), kFps, r, error));
    QCOMPARE(error, QStringLiteral("The file is empty."));
    QVERIFY(!readDelimitedRundown(QStringLiteral("Story,Dur\n,1:00\n"), kFps, r, error));
    QCOMPARE(error, QStringLiteral("No stories were found in the file."));
}

void TstRundownFiles::rowSplitting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // Spaces outside the quotes are trimmed, the comma inside them is kept, and each doubled quote
    // becomes one.
    QTest::newRow("quoted separator and doubled quotes")
        << "a, \"b, \"\"c\"\" d\" ,e" << QStringList{"a", "b, \"c\" d", "e"};
    // Quotes may open and close inside a field. They are dropped, and the comma between them does
    // not split, so ab"c,d"e becomes abc,de.
    QTest::newRow("quotes open mid-field") << "ab\"c,d\"e,f" << QStringList{"abc,de", "f"};
    QTest::newRow("unclosed quote runs to the end") << "a,\"b,c" << QStringList{"a", "b,c"};
    // An empty line gives one empty field, not an empty list, so the result can be indexed at 0.
    QTest::newRow("empty line") << "" << QStringList{""};
    QTest::newRow("trailing separator") << "a," << QStringList{"a", ""};
}

void TstRundownFiles::rowSplitting()
{
    QFETCH(QString, line);
    QTEST(splitRundownRow(line, QLatin1Char(',')), "fields");
}

void TstRundownFiles::unreadableFiles()
{
    Rundown r;
    r.title = QStringLiteral("Kept");
    QString error;
    QVERIFY(!readRundownFile(path(QStringLiteral("missing.csv")), kFps, r, error));
    QCOMPARE(error, QStringLiteral("The file could not be opened."));
    // A folder exists but cannot be read as a file, and gives the same message as a missing one.
    QVERIFY(!readRundownFile(m_dir->path(), kFps, r, error));
    QCOMPARE(error, QStringLiteral("The file could not be opened."));
    QFile big(path(QStringLiteral("big.csv")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sets the size without writing data. It is one byte over 16 MiB, which the reader refuses
    // with the message it uses for a file it cannot open.
    QVERIFY(big.resize(16LL * 1024 * 1024 + 1));
    big.close();
    QVERIFY(!readRundownFile(big.fileName(), kFps, r, error));
    QCOMPARE(error, QStringLiteral("The file could not be opened."));
    QCOMPARE(r.title, QStringLiteral("Kept"));
    // The title is the file's name when the file gives none.
    QVERIFY(writeFile(path(QStringLiteral("late.show.csv")), "\xEF\xBB\xBFStory,Dur\nA,1\n"));
    QVERIFY(readRundownFile(path(QStringLiteral("late.show.csv")), kFps, r, error));
    QCOMPARE(r.title, QStringLiteral("Kept"));
    Rundown untitled;
    QVERIFY(readRundownFile(path(QStringLiteral("late.show.csv")), kFps, untitled, error));
    // Only the last suffix is cut off, so the dot inside the name stays.
    QCOMPARE(untitled.title, QStringLiteral("late.show"));
    QCOMPARE(untitled.items.first().slug, QStringLiteral("A"));
}

void TstRundownFiles::windows1251()
{
    const QString russian = QString::fromUtf8("Сюжет;Хронометраж\nПожар в центре;1:00\n");
    QByteArray cp1251;
    // Made by iconv, so the bytes come from an independent encoder and not from the code under
    // test.
    if (!run(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "WINDOWS-1251"}, russian.toUtf8(), &cp1251))
        QSKIP("iconv is not installed");
    QVERIFY(writeFile(path(QStringLiteral("order.csv")), cp1251));
    // A default-constructed QLocale takes a copy of the current default, which is put back after
    // the read.
    const QLocale before;
    // The bytes do not name their code page; the Russian default locale is the hint this test
    // gives the reader.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Rundown r;
    QString error;
    const bool ok = readRundownFile(path(QStringLiteral("order.csv")), kFps, r, error);
    // Restored before the result is checked, because a failing QVERIFY2 returns at once and would
    // leave the Russian locale set for later tests.
    QLocale::setDefault(before);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(r.items.first().slug, QString::fromUtf8("Пожар в центре"));
    QCOMPARE(r.items.first().planned, qint64(1500));
}

// In the filter text, 44 and 9 are the character codes of the separator, comma or tab, and 34 is
// the code of the quote.
void TstRundownFiles::libreOfficeSheets_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("CSV") << "csv:Text - txt - csv (StarCalc):44,34,76"
                         << "csv";
    QTest::newRow("TSV") << "csv:Text - txt - csv (StarCalc):9,34,76"
                         << "tsv";
}

void TstRundownFiles::libreOfficeSheets()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    // Checked on its own so that only a missing program skips the test; a conversion that fails
    // later is a real failure.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed");
    // A flat spreadsheet with Russian and Armenian headers and awkward cells.
    auto cellXml = [](const QString &v) {
        // toHtmlEscaped produces only entities that XML also predefines, so its result is valid in
        // this document.
        QString e = v.toHtmlEscaped();
        return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
            .arg(e);
    };
    auto row = [&](const QStringList &cells) -> QString {
        QString r = QStringLiteral("<table:table-row>");
        for (const QString &c : cells)
            r += cellXml(c);
        return r + QStringLiteral("</table:table-row>");
    };
    // The header row mixes Russian and Armenian words, so each column must be recognised by itself
    // and not by one language for the whole row.
    const QString sheet =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                       "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
                       "<office:body><office:spreadsheet><table:table table:name=\"Order\">")
        + row({QString::fromUtf8("Сюжет"), QString::fromUtf8("Տևողություն"), QString::fromUtf8("Тип"),
               QString::fromUtf8("Նշում")})
        + row({QStringLiteral("Fire, downtown"), QStringLiteral("1:30"), QStringLiteral("vo"),
               QStringLiteral("He said \"go\"")})
        + row({QString::fromUtf8("Եղանակ"), QStringLiteral("0:45"), QStringLiteral("pkg"), QString()})
        + QStringLiteral("</table:table></office:spreadsheet></office:body></office:document>");
    QVERIFY(writeFile(path(QStringLiteral("order.fods")), sheet.toUtf8()));
    // A profile of its own inside the temporary folder keeps the run apart from the user's
    // settings and from a LibreOffice that is already open.
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile"));
    QVERIFY(run(QStringLiteral("soffice"),
                {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                 QStringLiteral("--outdir"), m_dir->path(), path(QStringLiteral("order.fods"))},
                {}, nullptr, 120000));
    // The text before the colon in the filter sets the output's suffix, so the tab version is also
    // written as order.csv. It is renamed so that the reader sees the suffix that belongs to its
    // content.
    const QString made = path(QStringLiteral("order.csv"));
    const QString file = path(QStringLiteral("order.") + suffix);
    if (made != file)
        QVERIFY(QFile::rename(made, file));
    Rundown r;
    QString error;
    QVERIFY2(readRundownFile(file, kFps, r, error), qPrintable(error));
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(r.items.at(0).slug, QStringLiteral("Fire, downtown"));
    QCOMPARE(r.items.at(0).planned, qint64(2250));
    QCOMPARE(r.items.at(0).kind, QStringLiteral("VO"));
    QCOMPARE(r.items.at(0).notes, QStringLiteral("He said \"go\""));
    QCOMPARE(r.items.at(1).slug, QString::fromUtf8("Եղանակ"));
    QCOMPARE(r.items.at(1).kind, QStringLiteral("PKG"));
    // A sheet has no title of its own, so the file's name without its suffix is used.
    QCOMPARE(r.title, QStringLiteral("order"));
}

void TstRundownFiles::csvFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Fire"
                           << "Fire";
    QTest::newRow("comma") << "Evening, news"
                           << "\"Evening, news\"";
    QTest::newRow("quote") << "He said \"go\""
                           << "\"He said \"\"go\"\"\"";
    // A semicolon is quoted too, although the written fields are separated by commas.
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // An empty field stays empty and does not become a pair of quotes.
    QTest::newRow("empty") << ""
                           << "";
}

void TstRundownFiles::csvFields()
{
    QFETCH(QString, text);
    QTEST(csvField(text), "field");
}

void TstRundownFiles::writtenCsv()
{
    Project p;
    p.rundown.title = QStringLiteral("Evening, news");
    RundownItem a;
    a.slug = QStringLiteral("Fire");
    a.kind = QStringLiteral("VO");
    // 1500 frames are the 1:00 seen in the written lines: 60 s at 25 frames.
    a.planned = 1500;
    a.notes = QStringLiteral("Read \"slowly\"");
    p.rundown.items = {a};
    QString error;
    const QString file = path(QStringLiteral("out.csv"));
    QVERIFY2(writeRundownCsv(file, p, error), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5); // title, header, one story, totals, and the end of the last line
    QCOMPARE(lines.at(0), QStringLiteral("\"Evening, news\""));
    QCOMPARE(lines.at(1), QStringLiteral("#,Story,Type,Planned,Actual,Over/under,Starts at,Back time,Notes"));
    // Actual and Over/under are blank because the project has no edited segment for this story.
    QCOMPARE(lines.at(2), QStringLiteral("1,Fire,VO,1:00,,,0:00,0:00,\"Read \"\"slowly\"\"\""));
    // The totals count the planned length for a story that is not edited, hence 1:00 and +0:00.
    // With no target set, the planned total stands in for it.
    QCOMPARE(lines.at(3), QStringLiteral(",Total,,1:00,1:00,+0:00,,Target 1:00,"));
    QCOMPARE(lines.at(4), QString());
    // With an on-air time the heading changes from "Starts at" to "On air", and both time columns
    // show clock times instead of offsets.
    p.rundown.onAir = QStringLiteral("19:00:00");
    QVERIFY(writeRundownCsv(file, p, error));
    // The file is still open from the first read, and QFile refuses to open twice. Reopening also
    // starts again at the first byte.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList clock = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(clock.at(1), QStringLiteral("#,Story,Type,Planned,Actual,Over/under,On air,Back time,Notes"));
    // Fields 6 and 7, counted from 0, are On air and Back time. Splitting at plain commas works
    // because no earlier field of this line is quoted.
    QCOMPARE(clock.at(2).section(QLatin1Char(','), 6, 7), QStringLiteral("19:00:00,19:00:00"));
}

void TstRundownFiles::writtenCsvReadByPython()
{
    Project p;
    p.rundown.title = QStringLiteral("Evening, news");
    RundownItem a;
    // A lone carriage return and a comma in the slug, and a line feed in the notes, must all stay
    // inside one field.
    a.slug = QStringLiteral("Split\rslug, with comma");
    a.planned = 250;
    a.notes = QStringLiteral("two\nlines");
    p.rundown.items = {a, a};
    p.rundown.target = 400;
    QString error;
    const QString file = path(QStringLiteral("python.csv"));
    QVERIFY(writeRundownCsv(file, p, error));
    QByteArray out;
    // The utf-8-sig codec drops the byte order mark, and newline='' stops Python from translating
    // line ends inside quoted fields before the csv module sees them.
    const QString script =
        QStringLiteral("import csv,sys\n"
                       "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                       "print(len(rows)); print(rows[2][1]==%1); print(rows[3][8]=='two\\nlines'); print(rows[4][7])\n")
            .arg(QStringLiteral("'Split\\rslug, with comma'"));
    if (!run(QStringLiteral("python3"), {QStringLiteral("-c"), script, file}, {}, &out))
        QSKIP("python3 is not installed");
    // Five rows are the title, the header, two stories and the totals. The target of 400 frames is
    // 16 s. Taking four lines leaves out the empty string after the last line feed.
    QCOMPARE(QString::fromUtf8(out).split(QLatin1Char('\n')).mid(0, 4),
             (QStringList{"5", "True", "True", "Target 0:16"}));
}

void TstRundownFiles::writtenCsvReadByLibreOffice()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed");
    Project p;
    p.rundown.title = QStringLiteral("Evening, news");
    RundownItem a;
    a.slug = QString::fromUtf8("Пожар, центр");
    a.planned = 250;
    a.notes = QStringLiteral("He said \"go\"");
    p.rundown.items = {a};
    QString error;
    const QString file = path(QStringLiteral("written.csv"));
    QVERIFY(writeRundownCsv(file, p, error));
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile"));
    // The import filter fixes the comma and the quote, so the result does not depend on
    // LibreOffice guessing the separator.
    QVERIFY(
        run(QStringLiteral("soffice"),
            {profile, QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
             QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), m_dir->path(), file},
            {}, nullptr, 120000));
    QFile sheet(path(QStringLiteral("written.fods")));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(sheet.readAll());
    // Each cell as LibreOffice read it: the title with its comma, the slug, the doubled quotes undone.
    QVERIFY(xml.contains(QStringLiteral("<text:p>Evening, news</text:p>")));
    QVERIFY(xml.contains(QString::fromUtf8("<text:p>Пожар, центр</text:p>")));
    // A quote in XML text may be written as an entity or as itself, so either form is accepted.
    QVERIFY(xml.contains(QStringLiteral("<text:p>He said &quot;go&quot;</text:p>"))
            || xml.contains(QStringLiteral("<text:p>He said \"go\"</text:p>")));
    // No target was set, so the planned total of 250 frames, 10 s, is shown.
    QVERIFY(xml.contains(QStringLiteral("<text:p>Target 0:10</text:p>")));
}

void TstRundownFiles::writeFailsIntoAMissingFolder()
{
    Project p;
    QString error;
    // The writer does not create folders; it reports the failure through its result and the
    // message.
    QVERIFY(!writeRundownCsv(path(QStringLiteral("no/such/folder/out.csv")), p, error));
    QCOMPARE(error, QStringLiteral("The file could not be written."));
}

QTEST_GUILESS_MAIN(TstRundownFiles)
#include "tst_rundownfiles.moc"
