// The Presets page of the top bar: titles with designs put on the open
// video, where the page sits among the docks, its text design card and its
// transitions side, and cards used from it. Every use is a step of the
// design scenario.
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/effectslibrary.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include <cstdlib>

namespace editor {

namespace {

// An upper limit; with fewer built-in designs, that many are used.
constexpr int kDesignedTitles = 12;
// Slack in pixels when the edges of neighbouring docks are compared, so that separators and frames
// do not matter.
constexpr int kEdge = 8;
// How many pixels a dock's width may differ and still count as kept.
constexpr int kWidth = 4;
// The least brightCount() a card picture must reach to count as not black.
constexpr int kDarkCard = 20;
constexpr QSize kCardPicture(160, 90);

// What the steps hand on to each other. checkPagePlace() finds the key and the library and
// measures the layout with the page closed, checkDesignCard() sets cardKey, and useCards() reads
// them all at the end. Without the library, cardKey stays empty.
struct PageRun
{
    WalkRun &run;
    QPushButton *presetsKey = nullptr;
    QPushButton *transitionsKey = nullptr;
    EffectsLibrary *library = nullptr;
    // The window's state from before the page was first opened; compared byte for byte once the
    // page is left.
    QByteArray savedLayout;
    int programWidth = 0;
    int inspectorWidth = 0;
    QString cardKey;
};

// An absent dock gives a null rectangle, whose width is 0.
QRect dockRect(const WalkRun &run, const char *name)
{
    const QDockWidget *dock = findDock(run.window, QLatin1String(name));
    return dock ? dock->geometry() : QRect();
}

// isVisible() also asks for visible parents, so this holds just while the main window itself is on
// screen.
bool dockShown(const WalkRun &run, const char *name)
{
    const QDockWidget *dock = findDock(run.window, QLatin1String(name));
    return dock && dock->isVisible();
}

QString dockTitle(const WalkRun &run, const char *name)
{
    const QDockWidget *dock = findDock(run.window, QLatin1String(name));
    return dock ? dock->windowTitle() : QString();
}

// Events are pumped even without a key, so the state read next is settled in either case.
void click(QPushButton *key)
{
    if (key)
        key->click();
    pumpEvents();
}

bool checked(const QPushButton *key)
{
    return key && key->isChecked();
}

int titleCount(const WalkRun &run)
{
    return int(textClipIds(run.project()).size());
}

void addDesignedTitles(PageRun &r)
{
    WalkRun &run = r.run;
    EffectControls *controls = effectControls(*run.window);
    const QList<TextDesign> designs = TextDesign::builtIns();
    for (int i = 0; i < std::min(kDesignedTitles, int(designs.size())); ++i) {
        // With nothing selected a design card adds a title of its own, as useCards() counts later
        // on; the selection is therefore cleared before every round.
        run.window->panels()->clearSelection();
        pumpEvents();
        if (controls)
            controls->activateLibraryItem(QStringLiteral("design:") + designs.at(i).id);
        pumpEvents();
        ++run.designSteps;
    }
    int designed = 0;
    // Counts over the whole project, not just the titles added here. Twelve additions alone do not
    // reach 13, so at least one title with a design must be there from before.
    for (const int id : textClipIds(run.project()))
        if (const Clip *c = run.project().clip(id); c && !c->fx->design.isEmpty())
            ++designed;
    run.check(designed >= 13, QStringLiteral("many titles with designs on one video (%1)").arg(designed));
}

void checkPagePlace(PageRun &r)
{
    WalkRun &run = r.run;
    r.presetsKey = childOf<QPushButton>(run.window, QStringLiteral("presetsPage"));
    r.library = childOf<EffectsLibrary>(run.window, QStringLiteral("presets"));
    run.check(r.presetsKey && r.library && r.presetsKey->isCheckable(),
              QStringLiteral("the top bar has a Presets key"));

    // The page is closed first, because the saved state and both widths have to describe the
    // window without it. Measured after the click, they would be compared with themselves.
    run.window->layoutsArea()->showLibraryPage(false, 0);
    pumpEvents();
    r.savedLayout = run.window->saveState(LayoutsArea::kStateVersion);
    r.programWidth = dockRect(run, "program").width();
    r.inspectorWidth = dockRect(run, "inspector").width();
    click(r.presetsKey);

    run.check(libraryPageOpen(*run.window) && dockShown(run, "presets") && !dockShown(run, "media")
                  && !dockShown(run, "source") && !dockShown(run, "effects") && dockShown(run, "program")
                  && dockShown(run, "timeline"),
              QStringLiteral("the Presets page takes the place of the media and the source deck; the monitor and "
                             "the timeline stay")
                  + dockLayoutText(run.window));
    const QRect presets = dockRect(run, "presets");
    const QRect program = dockRect(run, "program");
    const QRect timeline = dockRect(run, "timeline");
    // Allows the two docks to overlap by a few pixels: with the monitor's left edge at 400, the
    // page may reach to 407.
    run.check(presets.right() < program.left() + kEdge,
              QStringLiteral("the Presets page is where the decks were, left of the Program monitor"));
    // Here too kEdge gives way at each edge: with the timeline's bottom at 900, the page has to
    // reach at least 892.
    run.check(presets.top() <= program.top() + kEdge && presets.bottom() >= timeline.bottom() - kEdge
                  && timeline.left() >= presets.right() - kEdge,
              QStringLiteral("the Presets page runs from the top to the bottom, the timeline beside it")
                  + dockLayoutText(run.window));
    const int programNow = program.width();
    const int inspectorNow = dockRect(run, "inspector").width();
    // Opening the page may swap the decks but not squeeze their neighbours. A monitor of 640
    // before may be 636 to 644 now.
    run.check(std::abs(programNow - r.programWidth) <= kWidth && std::abs(inspectorNow - r.inspectorWidth) <= kWidth,
              QStringLiteral(
                  "with the Presets page open the monitor and the inspector keep their widths (%1/%2, %3/%4)")
                  .arg(programNow)
                  .arg(r.programWidth)
                  .arg(inspectorNow)
                  .arg(r.inspectorWidth));
    // An empty card size stands for the plain list of names; folder keys must exist, as the later
    // steps pick their group by key.
    run.check(r.library && r.library->cardSize().isEmpty() && !r.library->folderKeys().isEmpty(),
              QStringLiteral("presets are names in a list, by group, not a page of mixed cards"));
}

// Asks the library for the picture by model index instead of grabbing the screen, so the result
// does not hang on scrolling. Gives a null image when the list is not found.
QImage cardOf(EffectsLibrary *library, int row)
{
    const QListWidget *cards = childOf<QListWidget>(library, QStringLiteral("libraryCards"));
    return cards ? library->cardPicture(cards->model()->index(row, 0), kCardPicture, 1) : QImage();
}

// Needs r.library to be set; walkPresetsPage() tests that before the call.
void checkDesignCard(PageRun &r)
{
    WalkRun &run = r.run;
    EffectsLibrary *library = r.library;
    library->showFolder(QStringLiteral("designs"));
    pumpEvents();
    run.check(library->rowCount() == 1 && library->dragKey(0) == QStringLiteral("design:") + TextDesign::defaultId(),
              QStringLiteral("one text card, not a card per design (%1)").arg(library->rowCount()));
    library->selectRow(0);
    pumpEvents();
    // Kept for the drag in dragCardOntoTitle(), which happens after the library has shown other
    // folders and this row is gone from the list.
    r.cardKey = library->dragKey(0);
    QStringList dark;
    // Each card is judged twice, the second time after it has been selected, since a selection may
    // change how it is drawn. The message then names the key and says which of the two was dark.
    for (int i = 0; i < library->rowCount(); ++i) {
        if (brightCount(cardOf(library, i)) < kDarkCard)
            dark.append(library->dragKey(i));
        library->selectRow(i);
        if (brightCount(cardOf(library, i)) < kDarkCard)
            dark.append(library->dragKey(i) + QStringLiteral(" (chosen)"));
    }
    run.check(dark.isEmpty(),
              QStringLiteral("no black card among the text designs: ") + dark.join(QStringLiteral(", ")));
}

// Looks the word up in the translation context of the layouts area, so dock titles can be compared
// in whatever language the window runs. Without a translation the source text comes back.
QString layoutsText(const char *source)
{
    return QCoreApplication::translate("editor::LayoutsArea", source);
}

// Needs the library and the page as checkPagePlace() left them, and turns the page back to the
// presets before it ends.
void checkTransitionsSide(PageRun &r)
{
    WalkRun &run = r.run;
    EffectsLibrary *library = r.library;
    r.transitionsKey = childOf<QPushButton>(run.window, QStringLiteral("transitionsPage"));
    if (r.transitionsKey)
        click(r.transitionsKey);
    // Both keys share the one dock named "presets"; what tells the sides apart is the dock's
    // title, the checked key and what the library says it shows.
    run.check(r.transitionsKey && libraryPageOpen(*run.window) && library->showsTransitions()
                  && checked(r.transitionsKey) && !checked(r.presetsKey)
                  && dockTitle(run, "presets") == layoutsText("Transitions") && dockShown(run, "program"),
              QStringLiteral("the Transitions key opens the transitions on a page of their own"));

    const QList<TransitionEntry> &catalogue = Transitions::catalogue();
    const auto &mine = run.context->myTransitions();
    // The user's own transitions are listed too, so they belong in the total; the store may be
    // absent and then adds nothing.
    const int total = int(catalogue.size()) + (mine ? int(mine->entries().size()) : 0);
    const QStringList keys = library->folderKeys();
    // The rows of all folders must add up to the total, so a transition left out or listed twice
    // shows as a wrong sum. The largest folder must stay under half: of 251 it may hold 124 at
    // most, which rules out one folder with nearly everything.
    int sum = 0;
    int largest = 0;
    for (const QString &key : keys) {
        library->showFolder(key);
        pumpEvents();
        sum += library->rowCount();
        largest = std::max(largest, library->rowCount());
    }
    // The card tested for brightness is the first of the folder the loop showed last.
    run.check(sum == total && total >= 251 && largest < total / 2 && !keys.contains(QStringLiteral("transition"))
                  && brightCount(cardOf(library, 0)) >= kDarkCard,
              QStringLiteral("every transition is listed under its style (%1 of %2)").arg(sum).arg(total));

    const QString first = catalogue.isEmpty() ? QString() : catalogue.first().group;
    library->showFolder(QStringLiteral("tgroup:") + first);
    pumpEvents();
    // The expected number is counted from the catalogue itself, so it follows when transitions are
    // added. With an empty catalogue it is 0, and the test for at least one stops the check before
    // catalogue.first() is reached.
    const int inStyle = int(std::count_if(catalogue.cbegin(), catalogue.cend(),
                                          [&first](const TransitionEntry &e) { return e.group == first; }));
    run.check(
        library->rowCount() == inStyle && inStyle >= 1
            && library->dragKey(0) == QStringLiteral("transition:") + catalogue.first().id,
        QStringLiteral("a style shows just its own transitions (%1 of %2)").arg(library->rowCount()).arg(inStyle));

    click(r.presetsKey);
    run.check(libraryPageOpen(*run.window) && !library->showsTransitions() && checked(r.presetsKey)
                  && !checked(r.transitionsKey) && dockTitle(run, "presets") == layoutsText("Presets"),
              QStringLiteral("the Presets key turns the same page back to the presets"));

    // Goes back to the design card, so the page is left on the presets with a row chosen. An
    // invalid index must give a null picture even while a row is selected.
    library->showFolder(QStringLiteral("designs"));
    pumpEvents();
    library->selectRow(0);
    pumpEvents();
    run.check(library->cardPicture(QModelIndex(), kCardPicture, 1).isNull(), QStringLiteral("no picture for no card"));
}

// The first title whose middle the timeline shows, with its point there.
int targetTitle(const WalkRun &run, QPoint *point)
{
    // The lowest 20 pixels of the widget are left out, so a title whose middle falls there is not
    // picked.
    const QRect shown = run.timeline->rect().adjusted(0, 0, 0, -20);
    for (const int id : textClipIds(run.project())) {
        const Clip *c = run.project().clip(id);
        if (!c)
            continue;
        // Time and track are turned into a widget point by the timeline; a clip that starts at 100
        // and is 50 long is aimed at through 125.
        const QPoint p = run.timeline->clipPoint(id, c->start + c->length / 2);
        // The point is written just when a title is found. 0 is the answer for none, hence the
        // test for an id of at least 1.
        if (shown.contains(p) && id >= 1) {
            *point = p;
            return id;
        }
    }
    return 0;
}

// Plays a drag by sending enter, move and drop straight to the timeline, in the order Qt delivers
// them. No real drag runs, so the walk does not depend on the mouse. sendEvent() returns after the
// event is handled, so the mime data can live on the stack.
void dragCardOntoTitle(PageRun &r)
{
    WalkRun &run = r.run;
    QPoint at;
    const int target = targetTitle(run, &at);
    // Without a title or a card the step is reported as failed and left, since the clip is used
    // below without a further test.
    if (target == 0 || r.cardKey.isEmpty()) {
        run.check(false, QStringLiteral("a title to drag a card onto"));
        return;
    }
    // Copied before the drop, because the drop changes the very clip the words are compared with.
    const QString words = run.project().clip(target)->fx->text;
    QMimeData data;
    data.setData(QString::fromLatin1(EffectsLibrary::kMimeType), r.cardKey.toUtf8());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(run.timeline, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(run.timeline, &move);
    // Noted before the drop is sent: it shows that the timeline agreed to the card while it
    // hovered, not merely that the design changed.
    const bool moved = move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(run.timeline, &drop);
    pumpEvents();
    ++run.designSteps;

    // Fetched by id again after the edit instead of keeping a pointer from before it.
    const Clip *title = run.project().clip(target);
    // Cuts off the seven characters of "design:", so "design:abc" is looked up as "abc".
    const std::optional<TextDesign> design = TextDesign::find(r.cardKey.mid(7));
    const bool sameWords = title && title->fx->text == words;
    // The clip stores its design as JSON, so it is read back first. Only the layers are compared,
    // and the words are checked apart from them.
    const bool sameLayers = title && design && TextDesign::fromJson(title->fx->design).layers == design->layers;
    run.check(moved && title && design && sameWords && sameLayers,
              QStringLiteral("a card dragged from the Presets page onto a title gives it that design, its words kept "
                             "(move %1, words %2, titles %3, design %4)")
                  .arg(moved ? 1 : 0)
                  .arg(sameWords ? 1 : 0)
                  .arg(titleCount(run))
                  .arg(sameLayers ? 1 : 0));
}

// Each step starts from the page state the last one left: open for the drag, closed by the
// deselect command, opened and closed by the key, then opened again for the design and once more
// for the transition.
void useCards(PageRun &r)
{
    WalkRun &run = r.run;
    dragCardOntoTitle(r);
    run.window->runCommand(QStringLiteral("deselect"));
    pumpEvents();
    run.check(!libraryPageOpen(*run.window) && r.presetsKey && !checked(r.presetsKey) && !dockShown(run, "presets")
                  && dockShown(run, "media") && dockShown(run, "source")
                  && std::abs(dockRect(run, "program").width() - r.programWidth) <= kWidth,
              QStringLiteral("Esc leaves the Presets page and every window is back at its size")
                  + dockLayoutText(run.window));
    // Stricter than the widths above: the saved bytes match only if the state is the same as
    // before the page opened. Both calls must use the same version number, as it is part of the
    // saved data.
    run.check(run.window->saveState(LayoutsArea::kStateVersion) == r.savedLayout,
              QStringLiteral("the saved layout is the same after the Presets page"));

    if (r.presetsKey) {
        // The page is closed at this point, so the first click opens it and the second closes it.
        click(r.presetsKey);
        click(r.presetsKey);
    }
    run.check(!libraryPageOpen(*run.window) && dockShown(run, "media"),
              QStringLiteral("the Presets key opens and closes the page"));

    if (r.presetsKey)
        click(r.presetsKey);
    // Counted after the drag, which restyled a title and added none. From here exactly one more is
    // expected, so with 14 before there must be 15.
    const int before = titleCount(run);
    // The card has to make a new title here; a selected one could be restyled instead, and the
    // count would stay the same.
    run.window->panels()->clearSelection();
    pumpEvents();
    if (r.library) {
        r.library->showFolder(QStringLiteral("designs"));
        pumpEvents();
        r.library->activateRow(0);
        pumpEvents();
        ++run.designSteps;
    }
    run.check(!libraryPageOpen(*run.window) && !dockShown(run, "presets") && titleCount(run) == before + 1,
              QStringLiteral("a click on a name uses it and the page closes (titles %1 to %2)")
                  .arg(before)
                  .arg(titleCount(run)));

    // Looked up again, so this step does not rely on checkTransitionsSide() having run.
    r.transitionsKey = childOf<QPushButton>(run.window, QStringLiteral("transitionsPage"));
    const QList<int> titles = textClipIds(run.project());
    if (!r.transitionsKey || !r.library || titles.isEmpty())
        return;
    const int first = titles.first();
    click(r.transitionsKey);
    // The transition goes to the selected clip, so the selection has to be in place before the row
    // is activated.
    run.timeline->setSelection({first});
    pumpEvents();
    // Skips rows whose key does not begin with "transition:", so that the row used is one the clip
    // can take as a transition.
    int row = 0;
    while (row < r.library->rowCount() && !r.library->dragKey(row).startsWith(QLatin1String("transition:")))
        ++row;
    r.library->activateRow(row);
    pumpEvents();
    ++run.designSteps;
    const Clip *clip = run.project().clip(first);
    // The effects dock was hidden while the page was open; seeing it again shows both that the
    // page has closed and that the settings are at hand.
    run.check(clip && clip->transition.isSet() && !libraryPageOpen(*run.window) && dockShown(run, "effects"),
              QStringLiteral("a transition clicked goes onto the selected clip, the page closes and its settings open"));
}

} // namespace

// The order matters: the titles come first, as the drag and the transition need some to land on,
// and the place check finds the library the card checks use. Without a library those two are
// skipped, cardKey stays empty and the check below reports it.
void walkPresetsPage(WalkRun &run)
{
    PageRun r{run};
    addDesignedTitles(r);
    checkPagePlace(r);
    if (r.library) {
        checkDesignCard(r);
        checkTransitionsSide(r);
    }
    run.check(r.cardKey.startsWith(QLatin1String("design:")), QStringLiteral("a card carries its design when dragged"));
    useCards(r);
}

} // namespace editor
