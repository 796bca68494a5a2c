// Path pull on a checker picture made here: near its path and not far from
// it, its looks and ways of travel, time, moved and several paths, its own S
// without one, the Path mask that cuts nothing, and an open smooth path.
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/model/editorcontext.h"
#include "editor/model/picturestages.h"
#include "editor/render/maskpath.h"
#include "editor/render/masks.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace editor {

namespace {

// Squares of 8 pixels in two strongly different opaque colours, so a small shift shows up as
// changed pixels. At (8, 0) the sum is 1 and the pixel is light; at (8, 8) it is 2 and the pixel
// is blue.
QImage checker()
{
    QImage s(320, 180, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < s.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(s.scanLine(y));
        for (int x = 0; x < s.width(); ++x)
            row[x] = (x / 8 + y / 8) % 2 == 0 ? qRgb(20, 40, 200) : qRgb(240, 240, 240);
    }
    return s;
}

// Both ends lie at y0 and the middle point at y1, a shallow bend. The areas tested below fit an
// origin in the middle of the picture: -60 is then row 30 of 180, which lies inside u.
Mask pathMask(double y0, double y1)
{
    Mask m;
    m.use = int(MaskUse::Path);
    m.setShapeAt(0, QPolygonF({QPointF(-140, y0), QPointF(0, y1), QPointF(140, y0)}), false, nullptr);
    return m;
}

// Stands in for the whole picture in a set. The fixed seed makes equal bytes give equal hashes;
// rows of 320 four-byte pixels have no padding that could differ.
size_t pictureHash(const QImage &p)
{
    return qHashBits(p.constBits(), size_t(p.sizeInBytes()), 0);
}

} // namespace

// All variants start from a, which holds the tool and one upper path, and are changed as copies,
// so a stays as it was for the later checks. With no such tool the list stays empty and the first
// check fails instead of the code reaching into tools[0].
void walkPathPull(WalkRun &run)
{
    const EditorContext &context = *run.context;
    const QImage s = checker();
    const int tool = afx::toolIndex(QStringLiteral("pathPull"));
    Animation a;
    if (tool >= 0)
        a.tools.append(afx::defaultTool(tool));
    a.masks.append(pathMask(-60, -50));
    const auto pulled = [&](const Animation &anim, double seconds) { return toolPicture(context, s, anim, seconds); };
    // u lies around the upper path and l around the lower one; t and b are their opposite numbers
    // for the moved and the double path. u and b hold 200 x 20 = 4000 pixels, so the limit of 1500
    // asks for more than a third of them to change.
    const QRect u(60, 20, 200, 20), l(20, 150, 280, 25), t(20, 5, 280, 20), b(60, 140, 200, 20);

    const QImage r1 = pulled(a, 1.0);
    run.check(tool >= 0 && differentPixelsIn(r1, s, u) > 1500 && differentPixelsIn(r1, s, l) == 0,
              QStringLiteral("path pull changes the picture near its path and leaves the far side alone"));

    // Sets one setting to 0, 1, 2 and 3 in turn and counts the different pictures at the same
    // second. A result of 4 means no two are alike; two equal ones would give 3.
    const auto variety = [&](int setting) {
        QSet<size_t> hashes;
        for (int value = 0; value < 4; ++value) {
            Animation copy = a;
            if (!copy.tools.isEmpty())
                copy.tools[0].v[size_t(setting)] = value;
            hashes.insert(pictureHash(pulled(copy, 1.0)));
        }
        return hashes.size();
    };
    run.check(variety(1) == 4, QStringLiteral("path pull: its four looks differ"));
    run.check(variety(0) == 4, QStringLiteral("path pull: its four ways of travel differ"));
    // Drawing the first picture again guards against hidden state: a frame may depend on its time,
    // but not on what was drawn before it.
    run.check(pulled(a, 1.0) == r1 && pulled(a, 2.0) != r1,
              QStringLiteral("path pull flows on with time and gives the same frame again"));

    Animation a2 = a;
    // Replaces the upper path by the lower one, so the expectations turn round: l must change now
    // and the strip t at the top must stay untouched.
    a2.masks[0] = pathMask(60, 50);
    const QImage r2 = pulled(a2, 1.0);
    run.check(differentPixelsIn(r2, s, l) > 1000 && differentPixelsIn(r2, s, t) == 0,
              QStringLiteral("path pull follows its path when the path moves"));

    Animation a3 = a;
    // Takes the lower path from a2 and keeps the upper one, so both strips have to change in a
    // single picture.
    a3.masks.append(a2.masks.first());
    const QImage r3 = pulled(a3, 1.0);
    run.check(differentPixelsIn(r3, s, u) > 1500 && differentPixelsIn(r3, s, b) > 1500,
              QStringLiteral("path pull: several paths pull together"));

    Animation a4 = a;
    a4.masks.clear();
    run.check(differentPixelsIn(pulled(a4, 1.0), s, s.rect()) > 5000,
              QStringLiteral("path pull without a path pulls along an S of its own"));

    // Masks are applied to the picture in place, so a copy is used and s remains to compare with.
    QImage cut = s;
    applyMasks(cut, a, 0, 1);
    run.check(cut == s, QStringLiteral("a Path mask cuts nothing"));

    const Animation read = readAnimation(writeAnimation(a));
    run.check(read.masks.size() == 1 && read.masks.first().use == int(MaskUse::Path),
              QStringLiteral("a Path mask is saved and opened again"));

    // Writes one sample picture per look, and just when the variable names a folder; an ordinary
    // run leaves no files. The animation has no masks, so the samples show the tool's own S.
    const QString out = qEnvironmentVariable("JORV_SAMPLE_OUT");
    if (!out.isEmpty() && tool >= 0 && context.pictureStages().tools) {
        const QImage base = sampleScene(QSize(640, 360), false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Animation only;
        only.tools.append(afx::defaultTool(tool));
        for (int look = 0; look < 4; ++look) {
            only.tools[0].v[1] = look;
            // The pass draws into the picture it is given. A fresh copy for each look keeps one
            // look from being drawn over another.
            QImage sample = base;
            context.pictureStages().tools(ToolsPass{sample, only, 0, 1.0, 2, 0, 0, 0});
            sample.save(QDir(out).filePath(QStringLiteral("pathpull-%1.png").arg(look)), "PNG");
        }
    }

    const QPainterPath p =
        bezierPath(QPolygonF({QPointF(0, 0), QPointF(50, 40), QPointF(100, 0)}), QList<QPointF>(), true);
    // The last position tells open from closed: a closed curve would come back to (0, 0) instead
    // of ending at (100, 0). The element count is tested first, so an empty path fails before its
    // points are asked for.
    run.check(p.elementCount() >= 1 && pointsClose(p.currentPosition(), QPointF(100, 0), 1e-9) &&
                  pointsClose(p.pointAtPercent(0), QPointF(0, 0), 1e-9),
              QStringLiteral("a path is an open curve from its first point to its last"));
}

} // namespace editor
