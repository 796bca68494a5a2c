/*
 * Turns the newsroom's records into JSON and back, with versions and updates nested in stories and
 * stories nested in rundowns. Reading reports no errors: a value that is missing or of the wrong
 * type becomes empty, zero or the record's own default. The keys are spelled out separately for
 * writing and reading, so one changed on a single side loses its value at the next load without
 * any sign.
 */
#include "studio/newsroom/newsjson.h"

namespace News {

namespace {

// Shared by writing and reading, which have to agree. Fractions of a second are not kept.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// A JSON number is commonly held as a double, exact only up to 9007199254740992. As a string, all
// 64 bits come back unchanged.
QJsonValue longValue(qint64 v)
{
    return QString::number(v);
}

// Takes only what longValue() writes for zero and above: "1700" gives 1700. A JSON number, "12x",
// "-5", "+5" and a value too large for 64 bits all give 0.
qint64 readLong(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    const QString s = v.toString();
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    // toLongLong() accepts a sign or leading blanks, so the first character is tested as well. The
    // test for an empty string has to come before at(0).
    return ok && !s.isEmpty() && s.at(0).isDigit() ? n : 0;
}

// The fallback stands in only for a missing value or one that is not a string. An empty string
// that was stored is kept as empty.
QString word(const QJsonObject &o, const QString &key, const QString &fallback)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

// Gives an empty string for a missing key and also for a number or any other type, which is not
// converted.
QString text(const QJsonObject &o, const QString &key)
{
    return o.value(key).toString();
}

// An object without an id gets a new one at each reading, so the id lasts only once the record has
// been saved with it. Headlines, graphics and clips do not use this and may keep an empty id.
QString idOrNew(const QJsonObject &o)
{
    const QString id = text(o, QStringLiteral("id"));
    return id.isEmpty() ? newId() : id;
}

// Keeps the order of the list; an empty list is written as an empty array, not left out.
template <typename T, typename F>
QJsonArray arrayOf(const QList<T> &list, F f)
{
    QJsonArray a;
    for (const T &item : list)
        a.append(f(item));
    return a;
}

// Adds behind what the list already holds. A value that is not an array adds nothing, but an
// element that is not an object still adds a record, read from an empty object: [{}, 5] gives two.
template <typename T, typename F>
void appendFrom(QList<T> *list, const QJsonValue &array, F f)
{
    const QJsonArray a = array.toArray();
    list->reserve(list->size() + a.size());
    for (const QJsonValue &v : a)
        list->append(f(v.toObject()));
}

QJsonObject versionJson(const Version &v)
{
    return {{QStringLiteral("at"), longValue(v.at)},
            {QStringLiteral("by"), v.by},
            {QStringLiteral("slug"), v.slug},
            {QStringLiteral("script"), v.script},
            {QStringLiteral("status"), v.status}};
}

Version versionFromJson(const QJsonObject &o)
{
    // The values are matched to the members by position, so they must follow the order in which
    // the struct declares them. Two strings swapped here would still compile and load into the
    // wrong fields.
    return {readLong(o.value(QStringLiteral("at"))), text(o, QStringLiteral("by")), text(o, QStringLiteral("slug")),
            text(o, QStringLiteral("script")), text(o, QStringLiteral("status"))};
}

QJsonObject updateJson(const Update &u)
{
    return {{QStringLiteral("at"), longValue(u.at)}, {QStringLiteral("by"), u.by}, {QStringLiteral("text"), u.text}};
}

Update updateFromJson(const QJsonObject &o)
{
    return {readLong(o.value(QStringLiteral("at"))), text(o, QStringLiteral("by")), text(o, QStringLiteral("text"))};
}

} // namespace

QJsonObject toJson(const Story &s)
{
    // Every field is written, empty ones too. QJsonObject sorts its keys, so the order of the
    // lines here does not show in the output.
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("slug"), s.slug},
            {QStringLiteral("kind"), s.kind},
            {QStringLiteral("status"), s.status},
            {QStringLiteral("reporter"), s.reporter},
            {QStringLiteral("editor"), s.editor},
            {QStringLiteral("videoEditor"), s.videoEditor},
            {QStringLiteral("script"), s.script},
            {QStringLiteral("notes"), s.notes},
            {QStringLiteral("video"), s.video},
            {QStringLiteral("videoMs"), longValue(s.videoMs)},
            {QStringLiteral("videoStatus"), s.videoStatus},
            {QStringLiteral("inCue"), s.inCue},
            {QStringLiteral("outCue"), s.outCue},
            {QStringLiteral("lowerName"), s.lowerName},
            {QStringLiteral("lowerTitle"), s.lowerTitle},
            {QStringLiteral("headline"), s.headline},
            {QStringLiteral("scene"), s.scene},
            {QStringLiteral("planned"), s.planned},
            {QStringLiteral("floated"), s.floated},
            {QStringLiteral("created"), longValue(s.created)},
            {QStringLiteral("modified"), longValue(s.modified)},
            {QStringLiteral("modifiedBy"), s.modifiedBy},
            {QStringLiteral("approvedBy"), s.approvedBy},
            {QStringLiteral("approvedAt"), longValue(s.approvedAt)},
            {QStringLiteral("mosStory"), s.mosStory},
            {QStringLiteral("versions"), arrayOf(s.versions, versionJson)},
            {QStringLiteral("updates"), arrayOf(s.updates, updateJson)}};
}

