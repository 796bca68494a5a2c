#include "studio/app/editorlink.h"

#include "common/teamlock.h"
#include "studio/app/database.h"

#include "common/avholders.h"
#include "common/boundedread.h"
#include "common/logevent.h"
#include "common/montagesidecar.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// The last film seen before the mark was kept with its inbox.
const char kLastKey[] = "editor/last";
// Writes arrive in bursts; one look after they settle is enough.
constexpr int kSettleMs = 300;
// A film its sidecar names that is not whole yet is looked at again while it may still grow.
constexpr int kUnfinishedMs = 1000;
// A film's length may differ from its sidecar's by this much (the container's rounding).
constexpr double kLengthSlackS = 0.5;
constexpr double kLengthSlackShare = 0.02;
// The end of a film is read this far from its end, and in at most this many packets.
constexpr double kEndReadS = 1.0;
constexpr int kMaxEndPackets = 4000;

QSettings linkSettings()
{
    return QSettings(QStringLiteral("Quennic"), QStringLiteral("JORV Tremola"));
}

// Where the last-seen mark of an inbox is kept: with the link entry, by the
// inbox's own path, so every data folder on that inbox shares it.
QString seenKey(const QString &inbox)
{
    const QString path = QFileInfo(inbox).canonicalFilePath();
    return QStringLiteral("Seen/")
        + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

struct Montage
{
    QString title;
    QString video;
    QDateTime sent;
    double duration = 0;
};

// Whether the film is whole: it opens, lasts as long as the sidecar says and
// its last second can be read (a film cut short behind its index opens with
// its whole length but has no end). Else why not, for the event log.
bool filmIsWhole(const QString &path, double seconds, QString *why)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        *why = QCoreApplication::translate("EditorLink", "it does not open");
        return false;
    }
    const av::Format format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->duration <= 0) {
        *why = QCoreApplication::translate("EditorLink", "its length cannot be read");
        return false;
    }
    const double length = double(format->duration) / AV_TIME_BASE;
    if (seconds > 0 && std::abs(length - seconds) > std::max(kLengthSlackS, seconds * kLengthSlackShare)) {
        *why = QCoreApplication::translate("EditorLink", "it lasts %1 s, not the %2 s it was sent with")
                   .arg(length, 0, 'f', 1)
                   .arg(seconds, 0, 'f', 1);
        return false;
    }
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    av_seek_frame(format.get(), -1, start + std::max<int64_t>(0, format->duration - int64_t(kEndReadS * AV_TIME_BASE)),
                  AVSEEK_FLAG_BACKWARD);
    const av::Packet packet(av_packet_alloc());
    double reached = 0;
    bool corrupt = false;
    int read = 0;
    int ret = 0;
    while (read < kMaxEndPackets && (ret = av_read_frame(format.get(), packet.get())) >= 0) {
        ++read;
        corrupt = corrupt || (packet->flags & AV_PKT_FLAG_CORRUPT);
        const AVStream *stream = format->streams[packet->stream_index];
        if (packet->pts != AV_NOPTS_VALUE)
            reached = std::max(reached, double(packet->pts + packet->duration) * av_q2d(stream->time_base)
                                            - double(start) / AV_TIME_BASE);
        av_packet_unref(packet.get());
    }
    if (corrupt || (ret < 0 && ret != AVERROR_EOF) || reached < length - kEndReadS) {
        *why = QCoreApplication::translate("EditorLink", "its end is missing");
        return false;
    }
    return true;
}

bool readSidecar(const QString &path, const QString &inbox, Montage *out)
{
    QByteArray bytes;
    MontageSidecar sidecar;
    if (!readFolderFile(path, MontageSidecar::kMaxBytes, &bytes) || !MontageSidecar::fromBytes(bytes, &sidecar))
        return false;
    const QString video = QDir::cleanPath(QDir(inbox).absoluteFilePath(sidecar.file));
    const QFileInfo info(video);
    // The film must be a complete file of the inbox itself.
    const QString canonicalInbox = QFileInfo(inbox).canonicalFilePath();
    if (!info.isFile() || info.canonicalPath() != canonicalInbox || QFileInfo::exists(video + QStringLiteral(".part")))
        return false;
    out->title = sidecar.title.isEmpty() ? info.completeBaseName() : sidecar.title;
    out->video = info.canonicalFilePath();
    out->sent = sidecar.created.isValid() ? sidecar.created : info.lastModified();
    out->duration = sidecar.duration;
    return true;
}

} // namespace

EditorLink::EditorLink(Database *db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &EditorLink::scan);
    // A film written in place changes no folder entry: it is looked at again by time.
    m_recheck = new QTimer(this);
    m_recheck->setSingleShot(true);
    m_recheck->setInterval(kUnfinishedMs);
    connect(m_recheck, &QTimer::timeout, this, &EditorLink::scan);
}

QString EditorLink::defaultInbox()
{
    return montageInbox();
}

