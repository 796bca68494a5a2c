#pragma once

#include "editor/library/effectpack.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

namespace editor {

// My effects: the user's pack folder and what was read from it, by file
// stamp. The program makes one for its data folder and hands it out through
// its context; every owner handed the same folder shares one reader, so a
// pack kept by one is listed by the others at once.
class MyEffects
{
public:
    // The reader of a folder (made on first use); an empty folder lists nothing.
    static std::shared_ptr<MyEffects> at(const QString &folder);

    explicit MyEffects(const QString &folder);
    MyEffects(const MyEffects &) = delete;
    MyEffects &operator=(const MyEffects &) = delete;

    QString folder() const;
    // The packs by file name, read again when the folder changed; summaries
    // only (EffectPack::summary), so a folder of large packs costs little.
    QList<EffectPack> installed();
    // Raised whenever the folder is found changed.
    int revision();
    // Deletes the file of a pack installed() lists; built-in and empty ids
    // and an empty folder are refused silently.
    void remove(const QString &id);
    // A built-in pack, else an installed one read whole from its file.
    std::optional<EffectPack> find(const QString &id);
    // Keeps the bytes of the pack with this id, just written to path, in the
    // folder as well (nothing when path is already its file there).
    bool keep(const QString &id, const QString &path, const QByteArray &bytes, QString *why);
    // Reads the folder again at the next look.
    void forget();

private:
    struct Entry
    {
        qint64 size = -1;
        qint64 modified = 0;
        std::optional<EffectPack> pack; // its summary
    };
    void refresh();

    mutable QMutex m_mutex;
    const QString m_folder;
    QByteArray m_stamp;
    QHash<QString, Entry> m_cache;
    QList<EffectPack> m_packs;
    int m_revision = 0;
};

} // namespace editor
