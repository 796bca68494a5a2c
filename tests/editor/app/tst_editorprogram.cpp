// The editor program itself, built with the test update key: its command
// line, update check, key check, grab and data folder.
#include "editor/app/commandline.h"
#include "tests/platform/ecdsatestsigner.h"
#include "editor/model/document.h"
#include "tests/editor/selftest/modefolderchecks.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace {

using Run = testsupport::ProgramRun;

// True only if the file opened and took every byte. WriteOnly empties a file that is already
// there, and the file is closed on return, so a program started next reads the finished content.
// No folder is made: a missing parent makes the open fail and the result false.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// Every test starts the built editor as a child process and judges it from outside, by its exit
// code, its output and the files it leaves. Most of the slots come in pairs: Qt Test calls the one
// ending in _data first and then runs its partner once for each row.
class TstEditorProgram : public QObject
{
    Q_OBJECT
private slots:
    void versionLine();
    void helpListsEveryOption();
    void helpAllEndsTheRun();
    void versionWinsOverHelp();
    void badOptionEndsWithOne();
    void motionSheets();
    void updateCheck_data();
    void updateCheck();
    void selfTests_data();
    void selfTests();
    void selfTestFolderWithAForeignFile_data();
    void selfTestFolderWithAForeignFile();
    void selfTestOnAFileForAFolder_data();
    void selfTestOnAFileForAFolder();
    void montageTestWithBothClips_data();
    void montageTestWithBothClips();
    void keyTest_data();
    void keyTest();
    void keyTestLeavesAnUnreadableFileAlone();
    void grabWritesPicture_data();
    void grabWritesPicture();
    void grabOnAProject_data();
    void grabOnAProject();
    void grabThatCannotBeSavedFails();
    void relativeDataDirIsMadeUnderWorkingFolder();

private:
    // Builds the child's environment in layers: the system's, then the fixed values that keep it
    // off the screen and out of the real home folder, then the removals, then the caller's own
    // values. The default limit of 30 s suits the short modes; the montage test with real clips
    // passes a longer one.
    Run run(const QStringList &args, const QMap<QString, QString> &env = {}, const QString &cwd = QString(),
            int timeoutMs = 30000)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("HOME"), m_home.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), m_home.subdir(QStringLiteral("share")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.subdir(QStringLiteral("config")));
        // A feed address set in the shell that starts the tests would otherwise reach the program.
        // The update check's rows put their own value back through env.
        e.remove(QStringLiteral("JORV_EDITOR_UPDATE_FEED"));
        // The montage test's real clips are given only by the tests that make them.
        e.remove(QStringLiteral("JORV_TEST_CLIP"));
        e.remove(QStringLiteral("JORV_TEST_CLIP2"));
        // Has to come after the removals above, so that a test can hand in a variable that was
        // just taken out, such as the update feed or the two test clips.
        for (auto it = env.constBegin(); it != env.constEnd(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        // With no folder given the child starts in the test's own working folder. Only the
        // relative data folder test depends on this setting.
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        return testsupport::runToEnd(p, QStringLiteral(JORV_EDITOR_TEST_PROGRAM), args, timeoutMs);
    }

    // Runs --grab into the folder's "shot.png" (the folder is the data folder
    // too) and checks the window's picture: its size, and that it was written
    // within 3 s of the window being up.
    void grab(const testsupport::TempDataDir &dir, const QStringList &extra)
    {
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        // Measured beside each grab: the machine's load changes during a run.
        const qint64 upMs = windowUpMs();
        // Wall clock time and not an elapsed timer, because it is compared with the picture file's
        // modification time. It is read after the measuring run, so that run's time is not
        // counted.
        const QDateTime started = QDateTime::currentDateTime();
        // The language is fixed so that the pictures do not vary with the machine's locale. The
        // extra arguments go last, which lets a caller end them with a project path as the
        // positional argument.
        const Run r = run(QStringList{QStringLiteral("--grab"), shot, QStringLiteral("--data-dir"), dir.path(),
                                      QStringLiteral("--language"), QStringLiteral("en")}
                              + extra,
                          {{QStringLiteral("JORV_GRAB_SIZE"), QStringLiteral("1280x760")}});
        // A failed check here returns from this helper only, not from the test that called it.
        // Callers therefore look at QTest::currentTestFailed() before they go on.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage image(shot);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(1280, 760));
        constexpr qint64 kPictureWithinMs = 3000;
        // The time from just before the program was started to the last write to the picture, so
        // it includes the start-up as well as the grab itself.
        const qint64 taken = started.msecsTo(QFileInfo(shot).lastModified());
        // One run's start-up can take twice another's on a busy machine;
        // a picture that waits on anything else (a modal guard's 10 s) still
        // fails on a machine that is not loaded beyond its cores.
        const qint64 bound = testsupport::boundUnderLoad(int(2 * upMs + kPictureWithinMs));
        QVERIFY2(taken <= bound,
                 qPrintable(QStringLiteral("%1 ms, the window is up in %2 ms").arg(taken).arg(upMs)));
    }
    // How long the program takes to make its window on this machine now: a
    // key check makes it, without showing it, and ends.
    qint64 windowUpMs()
    {
        // A data folder of its own, so that the measuring run leaves nothing in the folder of the
        // grab that follows. The result of the run is not looked at, only how long it took.
        testsupport::TempDataDir dir;
        QElapsedTimer clock;
        clock.start();
        run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), dir.path()});
        return clock.elapsed();
    }

    // One home folder shared by all the runs of this test object. Tests whose outcome depends on
    // settings or stored files pass a --data-dir of their own instead of relying on it.
    testsupport::TempDataDir m_home;
};

