/*
 * Holds the newsroom's records in memory, loads them from two stored settings on construction and
 * saves them back as JSON. The methods that change records call touch(), which restarts a timer
 * and emits changed(). When the timer ends, a snapshot taken on the GUI thread goes to a single
 * worker thread, which makes the text and writes it; save() instead writes on the calling thread,
 * after waiting for the worker. Saves are numbered, so that an older one gives way to a newer and
 * savePending() can tell whether one is outstanding. Pointers handed out lead into the lists and
 * last only until those change.
 */
#include "studio/newsroom/newsroom.h"

#include "common/avholders.h"
#include "common/keptaside.h"
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/newsroom/newsjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

// Archived shows have a key of their own, so a text that cannot be read under one key leaves the
// other's records usable.
const QString kDataKey = QStringLiteral("news/data");
const QString kOldKey = QStringLiteral("news/old");
const QString kArea = QStringLiteral("newsroom");

// Pairs a stored word with its untranslated English label. The word is what records and saved JSON
// hold, so changing one here would orphan the values already stored; the label may change freely
// along with its translations.
struct WordLabel
{
    const char *word;
    const char *label;
};

// Labels are translated in the "Newsroom" context at the call.
constexpr WordLabel kKinds[] = {
    {"reader", QT_TRANSLATE_NOOP("Newsroom", "Reader: the anchor reads")},
    {"vo", QT_TRANSLATE_NOOP("Newsroom", "VO: voice over video")},
    {"sot", QT_TRANSLATE_NOOP("Newsroom", "SOT: sound bite")},
    {"package", QT_TRANSLATE_NOOP("Newsroom", "Package: a finished report")},
    {"live", QT_TRANSLATE_NOOP("Newsroom", "Live shot")},
    {"phone", QT_TRANSLATE_NOOP("Newsroom", "Phone or video call")},
    {"break", QT_TRANSLATE_NOOP("Newsroom", "Break or advertising")},
    {"breaking", QT_TRANSLATE_NOOP("Newsroom", "Breaking news")},
};
// nullptr: a fixed tag, the same in every language.
constexpr WordLabel kKindTags[] = {
    {"reader", QT_TRANSLATE_NOOP("Newsroom", "READ")},
    {"vo", nullptr},
    {"sot", nullptr},
    {"package", QT_TRANSLATE_NOOP("Newsroom", "PKG")},
    {"live", QT_TRANSLATE_NOOP("Newsroom", "LIVE")},
    {"phone", QT_TRANSLATE_NOOP("Newsroom", "PHONE")},
    {"break", QT_TRANSLATE_NOOP("Newsroom", "BREAK")},
    {"breaking", QT_TRANSLATE_NOOP("Newsroom", "BREAKING")},
};
// setStoryStatus() accepts only the words of this table, and "approved", "edited" and "killed" are
// also compared by name further down.
constexpr WordLabel kStatuses[] = {
    {"draft", QT_TRANSLATE_NOOP("Newsroom", "Draft")},    {"ready", QT_TRANSLATE_NOOP("Newsroom", "Ready for editing")},
    {"edited", QT_TRANSLATE_NOOP("Newsroom", "Edited")},  {"approved", QT_TRANSLATE_NOOP("Newsroom", "Approved")},
    {"killed", QT_TRANSLATE_NOOP("Newsroom", "Dropped")},
};
constexpr WordLabel kVideoStatuses[] = {
    {"none", QT_TRANSLATE_NOOP("Newsroom", "No video")},
    {"wanted", QT_TRANSLATE_NOOP("Newsroom", "Video needed")},
    {"editing", QT_TRANSLATE_NOOP("Newsroom", "Being edited")},
    {"ready", QT_TRANSLATE_NOOP("Newsroom", "Video ready")},
};
constexpr WordLabel kRoles[] = {
    {"reporter", QT_TRANSLATE_NOOP("Newsroom", "Journalist")},
    {"correspondent", QT_TRANSLATE_NOOP("Newsroom", "Correspondent")},
    {"editor", QT_TRANSLATE_NOOP("Newsroom", "Editor")},
    {"producer", QT_TRANSLATE_NOOP("Newsroom", "Producer")},
    {"videoEditor", QT_TRANSLATE_NOOP("Newsroom", "Video editor")},
    {"anchor", QT_TRANSLATE_NOOP("Newsroom", "Anchor")},
    {"camera", QT_TRANSLATE_NOOP("Newsroom", "Camera operator")},
};

