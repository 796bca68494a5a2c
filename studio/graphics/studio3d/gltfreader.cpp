/*
 * Turns a glTF file, text or binary, into a Model of world-space triangles, textures, materials,
 * cameras, lights and talents. read() splits the file into a GltfSource, loads images and
 * materials, then sends a single Walker down the node tree and passes the result to finishModel.
 * Walker sorts nodes by the roles their names give and pulls vertex data through readAccessor,
 * which gets its bytes from bufferViewData. Broken references mostly become empty values and the
 * load goes on, while exceeded limits and looping nodes end it with a message.
 */
#include "studio/graphics/studio3d/gltfreader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QMatrix3x3>
#include <QQuaternion>
#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace Studio3D {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
// Radians, like the yfov it replaces; about 40.1 degrees once converted.
constexpr double kDefaultYFov = 0.7;
constexpr double kDefaultAspect = 1.7777777777777777;
constexpr double kDefaultOuterCone = 0.7853981633974483;
// Compared in read() with the type field of a chunk header, taken as a little-endian number.
constexpr quint32 kChunkJson = 0x4E4F534A;
constexpr quint32 kChunkBin = 0x004E4942;

// A JSON number as a 64-bit integer, truncated; huge or non-finite values clamp
// so that later bounds checks see them as out of range rather than wrap.
qint64 intOf(const QJsonValue &v, qint64 fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (std::isnan(d))
        return fallback;
    // Below the largest qint64 (about 9.2e18), so the cast is defined. Truncation goes toward
    // zero: 2.9 gives 2 and -1.5 gives -1.
    constexpr double kLimit = 4.0e18;
    return qint64(std::clamp(d, -kLimit, kLimit));
}

// A bad index gives an empty object, so callers can chain value() calls and end up with their own
// defaults instead of testing for the entry first.
QJsonObject entry(const QJsonArray &array, qint64 index)
{
    if (index < 0 || index >= array.size())
        return {};
    return array.at(index).toObject();
}

// Never returns zero: readAccessor divides kMaxAccessorValues by the result.
int componentsOf(const QString &type)
{
    if (type == QLatin1StringView("VEC2"))
        return 2;
    if (type == QLatin1StringView("VEC3"))
        return 3;
    if (type == QLatin1StringView("VEC4"))
        return 4;
    if (type == QLatin1StringView("MAT4"))
        return 16;
    return 1;
}

// Bytes per component for a glTF componentType code. The result is at least 1, which keeps the
// default stride in readAccessor, and so its division, away from zero.
int componentSize(qint64 t)
{
    switch (t) {
    case 5122:
    case 5123:
        return 2;
    case 5125:
    case 5126:
        return 4;
    default:
        return 1;
    }
}

// Reads one component as float; normalized integers are divided by their type's maximum, so an
// unsigned byte 255 becomes 1.0. The caller must have checked that the bytes exist. The pointer
// needs no alignment, since qFromLittleEndian accepts any address.
float componentValue(const char *p, qint64 t, bool normalized)
{
    switch (t) {
    case 5120: {
        const float v = float(qint8(*p));
        return normalized ? v / 127.0f : v;
    }
    case 5121: {
        const float v = float(quint8(*p));
        return normalized ? v / 255.0f : v;
    }
    case 5122: {
        const float v = float(qFromLittleEndian<qint16>(p));
        return normalized ? v / 32767.0f : v;
    }
    case 5123: {
        const float v = float(qFromLittleEndian<quint16>(p));
        return normalized ? v / 65535.0f : v;
    }
    case 5125:
        return float(qFromLittleEndian<quint32>(p));
    case 5126:
        return qFromLittleEndian<float>(p);
    default:
        return 0.0f;
    }
}

// An unreadable or oversized file gives the same empty array as an empty one, so callers cannot
// tell these cases apart.
QByteArray readCapped(const QString &fileName, qint64 maxBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return {};
    // One byte past the size asked for, so a file that grew meanwhile is
    // refused too; asking for the cap itself would allocate all of it.
    QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() > maxBytes)
        return {};
    return bytes;
}