void EditorLink::attach(const QString &inbox)
{
    m_inbox = QDir(inbox).absolutePath();
    QDir().mkpath(m_inbox);
    QSettings settings = linkSettings();
    settings.beginGroup(QStringLiteral("Link"));
    settings.setValue(QStringLiteral("Inbox"), QDir::toNativeSeparators(m_inbox));
    settings.setValue(QStringLiteral("Program"), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    settings.endGroup();
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_inbox);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    scan();
}

void EditorLink::scan()
{
    if (m_inbox.isEmpty())
        return;
    QSettings settings = linkSettings();
    const QString key = seenKey(m_inbox);
    QString mark = settings.value(key).toString();
    if (mark.isEmpty() && m_db)
        mark = m_db->setting(QString::fromLatin1(kLastKey)).toString();
    QDateTime last = QDateTime::fromString(mark, Qt::ISODateWithMs);
    QList<Montage> fresh;
    const QFileInfoList sidecars = folderFiles(m_inbox, {QStringLiteral("*.json")}, QDir::Name);
    for (const QFileInfo &info : sidecars) {
        Montage m;
        if (!readSidecar(info.absoluteFilePath(), m_inbox, &m))
            continue;
        // A film seen unfinished is taken once whole, however much newer films came meanwhile.
        const auto unfinished = m_unfinished.constFind(m.video);
        if (m_announced.contains(m.video) || (unfinished == m_unfinished.cend() && last.isValid() && m.sent <= last))
            continue;
        const QFileInfo film(m.video);
        const FilmState state{film.size(), film.lastModified()};
        if (unfinished != m_unfinished.cend() && *unfinished == state)
            continue;
        QString why;
        if (!filmIsWhole(m.video, m.duration, &why)) {
            if (unfinished == m_unfinished.cend())
                logEvent(LogLevel::Warning, QStringLiteral("editor"),
                         tr("The film \"%1\" from JORV Editor is not whole (%2): it is taken once it is.")
                             .arg(m.title, why));
            m_unfinished.insert(m.video, state);
            continue;
        }
        m_unfinished.remove(m.video);
        fresh.append(m);
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const Montage &a, const Montage &b) { return a.sent < b.sent; });
    for (const Montage &m : std::as_const(fresh)) {
        m_announced.insert(m.video);
        if (!last.isValid() || m.sent > last) {
            last = m.sent;
            settings.setValue(key, m.sent.toString(Qt::ISODateWithMs));
            settings.sync();
        }
        emit montageArrived(m.title, m.video, m.sent);
    }
    if (!m_unfinished.isEmpty())
        m_recheck->start();
}

QJsonObject montageProject(const QString &recording, const QString &title, const QSize &size, int fps,
                           qint64 durationUs)
{
    const int rate = fps >= 2 ? fps : 1;
    const QString length = QString::number(std::max<qint64>(1, durationUs * rate / 1000000));
    const QString path = QFileInfo(recording).absoluteFilePath();
    const QJsonObject medium{{"id", 1},
                             {"path", path},
                             {"hasVideo", true},
                             {"hasAudio", true},
                             {"still", false},
                             {"durationUs", QString::number(durationUs)},
                             {"width", size.width()},
                             {"height", size.height()},
                             {"fps", double(rate)},
                             {"generator", QString()},
                             {"title", title}};
    const auto clip = [&length](int id, int track) {
        return QJsonObject{{"id", id},         {"media", 1}, {"track", track}, {"start", "0"},
                           {"length", length}, {"in", "0"},  {"link", 6}};
    };
    return QJsonObject{{"app", "JORV Editor"},
                       {"formatVersion", 1},
                       {"width", size.width()},
                       {"height", size.height()},
                       {"fps", rate},
                       {"nextId", 8},
                       {"media", QJsonArray{medium}},
                       {"tracks", QJsonArray{QJsonObject{{"id", 2}, {"kind", "video"}},
                                             QJsonObject{{"id", 3}, {"kind", "audio"}}}},
                       {"clips", QJsonArray{clip(4, 2), clip(5, 3)}},
                       {"markers", QJsonArray()},
                       {"sequenceId", 7},
                       {"sequenceName", title}};
}

QString writeMontageProject(const QString &recording, const QString &title, const QSize &size, int fps,
                            qint64 durationUs, QString *why)
{
    const QFileInfo info(recording);
    const QString project = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jorvedit");
    // A team's project is its members' work, whoever holds the lock now: the montage never read it.
    if (isTeamProject(project)) {
        if (why) {
            const QString holder = teamLockHolder(project);
            *why = holder.isEmpty()
                ? QCoreApplication::translate("EditorLink", "%1 is a team's project: it was not written over.")
                      .arg(QDir::toNativeSeparators(project))
                : QCoreApplication::translate("EditorLink", "%1 is editing %2 with the team: it was not written over.")
                      .arg(holder, QDir::toNativeSeparators(project));
        }
        return {};
    }
    const QByteArray bytes = QJsonDocument(montageProject(recording, title, size, fps, durationUs)).toJson(QJsonDocument::Indented);
    // Written whole or not at all: a closing studio never leaves half a project;
    // a link put at that name in a shared recordings folder is replaced, its target left be.
    return replaceFolderFile(project, bytes) ? project : QString();
}
