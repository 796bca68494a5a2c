/*
 * Answers questions about a view by asking the set-up first, then the model, and last a computed
 * default. An index past both lists therefore still gets a place, and personTurn builds on
 * personPlace when it has to aim someone at the first camera.
 */
#include "studio/graphics/studio3d/people.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Studio3D {

namespace {

constexpr float kPersonSpacing = 0.9f;

} // namespace

int peopleCount(const Model &model, const Setup &setup)
{
    // A scene id above 0 can extend the count past both lists, while 0 and -1 cannot: two talents,
    // no places and peopleScenes 0, 0, 0, 7 give 4.
    qsizetype n = std::max(model.talents.size(), setup.places.size());
    for (qsizetype k = 0; k < setup.peopleScenes.size(); ++k) {
        if (setup.peopleScenes.at(k) > 0)
            n = std::max(n, k + 1);
    }
    return int(n);
}

QVector3D personPlace(const Model &model, const Setup &setup, int i)
{
    if (i >= 0 && i < setup.places.size())
        return setup.places.at(i);
    const int n = int(model.talents.size());
    if (i >= 0 && i < n)
        return model.talents.at(i).position;
    if (n == 0) {
        // Out from the middle: 0, left, right, further left, further right...
        const float m = i % 2 == 0 ? float(i / 2) : -float(i / 2) - 1.0f;
        // For i from 0 to 4 the x values are 0, -0.9, 0.9, -1.8 and 1.8.
        return QVector3D(kPersonSpacing * m, model.hasFloor ? model.floorY : 0.0f, 0.0f);
    }
    // Extra people line up beside the outermost places, alternately right and left.
    const int k = std::max(i - n, 0);
    // The distance grows after each right and left pair: the first two extra people stand 0.9
    // outside maxX and minX, the next two 1.8.
    const float d = kPersonSpacing * float(k / 2 + 1);
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    double sumZ = 0.0;
    for (const Talent &t : model.talents) {
        minX = std::min(minX, t.position.x());
        maxX = std::max(maxX, t.position.x());
        sumZ += t.position.z();
    }
    const float x = k % 2 == 0 ? maxX + d : minX - d;
    return QVector3D(x, model.talents.first().position.y(), float(sumZ / n));
}

double personTurn(const Model &model, const Setup &setup, int i)
{
    // A NaN entry means automatic, so it falls through to the model's yaw.
    if (i >= 0 && i < setup.turns.size() && std::isfinite(setup.turns.at(i)))
        return setup.turns.at(i);
    if (i >= 0 && i < model.talents.size())
        return model.talents.at(i).yaw;
    if (model.cameras.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const QVector3D p = personPlace(model, setup, i);
    // Mapping the origin through the camera's world matrix gives the camera's position.
    const QVector3D c = model.cameras.first().world.map(QVector3D());
    return std::atan2(double(c.x() - p.x()), double(c.z() - p.z())) * 180.0 / M_PI;
}

QHash<QString, PartLook> partLooks(const Setup &setup, const Model &model)
{
    QHash<QString, PartLook> looks = setup.parts;
    if (model.courts.isEmpty())
        return looks;
    // A court name the model does not have falls back to the model's first court. The chosen court
    // keeps whatever look the set-up gives it.
    const QString chosen = model.courts.contains(setup.court) ? setup.court : model.courts.first();
    for (const QString &court : model.courts) {
        if (court == chosen)
            continue;
        // Starting from the existing look keeps its colours; only shown is changed.
        PartLook look = looks.value(court);
        look.shown = false;
        looks.insert(court, look);
    }
    return looks;
}

bool deskDrawn(const Model &model, const Setup &setup)
{
    if (setup.desk < 0)
        return model.deskShown;
    return setup.desk == 1;
}

} // namespace Studio3D
