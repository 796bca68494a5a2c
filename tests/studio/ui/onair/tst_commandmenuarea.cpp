// The on-air command menu on its own: no graphics, replay or playlist windows
// made, a Program scene kept by the test and the commands it asks for noted.
#include "studio/ui/onair/commandmenuarea.h"

#include "studio/graphics/studio3d/slides.h"
#include "studio/ui/workspace/settingsarea.h"
#include "tests/support/menuentries.h"
#include "tests/support/studioareaservices.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using testsupport::menuEntry;
using testsupport::menuTexts;

// Stands in for the studio around the menu: each Host callback answers from a field here or notes
// what it was asked, and the tests read those notes. The callbacks capture this, so a Stub must
// stay where it was made. The area comes last among the members and is therefore destroyed first,
// while the window, settings and overlays it was given still exist.
struct Stub
{
    testsupport::StudioAreaServices services;
    // Takes the address of the database in services, so services has to stay declared above it.
    SettingsArea settings{{&services.db}};
    QWidget overlays;
    // Empty means no scene on Program, and programScene then answers null.
    std::optional<Scene> program;
    QStringList commands;
    QList<QWidget *> opened;
    int clockChanges = 0;
    int introFills = 0;
    std::unique_ptr<CommandMenuArea> area;

    Stub()
    {
        CommandMenuArea::Host host;
        host.tickerWindow = [] { return nullptr; };
        host.tickerOnAir = [] { return false; };
        host.titlesWindow = [] { return nullptr; };
        host.gfxWindow = [] { return nullptr; };
        host.replayWindow = [] { return nullptr; };
        host.playlistWindow = [] { return nullptr; };
        host.donationsWindow = [] { return nullptr; };
        host.overlaysDialog = [this] { return &overlays; };
        // The pointer leads into the optional itself, so sources appended later are seen without
        // handing the scene over again.
        host.programScene = [this]() -> const Scene * { return program ? &*program : nullptr; };
        host.fillIntroSubmenu = [this](QMenu *menu) {
            ++introFills;
            menu->addAction(QStringLiteral("Play: Opening"));
        };
        host.runCommand = [this](const QString &id) { commands << id; };
        host.openToolWindow = [this](QWidget *window) { opened << window; };
        host.clockChanged = [this] { ++clockChanges; };
        area =
            std::make_unique<CommandMenuArea>(CommandMenuArea::Services{&services.window, &settings}, std::move(host));
    }
    // A slideshow of the folder's pictures and seconds per slide, visible or not, on Program.
    qint64 slideshow(const QString &folder, const QString &seconds, bool visible, qint64 id)
    {
        Source s;
        s.id = id;
        s.kind = int(SourceKind::Slideshow);
        s.path = folder;
        // The time per slide travels as text, which lets a test hand in a value that is no number.
        s.text = seconds;
        s.visible = visible;
        if (!program)
            program = Scene{};
        // A second call adds to the same scene, so one Program scene can hold a visible and a
        // hidden slideshow together.
        program->sources.append(s);
        return id;
    }
};

} // namespace

class TestCommandMenuArea : public QObject
{
    Q_OBJECT
private slots:
    void withoutWindowsTheStudioEntriesStay();
    void slideEntries_data();
    void slideEntries();
    void stepSlidesWrapsBothWays();
};

