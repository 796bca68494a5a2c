// What the arrived bytes of each kind of source become: values, lines, rows and stories.
#include "studio/audience/datahub.h"
#include "studio/audience/datatable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

#include <cmath>

namespace {

constexpr int kNumberedItems = 20;
constexpr int kHeadlines = 10;
constexpr int kItemText = 300;
constexpr int kJsonLines = 50;
constexpr int kFlattenFields = 200;
// Counts steps down from the root: a text at a.b.c becomes a field, one at a.b.c.d does not.
constexpr int kFlattenDepth = 3;
constexpr int kFlattenElements = 10;
// Measured in QString characters, not in the bytes that arrived.
constexpr int kMaxFeedMarkup = 64 * 1024;

// False when the conversion ended with an error status of its own.
using Convert = bool (*)(DataSource &, const QByteArray &);

// Declared ahead because the table of kinds below points to them.
bool convertNews(DataSource &s, const QByteArray &bytes);
bool convertJson(DataSource &s, const QByteArray &bytes);
bool convertTable(DataSource &s, const QByteArray &bytes);
bool convertRundown(DataSource &s, const QByteArray &bytes);

// Ties a source kind to its display name, its mapping hint and its conversion. The texts are
// stored untranslated and go through tr when they are asked for.
struct KindInfo
{
    int kind;
    const char *name;
    const char *hint;
    Convert convert; // null: the kind does not come through applyData
};

// Adding a kind means adding a row here. Json and Sports share one conversion and differ only in
// name and hint; Weather has none because its values arrive already structured.
const KindInfo kKinds[] = {
    {DataKind::News, QT_TRANSLATE_NOOP("DataHub", "News feed (RSS / Atom)"), nullptr, convertNews},
    {DataKind::Json, QT_TRANSLATE_NOOP("DataHub", "Data service (JSON)"),
     QT_TRANSLATE_NOOP("DataHub",
                       "Optional. One field per line: Name = path.in.the.data, for example\nPrice = "
                       "data.rates.USD\nWithout lines, every value is a field by its path."),
     convertJson},
    {DataKind::Table, QT_TRANSLATE_NOOP("DataHub", "Table (CSV, Excel, Google Sheets)"), nullptr, convertTable},
    {DataKind::Weather, QT_TRANSLATE_NOOP("DataHub", "Weather"), nullptr, nullptr},
    {DataKind::Sports, QT_TRANSLATE_NOOP("DataHub", "Sports results"),
     QT_TRANSLATE_NOOP("DataHub",
                       "One field per line, from the results service:\nHome = match.home.name\nAway = "
                       "match.away.name\nHomeScore = match.home.score\nAwayScore = "
                       "match.away.score\nClock = match.minute"),
     convertJson},
    {DataKind::Rundown, QT_TRANSLATE_NOOP("DataHub", "Newsroom rundown"), nullptr, convertRundown},
};

// Null for a number that has no row, so callers must check before using the result.
const KindInfo *kindInfo(int kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The context has to match the "DataHub" of the QT_TRANSLATE_NOOP marks, otherwise the marked
// texts would not be found in the translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("DataHub", text);
}

QString collapsed(const QString &text)
{
    return text.simplified();
}

// A title is plain text unless Atom marks it as markup; the XML reader has
// already decoded its entities, so a "<" left in it is the writer's own.
QString feedTitleText(QXmlStreamReader &r)
{
    // The type is settled before xmlElementText moves the reader past the start tag that carries
    // it.
    const QStringView type = r.attributes().value(QLatin1String("type"));
    const bool html = type == QLatin1String("html");
    const QString text = xmlElementText(r);
    return html ? feedPlainText(text) : collapsed(text);
}

// Titles of other vocabularies (Media RSS, Dublin Core) share the local name;
// only the feed's own count: no namespace, Atom's, or the parent's own.
bool isOwnTitle(QStringView ns, QStringView parentNs)
{
    // A title in a media namespace under a plain RSS item fails all three tests. One inside a
    // parent of that same namespace passes, and is then left out by the depth check in
    // convertNews.
    return ns.isEmpty() || ns == QLatin1String("http://www.w3.org/2005/Atom") || ns == parentNs;
}

// Walks the XML once and collects one headline with its text per item or entry, then builds the
// numbered and joined fields from them. It appends to s.items and indexes it alongside texts, so
// the list must be empty on entry, as convertData leaves it.
bool convertNews(DataSource &s, const QByteArray &bytes)
{
    QXmlStreamReader r(bytes);
    QString feedTitle, title, text;
    bool inside = false;
    qsizetype itemDepth = 0;
    QStringList texts;
    QStringList open; // the namespace of every element the reader is inside
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            break;
        const QStringView name = r.name();
        if (r.isStartElement()) {
            const QString parentNs = open.isEmpty() ? QString() : open.constLast();
            const QStringView ns = r.namespaceUri();
            if (name == QLatin1String("item") || name == QLatin1String("entry")) {
                title.clear();
                text.clear();
                inside = true;
                // The depth the stack will have once the item itself is pushed. With rss and
                // channel open this is 3; a title directly in the item also sees 3, one inside a
                // nested group sees 4.
                itemDepth = open.size() + 1;
            } else if (name == QLatin1String("title")) {
                // The item's own headline is its direct child; a title deeper
                // down names a clip or the feed an entry came from.
                const bool own = isOwnTitle(ns, parentNs);
                const bool direct = !inside || open.size() == itemDepth;
                // Read even when the title will not be used, so that the reader moves past the
                // element in either case.
                const QString t = feedTitleText(r);
                if (own && direct) {
                    if (inside)
                        title = t;
                    else if (feedTitle.isEmpty())
                        feedTitle = t;
                }
                // Nothing was pushed for this element, so going on to the append below would leave
                // the stack one too deep and spoil the depth test.
                continue; // the element's end was read with its text
            } else if (inside && (name == QLatin1String("description") || name == QLatin1String("summary"))) {
                text = feedPlainText(xmlElementText(r));
                continue;
            }
            open.append(ns.toString());
        } else if (r.isEndElement()) {
            if (!open.isEmpty())
                open.removeLast();
            if (name == QLatin1String("item") || name == QLatin1String("entry")) {
                inside = false;
                // An item without a headline is dropped together with its text, which keeps both
                // lists the same length.
                if (!title.isEmpty()) {
                    s.items.append(title);
                    texts.append(text.left(kItemText));
                }
            }
        }
    }
    // A feed that breaks off after some complete items still counts, with those items. Well-formed
    // XML without any item passes too, with a Count of 0.
    if (r.hasError() && s.items.isEmpty()) {
        s.status = tr("This is not a news feed.");
        s.failed = true;
        return false;
    }
    s.values.insert(QStringLiteral("Feed"), feedTitle);
    s.values.insert(QStringLiteral("Count"), QString::number(s.items.size()));
    // Fields run from Title1 to at most Title20; further headlines remain in s.items and in Count.
    for (int n = 1; n <= std::min(int(s.items.size()), kNumberedItems); ++n) {
        s.values.insert(QStringLiteral("Title%1").arg(n), s.items[n - 1]);
        s.values.insert(QStringLiteral("Text%1").arg(n), texts[n - 1]);
    }
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    s.values.insert(QStringLiteral("Title"), s.items.value(0));
    s.values.insert(QStringLiteral("Headlines"), s.items.mid(0, kHeadlines).join(QStringLiteral("  \u2022  ")));
    return true;
}

