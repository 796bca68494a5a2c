/*
 * Runs the editor's vfxTest mode in a temporary folder and judges it by its printed lines, its
 * exit code and the files it leaves. The effect engine is installed once in initTestCase, which
 * QtTest runs ahead of the test slots. A run goes through modeLines, which gives back the printed
 * lines and fills in the code, and ffprobe then gives a second opinion on the written film.
 */
#include "editor/app/effectengine.h"
#include "editor/model/editorcontext.h"
#include "editor/selftest/vfxtest.h"
#include "tests/editor/selftest/modefolderchecks.h"

#include <QtTest>

class TstVfxTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCheckHoldsTwice();
    void aForeignFileIsRefused();
};

namespace {

QStringList run(const QString &folder, int *code)
{
    return testsupport::modeLines(editor::vfxTest, folder, code);
}

// ffprobe's answer about the film's first video stream: frames, width, height.
QStringList probe(const QString &film)
{
    // ffprobe has to be on the PATH. The -count_frames option makes it decode the stream and
    // count, which is what fills nb_read_frames.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=nb_read_frames,width,height"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1"), film});
    // Also false when ffprobe could not be started, so a missing tool gives an empty list and a
    // failed comparison, not a hang.
    if (!ffprobe.waitForFinished(60000))
        return {};
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TstVfxTest::initTestCase()
{
    // The grade stages, as the program installs them at start.
    static editor::EditorContext context;
    // The context is static so that it outlives this function and is still there for the tests
    // that follow.
    editor::installEffectEngine(context);
}

void TstVfxTest::everyCheckHoldsTwice()
{
    QTemporaryDir dir;
    // Neither a nor b exists yet, so the run has to make both levels.
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    int code = -1;
    const QStringList lines = run(folder, &code);
    // 16 checks, 5 information lines and the closing summary make 22, which leaves no room for a
    // failed check. The size comes first because the fixed indexes below need a list this long.
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), 16);
    // Where each information line stands among the checks, and its form.
    const QList<QPair<int, QString>> information{
        {2, QStringLiteral("^     point track: worst error \\d+\\.\\d\\d px over 50 frames$")},
        {4,
         QStringLiteral("^     stabilization: points move \\d+\\.\\d px before, \\d+\\.\\d\\d px after, "
                        "enlarged \\d+\\.\\d%$")},
        {8, QStringLiteral("^     screen replacement: corners off by at most \\d+\\.\\d\\d px$")},
        {11, QStringLiteral("^     motion tracking: the clip above is off by at most \\d+\\.\\d\\d px$")},
        {13, QStringLiteral("^     planar track: the mask is off by at most \\d+\\.\\d\\d px at frame 40$")},
    };
    for (const auto &[at, form] : information)
        QVERIFY2(QRegularExpression(form).match(lines[at]).hasMatch(), qPrintable(lines[at]));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^     "))).size(), 5);
    QCOMPARE(lines[0], QStringLiteral("ok   a shaking film is made to track: "));
    QCOMPARE(lines.last(), QStringLiteral("vfx: all ok"));
    QCOMPARE(code, 0);

    // Hidden entries and subfolders are listed too, so a forgotten working file of the run would
    // show up here.
    QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.sort();
    QCOMPARE(files,
             (QStringList{QStringLiteral("screen.jorvedit"), QStringLiteral("shaky.mp4"),
                          QStringLiteral("texture.png")}));
    // Sorted so that the order in which ffprobe prints its fields does not matter.
    QStringList film = probe(folder + QStringLiteral("/shaky.mp4"));
    film.sort();
    QCOMPARE(film,
             (QStringList{QStringLiteral("height=360"), QStringLiteral("nb_read_frames=50"),
                          QStringLiteral("width=640")}));

    // What the first run left is its own: the second run takes the folder again.
    int again = -1;
    // The whole output is compared, measured pixel errors included, so the measurements must come
    // out the same on each run.
    QCOMPARE(run(folder, &again), lines);
    QCOMPARE(again, 0);
}

void TstVfxTest::aForeignFileIsRefused()
{
    // texture.png is one of the names the run itself writes, as the file list above shows.
    testsupport::checkForeignFileRefused(editor::vfxTest, QStringLiteral("vfx: 1 failed"),
                                         QStringLiteral("texture.png"));
}

QTEST_MAIN(TstVfxTest)
#include "tst_vfxtest.moc"
