// The guests area on its own: a database and the scene list kept by the test
// in place of the window, and a video-call provider in place of the server.
#include "studio/ui/guestsarea.h"

#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

struct Stub
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<Scene> scenes;
    QStringList presets;
    QStringList status;
    int inputRefreshes = 0;
    std::unique_ptr<GuestsArea> area;

    Stub()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        GuestsArea::Host host;
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.reloadScenes = [this](qint64) { scenes = db.loadScenes(); };
        host.refreshInputs = [this] { ++inputRefreshes; };
        host.addSourcePreset = [this](const QString &preset) { presets << preset; };
        host.showStatus = [this](const QString &text, int) { status << text; };
        host.updateAudioActivity = [] {};
        host.dialogParent = [this] { return &window; };
        area = std::make_unique<GuestsArea>(GuestsArea::Services{&db, &window}, std::move(host));
    }
};

} // namespace

class TestGuestsArea : public QObject
{
    Q_OBJECT
private slots:
    void meetingStreamBecomesAScene();
    void menuLinksTheGuestsOfTheScenes();
};

void TestGuestsArea::meetingStreamBecomesAScene()
{
    Stub s;
    s.area->onMeetingStreamRequested(1940);
    QCOMPARE(s.scenes.size(), 1);
    QCOMPARE(s.scenes.first().sources.size(), 1);
    QCOMPARE(s.scenes.first().sources.first().kind, int(SourceKind::Network));
    QCOMPARE(s.inputRefreshes, 1);
    QCOMPARE(s.status, QStringList{QStringLiteral("Waiting for the Zoom stream on port 1940.")});
}

void TestGuestsArea::menuLinksTheGuestsOfTheScenes()
{
    Stub s;
    Source guest;
    guest.kind = int(SourceKind::Network);
    guest.path = QStringLiteral("guest:3");
    s.db.addSource(s.db.addScene(QStringLiteral("Guests")), guest);
    s.scenes = s.db.loadScenes();

    GuestsArea::VideoCallProvider provider;
    provider.connected = [](int slot) { return slot == 3; };
    provider.status = [](int) {
        VideoCallStatus status;
        status.link = QStringLiteral("https://studio.example:8443/g/abc");
        return status;
    };
    provider.answer = [](QMessageBox *box) { box->done(0); };
    s.area->setVideoCallProvider(provider);

    QMenu *menu = s.area->guestMenu();
    QCOMPARE(menu->actions().size(), 3); // add, separator, guest 3
    menu->actions().first()->trigger();
    QCOMPARE(s.presets, QStringList{QStringLiteral("videocall")});
    QVERIFY(menu->actions().last()->text().contains(QStringLiteral("connected")));
    menu->actions().last()->trigger();
    QCOMPARE(s.area->videoCallSlot(), 3);
    delete menu;
}

QTEST_MAIN(TestGuestsArea)
#include "tst_guestsarea.moc"
