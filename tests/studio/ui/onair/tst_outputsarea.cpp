// The outputs area on its own, without the main window: nothing switched on
// starts nothing and opens the settings, and each row's menu offers Program,
// Preview and the scenes with its source ticked.
#include "studio/ui/onair/outputsarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/ndi.h"
#include "studio/ui/onair/outputswindow.h"
#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

// Holds the area together with the real services it points to. The host callbacks write what the
// area asks for into m_calls, so a test can compare both the calls and their order.
class TestOutputsArea : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nothingSwitchedOnOpensTheSettings();
    void rowMenuOffersTheScenes();
    void outputKeyMenuSendsTheScenes();
    void headerKeysStartTheOutputsAndFillTheMenu();

private:
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<LiveEngine> m_engine;
    std::unique_ptr<OutputWindow> m_window;
    std::unique_ptr<SceneSender> m_sender;
    std::unique_ptr<OutputsArea> m_area;
    BroadcastSettings m_settings;
    QList<Scene> m_scenes;
    QStringList m_calls;
};

// Qt Test calls this before each test function, so each gets a new area, a new database and an
// empty list of calls.
void TestOutputsArea::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    // The key file is placed in the temporary folder as well, before the database opens, so no key
    // outside it comes into play.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    QString error;
    QVERIFY2(m_db->open(m_dir->path(), &error), qPrintable(error));
    m_engine = std::make_unique<LiveEngine>(nullptr, nullptr);
    m_window = std::make_unique<OutputWindow>(m_db.get());
    m_sender = std::make_unique<SceneSender>(nullptr);
    Scene scene;
    // The number by which the source text "scene:31" names this scene.
    scene.id = 31;
    scene.name = QStringLiteral("Interview");
    m_scenes = {scene};
    m_calls.clear();

    OutputsArea::Host host;
    host.settings = [this]() -> const BroadcastSettings & { return m_settings; };
    host.scenes = [this]() -> const QList<Scene> & { return m_scenes; };
    // Points into m_scenes, which must hold at least one scene here: first() is not allowed on an
    // empty list.
    host.selectedScene = [this] { return &m_scenes.first(); };
    host.showStatus = [this](const QString &text, int) { m_calls.append(QStringLiteral("status ") + text); };
    host.openToolWindow = [this](QWidget *window) {
        // Noted only for the very window given to setOutputWindow(); another one would leave no
        // entry and the comparison would fail.
        if (window == m_window.get())
            m_calls.append(QStringLiteral("output window"));
    };
    host.refreshInputs = [this] { m_calls.append(QStringLiteral("inputs")); };
    // The shell has no output key to offer, so the area must manage without one.
    host.outputKey = [] { return nullptr; };
    host.adoptOutputs = [this](const QList<OutputConfig> &) { m_calls.append(QStringLiteral("adopt")); };
    host.releaseOutputs = [this] { m_calls.append(QStringLiteral("release")); };
    host.updateBusyState = [this] { m_calls.append(QStringLiteral("busy")); };
    m_area =
        std::make_unique<OutputsArea>(OutputsArea::Services{std::make_shared<StudioContext>(), nullptr, m_engine.get(),
                                                                    m_sender.get(), m_db.get()},
                                      std::move(host));
    m_area->setOutputWindow(m_window.get());
}

