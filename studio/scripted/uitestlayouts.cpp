// The scripted commands of the video layouts, their backgrounds and the
// main window's places: the layout and what fills it, the background, the
// animation, the takes, the second scene and the rundown page, where each
// section stands, and pictures and reports of the main window and the layout.
#include "studio/scripted/uitestcommands.h"

#include "common/logevent.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabBar>

namespace {

using Group = UiTestCommands::Group;
using Place = WorkspaceArea::SectionPlace;

// Two words are recognised, matched exactly and with case: "window" gives Frame and "screen3"
// gives Screen3. Everything else, an empty or misspelt word included, falls through to Home, so a
// typing slip in a script moves the section home and raises no error.
Place placeNamed(const QString &where)
{
    if (where == QLatin1String("window"))
        return Place::Frame;
    if (where == QLatin1String("screen3"))
        return Place::Screen3;
    return Place::Home;
}

// The value is tried as a colour first: "red" or "#102030" goes to the colour setter, "studio.png"
// to the picture setter. A picture file whose whole name is a valid colour name therefore needs a
// path or an extension to be taken as a picture.
void background(MainWindow &w, const QString &value)
{
    // A colour name is never taken for a file.
    if (QColor::isValidColorName(value))
        w.videoLayouts()->setLayoutBackgroundColor(QColor::fromString(value));
    else
        w.videoLayouts()->setLayoutBackgroundPicture(value);
}

void backgroundVideo(MainWindow &w, const QString &value)
{
    // The value is a file name inside the "backgrounds" folder beside the program: "news.mp4"
    // becomes <program folder>/backgrounds/news.mp4, whatever the current directory is.
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("backgrounds/") + value);
    const bool own = w.videoLayouts()->isBuiltinBackgroundVideo(path);
    // The answer goes into the log, where a script can read it; it does not steer the code below.
    // Both texts are handed to one arg() call, which fills the places in a single pass, so a "%2"
    // inside the file name stays as it is.
    logEvent(LogLevel::Info, QStringLiteral("test"),
             QStringLiteral("Background video %1: %2")
                 .arg(value, own ? QStringLiteral("own") : QStringLiteral("refused")));
    // The path travels by the panel's own signal, so it takes the same way as a choice made in the
    // panel. With no panel, the log line is all that happens.
    if (VideoLayoutPanel *panel = w.sceneKeys()->layoutKeysPanel())
        emit panel->videoBackgroundChosen(path);
}

// Field 0 is the layout and field i + 1 is the source for place i. Fields 2, 1, 0 give layout 2
// with places[0] = 1 and places[1] = 0.
void layoutPlaces(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    // Starting from the identity order means that a script may name just the first few places;
    // those left out keep their own number.
    VideoLayout::Places places = VideoLayout::kIdentityPlaces;
    for (int i = 0; i < int(places.size()); ++i)
        if (f.has(i + 1))
            places[size_t(i)] = f.number(i + 1);
    w.videoLayouts()->setLayoutPlaces(f.number(0), places);
}

// The setter changes the layout's animation, and the panel is then told the same number so that
// its display agrees. The panel can be absent, and the setting is still made.
void animation(MainWindow &w, const QString &value)
{
    const int ms = uiNumber(value);
    w.videoLayouts()->setLayoutAnimation(ms);
    if (VideoLayoutPanel *panel = w.sceneKeys()->layoutKeysPanel())
        panel->showAnimation(ms);
}

void rundownPage(MainWindow &w, const QString &value)
{
    QTabBar *pages = w.rundownArea()->rundownPages();
    const int page = uiNumber(value);
    // Pages count from 0. With three pages, 0 to 2 are accepted, while 3 or -1 leaves the current
    // page as it was.
    if (pages && page >= 0 && page < pages->count())
        pages->setCurrentIndex(page);
}

void framePicture(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const WorkspaceArea::Section *section = w.workspace()->findSection(f.text(0));
    // Both checks are needed: the name may match no section, and a section that is found may have
    // no frame. In either case no picture is written.
    if (section && section->frame)
        saveUiWindowPicture(section->frame, f.rest(1));
}

