// Packs of the maker's collections installed from the open marketplace
// window and used over footage and graphics; then the window is closed and
// My effects is given back as the run found it.
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/library/marketplacewindow.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace editor {

namespace {

// Installs packs through the open marketplace window, applies them to the timeline through the
// Effect controls and compares the project before and after. The pack ids noted by noteMyEffects
// before the run are the baseline: what is installed beyond them counts as the run's own and is
// removed, and the last comparison must find the baseline again. walkCollections needs the
// marketplace window to be open already, and it takes back the packs but not the clips it adds.
// Two small helpers report time and peak memory for the later stretches.
MyEffects *myEffectsOf(const WalkRun &run)
{
    return run.context ? run.context->myEffects().get() : nullptr;
}

// The ids are sorted so that two lists can be compared with == whatever order the packs are held
// in. A null mine gives an empty list.
QStringList packIds(MyEffects *mine)
{
    QStringList ids;
    if (mine)
        for (const EffectPack &p : mine->installed())
            ids.append(p.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Serves as a fingerprint of a clip: the text taken before a pack is applied must equal the text
// taken after it, which shows the footage's own animation was not touched.
QByteArray animationText(const Project &p, int clipId)
{
    return QJsonDocument(writeAnimation(clipAnimation(p, clipId))).toJson(QJsonDocument::Compact);
}

// Gives the index of the last match, or -1 when no entry has the id; callers test for >= 0 before
// installing.
int lastEntry(const QList<CatalogueEntry> &entries, const QString &id)
{
    int found = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).id == id)
            found = i;
    return found;
}

bool isOfGenerator(const Project &p, const Clip &c, const char *generator)
{
    const Media *m = p.mediaById(c.media);
    return m && m->generator == QLatin1String(generator);
}

} // namespace

QStringList noteMyEffects(const WalkRun &run)
{
    return packIds(myEffectsOf(run));
}

qint64 peakMemoryKib()
{
    // The largest resident size so far, from the kernel's account of this process.
    QFile status(QStringLiteral("/proc/self/status"));
    // A line such as "VmHWM:   204800 kB" loses its six-character label and the padding, and the
    // part before the next space gives 204800. Where the file can't be opened or has no such line,
    // the result is -1.
    if (status.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QString laterFigures(qint64 elapsedMs, qint64 peakBeforeKib)
{
    // The kernel's figure is a high-water mark, so it can stay level but not fall below the one
    // taken earlier. The -1 for "unknown" is passed on undivided, because -1 / 1024 would come out
    // as 0 and read like a measurement.
    const qint64 peak = peakMemoryKib();
    return QStringLiteral("later stretches: %1 ms, peak %2 MiB (%3 MiB before them)")
        .arg(elapsedMs)
        .arg(peak < 0 ? -1 : peak / 1024)
        .arg(peakBeforeKib < 0 ? -1 : peakBeforeKib / 1024);
}

void walkCollections(WalkRun &run)
{
    MyEffects *mine = myEffectsOf(run);
    const QSet<QString> before(run.packsBefore.cbegin(), run.packsBefore.cend());
    // Only the packs the run brought in are ever deleted: the user's stay.
    const auto addedBy = [&](const QString &shopId) {
        // A pack's shopId is matched against the id of the catalogue entry it came from; an empty
        // shopId matches every pack that is new since the baseline. Ids are gathered first and
        // removed later, so installed() is not changed while it is being walked.
        QStringList ids;
        if (mine)
            for (const EffectPack &p : mine->installed())
                if (!before.contains(p.id) && (shopId.isEmpty() || p.shopId == shopId))
                    ids.append(p.id);
        return ids;
    };
    const auto removeAll = [&](const QStringList &ids) {
        if (mine)
            for (const QString &id : ids)
                mine->remove(id);
    };
    const auto settle = [] {
        // Handling one event can queue another, so the queue is run several times before the
        // project is looked at.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    // With a catalogue address set, m stays null and the check below fails outright. The rest
    // still runs with an empty entry list: nothing is installed from it, and the checks that need
    // a pack fail instead of crashing.
    MarketplaceWindow *m = catalogueAddressSet(run) ? nullptr : MarketplaceWindow::current();
    if (catalogueAddressSet(run))
        run.check(false, QStringLiteral("a catalogue address is set"));
    const QList<CatalogueEntry> entries = m ? m->entries() : QList<CatalogueEntry>();
    EffectControls *controls = effectControls(*run.window);
    const int c = run.secondPictureId;

    // News graphic pack over footage, then over its own graphic.
    const int desk = m ? lastEntry(entries, QStringLiteral("jorv-desk9")) : -1;
    if (desk >= 0)
        m->installEntry(desk);
    QStringList noted = addedBy(QStringLiteral("jorv-desk9"));
    QString g;
    if (mine)
        for (const EffectPack &p : mine->installed())
            if (noted.contains(p.id) && p.graphic == 4)
                g = p.id;
    const std::optional<EffectPack> gp = mine && !g.isEmpty() ? mine->find(g) : std::nullopt;
    // The footage's animation and the clip count are taken before the pack is applied, as the
    // state to compare with.
    QByteArray kept = animationText(run.project(), c);
    qsizetype n = run.project().clips.size();
    if (const Clip *clip = run.project().clip(c))
        run.window->panels()->revealClip(c, clip->start + 1);
    settle();
    if (controls)
        controls->applyLook(g);
    settle();
    // The new graphic is recognised by its generator and by the pack's own overlay, colour and
    // font. x stays 0 if no clip fits, and the restyling part is then skipped.
    int x = 0;
    for (const Clip &clip : run.project().clips)
        if (gp && isOfGenerator(run.project(), clip, "broadcast") && clip.fx->overlay == 4
            && clip.fx->overlayColor == gp->anim.overlayColor && clip.fx->font == gp->anim.font)
            x = clip.id;
    run.check(run.project().clips.size() == n + 1 && x != 0 && animationText(run.project(), c) == kept,
              QStringLiteral(
                  "a DESK 9 graphic pack applied over footage adds its graphic and leaves the footage alone"));
    if (x != 0) {
        const QString sample = QStringLiteral("Maria Lindqvist");
        Project copy = run.project();
        // The colour is moved away from the pack's and the words are replaced, so the second
        // applyLook has something to change back and something to leave alone.
        copy.clip(x)->fx->overlayColor = QColor(10, 200, 10);
        copy.clip(x)->fx->text = sample;
        commitProject(*run.window, copy, QStringLiteral("restyle test"));
        if (const Clip *graphic = run.project().clip(x))
            run.window->panels()->revealClip(x, graphic->start + 1);
        settle();
        if (controls)
            controls->applyLook(g);
        settle();
        // Looked up again because the project was changed since the clip was last fetched. The
        // count must still be n + 1: restyling may not add a second graphic.
        const Clip *graphic = run.project().clip(x);
        run.check(graphic && gp && graphic->fx->overlayColor == gp->anim.overlayColor && graphic->fx->text == sample
                      && run.project().clips.size() == n + 1,
                  QStringLiteral("a DESK 9 pack on a selected graphic restyles it and keeps its words"));
    }
    removeAll(noted);

    // Motion packs of the collection of looks.
    int saltory = 0;
    // Starts true and would stay so with no Saltory entry at all, which is why the check also asks
    // for exactly 16.
    bool twenty = true;
    int second = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const CatalogueEntry &e = entries.at(i);
        if (e.collection != QLatin1String("Saltory"))
            continue;
        ++saltory;
        twenty = twenty && e.parts.size() == 20;
        if (e.id == QLatin1String("jorv-saltory-2"))
            second = i;
    }
    run.check(saltory == 16 && twenty && second >= 0,
              QStringLiteral("Saltory has 16 packs of 20 looks (%1 packs)").arg(saltory));
    QString v;
    noted.clear();
    if (m && second >= 0) {
        m->installEntry(second);
        noted = addedBy(entries.at(second).id);
        if (mine)
            for (const EffectPack &p : mine->installed())
                if (noted.contains(p.id) && p.motionCategory == 2 && p.motionVariant == 3)
                    v = p.id;
    }
    int first = 0;
    // Gives the number of the first kind in category 2. Variant 3 of that category is therefore
    // overlay first + 3: if first were 20, the loop below would look for 23.
    MotionGraphics::kindsIn(2, &first);
    kept = animationText(run.project(), c);
    n = run.project().clips.size();
    if (const Clip *clip = run.project().clip(c))
        run.window->panels()->revealClip(c, clip->start + 1);
    settle();
    if (controls && !v.isEmpty())
        controls->applyLook(v);
    settle();
    // A matching motion graphic might have been on the timeline before, so the check also needs
    // the count to have grown by one.
    const bool motion = std::any_of(run.project().clips.cbegin(), run.project().clips.cend(), [&](const Clip &clip) {
        return isOfGenerator(run.project(), clip, "motion") && clip.fx->overlay == first + 3;
    });
    run.check(motion && run.project().clips.size() == n + 1 && animationText(run.project(), c) == kept,
              QStringLiteral(
                  "a motion look applied over footage adds its motion graphic and leaves the footage alone"));
    removeAll(noted);

    // The type scenes come whole.
    int scenes = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const CatalogueEntry &e = entries.at(i);
        if (e.id == QLatin1String("jorv-quorlen") && e.parts.size() == 9 && e.collection == QLatin1String("Quorlen"))
            scenes = i;
        else if (e.id.startsWith(QLatin1String("jorv-quorlen-")) || e.id == QLatin1String("jorv-folder-quorlen"))
            scenes = -1;
    }
    // These packs are told by being new and of motion category 15, not by shopId; all nine must
    // arrive from a single installEntry call.
    bool installed = false;
    QStringList collected;
    if (m && scenes >= 0) {
        installed = m->installEntry(scenes);
        if (mine)
            for (const EffectPack &p : mine->installed())
                if (!before.contains(p.id) && p.motionCategory == 15)
                    collected.append(p.id);
    }
    run.check(installed && collected.size() == 9,
              QStringLiteral("the whole showcase pack comes at once: its 9 scenes (%1)").arg(collected.size()));
    removeAll(collected);

    if (m)
        m->close();
    QCoreApplication::processEvents();
    // Whatever else the run put into My effects (its own pack, the city packs) goes too.
    removeAll(addedBy(QString()));
    // A sorted copy, since noteMyEffects returns its ids sorted. Equality shows both that nothing
    // of the run is left and that none of the earlier packs was lost.
    QStringList held = run.packsBefore;
    std::sort(held.begin(), held.end());
    run.check(noteMyEffects(run) == held, QStringLiteral("a pack is deleted from My effects"));
    QFile::remove(QDir(run.dataFolder).filePath(QStringLiteral("test pack.jvpxf")));
}

} // namespace editor
