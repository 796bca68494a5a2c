// The built-in video effects: each changes a picture and has a name, chroma
// key finds its screen, effects are saved with their keys and switches, move
// with a pasted clip and go with a reset; then two from the library land on
// the second picture clip, show in the program picture and are undone.
#include "editor/effects/videoeffectlist.h"
#include "editor/effects/videoeffects.h"
#include "editor/model/animation.h"
#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>

#include <cmath>

namespace editor {

namespace {

// Tests the video effects at three levels: as functions on small painted pictures, as data in an
// Animation that is written, read, shifted and reset, and as edits made through the Effect
// controls of the running window. The first two levels leave the open project alone. The last one
// adds two effects to the clip in run.secondPictureId, compares rendered frames, and then undoes
// both, so it expects that clip to start without effects.
QImage madeUp()
{
    QImage p(192, 108, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&p);
    QLinearGradient ramp(0, 0, 192, 108);
    ramp.setColorAt(0, QColor(30, 60, 140));
    ramp.setColorAt(1, QColor(240, 190, 90));
    painter.fillRect(p.rect(), ramp);
    // A flat block with hard edges on a smooth ramp gives effects both kinds of detail to act on.
    painter.fillRect(QRect(60, 30, 50, 40), QColor(250, 250, 250));
    return p;
}

// The block covers x 60 to 99 and y 20 to 79. The chroma key check reads (80, 50) inside it and
// (5, 5) on the green, so those points must move with any change to this picture.
QImage greenScreen()
{
    QImage p(160, 90, QImage::Format_ARGB32_Premultiplied);
    p.fill(QColor(30, 190, 70));
    QPainter painter(&p);
    painter.fillRect(QRect(60, 20, 40, 60), QColor(200, 150, 120));
    return p;
}

// Every effect's preview under its group and title, eight to a row.
void writeEffectSheet(const VideoEffects &table)
{
    // Without this variable no sheet is drawn, and the walk's checks do not depend on it.
    const QString out = qEnvironmentVariable("JORV_SAMPLE_OUT");
    if (out.isEmpty())
        return;
    const int count = table.count();
    // The row count is rounded up: 50 effects give 57 / 8 = 7 rows, a sheet 924 pixels high.
    QImage sheet(1600, (count + 7) / 8 * 132, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(11, 12, 14));
    QPainter p(&sheet);
    p.setPen(QColor(245, 166, 35));
    for (int i = 0; i < count; ++i) {
        // Cells are 200 by 132 pixels: effect 10 lands in column 2 of row 1, at x 400 and y 132.
        const int x = i % 8 * 200;
        const int y = i / 8 * 132;
        p.drawImage(x + 4, y + 18, table.preview(i, QSize(192, 108), 1.0));
        p.drawText(QPointF(x + 4, y + 14),
                   table.groupName(table.group(i)) + QStringLiteral(" \u203A ") + table.title(i));
    }
    // Painting has to end before the sheet is converted and saved.
    p.end();
    // The sheet is opaque: written without alpha, the PNG writer needs far less memory for it.
    sheet.convertToFormat(QImage::Format_RGB32)
        .save(QDir(out).filePath(QStringLiteral("video-effects-sheet.png")), "PNG");
}

} // namespace

void walkVideoEffects(WalkRun &run)
{
    // The program's own list: the built-ins, the script tools in their folders, the video tool.
    const std::shared_ptr<const VideoEffects> table = makeVideoEffects(*run.context);
    // The picture is taken by value, so base keeps its pixels and can be compared with each
    // result.
    const auto apply = [&](QImage picture, const FxEffect &fx, double seconds, double scale) {
        table->applyVideoEffect(picture, fx, 0, seconds, scale, 1);
        return picture;
    };

    const QImage base = madeUp();
    const int count = table->count();
    QStringList problems;
    QStringList still;
    QSet<int> groups;
    for (int i = 0; i < count; ++i) {
        const E &row = *table->row(i);
        if (row.group < 0)
            continue;
        // The group is noted before script tools are skipped, so a folder holding nothing but
        // script tools still counts towards the group total.
        groups.insert(row.group);
        if (table->isScriptTool(i))
            continue;
        const QString id = QString::fromUtf8(row.id);
        // Defaults are tried first. An effect that is neutral at its defaults gets a second chance
        // below, where its parameters are moved one at a time.
        const QImage once = apply(base, table->defaultEffect(i), 0.3, 0.2);
        if (once.isNull() || once.size() != base.size()) {
            problems.append(id);
        } else if (once == base) {
            bool changed = false;
            for (int p = 0; p < row.params.size() && !changed; ++p) {
                const ParamSpec &range = row.params.at(p);
                FxEffect fx = table->defaultEffect(i);
                // The test value lies 60% of the way up the range: 0 to 100 gives 60. A parameter
                // whose default is already at the maximum is tried at its minimum instead.
                fx.params[p].value = range.def >= range.max ? range.min : 0.6 * range.max + 0.4 * range.min;
                changed = apply(base, fx, 0.3, 0.2) != base;
            }
            if (!changed)
                still.append(id);
        }
        // The id must lead back to this very row, so two rows sharing an id cannot both pass.
        if (table->index(id) != i || table->title(i).isEmpty() || table->description(i).isEmpty())
            problems.append(id + QStringLiteral("(name)"));
    }
    // Strobe is excused from changing the picture at the one moment tried, 0.3 seconds. A null or
    // resized result from it would still be a problem.
    still.removeAll(QStringLiteral("strobe"));
    run.check(problems.isEmpty() && still.isEmpty() && count >= 50 && groups.size() == table->groupCount()
                  && table->groupCount() >= 10,
              QStringLiteral("%1 video effects in %2 folders change the picture: ").arg(count).arg(groups.size())
                  + (problems + still).join(QStringLiteral(", ")));

    const int chroma = videoEffectIndex(QStringLiteral("chromaKey"));
    // A missing effect leaves a null picture, which the check tests before it reads any pixel.
    const QImage keyed = chroma >= 0 ? apply(greenScreen(), table->defaultEffect(chroma), 0, 1.0) : QImage();
    // The limit of 180 on green lies between the block's 150 and the screen's 190, so it also
    // catches a block tinted by the screen.
    run.check(!keyed.isNull() && qAlpha(keyed.pixel(5, 5)) < 10 && qAlpha(keyed.pixel(80, 50)) > 245 &&
                  qGreen(keyed.pixel(80, 50)) < 180,
              QStringLiteral("chroma key finds the screen by itself and keeps the person"));

    const int blur = videoEffectIndex(QStringLiteral("gaussianBlur"));
    Animation saved;
    if (blur >= 0 && chroma >= 0) {
        saved.effects.append(defaultFxEffect(blur));
        saved.effects.append(defaultFxEffect(chroma));
        // The second effect is switched off so that the round trip has a switch away from its
        // usual state to carry.
        saved.effects[1].on = false;
        if (!saved.effects[0].params.isEmpty()) {
            // Animation is turned on before the value is set, so that 40 at frame 20 becomes a
            // key.
            saved.effects[0].params[0].setAnimated(true, 0);
            saved.effects[0].params[0].setValueAt(20, 40);
        }
    }
    const Animation read = readAnimation(writeAnimation(saved));
    // Gives -1 where there is no first effect or parameter, so the comparison can run on an empty
    // list.
    const auto firstAt = [](const Animation &a, double frame) {
        return a.effects.isEmpty() || a.effects.first().params.isEmpty() ? -1.0
                                                                          : a.effects.first().params.first().valueAt(frame);
    };
    const Param &beyond = saved.param(1099999);
    // Frame 10 lies between keys, so the two curves are compared at an interpolated point as well
    // as by their lists.
    run.check(blur >= 0 && effectListsEqual(read.effects, saved.effects) && saved.hasKeyframes() &&
                  saved.keyFrames().contains(20) && !saved.isDefault() &&
                  effectParamInfo(effectParamId(0, blur, 0)).maximum == 500 &&
                  std::abs(firstAt(read, 10) - firstAt(saved, 10)) < 1e-9 && beyond.keys.isEmpty() && beyond.value == 0,
              QStringLiteral("video effects are saved with their keyframes and switches"));

    // Separate copies are shifted and reset, which keeps one operation from affecting the other's
    // result. The key at frame 20 must end up at 25.
    Animation shifted = saved;
    shifted.shiftKeys(5);
    Animation reset = saved;
    reset.resetLook();
    const bool moved = !shifted.effects.isEmpty() && !shifted.effects.first().params.isEmpty() &&
                       !shifted.effects.first().params.first().keys.isEmpty() &&
                       shifted.effects.first().params.first().keys.last().frame == 25;
    run.check(moved && reset.effects.isEmpty(),
              QStringLiteral("video effect keyframes move with a pasted clip; a reset takes them away"));

    writeEffectSheet(*table);

    const int c = run.secondPictureId;
    // One frame past the start puts the position inside the clip, not on its edge.
    if (const Clip *clip = run.project().clip(c))
        run.window->panels()->revealClip(c, clip->start + 1);
    pumpEventsThrice();
    EffectControls *controls = effectControls(*run.window);
    if (controls) {
        controls->activateLibraryItem(QStringLiteral("effect:chromaKey"));
        controls->activateLibraryItem(QStringLiteral("effect:twirl"));
    }
    pumpEventsThrice();
    // The clip is fetched again because the effects were added to the project after the earlier
    // lookup.
    const Clip *clip = run.project().clip(c);
    const int sections = int(widgetsNamed(controls, QRegularExpression(QStringLiteral("^videoEffect\\d+$"))).size());
    // The order matters: the effects must stand in the list in the order they were activated.
    run.check(clip && clip->fx->effects.size() == 2 && clip->fx->effects.at(0).id == QLatin1String("chromaKey")
                  && clip->fx->effects.at(1).id == QLatin1String("twirl") && sections >= 2,
              QStringLiteral("video effects from the library go onto the selected clip, each a section in Effect "
                             "controls (%1)")
                  .arg(sections));
    if (clip) {
        // Both renderers have the same size, context and frame, so the clip's effect list is meant
        // to be the one difference between the pictures.
        Project bare = run.project();
        bare.clip(c)->fx->effects.clear();
        const qint64 frame = clip->start + 10;
        Renderer with(QSize(320, 180), run.context);
        with.setProject(run.project());
        Renderer without(QSize(320, 180), run.context);
        without.setProject(bare);
        run.check(with.renderFrame(frame) != without.renderFrame(frame),
                  QStringLiteral("the program picture shows the clip's video effects"));
    }

    // One undo for each library item activated above; the list has to be empty afterwards.
    run.window->runCommand(QStringLiteral("undo"));
    run.window->runCommand(QStringLiteral("undo"));
    pumpEvents();
    const Clip *after = run.project().clip(c);
    run.check(after && after->fx->effects.isEmpty(), QStringLiteral("putting video effects on is undone step by step"));
}

} // namespace editor
