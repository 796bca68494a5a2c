#pragma once

#include <QByteArray>
#include <QString>

namespace editor {

// File names made from ids (packs, maps, catalogue entries, parts): only
// [A-Za-z0-9._-], ":" becomes "-", no leading dot, at most 100 characters;
// empty when nothing usable is left.
QString safeFileName(const QString &id);
// The same name with a short hash of the whole id, for when the plain one is
// taken by another id.
QString hashedFileName(const QString &id);

// The absolute path of `name` directly inside `folder` when it really lies
// there (no separators, no link leading out); empty otherwise.
QString pathInside(const QString &folder, const QString &name);

// Writes through a save file, so a reader never sees half a file.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *why);

} // namespace editor