// Brings a texture within kMaxTextureSide on both sides, keeping its proportions, and into one
// common pixel format. Smaller pictures keep their size and a null image stays null.
QImage fitTexture(QImage image)
{
    if (image.isNull())
        return {};
    if (image.width() > kMaxTextureSide || image.height() > kMaxTextureSide)
        image = image.scaled(kMaxTextureSide, kMaxTextureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Decodes with Qt's own allocation limit left in place; large pictures are
// scaled while decoding where the format allows.
QImage readPicture(QImageReader &reader)
{
    // Some formats cannot tell their size before decoding; the size is then invalid, the picture
    // is read at full size and fitTexture scales it afterwards.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxTextureSide || size.height() > kMaxTextureSide))
        reader.setScaledSize(size.scaled(kMaxTextureSide, kMaxTextureSide, Qt::KeepAspectRatio));
    return fitTexture(reader.read());
}

// QMatrix3x3 is a generic matrix without a product for QVector3D, so the rows are multiplied out
// here. The result is not unit length; the caller normalizes it.
QVector3D mapNormal(const QMatrix3x3 &m, const QVector3D &n)
{
    return QVector3D(m(0, 0) * n.x() + m(0, 1) * n.y() + m(0, 2) * n.z(),
                     m(1, 0) * n.x() + m(1, 1) * n.y() + m(1, 2) * n.z(),
                     m(2, 0) * n.x() + m(2, 1) * n.y() + m(2, 2) * n.z());
}

// Carries the state of one load. The counters run on across all scene roots, so the limits hold
// for the file as a whole and not per root. Source and model are kept by reference and must
// outlive the walker.
class Walker
{
public:
    Walker(const GltfSource &source, Model &model)
        : m_source(source),
          m_model(model),
          m_meshes(source.json.value(QLatin1StringView("meshes")).toArray()),
          m_cameras(source.json.value(QLatin1StringView("cameras")).toArray()),
          m_lights(source.json.value(QLatin1StringView("extensions"))
                       .toObject()
                       .value(QLatin1StringView("KHR_lights_punctual"))
                       .toObject()
                       .value(QLatin1StringView("lights"))
                       .toArray()),
          m_shadeDirection(QVector3D(0.35f, 1.0f, 0.45f).normalized())
    {
        const QJsonArray nodes = source.json.value(QLatin1StringView("nodes")).toArray();
        m_nodes.reserve(size_t(nodes.size()));
        for (const QJsonValue &node : nodes)
            m_nodes.push_back(node.toObject());
    }

    bool walk(qint64 index, const QMatrix4x4 &parentWorld, bool insideDesk, int depth, QString *why);

private:
    const std::vector<float> &values(qint64 accessor, int *components);
    bool addPrimitive(const QJsonObject &primitive, const QMatrix4x4 &world, bool desk, qint32 part,
                      std::vector<Triangle> &target, QString *why);

    const GltfSource &m_source;
    Model &m_model;
    std::vector<QJsonObject> m_nodes; // parsed once: shared nodes are visited many times
    QJsonArray m_meshes;
    QJsonArray m_cameras;
    QJsonArray m_lights;
    // Unit length, so its dot product with a unit face normal stays within -1 to 1.
    QVector3D m_shadeDirection;
    // Only the nodes on the path from the root to the current one. A node may therefore appear
    // under two parents, but not below itself.
    QSet<qint64> m_ancestors;
    qint64 m_visits = 0;
    // Counts groups of three indices, including those that yield no triangle.
    qint64 m_triangles = 0;
    qint64 m_primitives = 0;
    // A mesh met under several parents decodes its accessors once.
    std::unordered_map<qint64, std::pair<std::vector<float>, int>> m_accessors;
};

// Returns a reference into the cache. References to unordered_map elements survive later
// insertions, and addPrimitive depends on that: it holds positions, UVs, normals and indices at
// once while later calls may still add entries. An accessor that gave nothing is cached as an
// empty vector, so it is not read again.
const std::vector<float> &Walker::values(qint64 accessor, int *components)
{
    auto it = m_accessors.find(accessor);
    if (it == m_accessors.end()) {
        int c = 1;
        std::vector<float> v = readAccessor(m_source, accessor, &c);
        it = m_accessors.emplace(accessor, std::make_pair(std::move(v), c)).first;
    }
    if (components)
        *components = it->second.second;
    return it->second.first;
}

// Appends the triangles of one primitive to target in world space. False means only that a limit
// was reached and the load must stop; a primitive that cannot be drawn returns true and adds
// nothing.
bool Walker::addPrimitive(const QJsonObject &primitive, const QMatrix4x4 &world, bool desk, qint32 part,
                          std::vector<Triangle> &target, QString *why)
{
    // Counted before the mode and attribute checks, so skipped primitives use up the limit as
    // well.
    if (++m_primitives > kMaxPrimitives) {
        if (why)
            *why = QStringLiteral("The file is too large to show.");
        return false;
    }
    const QJsonObject attributes = primitive.value(QLatin1StringView("attributes")).toObject();
    // Mode 4 is a plain triangle list, which is also glTF's default when the mode is absent.
    // Strips, fans, lines and points are passed over.
    if (intOf(primitive.value(QLatin1StringView("mode")), 4) != 4
        || !attributes.contains(QLatin1StringView("POSITION")))
        return true;
    // Gives the lambda below something lasting to refer to when an attribute is absent. The
    // lambda's return type is spelled out because a deduced one would copy the whole vector.
    static const std::vector<float> kNone;
    const auto attribute = [&](QLatin1StringView name) -> const std::vector<float> & {
        if (!attributes.contains(name))
            return kNone;
        return values(intOf(attributes.value(name), -1), nullptr);
    };
    const std::vector<float> &positions = attribute(QLatin1StringView("POSITION"));
    const std::vector<float> &uvs = attribute(QLatin1StringView("TEXCOORD_0"));
    const std::vector<float> &normals = attribute(QLatin1StringView("NORMAL"));
    // Whole vertices only: 11 floats make 3 vertices and the last two floats are ignored.
    const qint64 n = qint64(positions.size()) / 3;
    const bool indexed = primitive.contains(QLatin1StringView("indices"));
    const std::vector<float> &indexValues =
        indexed ? values(intOf(primitive.value(QLatin1StringView("indices")), -1), nullptr) : kNone;
    // Without indices the vertices are taken in order, so the loop below runs over 0 to n - 1.
    const qint64 indexCount = indexed ? qint64(indexValues.size()) : n;
    // Clamped before narrowing, so a huge index cannot wrap around into a valid one. A primitive
    // without a material gets -1.
    const qint32 material =
        qint32(std::clamp<qint64>(intOf(primitive.value(QLatin1StringView("material")), -1),
                                  std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    // The inverse transpose of the upper 3x3 part. It keeps normals perpendicular to their surface
    // under uneven scaling, where the world matrix itself would tilt them.
    const QMatrix3x3 normalMatrix = world.normalMatrix();

    // An incomplete last group is dropped: 7 indices give two triangles.
    for (qint64 g = 0; g + 3 <= indexCount; g += 3) {
        // Groups are counted whether or not they make a triangle, so a file of
        // dropped triangles cannot buy unbounded work either.
        if (++m_triangles > kMaxTriangles) {
            if (why)
                *why = QStringLiteral("The file is too large to show.");
            return false;
        }
        std::array<qint64, 3> idx;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // Values come from floats: compare as doubles so a huge or negative
            // index is refused before it becomes an integer.
            const double v = indexed ? double(indexValues[size_t(g + k)]) : double(g + k);
            // Written as a negated comparison so that NaN, which a float accessor can hold, is
            // refused too.
            if (!(v >= 0.0) || v >= double(n)) {
                inside = false;
                break;
            }
            idx[k] = qint64(v);
        }
        // One bad index costs only its own triangle; the rest of the primitive is kept.
        if (!inside)
            continue;
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t(idx[k]);
            t.position[k] = world.map(QVector3D(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]));
            // UVs and normals may be shorter than the positions, so each vertex is checked by
            // itself: vertex 2 needs at least 6 UV floats and 9 normal floats.
            if (uvs.size() >= 2 * i + 2)
                t.uv[k] = QVector2D(uvs[2 * i], uvs[2 * i + 1]);
            if (normals.size() >= 3 * i + 3)
                t.normal[k] = mapNormal(normalMatrix, QVector3D(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]))
                                  .normalized();
        }
        t.material = material;
        t.desk = desk;
        t.part = part;
        // Needs all three positions, hence after the vertex loop.
        const QVector3D face = faceNormal(t);
        // Normals that are missing, or had zero length and so stayed null through normalized(),
        // take the face normal, which gives flat shading there.
        for (QVector3D &normal : t.normal) {
            if (normal.isNull())
                normal = face;
        }
        // The absolute value lights both sides alike, so winding does not matter. With a unit face
        // normal the shade runs from 0.45 edge-on to 1.0 facing the direction; a dot product of
        // 0.5 gives 0.725.
        t.shade = std::abs(QVector3D::dotProduct(face, m_shadeDirection)) * 0.55f + 0.45f;
        target.push_back(t);
    }
    return true;
}