// Fills the values from the mapping lines, or from the whole document if no line is usable.
// Failing to parse is the only error; a path that leads nowhere is not one.
bool convertJson(DataSource &s, const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        s.status = tr("Not readable as JSON: %1").arg(error.errorString());
        s.failed = true;
        return false;
    }
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    bool used = false;
    for (const QString &line : s.mapping.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Split at the first "=", so a path may contain further ones. "Price = data.rates.USD"
        // gives the name Price and the path data.rates.USD.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString path = line.mid(eq + 1).trimmed();
        if (name.isEmpty() || path.isEmpty())
            continue;
        // A path that finds nothing still creates the field, with empty text, and still counts as
        // a used line, so the full listing below does not step in.
        s.values.insert(name, jsonValueText(jsonPathValue(root, path)));
        used = true;
    }
    if (!used)
        flattenJson(root, QString(), s.values, 0);
    // The map is walked in key order, so the lines are sorted by field name and not by their order
    // in the mapping.
    for (auto it = s.values.cbegin(); it != s.values.cend() && s.items.size() < kJsonLines; ++it)
        s.items.append(QStringLiteral("%1 = %2").arg(it.key(), it.value()));
    return true;
}

bool convertTable(DataSource &s, const QByteArray &bytes)
{
    // Any other archive would read as an empty table, as if the file said nothing.
    if (isUnreadableWorkbook(bytes)) {
        // convertData has already emptied values and items but not these, so the previous table
        // would otherwise stay beside the error.
        s.columns.clear();
        s.rows.clear();
        s.status = tr("This is not a workbook the studio reads: save it as .xlsx, .ods or .csv.");
        s.failed = true;
        return false;
    }
    QList<QStringList> all = readTable(bytes);
    // The first row becomes the header and leaves the list, so s.rows[0] is the first row of data.
    s.columns = all.isEmpty() ? QStringList() : all.takeFirst();
    s.rows = std::move(all);
    // Keeps the chosen row over a refresh where it still exists; with fewer rows it moves to the
    // last one.
    s.row = s.rows.isEmpty() ? 0 : std::clamp(s.row, 0, int(s.rows.size()) - 1);
    for (const QStringList &row : std::as_const(s.rows))
        s.items.append(row.join(QStringLiteral(" | ")));
    // Needs columns, rows and row to be set already, as it reads all three.
    setRowValues(s);
    s.values.insert(QStringLiteral("Rows"), QString::number(s.rows.size()));
    return true;
}

