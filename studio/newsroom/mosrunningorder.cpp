// What running-order messages do to the newsroom's rundowns and stories.
#include "studio/newsroom/mosserver.h"

#include "studio/newsroom/newsroom.h"

#include <QDateTime>
#include <QSet>

namespace {

// The first story with this MOS id, or -1. An empty id matches nothing, otherwise it would hit
// stories that have no MOS id.
int indexOfMosStory(const QList<News::Story> &stories, const QString &id)
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < stories.size(); ++i)
        if (stories[i].mosStory == id)
            return i;
    return -1;
}

// Blank ids stay in the list as empty strings, because callers tell the ids apart by position.
QStringList idTexts(const QList<const MosElement *> &elements)
{
    QStringList ids;
    for (const MosElement *e : elements)
        ids.append(e->text().trimmed());
    return ids;
}

// Missing or unreadable text counts as 0, which fillStory treats as "not given".
double number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

// Stories that came as copies of one the rundown holds get an identity of
// their own, so no two stories of a show share one.
void giveOwnIds(QList<News::Story> *stories, qint64 now)
{
    // The first story with an id keeps it and later ones are renamed. It happens when one message
    // lists the same storyID twice and both are filled from the same held story.
    QSet<QString> seen;
    for (News::Story &s : *stories) {
        if (seen.contains(s.id)) {
            s.id = News::newId();
            s.created = now;
        }
        seen.insert(s.id);
    }
}

} // namespace

// When several rundowns carry the key, the last one wins. The result points into the newsroom's
// own list, so do not keep it across adding or removing rundowns.
News::Rundown *MosServer::lastRundownWithKey(const QString &key)
{
    News::Rundown *found = nullptr;
    for (News::Rundown &r : m_newsroom->rundowns())
        if (r.mos == key)
            found = &r;
    return found;
}

// Gives whole seconds: "01:02:30" is 3600 + 120 + 30 = 3750, and a plain "90.7" is 90. Text that
// is neither form gives 0.
int MosServer::parseMosDuration(const QString &text)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() >= 3)
        return parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
    return int(number(t));
}

