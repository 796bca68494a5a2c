// The scripted commands of the cameras on a real main window: the layers they
// add, the pictures and reports they write, what reaches the control window
// and the virtual camera, and which handler answers them.
#include "studio/scripted/uitestcommands.h"

#include "studio/app/database.h"
#include "studio/engine/virtualcamera.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QTest>

// The first test runs commands and compares what they left behind; the second asks two handlers
// directly whether they answer a command.
class TestUiTestCameras : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void chainedHandlers_data();
    void chainedHandlers();
};

namespace {

// A main window with two scenes on a temporary database. The window is created in the
// constructor's body, when all members exist, so the log is already there while it is built.
// Destruction runs in reverse, so the window goes before the context and database it uses.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> main;
    testsupport::LogLines log;

    Studio()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        const qint64 one = db.addScene(QStringLiteral("One"));
        // The first scene starts with one plain color layer. Counts and reports below include it,
        // so a scene to which nothing was added has 1 layer.
        Source red;
        red.kind = int(SourceKind::SolidColor);
        red.name = QStringLiteral("red");
        red.color = Qt::red;
        db.addSource(one, red);
        db.addScene(QStringLiteral("Two"));
        context.setClock(std::make_shared<ManualClock>());
        main = std::make_unique<MainWindow>(&db, &context);
        // A fixed list replaces the machine's own cameras, so results do not depend on the
        // hardware. The default stands second, which shows whether a command picks the default or
        // merely the first.
        main->content()->setVideoInputLister([] {
            return QList<ContentArea::VideoInputEntry>{{QStringLiteral("cam1"), QStringLiteral("One"), false},
                                                       {QStringLiteral("cam0"), QStringLiteral("Default"), true}};
        });
        main->show();
    }
    void run(const QStringList &commands)
    {
        for (const QString &c : commands) {
            runUiTestCommand(*main, QString(c).replace(QStringLiteral("%d"), dir.path()));
            // Lets the event loop turn between commands, so work one of them has queued can run
            // before the next.
            QTest::qWait(1);
        }
    }
    qint64 sceneId(int row) const { return main->sceneState()->scenes().value(row).id; }
    // What a check names: the first scene's top layer, a log line's presence,
    // the virtual camera's flag on a scene, or a file (lines, or a picture's size).
    QString state(const QString &check)
    {
        if (check == QLatin1String("top")) {
            // The last layer in the list is the top one. On an empty list the index is -1 and
            // value() returns a default layer instead of failing.
            const QList<Source> layers = main->sceneState()->scenes().value(0).sources;
            const Source last = layers.value(layers.size() - 1);
            return QStringLiteral("%1|%2|%3").arg(last.name).arg(last.kind).arg(last.path);
        }
        if (check == QLatin1String("layers"))
            return QString::number(main->sceneState()->scenes().value(0).sources.size());
        if (check.startsWith(QLatin1String("log:")))
            return log.taken().contains(check.mid(4)) ? QStringLiteral("logged") : QStringLiteral("not logged");
        if (check == QLatin1String("onlySet"))
            return QString::number(main->cameras()->virtualCamera()->onlySetMoves(sceneId(0)));
        const QString path = dir.filePath(check);
        // What is left is a file in the temporary folder, and a missing one has a text of its own,
        // which the "not yet" and "unwritable" rows rely on.
        if (!QFile::exists(path))
            return QStringLiteral("(no file)");
        // Tries the file as a picture first; if it cannot be decoded it is read as text.
        const QImage picture(path);
        if (!picture.isNull())
            return QStringLiteral("picture");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Line breaks become slashes, so a report fits on one line: "One|red||-1/" is a single
        // line with its line break.
        return QString::fromUtf8(f.readAll()).replace(QLatin1Char('\n'), QLatin1Char('/'));
    }
};

} // namespace

