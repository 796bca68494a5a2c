/*
 * Keeps a list of live data sources fresh and hands their values out by name, as JSON or as ticker
 * lines. A one-second timer looks for sources whose interval has run out: a local file is read and
 * converted on the spot, a web address is fetched and then converted on a worker, and weather
 * takes its own request. Results find their source by identity instead of position, because the
 * list may be edited while an answer is under way. A source is pending from the start of a network
 * request until its result or error is handled, and is not started again meanwhile.
 */
#include "studio/audience/datahub.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/audienceservices.h"
#include "studio/audience/datatable.h"
#include "studio/audience/weatherfetch.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kTickMs = 1000;
constexpr int kJsonItems = 50;
constexpr int kNewsTickerLines = 15;
constexpr int kOtherTickerLines = 5;
const char *const kSourcesKey = "data/sources";
const char *const kContactKey = "data/contact";
const char *const kContactDefault = "jorv.studio";
const char *const kVersion = "0.1.200";
const char *const kWeatherService = "https://api.met.no";

// Reads one field only if its JSON type fits T, otherwise gives the fallback. A refresh stored as
// the text "30" therefore keeps the default instead of turning into a number.
template <class T>
T member(const QJsonObject &o, const char *key, T fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if constexpr (std::is_same_v<T, QString>)
        return v.isString() ? v.toString() : fallback;
    else if constexpr (std::is_same_v<T, bool>)
        return v.isBool() ? v.toBool() : fallback;
    else
        return v.isDouble() ? T(v.toDouble()) : fallback;
}

QString userAgent()
{
    return QStringLiteral("JORV-Tremola/%1").arg(QLatin1String(kVersion));
}

} // namespace

