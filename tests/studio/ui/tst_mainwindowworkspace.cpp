// The main window's services for the workspace window on a real MainWindow:
// sections taken and given back, the pictures kept only while the workspace
// shows, the widget pages, the remote and the control window.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/mainwindow.h"
#include "studio/workspace/workspacewindow.h"

#include "tests/support/soundfeed.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// Tests the set of services that a real MainWindow hands to its workspace window, mostly by
// calling them directly and then looking at both windows. Sections move between the main window,
// the workspace and a frame, and the stored places text shows whether a move was saved. Pictures
// arrive through the engine's frame signals, sound through the audio capture and a meter refresh.
// Tests that move sections call start() first, because places are saved only after the workspace
// windows have been restored.
class TestMainWindowWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void sectionsOfferedWithoutTheTicker();
    void takeSection_data();
    void takeSection();
    void sectionComesHomeWhenPlacedElsewhere();
    void closingGivesSectionsBackUnsaved();
    void picturesOnlyWhileShown();
    void widgetPagesOfTheFolder();
    void remoteAndControlWindow();
    void soundValues_data();
    void soundValues();
};

namespace {

// The member order matters: the main window comes last and is destroyed first, while the database
// and context it points to still exist. Tests can also reset it early and go on reading the
// database.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> main;

    Studio()
    {
        // A failed check returns from the constructor at once and leaves main null.
        QVERIFY(db.open(dir.path(), nullptr));
        context.setClock(std::make_shared<ManualClock>());
        main = std::make_unique<MainWindow>(&db, &context);
    }
    // As the program starts it: shown, then the places restored (they are saved from then on).
    void start()
    {
        main->show();
        main->restoreWorkspaceWindows();
    }
    // A reference into the workspace window, not a copy, so it must not be used once the main
    // window is gone.
    const WorkspaceStudio &services() const { return main->workspaceWindow()->studio(); }
};

// Returns the stored text unparsed. Tests write a marker there first and compare the text
// afterwards, so any save in between shows up.
QString placesText(Database &db)
{
    return db.setting(QStringLiteral("layout/places"), QString()).toString();
}

} // namespace

void TestMainWindowWorkspace::sectionsOfferedWithoutTheTicker()
{
    Studio s;
    WorkspaceWindow *workspace = s.main->workspaceWindow();
    QVERIFY(workspace);
    QVERIFY(!workspace->parent()); // a top-level window of its own
    QVERIFY(!workspace->isVisible());
    // Without the attribute, Qt does not count this window when it decides whether the last window
    // has closed and the application should quit.
    QVERIFY(!workspace->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(workspace->studio().dataFolder, s.db.folder());
    QCOMPARE(workspace->styleSheet(), s.main->styleSheet());
    const QList<QPair<QString, QString>> sections = s.services().sections();
    QStringList names;
    for (const auto &[name, title] : sections) {
        names.append(name);
        QVERIFY(!title.isEmpty());
    }
    // The lists are compared item by item, so the order of the sections is checked along with
    // their names.
    QCOMPARE(names, (QStringList{"bank", "monitors", "keys", "rundown", "mixer", "system"}));
    // Leaving the ticker out of the list is not enough; asking for it by name must give null as
    // well.
    QVERIFY(!s.services().takeSection(QStringLiteral("ticker")));
}

// The ticker, an unknown name and an empty name must all end the same way, with a null widget and
// nothing held.
void TestMainWindowWorkspace::takeSection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("mixer") << "mixer" << true;
    QTest::newRow("rundown") << "rundown" << true;
    QTest::newRow("ticker") << "ticker" << false;
    QTest::newRow("unknown") << "scoreboard" << false;
    QTest::newRow("empty") << "" << false;
}

// Both windows are shown first, because a section inside a hidden window would not count as
// visible.
void TestMainWindowWorkspace::takeSection()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    Studio s;
    s.start();
    WorkspaceWindow *workspace = s.main->workspaceWindow();
    workspace->show();
    QWidget *widget = workspace->holdSection(name);
    QCOMPARE(widget != nullptr, taken);
    QCOMPARE(workspace->heldSections(), taken ? QStringList{name} : QStringList());
    // The rest needs a widget, and a refused section has none.
    if (!taken)
        return;
    QVERIFY(workspace->isAncestorOf(widget));
    QVERIFY(widget->isVisible());
    // Taking it again hands over the same widget and moves nothing.
    QCOMPARE(s.services().takeSection(name), widget);
    QCOMPARE(workspace->holdSection(name), widget);
    QCOMPARE(workspace->heldSections().size(), 1);
}

