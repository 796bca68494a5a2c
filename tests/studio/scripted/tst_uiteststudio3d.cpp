// The scripted commands of the 3D studio and the effect packs on a real main
// window: the setup they leave in the selected scene's studio layer, the
// layers they change, what they log and the pictures they write.
#include "studio/scripted/uitestcommands.h"

#include "studio/app/database.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Runs scripted commands of the 3D studio and the effect packs on a window with three scenes, the
// first of which holds a camera layer and, unless left out, a studio layer. The studio's setup is
// JSON text inside that layer, so most checks read the text back from the window's scene state and
// look at one part of it. Other checks look at the log or at a picture in the temporary folder.
// Two further tests cover a scene without a studio layer and which of the command handlers answers
// to a command.
class TestUiTestStudio3D : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void withoutAStudioLayer();
    void answeredByTheThirdHandler();
};

namespace {

struct Studio
{
    // The window is declared after the folder, the database and the context, and so is destroyed
    // before the things it works with.
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> main;
    // Already in place when the constructor's body builds the window, so lines logged from then on
    // can be found.
    testsupport::LogLines log;

    explicit Studio(bool withStudio = true)
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        const qint64 news = db.addScene(QStringLiteral("News"));
        Source camera;
        camera.kind = int(SourceKind::Camera);
        camera.name = QStringLiteral("Anchor");
        camera.path = QStringLiteral("cam0");
        db.addSource(news, camera);
        // The studio layer comes second, behind the camera, which therefore is the layer that the
        // check "first" looks at.
        if (withStudio) {
            Source studio;
            studio.kind = int(SourceKind::Studio3D);
            studio.name = QStringLiteral("Studio");
            // Starts with one filled and one empty member, so a row can show both that a member is
            // replaced and that the others survive.
            studio.text = QStringLiteral("{\"exposure\":1.5,\"court\":\"\"}");
            db.addSource(news, studio);
        }
        // Rows 1 and 2 exist to be pointed at: screens and people refer to scenes by id.
        db.addScene(QStringLiteral("Guest"));
        db.addScene(QStringLiteral("Remote"));
        context.setClock(std::make_shared<ManualClock>());
        // The window receives the database and the context as pointers, so the scenes and the
        // clock are put in before this line.
        main = std::make_unique<MainWindow>(&db, &context);
        main->show();
    }
    void run(const QStringList &commands)
    {
        for (const QString &c : commands) {
            runUiTestCommand(*main, QString(c).replace(QStringLiteral("%d"), dir.path()));
            // Gives the event loop a turn after every command, so that queued work is done before
            // the next one.
            QTest::qWait(1);
        }
    }
    QString rowId(int row) const { return QString::number(main->sceneState()->scenes().value(row).id); }
    QList<Source> layers() const { return main->sceneState()->scenes().value(0).sources; }
    QString setupText() const
    {
        // The first studio layer counts. Without one the text is empty, which then reads as a
        // setup with no members.
        for (const Source &s : layers())
            if (s.kind == int(SourceKind::Studio3D))
                return s.text;
        return {};
    }
    // What a check names: a member of the setup, the screens or people of
    // the setup, the first layer, a logged line, or a picture's size.
    QString state(const QString &check)
    {
        const QJsonObject setup = QJsonDocument::fromJson(setupText().toUtf8()).object();
        // The member is wrapped in an object under "v" so that its JSON type stays visible: the
        // text "tennis" keeps its quotes, the number 1.5 has none. A member that is missing leaves
        // just "{}".
        if (check.startsWith(QLatin1String("member:")))
            return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), setup.value(check.mid(7))}})
                                         .toJson(QJsonDocument::Compact));
        // Screens and people are taken from the setup as the studio's own reader understands it,
        // not from the raw JSON, so the commands must write what that reader accepts.
        const Studio3D::Setup read = Studio3D::readSetup(setupText());
        if (check == QLatin1String("screens")) {
            QStringList out;
            for (auto it = read.screens.begin(); it != read.screens.end(); ++it)
                out.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
            return out.join(QLatin1Char(','));
        }
        if (check == QLatin1String("people")) {
            QStringList out;
            for (qint64 id : read.peopleScenes)
                out.append(QString::number(id));
            return out.join(QLatin1Char(','));
        }
        if (check == QLatin1String("first")) {
            const Source s = layers().value(0);
            return QStringLiteral("%1|%2").arg(s.kind).arg(s.path);
        }
        if (check.startsWith(QLatin1String("log:"))) {
            // Only the start of a line is compared, so changing parts such as a duration can
            // follow.
            for (const QString &line : log.taken())
                if (line.startsWith(check.mid(4)))
                    return QStringLiteral("logged");
            return QStringLiteral("not logged");
        }
        // Any other name is a picture file; one that is missing and one that cannot be decoded
        // give the same answer.
        const QImage picture(dir.filePath(check));
        return picture.isNull() ? QStringLiteral("(no picture)")
                                : QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    }
};

} // namespace