void screen3Picture(MainWindow &w, const QString &value)
{
    // The list leaves out the main window, which counts as the first screen, so the third screen
    // is entry 1. With fewer than two extra screens there is nothing to photograph.
    const QList<QWidget *> screens = w.workspace()->extraScreens();
    if (screens.size() >= 2)
        saveUiWindowPicture(screens[1], value);
}

// Writes the workspace's own layout report and the stored places first, then a line for each
// section with its present place, so that a script can compare what is stored with what is shown.
void placesReport(MainWindow &w, const QString &value)
{
    UiReport report(value);
    if (!report.isOpen())
        return;
    WorkspaceArea &workspace = *w.workspace();
    report << workspace.writeLayoutReport();
    report << "saved=" << workspace.storedSectionPlaces();
    report.end();
    for (const WorkspaceArea::Section &s : workspace.sections()) {
        // A frame counts when it exists and is visible; a section whose frame is hidden reports
        // the same as one without a frame. The place is written as the number of its enum value,
        // so reordering that enum changes the reports.
        report << s.name << " place=" << int(s.place) << " frame=" << bool(s.frame && s.frame->isVisible());
        report.end();
    }
}

void windowShot(MainWindow &w, const QString &value)
{
    saveUiWindowPicture(&w, value);
    // The report lands beside the picture, with ".txt" added to the full name: "shot.png" gets
    // "shot.png.txt". The report object is a temporary and is gone at the end of this statement.
    UiReport(value + QStringLiteral(".txt")) << w.workspace()->writeScreensReport();
}

} // namespace

void addUiTestLayoutCommands(UiTestCommands &table)
{
    table.add(Group::Second, QStringLiteral("winshot="), windowShot);
    table.add(Group::Second, QStringLiteral("bg="), background);
    table.add(Group::Second, QStringLiteral("bgvideocolor="), [](MainWindow &w, const QString &value) {
        w.videoLayouts()->setLayoutBackgroundVideoColor(QColor::fromString(value));
    });
    table.add(Group::Second, QStringLiteral("bgvideo="), backgroundVideo);
    table.add(Group::Second, QStringLiteral("vlayout="),
              [](MainWindow &w, const QString &value) { w.videoLayouts()->setVideoLayout(uiNumber(value), true); });
    table.add(Group::Second, QStringLiteral("vplaces="), layoutPlaces);
    table.add(Group::Second, QStringLiteral("vkeys="),
              [](MainWindow &w, const QString &value) { saveUiWindowPicture(w.sceneKeys()->layoutKeysPanel(), value); });
    table.add(Group::Second, QStringLiteral("anim="), animation);
    table.add(Group::Second, QStringLiteral("take="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        w.transitions()->takeByWord(f.text(0), f.number(1));
    });
    table.add(Group::Second, QStringLiteral("rundownpage="), rundownPage);
    table.add(Group::Second, QStringLiteral("tickerscreen="),
              [](MainWindow &w, const QString &value) { w.workspace()->setTickerOnScreen3(uiFlag(value)); });
    table.add(Group::Second, QStringLiteral("screen3="), screen3Picture);
    // Field 0 names the section and field 1 the place, read by placeNamed; with no known place
    // word the section goes home.
    table.add(Group::Second, QStringLiteral("place="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        w.workspace()->placeSection(f.text(0), placeNamed(f.text(1)), true);
    });
    table.add(Group::Second, QStringLiteral("framepic="), framePicture);
    table.add(Group::Second, QStringLiteral("placesreport="), placesReport);
    table.add(Group::Second, QStringLiteral("mainpic="),
              [](MainWindow &w, const QString &value) { saveUiWindowPicture(&w, value); });
    table.add(Group::Second, QStringLiteral("second="), [](MainWindow &w, const QString &value) {
        // The order matters: the second scene is chosen first, so the mixer is rebuilt with the
        // new choice already in place.
        w.sceneState()->chooseSecondScene(uiNumber(value));
        w.soundDesk()->rebuildMixer();
    });
}