// Covers two ways out of the panel: a give-back through the services, and a move started by the
// main window. After either one the panel must no longer list or contain the section.
void TestMainWindowWorkspace::sectionComesHomeWhenPlacedElsewhere()
{
    Studio s;
    s.start();
    WorkspaceWindow *workspace = s.main->workspaceWindow();
    workspace->show();
    QWidget *mixer = workspace->holdSection(QStringLiteral("mixer"));
    QVERIFY(mixer);
    QCOMPARE(s.main->sectionPlace(QStringLiteral("mixer")), MainWindow::SectionPlace::Workspace);

    // The record's give-back while the studio runs stores the place.
    s.db.setSetting(QStringLiteral("layout/places"), QStringLiteral("{\"marker\":1}"));
    s.services().giveBackSection(QStringLiteral("mixer"));
    QVERIFY(workspace->heldSections().isEmpty());
    QVERIFY(!workspace->isAncestorOf(mixer));
    QVERIFY(s.main->isAncestorOf(mixer));
    QVERIFY(mixer->isVisible());
    QCOMPARE(s.main->sectionPlace(QStringLiteral("mixer")), MainWindow::SectionPlace::Home);
    QCOMPARE(placesText(s.db), QStringLiteral("{}"));
    // A second give-back of a section at home does nothing.
    s.services().giveBackSection(QStringLiteral("mixer"));
    QVERIFY(s.main->isAncestorOf(mixer));

    // Moved elsewhere by the main window itself, the panel lets it go first.
    QWidget *rundown = workspace->holdSection(QStringLiteral("rundown"));
    QVERIFY(rundown);
    s.main->placeSection(QStringLiteral("rundown"), MainWindow::SectionPlace::Frame, true);
    QVERIFY(workspace->heldSections().isEmpty());
    QVERIFY(!workspace->isAncestorOf(rundown));
    QCOMPARE(s.main->sectionFrame(QStringLiteral("rundown")), rundown->window());
    // Only the section away from home is listed, with its frame stored as "window"; the mixer
    // given back above leaves no trace.
    QCOMPARE(placesText(s.db), QStringLiteral("{\"rundown\":\"window\"}"));
}

// Sections must come home when the program ends, yet the saved places must stay, or the next start
// would find them all at home. Both endings are tried: a normal close, and destruction without
// one.
void TestMainWindowWorkspace::closingGivesSectionsBackUnsaved()
{
    Studio s;
    s.main->setUnattended(true);
    s.start();
    WorkspaceWindow *workspace = s.main->workspaceWindow();
    workspace->show();
    QWidget *mixer = workspace->holdSection(QStringLiteral("mixer"));
    QVERIFY(mixer);
    // This is not a place the program would write for the mixer, so finding it unchanged rules out
    // a save during the close.
    const QString marker = QStringLiteral("{\"mixer\":\"kept\"}");
    s.db.setSetting(QStringLiteral("layout/places"), marker);
    QVERIFY(s.main->close());
    QVERIFY(workspace->heldSections().isEmpty());
    QVERIFY(s.main->isAncestorOf(mixer));
    QVERIFY(!workspace->isVisible());
    // Closing also empties the services held by the workspace window, so its data folder reads as
    // empty from here on.
    QVERIFY(workspace->studio().dataFolder.isEmpty());
    // The workspace is hidden by now, but the setting must say it was open when the program
    // closed.
    QCOMPARE(s.db.setting(QStringLiteral("workspace/open"), false).toBool(), true);
    // The move home was not stored as the section's place.
    QCOMPARE(placesText(s.db), marker);

    // Destroyed without a close, the window also comes home unsaved.
    Studio t;
    t.start();
    // A QPointer turns null when its widget is deleted, so the check after the reset is valid
    // without touching freed memory.
    QPointer<QWidget> keys = t.main->workspaceWindow()->holdSection(QStringLiteral("keys"));
    QVERIFY(keys);
    t.db.setSetting(QStringLiteral("layout/places"), marker);
    t.main.reset();
    QVERIFY(!keys); // deleted with the main window, not left in a panel
    QCOMPARE(placesText(t.db), marker);
}

// Red goes to program and blue to preview, so a mix-up of the two would show. Hiding must drop the
// pictures already kept, not just stop taking new ones.
void TestMainWindowWorkspace::picturesOnlyWhileShown()
{
    Studio s;
    const WorkspaceStudio &services = s.services();
    QImage red(64, 36, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(64, 36, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    LiveEngine *engine = s.main->engine();
    // Hidden: nothing is kept.
    emit engine->programFrameReady(red);
    emit engine->previewFrameReady(blue);
    QVERIFY(services.picture(QStringLiteral("program")).isNull());
    QVERIFY(services.picture(QStringLiteral("preview")).isNull());

    // Created before show(), so that the first visibility signal is counted too.
    QSignalSpy shown(s.main->workspaceWindow(), &WorkspaceWindow::visibilityChanged);
    s.main->workspaceWindow()->show();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), true);
    emit engine->programFrameReady(red);
    emit engine->previewFrameReady(blue);
    QCOMPARE(services.picture(QStringLiteral("program")).pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(services.picture(QStringLiteral("preview")).pixelColor(5, 5), QColor(Qt::blue));
    // Another name is a capture id; one the hub does not have gives no picture.
    QVERIFY(services.picture(QStringLiteral("camera:none")).isNull());

    s.main->workspaceWindow()->hide();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(0).toBool(), false);
    QVERIFY(services.picture(QStringLiteral("program")).isNull());
    QVERIFY(services.picture(QStringLiteral("preview")).isNull());
}

