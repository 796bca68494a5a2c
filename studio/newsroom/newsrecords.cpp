/*
 * Makes record ids and keeps a story's bounded history, oldest version first, without repeating
 * unchanged words.
 */
#include "studio/newsroom/newsrecords.h"

#include <QUuid>

namespace News {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

void Story::recordVersion(const QString &author, qint64 now)
{
    if (!versions.isEmpty()) {
        Version &last = versions.last();
        if (last.by == author && now - last.at < kVersionMergeMs && last.status == status) {
            // Moving the time forward lets a steady run of edits stay one version, however long it
            // lasts in all.
            last.at = now;
            last.slug = slug;
            last.script = script;
            return;
        }
        if (last.slug == slug && last.script == script && last.status == status)
            return;
    }
    versions.append({now, author, slug, script, status});
    while (versions.size() > kMaxVersions)
        versions.removeFirst();
}

} // namespace News
