/*
 * Turns a model, which is only read, into eight name=value lines in a fixed order. Names within a
 * line are joined with commas and the places with semicolons.
 */
#include "studio/graphics/studio3d/modelreport.h"

#include "studio/graphics/studio3d/model.h"

namespace Studio3D {

namespace {

QString point(const QVector3D &v)
{
    // Six significant digits, not six decimals: 1234.5678 prints as 1234.57, and very large or
    // small numbers switch to exponent form.
    return QStringLiteral("%1 %2 %3").arg(v.x(), 0, 'g', 6).arg(v.y(), 0, 'g', 6).arg(v.z(), 0, 'g', 6);
}

} // namespace

QStringList modelReport(const Model &model)
{
    // Screens keep their triangles in lists of their own, so 100 in the set plus screens of 2 and
    // 4 report 106.
    size_t triangles = model.triangles.size();
    for (const std::vector<Triangle> &screen : model.screens)
        triangles += screen.size();
    QStringList places;
    for (const Talent &t : model.talents)
        places.append(point(t.position));
    QStringList cameras;
    for (const Camera &c : model.cameras)
        cameras.append(c.name);
    return {QStringLiteral("file=%1").arg(model.path),
            QStringLiteral("triangles=%1").arg(triangles),
            QStringLiteral("screens=%1").arg(model.screenNames().join(QLatin1Char(','))),
            QStringLiteral("places=%1").arg(places.join(QLatin1Char(';'))),
            QStringLiteral("cameras=%1").arg(cameras.join(QLatin1Char(','))),
            QStringLiteral("courts=%1").arg(model.courts.join(QLatin1Char(','))),
            QStringLiteral("lights=%1").arg(model.lights.size()),
            QStringLiteral("bounds=%1;%2").arg(point(model.boundsMin), point(model.boundsMax))};
}

} // namespace Studio3D