Story storyFromJson(const QJsonObject &o)
{
    Story s;
    s.id = idOrNew(o);
    s.slug = text(o, QStringLiteral("slug"));
    // The new story already holds its default kind, which is passed back as the fallback. The
    // defaults thus stay in the struct alone; status and videoStatus work the same way.
    s.kind = word(o, QStringLiteral("kind"), s.kind);
    s.status = word(o, QStringLiteral("status"), s.status);
    s.reporter = text(o, QStringLiteral("reporter"));
    s.editor = text(o, QStringLiteral("editor"));
    s.videoEditor = text(o, QStringLiteral("videoEditor"));
    s.script = text(o, QStringLiteral("script"));
    s.notes = text(o, QStringLiteral("notes"));
    s.video = text(o, QStringLiteral("video"));
    s.videoMs = readLong(o.value(QStringLiteral("videoMs")));
    s.videoStatus = word(o, QStringLiteral("videoStatus"), s.videoStatus);
    s.inCue = text(o, QStringLiteral("inCue"));
    s.outCue = text(o, QStringLiteral("outCue"));
    s.lowerName = text(o, QStringLiteral("lowerName"));
    s.lowerTitle = text(o, QStringLiteral("lowerTitle"));
    s.headline = text(o, QStringLiteral("headline"));
    s.scene = text(o, QStringLiteral("scene"));
    // toInt() gives 0 for a string and also for a number with a fraction, so "90" and 90.5 both
    // come out as 0.
    s.planned = o.value(QStringLiteral("planned")).toInt(0);
    s.floated = o.value(QStringLiteral("floated")).toBool(false);
    s.created = readLong(o.value(QStringLiteral("created")));
    s.modified = readLong(o.value(QStringLiteral("modified")));
    s.modifiedBy = text(o, QStringLiteral("modifiedBy"));
    s.approvedBy = text(o, QStringLiteral("approvedBy"));
    s.approvedAt = readLong(o.value(QStringLiteral("approvedAt")));
    s.mosStory = text(o, QStringLiteral("mosStory"));
    // The story is new and its lists are empty, so they end up with just the stored entries, in
    // stored order.
    appendFrom(&s.versions, o.value(QStringLiteral("versions")), versionFromJson);
    appendFrom(&s.updates, o.value(QStringLiteral("updates")), updateFromJson);
    return s;
}

QJsonObject toJson(const Rundown &r)
{
    // An invalid day is written as an empty string. Each story is written whole inside its
    // rundown, so one object holds all that is needed to restore it.
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("day"), r.day.isValid() ? r.day.toString(Qt::ISODate) : QString()},
            {QStringLiteral("start"), r.start.toString(kTimeFormat)},
            {QStringLiteral("length"), r.length},
            {QStringLiteral("current"), r.current},
            {QStringLiteral("mos"), r.mos},
            {QStringLiteral("ready"), r.ready},
            {QStringLiteral("archivedAt"), longValue(r.archivedAt)},
            {QStringLiteral("stories"), arrayOf(r.stories, [](const Story &s) { return toJson(s); })}};
}

