// The advanced tools as the shell sees them once the effect engine is
// installed: the tool catalogue's "tool:" keys and `JorvEditor --toolsheets`.

#include "editor/app/effectengine.h"
#include "editor/catalog/picturesheets.h"
#include "editor/catalog/toolcatalogue.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/model/editorcontext.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QtTest>

using namespace editor;

namespace {

// These sizes and the background must agree with the sheets the program writes. One row is 180 +
// 24 = 204 pixels high, and the offsets below are multiples of that.
const QSize kCell(320, 180);
constexpr int kCaption = 24;
const QColor kBackground(30, 30, 34);

// Counts a pixel as text when all three channels are above 120, far from the background's 30 to
// 34. The dim edge pixels of a letter may fall below that and don't count.
bool isInk(QRgb p)
{
    return qRed(p) > 120 && qGreen(p) > 120 && qBlue(p) > 120;
}

} // namespace

// The program runs once, in initTestCase(), and the sheet cases then read the two files it left in
// m_folder. The expected cells are drawn in this process through m_context.
class TestToolSheets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolKeysNameCatalogueRows();
    void unknownToolKeysResolveToNothing();
    void programWritesBothSheets_data();
    void programWritesBothSheets();
    void sheetsShowTheToolsAtWork_data();
    void sheetsShowTheToolsAtWork();

private:
    // Declared before the context, so it is destroyed after it, and the folder outlives the
    // context that was given a path inside it.
    testsupport::TempDataDir m_home;
    EditorContext m_context;
    QString m_folder;
};

// Qt Test runs this before the other slots and skips them if it fails, so they can count on the
// sheets being there.
void TestToolSheets::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_context.setScriptEffectsFolder(m_home.filePath(QStringLiteral("effects")));
    installEffectEngine(m_context);
    QVERIFY(hasToolSheetSource(m_context));

    // A folder two levels below one that does not exist yet.
    m_folder = m_home.filePath(QStringLiteral("new/sheets"));
    // Shows that the program itself has to create both levels of the path.
    QVERIFY(!QDir(m_home.filePath(QStringLiteral("new"))).exists());
    const testsupport::ProgramRun run =
        testsupport::runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--toolsheets"), m_folder}, m_home,
                                240000);
    QCOMPARE(run.code, 0);
    // A good run prints nothing to standard output.
    QCOMPARE(run.out, QString());
}

void TestToolSheets::toolKeysNameCatalogueRows()
{
    int keys = 0;
    for (const ToolGroup &group : toolCatalogue())
        for (const ToolEntry &entry : group.tools) {
            // The catalogue also holds entries of other kinds, which are passed over.
            if (!entry.key.startsWith(QLatin1String("tool:")))
                continue;
            ++keys;
            // Drops the 5 characters of "tool:" and leaves the id.
            const int index = afx::toolIndex(entry.key.mid(5));
            QVERIFY2(index >= 0, qPrintable(entry.key));
            // The resolved key carries the tool's index in place of its id.
            QCOMPARE(resolveToolKey(m_context, entry.key), QStringLiteral("tool:%1").arg(index));
        }
    // Without this the loop would pass on a catalogue with no tool keys at all.
    QVERIFY(keys >= 5);
    QCOMPARE(resolveToolKey(m_context, QStringLiteral("tool:hdrGrade")),
             QStringLiteral("tool:%1").arg(afx::toolIndex(QStringLiteral("hdrGrade"))));
}

void TestToolSheets::unknownToolKeysResolveToNothing()
{
    QCOMPARE(resolveToolKey(m_context, QStringLiteral("tool:noSuchTool")), QString());
    // The prefix with no id after it must not resolve to a tool.
    QCOMPARE(resolveToolKey(m_context, QStringLiteral("tool:")), QString());
}

void TestToolSheets::programWritesBothSheets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::newRow("colour") << QStringLiteral("colour") << 0;
    QTest::newRow("vfx") << QStringLiteral("vfx") << 1;
}

