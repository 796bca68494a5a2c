#pragma once

#include "editor/library/textdesign.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace editor {

// My designs: the user's folder of text design files and what was read from
// it, by file stamp. The program makes one for its data folder and hands it
// out through its context.
class MyDesigns
{
public:
    // Ids of designs read from the folder: this prefix and the file name.
    static constexpr char kIdPrefix[] = "my:";

    explicit MyDesigns(const QString &folder);
    MyDesigns(const MyDesigns &) = delete;
    MyDesigns &operator=(const MyDesigns &) = delete;

    QString folder() const { return m_folder; }
    // The designs by file name, read again when the folder changed.
    QList<TextDesign> designs();
    // Raised whenever the folder is found changed.
    int revision();
    // A built-in design for an id with the built-in prefix, else one of the folder.
    std::optional<TextDesign> find(const QString &id);
    // Copies a design file into the folder under a cleaned name of its own;
    // a file of the same bytes already there is kept as it is.
    bool importFile(const QString &path, QString *why);
    // Writes the design (without its id) at path, then keeps that file in the folder.
    bool saveToMyDesigns(const TextDesign &design, const QString &path, QString *why);

private:
    struct Entry
    {
        qint64 size = -1;
        qint64 modified = 0;
        std::optional<TextDesign> design;
    };
    void refresh();
    bool keep(const QString &fileName, const QByteArray &bytes, bool replace, QString *why);

    QMutex m_mutex;
    const QString m_folder;
    QByteArray m_stamp;
    QHash<QString, Entry> m_cache;
    QList<TextDesign> m_designs;
    int m_revision = 0;
};

} // namespace editor
