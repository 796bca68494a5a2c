/*
 * Tests the 3D self-test by running it on two clips: once as the editor program on a short clip,
 * and once as a direct call of threedTest() on a long clip with one scene spoiled. The first run
 * leaves its lines in m_programLines and the second is compared with them line by line, so the
 * order of these two tests matters. The rest covers runs without a usable clip, and the picture
 * comparison on small images made by hand.
 */
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/scenes/scenegenerator.h"
#include "editor/graphics/titles/titlesinstall.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/selftest/threedtest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/editor/selftest/modefolderchecks.h"
#include "tests/support/mediafixtures.h"

#include <QtTest>

class TstThreedTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCheckPassesOnAShortClip();
    void aBrokenSceneFailsOnALongClip();
    void withoutAClipOnlyOneLine_data();
    void withoutAClipOnlyOneLine();
    void picturesCompareAsSampled();

private:
    testsupport::TempDataDir m_home;
    QString m_short;
    QString m_long;
    // Filled by the last statement of everyCheckPassesOnAShortClip(). A failing check leaves that
    // test earlier, so the list stays empty and the test that needs it skips itself.
    QStringList m_programLines;
};

namespace {

// Intra-coded, so that every sample frame is read without decoding from a key frame.
QString makeClip(const testsupport::TempDataDir &home, const QString &name, int frames)
{
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frames = frames;
    spec.codec = QStringLiteral("mjpeg");
    // Squares of many colours, so that a layer moved in depth shows it.
    spec.painter = [](int i) {
        QImage picture(320, 180, QImage::Format_RGB32);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                // Squares of 20 pixels, 16 to a row and 9 rows, numbered 0 to 143. The pixel at
                // (45, 25) lies in square 2 + 1 * 16 = 18.
                const int cell = (x / 20) + (y / 20) * 16;
                // Sixteen is even, so odd and even squares form alternating columns. Only the odd
                // ones change with the frame, through the blue value 200 - i. That value stays in
                // range for the 20 and 110 frames used here, but would turn negative after frame
                // 200.
                picture.setPixel(x, y,
                                 cell % 2 ? qRgb(40 + cell * 7 % 200, 90, 200 - i)
                                          : qRgb(230, 220 - cell % 9 * 20, 30));
            }
        return picture;
    };
    const QString path = home.filePath(name);
    QString why;
    // An empty path means failure, and initTestCase() checks for it.
    return testsupport::makeVideo(path, spec, &why) ? path : QString();
}

QSize pictureSize(const QString &path)
{
    // A picture that is missing or cannot be read has size 0 x 0, so the size checks also show
    // that the file is there.
    return QImage(path).size();
}

// The length of every clip of the project file.
QList<qint64> clipLengths(const QString &path)
{
    editor::Project project;
    QString error;
    // An unreadable project gives an empty list, which matches none of the expected lengths.
    if (!editor::readProjectFile(path, project, error))
        return {};
    QList<qint64> lengths;
    for (const editor::Clip &clip : project.clips)
        lengths.append(clip.length);
    return lengths;
}

bool isTiming(const QString &line)
{
    // This line holds a measured time and so differs between runs.
    return line.startsWith(QLatin1String("     slowest scene frame "));
}

} // namespace

void TstThreedTest::initTestCase()
{
    // At 25 frames a second the clips last 0.8 s and 4.4 s. One lies below the 1.28 s and the
    // other above the 4.08 s at which the footage length is limited.
    m_short = makeClip(m_home, QStringLiteral("short.avi"), 20);
    m_long = makeClip(m_home, QStringLiteral("long.avi"), 110);
    QVERIFY(!m_short.isEmpty() && !m_long.isEmpty());
}