// Collects stories from element names alone, whatever their namespace. A story is added at its end
// tag, so one cut off by an XML error is left out while the earlier ones are kept.
QList<RundownStory> xmlStories(const QByteArray &bytes)
{
    QList<RundownStory> out;
    QXmlStreamReader r(bytes);
    RundownStory story;
    bool inside = false;
    while (!r.atEnd() && out.size() < kMaxTableRows) {
        r.readNext();
        if (r.hasError())
            break;
        const QStringView name = r.name();
        if (r.isStartElement()) {
            if (name == QLatin1String("story")) {
                story = RundownStory();
                inside = true;
            } else if (!inside) {
                // Fields such as a slug also occur outside stories; those are ignored.
                continue;
            } else if (name == QLatin1String("storySlug")) {
                story.slug = collapsed(xmlElementText(r));
            } else if ((name == QLatin1String("storyNum") || name == QLatin1String("itemSlug"))
                       && story.title.isEmpty()) {
                story.title = collapsed(xmlElementText(r));
            } else if (name == QLatin1String("storyBody") || name == QLatin1String("p")) {
                const QString part = feedPlainText(xmlElementText(r));
                // Several body elements are joined with one space, so "One." and "Two." become
                // "One. Two."
                story.text = story.text.isEmpty() ? part : story.text + QLatin1Char(' ') + part;
            } else if (name == QLatin1String("pi") || name == QLatin1String("presenter")) {
                story.presenter = collapsed(xmlElementText(r));
            } else if (name == QLatin1String("itemEdDur") || name == QLatin1String("duration")) {
                story.duration = collapsed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            }
        } else if (r.isEndElement() && name == QLatin1String("story")) {
            if (story.title.isEmpty())
                story.title = story.slug;
            out.append(story);
            inside = false;
        }
    }
    return out;
}

// Accepts a bare array or an object with a "stories" array. Anything else, unreadable bytes
// included, gives an empty list and not an error.
QList<RundownStory> jsonStories(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value(QLatin1String("stories")).toArray();
    QList<RundownStory> out;
    for (const QJsonValue &v : list) {
        if (out.size() >= kMaxTableRows)
            break;
        const QJsonObject o = v.toObject();
        RundownStory story;
        story.slug = o.value(QLatin1String("slug")).toString();
        const QJsonValue title = o.value(QLatin1String("title"));
        // The slug stands in when the title is missing or not a string; an empty title string is
        // kept as it is.
        story.title = title.isString() ? title.toString() : story.slug;
        story.text = o.value(QLatin1String("text")).toString();
        story.presenter = o.value(QLatin1String("presenter")).toString();
        // Goes through jsonValueText because a duration may be a number: 90 becomes "90".
        story.duration = jsonValueText(o.value(QLatin1String("duration")));
        out.append(story);
    }
    return out;
}

