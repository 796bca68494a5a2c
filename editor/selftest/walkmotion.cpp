// The motion-graphic catalogue: its kinds, that every look draws at every
// moment and fast enough, and a look added and changed from Effect controls.
// The added motion graphic stays in the project.
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "editor/presets/preset.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

#include <QElapsedTimer>
#include <QLocale>

#include <cmath>

namespace editor {

namespace {

constexpr QRgb kEmpty = 0xff0e0e12;

bool blank(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); y += 3) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); x += 3)
            if (row[x] != kEmpty)
                return false;
    }
    return true;
}

// The last clip whose media draws a motion graphic.
const Clip *lastMotionClip(const Project &p)
{
    const Clip *found = nullptr;
    for (const Clip &c : p.clips) {
        const Media *m = p.mediaById(c.media);
        if (m && m->generator == QLatin1String("motion"))
            found = &c;
    }
    return found;
}

qint64 framesOf(double seconds, double fps)
{
    return qint64(std::llround(seconds * fps));
}

} // namespace

void walkMotionLooks(WalkRun &run)
{
    const int looks = MotionGraphics::count();
    run.check(MotionGraphics::kCategoryCount == 24 && looks == 368,
              QStringLiteral("368 motion graphic looks (%1)").arg(looks));

    bool kinds = true;
    for (int k = 0; k < 24; ++k) {
        const int want = k < 15 ? 20 : k == 15 ? 9 : k == 16 ? 1 : k == 21 ? 10 : 8;
        kinds = kinds && MotionGraphics::kindsIn(k) == want;
    }
    run.check(kinds, QStringLiteral("each kind of motion graphic has twenty looks"));

    int moves = 0;
    for (const Preset &p : presets())
        moves += p.category == 9 ? 1 : 0;
    run.check(moves >= 20, QStringLiteral("camera animation has twenty moves (%1)").arg(moves));

    QElapsedTimer clock;
    clock.start();
    QStringList problems;
    int drawn = 0;
    for (int look = 0; look < looks; ++look) {
        for (const double t : {0.8, 1.6, MotionGraphics::seconds(look) - 0.8}) {
            ++drawn;
            if (blank(MotionGraphics::preview(look, QSize(480, 270), t)))
                problems.append(
                    QStringLiteral("%1 at %2 s")
                        .arg(MotionGraphics::name(look), QString::number(t, 'g', QLocale::FloatingPointShortest)));
        }
    }
    const double each = drawn > 0 ? double(clock.elapsed()) / drawn : 0.0;
    run.check(problems.isEmpty(),
              QStringLiteral("every motion graphic look draws at every moment")
                  + (problems.isEmpty() ? QString()
                                        : QStringLiteral(": ") + problems.mid(0, 8).join(QStringLiteral(", "))));
    run.check(each < 60.0,
              QStringLiteral("motion graphics draw fast (%1 ms a frame at 480x270)")
                  .arg(QString::number(each, 'f', 1)));

    EffectControls *controls = effectControls(*run.window);
    if (!controls)
        return;
    const qsizetype count0 = run.project().clips.size();
    controls->applyMotionGraphic(47);
    pumpEventsThrice();
    const Clip *m = lastMotionClip(run.project());
    const double fps = run.project().fps;
    run.check(run.project().clips.size() == count0 + 1 && m && m->fx->overlay == 47
                  && m->fx->text == MotionGraphics::sampleText(47)
                  && m->length == framesOf(MotionGraphics::seconds(47), fps),
              QStringLiteral("a motion graphic is added at the playhead with its sample words"));
    if (!m)
        return;
    const int id = m->id;
    run.window->panels()->revealClip(id, m->start);
    pumpEventsThrice();
    controls->applyMotionGraphic(120);
    pumpEventsThrice();
    const Clip *changed = run.project().clip(id);
    run.check(run.project().clips.size() == count0 + 1 && changed && changed->fx->overlay == 120
                  && changed->fx->text == MotionGraphics::sampleText(120),
              QStringLiteral("another look changes the selected motion graphic"));
}

} // namespace editor
