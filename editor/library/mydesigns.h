#pragma once

#include "editor/graphics/designs/textdesign.h"

#include <QList>
#include <QString>

#include <optional>

namespace editor {

// My designs: the user's folder of text design files, kept in memory until
// something changes. The program makes one for its data folder and hands it
// out through its context; interface code only, so no lock.
class MyDesigns
{
public:
    explicit MyDesigns(const QString &folder);
    MyDesigns(const MyDesigns &) = delete;
    MyDesigns &operator=(const MyDesigns &) = delete;

    QString folder() const { return m_folder; }
    // Sorted by name; the id of each is its file's base name.
    QList<TextDesign> designs();
    // Raised by every change made through this object.
    int revision() const { return m_revision; }
    // A built-in design for an id with the built-in prefix, else one of the folder.
    std::optional<TextDesign> find(const QString &id);
    // Copies a design file into the folder under a cleaned unique name, or
    // finds a file of the same bytes already there.
    bool importFile(const QString &path, QString *id, QString *name, QString *why);
    // Writes the design at path, then imports that file.
    bool saveToMyDesigns(const TextDesign &design, const QString &path, QString *why);
    // Built-in and path-like ids are refused.
    void remove(const QString &id);

private:
    QStringList designFiles() const;

    const QString m_folder;
    std::optional<QList<TextDesign>> m_kept;
    int m_revision = 0;
};

} // namespace editor