// An expected text that begins with "*" is compared with the end of the state only; the others
// must match in full.
void TestUiTestCameras::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected"); // "%1" is the first scene's id
    // The camera flagged as default is taken, although it is not the first in the list.
    QTest::newRow("addcam") << QStringList{"addcam"} << 0 << "top" << "Camera|4|cam0";
    // The layer is named after the file without its last suffix: "clip.one.mp4" gives "clip.one".
    QTest::newRow("addvideo") << QStringList{"addvideo=/media/clip.one.mp4"} << 0 << "top"
                              << "clip.one|6|/media/clip.one.mp4";
    QTest::newRow("addvideo path with commas") << QStringList{"addvideo=/media/a,b.mp4"} << 0 << "top"
                                               << "a,b|6|/media/a,b.mp4";
    // With the name left empty, the layer is called after the host.
    QTest::newRow("serveradd SRT") << QStringList{"serveradd=SRT|127.0.0.1|9000||||"} << 0 << "top"
                                   << "IP camera 127.0.0.1|7|srt://127.0.0.1:9000?mode=caller";
    // The passphrase is percent-encoded, so its space becomes %20, and a key length is added along
    // with it.
    QTest::newRow("serveradd SRT passphrase") << QStringList{"serveradd=SRT|127.0.0.1|9000|||secret 1|Desk"} << 0
                                              << "top"
                                              << "Desk|7|srt://127.0.0.1:9000?mode=caller&passphrase=secret%201"
                                                 "&pbkeylen=16";
    // Without a path the address ends in "live".
    QTest::newRow("serveradd RTMP without a path") << QStringList{"serveradd=RTMP|10.0.0.5|1935||||Stage"} << 0
                                                   << "top" << "Stage|7|rtmp://10.0.0.5:1935/live";
    // Without a host nothing is added, so only the red layer is counted.
    QTest::newRow("serveradd without a host") << QStringList{"serveradd=SRT||9000"} << 0 << "layers" << "1";
    QTest::newRow("srcreport never a picture") << QStringList{"srcreport=%d/s.txt"} << 0 << "s.txt" << "One|red||-1/";
    // One line per layer, in the order of the layers; the new video follows the red one.
    QTest::newRow("srcreport every scene") << QStringList{"addvideo=/v/x.mp4", "srcreport=%d/s.txt"} << 0 << "s.txt"
                                           << "One|red||-1/One|x|/v/x.mp4|-1/";
    QTest::newRow("srcreport unwritable") << QStringList{"srcreport=%d/no/s.txt"} << 0 << "no/s.txt" << "(no file)";
    // The commas after "ctl=" turn into spaces before the control window gets the text. Only the
    // end of its answer is compared.
    QTest::newRow("ctl commas to spaces") << QStringList{"ctl=report,%d/ctl.txt"} << 0 << "ctl.txt"
                                          << "*hid /switcher connected=0 program=-1 preview=-1 error=/";
    // Only the first comma separates, so the file's name may hold one.
    QTest::newRow("ctlpic") << QStringList{"ctlpic=0,%d/c,1.png"} << 0 << "c,1.png" << "picture";
    // The picture is written after a delay; this row waits for it and the next one shows that it
    // is not there at once.
    QTest::newRow("srctab") << QStringList{"srctab=5,%d/t.png"} << 600 << "t.png" << "picture";
    QTest::newRow("srctab not yet") << QStringList{"srctab=5,%d/t.png"} << 0 << "t.png" << "(no file)";
    QTest::newRow("srcpic") << QStringList{"srcpic=%d/p.png"} << 600 << "p.png" << "picture";
    QTest::newRow("serverwin") << QStringList{"serverwin=%d/sw.png"} << 0 << "sw.png" << "picture";
    QTest::newRow("vcamwin") << QStringList{"vcamwin=%d/v.png"} << 0 << "v.png" << "picture";
    // The report gives the first scene's id twice and then two positions, both at zoom 1 in the
    // middle. "air=0" comes first to put that scene on air.
    QTest::newRow("vcamreport") << QStringList{"air=0", "vcamreport=%d/v.txt"} << 0 << "v.txt"
                                << "%1|%1|1.000,0.5000,0.5000|1.000,0.5000,0.5000";
    // Without a value the zoom goes to its full 4.000, while the next row's 0 brings 1.000.
    QTest::newRow("vcam zoom at full") << QStringList{"air=0", "vcam=vcam.zoom", "vcamreport=%d/v.txt"} << 0
                                       << "v.txt" << "*|4.000,0.5000,0.5000";
    QTest::newRow("vcam zoom by value") << QStringList{"air=0", "vcam=vcam.zoom,0", "vcamreport=%d/v.txt"} << 0
                                        << "v.txt" << "*|1.000,0.5000,0.5000";
    QTest::newRow("vcamset") << QStringList{"air=0", "vcamset=1"} << 0 << "onlySet" << "1";
    // Switched on first, so the 0 shows that "yes" turned the flag off and did not count as a 1.
    QTest::newRow("vcamset off") << QStringList{"air=0", "vcamset=1", "vcamset=yes"} << 0 << "onlySet" << "0";
}

void TestUiTestCameras::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString state = s.state(check);
    // The id is known only after the studio has stored its scenes, so the placeholder is filled in
    // here and not in the table.
    expected = expected.replace(QStringLiteral("%1"), QString::number(s.sceneId(0)));
    if (expected.startsWith(QLatin1Char('*')))
        QVERIFY2(state.endsWith(expected.mid(1)), qPrintable(state));
    else
        QCOMPARE(state, expected);
}

// The two flags say whether the second and the third handler answer the command. "vcamopen2" shows
// that the name has to match as a whole: neither handler takes it.
void TestUiTestCameras::chainedHandlers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("third");
    QTest::newRow("camerascan") << "camerascan" << true << false;
    QTest::newRow("srcreport") << "srcreport=" << false << true;
    QTest::newRow("vcamopen") << "vcamopen" << false << true;
    QTest::newRow("vcamopen and more") << "vcamopen2" << false << false;
    QTest::newRow("addcam") << "addcam" << false << true;
    QTest::newRow("recvkey") << "recvkey=abc" << false << true;
}

void TestUiTestCameras::chainedHandlers()
{
    QFETCH(QString, command);
    QFETCH(bool, second);
    QFETCH(bool, third);
    Studio s;
    // Both handlers are called on the same studio whatever the first one answers, so a command
    // claimed by both would be noticed.
    QCOMPARE(runUiTestCommand2(*s.main, command), second);
    QCOMPARE(runUiTestCommand3(*s.main, command), third);
}

QTEST_MAIN(TestUiTestCameras)
#include "tst_uitestcameras.moc"
