#pragma once

// The transitions the user saved under names of their own, kept in one JSON
// file ("transitions.json" in the editor's data folder). The program makes
// one store and hands it out through its context.

#include "editor/effects/transitioncatalogue.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <optional>

namespace editor {

class MyTransitionsStore
{
public:
    // Limits on what is read and written; a larger file is set aside unread.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxEntries = 1000;

    // The full path of the file; the list is read again on next use.
    void setFile(const QString &path);
    QString file() const;

    // Read from the file on first use. A file that cannot be read or parsed is
    // renamed to path + ".bad" and named by error(), so no save replaces it.
    QList<TransitionEntry> entries();
    // Raised by one on every change of the path or of the list.
    qint64 revision() const { return m_revision.load(); }
    // What went wrong when the file was last read; empty when it read well.
    QString error() const;

    bool add(const QString &name, const Transition &transition, QString *why = nullptr);
    bool remove(const QString &id, QString *why = nullptr);
    // A new name for one's own transition; false when there is no such entry.
    bool rename(const QString &id, const QString &name, QString *why = nullptr);
    // Writes the list and makes it the list in memory (also when the write fails).
    bool save(const QList<TransitionEntry> &list, QString *why = nullptr);

private:
    QList<TransitionEntry> entriesLocked();
    bool saveLocked(QList<TransitionEntry> list, QString *why);

    mutable QMutex m_mutex;
    QString m_path;
    std::optional<QList<TransitionEntry>> m_list;
    QString m_error;
    bool m_keepFile = false; // the file could not be set aside: never overwrite it
    std::atomic<qint64> m_revision {0};
};

namespace Transitions {

// The transition used when none is chosen.
QString defaultId();

} // namespace Transitions

} // namespace editor
