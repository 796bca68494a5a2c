#pragma once

#include <QFlags>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>

#include <array>
#include <vector>

// A studio set read from a glTF file: flat, world-space and read-only once
// built, so many threads may draw from one shared copy without locks.
namespace Studio3D {

struct Triangle
{
    std::array<QVector3D, 3> position;
    std::array<QVector3D, 3> normal;
    std::array<QVector2D, 3> uv;
    qint32 material = -1;
    float shade = 1.0f;
    bool desk = false;
    qint32 part = -1;
};

struct Material
{
    std::array<float, 4> baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    qint32 baseColorTexture = -1;
    std::array<float, 3> emissive{0.0f, 0.0f, 0.0f};
    qint32 emissiveTexture = -1;
    float metallic = 1.0f;
    float roughness = 1.0f;
    qint32 metallicRoughnessTexture = -1;
    qint32 normalTexture = -1;
    float normalScale = 1.0f;
    bool baked = false;
};

struct Camera
{
    QString name;
    QMatrix4x4 world; // camera to world; looks along local -Z, +Y up
    float fovY = 40.0f;
    float aspect = 16.0f / 9.0f;
};

enum class LightType : qint32 { Point = 0, Spot = 1, Directional = 2 };

struct Light
{
    LightType type = LightType::Point;
    QVector3D position;
    QVector3D direction{0.0f, 0.0f, -1.0f};
    QVector3D color{1.0f, 1.0f, 1.0f};
    float range = 0.0f;
    float cosInner = 1.0f;
    float cosOuter = 0.7f;
};

struct Talent
{
    QString name;
    QVector3D position;
    double yaw = 0.0;
};

struct Model
{
    QString path;
    std::vector<Triangle> triangles;
    QHash<QString, std::vector<Triangle>> screens;
    QList<QImage> textures;
    QList<Material> materials;
    QList<Camera> cameras;
    QList<Talent> talents;
    QList<Light> lights;
    bool hasFloor = false;
    float floorY = 0.0f;
    QVector3D boundsMin;
    QVector3D boundsMax;
    bool hasDesk = false;
    bool deskShown = true;
    QSet<QString> deskScreens;
    QStringList partNames;
    QStringList courts;
    QSet<QString> deskParts;

    // The keys of screens in plain string order.
    QStringList screenNames() const;
};

// What a node's name makes it; one name may carry several roles.
enum class NodeRole {
    DeskHidden = 0x1,
    Desk = 0x2,
    Talent = 0x4,
    Screen = 0x8,
    Court = 0x10,
};
Q_DECLARE_FLAGS(NodeRoles, NodeRole)

NodeRoles nodeRoles(const QString &name);

// A material named like this already holds the set's light in its pictures.
bool isBakedName(const QString &materialName);

// Normalised cross product of the two edges from the first corner; zero for a
// degenerate triangle.
QVector3D faceNormal(const Triangle &t);

} // namespace Studio3D

Q_DECLARE_OPERATORS_FOR_FLAGS(Studio3D::NodeRoles)
