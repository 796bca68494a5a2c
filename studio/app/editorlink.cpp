#include "studio/app/editorlink.h"

#include "common/teamlock.h"
#include "studio/app/database.h"

#include "common/boundedread.h"
#include "common/montagesidecar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const char kLastKey[] = "editor/last";
// Writes arrive in bursts; one look after they settle is enough.
constexpr int kSettleMs = 300;

QSettings linkSettings()
{
    return QSettings(QStringLiteral("Quennic"), QStringLiteral("JORV Tremola"));
}

struct Montage
{
    QString title;
    QString video;
    QDateTime sent;
};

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
    QDateTime last = QDateTime::fromString(m_db ? m_db->setting(QString::fromLatin1(kLastKey)).toString() : QString(),
                                           Qt::ISODateWithMs);
    QList<Montage> fresh;
    const QFileInfoList sidecars = folderFiles(m_inbox, {QStringLiteral("*.json")}, QDir::Name);
    for (const QFileInfo &info : sidecars) {
        Montage m;
        if (!readSidecar(info.absoluteFilePath(), m_inbox, &m))
            continue;
        if (m_announced.contains(m.video) || (last.isValid() && m.sent <= last))
            continue;
        fresh.append(m);
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const Montage &a, const Montage &b) { return a.sent < b.sent; });
    for (const Montage &m : std::as_const(fresh)) {
        m_announced.insert(m.video);
        if (m_db)
            m_db->setSetting(QString::fromLatin1(kLastKey), m.sent.toString(Qt::ISODateWithMs));
        emit montageArrived(m.title, m.video, m.sent);
    }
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
    if (const QString holder = teamLockHolder(project); !holder.isEmpty()) {
        if (why)
            *why = QCoreApplication::translate("EditorLink", "%1 is editing %2 with the team: it was not written over.")
                       .arg(holder, QDir::toNativeSeparators(project));
        return {};
    }
    const QByteArray bytes = QJsonDocument(montageProject(recording, title, size, fps, durationUs)).toJson(QJsonDocument::Indented);
    // Written whole or not at all: a closing studio never leaves half a project;
    // a link put at that name in a shared recordings folder is replaced, its target left be.
    return replaceFolderFile(project, bytes) ? project : QString();
}