QList<RundownStory> tableStories(const QByteArray &bytes)
{
    const QList<QStringList> all = readTable(bytes);
    QList<RundownStory> out;
    if (all.isEmpty())
        return out;
    // The first row names the columns, so their order in the table does not matter and a missing
    // one gives empty text.
    const QStringList &header = all.first();
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QStringList &row = all[i];
        // The braces fill RundownStory by position, so this order must follow the order of its
        // members.
        out.append(
            {cellByHeader(header, row, QStringLiteral("slug")), cellByHeader(header, row, QStringLiteral("title")),
             cellByHeader(header, row, QStringLiteral("text")), cellByHeader(header, row, QStringLiteral("presenter")),
             cellByHeader(header, row, QStringLiteral("duration"))});
    }
    return out;
}

// Picks the reader by the first byte that is not white space: "<" for XML, "[" or "{" for JSON,
// anything else for a table. No stories is a valid result, so this conversion does not fail.
bool convertRundown(DataSource &s, const QByteArray &bytes)
{
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.startsWith('<'))
        s.stories = xmlStories(bytes);
    else if (trimmed.startsWith('[') || trimmed.startsWith('{'))
        s.stories = jsonStories(bytes);
    else
        s.stories = tableStories(bytes);
    s.row = s.stories.isEmpty() ? 0 : std::clamp(s.row, 0, int(s.stories.size()) - 1);
    for (const RundownStory &story : std::as_const(s.stories))
        s.items.append(story.slug.isEmpty() ? story.title
                                            : QStringLiteral("%1 \u2014 %2").arg(story.slug, story.title));
    setRowValues(s);
    s.values.insert(QStringLiteral("Stories"), QString::number(s.stories.size()));
    return true;
}

} // namespace

QString dataKindName(int kind)
{
    const KindInfo *k = kindInfo(kind);
    return k ? tr(k->name) : QString();
}

QString dataMappingHint(int kind)
{
    const KindInfo *k = kindInfo(kind);
    return k && k->hint ? tr(k->hint) : QString();
}

// Clears the outcome of the last conversion, then runs the one for the kind. Rows, columns and
// stories are left to the converters, which need s.row to keep the chosen place.
bool convertData(DataSource &s, const QByteArray &bytes)
{
    s.values.clear();
    s.items.clear();
    s.failed = false;
    const KindInfo *k = kindInfo(s.kind);
    // False only when a conversion ran and refused. A kind without one gives true, with values and
    // items emptied.
    return !(k && k->convert && !k->convert(s, bytes));
}

// Converts on the calling thread, unlike the worker path for web answers. After a failure the
// converter's own status stands, and only the change is announced.
void DataHub::applyData(int index, const QByteArray &bytes)
{
    if (index < 0 || index >= m_sources.size())
        return;
    DataSource &s = m_sources[index];
    if (convertData(s, bytes))
        markUpdated(s);
    else
        emit changed();
}

void setRowValues(DataSource &s)
{
    if (s.kind == DataKind::Rundown) {
        // A row out of range still writes all the fields, as empty text, so the previous story
        // does not stay in them.
        const bool any = s.row >= 0 && s.row < s.stories.size();
        const RundownStory story = any ? s.stories[s.row] : RundownStory();
        s.values.insert(QStringLiteral("Slug"), story.slug);
        s.values.insert(QStringLiteral("Title"), story.title);
        s.values.insert(QStringLiteral("Text"), story.text);
        s.values.insert(QStringLiteral("Presenter"), story.presenter);
        s.values.insert(QStringLiteral("Duration"), story.duration);
        // Shown counting from one, so row 2 gives "3".
        s.values.insert(QStringLiteral("Number"), any ? QString::number(s.row + 1) : QString());
        s.values.insert(QStringLiteral("Next"), s.row + 1 < s.stories.size() ? s.stories[s.row + 1].title : QString());
        return;
    }
    const QStringList current = s.row >= 0 && s.row < s.rows.size() ? s.rows[s.row] : QStringList();
    for (int k = 0; k < s.columns.size(); ++k) {
        // A blank header gets a name by position: the third column becomes Column3. Columns with
        // the same header share one field, and the last of them wins.
        const QString word = s.columns[k].isEmpty() ? QStringLiteral("Column%1").arg(k + 1) : s.columns[k];
        // value(k) gives empty text where a row is shorter than the header.
        s.values.insert(word, current.value(k));
    }
    s.values.insert(QStringLiteral("Row"), QString::number(s.row + 1));
}

