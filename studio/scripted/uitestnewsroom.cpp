// The scripted commands of the newsroom (rundowns, stories, staff, breaking
// news, the MOS link), the prompter's picture, the character generator's
// pages, the clip playout and the sport scoreboard.
#include "studio/scripted/uitestcommands.h"

#include "studio/graphics/cgwindow.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

namespace {

using Group = UiTestCommands::Group;

const QTime kShowStart(19, 0);
// Ten minutes, the planned length of each rundown that a script adds.
constexpr int kShowSeconds = 600;
constexpr int kNewsPictureMs = 600;
const QSize kPrompterPicture(1280, 720);

Newsroom *newsroom(MainWindow &w)
{
    return w.newsroomLink()->newsroom();
}

NewsroomWindow *newsroomWindow(MainWindow &w)
{
    return w.newsroomLink()->newsroomWindow();
}

// Opens the window when there is one and returns it, null otherwise. Commands that need the window
// on screen use this; those that merely work through it, such as selecting a story, call
// newsroomWindow and leave it as it is.
NewsroomWindow *openNewsroom(MainWindow &w)
{
    NewsroomWindow *window = newsroomWindow(w);
    if (window)
        w.openToolWindow(window);
    return window;
}

// The newest rundown, none when there is none.
News::Rundown *lastRundown(MainWindow &w)
{
    Newsroom *news = newsroom(w);
    // The pointer leads into the newsroom's own list, where a rundown added later can move the
    // entries. Ask again in each command and do not keep it.
    return news && !news->rundowns().isEmpty() ? &news->rundowns().last() : nullptr;
}

// Adds a story to the newest rundown from up to seven fields split at '|': title, kind, reporter,
// script, lower name, lower title and headline. Without a rundown nothing is added, so "nrshow="
// has to come first unless one exists already.
void addStory(MainWindow &w, const QString &value)
{
    Newsroom *news = newsroom(w);
    News::Rundown *rundown = lastRundown(w);
    if (!news || !rundown)
        return;
    const UiFields f(value, QLatin1Char('|'));
    const QString author = news->userName();
    News::Story *story = news->addStory(rundown, -1, f.text(0), author);
    if (!story)
        return;
    // A missing kind becomes "reader". The other fields are copied without a default of their own.
    story->kind = f.has(1) ? f.text(1) : QStringLiteral("reader");
    story->reporter = f.text(2);
    // A slash stands for a line break, since the script arrives within a single command: "Good
    // evening/Here is the news" becomes two lines. A real slash can't be written into a script
    // this way.
    story->script = f.text(3).replace(QLatin1Char('/'), QLatin1Char('\n'));
    story->lowerName = f.text(4);
    story->lowerTitle = f.text(5);
    story->headline = f.text(6);
    // Marking comes after all the members are filled, so that the edit covers the finished story,
    // and touch() then reports the change to the newsroom as a whole.
    news->markStoryEdited(story, author, true);
    news->touch();
}

// Stories count from 0 within the newest rundown: with three stories, 0 to 2 are taken and other
// numbers are ignored. The window receives the story's id, not its row.
void takeStory(MainWindow &w, const QString &value)
{
    const News::Rundown *rundown = lastRundown(w);
    const int n = uiNumber(value);
    NewsroomWindow *window = newsroomWindow(w);
    if (window && rundown && n >= 0 && n < rundown->stories.size())
        window->takeStory(rundown->stories.at(n).id);
}

void startMos(MainWindow &w, const QString &value)
{
    Newsroom *news = newsroom(w);
    MosServer *mos = w.newsroomLink()->mosServer();
    const int port = uiNumber(value);
    // The newsroom's settings and the server are handled apart, as either can be absent. The port
    // is recorded before the start is tried, so it stays recorded even when the server does not
    // open it.
    if (news) {
        news->setMosOn(true);
        news->setMosPort(port);
        news->touch();
    }
    if (mos)
        mos->start(QStringLiteral("jorv.test.mos"), port, nullptr); // a port that will not open leaves it stopped
}

void prompterPicture(MainWindow &w, const QString &value)
{
    NewsroomWindow *window = newsroomWindow(w);
    // The window hands out its prompter under a more general type; the cast gives null for
    // anything that is not a Prompter, and then no picture is made.
    auto *prompter = window ? qobject_cast<Prompter *>(window->prompter()) : nullptr;
    if (!prompter)
        return;
    // The script is loaded before the picture is drawn, so the picture shows the rundown now
    // chosen in the window, which need not be the newest one.
    prompter->setScript(window->currentRundownId());
    // The prompter draws at a fixed size here, so pictures from different runs can be compared
    // whatever size its window has.
    saveUiPicture(prompter->picture(kPrompterPicture), value);
}

CgWindow *cg(MainWindow &w)
{
    return w.graphics()->cgWindow();
}

GfxWindow *gfx(MainWindow &w)
{
    return w.graphics()->gfxWindow();
}

PlayoutWindow *playout(MainWindow &w)
{
    return w.playoutWindow();
}

// Shared by the picture commands of the newsroom, the character generator and the playout. The
// window is opened before it is grabbed, and a missing one is passed over.
void openAndGrab(MainWindow &w, QWidget *window, const QString &path)
{
    if (!window)
        return;
    w.openToolWindow(window);
    saveUiWindowPicture(window, path);
}

} // namespace

