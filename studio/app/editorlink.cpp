#include "studio/app/editorlink.h"
#include "studio/app/database.h"

#include "common/montagesidecar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MontageSidecar::kMaxBytes)
        return false;
    MontageSidecar sidecar;
    if (!MontageSidecar::fromBytes(f.read(MontageSidecar::kMaxBytes), &sidecar))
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
    const QFileInfoList sidecars = QDir(m_inbox).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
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