// Visits a node and then its children depth first, adding what the node stands for to the model.
// The first false travels up through every level and ends the load, with the reason in why when
// that is not null.
bool Walker::walk(qint64 index, const QMatrix4x4 &parentWorld, bool insideDesk, int depth, QString *why)
{
    // Tested before the node is touched, so a node that lists itself as a child is caught on its
    // second entry. The depth limit also bounds the recursion on the stack.
    if (depth > kMaxNodeDepth || m_ancestors.contains(index)) {
        if (why)
            *why = QStringLiteral("The node tree of the file loops or is too deep.");
        return false;
    }
    // A node shared by many parents multiplies its visits; bound the total.
    if (++m_visits > kMaxNodeVisits) {
        if (why)
            *why = QStringLiteral("The file is too large to show.");
        return false;
    }
    static const QJsonObject kMissing;
    // An index outside the list is treated as an empty node, which has an identity matrix, no mesh
    // and no children, so a dangling reference does not fail the load.
    const QJsonObject &node = index >= 0 && index < qint64(m_nodes.size()) ? m_nodes[size_t(index)] : kMissing;
    const QMatrix4x4 world = parentWorld * nodeMatrix(node);
    const QString name = node.value(QLatin1StringView("name")).toString();
    const NodeRoles roles = nodeRoles(name);
    // Applies to the whole model: one such node is enough, and nothing in the walk sets it back.
    if (roles & NodeRole::DeskHidden)
        m_model.deskShown = false;
    // The desk role passes down to all descendants. The other roles are tested only on the node
    // that carries the name.
    const bool desk = insideDesk || (roles & NodeRole::Desk);

    if (node.contains(QLatin1StringView("camera"))) {
        // A camera without a perspective block, such as an orthographic one, gets the default
        // field of view and aspect.
        const QJsonObject perspective = entry(m_cameras, intOf(node.value(QLatin1StringView("camera")), -1))
                                            .value(QLatin1StringView("perspective"))
                                            .toObject();
        Camera camera;
        // The number counts named cameras as well: after two named ones, an unnamed camera becomes
        // "Camera 3".
        camera.name = name.isEmpty() ? QStringLiteral("Camera %1").arg(m_model.cameras.size() + 1) : name;
        camera.world = world;
        camera.fovY = float(perspective.value(QLatin1StringView("yfov")).toDouble(kDefaultYFov) * kRadiansToDegrees);
        camera.aspect = float(perspective.value(QLatin1StringView("aspectRatio")).toDouble(kDefaultAspect));
        m_model.cameras.append(camera);
    }

    if (roles & NodeRole::Talent) {
        Talent talent;
        talent.name = name;
        // Mapping the zero vector yields the node's origin in world space.
        talent.position = world.map(QVector3D());
        const QVector3D facing = world.mapVector(QVector3D(0.0f, 0.0f, 1.0f));
        // Yaw is measured from +Z toward +X, so a facing of (1, 0, 0) gives 90 degrees. A node
        // whose +Z axis points almost straight up or down has no usable heading and keeps the
        // default yaw.
        if (std::abs(facing.x()) + std::abs(facing.z()) >= 0.0001f)
            talent.yaw = std::atan2(double(facing.x()), double(facing.z())) * kRadiansToDegrees;
        m_model.talents.append(talent);
    }

    const QJsonObject punctual = node.value(QLatin1StringView("extensions"))
                                     .toObject()
                                     .value(QLatin1StringView("KHR_lights_punctual"))
                                     .toObject();
    if (punctual.contains(QLatin1StringView("light"))) {
        const QJsonObject l = entry(m_lights, intOf(punctual.value(QLatin1StringView("light")), 0));
        const QString type = l.value(QLatin1StringView("type")).toString();
        Light light;
        // A missing or unknown type becomes a point light.
        light.type = type == QLatin1StringView("spot") ? LightType::Spot
            : type == QLatin1StringView("directional") ? LightType::Directional
                                                       : LightType::Point;
        light.position = world.map(QVector3D());
        // glTF lights shine along their local -Z axis. mapVector leaves the translation out, and
        // normalizing removes any scale of the node.
        light.direction = world.mapVector(QVector3D(0.0f, 0.0f, -1.0f)).normalized();
        // Intensity is folded into the colour, so components can exceed 1: colour (1, 0.5, 0) at
        // intensity 2 is stored as (2, 1, 0).
        light.color = vec3FromJson(l.value(QLatin1StringView("color")).toArray(), QVector3D(1.0f, 1.0f, 1.0f))
            * float(l.value(QLatin1StringView("intensity")).toDouble(1.0));
        light.range = float(l.value(QLatin1StringView("range")).toDouble(0.0));
        if (light.type == LightType::Spot) {
            const QJsonObject spot = l.value(QLatin1StringView("spot")).toObject();
            // Cosines shrink as angles grow, so a wider outer cone has the smaller value. The
            // defaults give 1.0 for the inner and about 0.707 for the outer cone.
            light.cosInner = float(std::cos(spot.value(QLatin1StringView("innerConeAngle")).toDouble(0.0)));
            light.cosOuter =
                float(std::cos(spot.value(QLatin1StringView("outerConeAngle")).toDouble(kDefaultOuterCone)));
        }
        m_model.lights.append(light);
    }

    if (node.contains(QLatin1StringView("mesh"))) {
        const bool screen = roles & NodeRole::Screen;
        qint32 part = -1;
        if (!screen) {
            // Nodes with the same name share one part number, and unnamed mesh nodes share the
            // empty name. Screens get no part and keep -1.
            part = qint32(m_model.partNames.indexOf(name));
            if (part < 0) {
                part = qint32(m_model.partNames.size());
                m_model.partNames.append(name);
            }
            if (desk)
                m_model.deskParts.insert(name);
            if ((roles & NodeRole::Court) && !m_model.courts.contains(name))
                m_model.courts.append(name);
        }
        if (desk) {
            m_model.hasDesk = true;
            if (screen)
                m_model.deskScreens.insert(name);
        }
        // Looking a screen up creates its entry, even if the mesh then adds no triangles. The
        // reference is used only before the children are walked, since they may add further
        // screens.
        std::vector<Triangle> &target = screen ? m_model.screens[name] : m_model.triangles;
        const QJsonArray primitives = entry(m_meshes, intOf(node.value(QLatin1StringView("mesh")), -1))
                                          .value(QLatin1StringView("primitives"))
                                          .toArray();
        for (const QJsonValue &primitive : primitives) {
            if (!addPrimitive(primitive.toObject(), world, desk, part, target, why))
                return false;
        }
    }

    m_ancestors.insert(index);
    const QJsonArray children = node.value(QLatin1StringView("children")).toArray();
    for (const QJsonValue &child : children) {
        if (!walk(intOf(child, -1), world, desk, depth + 1, why))
            return false;
    }
    // Removed so that a sibling branch may use the same node again. The failing returns skip this,
    // which leaves stale entries, but read() drops the walker after the first failure.
    m_ancestors.remove(index);
    return true;
}

