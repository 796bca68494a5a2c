#pragma once

#include "studio/graphics/studio3d/model.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QString>

#include <memory>
#include <vector>

// The glTF 2.0 / GLB reader behind the model cache. Every size, count, offset
// and index in the file is treated as hostile: reads are bounded by the data
// actually there, files are taken only from inside the model's folder, and a
// looping node tree refuses the file.
namespace Studio3D {

// Limits that keep a hostile file from exhausting memory or time.
inline constexpr qint64 kMaxModelFileBytes = 512ll * 1024 * 1024;
inline constexpr qint64 kMaxBufferFileBytes = 512ll * 1024 * 1024;
inline constexpr qint64 kMaxImageFileBytes = 64ll * 1024 * 1024;
inline constexpr qint64 kMaxAccessorValues = 32ll * 1024 * 1024;
inline constexpr int kMaxTextureSide = 4096;
inline constexpr int kMaxNodeDepth = 64;
inline constexpr qint64 kMaxNodeVisits = 200000;
// Index groups looked at, kept or dropped.
inline constexpr qint64 kMaxTriangles = 4000000;
inline constexpr qint64 kMaxPrimitives = 1000000;

struct GltfSource
{
    QJsonObject json;
    QByteArray bin;
    QString folder;
    // External buffer files, read once per read rather than once per view.
    mutable QHash<int, QByteArray> buffers;
};

// The file named by a glTF "uri" (percent-decoded), when it is a regular file
// inside folder no larger than maxBytes; empty otherwise. "data:" URIs are not
// decoded.
QString fileInFolder(const QString &folder, const QString &uri, qint64 maxBytes);

QByteArray bufferViewData(const GltfSource &source, qint64 index);
// Values of an accessor, element after element; only the elements its data
// really holds (so a claimed count never sizes the result on its own).
std::vector<float> readAccessor(const GltfSource &source, qint64 index, int *components);
QMatrix4x4 nodeMatrix(const QJsonObject &node);
QVector3D vec3FromJson(const QJsonArray &array, const QVector3D &fallback);

std::shared_ptr<Model> read(const QString &path, QString *why);

// Derived facts the file does not state (desk screens, talent order, light
// units, floor, bounds, a camera when none); false when nothing can be shown.
bool finishModel(Model &model, QString *why);

} // namespace Studio3D