// Keeps the order of the table, so the order of the rows above is the order callers get.
template <std::size_t N>
QStringList wordsOf(const WordLabel (&set)[N])
{
    QStringList words;
    for (const WordLabel &w : set)
        words.append(QLatin1String(w.word));
    return words;
}

template <std::size_t N>
const WordLabel *find(const WordLabel (&set)[N], const QString &word)
{
    for (const WordLabel &w : set)
        if (word == QLatin1String(w.word))
            return &w;
    return nullptr;
}

// A word missing from the table is returned as it is, so a record with an unknown word still shows
// something.
template <std::size_t N>
QString labelOf(const WordLabel (&set)[N], const QString &word)
{
    const WordLabel *w = find(set, word);
    return w ? QCoreApplication::translate("Newsroom", w->label) : word;
}

} // namespace

Newsroom::Newsroom(Database *database, QObject *parent)
    : Newsroom(database, StudioClock::system(), parent)
{
}

// snapshot() fills this by position, so the order of the fields must match the list there. Two
// neighbours of the same type could be swapped without a compile error.
struct Newsroom::Snapshot
{
    QList<News::Rundown> rundowns;
    QList<News::Rundown> earlierShows;
    QList<News::Person> staff;
    QList<News::Headline> headlines;
    QList<News::Graphic> graphics;
    QList<News::Clip> clips;
    int wpm = kDefaultWpm;
    QString me;
    bool mosOn = false;
    QString mosId;
    int mosPort = kDefaultMosPort;
    QStringList mosSystems;
};

// A null clock falls back to the system clock. load() comes last because it needs the clock to
// date a text it has to set aside.
Newsroom::Newsroom(Database *database, std::shared_ptr<const StudioClock> clock, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_clock(clock ? std::move(clock) : StudioClock::system()),
      m_saveTimer(new QTimer(this)),
      m_writer(new QThreadPool(this))
{
    // One thread makes background saves run one after another in the order they were started, so
    // two never write at the same time.
    m_writer->setMaxThreadCount(1);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &Newsroom::saveInBackground);
    load();
}

Newsroom::~Newsroom()
{
    // A text still being made is dropped with the newsroom.
    m_writer->waitForDone();
}

QStringList Newsroom::kinds()
{
    return wordsOf(kKinds);
}
QStringList Newsroom::statuses()
{
    return wordsOf(kStatuses);
}
QStringList Newsroom::videoStatuses()
{
    return wordsOf(kVideoStatuses);
}
QStringList Newsroom::roles()
{
    return wordsOf(kRoles);
}
QString Newsroom::kindLabel(const QString &kind)
{
    return labelOf(kKinds, kind);
}
QString Newsroom::statusLabel(const QString &status)
{
    return labelOf(kStatuses, status);
}
QString Newsroom::videoStatusLabel(const QString &status)
{
    return labelOf(kVideoStatuses, status);
}
QString Newsroom::roleLabel(const QString &role)
{
    return labelOf(kRoles, role);
}

// Both an unknown kind and one with a null label give the word in capitals: "vo" becomes "VO".
QString Newsroom::kindTag(const QString &kind)
{
    const WordLabel *w = find(kKindTags, kind);
    if (!w)
        return kind.toUpper();
    return w->label ? tr(w->label) : kind.toUpper();
}

// Producers count as editors here. The argument is the stored role word, not its translated label.
bool Newsroom::isEditorRole(const QString &role)
{
    return role == QLatin1String("editor") || role == QLatin1String("producer");
}

QString Newsroom::newId()
{
    return News::newId();
}

qint64 Newsroom::nowMs() const
{
    return m_clock->localNow().toMSecsSinceEpoch();
}