// Adds exactly one entry per image in file order, null where loading failed, because textures
// refer to images by position.
QList<QImage> readImages(const GltfSource &source)
{
    QList<QImage> images;
    const QJsonArray list = source.json.value(QLatin1StringView("images")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject image = value.toObject();
        if (image.contains(QLatin1StringView("bufferView"))) {
            // The buffer refers to these bytes and the reader to the buffer, so they are declared
            // in this order to outlive their users.
            QByteArray bytes = bufferViewData(source, intOf(image.value(QLatin1StringView("bufferView")), -1));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            images.append(readPicture(reader));
            continue;
        }
        const QString file =
            fileInFolder(source.folder, image.value(QLatin1StringView("uri")).toString(), kMaxImageFileBytes);
        if (file.isEmpty()) {
            images.append(QImage());
            continue;
        }
        QImageReader reader(file);
        images.append(readPicture(reader));
    }
    return images;
}

// Index from a texture reference such as baseColorTexture, or -1 when the material has none.
qint32 textureIndex(const QJsonObject &holder, QLatin1StringView key)
{
    return qint32(std::clamp<qint64>(intOf(holder.value(key).toObject().value(QLatin1StringView("index")), -1),
                                     std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

Material readMaterial(const QJsonObject &m)
{
    Material material;
    const QJsonObject pbr = m.value(QLatin1StringView("pbrMetallicRoughness")).toObject();
    const QJsonArray base = pbr.value(QLatin1StringView("baseColorFactor")).toArray();
    // Only a complete RGBA factor is used; with any other length the Material's own default colour
    // stays.
    if (base.size() == 4) {
        for (int i = 0; i < 4; ++i)
            material.baseColor[i] = float(base.at(i).toDouble(0.0));
    }
    material.baseColorTexture = textureIndex(pbr, QLatin1StringView("baseColorTexture"));
    const QJsonObject extensions = m.value(QLatin1StringView("extensions")).toObject();
    // Scales the emissive colour past 1: a factor of 0.5 with strength 4 gives 2.0.
    const float strength = float(extensions.value(QLatin1StringView("KHR_materials_emissive_strength"))
                                     .toObject()
                                     .value(QLatin1StringView("emissiveStrength"))
                                     .toDouble(1.0));
    const QVector3D emissive =
        vec3FromJson(m.value(QLatin1StringView("emissiveFactor")).toArray(), QVector3D()) * strength;
    material.emissive = {emissive.x(), emissive.y(), emissive.z()};
    material.emissiveTexture = textureIndex(m, QLatin1StringView("emissiveTexture"));
    material.metallic = float(pbr.value(QLatin1StringView("metallicFactor")).toDouble(1.0));
    material.roughness = float(pbr.value(QLatin1StringView("roughnessFactor")).toDouble(1.0));
    material.metallicRoughnessTexture = textureIndex(pbr, QLatin1StringView("metallicRoughnessTexture"));
    material.normalTexture = textureIndex(m, QLatin1StringView("normalTexture"));
    material.normalScale =
        float(m.value(QLatin1StringView("normalTexture")).toObject().value(QLatin1StringView("scale")).toDouble(1.0));
    material.baked = isBakedName(m.value(QLatin1StringView("name")).toString());
    // Unlit materials must look the same under any lighting, so the base colour and its texture
    // move to the emissive slot and the base turns black. The copy has to come before the zeroing.
    // Alpha stays in baseColor[3], and emissive values read earlier are replaced.
    if (extensions.contains(QLatin1StringView("KHR_materials_unlit"))) {
        material.emissive = {material.baseColor[0], material.baseColor[1], material.baseColor[2]};
        material.emissiveTexture = material.baseColorTexture;
        material.baseColor[0] = material.baseColor[1] = material.baseColor[2] = 0.0f;
        material.baseColorTexture = -1;
    }
    return material;
}

} // namespace

// Resolves a URI from the model to an existing file below folder, or returns an empty string.
// Buffers and images both pass through here, so embedded data URIs, missing files, oversized files
// and paths leading elsewhere look the same to the callers.
QString fileInFolder(const QString &folder, const QString &uri, qint64 maxBytes)
{
    if (uri.isEmpty() || uri.startsWith(QLatin1StringView("data:"), Qt::CaseInsensitive))
        return {};
    // Decoded before the path is cleaned, so "my%20wood.png" finds "my wood.png" and an encoded
    // ".." is resolved like a plain one.
    const QString name = QUrl::fromPercentEncoding(uri.toUtf8());
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return {};
    // filePath returns an absolute name unchanged and cleanPath folds "..", so the result may lie
    // outside the folder; the prefix comparison below decides.
    const QString joined = QDir::cleanPath(QDir(folder).filePath(name));
    const QFileInfo info(joined);
    if (!info.isFile() || info.size() > maxBytes)
        return {};
    // Resources have no links to follow; real files are compared after
    // resolving links so none can point out of the folder.
    const bool resource = folder.startsWith(u':');
    const QString base = resource ? QDir::cleanPath(folder) : QFileInfo(folder).canonicalFilePath();
    const QString target = resource ? joined : info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and an empty base would turn the
    // prefix into "/", which matches any absolute path.
    if (base.isEmpty() || target.isEmpty())
        return {};
    // The closing slash matters: without it "/a/model" would also accept "/a/models/x.bin".
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (!target.startsWith(prefix))
        return {};
    return target;
}

// Bytes of one buffer view, cut short when the buffer ends early and empty when the view or its
// buffer is unusable.
QByteArray bufferViewData(const GltfSource &source, qint64 index)
{
    const QJsonArray views = source.json.value(QLatin1StringView("bufferViews")).toArray();
    if (index < 0 || index >= views.size())
        return {};
    const QJsonObject view = views.at(index).toObject();
    const qint64 b = intOf(view.value(QLatin1StringView("buffer")), 0);
    QByteArray data;
    // Buffer 0 means the binary chunk when the file has one; otherwise buffers come from files
    // beside the model.
    if (b == 0 && !source.bin.isEmpty()) {
        data = source.bin;
    } else {
        const QJsonArray buffers = source.json.value(QLatin1StringView("buffers")).toArray();
        if (b < 0 || b >= buffers.size())
            return {};
        // The buffer cache is filled even though source is const. A file that failed to load is
        // stored as an empty array, so later views do not try it again.
        auto it = source.buffers.find(int(b));
        if (it == source.buffers.end()) {
            const QString file =
                fileInFolder(source.folder, buffers.at(b).toObject().value(QLatin1StringView("uri")).toString(),
                             kMaxBufferFileBytes);
            it = source.buffers.insert(int(b), file.isEmpty() ? QByteArray() : readCapped(file, kMaxBufferFileBytes));
        }
        data = *it;
    }
    const qint64 offset = intOf(view.value(QLatin1StringView("byteOffset")), 0);
    const qint64 length = intOf(view.value(QLatin1StringView("byteLength")), 0);
    if (offset < 0 || length <= 0 || offset >= data.size())
        return {};
    // With 100 bytes of data, offset 90 and length 20, the last 10 bytes are returned.
    return data.mid(offset, std::min<qint64>(length, data.size() - offset));
}

// Decodes an accessor into a flat list of floats, element after element. The component count is
// reported even when the list comes back empty.
std::vector<float> readAccessor(const GltfSource &source, qint64 index, int *components)
{
    const QJsonObject acc = entry(source.json.value(QLatin1StringView("accessors")).toArray(), index);
    const qint64 c = componentsOf(acc.value(QLatin1StringView("type")).toString());
    if (components)
        *components = int(c);
    qint64 count = intOf(acc.value(QLatin1StringView("count")), 0);
    // Without data there are no values to hold: sparse storage is not read, so
    // such an accessor would be only zeros of whatever size the file claims.
    if (count <= 0 || !acc.contains(QLatin1StringView("bufferView")))
        return {};
    const qint64 viewIndex = intOf(acc.value(QLatin1StringView("bufferView")), -1);
    const QByteArray data = bufferViewData(source, viewIndex);
    const QJsonObject view = entry(source.json.value(QLatin1StringView("bufferViews")).toArray(), viewIndex);
    const qint64 t = intOf(acc.value(QLatin1StringView("componentType")), 0);
    const qint64 s = componentSize(t);
    const qint64 offset = intOf(acc.value(QLatin1StringView("byteOffset")), 0);
    qint64 stride = intOf(view.value(QLatin1StringView("byteStride")), 0);
    // No stride means tightly packed elements; interleaved vertex data sets a larger one.
    if (stride < 1)
        stride = c * s;
    const bool normalized = acc.value(QLatin1StringView("normalized")).toBool(false);
    // Bytes left after the first element. A negative value means not even one element fits.
    const qint64 room = qint64(data.size()) - offset - c * s;
    if (offset < 0 || room < 0)
        return {};
    // With 40 bytes, offset 4 and float VEC3 elements of 12 bytes, room is 24; at stride 12 that
    // allows 24 / 12 + 1 = 3 elements, the last ending exactly at byte 40. The count is cut before
    // the allocation, so memory follows the data present and not the count claimed.
    count = std::min({count, room / stride + 1, kMaxAccessorValues / c});
    std::vector<float> out(size_t(count * c));
    const char *bytes = data.constData();
    for (qint64 e = 0; e < count; ++e) {
        const char *element = bytes + e * stride + offset;
        for (qint64 j = 0; j < c; ++j)
            out[size_t(e * c + j)] = componentValue(element + j * s, t, normalized);
    }
    return out;
}

// Local transform of a node; an empty node gives the identity. A matrix, when present, takes
// precedence over translation, rotation and scale.
QMatrix4x4 nodeMatrix(const QJsonObject &node)
{
    const QJsonArray matrix = node.value(QLatin1StringView("matrix")).toArray();
    if (node.contains(QLatin1StringView("matrix"))) {
        QMatrix4x4 m;
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                // glTF stores matrices column by column, so element 12 is column 3, row 0, the x
                // translation. Elements missing from a short array become 0.
                const int i = col * 4 + row;
                m(row, col) = i < matrix.size() ? float(matrix.at(i).toDouble(0.0)) : 0.0f;
            }
        }
        return m;
    }
    QMatrix4x4 m;
    const QJsonArray t = node.value(QLatin1StringView("translation")).toArray();
    // Each call multiplies on the right, so a point is scaled first, then rotated, then moved: x =
    // 1 with scale 2 and translation 5 ends at 7, where the reverse order would give 12. An array
    // of the wrong length leaves its step out.
    if (t.size() == 3)
        m.translate(float(t.at(0).toDouble()), float(t.at(1).toDouble()), float(t.at(2).toDouble()));
    const QJsonArray r = node.value(QLatin1StringView("rotation")).toArray();
    if (r.size() == 4)
        m.rotate(QQuaternion(float(r.at(3).toDouble()), float(r.at(0).toDouble()), float(r.at(1).toDouble()),
                             float(r.at(2).toDouble())));
    const QJsonArray s = node.value(QLatin1StringView("scale")).toArray();
    if (s.size() == 3)
        m.scale(float(s.at(0).toDouble()), float(s.at(1).toDouble()), float(s.at(2).toDouble()));
    return m;
}

