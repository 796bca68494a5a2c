// Builds the ready-made studios from their short descriptions: one ".glb" per
// studio with the node names the loader reads (screens, desk, places for
// people, courts) and its cameras.
//   makestudios DESCRIPTIONS OUTPUT_FOLDER
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuaternion>
#include <QTextStream>
#include <QVector3D>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Collects one studio as glTF tables plus a binary buffer, then packs them into a single GLB.
// Entries refer to each other by array position: a node names a mesh, a mesh names accessors and a
// material, an accessor names a view, and a view names a byte range in bin. The tables therefore
// only grow; removing or reordering an entry would redirect indexes already handed out.
class Writer
{
public:
    // roots holds the indexes of the scene's top-level nodes; a node that is neither there nor
    // below one of them is not part of the scene.
    QJsonArray nodes, meshes, materials, accessors, views, cameras, lights, roots;
    QByteArray bin;
    QHash<QString, int> materialOf;
    // Builds the box on first use of a colour and returns the same mesh afterwards. Size comes
    // from the node's scale, so one mesh serves boxes of any size. Corners are repeated for each
    // face because their normals differ: 24 vertices and 36 indexes.
    int boxMesh(const QString &colour)
    {
        const QString key = QStringLiteral("box") + colour;
        if (m_meshes.contains(key))
            return m_meshes.value(key);
        // A unit box standing on y = 0, its faces with their own normals.
        std::vector<float> pos, nor;
        std::vector<quint16> idx;
        const float s[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const auto &n : s) {
            const QVector3D normal(n[0], n[1], n[2]);
            // a must lie in the face. Y does for the sides, but for top and bottom it is parallel
            // to the normal and the cross product would be zero, so X is used there.
            const QVector3D a = std::abs(normal.y()) > 0.5f ? QVector3D(1, 0, 0) : QVector3D(0, 1, 0);
            const QVector3D b = QVector3D::crossProduct(normal, a);
            // Taken before this face's corners are added, so it is the index of the first one: 0,
            // 4, 8 and so on up to 20.
            const quint16 base = quint16(pos.size() / 3);
            // a × b equals the normal, so this order runs counter-clockwise seen from outside,
            // which glTF treats as the front.
            for (const auto &[u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                // The last term lifts the centred cube by half, so y runs from 0 to 1 and scaling
                // the height leaves the base in place.
                const QVector3D p = normal * 0.5f + a * (0.5f * u) + b * (0.5f * v) + QVector3D(0, 0.5f, 0);
                pos.insert(pos.end(), {p.x(), p.y(), p.z()});
                nor.insert(nor.end(), {normal.x(), normal.y(), normal.z()});
            }
            // Wound so the face looks along its normal.
            idx.insert(idx.end(),
                       {base, quint16(base + 1), quint16(base + 2), base, quint16(base + 2), quint16(base + 3)});
        }
        const int mesh = addMesh(pos, nor, {}, idx, material(colour));
        m_meshes.insert(key, mesh);
        return mesh;
    }
    // A 1 by 1 panel facing +Z and centred on its origin, unlike the box, which stands on its
    // base. Texture v is 1 along the bottom and 0 along the top, because glTF puts the image
    // origin at the top left.
    int screenMesh()
    {
        if (m_meshes.contains(QStringLiteral("screen")))
            return m_meshes.value(QStringLiteral("screen"));
        const int mesh = addMesh({-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0},
                                 {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 0, 2, 3},
                                 material(QStringLiteral("#101418")));
        m_meshes.insert(QStringLiteral("screen"), mesh);
        return mesh;
    }
    // Adds a node and returns its index, but does not place it in the scene: the caller must put
    // the index in roots or pass it as a child of another node. turn is in degrees about the
    // vertical axis. Values equal to glTF's defaults are left out, and mesh -1 makes a node with
    // nothing to draw.
    int node(const QString &name, const QVector3D &at, double turn = 0, const QVector3D &scale = QVector3D(1, 1, 1),
             int mesh = -1, const QJsonArray &children = {})
    {
        QJsonObject n{{"name", name}, {"translation", QJsonArray{at.x(), at.y(), at.z()}}};
        if (turn != 0) {
            const QQuaternion q = QQuaternion::fromEulerAngles(0, float(turn), 0);
            // glTF stores a rotation as x, y, z, w, so the scalar goes last.
            n.insert("rotation", QJsonArray{q.x(), q.y(), q.z(), q.scalar()});
        }
        if (scale != QVector3D(1, 1, 1))
            n.insert("scale", QJsonArray{scale.x(), scale.y(), scale.z()});
        if (mesh >= 0)
            n.insert("mesh", mesh);
        if (!children.isEmpty())
            n.insert("children", children);
        nodes.append(n);
        return int(nodes.size()) - 1;
    }
    // Lays out a 12-byte header, then the JSON chunk and the binary chunk, each behind its own
    // 8-byte header. Padding is added to local copies, so the Writer stays unchanged.
    QByteArray glb() const
    {
        QJsonObject j{{"asset", QJsonObject{{"version", "2.0"}, {"generator", "JORV makestudios"}}},
                      {"scene", 0},
                      {"scenes", QJsonArray{QJsonObject{{"nodes", roots}}}},
                      {"nodes", nodes},
                      {"meshes", meshes},
                      {"materials", materials},
                      {"accessors", accessors},
                      {"bufferViews", views},
                      {"buffers", QJsonArray{QJsonObject{{"byteLength", bin.size()}}}}};
        if (!cameras.isEmpty())
            j.insert("cameras", cameras);
        // glTF wants an extension that appears in the file to be listed in extensionsUsed. The
        // light nodes point into this table by index.
        if (!lights.isEmpty()) {
            j.insert("extensionsUsed", QJsonArray{"KHR_lights_punctual"});
            j.insert("extensions", QJsonObject{{"KHR_lights_punctual", QJsonObject{{"lights", lights}}}});
        }
        QByteArray json = QJsonDocument(j).toJson(QJsonDocument::Compact);
        // Chunk lengths must be multiples of 4. Spaces keep the JSON parseable, so 101 bytes
        // become 104; the binary data is filled with zeros.
        while (json.size() % 4)
            json.append(' ');
        QByteArray data = bin;
        while (data.size() % 4)
            data.append('\0');
        QByteArray out;
        const auto word = [&out](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            out.append(b, 4);
        };
        out.append("glTF", 4);
        word(2);
        // The length of the whole file, so both chunks must be padded by now. With 1000 bytes of
        // JSON and one box of 648 bytes it is 12 + 8 + 1000 + 8 + 648 = 1676.
        word(quint32(12 + 8 + json.size() + 8 + data.size()));
        word(quint32(json.size()));
        word(0x4E4F534A);
        out.append(json);
        word(quint32(data.size()));
        word(0x004E4942);
        out.append(data);
        return out;
    }

private:
    QHash<QString, int> m_meshes;
    // Reuses a material by its exact colour string, so "#FFF" and "#fff" make two entries.
    int material(const QString &colour)
    {
        if (materialOf.contains(colour))
            return materialOf.value(colour);
        const QColor c(colour);
        materials.append(QJsonObject{{"name", QStringLiteral("paint_") + colour.mid(1)},
                                     {"pbrMetallicRoughness",
                                      QJsonObject{{"baseColorFactor", QJsonArray{c.redF(), c.greenF(), c.blueF(), 1.0}},
                                                  {"metallicFactor", 0.0},
                                                  {"roughnessFactor", 0.6}}}});
        materialOf.insert(colour, int(materials.size()) - 1);
        return int(materials.size()) - 1;
    }
    // Appends the bytes to bin and records where they lie. The offset is read after padding and
    // before appending, so it is the aligned start of the new data: with 6 bytes in bin, the view
    // starts at 8.
    int view(const QByteArray &bytes, int target)
    {
        while (bin.size() % 4)
            bin.append('\0');
        views.append(
            QJsonObject{{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}, {"target", target}});
        bin.append(bytes);
        return int(views.size()) - 1;
    }
    // Writes v as little-endian floats and returns the accessor's index. count is in elements, not
    // floats: 72 floats of VEC3 give 24. With bounds set, v must hold at least one whole element,
    // as the search starts from its first values.
    int floats(const std::vector<float> &v, int components, const QString &type, bool bounds)
    {
        QByteArray bytes;
        for (float f : v) {
            char b[4];
            qToLittleEndian(f, b);
            bytes.append(b, 4);
        }
        QJsonObject a{{"bufferView", view(bytes, 34962)},
                      {"componentType", 5126},
                      {"count", int(v.size()) / components},
                      {"type", type}};
        // glTF requires min and max on positions.
        if (bounds) {
            QJsonArray lo, hi;
            for (int c = 0; c < components; ++c) {
                float mn = v[size_t(c)], mx = v[size_t(c)];
                // Visits one component across the elements: for c = 1 of a VEC3 it reads v[1],
                // v[4], v[7], the y values.
                for (size_t i = size_t(c); i < v.size(); i += size_t(components)) {
                    mn = std::min(mn, v[i]);
                    mx = std::max(mx, v[i]);
                }
                lo.append(mn);
                hi.append(mx);
            }
            a.insert("min", lo);
            a.insert("max", hi);
        }
        accessors.append(a);
        return int(accessors.size()) - 1;
    }
    // Makes a mesh with a single primitive. pos, nor and a non-empty uv must describe the same
    // number of vertices; with an empty uv no texture coordinates are written. Indexes in idx
    // count from this mesh's own first vertex.
    int addMesh(const std::vector<float> &pos, const std::vector<float> &nor, const std::vector<float> &uv,
                const std::vector<quint16> &idx, int material)
    {
        QJsonObject attributes{{"POSITION", floats(pos, 3, "VEC3", true)}, {"NORMAL", floats(nor, 3, "VEC3", false)}};
        if (!uv.empty())
            attributes.insert("TEXCOORD_0", floats(uv, 2, "VEC2", false));
        QByteArray bytes;
        for (quint16 i : idx) {
            char b[2];
            qToLittleEndian(i, b);
            bytes.append(b, 2);
        }
        accessors.append(QJsonObject{{"bufferView", view(bytes, 34963)},
                                     {"componentType", 5123},
                                     {"count", int(idx.size())},
                                     {"type", "SCALAR"}});
        // The index accessor has to be the last one added here, since the primitive finds it as
        // size() - 1.
        meshes.append(QJsonObject{{"primitives",
                                   QJsonArray{QJsonObject{{"attributes", attributes},
                                                          {"indices", int(accessors.size()) - 1},
                                                          {"material", material}}}}});
        return int(meshes.size()) - 1;
    }
};

// The fallback covers only a missing word; a word that is not a number gives 0.
double num(const QStringList &w, int i, double fallback = 0)
{
    return i < w.size() ? w[i].toDouble() : fallback;
}

// Having nothing to write counts as success, which lets main call this at the first studio line,
// when there is no earlier studio. An existing file of the same name is replaced.
bool finish(Writer *w, const QString &name, const QString &folder)
{
    if (!w || name.isEmpty())
        return true;
    QFile out(QDir(folder).filePath(name + QStringLiteral(".glb")));
    if (!out.open(QIODevice::WriteOnly) || out.write(w->glb()) < 0) {
        std::fprintf(stderr, "makestudios: cannot write %s\n", qPrintable(out.fileName()));
        return false;
    }
    return true;
}

} // namespace