// Starting a running timer again resets it, so a burst of changes is saved once, after the last of
// them. Call it when the change is complete, since directly connected listeners of changed() read
// the records at once.
void Newsroom::touch()
{
    m_saveTimer->start();
    emit changed();
}

// Covers both stages of a background save: the timer still running, and a numbered save not yet
// reported back. With m_saves at 5 and m_written at 4, save 5 is still on its way.
bool Newsroom::savePending() const
{
    return m_saveTimer->isActive() || m_written < m_saves;
}

// Puts the raw bytes in a file beside the database, because the next save overwrites the stored
// value. The slash in the key cannot stay in a file name: "news/data" becomes "news-data-unread".
// Without a database folder nothing is kept or logged.
void Newsroom::keepUnreadable(const QString &key, const QByteArray &bytes)
{
    if (!m_database || m_database->folder().isEmpty())
        return;
    QString why;
    const QString path = ::keepAside(m_database->folder(),
                                     QString(key).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral("-unread"),
                                     QStringLiteral("json"), QDateTime::fromMSecsSinceEpoch(nowMs()), bytes, &why);
    if (!path.isEmpty())
        logEvent(LogLevel::Warning, kArea,
                 tr("The stored newsroom value %1 could not be read; it was kept in %2").arg(key, path));
    else
        logEvent(LogLevel::Warning, kArea,
                 tr("The stored newsroom value %1 could not be read nor kept aside: %2").arg(key, why));
}

// Appends to the record lists without clearing them, so it relies on their being empty, as they
// are in the constructor. It does not call touch(): loading alone starts no save.
void Newsroom::load()
{
    if (!m_database)
        return;
    const QByteArray dataBytes = m_database->setting(kDataKey, QString()).toByteArray();
    QJsonParseError error{};
    const QJsonDocument dataDoc = QJsonDocument::fromJson(dataBytes, &error);
    // An empty text is a parse error too, but it only means that nothing has been stored yet, so
    // it is left out of the check. Valid JSON of the wrong shape, such as an array here, counts as
    // unreadable.
    if (!dataBytes.trimmed().isEmpty() && (error.error != QJsonParseError::NoError || !dataDoc.isObject()))
        keepUnreadable(kDataKey, dataBytes);
    const QJsonObject data = dataDoc.object();
    // A missing or non-numeric speed gives the default, and a number outside the range is pulled
    // to the nearer limit.
    m_wpm = std::clamp(data.value(QStringLiteral("wpm")).toInt(kDefaultWpm), kMinWpm, kMaxWpm);
    m_me = data.value(QStringLiteral("me")).toString();
    m_mosOn = data.value(QStringLiteral("mosOn")).toBool(false);
    m_mosId = data.value(QStringLiteral("mosId")).toString();
    m_mosPort = data.value(QStringLiteral("mosPort")).toInt(kDefaultMosPort);
    m_mosSystems.clear();
    for (const QJsonValue &v : data.value(QStringLiteral("mosSystems")).toArray())
        if (!v.toString().trimmed().isEmpty())
            m_mosSystems.append(v.toString().trimmed());
    auto each = [&data](const char *key, auto f) {
        for (const QJsonValue &v : data.value(QLatin1String(key)).toArray())
            f(v.toObject());
    };
    each("rundowns", [this](const QJsonObject &o) { m_rundowns.append(News::rundownFromJson(o)); });
    each("staff", [this](const QJsonObject &o) { m_staff.append(News::personFromJson(o)); });
    each("headlines", [this](const QJsonObject &o) { m_headlines.append(News::headlineFromJson(o)); });
    each("graphics", [this](const QJsonObject &o) { m_graphics.append(News::graphicFromJson(o)); });
    each("clips", [this](const QJsonObject &o) { m_clips.append(News::clipFromJson(o)); });

    const QByteArray oldBytes = m_database->setting(kOldKey, QString()).toByteArray();
    const QJsonDocument oldDoc = QJsonDocument::fromJson(oldBytes, &error);
    if (!oldBytes.trimmed().isEmpty() && (error.error != QJsonParseError::NoError || !oldDoc.isArray()))
        keepUnreadable(kOldKey, oldBytes);
    // A document that is not an array yields an empty one, so after a failed read the archive
    // simply starts empty.
    for (const QJsonValue &v : oldDoc.array())
        m_earlierShows.append(News::rundownFromJson(v.toObject()));
}

