/*
 * Collects glTF parts in two stores that grow together, the JSON tree and the binary buffer. Each
 * adding method returns the index of its new entry, which the next call takes: bytes become a
 * view, a view an accessor, accessors a mesh, a mesh a node, and nodes the roots of the scene. The
 * "buffers" entry is written only on output, so its length fits whatever was added before.
 */
#pragma once

// Builds glTF / GLB files in memory for the 3D studio tests.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>

#include <vector>

class GltfFixture
{
public:
    QJsonObject json{{"asset", QJsonObject{{"version", "2.0"}}}};
    QByteArray bin;

    // Qt's JSON values are copies, so the list is taken out, extended and put back. A missing key
    // gives an empty list, and its first entry gets index 0.
    int append(const QString &key, const QJsonValue &value)
    {
        QJsonArray list = json.value(key).toArray();
        list.append(value);
        json.insert(key, list);
        return int(list.size()) - 1;
    }
    int view(const QByteArray &bytes, int stride = 0)
    {
        // Padding comes before the offset is taken, so every view starts on a multiple of 4. After
        // 3 bytes one zero is added and the next view starts at 4.
        while (bin.size() % 4)
            bin.append('\0');
        QJsonObject v{{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}};
        if (stride)
            v.insert("byteStride", stride);
        bin.append(bytes);
        return append("bufferViews", v);
    }
    // The count is not compared with the view, so a test can claim more data than there is. The
    // four keys set here replace the same keys in extra; others such as "normalized" or
    // "byteOffset" pass through.
    int accessor(int viewIndex, int componentType, qint64 count, const QString &type, QJsonObject extra = {})
    {
        extra.insert("bufferView", viewIndex);
        extra.insert("componentType", componentType);
        extra.insert("count", double(count));
        extra.insert("type", type);
        return append("accessors", extra);
    }
    int floats(const std::vector<float> &values, const QString &type, int components)
    {
        QByteArray bytes;
        for (float f : values) {
            char b[4];
            qToLittleEndian(f, b);
            bytes.append(b, 4);
        }
        // The count is in elements, not floats: 24 floats with 3 components make 8 vertices.
        return accessor(view(bytes), 5126, qint64(values.size()) / components, type);
    }
    int indices(const std::vector<quint16> &values)
    {
        QByteArray bytes;
        for (quint16 i : values) {
            char b[2];
            qToLittleEndian(i, b);
            bytes.append(b, 2);
        }
        return accessor(view(bytes), 5123, qint64(values.size()), "SCALAR");
    }
    int mesh(const QJsonObject &attributes, int indicesAccessor = -1, int material = -1)
    {
        QJsonObject primitive{{"attributes", attributes}};
        // 0 is a valid index, so only a negative number leaves the key out.
        if (indicesAccessor >= 0)
            primitive.insert("indices", indicesAccessor);
        if (material >= 0)
            primitive.insert("material", material);
        return append("meshes", QJsonObject{{"primitives", QJsonArray{primitive}}});
    }
    int node(const QJsonObject &n) { return append("nodes", n); }
    // Replaces the scene set before. Nodes not reached from the new roots stay in the file but
    // belong to no scene.
    void roots(const QJsonArray &nodes)
    {
        json.insert("scenes", QJsonArray{QJsonObject{{"nodes", nodes}}});
        json.insert("scene", 0);
    }

    static QByteArray chunk(quint32 type, QByteArray data, char pad)
    {
        // The padding counts in the chunk's length: 5 bytes of data are stored as 8. JSON is
        // padded with spaces, which keeps it valid text.
        while (data.size() % 4)
            data.append(pad);
        char head[8];
        qToLittleEndian(quint32(data.size()), head);
        qToLittleEndian(type, head + 4);
        return QByteArray(head, 8) + data;
    }
    // The chunk types are the letters "JSON" and "BIN" plus a zero byte, read as little-endian
    // numbers.
    static constexpr quint32 kJson = 0x4E4F534A;
    static constexpr quint32 kBin = 0x004E4942;
    static QByteArray container(const QByteArray &chunks)
    {
        char head[12];
        std::memcpy(head, "glTF", 4);
        qToLittleEndian(quint32(2), head + 4);
        // The total includes the 12 bytes of this head.
        qToLittleEndian(quint32(12 + chunks.size()), head + 8);
        return QByteArray(head, 12) + chunks;
    }
    QByteArray jsonChunk() const
    {
        QJsonObject j = json;
        // A buffer without a uri stands for the BIN chunk. Its length is that of the data before
        // padding.
        j.insert("buffers", QJsonArray{QJsonObject{{"byteLength", bin.size()}}});
        return chunk(kJson, QJsonDocument(j).toJson(QJsonDocument::Compact), ' ');
    }
    QByteArray binChunk() const { return chunk(kBin, bin, '\0'); }
    QByteArray glb() const { return container(jsonChunk() + binChunk()); }
    // The JSON form, its buffer in a file named by uri beside it.
    QByteArray gltf(const QString &uri) const
    {
        QJsonObject j = json;
        j.insert("buffers", QJsonArray{QJsonObject{{"uri", uri}, {"byteLength", bin.size()}}});
        return QJsonDocument(j).toJson();
    }

    // A unit cube around the origin as one mesh node without normals.
    static GltfFixture cube(const QString &name = QStringLiteral("Cube"))
    {
        GltfFixture f;
        const int pos = f.floats({-0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f,
                                  -0.5f, -0.5f, 0.5f,  0.5f, -0.5f, 0.5f,  0.5f, 0.5f, 0.5f,  -0.5f, 0.5f, 0.5f},
                                 "VEC3", 3);
        // Corners 0 to 3 lie at z = -0.5 and 4 to 7 at z = 0.5. The 36 indices make 12 triangles,
        // each counter-clockwise seen from outside, so normals worked out from the winding point
        // outwards.
        const int idx = f.indices({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                   3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
        const int material = f.append("materials",
                                      QJsonObject{{"name", "Red"},
                                                  {"pbrMetallicRoughness",
                                                   QJsonObject{{"baseColorFactor", QJsonArray{1.0, 0.0, 0.0, 0.5}}}},
                                                  {"emissiveFactor", QJsonArray{0.0, 0.0, 1.0}},
                                                  {"extensions", QJsonObject{{"KHR_materials_unlit", QJsonObject()}}}});
        const int mesh = f.mesh(QJsonObject{{"POSITION", pos}}, idx, material);
        f.roots(QJsonArray{f.node(QJsonObject{{"name", name}, {"mesh", mesh}})});
        return f;
    }
};
