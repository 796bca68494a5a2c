#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

// The timeline commands by id. Each feature registers its own ids when it
// lands; running an id nobody registered does nothing.
class TimelineCommandTable
{
public:
    using Handler = std::function<void()>;

    // False (and the first handler kept) when the id is taken already.
    bool add(const QString &id, Handler handler);
    bool contains(const QString &id) const { return m_handlers.contains(id); }
    // False for an unknown id, which does nothing.
    bool run(const QString &id) const;
    // In registration order.
    const QStringList &ids() const { return m_order; }

private:
    QHash<QString, Handler> m_handlers;
    QStringList m_order;
};

} // namespace editor
