// The journalists' side of the newsroom: the "nr." actions of their page and
// the state it shows.
#include "studio/newsroom/newsroom.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// The same 120 stands in the slug entry of kSavedFields, so a slug is cut alike whether it arrives
// with "nr.new" or "nr.save". Change the two together.
constexpr int kSlugMax = 120;
// Equal to Newsroom::kMaxUpdateLength in the header; a longer line from the page is cut, not
// refused.
constexpr int kUpdateMax = 400;
// remoteState sends this many of the newest update lines of each story; the story itself keeps the
// rest.
constexpr int kStateUpdates = 12;

// The saved fields a page may send, with how much of each is kept.
struct SavedField
{
    const char *key;
    int max;
    // A pointer to member lets one loop read and write any of these strings, and lets "nr.save"
    // ask which field it is at by comparing pointers.
    QString News::Story::*field;
};
// Drives both passes of "nr.save"; a key not listed here is ignored by that action. The keys are
// the ones remoteState uses for the same fields, so a page can send back what it received as
// "was".
const SavedField kSavedFields[] = {
    {"slug", 120, &News::Story::slug},           {"script", 20000, &News::Story::script},
    {"notes", 4000, &News::Story::notes},        {"headline", 200, &News::Story::headline},
    {"lowerName", 120, &News::Story::lowerName}, {"lowerTitle", 160, &News::Story::lowerTitle},
    {"inCue", 200, &News::Story::inCue},         {"outCue", 200, &News::Story::outCue},
};

