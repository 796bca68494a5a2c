// The web remote's area on its own: a manual clock and stub host callbacks
// that record what the remote asks of the studio.
#include "studio/ui/links/remotearea.h"

#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// Runs a RemoteArea without the studio: time comes from a manual clock, the second service is
// null, and callbacks that would act on the studio add a line to calls. A test sends an action and
// compares both the answer and these lines.
struct Area
{
    StudioContext context;
    // Shared with the context: the test moves the clock forward and the area sees the new time, so
    // no test has to sleep through an interval.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    // Ids start at 1 but rows at 0. The preview and program actions carry the row, so index 1
    // means Street, whose id is 2.
    QList<Scene> scenes{Scene{.id = 1, .name = QStringLiteral("Studio")},
                        Scene{.id = 2, .name = QStringLiteral("Street")}};
    // Both maps stay empty, so the key action finds nothing under any id. They are members because
    // the host hands them out by reference.
    QHash<QString, QShortcut *> shortcuts;
    QHash<QString, QAbstractButton *> buttons;
    QList<Macro> macros{Macro{.name = QStringLiteral("Open")}};
    QStringList calls;
    std::unique_ptr<RemoteArea> area;

    Area()
    {
        // The clock is set before the area is built, so the area works on manual time from its
        // start.
        context.setClock(clock);
        RemoteArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.selectRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("air %1").arg(row); };
        host.commandShortcuts = [this]() -> const QHash<QString, QShortcut *> & { return shortcuts; };
        host.commandButtons = [this]() -> const QHash<QString, QAbstractButton *> & { return buttons; };
        // Writes an answer even when it returns false. The "nothing" row thereby checks that the
        // area ignores the answer of a refused action: "dance" gives "unknown-action", not "cg".
        host.runToolWindowAction = [](const QString &action, const QJsonObject &, QString *answer) {
            *answer = QStringLiteral("cg");
            return action.startsWith(QLatin1String("cg."));
        };
        host.screenKeys = [] { return QList<QPushButton *>{}; };
        host.workspaceWindow = [] { return nullptr; };
        host.macros = [this] { return macros; };
        host.macroRunning = [](int) { return false; };
        host.runMacro = [this](int index) { calls << QStringLiteral("macro %1").arg(index); };
        host.stopMacros = [this] { calls << QStringLiteral("stop"); };
        area = std::make_unique<RemoteArea>(RemoteArea::Services{&context, nullptr}, std::move(host));
    }
};

} // namespace

class TestRemoteArea : public QObject
{
    Q_OBJECT
private slots:
    void actionsReachTheStudio_data();
    void actionsReachTheStudio();
    void newsroomActionsNeedTheNewsroom();
    void picturesOnlyWhileADeviceWatches();
    void picturesFollowProgramWhileThePoolIsBusy();
};

void TestRemoteArea::actionsReachTheStudio_data()
{
    // An empty answer means the action was carried out. The calls column shows that a refused
    // action also left the studio alone.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("preview") << "preview" << QJsonObject{{"index", 1}} << QString() << QStringList{"preview 1"};
    QTest::newRow("program") << "program" << QJsonObject{{"index", 0}} << QString() << QStringList{"air 0"};
    // There are two scenes, rows 0 and 1, so 2 is the first index past the end.
    QTest::newRow("beyond the scenes") << "program" << QJsonObject{{"index", 2}} << "bad-scene" << QStringList{};
    QTest::newRow("unknown key") << "key" << QJsonObject{{"id", "cut"}} << "unknown-key" << QStringList{};
    QTest::newRow("a tool window's") << "cg.take" << QJsonObject{} << "cg" << QStringList{};
    // The id is the letter m and the macro's index, so "m0" runs macro 0.
    QTest::newRow("macro part") << "part" << QJsonObject{{"section", "macros"}, {"id", "m0"}} << QString()
                                << QStringList{"macro 0"};
    QTest::newRow("stop part") << "part" << QJsonObject{{"section", "macros"}, {"id", "stop"}} << QString()
                               << QStringList{"stop"};
    QTest::newRow("no such part") << "part" << QJsonObject{{"section", "weather"}} << "unknown-part" << QStringList{};
    QTest::newRow("nothing") << "dance" << QJsonObject{} << "unknown-action" << QStringList{};
}

void TestRemoteArea::actionsReachTheStudio()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, request);
    QFETCH(QString, answer);
    QFETCH(QStringList, calls);
    // Built anew for each row, so calls holds only what this action did.
    Area a;
    QCOMPARE(a.area->runRemoteAction(action, request), answer);
    QCOMPARE(a.calls, calls);
}