Newsroom::Snapshot Newsroom::snapshot() const
{
    // The lists are shared, not copied, until the GUI thread changes them.
    return {m_rundowns, m_earlierShows, m_staff, m_headlines, m_graphics, m_clips,
            m_wpm,      m_me,           m_mosOn, m_mosId,     m_mosPort, m_mosSystems};
}

// Runs on the worker thread for timed saves, so it must work from the snapshot alone and never
// read the live members. The member names must match those load() looks up.
QPair<QByteArray, QByteArray> Newsroom::serialize(const Snapshot &s)
{
    auto array = [](const auto &list) {
        QJsonArray a;
        for (const auto &item : list)
            a.append(News::toJson(item));
        return a;
    };
    QJsonObject data{{QStringLiteral("wpm"), s.wpm},
                           {QStringLiteral("me"), s.me},
                           {QStringLiteral("mosOn"), s.mosOn},
                           {QStringLiteral("mosId"), s.mosId},
                           {QStringLiteral("mosPort"), s.mosPort},
                           {QStringLiteral("rundowns"), News::toJson(s.rundowns)},
                           {QStringLiteral("staff"), array(s.staff)},
                           {QStringLiteral("headlines"), array(s.headlines)},
                           {QStringLiteral("graphics"), array(s.graphics)},
                           {QStringLiteral("clips"), array(s.clips)}};
    // Left out when empty; load() reads a missing member as an empty list, so nothing is lost.
    if (!s.mosSystems.isEmpty())
        data.insert(QStringLiteral("mosSystems"), QJsonArray::fromStringList(s.mosSystems));
    return {QJsonDocument(data).toJson(QJsonDocument::Compact),
            QJsonDocument(News::toJson(s.earlierShows)).toJson(QJsonDocument::Compact)};
}

QPair<QByteArray, QByteArray> Newsroom::storedForm() const
{
    return serialize(snapshot());
}

// Writes at once and blocks until done. Stopping the timer first drops the timed save that this
// one replaces.
void Newsroom::save()
{
    m_saveTimer->stop();
    // A timed save still being written is older: let it end first.
    m_writer->waitForDone();
    // Counted as written straight away because the write below happens in this same call, so
    // savePending() is false afterwards.
    m_written = ++m_saves;
    m_latestSave->store(m_saves);
    write(storedForm());
}

namespace {

// Writes the two texts over a connection of the writer thread's own, so the
// GUI thread does not wait for a large newsroom to reach the disk.
bool writeOnOwnConnection(const QString &file, const QPair<QByteArray, QByteArray> &stored, quint64 number,
                          QString *why)
{
    // Qt allows a connection to be used only in the thread that made it. The save number keeps the
    // name distinct from that of any other save of this newsroom.
    const QString name = QStringLiteral("newsroom-writer-%1").arg(number);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open() && db.transaction()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
            ok = true;
            // Both values go in one transaction, so a show moved between the current and the
            // archived list cannot end up stored in both or in neither. Once one statement fails,
            // the && skips the rest and the commit.
            for (const auto &[key, value] : {std::pair{kDataKey, stored.first}, std::pair{kOldKey, stored.second}}) {
                q.bindValue(0, key);
                q.bindValue(1, value);
                ok = ok && q.exec();
            }
            ok = ok && db.commit();
            if (!ok) {
                *why = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
                db.rollback();
            }
        } else {
            *why = db.lastError().text();
        }
        db.close();
    }
    // Must come after the inner block, which destroys the query and the database handle; Qt warns
    // about removing a connection that is still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

