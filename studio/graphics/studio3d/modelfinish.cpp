/*
 * Completes a freshly read model in place: marks the screens on the desk, orders talents, scales
 * lights, finds bounds and floor, and makes sure there is a camera. finishModel runs the steps in
 * sequence, and they share nothing but the model. Talents must be sorted before the floor search,
 * which takes its reference height from the first one.
 */
#include "studio/graphics/studio3d/gltfreader.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Studio3D {

namespace {

constexpr float kDeskBoxMargin = 0.1f;
constexpr float kPhotometricPointLimit = 3000.0f;
constexpr float kPhotometricDirectionalLimit = 100.0f;
constexpr float kDirectionalFromLux = 0.0014641288f;
constexpr float kPointFromCandela = 0.018398786f;
constexpr float kFloorKeysPerMetre = 50.0f;
constexpr float kLevelNormalY = 0.95f;
constexpr float kLevelHeight = 0.01f;
constexpr double kFloorShare = 0.25;
constexpr double kTalentFloorShare = 0.1;
constexpr float kTalentFloorReach = 0.15f;

struct Box
{
    // Starts inside out so that the first point added replaces both corners.
    QVector3D min{1e9f, 1e9f, 1e9f};
    QVector3D max{-1e9f, -1e9f, -1e9f};
    bool empty = true;

    void add(const QVector3D &p)
    {
        min = QVector3D(std::min(min.x(), p.x()), std::min(min.y(), p.y()), std::min(min.z(), p.z()));
        max = QVector3D(std::max(max.x(), p.x()), std::max(max.y(), p.y()), std::max(max.z(), p.z()));
        empty = false;
    }
    bool holds(const QVector3D &p, float margin) const
    {
        return p.x() >= min.x() - margin && p.x() <= max.x() + margin && p.y() >= min.y() - margin
            && p.y() <= max.y() + margin && p.z() >= min.z() - margin && p.z() <= max.z() + margin;
    }
};

// A screen belongs to the desk only if every corner of all its triangles lies in the box around
// the desk triangles, grown by the margin; one corner outside rules it out.
void addDeskScreens(Model &model)
{
    if (!model.hasDesk)
        return;
    Box desk;
    for (const Triangle &t : model.triangles) {
        if (t.desk) {
            for (const QVector3D &p : t.position)
                desk.add(p);
        }
    }
    if (desk.empty)
        return;
    for (auto it = model.screens.cbegin(); it != model.screens.cend(); ++it) {
        const std::vector<Triangle> &list = it.value();
        const bool inside = !list.empty() && std::all_of(list.begin(), list.end(), [&desk](const Triangle &t) {
            return std::all_of(t.position.begin(), t.position.end(),
                               [&desk](const QVector3D &p) { return desk.holds(p, kDeskBoxMargin); });
        });
        if (inside)
            model.deskScreens.insert(it.key());
    }
}

// One light above its limit makes the whole set count as photometric, so dim lights are scaled
// too. A point light of strength 5000 becomes about 92, and a directional one of 50 beside it
// about 0.07.
void convertLightUnits(Model &model)
{
    const bool photometric = std::any_of(model.lights.cbegin(), model.lights.cend(), [](const Light &l) {
        return l.color.length()
            > (l.type == LightType::Directional ? kPhotometricDirectionalLimit : kPhotometricPointLimit);
    });
    if (!photometric)
        return;
    for (Light &l : model.lights)
        l.color *= l.type == LightType::Directional ? kDirectionalFromLux : kPointFromCandela;
}

void findBoundsAndFloor(Model &model)
{
    Box box;
    std::map<qint32, double> levels;
    for (const Triangle &t : model.triangles) {
        for (const QVector3D &p : t.position)
            box.add(p);
        const QVector3D cross = QVector3D::crossProduct(t.position[1] - t.position[0], t.position[2] - t.position[0]);
        const double area = 0.5 * double(cross.length());
        // Written as a negation so that a NaN area is skipped along with zero.
        if (!(area > 0.0))
            continue;
        const QVector3D n = cross.normalized();
        const float y = t.position[0].y();
        // The absolute value lets level faces count whichever way they are wound.
        if (std::abs(n.y()) > kLevelNormalY && std::abs(t.position[1].y() - y) < kLevelHeight
            && std::abs(t.position[2].y() - y) < kLevelHeight) {
            // Heights are grouped in 2 cm steps: y = 0.104 gives 5.2, so key 5, which reads back
            // as 0.10.
            const double key = std::round(double(y) * kFloorKeysPerMetre);
            // Keeps the cast within qint32 range.
            if (std::abs(key) < 2.0e9)
                levels[qint32(key)] += area;
        }
    }
    model.boundsMin = box.min;
    model.boundsMax = box.max;
    double maxArea = 0.0;
    for (const auto &[key, area] : levels)
        maxArea = std::max(maxArea, area);
    if (!(maxArea > 0.0))
        return;
    qint32 floorKey = 0;
    // Keys ascend, so this picks the lowest level with at least a quarter of the largest area.
    // With 100 at 0.8 m, an area of 30 at 0 m wins, but 20 would not.
    for (const auto &[key, area] : levels) {
        if (area >= kFloorShare * maxArea) {
            floorKey = key;
            break;
        }
    }
    if (!model.talents.isEmpty()) {
        const float ty = model.talents.first().position.y();
        // A level close to the first talent's height overrides that choice and needs only a tenth
        // of the largest area. Without a break, the highest match wins.
        for (const auto &[key, area] : levels) {
            if (area >= kTalentFloorShare * maxArea
                && std::abs(float(key) / kFloorKeysPerMetre - ty) < kTalentFloorReach)
                floorKey = key;
        }
    }
    model.hasFloor = true;
    model.floorY = float(floorKey) / kFloorKeysPerMetre;
}

void addMadeUpCamera(Model &model)
{
    if (!model.cameras.isEmpty())
        return;
    Box box;
    for (const Triangle &t : model.triangles) {
        for (const QVector3D &p : t.position)
            box.add(p);
    }
    // For a box 4 high and 10 deep, the eye sits 1.2 above the centre and 11 from it along +Z.
    const QVector3D c = (box.min + box.max) * 0.5f;
    const QVector3D eye(c.x(), c.y() + 0.3f * (box.max.y() - box.min.y()),
                        c.z() + 0.9f * (box.max.z() - box.min.z()) + 2.0f);
    QMatrix4x4 view;
    view.lookAt(eye, c, QVector3D(0.0f, 1.0f, 0.0f));
    Camera camera;
    camera.name = QStringLiteral("Camera");
    // lookAt builds world to camera, while Camera::world holds the reverse.
    camera.world = view.inverted();
    model.cameras.append(camera);
}

} // namespace

bool finishModel(Model &model, QString *why)
{
    addDeskScreens(model);
    // Stable, so talents with equal names keep their relative order.
    std::stable_sort(model.talents.begin(), model.talents.end(),
                     [](const Talent &a, const Talent &b) { return a.name < b.name; });
    convertLightUnits(model);
    findBoundsAndFloor(model);
    if (model.triangles.empty() && model.screens.isEmpty()) {
        if (why)
            *why = QStringLiteral("The file has no surfaces to show.");
        return false;
    }
    addMadeUpCamera(model);
    return true;
}

} // namespace Studio3D
