/*
 * Keeps one ordered table of pointers to tool window descriptions, filled by add() and provide()
 * through publish(). Lookups hand out these pointers directly, so a description never changes or
 * moves once published; a replacement is a new object in the old one's slot.
 */
#include "studio/ui/workspace/toolwindowregistry.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

// Descriptions are never freed: a caller may hold one replaced since.
std::vector<std::unique_ptr<const ToolWindowInfo>> &keptInfos()
{
    // Made on first use and never destroyed, so registering works during static initialisation and
    // pointers stay valid until the process ends.
    static auto *infos = new std::vector<std::unique_ptr<const ToolWindowInfo>>;
    return *infos;
}

QList<const ToolWindowInfo *> &table()
{
    static auto *ordered = new QList<const ToolWindowInfo *>;
    return *ordered;
}

void publish(const ToolWindowInfo &info, bool replace)
{
    QList<const ToolWindowInfo *> &ordered = table();
    qsizetype at = -1;
    for (qsizetype i = 0; i < ordered.size() && at < 0; ++i)
        if (ordered.at(i)->name == info.name)
            at = i;
    // With A, B, C registered, add(B) swaps the pointer at index 1 and keeps the order, while
    // provide(B) ends here and changes nothing.
    if (at >= 0 && !replace)
        return;
    keptInfos().push_back(std::make_unique<const ToolWindowInfo>(info));
    const ToolWindowInfo *added = keptInfos().back().get();
    if (at >= 0)
        ordered[at] = added;
    else
        ordered.append(added);
}

} // namespace

QString toolWindowText(const char *text)
{
    return QCoreApplication::translate("ToolWindow", text);
}

QString ToolWindowInfo::displayTitle() const
{
    return toolWindowText(title);
}

void ToolWindows::add(const ToolWindowInfo &info)
{
    publish(info, true);
}

void ToolWindows::provide(const ToolWindowInfo &info)
{
    publish(info, false);
}

const ToolWindowInfo *ToolWindows::byName(const QString &name)
{
    for (const ToolWindowInfo *info : std::as_const(table()))
        if (info->name == name)
            return info;
    return nullptr;
}

QList<const ToolWindowInfo *> ToolWindows::all()
{
    return table();
}