void addUiTestNewsroomCommands(UiTestCommands &table)
{
    table.add(Group::Chained2, QStringLiteral("nrshow="), [](MainWindow &w, const QString &value) {
        // The rundown is dated today and starts at 19:00. It is added before the window opens on
        // page 0, so it is already there when the page comes up.
        if (Newsroom *news = newsroom(w))
            news->addRundown(value, QDate::currentDate(), kShowStart, kShowSeconds);
        if (NewsroomWindow *window = openNewsroom(w))
            window->showPage(0);
    });
    table.add(Group::Chained2, QStringLiteral("nrstory="), addStory);
    table.add(Group::Chained2, QStringLiteral("nrstaff="), [](MainWindow &w, const QString &value) {
        Newsroom *news = newsroom(w);
        if (!news)
            return;
        const UiFields f(value, QLatin1Char('|'));
        News::Person person;
        // Each call makes a new id, so giving the same name twice adds two people.
        person.id = Newsroom::newId();
        person.name = f.text(0);
        // A missing role becomes "reporter".
        person.role = f.has(1) ? f.text(1) : QStringLiteral("reporter");
        news->staff().append(person);
        news->touch();
    });
    table.add(Group::Chained2, QStringLiteral("nrrow="), [](MainWindow &w, const QString &value) {
        if (NewsroomWindow *window = newsroomWindow(w))
            window->selectStory(uiNumber(value));
    });
    table.add(Group::Chained2, QStringLiteral("nrtake="), takeStory);
    table.add(Group::Chained2, QStringLiteral("nrbreaking="), [](MainWindow &w, const QString &value) {
        if (NewsroomWindow *window = newsroomWindow(w))
            window->addBreakingStory(value, QString(), true, false);
    });
    table.add(Group::Chained2, QStringLiteral("nrpage="), [](MainWindow &w, const QString &value) {
        if (NewsroomWindow *window = openNewsroom(w))
            window->showPage(uiNumber(value));
    });
    table.add(Group::Chained2, QStringLiteral("nrmos="), startMos);
    table.add(Group::Chained2, QStringLiteral("nrpic="),
              [](MainWindow &w, const QString &value) { openAndGrab(w, newsroomWindow(w), value); });
    // The commands above that change stories, staff or the MOS settings end with touch(); this is
    // the one that calls save(). A script that needs the data stored at a known moment gives it
    // after them.
    table.add(Group::Chained2, QStringLiteral("nrsave"), [](MainWindow &w, const QString &) {
        if (Newsroom *news = newsroom(w))
            news->save();
    });
    table.add(Group::Chained2, QStringLiteral("prompterpic="), prompterPicture);
    table.add(Group::Chained2, QStringLiteral("cgnew="), [](MainWindow &w, const QString &value) {
        if (CgWindow *window = cg(w))
            window->addPage(uiNumber(value));
    });
    table.add(Group::Chained2, QStringLiteral("cgfield="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (CgWindow *window = cg(w))
            window->setField(f.text(0), f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("cgtake"), [](MainWindow &w, const QString &) {
        if (CgWindow *window = cg(w))
            window->take();
    });
    table.add(Group::Chained2, QStringLiteral("cgoff"), [](MainWindow &w, const QString &) {
        if (CgWindow *window = cg(w))
            window->takeOff();
    });
    table.add(Group::Chained2, QStringLiteral("cgpic="),
              [](MainWindow &w, const QString &value) { openAndGrab(w, cg(w), value); });
    // One clip for each command, passed as a list of one; a longer playout is built by repeating
    // it.
    table.add(Group::Chained2, QStringLiteral("poadd="), [](MainWindow &w, const QString &value) {
        if (PlayoutWindow *window = playout(w))
            window->addClips({value}, -1);
    });
    table.add(Group::Chained2, QStringLiteral("poblock="), [](MainWindow &w, const QString &value) {
        if (PlayoutWindow *window = playout(w))
            window->addBlock(value);
    });
    table.add(Group::Chained2, QStringLiteral("poplay"), [](MainWindow &w, const QString &) {
        if (PlayoutWindow *window = playout(w))
            window->playFrom(0);
    });
    table.add(Group::Chained2, QStringLiteral("postop"), [](MainWindow &w, const QString &) {
        if (PlayoutWindow *window = playout(w))
            window->stop();
    });
    table.add(Group::Chained2, QStringLiteral("popad="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (PlayoutWindow *window = playout(w)) {
            // The pad is filled before it is played, with the same number for both calls; the
            // other way round, its earlier content would be played.
            window->setPad(f.number(0), f.rest(1));
            window->playPad(f.number(0));
        }
    });
    table.add(Group::Chained2, QStringLiteral("popic="),
              [](MainWindow &w, const QString &value) { openAndGrab(w, playout(w), value); });

    // Unlike "nrpic=", which grabs at once, this picture waits 600 ms, for content that needs a
    // moment to appear.
    table.add(Group::Chained3, QStringLiteral("newspic="), [](MainWindow &w, const QString &value) {
        showUiWindowPictureAfter(w, newsroomWindow(w), kNewsPictureMs, value);
    });
    table.add(Group::Chained3, QStringLiteral("sportpoint="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (GfxWindow *window = gfx(w))
            window->addScore(f.number(0), f.number(1));
    });
    table.add(Group::Chained3, QStringLiteral("sportlogo="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        // The team is brought down to 0 or 1: 0 stays 0, and every other number, 5 or -1 alike,
        // means the second team.
        if (GfxWindow *window = gfx(w))
            window->setTeamLogo(f.number(0) == 0 ? 0 : 1, f.rest(1));
    });
    table.add(Group::Chained3, QStringLiteral("sportclock="), [](MainWindow &w, const QString &value) {
        if (GfxWindow *window = gfx(w))
            window->clockCommand(uiNumber(value));
    });
}
