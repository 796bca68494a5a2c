#pragma once

#include "studio/model/scene.h"

#include <QObject>
#include <QSet>

#include <functional>

class Database;
class QTimer;

// Holds back the database writes of a burst of source edits (key slider
// steps, Position digits) and stores them kDelayMs after the last edit, all in
// one transaction. The owner hands the edit to the engine itself, at once;
// only the write waits. What is written is the source as it is when the burst
// ends, read through `current`, so a later direct write is never undone.
class SourcesEditStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;
    // The source with that id as the owner holds it now; null when gone.
    using Lookup = std::function<const Source *(qint64 id)>;

    SourcesEditStore(Database *database, Lookup current, QObject *parent = nullptr);

    // Marks the source for the next write and restarts the delay.
    void edited(qint64 id);
    bool pending() const { return !m_ids.isEmpty(); }
    // Writes what is pending now; the owner calls it before it reads the
    // database again or closes.
    void flush();

private:
    Database *m_database = nullptr;
    Lookup m_current;
    QSet<qint64> m_ids;
    QTimer *m_timer = nullptr;
};