void TestRemoteArea::newsroomActionsNeedTheNewsroom()
{
    Area a;
    QCOMPARE(a.area->runRemoteAction(QStringLiteral("nr.take"), {}), QStringLiteral("unavailable"));
    a.area->setNewsroomRemote({[](const QString &by, const QString &action, const QJsonObject &) -> QString {
                                   return by + QLatin1Char(' ') + action;
                               },
                               [](const QString &) { return QJsonObject{}; }});
    // The "by" field of the request becomes the first argument and the action keeps its prefix,
    // which gives "Desk 2", a space and "nr.take".
    QCOMPARE(a.area->runRemoteAction(QStringLiteral("nr.take"), {{QStringLiteral("by"), QStringLiteral("Desk 2")}}),
             QStringLiteral("Desk 2 nr.take"));
    // Without the studio's windows and mixer: the parts shown always, the
    // sound processing without controls, the macros with each macro and stop.
    const QJsonArray parts = a.area->remoteParts();
    QStringList shown;
    for (const QJsonValue &part : parts)
        shown << QStringLiteral("%1 %2")
                     .arg(part.toObject().value(QStringLiteral("id")).toString())
                     .arg(part.toObject().value(QStringLiteral("items")).toArray().size());
    // Each entry is a part's id and its number of items. "macros 2" is the one macro and stop, and
    // "screens 0" follows from the empty list of screen keys.
    QCOMPARE(shown, (QStringList{"gfx 7", "fx 0", "aout 1", "output 1", "screens 0", "macros 2"}));
    // A part can be listed and still not act: gfx shows 7 items, but what they work on is not
    // here.
    QCOMPARE(a.area->runRemoteAction(QStringLiteral("part"), {{"section", "gfx"}, {"id", "take"}}),
             QStringLiteral("unavailable"));
    QCOMPARE(a.area->runRemoteAction(QStringLiteral("part"), {{"section", "fx"}, {"id", "trim"}}),
             QStringLiteral("unknown-channel"));
}

void TestRemoteArea::picturesOnlyWhileADeviceWatches()
{
    Area a;
    QImage red(800, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    a.area->keepRemotePicture(0, red);
    QVERIFY(a.area->remotePicture(QStringLiteral("program")).isEmpty()); // no device: nothing kept
    a.area->setRemoteDeviceCount(1);
    a.area->keepRemotePicture(0, red);
    // The first request has no earlier picture to fall back on, so it must get one at once.
    const QByteArray first = a.area->remotePicture(QStringLiteral("program"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(QImage::fromData(first).width(), RemoteArea::kRemotePictureWidth);
    // The copy shares its pixels with red until fill() detaches it, so red keeps its colour.
    QImage blue = red;
    blue.fill(Qt::blue);
    a.area->keepRemotePicture(0, blue);
    QCOMPARE(a.area->remotePicture(QStringLiteral("program")), first); // once per interval
    a.clock->advance(RemoteArea::kRemotePictureMs + 1);
    // The next JPEG is made on the thread pool; the request meanwhile gets the last one.
    QCOMPARE(a.area->remotePicture(QStringLiteral("program")), first);
    // Asks again until the new picture is ready. The manual clock stands still meanwhile, so no
    // further interval begins.
    QTRY_VERIFY(a.area->remotePicture(QStringLiteral("program")) != first);
    // JPEG is lossy, so the test asks for a strong blue and not for exactly 255.
    QCOMPARE(QImage::fromData(a.area->remotePicture(QStringLiteral("program"))).pixelColor(10, 10).blue() > 200, true);
    QVERIFY(a.area->remotePicture(QStringLiteral("preview")).isEmpty());
    // When the last device leaves, the kept picture is dropped too, so a later device cannot be
    // shown an old one.
    a.area->setRemoteDeviceCount(0);
    QVERIFY(a.area->remotePicture(QStringLiteral("program")).isEmpty());
}

void TestRemoteArea::picturesFollowProgramWhileThePoolIsBusy()
{
    Area a;
    a.area->setRemoteDeviceCount(1);
    // Every thread of the shared pool busy with long work of the studio's.
    QThreadPool *shared = QThreadPool::globalInstance();
    // Starts at 0, so each job on the pool blocks in acquire() until the test releases it.
    QSemaphore release;
    // One job for each thread the pool may have. Anything else started on this pool would wait in
    // its queue, so pictures that depended on it would not change before the release.
    const int busy = shared->maxThreadCount();
    for (int i = 0; i < busy; ++i)
        shared->start([&release] { release.acquire(); });
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::red);
    a.area->keepRemotePicture(0, picture);
    QCOMPARE(QImage::fromData(a.area->remotePicture(QStringLiteral("program"))).pixelColor(10, 10).red() > 200, true);
    // Program changes colour three times; the remote's picture follows each.
    for (const QColor &color : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::white)}) {
        picture.fill(color);
        a.area->keepRemotePicture(0, picture);
        // Kept first, then the interval passes, then a request: the request after the interval is
        // what sets the next picture going, so its own result is not used.
        a.clock->advance(RemoteArea::kRemotePictureMs + 1);
        a.area->remotePicture(QStringLiteral("program"));
        const bool followed = QTest::qWaitFor(
            [&] {
                const QColor got = QImage::fromData(a.area->remotePicture(QStringLiteral("program"))).pixelColor(10, 10);
                // A margin of 40 allows for JPEG loss but cannot let the previous colour pass:
                // from blue to green to white, at least one channel changes by the full 255.
                return std::abs(got.red() - color.red()) < 40 && std::abs(got.green() - color.green()) < 40
                    && std::abs(got.blue() - color.blue()) < 40;
            },
            5000);
        // A failed QVERIFY2 returns from the function and skips the release below, so the blocked
        // jobs are let go first.
        if (!followed)
            release.release(busy);
        QVERIFY2(followed, qPrintable(color.name()));
    }
    release.release(busy);
    // The jobs hold a reference to the local semaphore, so they must finish before it goes out of
    // scope.
    shared->waitForDone();
}

QTEST_MAIN(TestRemoteArea)
#include "tst_remotearea.moc"
