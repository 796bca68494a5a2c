/*
 * Provides fixed colour palettes and gradients, a frame size for an aspect ratio, staggered clip
 * starts and an ease curve made from two percentages. The functions work independently, except
 * that palettes builds its rows with colourList. staggerClips is the one that changes a project,
 * and it does so through Project::moveClips.
 */
#include "editor/graphics/motion/motionkitlayout.h"

#include "editor/model/project.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace editor::MotionKit {

QList<QColor> colourList(const QStringList &names)
{
    QList<QColor> out;
    out.reserve(names.size());
    for (const QString &n : names)
        out.append(QColor(n));
    return out;
}

// Built on the first call and shared afterwards, so the reference stays valid. The names are only
// marked for translation and are stored untranslated.
const QList<Palette> &palettes()
{
    static const QList<Palette> all = {
        {QT_TRANSLATE_NOOP("editor::MotionKit", "On air"),
         colourList({"#e8202e", "#f5a623", "#ffd34d", "#14c85a", "#1ea7ff", "#2f5bff", "#8b5cf6", "#f2f2f2"})},
        {QT_TRANSLATE_NOOP("editor::MotionKit", "Neon"),
         colourList({"#ff2fb3", "#ff6a00", "#ffe600", "#39ff88", "#00e5ff", "#3d7bff", "#b04bff", "#ffffff"})},
        {QT_TRANSLATE_NOOP("editor::MotionKit", "Warm"),
         colourList({"#3b0a0a", "#7a1e12", "#b23a1c", "#e0662c", "#f29a4a", "#f7c873", "#fbe7c6", "#fff6ea"})},
        {QT_TRANSLATE_NOOP("editor::MotionKit", "Cool"),
         colourList({"#04121f", "#0b2a45", "#12476e", "#1c6e9c", "#2c98c4", "#5cc3dd", "#a6e6f0", "#e8fafd"})},
        {QT_TRANSLATE_NOOP("editor::MotionKit", "Earth"),
         colourList({"#2b2a22", "#4b4a36", "#6e6b4a", "#8f8a5e", "#b4a97a", "#d3c59b", "#e8ddbe", "#f5efdd"})},
        {QT_TRANSLATE_NOOP("editor::MotionKit", "Greys"),
         colourList({"#000000", "#1a1a1c", "#333338", "#55555c", "#808088", "#ababb3", "#d6d6dc", "#ffffff"})},
    };
    return all;
}

const QList<std::pair<QColor, QColor>> &gradients()
{
    static const QList<std::pair<QColor, QColor>> all = [] {
        const char *const pairs[][2] = {{"#ff5f6d", "#ffc371"}, {"#2193b0", "#6dd5ed"}, {"#7f00ff", "#e100ff"},
                                        {"#56ab2f", "#a8e063"}, {"#f12711", "#f5af19"}, {"#0f2027", "#2c5364"},
                                        {"#fc466b", "#3f5efb"}, {"#f5a623", "#7a4a0a"}, {"#e0eafc", "#cfdef3"},
                                        {"#232526", "#414345"}};
        QList<std::pair<QColor, QColor>> out;
        for (const auto &p : pairs)
            out.append({QColor(QLatin1String(p[0])), QColor(QLatin1String(p[1]))});
        return out;
    }();
    return all;
}

// The shorter side of size becomes the shorter side of the a:b frame: 1920 x 1080 gives 1080 x
// 1350 for 4:5 and 1440 x 1080 for 4:3. The divisor is at least 1, so a zero ratio part cannot
// divide by zero.
QSize frameShapeSize(QSize size, int a, int b)
{
    const double s = std::max(std::min(size.width(), size.height()), 2);
    // Nearest even number, at least 2: 607.5 halves to 303.75, rounds to 304 and gives 608.
    const auto even = [](double v) { return std::max(2, int(2 * std::llround(v / 2))); };
    if (a < b)
        return QSize(even(s), even(double(b) * s / std::max(a, 1)));
    return QSize(even(double(a) * s / std::max(b, 1)), even(s));
}

void staggerClips(Project &project, const QList<int> &ids, int step)
{
    // Rank for clips that start together: later video tracks get lower numbers and come first,
    // then audio tracks in list order. Two of each rank -1, 0, 1, 2.
    QHash<int32_t, int> order;
    const QList<int32_t> video = project.trackIds(0);
    for (int i = 0; i < video.size(); ++i)
        order.insert(video.at(i), -i);
    const QList<int32_t> audio = project.trackIds(1);
    for (int i = 0; i < audio.size(); ++i)
        order.insert(audio.at(i), i + 1);

    struct Item
    {
        int32_t id;
        int64_t start;
        int rank;
    };
    QList<Item> items;
    for (int id : ids)
        if (const Clip *c = project.clip(id))
            items.append({c->id, c->start, order.value(c->track, 0)});
    if (items.size() < 2)
        return;
    std::stable_sort(items.begin(), items.end(), [](const Item &x, const Item &y) {
        return x.start != y.start ? x.start < y.start : x.rank < y.rank;
    });
    const int64_t origin = items.first().start;
    // All targets are fixed before the first move. Starts 10, 10 and 50 with step 5 become 10, 15
    // and 20; a negative step stops at 0.
    QList<int64_t> targets;
    for (int i = 0; i < items.size(); ++i)
        targets.append(std::max<int64_t>(0, origin + int64_t(i) * step));
    for (int i = 0; i < items.size(); ++i) {
        // Looked up again by id, so the offset is measured from where the clip stands after the
        // earlier moves.
        const Clip *c = project.clip(items.at(i).id);
        if (c && c->start != targets.at(i))
            project.moveClips({items.at(i).id}, targets.at(i) - c->start, items.at(i).id, 0);
    }
}

KitCurve ownCurve(double easeOut, double easeIn)
{
    // Percentages 40 and 60 give 0.4, 0, 0.4, 1; clamping keeps the first and third numbers within
    // 0 to 1.
    return KitCurve{EaseBezier, std::clamp(easeOut, 0.0, 100.0) / 100, 0, 1 - std::clamp(easeIn, 0.0, 100.0) / 100, 1};
}

} // namespace editor::MotionKit