// A missing key and a value that is not a string both give an empty string. Where absence must
// differ from an emptied field, the caller has to ask contains() first.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// True when the name holds one of the story's three posts, in any letter case. Empty posts are
// skipped, so a story with nobody assigned belongs to nobody.
bool mine(const News::Story &s, const QString &name)
{
    for (const QString *who : {&s.reporter, &s.editor, &s.videoEditor})
        if (!who->isEmpty() && who->compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Zero stands for "no time" and gives an empty string instead of a moment in 1970. Other values
// are shown in the time zone of the machine running the studio, not that of the reader's browser.
QString localTime(qint64 ms, const char *format)
{
    return ms == 0 ? QString() : QDateTime::fromMSecsSinceEpoch(ms).toString(QLatin1String(format));
}

} // namespace

// The checks narrow step by step: the caller must be on the staff, "nr.new" is served before any
// story is looked up, "nr.update" has its own wider permission, and the remaining actions share
// the ownership and mosStory checks. Each refusal must come before the first write to the story,
// because an error word promises that nothing changed. A new action's place in this order decides
// which checks it gets.
QString Newsroom::handleAction(const QString &by, const QString &action, const QJsonObject &request)
{
    const News::Person *person = personByName(by);
    if (!person)
        return QStringLiteral("not-on-staff");
    // The spelling of the staff list is used from here on, not the one the request came with, so
    // names stored on stories agree with the list.
    const QString caller = person->name;
    const bool editor = isEditorRole(person->role);

    if (action == QLatin1String("nr.new")) {
        News::Rundown *show = findRundown(text(request, "rundown"));
        // Spaces are collapsed before the cut, so a slug of blanks only becomes empty and is
        // refused below.
        const QString slug = text(request, "slug").simplified().left(kSlugMax);
        if (!show || slug.isEmpty())
            return QStringLiteral("bad-request");
        // A show whose mos is filled takes no stories from the page, not even from an editor.
        if (!show->mos.isEmpty())
            return QStringLiteral("from-nrcs");
        const QString showName = show->name;
        // Position -1 lies outside 0..size, so the story goes to the end of the show.
        News::Story *story = addStory(show, -1, slug, caller);
        // A missing or unknown kind is not an error; the story then keeps the kind addStory gave
        // it.
        if (const QString kind = text(request, "kind"); kinds().contains(kind))
            story->kind = kind;
        // This also makes mine() true for the caller, without which a journalist could not go on
        // to save the story just added.
        story->reporter = caller;
        // A journalist's new story waits outside the show until an editor places it.
        story->floated = !editor;
        // Kind, reporter and floated were set directly on the record, so the save timer and
        // changed() have to be set off once more after them.
        touch();
        emit notice(tr("%1 added the story \"%2\" to %3.").arg(caller, story->slug, showName));
        return {};
    }

    News::Story *story = findStory(text(request, "story"));
    if (!story)
        return QStringLiteral("no-story");
    const bool isMine = mine(*story, caller);

    // Stands before the ownership and mosStory checks on purpose of order: any staff member may
    // add a line to a "breaking" story, and a story with mosStory filled still takes updates.
    if (action == QLatin1String("nr.update")) {
        if (!editor && !isMine && story->kind != QLatin1String("breaking"))
            return QStringLiteral("not-yours");
        const QString line = text(request, "text").simplified().left(kUpdateMax);
        // A blank line counts as success but changes nothing, so no save is started and no notice
        // appears.
        if (!line.isEmpty()) {
            // Read once, so the time of the update and the story's modified time are the same.
            const qint64 now = nowMs();
            story->updates.append({now, caller, line});
            story->modified = now;
            story->modifiedBy = caller;
            touch();
            emit notice(tr("Update from %1 for \"%2\": %3").arg(caller, story->slug, line));
        }
        return {};
    }
    if (!editor && !isMine)
        return QStringLiteral("not-yours");
    // Holds for editors too, and matches the "editable" flag that remoteState sends.
    if (!story->mosStory.isEmpty())
        return QStringLiteral("from-nrcs");

    if (action == QLatin1String("nr.save")) {
        // Only an editor may change an approved story; if the words change, the approval is
        // withdrawn further down.
        if (!editor && story->status == QLatin1String("approved"))
            return QStringLiteral("approved");
        // "was": the words the page opened the story with. A field the page
        // left as it was is not put back over words saved since; one changed
        // on both sides is refused unless the page was told and saves over it.
        const QJsonObject was = request.value(QStringLiteral("was")).toObject();
        // Both sides are cut to the same length before comparing. If the page opened and returned
        // the same 130-character slug, both become the same 120 characters; without the cut on
        // "was" it would look edited.
        const auto untouched = [&](const SavedField &f, const QString &value) {
            return was.contains(QLatin1String(f.key)) && value == text(was, f.key).left(f.max);
        };
        // This pass only reads. All fields are checked before the second pass writes any, so a
        // clash in the last field does not leave the earlier ones half saved.
        if (!request.value(QStringLiteral("over")).toBool(false))
            for (const SavedField &f : kSavedFields) {
                const QString value = text(request, f.key).left(f.max);
                // Say "was" is "Fire" and the page sends "Big fire". If the story now says "Fire
                // downtown", the save is refused with "changed"; if it still says "Fire", or
                // already says "Big fire", it goes on. A field without its "was" is not checked.
                if (request.contains(QLatin1String(f.key)) && was.contains(QLatin1String(f.key))
                    && !untouched(f, value) && story->*f.field != text(was, f.key).left(f.max)
                    && story->*f.field != value)
                    return QStringLiteral("changed");
            }
        bool wordsChanged = false;
        for (const SavedField &f : kSavedFields) {
            // Without this a field the page did not send would read as empty and wipe the stored
            // text.
            if (!request.contains(QLatin1String(f.key)))
                continue;
            const QString value = text(request, f.key).left(f.max);
            QString &field = story->*f.field;
            // With "Fire" both in "was" and in the request, a stored "Fire downtown" stays as it
            // is. This holds with "over" as well, which only skips the refusal above.
            if (value == field || untouched(f, value))
                continue;
            field = value;
            // Only slug and script count as words. Changed notes, cues or name titles are saved
            // without a new version and without touching an approval.
            wordsChanged = wordsChanged || f.field == &News::Story::slug || f.field == &News::Story::script;
        }
        if (story->slug.trimmed().isEmpty())
            story->slug = tr("Story");
        story->modified = nowMs();
        story->modifiedBy = caller;
        if (wordsChanged) {
            // The approval was given to the earlier words, so it falls together with its name and
            // time. An editor who changes an approved script has to approve it again.
            if (story->status == QLatin1String("approved")) {
                story->status = QStringLiteral("edited");
                story->approvedBy.clear();
                story->approvedAt = 0;
            }
            story->recordVersion(caller, story->modified);
        }
        touch();
        return {};
    }
    if (action == QLatin1String("nr.status")) {
        const QString status = text(request, "status");
        if (!statuses().contains(status))
            return QStringLiteral("bad-request");
        // Journalists move a story between "draft" and "ready" only, and an approved story is
        // closed to them, so they can neither give nor undo an approval.
        if (!editor) {
            if (status != QLatin1String("draft") && status != QLatin1String("ready"))
                return QStringLiteral("editors-only");
            if (story->status == QLatin1String("approved"))
                return QStringLiteral("approved");
        }
        // Copied first, so the notices do not read the story again after setStoryStatus has run.
        const QString slug = story->slug;
        setStoryStatus(story, status, caller);
        if (status == QLatin1String("ready"))
            emit notice(tr("%1 sent \"%2\" for editing.").arg(caller, slug));
        else if (status == QLatin1String("approved"))
            emit notice(tr("%1 approved \"%2\".").arg(caller, slug));
        return {};
    }
    // An approved story is not refused here: its journalist can still report on the video, since
    // that leaves the words alone.
    if (action == QLatin1String("nr.video")) {
        const QString status = text(request, "videoStatus");
        if (!videoStatuses().contains(status))
            return QStringLiteral("bad-request");
        story->videoStatus = status;
        const QString slug = story->slug;
        // False says the words did not change.
        storyEdited(story, caller, false);
        if (status == QLatin1String("ready"))
            emit notice(tr("%1: the video of \"%2\" is ready.").arg(caller, slug));
        return {};
    }
    // Reached only when the story exists and the caller may work on it; otherwise an unknown
    // action gets one of the earlier error words.
    return QStringLiteral("unknown-action");
}

// Builds the whole page state afresh on each call and changes nothing. A name not on the staff
// gets "known" false, and no story is then marked as its own or editable.
QJsonObject Newsroom::remoteState(const QString &name) const
{
    const News::Person *person = personByName(name);
    const bool approver = person && isEditorRole(person->role);
    // The label function is a parameter, so the two status sets share this one loop.
    const auto words = [](const QStringList &list, auto label) {
        QJsonArray a;
        for (const QString &w : list)
            a.append(QJsonObject{{QStringLiteral("id"), w}, {QStringLiteral("name"), label(w)}});
        return a;
    };
    QJsonArray kindsArray;
    for (const QString &k : kinds())
        kindsArray.append(QJsonObject{{QStringLiteral("id"), k},
                                      {QStringLiteral("name"), kindLabel(k)},
                                      {QStringLiteral("short"), kindTag(k)}});
    // The role goes out as its translated label here, while "me" carries both the stored word and
    // the label.
    QJsonArray staffArray;
    for (const News::Person &p : m_staff)
        staffArray.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("role"), roleLabel(p.role)}});
    QJsonArray shows;
    for (const News::Rundown &r : m_rundowns) {
        QJsonArray stories;
        for (const News::Story &s : r.stories) {
            const bool isMine = person && mine(s, person->name);
            QJsonArray updates;
            // With 15 updates the loop starts at 3 and sends the last 12; with 5 the difference is
            // -7 and max lifts it to 0. The signed qsizetype is what allows the negative step.
            for (qsizetype i = std::max<qsizetype>(0, s.updates.size() - kStateUpdates); i < s.updates.size(); ++i)
                updates.append(QJsonObject{{QStringLiteral("at"), localTime(s.updates[i].at, "HH:mm")},
                                           {QStringLiteral("by"), s.updates[i].by},
                                           {QStringLiteral("text"), s.updates[i].text}});
            // "editable" repeats the checks of "nr.save": the story is the caller's or the caller
            // is an editor, an approved one needs an editor, and mosStory must be empty. Change
            // both places together, or the page will offer edits that are refused. "onAir" tests
            // for an empty current first, so a show with none marked has no story on air.
            stories.append(
                QJsonObject{{QStringLiteral("id"), s.id},
                            {QStringLiteral("slug"), s.slug},
                            {QStringLiteral("kind"), s.kind},
                            {QStringLiteral("status"), s.status},
                            {QStringLiteral("reporter"), s.reporter},
                            {QStringLiteral("editor"), s.editor},
                            {QStringLiteral("videoEditor"), s.videoEditor},
                            {QStringLiteral("script"), s.script},
                            {QStringLiteral("notes"), s.notes},
                            {QStringLiteral("headline"), s.headline},
                            {QStringLiteral("lowerName"), s.lowerName},
                            {QStringLiteral("lowerTitle"), s.lowerTitle},
                            {QStringLiteral("inCue"), s.inCue},
                            {QStringLiteral("outCue"), s.outCue},
                            {QStringLiteral("videoStatus"), s.videoStatus},
                            {QStringLiteral("modifiedBy"), s.modifiedBy},
                            {QStringLiteral("approvedBy"), s.approvedBy},
                            // Paths of either platform's form: only the file's name is shown.
                            {QStringLiteral("video"),
                             s.video.isEmpty() ? QString() : QString(s.video).replace('\\', '/').section('/', -1)},
                            {QStringLiteral("seconds"), storySeconds(s)},
                            {QStringLiteral("words"), wordCount(s.script)},
                            {QStringLiteral("floated"), s.floated},
                            {QStringLiteral("onAir"), !r.current.isEmpty() && r.current == s.id},
                            {QStringLiteral("mine"), isMine},
                            {QStringLiteral("editable"),
                             (isMine || approver) && (s.status != QLatin1String("approved") || approver)
                                 && s.mosStory.isEmpty()},
                            {QStringLiteral("versions"), int(s.versions.size())},
                            {QStringLiteral("modified"), localTime(s.modified, "dd.MM HH:mm")},
                            {QStringLiteral("updates"), updates}});
        }
        // "total" leaves out floated and dropped stories, so it can be less than the sum of the
        // "seconds" sent with the stories.
        shows.append(QJsonObject{{QStringLiteral("id"), r.id},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("day"),
                                  r.day.isValid() ? r.day.toString(QStringLiteral("dd.MM.yyyy")) : QString()},
                                 {QStringLiteral("start"), r.start.toString(QStringLiteral("HH:mm"))},
                                 {QStringLiteral("length"), r.length},
                                 {QStringLiteral("total"), rundownSeconds(r)},
                                 {QStringLiteral("stories"), stories}});
    }
    return {{QStringLiteral("me"),
             QJsonObject{{QStringLiteral("name"), person ? person->name : name},
                         {QStringLiteral("known"), person != nullptr},
                         {QStringLiteral("role"), person ? person->role : QString()},
                         {QStringLiteral("roleName"), person ? roleLabel(person->role) : QString()},
                         {QStringLiteral("approver"), approver}}},
            {QStringLiteral("kinds"), kindsArray},
            {QStringLiteral("statuses"), words(statuses(), &Newsroom::statusLabel)},
            {QStringLiteral("videoStatuses"), words(videoStatuses(), &Newsroom::videoStatusLabel)},
            {QStringLiteral("staff"), staffArray},
            {QStringLiteral("rundowns"), shows},
            {QStringLiteral("wpm"), m_wpm}};
}
