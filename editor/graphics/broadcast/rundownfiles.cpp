/*
 * Reads a rundown from a MOS running order or from delimited text, and writes one out as CSV.
 * readRundownFile decides the format and the text encoding, then hands over to one of two readers,
 * which can also be called directly. Each reader gathers its stories apart and assigns them to the
 * caller's rundown only when at least one was found, so a failed read leaves it as it was and sets
 * the error text. Typed lengths go through parseRundownLength, and the export takes its times from
 * rundownTimings, so both follow the same rules as the rest of the rundown code.
 */
#include "editor/graphics/broadcast/rundownfiles.h"

#include "editor/graphics/broadcast/rundown.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace editor {

namespace {

// Running orders are a few hundred lines; anything far larger is not one.
constexpr qint64 kMaxRundownBytes = 16LL * 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Rundown", text);
}

QString couldNotOpen()
{
    return tr(QT_TRANSLATE_NOOP("editor::Rundown", "The file could not be opened."));
}

QString noStories()
{
    return tr(QT_TRANSLATE_NOOP("editor::Rundown", "No stories were found in the file."));
}

// Unreadable text gives 0. The end of an item only uses durations and time bases above 0, so a bad
// number counts like a missing one.
double mosNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Looks for the words anywhere in the cell, with case mattering. The lists are in lower case, so
// the cell must be case-folded beforehand.
bool cellHas(const QString &cell, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (cell.contains(QString::fromUtf16(w)))
            return true;
    return false;
}

enum class Role { Story, Length, Kind, Notes };

// Field positions in a row; -1 means the role has no column.
struct Columns
{
    int story = -1;
    int length = -1;
    int kind = -1;
    int notes = -1;
};

// The lists hold stems, so one entry covers several headings: "dur" is found in "duration" as well
// as in "dur.".
bool matchesRole(Role role, const QString &cell)
{
    switch (role) {
    case Role::Story:
        return cellHas(cell,
                       {u"slug", u"story", u"title", u"name", u"item", u"сюжет", u"назв", u"тема", u"սյուժե", u"անուն",
                        u"վերնագ"});
    case Role::Length:
        return cellHas(cell, {u"dur", u"length", u"time", u"est", u"хрон", u"длит", u"время", u"տևող", u"ժամ"});
    case Role::Kind:
        return cellHas(cell, {u"type", u"kind", u"format", u"fmt", u"тип", u"формат", u"տեսակ"});
    case Role::Notes:
        return cellHas(cell,
                       {u"note", u"script", u"presenter", u"comment", u"anchor", u"прим", u"ведущ", u"коммент",
                        u"նշում", u"հաղորդ"});
    }
    return false;
}

// Returns a reference, so the header loop can test a role's column and set it through the same
// variable. Notes leaves the switch for the last return.
int &columnOf(Columns &c, Role role)
{
    switch (role) {
    case Role::Story:
        return c.story;
    case Role::Length:
        return c.length;
    case Role::Kind:
        return c.kind;
    case Role::Notes:
        break;
    }
    return c.notes;
}

// A row shorter than the header, or a role without a column, gives an empty string instead of an
// index out of range.
QString cell(const QStringList &fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

} // namespace

QString decodeLocalCodePage(const QByteArray &bytes)
{
    const char *name = QLocale().language() == QLocale::Russian ? "windows-1251" : "windows-1252";
    QStringDecoder decoder(name);
    // The decoder is not valid when Qt has no converter for the name. Latin-1 then always gives
    // some text, since each byte stands for one character.
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

bool readRundownFile(const QString &path, int fps, Rundown &rundown, QString &error)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxRundownBytes || !file.open(QIODevice::ReadOnly)) {
        error = couldNotOpen();
        return false;
    }
    // Asks for one byte more than the limit, so a file that grew after its size was checked is
    // still noticed and turned down, not cut short.
    const QByteArray bytes = file.read(kMaxRundownBytes + 1);
    if (bytes.size() > kMaxRundownBytes) {
        error = couldNotOpen();
        return false;
    }
    // The readers work on this copy, which also carries over the present title, on-air time and
    // target for files that do not give them.
    Rundown copy = rundown;
    const QString suffix = path.toLower();
    // The content decides first, so an XML file with another suffix is recognised. The suffix only
    // helps when the data does not begin with '<'.
    const bool mos = bytes.trimmed().startsWith('<') || suffix.endsWith(QLatin1String(".xml"))
        || suffix.endsWith(QLatin1String(".mos"));
    bool ok = false;
    if (mos) {
        // Trimmed because an XML declaration must stand at the very start of the data; a blank
        // line before it would be a parse error.
        ok = readMosRunningOrder(bytes.trimmed(), fps, copy, error);
    } else {
        // Stateless makes a character cut off at the end of the data count as an error instead of
        // being kept for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Has to be a QString, not auto: decode returns an object that only converts when it is
        // turned into a string, and hasError below needs the conversion done.
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            text = decodeLocalCodePage(bytes);
        // A byte order mark left in the text would become part of the first cell.
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        ok = readDelimitedRundown(text, fps, copy, error);
    }
    if (!ok)
        return false;
    // Only when neither the file nor the earlier rundown has a title.
    if (copy.title.isEmpty())
        copy.title = info.completeBaseName();
    rundown = copy;
    return true;
}