// Runs in the opposite order to init(). The area goes first since it holds pointers to the others,
// the window goes before the database it was made with, and the folder goes once the database no
// longer uses it.
void TestOutputsArea::cleanup()
{
    m_area.reset();
    m_sender.reset();
    m_window.reset();
    m_engine.reset();
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

void TestOutputsArea::nothingSwitchedOnOpensTheSettings()
{
    m_area->startOutputs();
    QVERIFY(!m_area->outputsRunning());
    QVERIFY(m_area->outputEncoders().isEmpty());
    QVERIFY(!m_area->outputScreen());
    // The whole list is compared, so a refused start must not have adopted outputs, refreshed
    // inputs or reported a busy state on the way.
    QCOMPARE(m_calls,
             (QStringList{QStringLiteral("status Add an address or switch on the screen in Output settings."),
                          QStringLiteral("output window")}));
    m_area->stopOutputs(); // not running: nothing to stop
    QCOMPARE(m_calls.size(), 2);
}

void TestOutputsArea::rowMenuOffersTheScenes()
{
    QMenu menu;
    // Row 0 sends scene 31 at the moment; the last argument lets the scenes into the menu.
    m_area->fillOutputSourceMenu(&menu, 0, QStringLiteral("scene:31"), true);
    QStringList texts;
    QStringList ticked;
    for (const QAction *a : menu.actions()) {
        texts.append(a->text());
        if (a->isChecked())
            ticked.append(a->text());
    }
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Program"), QStringLiteral("Preview"), QStringLiteral("Scene: Interview")}));
    QCOMPARE(ticked, QStringList{QStringLiteral("Scene: Interview")});
    // One choice: the source sent now stands chosen among the others.
    for (const QAction *a : menu.actions())
        QVERIFY(a->actionGroup() && a->actionGroup() == menu.actions().first()->actionGroup()
                && a->actionGroup()->isExclusive());
    QMenu screen;
    // Row -1 stands for the screen. With the last argument false the scenes stay out, which leaves
    // Program and Preview.
    m_area->fillOutputSourceMenu(&screen, -1, QStringLiteral("program"), false);
    QCOMPARE(screen.actions().size(), 2);
}

void TestOutputsArea::outputKeyMenuSendsTheScenes()
{
    m_settings.height = 720;
    QMenu menu;
    m_area->fillOutputMenu(&menu);
    QStringList titles;
    for (QAction *a : menu.actions())
        titles << (a->isSeparator() ? QStringLiteral("--") : a->text());
    // Only the end of the menu is fixed here; how many entries stand before it is left open.
    QCOMPARE(titles.mid(titles.size() - 4),
             (QStringList{"--", "Send scenes 1-6 to JORV 3D (Spout and NDI\u00ae)", "--", "Output settings..."}));
    QVERIFY(titles.contains(QStringLiteral("Screen  -  Program (off)")));
    // The last four are separator, scenes, separator, settings, so the entry for the scenes is
    // third from the end.
    QAction *send = menu.actions()[titles.size() - 3];
    QVERIFY(!send->isChecked());
    testsupport::LogLines log;
    QString noNdi;
    // Whether NDI can start depends on the computer, so the test has two courses. noNdi receives
    // the reason, which must come back word for word at the end of the message.
    if (!ndiAvailable(&noNdi)) {
        // Spout cannot run here either: the press says that nothing goes out, and why.
        send->trigger();
        QVERIFY(!m_sender->isEnabled());
        QVERIFY(!m_db->setting(QStringLiteral("jorv3d/sendScenes")).toBool());
        const QString why = QStringLiteral("Nothing can be sent to JORV 3D on this system: Spout needs Direct3D 11, "
                                           "which it does not have, and NDI\u00ae cannot start. ")
            + noNdi;
        QCOMPARE(m_calls.last(), QStringLiteral("status ") + why);
        const QStringList lines = log.taken();
        // Exactly one line goes to the log, with the same reason as the status, and the next check
        // makes sure no success is claimed beside it.
        QCOMPARE(lines, QStringList{QStringLiteral("studio: ") + why});
        QVERIFY(!lines.join(u' ').contains(QStringLiteral("are sent to")));
        menu.actions().last()->trigger();
        QCOMPARE(m_calls.last(), QStringLiteral("output window"));
        return;
    }
    // Each press turns the sending round: the first switches it on and stores true, the second
    // switches it off and stores false.
    send->trigger();
    QVERIFY(m_sender->isEnabled());
    // The width follows from the height of 720 set above at 16 to 9: 720 * 16 / 9 = 1280.
    QCOMPARE(m_sender->size(), QSize(1280, 720));
    QVERIFY(m_db->setting(QStringLiteral("jorv3d/sendScenes")).toBool());
    send->trigger();
    QVERIFY(!m_sender->isEnabled());
    QVERIFY(!m_db->setting(QStringLiteral("jorv3d/sendScenes")).toBool());
    menu.actions().last()->trigger();
    QCOMPARE(m_calls.last(), QStringLiteral("output window"));
}

void TestOutputsArea::headerKeysStartTheOutputsAndFillTheMenu()
{
    // Only this parent is passed to wireOutputKeys(), so the two keys have to be found inside it;
    // the object names are there for that.
    QWidget header;
    auto *output = new QPushButton(QStringLiteral("Output"), &header);
    output->setObjectName(QStringLiteral("output"));
    auto *settings = new QPushButton(QStringLiteral("Output settings"), &header);
    settings->setObjectName(QStringLiteral("outputSettings"));
    settings->setMenu(new QMenu(settings));
    // Stands for the object that had connected the key before. Its click count shows whether that
    // connection is still alive.
    QObject owner;
    int ownersClicks = 0;
    connect(output, &QPushButton::clicked, &owner, [&ownersClicks] { ++ownersClicks; });
    m_area->wireOutputKeys(&header, &owner);
    output->click();
    QCOMPARE(ownersClicks, 0); // the owner's own wiring is replaced
    QCOMPARE(m_calls.last(), QStringLiteral("output window")); // nothing switched on
    QVERIFY(settings->menu()->isEmpty());
    // The menu is filled only when it is about to open, so its entries are up to date each time.
    // The signal is sent by hand because no menu is opened here.
    emit settings->menu()->aboutToShow();
    QCOMPARE(settings->menu()->actions().last()->text(), QStringLiteral("Output settings..."));
}

QTEST_MAIN(TestOutputsArea)
#include "tst_outputsarea.moc"