// Makes one script line per paragraph and one per story item, passing over other children such as
// the white space between them. Presenter instructions go in brackets: "<p>Hello <pi>smile</pi>
// all</p>" becomes "Hello [smile] all".
QString MosServer::storyBodyText(const MosElement &body)
{
    QStringList lines;
    for (const MosElement &c : body.children) {
        if (c.name == QLatin1String("p")) {
            QString line;
            for (const MosElement &part : c.children) {
                if (part.isText())
                    line += part.value;
                else if (part.name == QLatin1String("pi") || part.name == QLatin1String("pp"))
                    line += QLatin1Char('[') + part.text().simplified() + QLatin1Char(']');
                else
                    line += part.text();
            }
            // Line breaks inside a paragraph collapse to single spaces, so a paragraph stays one
            // line.
            lines.append(line.simplified());
        } else if (c.name == QLatin1String("storyItem")) {
            QString label = c.childText(QStringLiteral("itemSlug"));
            if (label.isEmpty())
                label = c.childText(QStringLiteral("objSlug"));
            if (label.isEmpty())
                label = QStringLiteral("ITEM");
            lines.append(QLatin1Char('[') + label + QLatin1Char(']'));
        }
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Lays a story element over a story that is either new or a copy of a held one. Notes and script
// survive when the message brings nothing for them; slug, video length, status and approver are
// overwritten each time.
void MosServer::fillStory(News::Story *story, const MosElement &element, const QString &ncsId)
{
    const qint64 now = nowMs();
    // An empty id marks a new story; a held one keeps its id and creation time.
    if (story->id.isEmpty()) {
        story->id = Newsroom::newId();
        story->created = now;
    }
    const QString storyId = element.childText(QStringLiteral("storyID"));
    story->mosStory = storyId;
    const QString slug = element.childText(QStringLiteral("storySlug"));
    const QString num = element.childText(QStringLiteral("storyNum"));
    // Number "A3" with slug "Fire" gives "A3 Fire". Without a slug the storyID stands in and the
    // number is not used.
    story->slug = slug.isEmpty() ? storyId : num.isEmpty() ? slug : num + QLatin1Char(' ') + slug;
    qint64 videoMs = 0;
    QStringList labels;
    for (const MosElement *item : element.childrenNamed(QStringLiteral("item"))) {
        const double timeBase = number(item->childText(QStringLiteral("objTB")));
        // objTB is the number of duration units per second: 250 units at 25 add 10000 ms. An
        // edited duration above 0 goes before the object's own, and an item without a time base
        // adds no length.
        if (timeBase > 0) {
            const double edited = number(item->childText(QStringLiteral("itemEdDur")));
            const double length = edited > 0 ? edited : number(item->childText(QStringLiteral("objDur")));
            videoMs += qint64(length * 1000.0 / timeBase);
        }
        QString label = item->childText(QStringLiteral("itemSlug"));
        if (label.isEmpty())
            label = item->childText(QStringLiteral("objSlug"));
        if (!label.isEmpty())
            labels.append(label);
    }
    story->videoMs = videoMs;
    // Only a reader turns into a sot; any other kind is left alone, and losing the video later
    // does not turn it back.
    if (videoMs > 0 && story->kind == QLatin1String("reader"))
        story->kind = QStringLiteral("sot");
    if (!labels.isEmpty())
        story->notes = tr("Items from %1: %2").arg(ncsId, labels.join(QStringLiteral(", ")));
    // A message without a storyBody keeps the script, while an empty storyBody clears it.
    if (const MosElement *body = element.child(QStringLiteral("storyBody")))
        story->script = storyBodyText(*body);
    story->status = QStringLiteral("approved");
    story->approvedBy = ncsId;
    story->modified = now;
    story->modifiedBy = ncsId;
}

// Works on copies and leaves the rundown untouched. The copies keep the ids of the stories they
// came from, so the caller must part duplicates after placing them.
QList<News::Story> MosServer::storiesFromMos(const QList<const MosElement *> &elements, const News::Rundown &rundown,
                                             const QString &ncsId)
{
    QList<News::Story> stories;
    for (const MosElement *e : elements) {
        const int at = indexOfMosStory(rundown.stories, e->childText(QStringLiteral("storyID")));
        News::Story s = at >= 0 ? rundown.stories[at] : News::Story();
        fillStory(&s, *e, ncsId);
        stories.append(s);
    }
    return stories;
}

// A missing or unreadable start leaves the start time as it was. The day falls back to today only
// if asked for and not yet set, so a rundown that has a day keeps it.
void MosServer::readEdStart(News::Rundown *rundown, const MosElement &message, bool todayWhenMissing)
{
    const QDateTime start = QDateTime::fromString(message.childText(QStringLiteral("roEdStart")), Qt::ISODate);
    if (start.isValid()) {
        rundown->day = start.date();
        rundown->start = start.time();
    } else if (todayWhenMissing && rundown->day.isNull()) {
        rundown->day = QDateTime::fromMSecsSinceEpoch(nowMs()).date();
    }
}

QString MosServer::createRunningOrder(const QString &name, const MosElement &message, const QString &ncsId,
                                      const QString &roId, const QString &key, const QString &peer)
{
    News::Rundown *existing = lastRundownWithKey(key);
    if (existing && name == QLatin1String("roCreate"))
        addLog(peer, name, tr("%1 is here already; replaced").arg(roId), true);
    News::Rundown fresh;
    // A known running order is updated in place, so whatever the message does not set stays; a new
    // one is filled aside and appended when complete.
    News::Rundown *target = existing ? existing : &fresh;
    target->mos = key;
    const QString slug = message.childText(QStringLiteral("roSlug"));
    target->name = slug.isEmpty() ? roId : slug;
    readEdStart(target, message, true);
    // Seconds, at least 60: "00:00:30" is stored as 60. Without roEdDur the length stays.
    if (const QString dur = message.childText(QStringLiteral("roEdDur")); !dur.isEmpty())
        target->length = std::max(60, parseMosDuration(dur));
    QList<News::Story> stories;
    for (const MosElement *e : message.childrenNamed(QStringLiteral("story"))) {
        const QString id = e->childText(QStringLiteral("storyID"));
        News::Story s;
        // There is no break, so among held stories with the same MOS id the last one is taken. The
        // held list must stay intact until the loop over the message ends.
        for (const News::Story &old : target->stories)
            if (!id.isEmpty() && old.mosStory == id)
                s = old;
        fillStory(&s, *e, ncsId);
        stories.append(s);
    }
    giveOwnIds(&stories, nowMs());
    // The message is the full list: held stories it does not mention are gone after this, and the
    // order is the message's.
    target->stories = stories;
    if (!existing) {
        fresh.id = Newsroom::newId();
        m_newsroom->rundowns().append(fresh);
        // The list holds its own copy of fresh, so target moves on to the stored one.
        target = &m_newsroom->rundowns().last();
    }
    const QString detail = tr("%1: %2 stories").arg(target->name).arg(target->stories.size());
    m_newsroom->touch();
    addLog(peer, name, detail, true);
    return QStringLiteral("OK");
}

// Works in two steps. The message name is first translated into an operation, a target story, ids
// and story elements; the second half then carries out the operation without looking at the name.
// On false, error holds the reason and the stories are unchanged.
bool MosServer::applyStoryOperation(const QString &name, const MosElement &message, const QString &key,
                                    const QString &ncsId, QString *error)
{
    News::Rundown *rundown = lastRundownWithKey(key);
    if (!rundown) {
        *error = QStringLiteral("Unknown roID");
        return false;
    }
    QString operation;
    QString target;
    QStringList ids;
    QList<const MosElement *> elements;
    const QStringList direct = idTexts(message.childrenNamed(QStringLiteral("storyID")));
    if (name == QLatin1String("roStoryAppend")) {
        // With the target left empty, INSERT puts the stories at the end.
        operation = QStringLiteral("INSERT");
        elements = message.childrenNamed(QStringLiteral("story"));
    } else if (name == QLatin1String("roStoryInsert") || name == QLatin1String("roStoryReplace")) {
        operation = name == QLatin1String("roStoryInsert") ? QStringLiteral("INSERT") : QStringLiteral("REPLACE");
        // A missing storyID gives an empty target: an insert then appends, while a replace is
        // refused as unknown.
        target = direct.value(0);
        elements = message.childrenNamed(QStringLiteral("story"));
    } else if (name == QLatin1String("roStoryMove")) {
        operation = QStringLiteral("MOVE");
        // The first storyID is the story to move, the second the one it goes in front of.
        ids = direct.mid(0, 1);
        target = direct.value(1);
    } else if (name == QLatin1String("roStorySwap")) {
        operation = QStringLiteral("SWAP");
        ids = direct;
    } else if (name == QLatin1String("roStoryDelete")) {
        operation = QStringLiteral("DELETE");
        ids = direct;
    } else {
        // Any other message name spells out its operation in an attribute, in either case, with
        // the target and the sources in elements of their own.
        operation = message.attributes.value(QStringLiteral("operation")).toUpper();
        const MosElement *elementTarget = message.child(QStringLiteral("element_target"));
        const MosElement *source = message.child(QStringLiteral("element_source"));
        if (elementTarget)
            target = elementTarget->childText(QStringLiteral("storyID"));
        if (source) {
            ids = idTexts(source->childrenNamed(QStringLiteral("storyID")));
            elements = source->childrenNamed(QStringLiteral("story"));
        }
        // Items inside a story are not kept apart here: accepted, nothing changes.
        if ((elementTarget && elementTarget->child(QStringLiteral("itemID")))
            || (source && (source->child(QStringLiteral("item")) || source->child(QStringLiteral("itemID"))))) {
            m_newsroom->touch();
            return true;
        }
    }

    QList<News::Story> &stories = rundown->stories;
    bool applied = true;
    if (operation == QLatin1String("INSERT") || operation == QLatin1String("REPLACE")) {
        const bool insert = operation == QLatin1String("INSERT");
        const int at = insert && target.isEmpty() ? int(stories.size()) : indexOfMosStory(stories, target);
        if (at < 0) {
            *error = QStringLiteral("Unknown storyID");
            applied = false;
        } else {
            // Must be read before the target is removed, so that a replacement with the same
            // storyID can still take over its id, notes and script.
            const QList<News::Story> fresh = storiesFromMos(elements, *rundown, ncsId);
            if (!insert)
                stories.removeAt(at);
            // Counting up from the position keeps the message's order: three stories at 2 land at
            // 2, 3 and 4.
            for (int i = 0; i < fresh.size(); ++i)
                stories.insert(at + i, fresh[i]);
            // The stories that were there keep their identity; copies among the new ones get their own.
            QSet<QString> held;
            // The ids of the untouched stories are collected first. giveOwnIds would not do here:
            // a copy inserted ahead of its original would keep the id and the original would lose
            // it.
            for (int i = 0; i < stories.size(); ++i)
                if (i < at || i >= at + fresh.size())
                    held.insert(stories[i].id);
            for (int i = at; i < at + fresh.size(); ++i) {
                if (held.contains(stories[i].id)) {
                    stories[i].id = News::newId();
                    stories[i].created = nowMs();
                }
                held.insert(stories[i].id);
            }
        }
    } else if (operation == QLatin1String("MOVE")) {
        QList<News::Story> taken;
        // Each id is looked up afresh, since every removal shifts the positions behind it. Unknown
        // ids are passed over.
        for (const QString &id : ids) {
            const int at = indexOfMosStory(stories, id);
            if (at >= 0)
                taken.append(stories.takeAt(at));
        }
        // Looked up after the removal, so the position fits the shortened list: moving A before D
        // in A B C D leaves B C D, finds D at 2 and gives B C A D. An empty or unknown target, or
        // one that was itself moved, means the end.
        int at = target.isEmpty() ? -1 : indexOfMosStory(stories, target);
        if (at < 0)
            at = int(stories.size());
        for (int i = 0; i < taken.size(); ++i)
            stories.insert(at + i, taken[i]);
    } else if (operation == QLatin1String("SWAP")) {
        // A missing id reads as empty and gives -1, so a swap needs two known stories; ids beyond
        // the second are ignored.
        const int a = indexOfMosStory(stories, ids.value(0));
        const int b = indexOfMosStory(stories, ids.value(1));
        if (a < 0 || b < 0) {
            *error = QStringLiteral("Unknown storyID");
            applied = false;
        } else {
            stories.swapItemsAt(a, b);
        }
    } else if (operation == QLatin1String("DELETE")) {
        // Ids that are not in the rundown are passed over, and the delete still counts as applied.
        for (const QString &id : ids)
            if (const int at = indexOfMosStory(stories, id); at >= 0)
                stories.removeAt(at);
    } else {
        *error = QStringLiteral("Unknown operation");
        applied = false;
    }
    m_newsroom->touch();
    return applied;
}