Rundown rundownFromJson(const QJsonObject &o)
{
    Rundown r;
    r.id = idOrNew(o);
    r.name = text(o, QStringLiteral("name"));
    // An empty or malformed text gives an invalid date, so a rundown saved without a day comes
    // back without one.
    r.day = QDate::fromString(text(o, QStringLiteral("day")), Qt::ISODate);
    // Unlike the day, a start that cannot be read leaves the default in place. The format must
    // match in full: "18:30:00" is taken, "18:30" is not.
    if (const QTime start = QTime::fromString(text(o, QStringLiteral("start")), kTimeFormat); start.isValid())
        r.start = start;
    // The default length is used if there is no whole number. A number that is there is taken as
    // it stands, without the lower limit that a MOS message is held to.
    r.length = o.value(QStringLiteral("length")).toInt(r.length);
    // Taken as plain text and not compared with the stories read below.
    r.current = text(o, QStringLiteral("current"));
    r.mos = text(o, QStringLiteral("mos"));
    r.ready = o.value(QStringLiteral("ready")).toBool(false);
    r.archivedAt = readLong(o.value(QStringLiteral("archivedAt")));
    appendFrom(&r.stories, o.value(QStringLiteral("stories")), storyFromJson);
    return r;
}

QJsonArray toJson(const QList<Rundown> &rundowns)
{
    // The lambda picks the overload. toJson names several functions, so the template could not
    // deduce its type from the bare name, as it can from versionJson.
    return arrayOf(rundowns, [](const Rundown &r) { return toJson(r); });
}

QJsonObject toJson(const Person &p)
{
    return {{QStringLiteral("id"), p.id},         {QStringLiteral("name"), p.name},
            {QStringLiteral("role"), p.role},     {QStringLiteral("phone"), p.phone},
            {QStringLiteral("bureau"), p.bureau}, {QStringLiteral("notes"), p.notes}};
}

Person personFromJson(const QJsonObject &o)
{
    Person p;
    p.id = idOrNew(o);
    p.name = text(o, QStringLiteral("name"));
    // Only the role falls back to the struct's default; the other texts become empty when missing.
    p.role = word(o, QStringLiteral("role"), p.role);
    p.phone = text(o, QStringLiteral("phone"));
    p.bureau = text(o, QStringLiteral("bureau"));
    p.notes = text(o, QStringLiteral("notes"));
    return p;
}

QJsonObject toJson(const Headline &h)
{
    return {{QStringLiteral("id"), h.id},
            {QStringLiteral("text"), h.text},
            {QStringLiteral("category"), h.category},
            {QStringLiteral("at"), longValue(h.at)},
            {QStringLiteral("used"), h.used}};
}

Headline headlineFromJson(const QJsonObject &o)
{
    // Filled by position like a version. The id is read as it is, so a headline stored without one
    // stays without one.
    return {text(o, QStringLiteral("id")), text(o, QStringLiteral("text")), text(o, QStringLiteral("category")),
            readLong(o.value(QStringLiteral("at"))), o.value(QStringLiteral("used")).toInt(0)};
}

QJsonObject toJson(const Graphic &g)
{
    return {{QStringLiteral("id"), g.id},
            {QStringLiteral("name"), g.name},
            {QStringLiteral("kind"), g.kind},
            {QStringLiteral("line1"), g.line1},
            {QStringLiteral("line2"), g.line2}};
}

Graphic graphicFromJson(const QJsonObject &o)
{
    Graphic g;
    g.id = text(o, QStringLiteral("id"));
    g.name = text(o, QStringLiteral("name"));
    // A missing kind keeps the default of the struct, while a missing id or line is left empty.
    g.kind = word(o, QStringLiteral("kind"), g.kind);
    g.line1 = text(o, QStringLiteral("line1"));
    g.line2 = text(o, QStringLiteral("line2"));
    return g;
}

QJsonObject toJson(const Clip &c)
{
    return {{QStringLiteral("id"), c.id},
            {QStringLiteral("path"), c.path},
            {QStringLiteral("title"), c.title},
            {QStringLiteral("tags"), c.tags},
            {QStringLiteral("story"), c.story},
            {QStringLiteral("at"), longValue(c.at)},
            {QStringLiteral("durationMs"), longValue(c.durationMs)}};
}

Clip clipFromJson(const QJsonObject &o)
{
    // Five strings and two times follow each other by position, so a member added in the middle of
    // the struct needs its value at the same place here. Both times are read with readLong() and
    // are 0 when missing.
    return {text(o, QStringLiteral("id")),
            text(o, QStringLiteral("path")),
            text(o, QStringLiteral("title")),
            text(o, QStringLiteral("tags")),
            text(o, QStringLiteral("story")),
            readLong(o.value(QStringLiteral("at"))),
            readLong(o.value(QStringLiteral("durationMs")))};
}

} // namespace News