void TstThreedTest::everyCheckPassesOnAShortClip()
{
    const QString folder = m_home.filePath(QStringLiteral("sheets/3d"));
    const auto run = testsupport::runEditorMode(m_home, {QStringLiteral("--threedtest"), folder},
                                                {{QStringLiteral("JORV_TEST_CLIP"), m_short}});
    QVERIFY2(run.code == 0, qPrintable(run.lines.filter(QRegularExpression(QStringLiteral("^FAIL "))).join(u'\n')));
    QCOMPARE(run.lines.last(), QStringLiteral("3d: all ok"));
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("FAIL ")), 0);
    const QStringList timing = run.lines.filter(QRegularExpression(QStringLiteral("^     ")));
    QCOMPARE(timing.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^     slowest scene frame \\d+\\.\\d ms at 480x270 \\(.+\\)$"))
                 .match(timing.first())
                 .hasMatch(),
             qPrintable(timing.first()));
    // The number of scenes is not fixed here but counted from the lines that say a scene moves.
    // Each scene must account for three ok lines beside the 15 general ones, so 15 scenes make 60.
    const int scenes = int(run.lines.filter(QRegularExpression(QStringLiteral("^ok   .+: it moves$"))).size());
    QVERIFY(scenes >= 15);
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("ok   ")), 15 + 3 * scenes);
    QVERIFY(run.lines.contains(QStringLiteral("ok   all 150 3D title looks are drawn as solid letters")));
    QVERIFY(run.lines.contains(QStringLiteral("ok   every 3D title look turns in depth")));

    // Thirteen title sheets of twelve rows, the last with six.
    for (int sheet = 0; sheet < 12; ++sheet)
        QCOMPARE(pictureSize(folder + QStringLiteral("/titles-%1.png").arg(sheet)), QSize(960, 2400));
    // A row is 200 pixels high: 2400 for twelve rows and 1200 for six. Twelve full sheets and this
    // one hold 12 * 12 + 6 = 150 rows, one for each title look.
    QCOMPARE(pictureSize(folder + QStringLiteral("/titles-12.png")), QSize(960, 1200));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/titles-13.png")));
    // Every scene takes a strip 290 pixels high, so the sheet grows with the count found above.
    QCOMPARE(pictureSize(folder + QStringLiteral("/scenes.png")), QSize(1440, 290 * scenes));
    QCOMPARE(pictureSize(folder + QStringLiteral("/layer-camera.png")), QSize(960, 400));
    QCOMPARE(pictureSize(folder + QStringLiteral("/title-camera.png")), QSize(960, 400));
    QCOMPARE(pictureSize(folder + QStringLiteral("/scene-armenian.png")), QSize(480, 270));
    QVERIFY(QFile::exists(folder + QStringLiteral("/3d-0.png")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/camera-0.png")));
    editor::SceneDesign deeper;
    QString error;
    QVERIFY2(editor::SceneDesign::load(folder + QStringLiteral("/deeper.jvscene"), &deeper, &error), qPrintable(error));
    QCOMPARE(deeper.id, QStringLiteral("kinetic-tunnel"));
    // A clip shorter than 1.28 s still gives 30 frames of footage, and the camera above them.
    QCOMPARE(clipLengths(folder + QStringLiteral("/layer-camera.jorvedit")), (QList<qint64>{30, 30}));
    // Kept for aBrokenSceneFailsOnALongClip(), which expects nearly the same lines.
    m_programLines = run.lines;
}

void TstThreedTest::aBrokenSceneFailsOnALongClip()
{
    if (m_programLines.isEmpty())
        QSKIP("needs the program's run");
    // The self-test runs in this process here, so the titles and scenes have to be installed in
    // the context before the call.
    auto context = std::make_shared<editor::EditorContext>();
    editor::installTitles(*context);
    editor::installScenes(*context);
    qputenv("JORV_TEST_CLIP", m_long.toUtf8());
    const QString folder = m_home.filePath(QStringLiteral("sheets/long"));
    // Starts at -1, so a code that was never set is not taken for a result.
    int code = -1;
    const QStringList lines = testsupport::modeLines(
        [&](const QString &where) {
            // The function is given the scene designs and changes only "kinetic-cubes", adding an
            // element of the made-up kind "teleport".
            return editor::threedTest(context, where, [](editor::SceneDesign &design) {
                if (design.id == QLatin1String("kinetic-cubes"))
                    design.elements.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("teleport")}});
            });
        },
        folder, &code);
    // Cleared before the checks, since a failing one returns at once and would leave the variable
    // set for later tests.
    qunsetenv("JORV_TEST_CLIP");
    QCOMPARE(code, 1);
    const QStringList failed = lines.filter(QRegularExpression(QStringLiteral("^FAIL ")));
    // Exactly one failure: the bad element is reported once, and the other checks of that scene
    // still pass.
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(QLatin1String(": nothing in it is wrong ")), qPrintable(failed.first()));
    QCOMPARE(lines.last(), QStringLiteral("3d: 1 failed"));
    // A clip of 4.08 s or more is cut to 100 frames.
    QCOMPARE(clipLengths(folder + QStringLiteral("/layer-camera.jorvedit")), (QList<qint64>{100, 100}));

    // Besides the broken scene, its summary and the timing, the lines are the program's.
    QCOMPARE(lines.size(), m_programLines.size());
    // The sizes were found equal above, so one index serves both lists. Three kinds of line are
    // left out: the failed check, the summary at the end and the timing.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] == failed.first() || i == lines.size() - 1 || isTiming(lines[i]))
            continue;
        QCOMPARE(lines[i], m_programLines[i]);
    }
}

