// The main window taking the settings dialog's record, its pictures and the
// arguments of a restarted copy.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/settingsdialog.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QImageReader>
#include <QProcess>
#include <QShortcut>
#include <QTest>

#include <memory>

namespace {

// A whole main window on a fresh database in a temporary folder. The member order matters: members
// are destroyed in reverse, so the window goes first, while the database it points to and the two
// lists its handlers write to still exist, and the folder goes last.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    QStringList asked;
    QStringList told;
    std::unique_ptr<MainWindow> w;
    Studio()
    {
        // The database must be open and filled before the window is built on it.
        QVERIFY(db.open(dir.path(), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Red"));
        db.addSource(scene, testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        w = std::make_unique<MainWindow>(&db);
        // Takes the place of the message boxes, which would otherwise wait for a person. Both
        // texts are stored as "title|text", questions in asked and notices in told. A question is
        // answered with false, so the test process is not restarted.
        w->restartArea()->setQuestionHandlers(
            [this](const QString &title, const QString &text) {
                asked << title + QLatin1Char('|') + text;
                return false;
            },
            [this](const QString &title, const QString &text) { told << title + QLatin1Char('|') + text; });
    }
};

} // namespace

// These tests hand a changed BroadcastSettings record to applySettings() and look at what it
// reaches: the stored settings, the engine's canvas, the scene sender, the shortcuts, and the
// question or notice about reopening. The last two tests cover the settings pictures and the pure
// function restartArguments().
class TestSettingsDialogApply : public QObject
{
    Q_OBJECT
private slots:
    void canvasFollowsTheHeight_data();
    void canvasFollowsTheHeight();
    void keysAreBoundFromTheRecord();
    void interfaceChangeAsksOnlyWhenIdle();
    void settingsPagesArePictures();
    void restartKeepsItsOptions_data();
    void restartKeepsItsOptions();
};

void TestSettingsDialogApply::canvasFollowsTheHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QSize>("canvas");
    QTest::newRow("1080") << 1080 << 30 << QSize(1920, 1080);
    QTest::newRow("720 at 60") << 720 << 60 << QSize(1280, 720);
    // The width is the height times 16/9 with the fraction cut off: 1000 gives 1777.7..., so 1777
    // and not 1778.
    QTest::newRow("1000 cut down") << 1000 << 30 << QSize(1777, 1000);
}

void TestSettingsDialogApply::canvasFollowsTheHeight()
{
    QFETCH(int, height);
    QFETCH(int, fps);
    QFETCH(QSize, canvas);
    Studio s;
    // Starting from the window's own record keeps the height and the frame rate as the only
    // differences applied.
    BroadcastSettings next = s.w->settingsArea()->settings();
    next.height = height;
    next.fps = fps;
    const int savesBefore = s.w->settingsArea()->saveCount();
    s.w->restartArea()->applySettings(next);
    // One apply makes exactly one save, however many fields changed.
    QCOMPARE(s.w->settingsArea()->saveCount(), savesBefore + 1);
    QCOMPARE(s.w->engine()->canvas(), canvas);
    // The sender has to follow the engine's canvas, so the two sizes are checked against the same
    // value.
    QCOMPARE(s.w->sceneSender()->size(), canvas);
    QCOMPARE(s.db.setting(QStringLiteral("output/height")).toInt(), height);
    // The same record again asks nothing.
    s.w->restartArea()->applySettings(next);
    QVERIFY(s.asked.isEmpty());
    QVERIFY(s.told.isEmpty());
}

void TestSettingsDialogApply::keysAreBoundFromTheRecord()
{
    Studio s;
    BroadcastSettings next = s.w->settingsArea()->settings();
    // An empty string takes the key away from "cut", while a command that is not in the map, such
    // as "move", keeps its default key M.
    next.shortcuts = {{QStringLiteral("cut"), QString()}, {QStringLiteral("fade"), QStringLiteral("J")}};
    s.w->restartArea()->applySettings(next);
    QVERIFY(s.w->shortcuts()->commandShortcut(QStringLiteral("cut"))->key().isEmpty());
    QCOMPARE(s.w->shortcuts()->commandShortcut(QStringLiteral("fade"))->key(), QKeySequence(Qt::Key_J));
    QCOMPARE(s.w->shortcuts()->commandShortcut(QStringLiteral("move"))->key(), QKeySequence(Qt::Key_M));
    // An empty map brings the defaults back, so "cut" gets Space again. The keys must be bound
    // anew from the whole record, not just for the commands it lists.
    next.shortcuts.clear();
    s.w->restartArea()->applySettings(next);
    QCOMPARE(s.w->shortcuts()->commandShortcut(QStringLiteral("cut"))->key(), QKeySequence(Qt::Key_Space));
}

void TestSettingsDialogApply::interfaceChangeAsksOnlyWhenIdle()
{
    Studio s;
    s.w->sceneState()->selectRow(0);
    BroadcastSettings next = s.w->settingsArea()->settings();
    next.language = QStringLiteral("hy");
    s.w->restartArea()->applySettings(next);
    QCOMPARE(s.asked,
             QStringList{"Interface|The new language and look appear when the program opens again. Reopen "
                         "it now?"});
    QVERIFY(s.told.isEmpty());

    // While recording only a notice comes.
    next.recordFolder = s.dir.subdir(QStringLiteral("rec"));
    next.recordFormat = QStringLiteral("mkv");
    next.recordHeight = 240;
    next.recordKbps = 1000;
    // Stores the record straight through the settings area, so no question comes from this step.
    // The theme changed after it is then the only interface change that the next applySettings()
    // sees.
    s.w->settingsArea()->setSettings(next);
    QVERIFY(s.w->recordings()->startRecording());
    next.theme = QStringLiteral("daylight");
    s.w->restartArea()->applySettings(next);
    // Recording stops before the checks, because a failed QCOMPARE leaves the function at once and
    // would skip the stop.
    s.w->recordings()->stopRecording();
    // The count is still the one from the idle case: while recording, no second question was put.
    QCOMPARE(s.asked.size(), 1);
    QCOMPARE(s.told,
             QStringList{"Interface|The new language and look appear when the program opens again. It "
                         "cannot reopen now, during the broadcast or recording."});
}

void TestSettingsDialogApply::settingsPagesArePictures()
{
    Studio s;
    for (int row = 0; row < 6; ++row) {
        const QPixmap picture = s.w->restartArea()->grabSettingsPage(row);
        // The lower bound is the dialog's minimum size, 1080 by 520, so a page cannot be pictured
        // squeezed below its layout.
        QVERIFY(picture.width() >= 1080);
        QVERIFY(picture.height() >= 520);
    }
    // The dialogs used for the pictures must not stay behind as children of the main window.
    QVERIFY(s.w->findChildren<SettingsDialog *>().isEmpty());
    const QString path = s.dir.filePath(QStringLiteral("settings.png"));
    QString why;
    // One call writes nine pictures: the path itself and eight more, named by putting a part
    // before the suffix. settings.png thus leads to settings.page0.png up to settings.page5.png,
    // settings.console.png and settings.equalizer.png.
    QVERIFY2(s.w->restartArea()->writeSettingsScreenshots(path, &why), qPrintable(why));
    QStringList files{path};
    for (int row = 0; row < 6; ++row)
        files << s.dir.filePath(QStringLiteral("settings.page%1.png").arg(row));
    files << s.dir.filePath(QStringLiteral("settings.console.png"));
    // The equaliser's picture shows a preset's curve, named in its chooser.
    const QString equalizer = s.dir.filePath(QStringLiteral("settings.equalizer.png"));
    files << equalizer;
    QProcess ocr;
    // The test needs the tesseract program on the machine; without it the wait below fails.
    ocr.start(QStringLiteral("tesseract"), {equalizer, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("11")});
    QVERIFY(ocr.waitForFinished(30000));
    // simplified() turns line breaks and runs of spaces into single spaces, so a preset name is
    // found even if it was read with a break between its words.
    const QString read = QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
    QVERIFY2(read.contains(QStringLiteral("Vocal Presence")) && !read.contains(QStringLiteral("Flat")), qPrintable(read));
    for (const QString &file : files) {
        QImageReader reader(file);
        // A missing or unreadable file gives an empty format, so this line also proves that the
        // picture was written.
        QCOMPARE(reader.format(), QByteArray("png"));
        QVERIFY2(reader.size().width() >= 200, qPrintable(file));
    }
    const QString blocked = s.dir.blockedPath(QStringLiteral("x.png"));
    QVERIFY(!s.w->restartArea()->writeSettingsScreenshots(blocked, &why));
    // The error text has to name the path that could not be written.
    QVERIFY(why.contains(blocked));
}

// restartArguments() walks the arguments and keeps the options named in the kept list, each with
// its value. The program name and all other options are dropped, and the result follows the order
// of the arguments rather than that of the list.
void TestSettingsDialogApply::restartKeepsItsOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("expected");
    // With this list "--language L" is dropped, so an old language on the command line does not
    // carry over into the new process. The swap list keeps it and drops the update feed.
    const QStringList language{"--data-dir", "--update-feed"};
    const QStringList swap{"--data-dir", "--language"};
    const QStringList all{"studio", "--data-dir", "D", "--language", "L", "--update-feed", "F"};
    QTest::newRow("language change") << all << language << QStringList{"--data-dir", "D", "--update-feed", "F"};
    QTest::newRow("studio swap") << all << swap << QStringList{"--data-dir", "D", "--language", "L"};
    // "--name=value" is split at the equals sign into two arguments. The space inside the value
    // stays, as arguments are passed on as a list and not as one line of text.
    QTest::newRow("joined form kept") << QStringList{"studio", "--data-dir=/srv/a b", "--screenshot", "x"} << language
                                      << QStringList{"--data-dir", "/srv/a b"};
    QTest::newRow("no options") << QStringList{"studio"} << language << QStringList{};
    QTest::newRow("name last, no value") << QStringList{"studio", "--data-dir"} << language << QStringList{};
    // The first "--data-dir" is taken as the value of "--update-feed" and is not looked at as a
    // name. The second one is then a name with the value E, so all four arguments are kept.
    QTest::newRow("a value is not a name") << QStringList{"studio", "--update-feed", "--data-dir", "--data-dir", "E"}
                                           << language << QStringList{"--update-feed", "--data-dir", "--data-dir", "E"};
    QTest::newRow("case counts") << QStringList{"studio", "--Data-Dir", "D"} << language << QStringList{};
}

void TestSettingsDialogApply::restartKeepsItsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, expected);
    QCOMPARE(restartArguments(arguments, kept), expected);
}

QTEST_MAIN(TestSettingsDialogApply)
#include "tst_settingsdialogapply.moc"