void TestToolSheets::programWritesBothSheets()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    // The whole list is compared, so a stray third file fails as well as a missing sheet.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList({"colour.png", "vfx.png"}));

    int first = -1;
    // A group's tools have consecutive indexes beginning at first, so sheet row r shows tool first
    // + r.
    const int count = afx::toolsInGroup(group, &first);
    // Adding or removing a tool changes these counts and the sheet height: 20 rows give 20 * 204 =
    // 4080 pixels.
    QCOMPARE(count, group == 0 ? 20 : 31);
    // Both sides of each comparison are brought to the same format, as images in different formats
    // would not compare equal.
    const QImage sheet = QImage(QStringLiteral("%1/%2.png").arg(m_folder, name)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(sheet.size(), QSize(4 * kCell.width(), count * (kCell.height() + kCaption)));

    // The first and last rows: before, then the tool at 1 s, 2 s and 3.5 s.
    for (const int row : {0, count - 1}) {
        const int tool = first + row;
        const int y = row * (kCell.height() + kCaption);
        // The cells are the samples the program's own tool bodies draw.
        const auto &sample = m_context.toolSheetSource().toolSample;
        QImage before;
        // This one call also fills in the picture before the tool, which is the sheet's first
        // column.
        const QImage at1 = sample(tool, kCell, 1.0, &before);
        const QImage cells[] = {before, at1, sample(tool, kCell, 2.0, nullptr), sample(tool, kCell, 3.5, nullptr)};
        for (int k = 0; k < 4; ++k)
            QVERIFY2(sheet.copy(QRect(QPoint(k * kCell.width(), y), kCell))
                         == cells[k].convertToFormat(QImage::Format_RGB32),
                     qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(k)));

        // The caption band: white text from 6 pixels in, on the sheet's background.
        const int band = y + kCell.height();
        int ink = 0, inkLeft = sheet.width();
        for (int yy = band; yy < band + kCaption; ++yy)
            for (int x = 0; x < sheet.width(); ++x) {
                const QRgb p = sheet.pixel(x, yy);
                if (isInk(p)) {
                    ++ink;
                    // Keeps the leftmost text column of the whole band, to check the indent
                    // afterwards.
                    inkLeft = std::min(inkLeft, x);
                } else if (x < 6 || x >= sheet.width() - 6) {
                    // In the outer 6 pixels on either side, anything that isn't text must be
                    // exactly the background colour, so no cell spills into the band.
                    QCOMPARE(QColor(p), kBackground);
                }
            }
        QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
        // The text begins at 6, and the few pixels of slack allow for the blank space before its
        // first letter.
        QVERIFY(inkLeft >= 6 && inkLeft < 12);
        QCOMPARE(QColor(sheet.pixel(sheet.width() - 1, band)), kBackground);
    }
}

void TestToolSheets::sheetsShowTheToolsAtWork_data()
{
    QTest::addColumn<QString>("id");
    // A grade, keyers, a painted sky, a removal, a simulation and a particle tool.
    for (const char *id : {"aces", "greenScreen", "blueScreen", "mattePainting", "objectRemoval", "volumetric",
                           "particleSim", "smokeSim", "fireSim", "clothSim"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TestToolSheets::sheetsShowTheToolsAtWork()
{
    QFETCH(QString, id);
    const int tool = afx::toolIndex(id);
    QVERIFY(tool >= 0);
    int first = -1;
    const int colours = afx::toolsInGroup(0, &first);
    // Anything outside the run of colour tools belongs to the other group. The next call then sets
    // first to the start of the chosen group, which the row offset needs.
    const int group = tool >= first && tool < first + colours ? 0 : 1;
    afx::toolsInGroup(group, &first);
    const QImage sheet =
        QImage(QStringLiteral("%1/%2.png").arg(m_folder, group == 0 ? QStringLiteral("colour") : QStringLiteral("vfx")))
            .convertToFormat(QImage::Format_RGB32);
    const int y = (tool - first) * (kCell.height() + kCaption);
    // Empty tool bodies give the untouched picture at 2 s, the same moment as the sheet's third
    // column.
    const QImage plain = toolSample(tool, kCell, 2.0, nullptr, afx::ToolBodies{});
    const QImage cell = sheet.copy(QRect(QPoint(2 * kCell.width(), y), kCell));
    // The plain sample is the picture with no tool body run: the sheet shows the tool's change.
    QVERIFY2(cell != plain.convertToFormat(QImage::Format_RGB32), qPrintable(id));
    // Being different from the plain picture isn't enough: the cell must also equal what the
    // installed tool draws.
    QCOMPARE(cell,
             m_context.toolSheetSource().toolSample(tool, kCell, 2.0, nullptr).convertToFormat(QImage::Format_RGB32));
}

QTEST_GUILESS_MAIN(TestToolSheets)
#include "tst_toolsheets.moc"