// Takes its number and its snapshot on the GUI thread, then leaves the slow part to the worker.
// With no open database the save is counted as done, so savePending() does not stay true for ever.
void Newsroom::saveInBackground()
{
    const quint64 number = ++m_saves;
    m_latestSave->store(number);
    if (!m_database || !m_database->isOpen()) {
        m_written = number;
        return;
    }
    QPointer<Newsroom> self(this);
    // The worker gets its own copies of the file path and the snapshot, so it does not touch the
    // database object or the lists. If saves 7 and 8 are both queued, 7 finds 8 as the latest
    // number and writes nothing.
    m_writer->start([self, number, latest = m_latestSave, file = m_database->filePath(), snapshot = snapshot()] {
        const QPair<QByteArray, QByteArray> stored = serialize(snapshot);
        QString why;
        // A newer save is on its way: this older text is not written.
        const bool written = latest->load() == number && writeOnOwnConnection(file, stored, number, &why);
        // An empty reason with nothing written means the save gave way to a newer one, which is no
        // error.
        if (!written && !why.isEmpty())
            logEvent(LogLevel::Warning, kArea, QStringLiteral("SQL error: %1").arg(why));
        // Queued back to this object's thread, so m_written is changed there and needs no lock.
        QMetaObject::invokeMethod(
            self.data(),
            [self, number] {
                // A report can arrive after save() has already set a higher number; the comparison
                // keeps the count from going back.
                if (self && number > self->m_written)
                    self->m_written = number;
            },
            Qt::QueuedConnection);
    });
}

void Newsroom::write(const QPair<QByteArray, QByteArray> &stored)
{
    if (!m_database)
        return;
    m_database->setSetting(kDataKey, stored.first);
    m_database->setSetting(kOldKey, stored.second);
}

// Looks only at current rundowns, not archived ones. The non-const loop detaches the list from a
// snapshot still being written, so look the record up again before each change rather than keep
// the pointer across a return to the event loop.
News::Rundown *Newsroom::findRundown(const QString &id)
{
    for (News::Rundown &r : m_rundowns)
        if (r.id == id)
            return &r;
    return nullptr;
}

// Sets *rundown only when the story is found; on a miss the caller's pointer keeps its old value.
News::Story *Newsroom::findStory(const QString &id, News::Rundown **rundown)
{
    for (News::Rundown &r : m_rundowns)
        for (News::Story &s : r.stories)
            if (s.id == id) {
                if (rundown)
                    *rundown = &r;
                return &s;
            }
    return nullptr;
}

