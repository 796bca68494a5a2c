/*
 * Turns the text of a select value into calls on the editor window, so that the window shows a
 * wanted state before its picture is taken. selectBeforeGrab bundles the window, the value and the
 * playhead into a Request and walks kRows from the top; the first row whose text matches acts and
 * ends the search. A value that no row matches is read as a reveal target instead: a clip number,
 * or a name that grabRevealTarget maps to a negative number. The rows cut their arguments out of
 * the value with grabPart and grabNumber, which they reach through Request.
 */
#include "editor/selftest/grabselect.h"

#include "editor/library/marketplacewindow.h"
#include "editor/model/mask.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/help/helparea.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>

namespace editor {
namespace {

// Holds references to the window and the request, so it must not outlive the selectBeforeGrab call
// that builds it.
struct Request
{
    EditorWindow &w;
    const GrabSelect &g;
    qint64 frame = 0;
    // Keeps later colons: "monitor:a:b" gives "a:b". A value without a colon gives empty text.
    QString rest() const { return g.select.section(QLatin1Char(':'), 1); }
    QString part(int i) const { return grabPart(g.select, i); }
    int number(int i) const { return grabNumber(g.select, i); }
    void reveal(int target) const { w.panels()->revealClip(target, frame); }
    void showDock(const QString &name) const { w.panels()->showDock(name); }
};

// The library folder key and row of "library:<folder pieces>:<row>".
void showLibraryFolder(const Request &r)
{
    // "library:a:b:3" splits into four pieces: the middle ones are joined again to the folder
    // "a:b", and the last one is row 3. "library" alone gives an empty folder and row 0.
    const QStringList pieces = r.g.select.split(QLatin1Char(':'));
    QString folder;
    if (pieces.size() == 2)
        folder = pieces[1];
    else if (pieces.size() > 2)
        folder = pieces.mid(1, pieces.size() - 2).join(QLatin1Char(':'));
    // With two pieces the same piece serves as folder and row, so "library:media" gives the folder
    // "media" and, as that is no number, row 0.
    const int row = pieces.size() >= 2 ? pieces.last().toInt() : 0;
    r.w.panels()->showLibraryFolder(folder, row);
}

// The lattice of the clip's flex warp bent in waves, one undo step.
void bendFlexWarp(const Request &r)
{
    const int clipId = r.number(1);
    // The bend is made on a copy of the project; nothing changes until the commit at the end, and
    // an unknown clip id leaves without one.
    Project next = r.w.undoArea()->project();
    Clip *clip = next.clip(clipId);
    if (!clip)
        return;
    FlexWarp &warp = clip->fx->flex;
    warp.cage = r.part(2) == QLatin1String("cage");
    warp.soft = 300;
    QPolygonF points = warp.restPoints();
    const double h = warp.box.height();
    // Guards the remainder and the division below against a lattice of zero columns.
    const int cols = std::max(1, warp.cols);
    for (int i = 0; i < points.size(); ++i) {
        // The points are read row by row: with 3 columns, point 7 is column 1 of row 2.
        const int c = i % cols;
        const int row = i / cols;
        // The shift is a share of the box height, so the wave looks alike at any size. Column 0
        // stays put (sin 0 = 0) and column 1 moves by about 0.087 of the height; the top row gets
        // a second wave on top.
        points[i].ry() += 0.09 * h * std::sin(1.3 * c);
        if (row == 0)
            points[i].ry() += -0.05 * h * std::cos(0.8 * c);
    }
    warp.lattice.setShapeAt(0, points, warp.lattice.keyed, nullptr);
    r.w.undoArea()->commitMerged(next, QStringLiteral("flex"), QString());
}

struct Row
{
    bool prefix; // else the whole value
    const char *text;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // need has to come through the Request.
    void (*act)(const Request &);
};

// In the order they are tried; the first that applies acts.
const Row kRows[] = {
    {true, "export", [](const Request &r) { r.w.exportArea()->openDemoExportDialog(r.rest()); }},
    {true, "library", showLibraryFolder},
    {true, "transition:", [](const Request &r) { r.w.clipEdits()->editClipTransition(r.rest().toInt()); }},
    {false, "queue", [](const Request &r) { r.w.exportArea()->showRenderQueue(); }},
    {true, "design:",
     [](const Request &r) {
         r.w.panels()->refreshForSelection();
         r.showDock(QStringLiteral("effects"));
         if (EffectControls *controls = r.w.panels()->effectControls()) {
             // Takes the whole value, "design:" included, not only the part after the colon.
             controls->activateLibraryItem(r.g.select);
             controls->showLibrary(false);
         }
     }},
    {true, "marketplace",
     [](const Request &r) {
         r.w.tools()->openMarketplace();
         MarketplaceWindow *market = MarketplaceWindow::current();
         if (!market)
             return;
         // "marketplace" alone only selects entry 1, while "marketplace:4" opens entry 4.
         if (r.rest().isEmpty())
             market->selectEntry(1);
         else
             market->openEntry(r.rest().toInt());
     }},
    {true, "review", [](const Request &r) { r.w.panels()->showReview(r.rest().toInt()); }},
    {true, "rundown", [](const Request &r) { r.w.panels()->showRundown(r.rest().toInt()); }},
    {true, "template", [](const Request &r) { r.w.newProgramme(r.number(1), r.number(2)); }},
    {false, "performance", [](const Request &r) { r.w.savePerformanceSettings(); }},
    {true, "graph:",
     [](const Request &r) {
         r.reveal(r.number(1));
         r.w.panels()->showGraph(r.number(1), r.number(2), r.number(3), r.number(4));
     }},
    {true, "monitor:",
     [](const Request &r) {
         r.reveal(0);
         r.w.panels()->showMonitorTool(r.rest());
     }},
    {true, "vfx:", [](const Request &r) { r.w.panels()->showVfxTools(r.number(1), r.frame); }},
    {true, "designer:",
     [](const Request &r) {
         bool ok = false;
         const double seconds = r.part(2).toDouble(&ok);
         // "designer:2:1.5" passes 2 and 1.5; a missing or unreadable time counts as 0.
         r.w.addBroadcastGraphic(r.number(1), ok ? seconds : 0);
     }},
    {true, "mixerpage",
     [](const Request &r) {
         // Without a colon the first argument is -1; "mixerpage:" with nothing after it gives 0.
         r.w.pages()->openMixerPage(r.g.select.contains(QLatin1Char(':')) ? r.number(1) : -1, r.number(0));
     }},
    {true, "guide", [](const Request &r) { r.w.helpArea()->openUserGuide(r.part(1)); }},
    {false, "requirements", [](const Request &r) { r.w.showSystemRequirements(); }},
    {true, "layout:",
     [](const Request &r) {
         r.reveal(r.number(1));
         const QString name = r.part(2) == QLatin1String("sound") ? QStringLiteral("layoutSound")
                                                                  : QStringLiteral("layoutColour");
         if (QAction *action = r.w.findChild<QAction *>(name))
             action->trigger();
     }},
    {true, "flex:",
     [](const Request &r) {
         r.reveal(r.number(1));
         if (auto *on = r.w.findChild<QCheckBox *>(QStringLiteral("flexOn")))
             on->click();
         if (auto *open = r.w.findChild<QPushButton *>(QStringLiteral("flexOpen")))
             open->click();
         // Comes after the clicks, because bendFlexWarp reads the project afresh and so builds on
         // what they changed.
         bendFlexWarp(r);
     }},
    {true, "kit:",
     [](const Request &r) {
         r.reveal(r.number(1));
         r.w.tools()->runTool(QStringLiteral("cmd:motionKit"));
         if (auto *kit = r.w.findChild<MotionKitWindow *>(QStringLiteral("motionKit")))
             kit->setPage(r.number(2));
     }},
    {false, "about", [](const Request &r) { r.w.helpArea()->showAbout(); }},
    {false, "splash",
     [](const Request &r) {
         // Calling an empty std::function would throw.
         if (r.g.splash)
             r.g.splash().save(r.g.dialogPicturePath);
     }},
    {false, "keyboard", [](const Request &r) { r.w.saveKeyboardShortcuts(); }},
    {false, "subtitles",
     [](const Request &r) {
         r.reveal(0);
         r.showDock(QStringLiteral("subtitles"));
     }},
    {true, "lanes:",
     [](const Request &r) {
         const int clipId = r.number(1);
         r.reveal(clipId);
         // The lanes are opened by track, so the clip number has to be looked up first.
         if (const Clip *clip = r.w.undoArea()->project().clip(clipId))
             if (TimelineWidget *timeline = r.w.panels()->timeline())
                 timeline->setLanesOpen(clip->track);
     }},
    {true, "transitions:",
     [](const Request &r) {
         r.reveal(r.number(1));
         r.showDock(QStringLiteral("transitions"));
         // The search text is everything after the second colon, further colons included.
         if (TransitionsPanel *panel = r.w.panels()->transitions())
             if (auto *search = panel->findChild<QLineEdit *>())
                 search->setText(r.g.select.section(QLatin1Char(':'), 2));
     }},
};

} // namespace

QString grabPart(const QString &select, int index)
{
    // Index 0 is the word before the first colon: "kit:5:2" gives "kit" for 0 and "2" for 2.
    return index <= 0 ? select.section(QLatin1Char(':'), 0, 0) : select.section(QLatin1Char(':'), index, index);
}

int grabNumber(const QString &select, int index)
{
    return grabPart(select, index).toInt();
}

bool isGrabRevealValue(const QString &select)
{
    if (select.isEmpty() || select == QLatin1String("mixer") || select == QLatin1String("plugin")
        || select == QLatin1String("multicam") || select.startsWith(QLatin1String("colour")))
        return true;
    bool number = false;
    // A sign is allowed, so "-3" is a known value and reaches the same target as "multicam".
    select.toLongLong(&number);
    return number;
}

int grabRevealTarget(const QString &select)
{
    if (select == QLatin1String("mixer") || select == QLatin1String("plugin"))
        return -2;
    if (select == QLatin1String("multicam"))
        return -3;
    // Skips the six letters of "colour": "colour2" gives -2004, and "colour" without a number
    // gives -4.
    if (select.startsWith(QLatin1String("colour")))
        return -1000 * select.mid(6).toInt() - 4;
    return select.toInt();
}

void selectBeforeGrab(EditorWindow &window, const GrabSelect &request)
{
    Request r{window, request, request.at.toLongLong()};
    for (const Row &row : kRows) {
        const QLatin1String text(row.text);
        // The colon in a row's text keeps similar names apart: "designer:2" does not start with
        // "design:". Plain "mixer" is shorter than "mixerpage", matches no row and goes on to the
        // reveal below.
        if (row.prefix ? request.select.startsWith(text) : request.select == text) {
            row.act(r);
            // The reveal at the end is skipped, so a row that needs the clip shown or the playhead
            // moved must call reveal itself.
            return;
        }
    }
    if (!isGrabRevealValue(request.select)) {
        const QByteArray line =
            QStringLiteral("--select: \"%1\" names nothing to show; the window is grabbed as it is\n")
                .arg(request.select)
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    r.reveal(grabRevealTarget(request.select));
    // "plugin" shares target -2 with "mixer", so what sets it apart has to follow as a step of its
    // own.
    if (request.select == QLatin1String("plugin"))
        window.panels()->openMasterPlugin();
}

} // namespace editor
