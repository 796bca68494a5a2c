// The scripted commands of the titles window (name titles, QR code, news
// strap and its subtitles page), the subtitles on air, the studio clock and
// the news ticker, with pictures of those windows.
#include "studio/scripted/uitestcommands.h"

#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QFile>

namespace {

using Group = UiTestCommands::Group;

// The titles window opened on a page and grabbed once it has laid itself out.
constexpr int kTitlesPictureMs = 700;

// May be null, so the callers test the result before they use it.
TitlesWindow *titles(MainWindow &w)
{
    return w.graphics()->titlesWindow();
}

// Passes a missing titles window on as a missing panel, so one test covers both.
SubtitlesPanel *subtitles(MainWindow &w)
{
    TitlesWindow *t = titles(w);
    return t ? t->subtitlesPanel() : nullptr;
}

// Runs fn on the titles window when there is one.
UiTestCommands::Run onTitles(std::function<void(TitlesWindow &, const QString &)> fn)
{
    // The window is looked up when the command runs and not when the table is filled, so the
    // commands can be added before the window exists. The function is moved into the returned
    // handler, which then owns it.
    return [fn = std::move(fn)](MainWindow &w, const QString &value) {
        if (TitlesWindow *t = titles(w))
            fn(*t, value);
    };
}

// The same wrapping for the subtitles panel: a command that comes before the panel exists does
// nothing.
UiTestCommands::Run onSubtitles(std::function<void(SubtitlesPanel &, const QString &)> fn)
{
    return [fn = std::move(fn)](MainWindow &w, const QString &value) {
        if (SubtitlesPanel *p = subtitles(w))
            fn(*p, value);
    };
}

// The same for the ticker window, asked for afresh at each run.
UiTestCommands::Run onTicker(std::function<void(TickerWindow &, const QString &)> fn)
{
    return [fn = std::move(fn)](MainWindow &w, const QString &value) {
        if (TickerWindow *t = w.graphics()->tickerWindow())
            fn(*t, value);
    };
}

// Shows the titles window on one of its pages and grabs it a moment later.
UiTestCommands::Run titlesPicture(void (TitlesWindow::*page)())
{
    return [page](MainWindow &w, const QString &path) {
        TitlesWindow *t = titles(w);
        if (!t)
            return;
        // A null page leaves the window on the page it already shows; titlewin= uses this. The
        // page is changed before the window is shown, so the wait covers its layout.
        if (page)
            (t->*page)();
        showUiWindowPictureAfter(w, t, kTitlesPictureMs, path);
    };
}

// The fields are parted by bars and the middle one is split again at "~". Empty parts are kept, so
// "a~~b" gives three texts with an empty one between, and the positions of the others do not
// shift.
void strapTexts(TitlesWindow &t, const QString &value)
{
    const UiFields f(value, QLatin1Char('|'));
    t.setStrap(f.text(0), f.text(1).split(QLatin1Char('~'), Qt::KeepEmptyParts), f.text(2));
}

void loadSubtitles(SubtitlesPanel &panel, const QString &path)
{
    // A file that cannot be opened leaves the panel's text untouched. The bytes are read as UTF-8
    // with their line ends unchanged, and the panel is told the same name, test.srt, for any path.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        panel.setText(QString::fromUtf8(file.readAll()), QStringLiteral("test.srt"));
}

// The capture ids of every video file layer of all scenes, in order; a layer
// standing in two scenes is listed twice.
QStringList videoSources(MainWindow &w)
{
    QStringList ids;
    for (const Scene &scene : w.sceneState()->scenes())
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::VideoFile))
                ids.append(sourceCaptureId(s));
    return ids;
}

// Uses the main window beside the panel, to list the scenes' video files, and so does not go
// through onSubtitles(). The fields are the follow mode and the place of a video in that list.
void subtitleMode(MainWindow &w, const QString &value)
{
    SubtitlesPanel *panel = subtitles(w);
    if (!panel)
        return;
    const UiFields f(value);
    // value() gives an empty id when the number is outside the list, so a mode that follows no
    // video can leave the second field out.
    panel->setFollow(f.number(0), videoSources(w).value(f.number(1)));
}

// One command covers both directions: "2" takes the person in place 2, and a negative number takes
// the title off the air.
void titleOn(TitlesWindow &t, const QString &value)
{
    const int n = uiNumber(value);
    if (n < 0)
        t.setTitleOnAir(false);
    else
        t.takePerson(n);
}

} // namespace