bool readMosRunningOrder(const QByteArray &data, int fps, Rundown &rundown, QString &error)
{
    fps = std::max(fps, 1);
    Rundown copy = rundown;
    // Only the stories are dropped. Title, on-air time and target stay unless the document brings
    // its own.
    copy.items.clear();
    QXmlStreamReader xml(data);
    // These two flags stand for the place in the document, so that an element is only taken where
    // it belongs; storySlug, for one, is ignored inside an item.
    bool inStory = false;
    bool inItem = false;
    RundownItem story;
    double seconds = 0;
    double objTB = 0;
    double objDur = -1;
    double itemEdDur = -1;
    // Not anchored, so the time is also found when a date stands before it.
    static const QRegularExpression clock(QStringLiteral("(\\d{1,2}):(\\d{2}):(\\d{2})"));
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"story") {
                story = RundownItem();
                seconds = 0;
                inStory = true;
            } else if (name == u"item" && inStory) {
                inItem = true;
                objTB = 0;
                objDur = -1;
                itemEdDur = -1;
            } else if (!inStory && name == u"roSlug") {
                copy.title = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (!inStory && name == u"roEdStart") {
                const QRegularExpressionMatch m =
                    clock.match(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
                // Padded to two-digit hours, "9:05:00" to "09:05:00", the form in which
                // rundownClock reads it.
                if (m.hasMatch())
                    copy.onAir = m.captured(0).rightJustified(8, QLatin1Char('0'));
            } else if (!inStory && name == u"roEdDur") {
                const qint64 target = parseRundownLength(xml.readElementText(QXmlStreamReader::SkipChildElements), fps);
                // An unreadable length comes back as -1 and is stored as 0, for which
                // rundownTimings uses the planned total.
                copy.target = target < 1 ? 0 : target;
            } else if (inStory && !inItem && name == u"storySlug") {
                story.slug = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (inItem && name == u"itemEdDur") {
                itemEdDur = mosNumber(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (inItem && name == u"objDur") {
                objDur = mosNumber(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (inItem && name == u"objTB") {
                objTB = mosNumber(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (inItem && name == u"itemSlug") {
                const QString slug = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                // The notes follow the item slugs until a mosID has set the kind; from then on the
                // story's later items leave them alone.
                if (story.kind.isEmpty())
                    story.notes = slug;
            } else if (inItem && name == u"mosID") {
                const QString id = xml.readElementText(QXmlStreamReader::SkipChildElements);
                // The first mosID in the story decides, and later ones are skipped.
                if (story.kind.isEmpty())
                    story.kind = id.contains(QLatin1String("cg"), Qt::CaseInsensitive)
                            || id.contains(QLatin1String("gfx"), Qt::CaseInsensitive)
                        ? QStringLiteral("GFX")
                        : QStringLiteral("PKG");
            }
            // readElementText leaves the reader on the element's end, which
            // is then not seen as an end token; only story and item need it.
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"item" && inItem) {
                // The time base is units per second, and without one the durations count as
                // frames. An itemEdDur of 500 with a base of 50 adds 10 seconds.
                const double base = objTB > 0 ? objTB : fps;
                // The item's edited duration goes before the object's full one; only one of them
                // is added.
                if (itemEdDur > 0)
                    seconds += itemEdDur / base;
                else if (objDur > 0)
                    seconds += objDur / base;
                inItem = false;
            } else if (name == u"story" && inStory) {
                // Turned into frames once, from the story's sum, so rounding does not build up
                // from item to item.
                const double frames = double(fps) * seconds;
                // A duration beyond the frame range is not a length anyone planned.
                story.planned = std::isfinite(frames) && frames >= 0 && frames <= double(UnboundedFrames)
                    ? qint64(std::llround(frames))
                    : 0;
                if (story.slug.isEmpty())
                    story.slug = tr(QT_TRANSLATE_NOOP("editor::Rundown", "Story %1")).arg(copy.items.size() + 1);
                story.sequence = 0;
                copy.items.append(story);
                inStory = false;
            }
        }
    }
    // The stories found decide, not the parser's state: a document that breaks off after some
    // complete stories still gives those. With none, the message tells broken XML from a file
    // without stories.
    if (copy.items.isEmpty()) {
        error = xml.hasError()
            ? tr(QT_TRANSLATE_NOOP("editor::Rundown", "The MOS file could not be read: %1")).arg(xml.errorString())
            : noStories();
        return false;
    }
    rundown = copy;
    return true;
}

// Splits one line, with quotes protecting the separator: "A ""B"", C",90 gives A "B", C and 90.
// Spaces around a field are trimmed, inside quotes too. A quote left open runs to the end of the
// line.
QStringList splitRundownRow(const QString &line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted field stand for one; the extra step skips
                // the second, which would otherwise close the field.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            // Also reached in the middle of a field, so ab"c,d" becomes the single field abc,d.
            quoted = true;
        } else if (ch == separator) {
            fields.append(field.trimmed());
            field.clear();
        } else {
            field += ch;
        }
    }
    // The last field has no separator after it. The result therefore has at least one entry, and a
    // trailing separator gives an empty last field.
    fields.append(field.trimmed());
    return fields;
}

bool readDelimitedRundown(const QString &text, int fps, Rundown &rundown, QString &error)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines;
    for (const QString &line : text.split(breaks))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    if (lines.isEmpty()) {
        error = tr(QT_TRANSLATE_NOOP("editor::Rundown", "The file is empty."));
        return false;
    }
    const QString &first = lines.first();
    // Judged from the first line alone. Any tab wins, then whichever of semicolon and comma is
    // more frequent, with a comma on a tie or when neither occurs.
    const QChar separator = first.contains(QLatin1Char('\t'))           ? QLatin1Char('\t')
        : first.count(QLatin1Char(';')) > first.count(QLatin1Char(',')) ? QLatin1Char(';')
                                                                        : QLatin1Char(',');
    const QStringList header = splitRundownRow(first, separator);
    Columns columns;
    for (int i = 0; i < header.size(); ++i) {
        const QString c = header.at(i).simplified().toCaseFolded();
        // A cell goes to the first role that matches and is still free, in this order. "Story
        // notes" is taken as the story column if there is none yet, otherwise as the notes. The
        // break keeps one cell from filling two roles.
        for (Role role : {Role::Story, Role::Length, Role::Kind, Role::Notes}) {
            int &column = columnOf(columns, role);
            if (column < 0 && matchesRole(role, c)) {
                column = i;
                break;
            }
        }
    }
    int firstStory = 0;
    // A story or length heading makes the first line a header. Without either it is read as a
    // story itself, and the columns are guessed from its cells.
    if (columns.story >= 0 || columns.length >= 0) {
        firstStory = 1;
    } else {
        columns.story = 0;
        if (header.size() > 1) {
            // The first cell after the slug that reads as a length. For Sport, PKG, 2:00, Long
            // script this gives column 2, and the loop below then makes 1 the kind and 3 the
            // notes.
            for (int i = 1; i < header.size() && columns.length < 0; ++i)
                if (parseRundownLength(header.at(i), fps) >= 0)
                    columns.length = i;
            for (int i = 1; i < header.size(); ++i) {
                if (i == columns.length)
                    continue;
                // A cell of up to 6 characters is taken as the kind, such as "LIVE". Once that is
                // settled, the next cell goes to the notes whatever its size.
                if (columns.kind < 0 && header.at(i).size() <= 6)
                    columns.kind = i;
                else if (columns.notes < 0 && i != columns.kind)
                    columns.notes = i;
            }
        }
    }
    // Reached when the header named a length but no story; the first column then holds the slugs.
    if (columns.story < 0)
        columns.story = 0;
    QList<RundownItem> stories;
    for (int i = firstStory; i < lines.size(); ++i) {
        const QStringList fields = splitRundownRow(lines.at(i), separator);
        RundownItem story;
        story.slug = cell(fields, columns.story);
        // Rows without a slug are passed over, so stories is not padded with blank entries.
        if (story.slug.isEmpty())
            continue;
        const qint64 planned = columns.length >= 0 ? parseRundownLength(cell(fields, columns.length), fps) : 0;
        // An unreadable length (-1) and a missing column both end as 0, so a bad cell costs the
        // length and not the story.
        story.planned = planned > 0 ? planned : 0;
        story.kind = cell(fields, columns.kind).toUpper();
        story.notes = cell(fields, columns.notes);
        stories.append(story);
    }
    if (stories.isEmpty()) {
        error = noStories();
        return false;
    }
    // Only the stories are replaced; title, on-air time and target stay with the caller's rundown.
    rundown.items = stories;
    return true;
}

// Quotes a field only when it needs it, doubling the quotes inside, which splitRundownRow undoes.
// The semicolon is included because some readers split on it, this one among them.
QString csvField(const QString &text)
{
    // A carriage return is quoted too, so a slug from a MOS file cannot split a row.
    static const QRegularExpression special(QStringLiteral("[,\"\\n\\r;]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeRundownCsv(const QString &path, const Project &project, QString &error)
{
    const int fps = std::max(project.fps, 1);
    const Rundown &rundown = project.rundown;
    const RundownTimings timings = rundownTimings(project);
    // A trial at offset 0: an empty clock means no valid on-air time. The time columns then show
    // durations from the start, under another heading.
    const bool hasClock = !rundownClock(rundown, 0, fps).isEmpty();
    auto at = [&](qint64 offset) {
        return hasClock ? rundownClock(rundown, offset, fps) : rundownDuration(offset, fps);
    };
    QStringList out;
    out.append(csvField(rundown.title));
    out.append(QStringList{QStringLiteral("#"), tr(QT_TRANSLATE_NOOP("editor::Rundown", "Story")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Type")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Planned")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Actual")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Over/under")),
                           hasClock ? tr(QT_TRANSLATE_NOOP("editor::Rundown", "On air"))
                                    : tr(QT_TRANSLATE_NOOP("editor::Rundown", "Starts at")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Back time")),
                           tr(QT_TRANSLATE_NOOP("editor::Rundown", "Notes"))}
                   .join(QLatin1Char(',')));
    for (int i = 0; i < rundown.items.size(); ++i) {
        const RundownItem &story = rundown.items.at(i);
        // rundownTimings adds one entry per story in the same order, so the index fits both lists.
        const StoryTiming &t = timings.stories.at(i);
        const bool edited = t.edited >= 0;
        // Without an edited length the actual and over/under cells stay empty, but the commas
        // remain, so the columns still line up. At 25 fps, 2250 frames edited against 2000 planned
        // show +0:10.
        out.append(QStringList{QString::number(i + 1), csvField(story.slug), csvField(story.kind),
                               rundownDuration(t.planned, fps), edited ? rundownDuration(t.edited, fps) : QString(),
                               edited ? rundownDuration(t.edited - t.planned, fps, true) : QString(), at(t.start),
                               at(t.backTime), csvField(story.notes)}
                       .join(QLatin1Char(',')));
    }
    // The actual total counts the planned length for stories not yet edited. Over/under is
    // measured against the target here, not against the planned total as a story's planned length
    // is in the rows above.
    out.append(
        QStringList{QString(), tr(QT_TRANSLATE_NOOP("editor::Rundown", "Total")), QString(),
                    rundownDuration(timings.plannedTotal, fps), rundownDuration(timings.usedTotal, fps),
                    rundownDuration(timings.usedTotal - timings.target, fps, true), QString(),
                    tr(QT_TRANSLATE_NOOP("editor::Rundown", "Target %1")).arg(rundownDuration(timings.target, fps)),
                    QString()}
            .join(QLatin1Char(',')));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = tr(QT_TRANSLATE_NOOP("editor::Rundown", "The file could not be written."));
        return false;
    }
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of names
    // outside ASCII.
    file.write("\xEF\xBB\xBF");
    file.write((out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // An error in either write above makes commit fail, so their results need no check of their
    // own.
    if (!file.commit()) {
        error = tr(QT_TRANSLATE_NOOP("editor::Rundown", "The file could not be written."));
        return false;
    }
    return true;
}

} // namespace editor
