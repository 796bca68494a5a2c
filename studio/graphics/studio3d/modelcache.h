#pragma once

#include "studio/graphics/studio3d/model.h"

#include <QString>

#include <memory>

// The one way into studio models: a file is read once per modification time
// and its model shared, read-only, by every caller on any thread.
namespace Studio3D {

struct CachedModel
{
    qint64 modified = 0;
    std::shared_ptr<const Model> model;
};

// Empty on failure; why gets the reader's message only on a read that fails
// (a remembered failure returns empty quietly until the file changes).
std::shared_ptr<const Model> loadModel(const QString &path, QString *why);
// Drops the entry of exactly this path, so a file rewritten with the same
// modification time is read anew; holders keep their models.
void forgetModel(const QString &path);

} // namespace Studio3D
