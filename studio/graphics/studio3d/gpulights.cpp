/*
 * Chooses the lights for one frame and builds the matrix for the light that casts shadows.
 * frameLights() starts from the model's own lights, strongest first, and falls back to a built-in
 * rig of spots when the model has none. It then scores the lights against the point of interest,
 * which is the people if there are any and otherwise the middle of the model. The winner's index
 * and its projection go out together in FrameLights, so they must be used as a pair.
 */
#include "studio/graphics/studio3d/gpuworker.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Studio3DGpu {

namespace {

// Equals the length of the light arrays in the material shader; change both together.
constexpr int kMaxLights = 16;

struct RigLight
{
    float forward;
    float side;
    float up;
    QVector3D colour;
    float intensity;
};

// Key (the shadow light), fill and back, around the centre, turned to the camera.
const RigLight kRig[] = {
    {4.0f, 2.5f, 3.0f, {1.0f, 0.96f, 0.9f}, 1400.0f},
    {4.0f, -3.0f, 1.5f, {0.85f, 0.9f, 1.0f}, 500.0f},
    {-3.0f, 0.0f, 3.5f, {0.9f, 0.95f, 1.0f}, 900.0f},
};

// The colour already carries the intensity, so its length serves as brightness.
float strength(const Studio3D::Light &l)
{
    return l.color.length();
}

} // namespace

Studio3D::Light spotLightAt(const QVector3D &target, const QVector3D &position, float intensity,
                            const QVector3D &colour)
{
    Studio3D::Light l;
    l.type = Studio3D::LightType::Spot;
    l.position = position;
    l.direction = (target - position).normalized();
    l.color = colour * intensity;
    // The material shader fades by range only when the range is above zero, so zero means plain
    // inverse-square falloff.
    l.range = 0.0f;
    // Full light up to 25 degrees off the axis, none beyond 45.
    l.cosInner = std::cos(0.43633232f);
    l.cosOuter = std::cos(0.7853982f);
    return l;
}

FrameLights frameLights(const Studio3D::Model &model, const Studio3D::View &view, const QList<Studio3D::Person> &people,
                        bool anyBaked)
{
    FrameLights out;
    out.lights.assign(model.lights.cbegin(), model.lights.cend());
    std::stable_sort(out.lights.begin(), out.lights.end(),
                     [](const Studio3D::Light &a, const Studio3D::Light &b) { return strength(a) > strength(b); });
    if (out.lights.size() > size_t(kMaxLights))
        out.lights.resize(kMaxLights);

    QVector3D centre = (model.boundsMin + model.boundsMax) * 0.5f;
    if (!people.isEmpty()) {
        QVector3D sum;
        for (const Studio3D::Person &p : people)
            sum += p.position;
        // Aims one unit above the average position of the people.
        centre = sum / float(people.size()) + QVector3D(0, 1, 0);
    }
    const QVector3D eye = view.eye;

    if (out.lights.empty()) {
        QVector3D forward(eye.x() - centre.x(), 0, eye.z() - centre.z());
        // A camera almost straight above or below gives no usable horizontal direction, so +Z
        // stands in.
        forward = forward.lengthSquared() < 1e-4f ? QVector3D(0, 0, 1) : forward.normalized();
        const QVector3D side = QVector3D(forward.z(), 0, -forward.x()).normalized();
        for (const RigLight &r : kRig)
            out.lights.push_back(spotLightAt(centre,
                                             centre + r.forward * forward + r.side * side + QVector3D(0, r.up, 0),
                                             anyBaked ? 0.0f : r.intensity, r.colour));
        // The rig is added even at zero intensity for baked models, because their surfaces still
        // need a shadow matrix to be darkened by people.
        out.shadowLight = 0;
    } else {
        // Starts below zero so that even a black light, scoring 0, can be chosen.
        float best = -1.0f;
        for (size_t i = 0; i < out.lights.size(); ++i) {
            const Studio3D::Light &l = out.lights[i];
            float score = strength(l);
            if (l.type == Studio3D::LightType::Directional) {
                // Directional lights have no distance to divide by. A strength of 3 scores 30 and
                // beats a point light of 100 at distance 2, which scores 25.
                score *= 10.0f;
            } else {
                const float distance = std::max((l.position - centre).length(), 0.5f);
                score /= distance * distance;
                if (l.type == Studio3D::LightType::Spot) {
                    const float c = QVector3D::dotProduct(l.direction.normalized(), (centre - l.position).normalized());
                    // The centre lies outside the cone, so this light hardly reaches the subject.
                    if (l.cosOuter > c)
                        score *= 0.1f;
                }
                const QVector3D a = l.position - centre;
                const QVector3D b = eye - centre;
                // The light is on the far side of the centre from the camera, seen from above.
                if (a.x() * b.x() + a.z() * b.z() < 0.0f)
                    score *= 0.15f;
            }
            if (score > best) {
                best = score;
                out.shadowLight = int(i);
            }
        }
    }

    if (out.shadowLight >= 0) {
        const Studio3D::Light &l = out.lights[size_t(out.shadowLight)];
        const float r = std::max((model.boundsMax - model.boundsMin).length(), 4.0f);
        QMatrix4x4 projection;
        QMatrix4x4 look;
        const QVector3D dir =
            l.type == Studio3D::LightType::Directional ? l.direction.normalized() : (centre - l.position).normalized();
        // lookAt() breaks down when the view direction is parallel to up, so steep lights use Z.
        const QVector3D up = std::abs(dir.y()) > 0.95f ? QVector3D(0, 0, 1) : QVector3D(0, 1, 0);
        if (l.type == Studio3D::LightType::Directional) {
            projection.ortho(-0.6f * r, 0.6f * r, -0.6f * r, 0.6f * r, 0.1f, 3.0f * r);
            look.lookAt(centre - 1.5f * r * dir, centre, up);
        } else {
            float angle = 70.0f;
            if (l.type == Studio3D::LightType::Spot)
                angle =
                    std::clamp(2.0f * qRadiansToDegrees(std::acos(std::clamp(l.cosOuter, -1.0f, 1.0f))), 30.0f, 120.0f);
            projection.perspective(angle, 1.0f, 0.2f, 3.0f * r);
            look.lookAt(l.position, l.position + dir, up);
        }
        out.shadowMatrix = projection * look;
    }
    return out;
}

} // namespace Studio3DGpu