void TstEditorProgram::versionLine()
{
    const Run r = run({QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    // The whole output is compared, newline included, so one more line printed at start-up would
    // fail here. The number has to be changed together with the program's version, as do the
    // update check's rows.
    QCOMPARE(r.out, QStringLiteral("JORV Editor 0.2.0\n"));
}

void TstEditorProgram::helpListsEveryOption()
{
    const Run r = run({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    // A fixed count, so that adding or removing an option is noticed here. The loop below could
    // not tell that an option had dropped out of the list, since it walks that same list.
    QCOMPARE(editor::editorOptions().size(), 38);
    // The parser wraps long descriptions over several lines and pads them into columns. With each
    // run of white space reduced to one blank, a description can be found as a single string.
    const QString flat = r.out.simplified();
    for (const editor::EditorOption &o : editor::editorOptions()) {
        QString name = QStringLiteral("--") + QLatin1String(o.name);
        if (*o.valueName)
            name += QStringLiteral(" <%1>").arg(QLatin1String(o.valueName));
        // The blank at the end stops a name from being found merely as the beginning of a longer
        // one, as --help would be in --help-all. An option that takes a value is looked for
        // together with its value name.
        QVERIFY2(flat.contains(name + QLatin1Char(' ')), qPrintable(name));
        QVERIFY2(flat.contains(QString::fromUtf8(o.help).simplified()), o.help);
    }
    QVERIFY(flat.contains(QStringLiteral("files A project to open, or media files for --selftest.")));
}

void TstEditorProgram::helpAllEndsTheRun()
{
    const Run r = run({QStringLiteral("--help-all")});
    QCOMPARE(r.code, 0);
    // The full help also lists Qt's own options, so one of the editor's options is enough to show
    // that its part is there too.
    QVERIFY(r.out.contains(QStringLiteral("--update-check")));
}

void TstEditorProgram::versionWinsOverHelp()
{
    // Help is given first on purpose: the version line has to win by rule and not by its place on
    // the command line.
    const Run r = run({QStringLiteral("--help"), QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("JORV Editor 0.2.0\n"));
}

void TstEditorProgram::badOptionEndsWithOne()
{
    // The option is known but its value is missing, which the parser reports differently from an
    // unknown name. Both cases must end with 1 and put the message on standard error.
    Run r = run({QStringLiteral("--grab")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("JORV Editor: Missing value after '--grab'.")));
    r = run({QStringLiteral("--no-such")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("JORV Editor: Unknown option 'no-such'.")));
    QVERIFY(r.out.isEmpty());
}

void TstEditorProgram::selfTests_data()
{
    QTest::addColumn<QStringList>("args"); // "<dir>" stands for a folder not made yet
    // The number of lines beginning with "ok   " is fixed for each mode, so a check added to a
    // self test, or one silently passed over, shows up as a different count.
    QTest::addColumn<int>("okLines");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("information"); // lines that begin with five blanks
    QTest::addColumn<QStringList>("files"); // what the folder holds afterwards
    const QStringList none;
    // Two modes: the earlier of the dispatch order runs.
    QTest::newRow("edittest over keytest") << QStringList{"--keytest", "--edittest"} << 19 << "edit: all ok" << 0 << none;
    QTest::newRow("animtest") << QStringList{"--animtest", "<dir>"} << 15 << "animation: all ok" << 1
                              << QStringList{"square.png"};
    QTest::newRow("colourtest") << QStringList{"--colourtest", "<dir>"} << 19 << "colour: all ok" << 0
                                << QStringList{"look.cube"};
    QTest::newRow("vfxtest") << QStringList{"--vfxtest", "<dir>"} << 16 << "vfx: all ok" << 5
                             << QStringList{"screen.jorvedit", "shaky.mp4", "texture.png"};
    QTest::newRow("montagetest") << QStringList{"--montagetest"} << 40 << "all montage checks passed" << 0 << none;
    // Again the order on the command line does not decide: --qctest stands first, yet the montage
    // test is the one that runs.
    QTest::newRow("montagetest first") << QStringList{"--qctest", "q", "--montagetest"} << 40
                                       << "all montage checks passed" << 0 << none;
}

void TstEditorProgram::selfTests()
{
    QFETCH(QStringList, args);
    QFETCH(int, okLines);
    QFETCH(QString, last);
    QFETCH(int, information);
    QFETCH(QStringList, files);
    testsupport::TempDataDir dir;
    testsupport::TempDataDir folder;
    // Only the path is formed here and the folder is not created, so the self test has to make it.
    // Rows without "<dir>" in their arguments leave it unused.
    const QString out = folder.path() + QStringLiteral("/out");
    args.replaceInStrings(QStringLiteral("<dir>"), out);
    // The data folder and the output folder are separate, so the listing of the output folder
    // further down holds only what the self test wrote there.
    const Run r = run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(r.code, 0);
    // Empty parts are dropped because the output ends in a newline. Otherwise last() would be an
    // empty string and not the summary line.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), okLines);
    // The whole output is given as the message, so that a failure names the check inside the
    // program and not just a count.
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^FAIL "))).isEmpty(), qPrintable(r.out));
    QCOMPARE(lines.last(), last);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^     "))).size(), information);
    // Motion blur greys the moving edge: clearly more grey pixels than sharp.
    const QRegularExpression grey(QStringLiteral("^     grey pixels across the middle: (\\d+) sharp, (\\d+) blurred$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = grey.match(line);
        if (m.hasMatch())
            QVERIFY2(m.captured(2).toInt() > m.captured(1).toInt() + 10, qPrintable(line));
    }
    if (!files.isEmpty()) {
        // Hidden files are listed too, so a leftover whose name starts with a dot would also be
        // noticed. The list is sorted because the rows give their names in that order, and the
        // comparison goes place by place.
        QStringList made = QDir(out).entryList(QDir::Files | QDir::Hidden);
        made.sort();
        QCOMPARE(made, files);
    }
    // The look file: a 33-point lattice, one line per point.
    if (files.contains(QStringLiteral("look.cube"))) {
        bool size33 = false;
        // 33 * 33 * 33 = 35937 points. The size stated in the file is checked separately through
        // size33, so a file with the right number of lines but another stated size fails.
        QCOMPARE(testsupport::cubeLatticeLines(out + QStringLiteral("/look.cube"), &size33), 35937);
        QVERIFY(size33);
    }
    // What the first run left is its own: a second run says the same.
    const Run again = run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out, r.out);
}

void TstEditorProgram::selfTestFolderWithAForeignFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("last");
    // The animation test overwrites only its square; the others refuse a
    // folder that holds anything but their own files.
    QTest::newRow("animtest") << "--animtest" << 0 << "animation: all ok";
    // The refusal counts as one failed check, so the summary says 1 failed and the program ends
    // with 1.
    QTest::newRow("colourtest") << "--colourtest" << 1 << "colour: 1 failed";
    QTest::newRow("vfxtest") << "--vfxtest" << 1 << "vfx: 1 failed";
}

void TstEditorProgram::selfTestFolderWithAForeignFile()
{
    QFETCH(QString, mode);
    QFETCH(int, code);
    QFETCH(QString, last);
    testsupport::TempDataDir dir;
    testsupport::TempDataDir folder;
    // The file's name must be none of those the self tests write, or it would not count as
    // foreign. Its short content is compared again at the end.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("holiday.jpg")), "mine"));
    const Run r = run({QStringLiteral("--data-dir"), dir.path(), mode, folder.path()});
    QCOMPARE(r.code, code);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.last(), last);
    if (code != 0) {
        // One FAIL line and the summary are all there is: the mode stops at the refusal and does
        // not go on to its other checks. The message has to name the file that is in the way.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QLatin1String("FAIL ")) && lines[0].contains(QLatin1String("holiday.jpg")),
                 qPrintable(lines[0]));
    }
    // Checked in every row, also where the self test went ahead. The content is read back and not
    // just the file's presence, since a file that was overwritten would still exist.
    QFile kept(folder.filePath(QStringLiteral("holiday.jpg")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

void TstEditorProgram::selfTestOnAFileForAFolder_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("summary");
    QTest::newRow("animtest") << "--animtest" << "animation";
    QTest::newRow("colourtest") << "--colourtest" << "colour";
    QTest::newRow("vfxtest") << "--vfxtest" << "vfx";
}

void TstEditorProgram::selfTestOnAFileForAFolder()
{
    QFETCH(QString, mode);
    QFETCH(QString, summary);
    testsupport::TempDataDir dir;
    // Nothing can be written where a file stands in the folder's place.
    const QString file = dir.filePath(QStringLiteral("not-a-folder"));
    QVERIFY(writeFile(file, "mine"));
    // The data folder lies beside the blocking file and can be used normally, so the failures come
    // from the output path alone.
    const Run r = run({QStringLiteral("--data-dir"), dir.subdir(QStringLiteral("data")), mode, file});
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int failed = lines.filter(QRegularExpression(QStringLiteral("^FAIL "))).size();
    QVERIFY2(failed > 0, qPrintable(r.out));
    // How many checks fail is left open, but the summary must agree with the lines above it: three
    // FAIL lines from the vfx test call for "vfx: 3 failed".
    QCOMPARE(lines.last(), QStringLiteral("%1: %2 failed").arg(summary).arg(failed));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

void TstEditorProgram::montageTestWithBothClips_data()
{
    QTest::addColumn<bool>("broken");
    QTest::newRow("two films") << false;
    // A second clip that is no film: its checks fail and are counted.
    QTest::newRow("a clip that is no film") << true;
}

void TstEditorProgram::montageTestWithBothClips()
{
    QFETCH(bool, broken);
    testsupport::TempDataDir dir;
    const QString first = dir.filePath(QStringLiteral("camera1.mp4"));
    QString second = dir.filePath(QStringLiteral("camera2.mp4"));
    QString why;
    // Both films are made even for the broken row, which then swaps only the second path. The
    // first clip is thus a real film in both rows.
    QVERIFY2(testsupport::makeTwoCameras(first, second, &why), qPrintable(why));
    if (broken) {
        second = dir.filePath(QStringLiteral("camera2.txt"));
        QVERIFY(writeFile(second, "not a film"));
    }
    // The paths reach the program through the two variables that run() takes out by default. The
    // limit is four minutes in place of 30 s, because this mode now works on real films.
    const Run r = run({QStringLiteral("--data-dir"), dir.subdir(QStringLiteral("data")), QStringLiteral("--montagetest")},
                      {{QStringLiteral("JORV_TEST_CLIP"), first}, {QStringLiteral("JORV_TEST_CLIP2"), second}},
                      QString(), 240000);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // More than 41 lines means at least 42: the 40 checks that need no clip, at least one that
    // does, and the summary. It also makes the fixed indexes below valid.
    QVERIFY(lines.size() > 41);
    // The first 40 are the checks that also run without clips. They have to pass in both rows, so
    // a bad clip may not disturb them.
    for (int i = 0; i < 40; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("ok   ")), qPrintable(lines[i]));
    const int failed = lines.filter(QRegularExpression(QStringLiteral("^FAIL "))).size();
    if (!broken) {
        QCOMPARE(r.code, 0);
        // 40 checks without clips and 5 with them. The one at index 40 is the first that depends
        // on the films.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), 45);
        QVERIFY(lines.contains(QStringLiteral("ok   a proxy is made, small (960×540)")));
        QVERIFY2(lines[40].startsWith(QLatin1String("ok   a nested sequence looks like its clips")), qPrintable(lines[40]));
        QCOMPARE(failed, 0);
        QCOMPARE(lines.last(), QStringLiteral("all montage checks passed"));
    } else {
        QCOMPARE(r.code, 1);
        QVERIFY2(failed > 0, qPrintable(r.out));
        // As with the other modes, the number is taken from the FAIL lines actually printed, so
        // two of them must give "2 FAILED". The wording differs from the "failed" of the other
        // summaries.
        QCOMPARE(lines.last(), QStringLiteral("%1 FAILED").arg(failed));
    }
}

void TstEditorProgram::motionSheets()
{
    testsupport::TempDataDir dir;
    // Several levels of this path are missing, so the program has to make the whole chain of
    // folders and not just the last one.
    const QString folder = dir.path() + QStringLiteral("/not/yet/sheets");
    const Run r = run({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--motionsheets"), folder});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    QStringList expected;
    // Two digits with a leading zero give 00.png to 23.png. With the four named sheets that makes
    // 28 files, and the comparison allows neither a missing nor an additional one.
    for (int category = 0; category < 24; ++category)
        expected << QStringLiteral("%1.png").arg(category, 2, 10, QLatin1Char('0'));
    expected << QStringLiteral("barcharts.png") << QStringLiteral("bounce.png") << QStringLiteral("london.png")
             << QStringLiteral("news-upright.png");
    // Puts the numbered and the named sheets into one order by name, to match the listing, which
    // is sorted by name as well.
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    // Five columns of 384 x (216 + 28) cells; the strips have five moments a row.
    const QImage first(folder + QStringLiteral("/00.png"));
    QCOMPARE(first.width(), 5 * 384);
    // Each row of cells is 244 pixels high, so three rows give 732. Only whole rows are asked for,
    // which leaves the number of entries in the category open.
    QCOMPARE(first.height() % (216 + 28), 0);
    // Needed beside the remainder check, because 0 % 244 is 0 as well and a height of nought would
    // pass it.
    QVERIFY(first.height() > 0);
    const QImage upright(folder + QStringLiteral("/news-upright.png"));
    // The upright cells are 270 x 480 with the same strip of 28 pixels, so this sheet is a single
    // row of 508 pixels and its width a multiple of 270.
    QCOMPARE(upright.height(), 480 + 28);
    QCOMPARE(upright.width() % 270, 0);
    QCOMPARE(QImage(folder + QStringLiteral("/bounce.png")).width(), 5 * 384);
}

void TstEditorProgram::updateCheck_data()
{
    QTest::addColumn<QString>("feedKind");
    QTest::addColumn<bool>("overHttp"); // served by the tests' web server on loopback, else files
    // The rows tie the exit codes to the outcomes: 0 for up to date or ready, 3 for updates off, 4
    // for a feed that is missing or not accepted, and 5 for a download that failed.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty variable") << "none" << false << 3 << "updates: off";
    QTest::newRow("plain http elsewhere") << "http-elsewhere" << false << 3 << "updates: off";
    QTest::newRow("unsigned") << "unsigned" << false << 4 << "not reached";
    QTest::newRow("wrong signer") << "stranger" << false << 4 << "not reached";
    QTest::newRow("missing feed") << "missing" << false << 4 << "not reached";
    QTest::newRow("same version") << "same" << false << 0 << "up to date: 0.2.0";
    // The %1 is the path of the saved installer. It lies in a temporary folder that does not exist
    // yet when the rows are made, so the test fills it in later.
    QTest::newRow("newer, matching") << "newer" << false << 0 << "ready: 0.3.0 (Faster export.) %1";
    QTest::newRow("unreachable, then newer") << "second" << false << 0 << "ready: 0.3.0 (Faster export.) %1";
    QTest::newRow("newer, wrong checksum") << "badsum" << false << 5 << "download failed: 0.3.0";
    QTest::newRow("web: same version") << "same" << true << 0 << "up to date: 0.2.0";
    QTest::newRow("web: newer, matching") << "newer" << true << 0 << "ready: 0.3.0 (Faster export.) %1";
    QTest::newRow("web: feed not found") << "missing" << true << 4 << "not reached";
    // The feed itself arrives whole and is accepted; only the installer's download breaks off.
    // That is why this row expects 5 and not 4.
    QTest::newRow("web: download cut short") << "cut" << true << 5 << "download failed: 0.3.0";
}

void TstEditorProgram::updateCheck()
{
    QFETCH(QString, feedKind);
    QFETCH(bool, overHttp);
    QFETCH(int, code);
    QFETCH(QString, line);
    // Signs with the key the tested program is built to accept. The signer must stay valid for the
    // whole test, or the matching rows would fail for the wrong reason.
    const testsupport::EcdsaTestSigner signer(testsupport::updateTestKeyPem());
    QVERIFY(signer.isValid());
    testsupport::TempDataDir dir;
    // Where the feed and the installer are served from, and their addresses.
    QString servedDir = dir.path();
    // Turns a file name into the address the program is given. It begins as a file address and is
    // replaced below for the web rows, so the code after it need not know which kind is in use.
    std::function<QString(const QString &)> address = [&servedDir](const QString &name) {
        return QUrl::fromLocalFile(QDir(servedDir).filePath(name)).toString();
    };
    if (overHttp) {
        const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
        const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
        if (root.isEmpty() || port.isEmpty())
            QSKIP("needs the tests' web server (scripts/test starts it)");
        // A fresh name for each row keeps the rows, and other tests using the same server, from
        // seeing one another's files.
        const QString folder = QUuid::createUuid().toString(QUuid::Id128);
        servedDir = root + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(servedDir));
        address = [port, folder](const QString &name) {
            return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(port, folder, name);
        };
    }
    // A failed check returns from the test at once, so the clean-up cannot stand at its end. It is
    // needed only for the web rows, whose folder lies under the server's root; the file rows serve
    // from the temporary folder.
    const auto removeServed = qScopeGuard([&] {
        if (overHttp)
            QDir(servedDir).removeRecursively();
    });
    const QString data = dir.subdir(QStringLiteral("data"));
    const QString updates = data + QStringLiteral("/updates");
    // The served installer is a small script that creates this file when it is run. Its absence at
    // the end shows that the check downloaded the installer without starting it.
    const QString marker = dir.filePath(QStringLiteral("installer-ran"));
    const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
    // Served under a name unlike the one it is saved under, so the saved name cannot simply be
    // taken from the address. It is expected to carry the version: JORV-Editor-0.3.0-Setup.
    QVERIFY(writeFile(QDir(servedDir).filePath(QStringLiteral("served-setup")), installer));
    // Leftovers: an old installer of ours goes, a file of the user's stays.
    QDir().mkpath(updates);
    QVERIFY(writeFile(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup"), "old"));
    QVERIFY(writeFile(updates + QStringLiteral("/readme.txt"), "mine"));

    QJsonObject p;
    p.insert(QStringLiteral("product"), QStringLiteral("JORV Editor"));
    // 0.2.0 is the running program's own version, so only that row has nothing newer to offer. The
    // other rows announce 0.3.0, also where the feed is going to be refused.
    p.insert(QStringLiteral("version"), feedKind == QLatin1String("same") ? QStringLiteral("0.2.0") : QStringLiteral("0.3.0"));
    QString installerAddress = address(QStringLiteral("served-setup"));
    // The server closes the connection half-way through what it serves under "die".
    if (feedKind == QLatin1String("cut"))
        installerAddress.replace(QStringLiteral("/127.0.0.1:%1/").arg(qEnvironmentVariable("JORV_TEST_HTTP_PORT")),
                                 QStringLiteral("/127.0.0.1:%1/die/").arg(qEnvironmentVariable("JORV_TEST_HTTP_PORT")));
    p.insert(QStringLiteral("url"), installerAddress);
    p.insert(QStringLiteral("notes"), QStringLiteral("Faster export."));
    // For the wrong checksum the digest is that of other bytes, while the size given below stays
    // that of the real installer. Only the checksum can then give the download away.
    const QByteArray digest = QCryptographicHash::hash(feedKind == QLatin1String("badsum") ? QByteArray("x") : installer,
                                                       QCryptographicHash::Sha256).toHex();
    // Written in capitals, whereas toHex() yields small letters. The matching rows therefore pass
    // only if the program compares the two without regard to case.
    p.insert(QStringLiteral("sha256"), QString::fromLatin1(digest.toUpper()));
    p.insert(QStringLiteral("size"), installer.size());
    QByteArray feed = signer.signedFeed(p);
    // The same payload in Base64, but with no signature beside it. The program must treat this
    // like a feed it could not reach.
    if (feedKind == QLatin1String("unsigned"))
        feed = "{\"payload\":\"" + QJsonDocument(p).toJson(QJsonDocument::Compact).toBase64() + "\"}";
    // Properly signed, but by a signer that was not given the test key. It shows that a signature
    // is not enough unless it comes from the expected key.
    if (feedKind == QLatin1String("stranger"))
        feed = testsupport::EcdsaTestSigner().signedFeed(p);
    QVERIFY(writeFile(QDir(servedDir).filePath(QStringLiteral("feed.json")), feed));
    QString feedText = address(QStringLiteral("feed.json"));
    // The variable is then set but empty, which must turn updates off.
    if (feedKind == QLatin1String("none"))
        feedText.clear();
    else if (feedKind == QLatin1String("http-elsewhere"))
        feedText = QStringLiteral("http://updates.example/feed.json");
    else if (feedKind == QLatin1String("missing"))
        feedText = address(QStringLiteral("nothing.json"));
    else if (feedKind == QLatin1String("second"))
        feedText = address(QStringLiteral("nothing.json")) + QLatin1Char('|') + feedText;

    const Run r = run({QStringLiteral("--update-check"), QStringLiteral("--data-dir"), data},
                      {{QStringLiteral("JORV_EDITOR_UPDATE_FEED"), feedText}});
    const QString installerPath = updates + QStringLiteral("/JORV-Editor-0.3.0-Setup");
    QCOMPARE(r.code, code);
    // Only the ready lines hold the place marker. Calling arg() on the others would give a warning
    // about a missing marker.
    if (line.contains(QLatin1String("%1")))
        line = line.arg(installerPath);
    QCOMPARE(r.out, line + QLatin1Char('\n'));
    QVERIFY(QFile::exists(updates + QStringLiteral("/readme.txt")));
    if (line.startsWith(QLatin1String("ready"))) {
        QFile f(installerPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), installer);
        QVERIFY(!QFile::exists(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup")));
    } else {
        // After a failure nothing may be left under the installer's final name, nor under the
        // .part name, where half a download could be taken for something usable.
        QVERIFY(!QFile::exists(installerPath));
        QVERIFY(!QFile::exists(installerPath + QStringLiteral(".part")));
    }
    // Old installers are also cleared when there is nothing newer. For the rows where the feed was
    // off or not reached, the test leaves open what becomes of the old one.
    if (feedKind == QLatin1String("same"))
        QVERIFY(!QFile::exists(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup")));
    // A process started just before the program ended could still be on its way to creating the
    // marker, so it gets a moment before the marker is looked for.
    QTest::qWait(200);
    QVERIFY2(!QFile::exists(marker), "the installer must never be started by the check");
}

void TstEditorProgram::keyTest_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("no own keys") << QByteArray("language=ru\n");
    // The user's own key for a command the check rebinds.
    QTest::newRow("own save key") << QByteArray("language=ru\n\n[keyboard]\nsave=F5\ntoolBlade=\n");
}

void TstEditorProgram::keyTest()
{
    QFETCH(QByteArray, ini);
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("editor.ini"));
    QVERIFY(writeFile(path, ini));
    // The second pass starts from whatever the first left in the data folder, so a key check that
    // spoilt its own next run would be caught.
    for (int pass = 0; pass < 2; ++pass) {
        const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), dir.path()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("keyboard: all ok\n"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte by byte, so a file with the same settings in another order or layout would
        // not pass. The key check has to put back exactly what it found.
        QCOMPARE(f.readAll(), ini);
    }
}

void TstEditorProgram::keyTestLeavesAnUnreadableFileAlone()
{
    testsupport::TempDataDir dir;
    // A folder in the settings file's place cannot be read as one.
    const QString ini = dir.subdir(QStringLiteral("editor.ini"));
    // Gives the folder some content, so that the end of the test can tell an untouched folder from
    // one that was removed and made anew.
    QVERIFY(writeFile(ini + QStringLiteral("/inside"), "kept\n"));
    const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), dir.path()});
    QCOMPARE(r.code, 1);
    // The complete output: the key check stops at this one failure and does not try the keys
    // without settings it could restore.
    QCOMPARE(r.out, QStringLiteral("FAIL the settings file cannot be read, so it was left untouched\nkeyboard: 1 failed\n"));
    QVERIFY(QFileInfo(ini).isDir());
    QVERIFY(QFile::exists(ini + QStringLiteral("/inside")));
}

void TstEditorProgram::grabWritesPicture_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QSize>("dialog"); // the dialog picture's size; empty: any; invalid: none
    // The three kinds of size follow QSize: (-1, -1) is not valid and means no dialog picture, (0,
    // 0) is valid but empty and accepts whatever size comes, and a real size has to match exactly.
    QTest::newRow("grab") << QStringList() << QSize(-1, -1);
    // Without a project the queue check is passed over and the window starts.
    QTest::newRow("queuetest without a project")
        << QStringList{QStringLiteral("--queuetest"), QStringLiteral("q")} << QSize(-1, -1);
    // The modal dialogs are pictured open, and the exit leaves them unaccepted.
    QTest::newRow("keyboard") << QStringList{"--select", "keyboard"} << QSize(0, 0);
    QTest::newRow("performance") << QStringList{"--select", "performance"} << QSize(0, 0);
    // The programme template dialog is pictured open; the project stays as it was.
    QTest::newRow("template -1") << QStringList{"--select", "template:-1"} << QSize(0, 0);
    // The splash at twice its size under the dialog's name.
    QTest::newRow("splash") << QStringList{"--select", "splash"} << QSize(1200, 680);
    QTest::newRow("mixer page strip 2") << QStringList{"--select", "mixerpage:2"} << QSize(-1, -1);
    QTest::newRow("colour page") << QStringList{"--select", "colour5", "--at", "12"} << QSize(-1, -1);
    QTest::newRow("transitions filtered") << QStringList{"--select", "transitions:7:light leak"} << QSize(-1, -1);
    QTest::newRow("library folder") << QStringList{"--select", "library:tgroup:news:3"} << QSize(-1, -1);
    // The export dialog opens on any timeline, for a film named "Demo".
    QTest::newRow("demo export") << QStringList{"--select", "export:yt-1080:1"} << QSize(0, 0);
}

void TstEditorProgram::grabWritesPicture()
{
    QFETCH(QStringList, extra);
    QFETCH(QSize, dialog);
    testsupport::TempDataDir dir;
    // The program puts a dialog's picture beside the main one under a name derived from it:
    // shot.png leads to shot-dialog.png.
    const QString dialogShot = dir.filePath(QStringLiteral("shot-dialog.png"));
    grab(dir, extra);
    if (QTest::currentTestFailed())
        return;
    const QImage dialogImage(dialogShot);
    // Loading a file that does not exist gives a null image, so this one test covers the missing
    // picture without asking for the file separately.
    if (!dialog.isValid()) {
        QVERIFY2(dialogImage.isNull(), "a dialog picture was written");
    } else {
        QVERIFY2(!dialogImage.isNull(), "no dialog picture");
        if (!dialog.isEmpty())
            QCOMPARE(dialogImage.size(), dialog);
    }
    // Nothing a dialog would save is saved.
    QSettings ini(dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    // Two looks at the settings: first for a key at the top level with keyboard in its name, then
    // for keys inside the keyboard group. An absent settings file counts as empty and passes both.
    QVERIFY(ini.childKeys().filter(QStringLiteral("keyboard")).isEmpty());
    ini.beginGroup(QStringLiteral("keyboard"));
    QVERIFY(ini.childKeys().isEmpty());
}

void TstEditorProgram::grabOnAProject_data()
{
    // The clip's id is known only once the project has been built, so the rows cannot state it
    // themselves.
    QTest::addColumn<QString>("select"); // %1 stands for the clip's id
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("plugin");
    QTest::newRow("demo export, page 2") << "export:yt-1080:2" << true << false;
    QTest::newRow("clip transition") << "transition:%1" << true << false;
    QTest::newRow("master plug-in") << "plugin" << false << true;
    QTest::newRow("flex lattice") << "flex:%1" << false << false;
    QTest::newRow("vfx tools") << "vfx:%1" << false << false;
    QTest::newRow("graph") << "graph:%1:6:0:1" << false << false;
    QTest::newRow("review") << "review:1" << false << false;
    QTest::newRow("rundown") << "rundown:0" << false << false;
    QTest::newRow("template -1") << "template:-1" << true << false;
}

void TstEditorProgram::grabOnAProject()
{
    QFETCH(QString, select);
    QFETCH(bool, dialog);
    QFETCH(bool, plugin);
    testsupport::TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("grey.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frames = 50;
    QString why;
    QVERIFY2(testsupport::makeVideo(film, spec, &why), qPrintable(why));
    editor::Project p = testsupport::filmProject(film, QSize(320, 180), 50, false);
    const int32_t clip = p.clips.constFirst().id;
    editor::PluginSlot limiter = testsupport::pluginSlot(QStringLiteral("/usr/lib/vst3/Limiter.vst3"),
                                                         QStringLiteral("0123456789ABCDEF"));
    limiter.name = QStringLiteral("Limiter");
    // The plug-in sits on the master, which is what the row that selects "plugin" needs to have
    // something to picture. The other rows carry it too and must not write a plug-in picture.
    p.master.plugins.append(limiter);
    const QString project = dir.filePath(QStringLiteral("grey.jorvedit"));
    QVERIFY(editor::writeProjectFile(project, p, why));
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read after the project has been written and before the editor sees it, as the measure for
    // the comparison at the end.
    const QByteArray before = file.readAll();
    file.close();

    select.replace(QStringLiteral("%1"), QString::number(clip));
    // The project path comes last, as the positional argument that --grab opens.
    grab(dir, {QStringLiteral("--select"), select, project});
    if (QTest::currentTestFailed())
        return;
    // Works in both directions: the picture has to be there where the row says so and must be
    // absent where it does not. The plug-in picture is treated the same way.
    QCOMPARE(!QImage(dir.filePath(QStringLiteral("shot-dialog.png"))).isNull(), dialog);
    QCOMPARE(!QImage(dir.filePath(QStringLiteral("shot-plugin.png"))).isNull(), plugin);
    // What the rows change stays in the window: the file is as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TstEditorProgram::grabThatCannotBeSavedFails()
{
    testsupport::TempDataDir dir;
    // The folder is missing and is not to be made for a picture, unlike the folders of the self
    // tests. The blanks in its name also show that the path arrives and is reported in one piece.
    const QString shot = dir.filePath(QStringLiteral("no such folder/shot.png"));
    const Run r = run({QStringLiteral("--grab"), shot, QStringLiteral("--data-dir"), dir.path()},
                      {{QStringLiteral("JORV_GRAB_SIZE"), QStringLiteral("1280x760")}});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("could not be saved to ") + shot), qPrintable(r.err));
}

void TstEditorProgram::relativeDataDirIsMadeUnderWorkingFolder()
{
    testsupport::TempDataDir dir;
    // The path is relative, so where it ends up depends on the child's working folder, which is
    // set to the temporary folder here. Two levels have to be made, rel and data.
    const Run r = run({QStringLiteral("--keytest"), QStringLiteral("--data-dir"), QStringLiteral("rel/data")}, {},
                      dir.path());
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rel/data"))).isDir());
}

// The test needs no window of its own and so runs without a GUI application; QImage reads the
// pictures without one. Only the child programs create windows, on the offscreen platform.
QTEST_GUILESS_MAIN(TstEditorProgram)
#include "tst_editorprogram.moc"