// Reads the descriptions line by line, with one Writer open at a time. A studio line saves the
// previous studio and starts a new one; the other lines add to the current one. The first bad line
// stops the run: studios already saved stay on disk, the current one is not written. Returns 2 for
// wrong usage, 1 for a failure and 0 for success.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makestudios DESCRIPTIONS OUTPUT_FOLDER\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "makestudios: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    std::unique_ptr<Writer> w;
    QString name;
    QTextStream text(&in);
    int lineNumber = 0;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so messages give the real position
        // in the file.
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("studio "))) {
            // Must run before name and w are replaced, as it saves the old studio under the old
            // name.
            if (!finish(w.get(), name, folder))
                return 1;
            name = line.mid(7).trimmed().remove(QLatin1Char('"'));
            w = std::make_unique<Writer>();
            continue;
        }
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString &what = words[0];
        if (!w) {
            std::fprintf(stderr, "makestudios: line %d before any studio\n", lineNumber);
            return 1;
        }
        // Words: name, colour, width, height, depth, x, y, z and an optional turn. The position is
        // the middle of the box's base. Optional words are not in the size check, because num
        // supplies 0 for them.
        if (what == QLatin1String("part") && words.size() >= 9) {
            w->roots.append(w->node(words[1], QVector3D(num(words, 6), num(words, 7), num(words, 8)), num(words, 9),
                                    QVector3D(num(words, 3), num(words, 4), num(words, 5)), w->boxMesh(words[2])));
        } else if (what == QLatin1String("screen") && words.size() >= 7) {
            // Words: name, width, height, x, y, z and an optional turn. The position is the
            // panel's centre, and its depth scale stays 1 because the mesh is flat.
            w->roots.append(w->node(QStringLiteral("JORV_Screen_") + words[1],
                                    QVector3D(num(words, 4), num(words, 5), num(words, 6)), num(words, 7),
                                    QVector3D(num(words, 2), num(words, 3), 1), w->screenMesh()));
        } else if (what == QLatin1String("desk") && words.size() >= 7) {
            // Words: colour, width, height, depth, x, z. The desk stands on the floor and takes no
            // turn.
            const double width = num(words, 2), height = num(words, 3), depth = num(words, 4);
            const QVector3D at(num(words, 5), 0, num(words, 6));
            // Boxes stand on their base, so starting 0.06 below the height puts the surface
            // exactly at it: for 0.75 the slab fills 0.69 to 0.75 and the front panel 0 to 0.69.
            const int top = w->node(QStringLiteral("Desk_Top"), QVector3D(0, height - 0.06, 0), 0,
                                    QVector3D(width, 0.06, depth), w->boxMesh(words[1]));
            const int front = w->node(QStringLiteral("Desk_Front"), QVector3D(0, 0, depth * 0.35), 0,
                                      QVector3D(width * 0.96, height - 0.06, depth * 0.2), w->boxMesh(words[1]));
            // Only the parent goes into roots. The two parts are placed relative to it, so moving
            // it moves the whole desk.
            w->roots.append(w->node(QStringLiteral("JORV_Desk"), at, 0, QVector3D(1, 1, 1), -1, {top, front}));
        } else if (what == QLatin1String("court") && words.size() >= 5) {
            // Words: name, colour, width, depth. A slab 0.02 thick, centred on the origin.
            w->roots.append(w->node(QStringLiteral("JORV_Court_") + words[1], QVector3D(0, 0, 0), 0,
                                    QVector3D(num(words, 3), 0.02, num(words, 4)), w->boxMesh(words[2])));
        } else if (what == QLatin1String("talent") && words.size() >= 4) {
            // An empty node: it marks a spot on the floor and a direction, with nothing to draw.
            w->roots.append(w->node(QStringLiteral("JORV_Talent_") + words[1],
                                    QVector3D(num(words, 2), 0, num(words, 3)), num(words, 4)));
        } else if (what == QLatin1String("camera") && words.size() >= 9) {
            const QVector3D eye(num(words, 2), num(words, 3), num(words, 4));
            const QVector3D target(num(words, 5), num(words, 6), num(words, 7));
            const QVector3D f = (target - eye).normalized();
            // A glTF camera looks along -Z, hence the minus signs. From (4, 1, 0) towards (0, 1,
            // 0), f is (-1, 0, 0) and yaw is atan2(1, 0) = 90 degrees, which turns -Z to -X. Pitch
            // is positive when looking up, and asin needs f at unit length.
            const float yaw = float(qRadiansToDegrees(std::atan2(-f.x(), -f.z())));
            const float pitch = float(qRadiansToDegrees(std::asin(f.y())));
            const QQuaternion q = QQuaternion::fromEulerAngles(pitch, yaw, 0);
            w->cameras.append(QJsonObject{{"type", "perspective"},
                                          {"perspective",
                                           QJsonObject{{"yfov", qDegreesToRadians(num(words, 8, 35))},
                                                       {"aspectRatio", 16.0 / 9.0},
                                                       {"znear", 0.05},
                                                       {"zfar", 200}}}});
            // Built by hand because node() has no camera field. Lines are split at spaces, so
            // names are written with underscores: "Wide_left" becomes "Wide left".
            QJsonObject n{{"name", QString(words[1]).replace(QLatin1Char('_'), QLatin1Char(' '))},
                          {"camera", int(w->cameras.size()) - 1},
                          {"translation", QJsonArray{eye.x(), eye.y(), eye.z()}},
                          {"rotation", QJsonArray{q.x(), q.y(), q.z(), q.scalar()}}};
            w->nodes.append(n);
            w->roots.append(int(w->nodes.size()) - 1);
        } else if (what == QLatin1String("light") && words.size() >= 5) {
            w->lights.append(
                QJsonObject{{"type", "point"}, {"intensity", num(words, 4)}, {"color", QJsonArray{1.0, 0.97, 0.92}}});
            // Names count from 1 but the reference counts from 0: Light_1 points to light 0.
            QJsonObject n{{"name", QStringLiteral("Light_%1").arg(w->lights.size())},
                          {"translation", QJsonArray{num(words, 1), num(words, 2), num(words, 3)}},
                          {"extensions",
                           QJsonObject{{"KHR_lights_punctual", QJsonObject{{"light", int(w->lights.size()) - 1}}}}}};
            w->nodes.append(n);
            w->roots.append(int(w->nodes.size()) - 1);
        } else {
            // Also reached when a known keyword has too few words.
            std::fprintf(stderr, "makestudios: line %d not understood: %s\n", lineNumber, qPrintable(line));
            return 1;
        }
    }
    // No studio line follows the last studio, so it is saved here.
    return finish(w.get(), name, folder) ? 0 : 1;
}
