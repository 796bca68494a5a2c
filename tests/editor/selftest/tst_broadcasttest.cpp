/*
 * Tests the broadcast self-test from outside, by running the editor twice on one folder, and
 * inside this process, where a foreign file or an altered rundown is handed in. After the program
 * run, the files it left are read back and compared with known text, counts and clip order. A last
 * pair of cases draws single test graphics without a self-test run and looks at their pixels.
 */
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/designertemplate.h"
#include "editor/model/document.h"
#include "editor/selftest/broadcasttest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/editor/selftest/modefolderchecks.h"

#include <QtTest>

class TstBroadcastTest : public QObject
{
    Q_OBJECT
private slots:
    void everyCheckPassesTwice();
    void aForeignFileIsRefused();
    void aStoryReadWrongFails();
    void aTestGraphicIsDrawnAlone_data();
    void aTestGraphicIsDrawnAlone();
};

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, which the startsWith() and contains() checks below turn down.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TstBroadcastTest::everyCheckPassesTwice()
{
    testsupport::TempDataDir home;
    const QString folder = home.filePath(QStringLiteral("news/made"));
    const auto run = testsupport::runEditorMode(home, {QStringLiteral("--broadcasttest"), folder});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.lines.last(), QStringLiteral("all broadcast checks passed"));
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("FAIL ")), 0);
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("ok   ")), 40);
    QVERIFY(run.lines.contains(QStringLiteral("ok   rundown lengths: M:SS, 1'30\", seconds, H:MM:SS")));
    QVERIFY(run.lines.contains(QStringLiteral("ok   every template lays out its parts on time")));
    // The detail lines are indented by five blanks, one for each of the 24 kinds of graphic.
    const QStringList placed = run.lines.filter(QRegularExpression(QStringLiteral("^     .+ at frame \\d+$")));
    QCOMPARE(placed.size(), 24);
    QCOMPARE(placed.first(), QStringLiteral("     %1 at frame 75").arg(editor::broadcastKindName(0)));

    // Folders and hidden entries are listed too, so a leftover temporary or lock file makes the
    // comparison fail.
    QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.sort();
    QCOMPARE(files,
             (QStringList{QStringLiteral("broadcast-templates.json"), QStringLiteral("graphics.jorvedit"),
                          QStringLiteral("out.csv"), QStringLiteral("ro.xml"), QStringLiteral("rundown.csv")}));
    const QByteArray csv = fileBytes(folder + QStringLiteral("/rundown.csv"));
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.endsWith('\n'));
    // The last row ends with a newline as well, so four newlines mean four rows.
    QCOMPARE(csv.count('\n'), 4);
    // The name contains a semicolon, which is also the column separator, so it has to stand in
    // quotes to remain one column.
    QVERIFY(csv.contains(QStringLiteral("2;\"Погода; завтра\";LIVE;0:45;\n").toUtf8()));
    const QByteArray out = fileBytes(folder + QStringLiteral("/out.csv"));
    for (const char *text : {"19:02:05", "-0:10", "1:20"})
        QVERIFY2(out.contains(text), text);
    const QByteArray mos = fileBytes(folder + QStringLiteral("/ro.xml"));
    QVERIFY(mos.startsWith("<mos><mosID>jorv</mosID>") && !mos.contains('\n'));
    QCOMPARE(editor::readBroadcastTemplates(folder + QStringLiteral("/broadcast-templates.json")).size(), 2);
    editor::Project graphics;
    QString error;
    QVERIFY2(editor::readProjectFile(folder + QStringLiteral("/graphics.jorvedit"), graphics, error),
             qPrintable(error));
    QCOMPARE(graphics.clips.size(), 24);
    // The size check above keeps the index in range. Clip number n has to carry overlay n, so the
    // order of the clips counts and not just their number.
    for (int kind = 0; kind < 24; ++kind)
        QCOMPARE(graphics.clips[kind].fx->overlay, kind);

    // What the first run left is replaced, and the lines are the same.
    const auto again = testsupport::runEditorMode(home, {QStringLiteral("--broadcasttest"), folder});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.lines, run.lines);
    QCOMPARE(fileBytes(folder + QStringLiteral("/out.csv")), out);
}

void TstBroadcastTest::aForeignFileIsRefused()
{
    // The lambda passes the folder alone; broadcastTest() can also take a function that edits the
    // rundown, for which a FolderMode has no place.
    testsupport::checkForeignFileRefused([](const QString &folder) { return editor::broadcastTest(folder); },
                                         QStringLiteral("1 broadcast checks failed"), QStringLiteral("rundown.csv"));
}

void TstBroadcastTest::aStoryReadWrongFails()
{
    QTemporaryDir dir;
    int code = -1;
    const QStringList lines = testsupport::modeLines(
        [](const QString &folder) {
            // Changing the note of the first item has to trip exactly one check, the one that
            // compares columns, while the others still hold.
            return editor::broadcastTest(folder, [](editor::Rundown &r) { r.items[0].notes = QStringLiteral("Эфир"); });
        },
        dir.path(), &code);
    QCOMPARE(code, 1);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^FAIL "))),
             QStringList{QStringLiteral("FAIL names (with quotes), lengths, types and notes in their columns")});
    QCOMPARE(lines.last(), QStringLiteral("1 broadcast checks failed"));
}

void TstBroadcastTest::aTestGraphicIsDrawnAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("opaqueCorner");
    QTest::newRow("name strap") << 4 << 2.0 << false;
    QTest::newRow("colour bars") << 11 << 1.0 << true;
}

void TstBroadcastTest::aTestGraphicIsDrawnAlone()
{
    QFETCH(int, kind);
    QFETCH(double, time);
    QFETCH(bool, opaqueCorner);
    const QImage picture = editor::drawTestGraphic(kind, QString(), 5, time);
    QCOMPARE(picture.size(), QSize(480, 270));
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // Pixel (2, 2) sits just inside the top left corner: the name strap leaves it clear, and the
    // colour bars cover it.
    QCOMPARE(qAlpha(picture.pixel(2, 2)) >= 250, opaqueCorner);
    QCOMPARE(editor::broadcastFullFrame(kind), opaqueCorner);
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += qAlpha(picture.pixel(x, y)) > 0;
    QVERIFY(drawn > 1000);
    // The picture has 480 * 270 = 129,600 pixels. A graphic that is not full frame must leave at
    // least one of them untouched; a full-frame one may fill them all.
    QVERIFY(drawn < 480 * 270 || opaqueCorner);
}

QTEST_MAIN(TstBroadcastTest)
#include "tst_broadcasttest.moc"