void TestMainWindowWorkspace::widgetPagesOfTheFolder()
{
    Studio s;
    QDir folder(s.dir.filePath(QStringLiteral("widgets")));
    // The path "." makes the folder itself, along with any missing parents.
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Written in an order that differs from the expected one, so the result has to be sorted. Only
    // the last suffix is cut off, which turns lower.third.html into lower.third, and notes.txt is
    // left out.
    for (const char *name : {"scores.html", "Clock.html", "lower.third.html", "notes.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    QVERIFY(folder.mkdir(QStringLiteral("folder.html"))); // a folder is no page
    QCOMPARE(s.services().widgetNames(), (QList<QString>{"Clock", "lower.third", "scores"}));
}

void TestMainWindowWorkspace::remoteAndControlWindow()
{
    Studio s;
    QVERIFY(s.main->controlWindow());
    // The remote does not listen, so there is no address even with the control window made.
    QCOMPARE(s.services().remoteAddress(), QString());
    QCOMPARE(s.services().remotePin(), QString());
    QVERIFY(!s.main->controlWindow()->isVisible());
    s.services().showControl();
    QVERIFY(s.main->controlWindow()->isVisible());
    // The chart values are the main window's own.
    QCOMPARE(s.services().values(), s.main->studioValues());
    // The database has no scenes or sources, so there is no input to offer.
    QVERIFY(s.services().inputs().isEmpty());
}

// The expected value is 20 * log10(level), held at -90 from below. Level 0.5 gives about -6.02,
// while 0.00001 would give -100 and is raised to -90. Silence needs the floor as well, since its
// logarithm is minus infinity.
void TestMainWindowWorkspace::soundValues_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<double>("dbfs");
    QTest::newRow("full scale") << 1.0f << 0.0;
    QTest::newRow("0.8") << 0.8f << 20.0 * std::log10(0.8);
    QTest::newRow("half") << 0.5f << 20.0 * std::log10(0.5);
    QTest::newRow("below the floor") << 0.00001f << -90.0;
    QTest::newRow("at the threshold") << 0.000001f << -90.0;
    QTest::newRow("silence") << 0.0f << -90.0;
}

void TestMainWindowWorkspace::soundValues()
{
    QFETCH(float, level);
    QFETCH(double, dbfs);
    testsupport::TempDataDir dir;
    Database db;
    // The database gets a subfolder of its own, apart from the clip path next to it.
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")),
                 testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>());
    MainWindow w(&db, &context);
    w.rebuildMixer();
    // Built from the same kind and path as the layer, so the sound fed below reaches the clip's
    // mixer channel.
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    // With a gain of 0 the fed level passes unchanged, which the expected values depend on.
    w.setChannelGain(id, 0, false);
    // A channel that has had no sound yet is missing from the values; it is not listed at -90.
    QVERIFY(!w.workspaceWindow()->studio().values().contains(QStringLiteral("Sound.News: Clip dBFS")));
    testsupport::feedSound(w.audio(), id, level);
    // The meters have to be refreshed between feeding the sound and reading the values, as the
    // values follow the meters.
    w.refreshMeters();
    const QMap<QString, double> values = w.workspaceWindow()->studio().values();
    // Named as the mixer names the channel.
    QVERIFY2(values.contains(QStringLiteral("Sound.News: Clip dBFS")), qPrintable(values.keys().join(", ")));
    // The levels are floats and the expected values doubles, so a small tolerance is needed: 0.8f
    // is not exactly 0.8.
    QVERIFY(qAbs(values.value(QStringLiteral("Sound.News: Clip dBFS")) - dbfs) < 0.01);
    // The range must hold for each sound value, not just for the clip's channel.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().startsWith(QLatin1String("Sound.")))
            QVERIFY2(it.value() >= -90.0 && it.value() <= 0.0, qPrintable(it.key()));
    // Off air there are no stream values.
    for (const QString &name : values.keys())
        QVERIFY(!name.startsWith(QLatin1String("Studio.Stream")));
}

QTEST_MAIN(TestMainWindowWorkspace)
#include "tst_mainwindowworkspace.moc"