void TstThreedTest::withoutAClipOnlyOneLine_data()
{
    QTest::addColumn<QString>("clip");
    // A null string leaves the variable out of the environment altogether, while the other rows
    // set it to a path that is no film.
    QTest::newRow("unset") << QString();
    QTest::newRow("no such file") << QStringLiteral("missing.avi");
    QTest::newRow("not a film") << QStringLiteral("notes.txt");
}

void TstThreedTest::withoutAClipOnlyOneLine()
{
    QFETCH(QString, clip);
    testsupport::TempDataDir home;
    QMap<QString, QString> env;
    if (!clip.isEmpty()) {
        // Written for both named rows, though only "not a film" points to it. "missing.avi" is
        // never made.
        QFile notes(home.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a film\n");
        notes.close();
        env.insert(QStringLiteral("JORV_TEST_CLIP"), home.filePath(clip));
    }
    const QString folder = home.filePath(QStringLiteral("a/b"));
    const auto run = testsupport::runEditorMode(home, {QStringLiteral("--threedtest"), folder}, env);
    QCOMPARE(run.code, 1);
    QCOMPARE(run.lines, QStringList{QStringLiteral("FAIL no test clip (JORV_TEST_CLIP)")});
    // The folder is made even though the run fails, but nothing is put in it, not even a hidden
    // file.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TstThreedTest::picturesCompareAsSampled()
{
    QImage grey(100, 100, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    QImage changed = grey;
    // 40 sampled pixels may differ, the 41st makes the pictures differ.
    for (int i = 0; i < 40; ++i)
        changed.setPixel(2 * i, 0, qRgb(200, 100, 100));
    QVERIFY(!editor::picturesDiffer(grey, changed));
    // Row 0 already has 40 changed pixels at even columns, 0 to 78. This one, at an even row and
    // column, is the 41st.
    changed.setPixel(0, 2, qRgb(200, 100, 100));
    QVERIFY(editor::picturesDiffer(grey, changed));
    // Odd rows and columns are not looked at; small changes are not counted.
    QImage odd = grey;
    // Fifty strongly changed pixels would be over the limit of 40 if odd places were looked at.
    for (int i = 0; i < 50; ++i)
        odd.setPixel(2 * i + 1, 1, qRgb(255, 255, 255));
    QVERIFY(!editor::picturesDiffer(grey, odd));
    QImage near = grey;
    // Every pixel is off by 10 in each channel, which is too little to count however many there
    // are.
    near.fill(qRgb(110, 110, 110));
    QVERIFY(!editor::picturesDiffer(grey, near));
    // Pictures of different sizes count as different even when their colours are the same.
    QVERIFY(editor::picturesDiffer(grey, grey.scaled(50, 50)));
    // Every third pixel both ways: 34 x 34 of them.
    QCOMPARE(editor::offColourCount(grey, QColor(0, 0, 0)), 34 * 34);
    // Columns 0, 3, up to 99 are 34, and so are the rows. Against black each channel is off by 100
    // and all samples count. Here only blue is off, by 90, and none does.
    QCOMPARE(editor::offColourCount(grey, QColor(100, 100, 190)), 0);
}

QTEST_MAIN(TstThreedTest)
#include "tst_threedtest.moc"