// Names without "=" belong to handlers that ignore their value. The wrappers are called here,
// while the functions inside them wait for their command.
void addUiTestTitleCommands(UiTestCommands &table)
{
    table.add(Group::Second, QStringLiteral("titleqr"), onTitles([](TitlesWindow &t, const QString &) { t.showQrPage(); }));
    table.add(Group::Second, QStringLiteral("titlewin="), titlesPicture(nullptr));
    // Three fields parted by bars, so a name or a role may hold a comma.
    table.add(Group::Second, QStringLiteral("titleperson="), onTitles([](TitlesWindow &t, const QString &value) {
                  const UiFields f(value, QLatin1Char('|'));
                  t.addPerson(f.text(0), f.text(1), f.text(2));
              }));
    table.add(Group::Second, QStringLiteral("strapstyle="),
              onTitles([](TitlesWindow &t, const QString &value) { t.setStrapDesign(uiNumber(value)); }));
    table.add(Group::Second, QStringLiteral("strapon="),
              onTitles([](TitlesWindow &t, const QString &value) { t.setStrapOnAir(uiFlag(value)); }));
    table.add(Group::Second, QStringLiteral("straptext="), onTitles(strapTexts));
    table.add(Group::Second, QStringLiteral("subload="), onSubtitles(loadSubtitles));
    table.add(Group::Second, QStringLiteral("submode="), subtitleMode);
    table.add(Group::Second, QStringLiteral("subon="),
              onSubtitles([](SubtitlesPanel &p, const QString &value) { p.setOnAir(uiFlag(value)); }));
    // Adds the layer through the same call as addkind=, with the kind already filled in.
    table.add(Group::Second, QStringLiteral("addsubtitle"),
              [](MainWindow &w, const QString &) { w.content()->addSource(int(SourceKind::Subtitles)); });
    table.add(Group::Second, QStringLiteral("subnext"), onSubtitles([](SubtitlesPanel &p, const QString &) { p.next(); }));
    table.add(Group::Second, QStringLiteral("subclear"), onSubtitles([](SubtitlesPanel &p, const QString &) { p.clear(); }));
    table.add(Group::Second, QStringLiteral("substart"), onSubtitles([](SubtitlesPanel &p, const QString &) { p.start(); }));
    table.add(Group::Second, QStringLiteral("sublook="),
              onSubtitles([](SubtitlesPanel &p, const QString &value) { p.setDesign(uiNumber(value)); }));
    // The page is given as a member function, which titlesPicture() calls on the window it finds
    // at run time.
    table.add(Group::Second, QStringLiteral("subwin="), titlesPicture(&TitlesWindow::showSubtitlesPage));
    // Both flags are set each time: "1,0" turns the clock on and the date off.
    table.add(Group::Second, QStringLiteral("strapclock="), onTitles([](TitlesWindow &t, const QString &value) {
                  const UiFields f(value);
                  t.setStrapClock(uiFlag(f.text(0)));
                  t.setStrapDate(uiFlag(f.text(1)));
              }));
    // This is the clock of the overlays and not the one in the news strap. Its two flags are
    // handed over in a single call.
    table.add(Group::Second, QStringLiteral("clock="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        w.overlays()->setClockFlags(uiFlag(f.text(0)), uiFlag(f.text(1)));
    });
    table.add(Group::Second, QStringLiteral("strapwin="), titlesPicture(&TitlesWindow::showStrapPage));
    table.add(Group::Second, QStringLiteral("titlestyle="),
              onTitles([](TitlesWindow &t, const QString &value) { t.setStyle(uiNumber(value)); }));
    table.add(Group::Second, QStringLiteral("titleon="), onTitles(titleOn));
    table.add(Group::Second, QStringLiteral("ticker="),
              onTicker([](TickerWindow &t, const QString &value) { t.setOnAir(uiFlag(value)); }));
    table.add(Group::Second, QStringLiteral("tickerdesign="),
              onTicker([](TickerWindow &t, const QString &value) { t.applyDesign(uiNumber(value)); }));
    // The value is passed whole and not split, so the ticker's text may hold commas and bars.
    table.add(Group::Second, QStringLiteral("tickertext="),
              onTicker([](TickerWindow &t, const QString &value) { t.setText(value); }));
    // The window is opened and its picture saved at once, without the wait that the titles
    // window's pictures have.
    table.add(Group::Second, QStringLiteral("tickerwindow="), [](MainWindow &w, const QString &path) {
        TickerWindow *t = w.graphics()->tickerWindow();
        if (!t)
            return;
        w.openToolWindow(t);
        saveUiWindowPicture(t, path);
    });
}