void TestUiTestStudio3D::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected"); // "%1", "%2": the ids of rows 1 and 2
    // The command takes single quotes for double ones, and what is stored is proper JSON.
    QTest::newRow("s3dset quotes") << QStringList{"s3dset={'court':'tennis'}"} << "member:court"
                                   << "{\"v\":\"tennis\"}";
    // The given members are merged into the setup: exposure keeps its 1.5 though only court was
    // sent.
    QTest::newRow("s3dset keeps the others") << QStringList{"s3dset={'court':'tennis'}"} << "member:exposure"
                                             << "{\"v\":1.5}";
    QTest::newRow("s3dset replaces") << QStringList{"s3dset={'exposure':2,'blur':0.1}"} << "member:exposure"
                                     << "{\"v\":2}";
    // Text that is no JSON object must leave the setup as it was.
    QTest::newRow("s3dset no object") << QStringList{"s3dset=nothing"} << "member:exposure" << "{\"v\":1.5}";
    // The command names a row, the setup keeps the id of that row's scene. Row 7 does not exist,
    // so in the next row no screen is entered.
    QTest::newRow("s3dscreen") << QStringList{"s3dscreen=wall,1"} << "screens" << "wall=%1";
    QTest::newRow("s3dscreen no row") << QStringList{"s3dscreen=wall,7"} << "screens" << "";
    // Setting place 2 of an empty list makes it three long: the places before it are filled with 0
    // and "none" is stored as -1.
    QTest::newRow("people lengthened") << QStringList{"s3dcam=people,2,none"} << "people" << "0,0,-1";
    // A negative row counts from the end, so -1 is row 2, the last of the three scenes.
    QTest::newRow("people from the end") << QStringList{"s3dcam=people,0,-1"} << "people" << "%2";
    // Tells the two apart: "none" gives -1, while a row that does not exist gives 0.
    QTest::newRow("people no row") << QStringList{"s3dcam=people,0,none", "s3dcam=people,1,9"} << "people" << "-1,0";
    // The person takes the place of the camera in the first layer, which changes both its kind and
    // its path.
    QTest::newRow("s3dperson") << QStringList{"s3dperson=/media/anchor.mp4"} << "first" << "6|/media/anchor.mp4";
    QTest::newRow("packadd refused") << QStringList{"packadd=%d/none.pack"} << "log:test: Effect pack added: refused"
                                     << "logged";
    // The size is that of the full picture; the number after the comma does not change it.
    QTest::newRow("s3dpic") << QStringList{"s3dpic=%d/p.png,40"} << "p.png" << "1920x1080";
    QTest::newRow("s3dpic logged") << QStringList{"s3dpic=%d/p.png,40"} << "log:test: 3D picture drawn in "
                                   << "logged";
    QTest::newRow("s3dpic unknown suffix") << QStringList{"s3dpic=%d/p.what,0"} << "p.what" << "(no picture)";
    QTest::newRow("packwin") << QStringList{"packwin=%d/packs.png"} << "packs.png" << "*";
}

void TestUiTestStudio3D::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    const QString state = s.state(check);
    // A star asks only for a readable picture, of whatever size. Otherwise the marks are replaced
    // by the ids of rows 1 and 2, which exist only once the studio has been built.
    if (expected == QLatin1String("*"))
        QVERIFY2(state != QLatin1String("(no picture)"), qPrintable(state));
    else
        QCOMPARE(state, QString(expected).replace(QStringLiteral("%1"), s.rowId(1)).replace(QStringLiteral("%2"),
                                                                                             s.rowId(2)));
}

void TestUiTestStudio3D::withoutAStudioLayer()
{
    // Without a studio layer the commands must neither add one nor write into the camera, so there
    // is still one layer, of the same kind, at the end.
    Studio s(false);
    s.run({QStringLiteral("s3dset={'court':'tennis'}"), QStringLiteral("s3dscreen=wall,1"),
           QStringLiteral("s3dcam=people,0,none")});
    QCOMPARE(s.layers().size(), 1);
    QCOMPARE(s.layers().value(0).kind, int(SourceKind::Camera));
}

void TestUiTestStudio3D::answeredByTheThirdHandler()
{
    Studio s;
    // All four are incomplete or point at nothing, yet count as answered: true means that the
    // handler knows the command, not that it changed something.
    for (const char *command : {"s3dset=", "s3dcam=screen,wall,0,/a,b/c.png", "s3dmove=nothing", "packapply=9"}) {
        // The second handler must decline them, or the third would not be the one to answer.
        QVERIFY(!runUiTestCommand2(*s.main, QString::fromLatin1(command)));
        QVERIFY2(runUiTestCommand3(*s.main, QString::fromLatin1(command)), command);
    }
    // A name the third handler does not know gives false, so the result does tell known commands
    // from unknown ones.
    QVERIFY(!runUiTestCommand3(*s.main, QStringLiteral("s3dhide2")));
}

QTEST_MAIN(TestUiTestStudio3D)
#include "tst_uiteststudio3d.moc"