DataHub::DataHub(SettingsStore *settings, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_clock(StudioClock::system())
{
    if (m_settings) {
        const QByteArray text = m_settings->setting(QLatin1String(kSourcesKey), QString()).toString().toUtf8();
        // Empty or malformed text parses to a null document, whose array is empty, so the hub then
        // starts without sources.
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        for (const QJsonValue &v : doc.array()) {
            const QJsonObject o = v.toObject();
            DataSource s;
            s.name = member(o, "name", s.name);
            // The kind later selects a conversion, so a stored number outside the known range is
            // pulled to the nearest end.
            s.kind = std::clamp(member(o, "kind", s.kind), int(DataKind::News), int(DataKind::Rundown));
            s.address = member(o, "address", s.address);
            // A stored refresh of 2 becomes 5 here; refreshDue applies the floor again because the
            // editor can change the list directly.
            s.refresh = std::max(member(o, "refresh", s.refresh), kFloorSeconds);
            s.mapping = member(o, "mapping", s.mapping);
            s.lat = member(o, "lat", s.lat);
            s.lon = member(o, "lon", s.lon);
            s.on = member(o, "on", s.on);
            s.ticker = member(o, "ticker", s.ticker);
            s.row = member(o, "row", s.row);
            m_sources.append(s);
        }
    }
    m_network = new BoundedNetworkAccess(this, kMaxDataBytes);
    m_workers = new QThreadPool(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    // The tick only checks what is due; the sources' own intervals decide when something is
    // fetched.
    connect(m_timer, &QTimer::timeout, this, &DataHub::refreshDue);
    m_timer->start();
}

DataHub::~DataHub()
{
    // A worker still converting hands its result to this object.
    m_workers->waitForDone();
}

void DataHub::setClock(std::shared_ptr<const StudioClock> clock)
{
    // The other methods use m_clock without a check, so a null clock brings back the system's.
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

// Stores the configuration and the chosen row only. Values, status and identity are left out, so a
// loaded source has to be refreshed before it has data.
void DataHub::save()
{
    QJsonArray list;
    for (const DataSource &s : std::as_const(m_sources))
        list.append(QJsonObject{{QStringLiteral("name"), s.name},
                                {QStringLiteral("kind"), s.kind},
                                {QStringLiteral("address"), s.address},
                                {QStringLiteral("refresh"), s.refresh},
                                {QStringLiteral("mapping"), s.mapping},
                                {QStringLiteral("lat"), s.lat},
                                {QStringLiteral("lon"), s.lon},
                                {QStringLiteral("on"), s.on},
                                {QStringLiteral("ticker"), s.ticker},
                                {QStringLiteral("row"), s.row}});
    if (m_settings)
        m_settings->setSetting(QLatin1String(kSourcesKey),
                               QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// Gives the source a number that stays with it when the list is reordered. The index must be
// valid. If the sources at 0 and 1 both carry 3, index 0 keeps it and index 1 gets the next free
// number.
quint64 DataHub::identity(int index)
{
    DataSource &s = m_sources[index];
    // A copy made by the editor carries its original's identity; the first keeps it.
    const bool taken = s.id != 0
        && std::any_of(m_sources.cbegin(), m_sources.cbegin() + index,
                       [&s](const DataSource &o) { return o.id == s.id; });
    // Zero means "no identity yet"; m_nextId starts at 1, so it is not handed out as a number.
    if (s.id == 0 || taken)
        s.id = m_nextId++;
    return s.id;
}

// Finds where a source stands now. Callers coming back from a fetch must expect -1, since the
// source may have been removed in the meantime.
int DataHub::indexOf(quint64 id) const
{
    for (int i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].id == id)
            return i;
    return -1;
}

bool DataHub::isPending(int index) const
{
    return index >= 0 && index < m_sources.size() && m_sources[index].id != 0
        && m_pending.contains(m_sources[index].id);
}

QString DataHub::service(const QString &word) const
{
    return audienceServiceAddress(m_settings, word, QString());
}

// Leaves values, items and rows alone, so the last good data stays available while the status
// shows the error.
void DataHub::fail(DataSource &source, const QString &status)
{
    source.status = status;
    source.failed = true;
    emit changed();
}

void DataHub::refresh(int index)
{
    if (index < 0 || index >= m_sources.size() || isPending(index))
        return;
    const quint64 id = identity(index);
    // Noted before any work, so a source that fails also waits its full interval instead of being
    // tried again at the next tick.
    m_lastStart.insert(id, m_clock->steadyMillis());
    DataSource &s = m_sources[index];
    if (s.kind == DataKind::Weather) {
        // Taken out again in weatherArrived, whether the request succeeded or not.
        m_pending.insert(id);
        WeatherRequest request;
        const QString weather = service(QStringLiteral("weather"));
        if (!weather.isEmpty())
            request.service = weather;
        else
            request.service = QLatin1String(kWeatherService);
        const QString contact = m_settings
            ? m_settings->setting(QLatin1String(kContactKey), QLatin1String(kContactDefault)).toString()
            : QString::fromLatin1(kContactDefault);
        request.userAgent = userAgent() + QLatin1Char(' ') + contact;
        request.now = m_clock->localNow();
        // The callback may run after the hub is gone; the guarded pointer is then null and the
        // answer is dropped.
        QPointer<DataHub> self(this);
        fetchWeather(m_network, s.lat, s.lon, this, request,
                     [self, id](bool ok, const WeatherBoard::City &city, const QString &message) {
                         if (self)
                             self->weatherArrived(id, ok, city, message);
                     });
        return;
    }
    // The spreadsheet host may be given bare or as an address.
    QString sheets = service(QStringLiteral("sheets"));
    // Only the authority is kept, so scheme and path go while a port stays.
    if (sheets.contains(QLatin1String("://")))
        sheets = QUrl(sheets).authority();
    // Tested after the cut, so an address without a readable host falls back to the default as
    // well.
    if (sheets.isEmpty())
        sheets = QLatin1String(kSheetsHost);
    const QString address = tableAddress(s.address.trimmed(), sheets);
    // This and the file errors below return before the source is marked pending, so the next due
    // tick can try again.
    if (address.isEmpty()) {
        fail(s, tr("No address yet."));
        return;
    }
    const QUrl url = QUrl::fromUserInput(address, QString());
    // A source is local if its address is a file URL or names something that exists on disk.
    if (url.isLocalFile() || QFileInfo::exists(address)) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : address;
        const QFileInfo info(path);
        QFile file(path);
        // Only regular files: a FIFO or a device would block the GUI thread.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential()) {
            fail(s, tr("The file cannot be read."));
            return;
        }
        if (info.size() > kMaxDataBytes) {
            fail(s, tr("The file is larger than 32 MiB."));
            return;
        }
        // The file may have grown since its size was taken. Asking for one byte more than the
        // limit tells a file of exactly that size from a larger one.
        const QByteArray bytes = file.read(kMaxDataBytes + 1);
        if (bytes.size() > kMaxDataBytes) {
            fail(s, tr("The file is larger than 32 MiB."));
            return;
        }
        // Local data is converted within this call, so the source does not become pending.
        applyData(index, bytes);
        return;
    }
    m_pending.insert(id);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // A server that stops answering ends in an error after 20 seconds. Without this the source
    // could stay pending, and refresh passes over pending sources.
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { fetched(id, reply); });
}

// Ends a web request. The error paths release the pending mark here; the good path leaves that to
// converted.
void DataHub::fetched(quint64 id, QNetworkReply *reply)
{
    // Scheduled first, so the early returns below free the reply too.
    reply->deleteLater();
    const int index = indexOf(id);
    if (index < 0) {
        m_pending.remove(id);
        return;
    }
    DataSource &s = m_sources[index];
    // Comes before the general error check, so an oversized answer is reported by its size
    // whatever error the reply also carries.
    if (replyOverCap(reply)) {
        m_pending.remove(id);
        fail(s, tr("The answer is larger than 32 MiB."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        m_pending.remove(id);
        const QString error = AudienceHub::networkErrorText(reply);
        // The flag still holds the previous outcome, so a source that fails at each refresh logs
        // its first failure and not the repeats. It must be read before fail sets it.
        if (!s.failed)
            logEvent(LogLevel::Warning, QStringLiteral("data"), QStringLiteral("%1: %2").arg(s.name, error));
        fail(s, tr("Not reached: %1").arg(error));
        return;
    }
    // Parsing a feed or a table of thousands of rows would stall the GUI thread;
    // the source stays pending until its converted copy is taken in.
    const QByteArray bytes = reply->readAll();
    const int rowAsked = s.row;
    // The worker changes only its own copy, so the list can be edited meanwhile. The queued call
    // brings the result back to the hub's thread, and the row asked for travels along to show
    // whether it was stepped on the way.
    m_workers->start([this, id, rowAsked, copy = s, bytes]() mutable {
        const bool ok = convertData(copy, bytes);
        QMetaObject::invokeMethod(
            this, [this, id, rowAsked, ok, copy] { converted(id, rowAsked, ok, copy); }, Qt::QueuedConnection);
    });
}

// Takes over just the fields a conversion produces. Name, address, mapping and the other settings
// may have been edited since the copy was made, and assigning the whole result would undo that.
void DataHub::converted(quint64 id, int rowAsked, bool ok, const DataSource &result)
{
    m_pending.remove(id);
    const int index = indexOf(id);
    if (index < 0)
        return;
    DataSource &s = m_sources[index];
    s.values = result.values;
    s.items = result.items;
    s.stories = result.stories;
    s.rows = result.rows;
    s.columns = result.columns;
    s.status = result.status;
    s.failed = result.failed;
    // An unmoved row takes the converter's clamped one: row 7 of a table that now has 5 rows
    // becomes 4. If the user stepped meanwhile, the newer row wins and its values are rebuilt from
    // the new rows.
    if (s.row == rowAsked) {
        s.row = result.row;
    } else if (ok && (s.kind == DataKind::Table || s.kind == DataKind::Rundown)) {
        // The row was stepped while the answer was converted.
        const int n = int(s.kind == DataKind::Rundown ? s.stories.size() : s.rows.size());
        s.row = n == 0 ? 0 : std::clamp(s.row, 0, n - 1);
        setRowValues(s);
    }
    if (ok)
        markUpdated(s);
    else
        emit changed();
}

void DataHub::weatherArrived(quint64 id, bool ok, const WeatherBoard::City &city, const QString &message)
{
    m_pending.remove(id);
    const int index = indexOf(id);
    if (index < 0)
        return;
    DataSource &s = m_sources[index];
    s.failed = !ok;
    if (!ok) {
        s.status = message;
        emit changed();
        return;
    }
    // Cleared only after a good answer, so a failure keeps the last weather, and days missing from
    // a shorter forecast do not linger.
    s.values.clear();
    const QString sky = weatherConditionName(city.condition);
    s.values.insert(QStringLiteral("Temperature"), QString::number(city.temperature));
    s.values.insert(QStringLiteral("High"), QString::number(city.high));
    s.values.insert(QStringLiteral("Low"), QString::number(city.low));
    s.values.insert(QStringLiteral("Humidity"), QString::number(city.humidity));
    s.values.insert(QStringLiteral("Wind"), QString::number(city.wind));
    s.values.insert(QStringLiteral("Sky"), sky);
    // Field names count from one: forecast[0] becomes Day1High, Day1Low and Day1Sky.
    for (int n = 1; n <= int(city.forecast.size()); ++n) {
        const WeatherBoard::Day &day = city.forecast[size_t(n - 1)];
        s.values.insert(QStringLiteral("Day%1High").arg(n), QString::number(day.high));
        s.values.insert(QStringLiteral("Day%1Low").arg(n), QString::number(day.low));
        s.values.insert(QStringLiteral("Day%1Sky").arg(n), weatherConditionName(day.condition));
    }
    s.items = QStringList{QStringLiteral("%1 °C, %2").arg(city.temperature).arg(sky)};
    markUpdated(s);
}

// Ignores the intervals, but sources that are off or pending are still passed over.
void DataHub::refreshAll()
{
    for (int i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].on)
            refresh(i);
}

void DataHub::refreshDue()
{
    const qint64 now = m_clock->steadyMillis();
    for (int i = 0; i < m_sources.size(); ++i) {
        const DataSource &s = m_sources[i];
        if (!s.on || isPending(i))
            continue;
        // The longer of the setting and the floor counts: weather set to 60 seconds is fetched
        // every 600, a table set to 2 every 5.
        const int floor = s.kind == DataKind::Weather ? kWeatherFloorSeconds : kFloorSeconds;
        const qint64 interval = qint64(std::max(s.refresh, floor)) * 1000;
        const auto last = s.id != 0 ? m_lastStart.constFind(s.id) : m_lastStart.cend();
        // A source that was never started is due at once. The interval runs from start to start,
        // not from the arrival of the answer.
        if (last == m_lastStart.cend() || now - last.value() >= interval)
            refresh(i);
    }
}

// Call this once the values are final, because the status text counts them. It does not clear the
// failed flag; the callers have done that.
void DataHub::markUpdated(DataSource &source)
{
    source.updated = m_clock->localNow();
    source.status = tr("Updated at %1, %n value(s).", nullptr, int(source.values.size()))
                        .arg(source.updated.toString(QStringLiteral("HH:mm:ss")));
    emit changed();
}

void DataHub::stepRow(int index, int delta)
{
    if (index < 0 || index >= m_sources.size())
        return;
    DataSource &s = m_sources[index];
    const int n = int(s.kind == DataKind::Rundown ? s.stories.size() : s.rows.size());
    if (n == 0)
        return;
    // Stepping stops at the ends: with 3 rows, row 2 plus 1 stays 2, and row 0 minus 1 stays 0.
    s.row = std::clamp(s.row + delta, 0, n - 1);
    save();
    setRowValues(s);
    emit changed();
}

// Later entries win. Of two sources with the same name and field the one further down the list
// counts, and a value set directly replaces both.
QMap<QString, QString> DataHub::values() const
{
    QMap<QString, QString> out;
    for (const DataSource &s : m_sources)
        for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
            out.insert(s.name + QLatin1Char('.') + it.key(), it.value());
    for (auto it = m_extra.cbegin(); it != m_extra.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// The key is used as it stands, without a source name in front, so "Name.Field" overrides that
// source's field.
void DataHub::setValue(const QString &key, const QString &text)
{
    m_extra.insert(key, text);
    emit changed();
}

QJsonObject DataHub::valuesJson() const
{
    QJsonObject out;
    for (const DataSource &s : m_sources) {
        QJsonObject values;
        for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
            values.insert(it.key(), it.value());
        QJsonArray items;
        for (const QString &item : s.items.mid(0, kJsonItems))
            items.append(item);
        // A second source of the same name replaces the first one's whole object, where values()
        // would merge their fields.
        out.insert(s.name, QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("items"), items}});
    }
    return out;
}

QString DataHub::tickerText() const
{
    QStringList lines;
    // Items are taken from the front, up to 15 for a news feed and 5 for other kinds, so one long
    // table cannot crowd out the rest.
    for (const DataSource &s : m_sources)
        if (s.on && s.ticker)
            lines += s.items.mid(0, s.kind == DataKind::News ? kNewsTickerLines : kOtherTickerLines);
    return lines.join(QLatin1Char('\n'));
}
