/*
 * Keeps the handlers in a hash for lookup by id and the ids in a list, since a hash has no
 * registration order.
 */
#include "editor/ui/commands/timelinecommandtable.h"

namespace editor {

bool TimelineCommandTable::add(const QString &id, Handler handler)
{
    // Checked before either container changes, so both hold the same ids.
    if (id.isEmpty() || !handler || m_handlers.contains(id))
        return false;
    m_handlers.insert(id, std::move(handler));
    m_order.append(id);
    return true;
}

bool TimelineCommandTable::run(const QString &id) const
{
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.constEnd())
        return false;
    // A copy: a handler may register further ids.
    const Handler handler = it.value();
    handler();
    return true;
}

} // namespace editor