// With every tool window callback answering null, just the entries that need none of those windows
// remain. Each is then triggered, and its effect is read from the settings or from the notes in
// the Stub.
void TestCommandMenuArea::withoutWindowsTheStudioEntriesStay()
{
    Stub s;
    // The menu is a child of the window but is owned here. It is declared after the Stub, so it
    // goes first and takes itself off its parent, which then has nothing left to delete twice.
    std::unique_ptr<QMenu> menu(s.area->menu());
    QCOMPARE(menu->parent(), &s.services.window);
    QVERIFY(menu->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(menuTexts(menu.get()),
             (QStringList{"-", "Clock on air", "Date on the clock", "-", "Intro / Outro", "-", "Macros...",
                          "Logo / Overlays"}));
    // The date entry depends on the clock: it is disabled while the clock is off and enabled in
    // the menu built after the clock was switched on.
    QVERIFY(!menuEntry(menu.get(), "Date on the clock")->isEnabled());
    menuEntry(menu.get(), "Clock on air")->trigger();
    QVERIFY(s.settings.settings().clockOnAir);
    QCOMPARE(s.clockChanges, 1);
    QMenu *intros = menuEntry(menu.get(), "Intro / Outro")->menu();
    // The submenu is not opened here, so its signal is sent by hand; the count of one shows that
    // building and opening together filled it once.
    emit intros->aboutToShow();
    QCOMPARE(s.introFills, 1);
    QCOMPARE(menuTexts(intros), QStringList{"Play: Opening"});
    menuEntry(menu.get(), "Macros...")->trigger();
    QCOMPARE(s.commands, QStringList{QStringLiteral("macrosWindow")});
    menuEntry(menu.get(), "Logo / Overlays")->trigger();
    QCOMPARE(s.opened, QList<QWidget *>{&s.overlays});

    // The argument is evaluated first, so the new menu is built before the old one is deleted. It
    // has to take its ticks from the settings changed above.
    menu.reset(s.area->menu());
    QVERIFY(menuEntry(menu.get(), "Clock on air")->isChecked());
    QVERIFY(menuEntry(menu.get(), "Date on the clock")->isEnabled());
    menuEntry(menu.get(), "Date on the clock")->trigger();
    QVERIFY(s.settings.settings().clockOnAir && s.settings.settings().clockDate);
    QCOMPARE(s.clockChanges, 2);
}

// The step entries belong to a visible slideshow without a positive time per slide: "0", "-2" and
// "manual" count as stepped by hand, while "5" runs by itself.
void TestCommandMenuArea::slideEntries_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("entries");
    QTest::newRow("by hand") << "0" << true << true;
    QTest::newRow("negative") << "-2" << true << true;
    QTest::newRow("no number") << "manual" << true << true;
    QTest::newRow("timed") << "5" << true << false;
    QTest::newRow("hidden") << "0" << false << false;
}

void TestCommandMenuArea::slideEntries()
{
    QFETCH(QString, seconds);
    QFETCH(bool, visible);
    QFETCH(bool, entries);
    Stub s;
    s.slideshow(s.services.dir.subdir(QStringLiteral("pictures")), seconds, visible, 7001);
    std::unique_ptr<QMenu> menu(s.area->menu());
    const QStringList all = menuTexts(menu.get());
    // The position is taken from the entry before the block, so the checks do not depend on how
    // many entries stand above it.
    const int intro = int(all.indexOf(QStringLiteral("Intro / Outro")));
    if (entries)
        QCOMPARE(all.mid(intro + 1, 4), (QStringList{"-", "Next slide", "Previous slide", "-"}));
    else
        QCOMPARE(all.mid(intro + 1, 2), (QStringList{"-", "Macros..."}));
}

void TestCommandMenuArea::stepSlidesWrapsBothWays()
{
    Stub s;
    s.area->stepSlides(1); // nothing on Program
    const QString folder = s.services.dir.subdir(QStringLiteral("three"));
    // Three pictures are the least that tell the two directions apart: from index 0, a step back
    // gives 2 and a step forward gives 1.
    for (int i = 1; i <= 3; ++i) {
        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(QColor(i * 60, 0, 0));
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("slide%1.png").arg(i))));
    }
    // Both slideshows use the same folder and time, so visibility is what decides which of them
    // moves.
    const qint64 shown = s.slideshow(folder, QStringLiteral("0"), true, 7101);
    const qint64 hidden = s.slideshow(folder, QStringLiteral("0"), false, 7102);
    s.area->stepSlides(-1); // the first of three goes to the third
    QCOMPARE(Slides::position(shown).index, 2);
    std::unique_ptr<QMenu> menu(s.area->menu());
    // Goes through the menu entries this time: forward from 2 wraps to 0, and back from 0 wraps to
    // 2.
    menuEntry(menu.get(), "Next slide")->trigger();
    QCOMPARE(Slides::position(shown).index, 0);
    menuEntry(menu.get(), "Previous slide")->trigger();
    QCOMPARE(Slides::position(shown).index, 2);
    QCOMPARE(Slides::position(hidden).index, 0); // a hidden slideshow stays
}

QTEST_MAIN(TestCommandMenuArea)
#include "tst_commandmenuarea.moc"
