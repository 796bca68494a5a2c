/*
 * Edited ids gather in a set, so repeated edits of one source cost one row write; a restarted
 * single-shot timer or a direct call to flush empties it.
 */
#include "studio/ui/scenes/sourceseditstore.h"

#include "studio/app/database.h"

#include <QSqlDatabase>
#include <QTimer>

SourcesEditStore::SourcesEditStore(Database *database, Lookup current, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_current(std::move(current)),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &SourcesEditStore::flush);
}

void SourcesEditStore::edited(qint64 id)
{
    m_ids.insert(id);
    m_timer->start();
}

void SourcesEditStore::flush()
{
    m_timer->stop();
    if (m_ids.isEmpty() || !m_database || !m_database->isOpen()) {
        m_ids.clear();
        return;
    }
    // Emptied before the lookups and writes, so an id marked while they run waits for the next
    // flush.
    const QSet<qint64> ids = std::exchange(m_ids, {});
    QSqlDatabase connection = m_database->connection();
    // If no transaction starts, the updates still run, without a shared commit.
    const bool transaction = connection.transaction();
    for (qint64 id : ids)
        if (const Source *source = m_current ? m_current(id) : nullptr)
            m_database->updateSource(*source);
    if (transaction)
        connection.commit();
}