// Takes the first three numbers. A shorter array gives the fallback as a whole, never a mix of
// both.
QVector3D vec3FromJson(const QJsonArray &array, const QVector3D &fallback)
{
    if (array.size() < 3)
        return fallback;
    return QVector3D(float(array.at(0).toDouble(0.0)), float(array.at(1).toDouble(0.0)),
                     float(array.at(2).toDouble(0.0)));
}

// Loads the whole model or returns null; a partly filled model never reaches the caller.
std::shared_ptr<Model> read(const QString &path, QString *why)
{
    const auto fail = [why](const QString &message) {
        if (why)
            *why = message;
        return std::shared_ptr<Model>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The file cannot be opened."));
    if (file.size() > kMaxModelFileBytes)
        return fail(QStringLiteral("The file is too large to show."));
    // The extra byte reveals a file that grew after its size was checked.
    const QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() > kMaxModelFileBytes)
        return fail(QStringLiteral("The file is too large to show."));

    GltfSource source;
    source.folder = QFileInfo(path).absolutePath();
    if (bytes.startsWith("glTF")) {
        const qint64 size = bytes.size();
        // 64-bit offsets: a chunk length near 2^32 ends the walk instead of
        // wrapping back onto the same chunk.
        for (qint64 offset = 12; size >= 20 && offset + 8 <= size;) {
            const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + offset);
            const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
            const qint64 start = offset + 8;
            // A chunk claiming more than the file holds is cut at the end of the file.
            const qint64 take = std::min<qint64>(length, size - start);
            if (type == kChunkJson)
                source.json = QJsonDocument::fromJson(bytes.mid(start, take)).object();
            else if (type == kChunkBin)
                source.bin = bytes.mid(start, take);
            offset = start + qint64(length);
        }
    } else {
        source.json = QJsonDocument::fromJson(bytes).object();
    }
    // JSON that fails to parse also yields an empty object and ends here.
    if (source.json.isEmpty())
        return fail(QStringLiteral("This is not a glTF file."));

    auto model = std::make_shared<Model>();
    model->path = path;
    const QList<QImage> images = readImages(source);
    const QJsonArray textures = source.json.value(QLatin1StringView("textures")).toArray();
    for (const QJsonValue &texture : textures) {
        const qint64 image = intOf(texture.toObject().value(QLatin1StringView("source")), -1);
        // A null image stands in for a bad source, so that the texture indices stored in materials
        // still match this list.
        model->textures.append(image >= 0 && image < images.size() ? images.at(image) : QImage());
    }
    const QJsonArray materials = source.json.value(QLatin1StringView("materials")).toArray();
    for (const QJsonValue &material : materials)
        model->materials.append(readMaterial(material.toObject()));

    const QJsonArray nodes = source.json.value(QLatin1StringView("nodes")).toArray();
    // Without a scene number the first scene is used.
    const QJsonObject scene = entry(source.json.value(QLatin1StringView("scenes")).toArray(),
                                    intOf(source.json.value(QLatin1StringView("scene")), 0));
    const QJsonArray sceneRoots = scene.value(QLatin1StringView("nodes")).toArray();
    // A single walker serves all roots, which lets them share the accessor cache and the limits.
    Walker walker(source, *model);
    QString message;
    const auto visit = [&](qint64 root) { return walker.walk(root, QMatrix4x4(), false, 0, &message); };
    if (!sceneRoots.isEmpty()) {
        for (const QJsonValue &root : sceneRoots) {
            if (!visit(intOf(root, -1)))
                return fail(message);
        }
    } else {
        for (qint64 i = 0; i < nodes.size(); ++i) {
            if (!visit(i))
                return fail(message);
        }
    }
    // Runs last, once all geometry, cameras and lights are in the model; it gets why directly and
    // can still reject the file.
    if (!finishModel(*model, why))
        return {};
    return model;
}

} // namespace Studio3D