// Follows a path one segment at a time. "list[2].name" splits into list, [2] and name, and
// "list.2.name" reaches the same value. An empty path gives the root, and a step that does not fit
// gives undefined.
QJsonValue jsonPathValue(const QJsonValue &root, const QString &path)
{
    static const QRegularExpression segment(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QJsonValue v = root;
    for (QRegularExpressionMatchIterator it = segment.globalMatch(path); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (v.isUndefined())
            break;
        if (m.capturedLength(2) > 0) {
            v = v.isArray() ? v.toArray().at(m.captured(2).toInt()) : QJsonValue(QJsonValue::Undefined);
            continue;
        }
        const QString word = m.captured(1);
        // A word of digits is an index only inside an array; in an object it is looked up as a
        // key.
        if (v.isArray() && digits.match(word).hasMatch())
            v = v.toArray().at(word.toInt());
        else if (v.isObject())
            v = v.toObject().value(word);
        else
            v = QJsonValue(QJsonValue::Undefined);
    }
    return v;
}

// Null, undefined, objects and arrays become empty text, which flattenJson relies on to leave them
// out.
QString jsonValueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    if (value.isDouble()) {
        const double d = value.toDouble();
        const double r = std::round(d);
        // Whole numbers are written in full: 123456789 would come out as 1.2345679e+08 below. The
        // bound keeps the cast within the range of qint64.
        if (std::isfinite(d) && d == r && std::abs(r) < 9.2e18)
            return QString::number(qint64(r));
        return QString::number(d, 'g', 8);
    }
    return QString();
}

// Turns nested data into fields named by their path: {"a":{"b":[5,6]}} gives a.b[0] = 5 and a.b[1]
// = 6. Past the depth limit, objects and arrays are dropped because they have no text.
void flattenJson(const QJsonValue &value, const QString &prefix, QMap<QString, QString> &fields, int depth)
{
    // Checked on entry to each call, so the recursion winds down quickly once the map is full.
    if (fields.size() > kFlattenFields)
        return;
    if (value.isObject() && depth < kFlattenDepth) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            flattenJson(it.value(), prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key(), fields,
                        depth + 1);
        return;
    }
    if (value.isArray() && depth < kFlattenDepth) {
        const QJsonArray a = value.toArray();
        // Only the first 10 elements are taken, so one long list does not use up the room for
        // other fields.
        for (int i = 0; i < std::min(int(a.size()), kFlattenElements); ++i)
            flattenJson(a.at(i), QStringLiteral("%1[%2]").arg(prefix).arg(i), fields, depth + 1);
        return;
    }
    // A bare value at the root has no path to be named by and is skipped, as is anything without
    // text.
    if (const QString text = jsonValueText(value); !prefix.isEmpty() && !text.isEmpty())
        fields.insert(prefix, text);
}

QString feedPlainText(const QString &text)
{
    QString plain = text;
    // Text with neither sign has no tags or entities, so the costly HTML reading is skipped.
    if (plain.contains(QLatin1Char('<')) || plain.contains(QLatin1Char('&'))) {
        // Qt's HTML reading takes time in the square of the nesting; a text
        // longer than any feed item loses its tags first, so only its
        // entities are left for Qt to read.
        if (plain.size() > kMaxFeedMarkup) {
            static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
            // A space takes the tag's place, so the words on either side of it do not run
            // together.
            plain.replace(tag, QStringLiteral(" "));
        }
        plain = QTextDocumentFragment::fromHtml(plain).toPlainText();
    }
    return plain.simplified();
}

// Compares without regard to case, so "Title" answers to "title". The first matching header
// decides, and a row too short to reach it gives empty text.
QString cellByHeader(const QStringList &header, const QStringList &row, const QString &word)
{
    for (int i = 0; i < header.size(); ++i)
        if (header[i].compare(word, Qt::CaseInsensitive) == 0)
            return row.value(i);
    return QString();
}
