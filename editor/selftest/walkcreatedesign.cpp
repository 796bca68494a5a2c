// The Create design folder of the Presets page: cards before and after
// words are typed, More like this, a card dropped on the Program monitor,
// the words typed over, another card on the clip, the design kept in the
// project, a design file opened, and every step undone.
#include "editor/graphics/composer/designbrain.h"
#include "editor/library/catalogue.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <cmath>
#include <optional>

namespace editor {

namespace {

// Drives the Create design folder the way a user would and checks the project after each step.
// Cards are named by drag keys, and designOf turns such a key back into the design stashed behind
// it, so a clip can be compared with the card it came from. The first card is dropped on the
// monitor, and the clip this makes is then retyped, given another design and written out with the
// project. A counter follows the steps that change the project, and at the end that many undos
// must bring back the design clips of the start.
std::optional<DesignCode> designOf(const QString &key)
{
    if (!key.startsWith(QLatin1String("jvcode:")))
        return std::nullopt;
    // The prefix "jvcode:" is seven characters long; what follows it is the key of the stash.
    return DesignBrain::stashed(key.mid(7));
}

// The weights 11, 16 and 5 add up to 32, so the result stays within 0 to 255: white gives 255 and
// pure green 16 * 255 / 32 = 127.
int grey(QRgb p)
{
    return (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
}

// Sampled points whose grey step differs by more than 24.
int greyDifferences(const QImage &a, const QImage &b)
{
    // Pictures of unlike size count as having no differences, which makes the caller's "more than
    // 30" check fail instead of reading outside a picture.
    if (a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Every second pixel of every second row is compared, so two frames of 480 x 270 give 240 *
    // 135 = 32400 points.
    int n = 0;
    for (int row = 0; row < x.height(); row += 2)
        for (int col = 0; col < x.width(); col += 2)
            n += std::abs(grey(x.pixel(col, row)) - grey(y.pixel(col, row))) > 24 ? 1 : 0;
    return n;
}

} // namespace

void walkCreateDesign(WalkRun &run)
{
    EffectsLibrary *lib = childOf<EffectsLibrary>(run.window, QStringLiteral("presets"));
    // value(1) gives an empty string when the list is too short, so a missing folder fails the
    // check without an out-of-range access.
    run.check(lib && lib->folderKeys().value(1) == QLatin1String("create"),
              QStringLiteral("Create design is in the Presets page, after Text"));
    if (!lib)
        return;
    lib->showFolder(QStringLiteral("create"));
    pumpEvents();
    run.check(lib->isCreateBoxShown() && lib->rowCount() == 8 && lib->dragKey(0).startsWith(QLatin1String("jvcode:")),
              QStringLiteral("before anything is typed it shows eight designs to start from (%1)").arg(lib->rowCount()));

    // The Armenian words hold a quoted name, a wish for a calm blue caption, and a place name
    // after the comma. The place must land in "sub" and the kind must be "lower"; the quoted name
    // is looked for later, in the clip's title box.
    lib->createFromWords(QStringLiteral("«JORV» կապույտ հանգիստ ենթագիր, Երևան"));
    pumpEvents();
    const std::optional<DesignCode> g = designOf(lib->dragKey(0));
    const QString understood = lib->createLabelText();
    run.check(lib->rowCount() == 8 && g && g->kind == QLatin1String("lower") &&
                  g->words.value(QStringLiteral("sub")) == QStringLiteral("Երևան") && !understood.isEmpty(),
              QStringLiteral("Create makes eight cards from the words typed: ") + understood);

    // An empty picture has no rows to walk, so lit stays 0 and the check fails.
    const QImage card = lib->itemPicture(3);
    int lit = 0;
    for (int y = 0; y < card.height(); y += 3)
        for (int x = 0; x < card.width(); x += 3)
            lit += grey(card.pixel(x, y)) > 40 ? 1 : 0;
    run.check(lit > 20, QStringLiteral("a design card shows its design"));

    lib->moreLikeThis(2);
    pumpEvents();
    // This key is used for the drop below, and kd, the design behind it, is what the new clip is
    // compared with.
    const QString k = lib->dragKey(0);
    const std::optional<DesignCode> kd = designOf(k);
    run.check(lib->rowCount() == 8 && kd && kd->kind == QLatin1String("lower"),
              QStringLiteral("More like this: the chosen card first, seven like it after"));
    run.check(!libraryKeyNeedsClip(k), QStringLiteral("a design card can be dropped on an empty place"));

    const QList<int> before = codeClipIds(run.project());
    int n = 0;
    // Nothing is selected when the card is dropped, as the step is meant to add a clip and not to
    // alter one.
    run.window->panels()->clearSelection();
    pumpEvents();
    VideoView *view = run.window->panels()->programMonitor() ? run.window->panels()->programMonitor()->view() : nullptr;
    if (view) {
        // The enter event comes before the drop, in the order Qt delivers them in a real drag,
        // with the same data and position. sendEvent returns after the event is handled and does
        // not take it over, so events and data can live on the stack.
        const QPoint centre = view->pictureRect().center().toPoint();
        QMimeData data;
        data.setData(QString::fromLatin1(EffectsLibrary::kMimeType), k.toUtf8());
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
    }
    pumpEvents();
    // From here n counts the steps to undo. A full run reaches 4: the drop, the typed words, the
    // second card and the opened file. A new step that changes the project must raise it too.
    n = 1;
    const QList<int> after = codeClipIds(run.project());
    // The new clip is taken to be the last id, and only when exactly one was added; 0 stands for
    // no new clip.
    const int nId = after.size() == before.size() + 1 ? after.last() : 0;
    const double fps = run.project().fps;
    const Clip *added = run.project().clip(nId);
    // The design's length is in seconds and the clip's in frames: 4 seconds at 25 frames a second
    // is 100, and 99 to 101 pass, which leaves room for rounding.
    run.check(added && kd && added->fx->designCode == DesignCode::toJson(*kd)
                  && std::abs(added->length - std::llround(kd->length * fps)) <= 1,
              QStringLiteral("a card dropped on the Program monitor adds a design clip at the playhead, as long as the "
                             "design (%1 -> %2 design clips)")
                  .arg(before.size())
                  .arg(after.size()));

    if (added) {
        // The same film without the new clip, so that any difference between the two rendered
        // frames comes from the design.
        Project without = run.project();
        without.clips.erase(std::remove_if(without.clips.begin(), without.clips.end(),
                                           [nId](const Clip &c) { return c.id == nId; }),
                            without.clips.end());
        // Two seconds into the clip, or its last frame if it is shorter: at 25 frames a second a
        // clip of 100 frames is sampled at start + 50, one of 30 at start + 29.
        const qint64 f = added->start + std::min<qint64>(added->length - 1, qint64(2 * fps));
        Renderer withDesign(QSize(480, 270), run.context);
        withDesign.setProject(run.project());
        Renderer plain(QSize(480, 270), run.context);
        plain.setProject(without);
        const int differ = greyDifferences(withDesign.renderFrame(f), plain.renderFrame(f));
        run.check(differ > 30, QStringLiteral("the design is drawn into the film (%1 points differ)").arg(differ));

        run.timeline->setSelection({nId});
        EffectControls *controls = effectControls(*run.window);
        if (controls)
            controls->setProject(run.project(), {nId});
        pumpEvents();
        QLineEdit *words = controls ? childOf<QLineEdit>(controls, QStringLiteral("codeWords_title")) : nullptr;
        // isVisibleTo asks whether the box would show if the controls did, so the check holds even
        // when the panel itself is hidden.
        run.check(words && words->isVisibleTo(controls) && words->text() == QLatin1String("JORV"),
                  QStringLiteral("a design clip shows its words to type over"));
        if (words) {
            // setText does not emit textEdited, which Qt keeps for typing by the user, so the
            // signal is sent by hand.
            words->setText(QStringLiteral("JORV TV"));
            emit words->textEdited(QStringLiteral("JORV TV"));
            pumpEvents();
            ++n;
        }
        const auto titleOf = [&]() {
            // The clip is looked up at each call, because every edit may replace the project and
            // leave an older pointer dangling.
            const Clip *c = run.project().clip(nId);
            return c ? DesignCode::fromJson(c->fx->designCode).words.value(QStringLiteral("title")) : QString();
        };
        run.check(titleOf() == QLatin1String("JORV TV"), QStringLiteral("the words typed go into the design"));

        const std::optional<DesignCode> fifth = designOf(lib->dragKey(5));
        if (fifth)
            run.window->clipEdits()->placeLibraryItem(*fifth, run.timeline->playhead(), nId);
        pumpEvents();
        ++n;
        const Clip *changed = run.project().clip(nId);
        run.check(changed && fifth && codeClipIds(run.project()).size() == after.size()
                      && titleOf() == QLatin1String("JORV TV")
                      && DesignCode::fromJson(changed->fx->designCode).name == fifth->name,
                  QStringLiteral("a card dropped on a design clip changes its design and keeps its words"));

        QString why;
        Project read;
        const bool opened = readProjectDocument(run.project().writeDocument(), read, why);
        const Clip *kept = read.clip(nId);
        changed = run.project().clip(nId);
        run.check(opened && kept && changed && kept->fx->designCode == changed->fx->designCode,
                  QStringLiteral("a design clip is saved with the project ") + why);
    }

    // Changing the clip's design added none, so the count after the drop is still the one to build
    // on.
    const int count = int(after.size());
    // The file is the one walkDesignFiles saved in the same folder, so that walk has to come
    // first.
    run.window->filesArea()->openProject(QDir(run.dataFolder).filePath(QStringLiteral("my design.jvcode")));
    pumpEvents();
    ++n;
    run.check(codeClipIds(run.project()).size() == count + 1,
              QStringLiteral("an .jvcode file opened from disk goes onto the timeline"));

    for (int i = 0; i < n; ++i) {
        run.window->runCommand(QStringLiteral("undo"));
        pumpEvents();
    }
    run.check(codeClipIds(run.project()) == before, QStringLiteral("every Create design step is undone"));

    lib->showFolder(QStringLiteral("designs"));
    pumpEvents();
    run.check(!lib->isCreateBoxShown(), QStringLiteral("the Create design box is only over its own cards"));
}

} // namespace editor