// Ignores case and the spaces around the wanted name. People without a name are passed over, so a
// blank name matches nobody; among namesakes the first in the list wins.
const News::Person *Newsroom::personByName(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const News::Person &p : m_staff)
        if (!p.name.isEmpty() && p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

News::Person *Newsroom::personByName(const QString &name)
{
    return const_cast<News::Person *>(std::as_const(*this).personByName(name));
}

QString Newsroom::myName() const
{
    const QString me = m_me.trimmed();
    return me.isEmpty() ? tr("Studio") : me;
}

// Text in square brackets is an instruction and is not read aloud, so it does not count: "Good
// [PAUSE] evening" is 2 words. A bracket that is never closed stays in the text and counts.
int Newsroom::wordCount(const QString &text)
{
    static const QRegularExpression instruction(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Trimmed after the removal, because a leading or trailing space would make split() yield an
    // empty part and count it as a word.
    const QString rest = QString(text).remove(instruction).trimmed();
    return rest.isEmpty() ? 0 : int(rest.split(space).size());
}

int Newsroom::readSeconds(const QString &text) const
{
    const int words = wordCount(text);
    if (words == 0)
        return 0;
    const int w = std::max(1, m_wpm);
    // Rounds up to whole seconds: 11 words at 150 a minute give (660 + 149) / 150 = 5, where the
    // exact time is 4.4.
    return (words * 60 + w - 1) / w;
}

// Estimates the air time in seconds from the script, the video and the planned time, according to
// the kind. With 20 seconds of reading and 12 of video, a "vo" takes 20 because they run together,
// and a "sot" takes 32 because they follow each other.
int Newsroom::storySeconds(const News::Story &story) const
{
    const int read = readSeconds(story.script);
    // Rounds up, so 2500 ms of video counts as 3 seconds.
    const int video = int((story.videoMs + 999) / 1000);
    const QString &kind = story.kind;
    if (kind == QLatin1String("vo")) {
        const int t = std::max(read, video);
        return t > 0 ? t : story.planned;
    }
    if (kind == QLatin1String("sot") || kind == QLatin1String("package") || kind == QLatin1String("breaking")) {
        const int t = read + video;
        return t > 0 ? t : story.planned;
    }
    // The length of these cannot be worked out from a script or file, so the planned time is added
    // to the reading rather than used only in its absence.
    if (kind == QLatin1String("live") || kind == QLatin1String("phone") || kind == QLatin1String("break"))
        return read + story.planned;
    // Readers and unknown kinds land here; a video attached to one adds no time.
    return read != 0 ? read : story.planned;
}

// Floated and killed stories stay in the rundown but take no air time.
int Newsroom::rundownSeconds(const News::Rundown &rundown) const
{
    int total = 0;
    for (const News::Story &s : rundown.stories)
        if (!s.floated && s.status != QLatin1String("killed"))
            total += storySeconds(s);
    return total;
}

// Opens and probes the file on the calling thread, which can take a while. Returns 0 when the
// length is not known.
qint64 Newsroom::mediaLengthMs(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFileInfo(path).absoluteFilePath().toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    av::Format input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0 || input->duration <= 0)
        return 0;
    // FFmpeg gives the duration in microseconds: 12345678 becomes 12345 ms.
    return input->duration / 1000;
}

News::Rundown *Newsroom::addRundown(const QString &name, const QDate &day, const QTime &start, int lengthSeconds)
{
    News::Rundown r;
    r.id = newId();
    r.name = name;
    r.day = day;
    r.start = start;
    r.length = lengthSeconds;
    m_rundowns.append(r);
    touch();
    return &m_rundowns.last();
}

void Newsroom::archiveRundown(const QString &id)
{
    const auto it =
        std::find_if(m_rundowns.begin(), m_rundowns.end(), [&id](const News::Rundown &r) { return r.id == id; });
    if (it == m_rundowns.end())
        return;
    // Copied before the erase, which ends the iterator's validity.
    News::Rundown show = *it;
    m_rundowns.erase(it);
    show.archivedAt = nowMs();
    show.current.clear();
    // Puts the show's videos in the clip library, with the show's name as the tag. addClip() skips
    // files it already has, so archiving a restored show again adds no second entry.
    for (const News::Story &s : show.stories)
        if (!s.video.isEmpty())
            addClip(s.video, s.slug, show.name, s.slug);
    m_earlierShows.prepend(show);
    touch();
}

// The show goes to the end of the current list, not back to its former place. Clips added when it
// was archived stay in the library.
void Newsroom::restoreRundown(const QString &id)
{
    const auto it = std::find_if(m_earlierShows.begin(), m_earlierShows.end(),
                                 [&id](const News::Rundown &r) { return r.id == id; });
    if (it == m_earlierShows.end())
        return;
    News::Rundown show = *it;
    m_earlierShows.erase(it);
    show.archivedAt = 0;
    m_rundowns.append(show);
    touch();
}

News::Story *Newsroom::addStory(News::Rundown *rundown, int position, const QString &slug, const QString &author)
{
    if (!rundown)
        return nullptr;
    News::Story s;
    s.id = newId();
    s.slug = slug;
    s.created = s.modified = nowMs();
    s.modifiedBy = author;
    // The history starts with the new story's slug and empty script, so the first state can be
    // restored as well.
    s.recordVersion(author, s.created);
    // Any position outside the list, such as -1, means the end; 0 inserts before the first story.
    if (position < 0 || position > rundown->stories.size())
        position = int(rundown->stories.size());
    rundown->stories.insert(position, s);
    touch();
    return &rundown->stories[position];
}

// Ignores a null story, an unknown word and the status the story already has, so setting
// "approved" twice keeps the first approver and time.
void Newsroom::setStoryStatus(News::Story *story, const QString &status, const QString &author)
{
    if (!story || status == story->status || !statuses().contains(status))
        return;
    const qint64 now = nowMs();
    story->status = status;
    if (status == QLatin1String("approved")) {
        story->approvedBy = author;
        story->approvedAt = now;
        if (!story->headline.trimmed().isEmpty())
            addHeadline(story->headline, QString());
    } else {
        // Every status other than "approved" withdraws the approval, so the approver and time are
        // set only while it holds.
        story->approvedBy.clear();
        story->approvedAt = 0;
    }
    story->modified = now;
    story->modifiedBy = author;
    story->recordVersion(author, now);
    touch();
}

// Call this after changing the story's fields. Pass wordsChanged for edits to the slug or script,
// which a version records; other edits only update who changed the story and when.
void Newsroom::storyEdited(News::Story *story, const QString &author, bool wordsChanged)
{
    if (!story)
        return;
    const qint64 now = nowMs();
    story->modified = now;
    story->modifiedBy = author;
    if (wordsChanged) {
        // Approval applies to the words as they were, so new words end it. The status changes
        // before recordVersion(), so that the new version carries "edited".
        if (story->status == QLatin1String("approved")) {
            story->status = QStringLiteral("edited");
            story->approvedBy.clear();
            story->approvedAt = 0;
        }
        story->recordVersion(author, now);
    }
    touch();
}

void Newsroom::restoreVersion(News::Story *story, int index, const QString &author)
{
    if (!story || index < 0 || index >= story->versions.size())
        return;
    // Copied before storyEdited(), which may add a version and drop the oldest, shifting the
    // indexes. The status of the old version is not brought back.
    story->slug = story->versions[index].slug;
    story->script = story->versions[index].script;
    storyEdited(story, author, true);
}

void Newsroom::addUpdate(News::Story *story, const QString &text, const QString &author)
{
    // Line breaks and runs of spaces become single spaces, so an update is always one line; a text
    // of spaces alone is ignored.
    const QString line = text.simplified().left(kMaxUpdateLength);
    if (!story || line.isEmpty())
        return;
    const qint64 now = nowMs();
    story->updates.append({now, author, line});
    story->modified = now;
    story->modifiedBy = author;
    touch();
}

// A text already in the list only gets a new time and keeps its place, category and use count. The
// comparison is exact apart from spacing, so a difference in case makes a second entry.
void Newsroom::addHeadline(const QString &text, const QString &category)
{
    const QString line = text.simplified();
    if (line.isEmpty())
        return;
    const auto it = std::find_if(m_headlines.begin(), m_headlines.end(),
                                 [&line](const News::Headline &h) { return h.text == line; });
    if (it != m_headlines.end())
        it->at = nowMs();
    else
        m_headlines.prepend({newId(), line, category, nowMs(), 0});
    touch();
}

// Adds a file to the library once, however often it is offered. The check comes before
// mediaLengthMs(), so known files are not opened again.
void Newsroom::addClip(const QString &path, const QString &title, const QString &tags, const QString &storySlug)
{
    const QFileInfo file(path);
    // By name, as this system's file names compare (case counts), not by
    // QFileInfo's ==, which takes any two missing files for the same.
    const auto named = [](const QFileInfo &f) { return QDir::cleanPath(f.absoluteFilePath()); };
    const QString name = named(file);
    for (const News::Clip &c : m_clips)
        if (named(QFileInfo(c.path)) == name)
            return;
    News::Clip clip;
    clip.id = newId();
    clip.path = path;
    clip.title = title.isEmpty() ? file.completeBaseName() : title;
    clip.tags = tags;
    clip.story = storySlug;
    const QDateTime modified = file.lastModified();
    // A missing file has no modification time, so the clip gets the current time, and its length
    // is 0.
    clip.at = modified.isValid() ? modified.toMSecsSinceEpoch() : nowMs();
    clip.durationMs = mediaLengthMs(path);
    m_clips.prepend(clip);
    touch();
}
