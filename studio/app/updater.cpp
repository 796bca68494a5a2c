#include "studio/app/updater.h"
#include "studio/app/eventlog.h"
#include "studio/app/studiooptions.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace {

constexpr int kFeedTimeoutMs = 30000;
constexpr int kDownloadTimeoutMs = 120000;
const char kDefaultFeed[] = "https://updates.quennic.example/jorv-tremola/feed.json";
const char kOwnedPattern[] = "JORV-Tremola-*-Setup*";

} // namespace

Updater::Updater(const QString &feedText, const QString &updatesFolder, QObject *parent)
    : QObject(parent)
    , m_folder(updatesFolder)
    , m_network(new QNetworkAccessManager(this))
    , m_fetch(new FeedFetch(m_network, this))
    , m_download(new InstallerDownload(m_network, this))
{
    QStringList refused;
    m_feeds = UpdateFeed::parseFeedList(feedText, &refused);
    for (const QString &address : std::as_const(refused))
        logEvent(1, QStringLiteral("update"), QStringLiteral("Update feed refused (not https): %1").arg(address));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Updater::onTimer);
    connect(m_fetch, &FeedFetch::finished, this, &Updater::onFeed);
    connect(m_download, &InstallerDownload::progress, this, &Updater::downloadProgress);
    connect(m_download, &InstallerDownload::finished, this, &Updater::onDownloaded);
}

QString Updater::defaultFeeds()
{
    return QString::fromLatin1(kDefaultFeed);
}

QString Updater::currentVersion()
{
    return studioVersion();
}

QString Updater::installerName(const QString &version)
{
    return QStringLiteral("JORV-Tremola-%1-Setup").arg(version);
}

QStringList Updater::installerArguments() const
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/relaunch=1"),
            QStringLiteral("/LOG=") + QDir::toNativeSeparators(QDir(m_folder).filePath(QStringLiteral("install.log")))};
}

void Updater::start()
{
    if (!m_feeds.isEmpty())
        m_timer.start(kFirstCheckMs);
}

void Updater::onTimer()
{
    checkNow();
    m_timer.start(kRepeatMs);
}

void Updater::setLive(bool live)
{
    const bool ended = m_live && !live;
    m_live = live;
    if (ended && !m_feeds.isEmpty())
        m_timer.start(kAfterLiveMs);
}

void Updater::checkNow()
{
    if (m_live || m_feeds.isEmpty())
        return;
    if (m_state == State::Ready) {
        emit updateReady(m_version, m_notes); // still waiting to be installed
        return;
    }
    if (m_state != State::Idle)
        return;
    m_state = State::Checking;
    fetch(0);
}

void Updater::fetch(int index)
{
    m_feedIndex = index;
    m_fetch->start(m_feeds.at(index), kFeedTimeoutMs);
}

void Updater::onFeed(const QByteArray &body, const QString &networkError)
{
    UpdateFeedEntry entry;
    const UpdateFeedRules rules{builtInPublicKey(), QString(), true};
    const bool valid = networkError.isEmpty() && UpdateFeed::read(body, rules, &entry);
    if (!valid) {
        // The next address may answer where this one did not.
        if (m_feedIndex + 1 < m_feeds.size()) {
            fetch(m_feedIndex + 1);
            return;
        }
        fail(networkError.isEmpty() ? QStringLiteral("the update feed is not signed by the maker") : networkError);
        return;
    }
    if (!UpdateFeed::isNewer(entry.version, currentVersion())) {
        m_state = State::Idle;
        UpdateFeed::keepOnly(m_folder, QString(), QString::fromLatin1(kOwnedPattern));
        emit checkFinished(true);
        return;
    }
    const QUrl url(entry.url, QUrl::TolerantMode);
    if (!UpdateFeed::isAllowedUrl(url) || entry.sha256.isEmpty()) {
        fail(QStringLiteral("the installer address is not https"));
        return;
    }
    m_version = UpdateFeed::versionText(entry.version);
    m_notes = entry.notes;
    m_date = entry.date;
    m_sha256 = entry.sha256;
    QDir().mkpath(m_folder);
    m_installerPath = QDir(m_folder).filePath(installerName(m_version));
    UpdateFeed::keepOnly(m_folder, installerName(m_version), QString::fromLatin1(kOwnedPattern));
    emit checkFinished(true);
    const QFileInfo existing(m_installerPath);
    if (existing.isFile() && !existing.isSymLink() && UpdateFeed::fileSha256Hex(m_installerPath) == m_sha256) {
        m_state = State::Ready;
        emit updateReady(m_version, m_notes);
        return;
    }
    QString error;
    m_state = State::Downloading;
    if (!m_download->start(url, m_installerPath, m_sha256, entry.size, kDownloadTimeoutMs, &error)) {
        fail(error);
        return;
    }
    emit downloadStarted(m_version);
}

void Updater::fail(const QString &reason)
{
    logEvent(1, QStringLiteral("update"), QStringLiteral("Update skipped: %1").arg(reason));
    const State was = m_state;
    m_state = State::Idle;
    if (was == State::Downloading)
        emit downloadFailed(m_version);
    else
        emit checkFinished(false);
}

void Updater::onDownloaded(InstallerDownload::Result result, const QString &message)
{
    switch (result) {
    case InstallerDownload::Result::Ok:
        m_state = State::Ready;
        logEvent(0, QStringLiteral("update"), QStringLiteral("JORV Tremola %1 is ready to install").arg(m_version));
        emit updateReady(m_version, m_notes);
        return;
    case InstallerDownload::Result::ChecksumMismatch:
        fail(QStringLiteral("the downloaded installer does not match its signed checksum"));
        return;
    case InstallerDownload::Result::SaveFailed:
        fail(QStringLiteral("the installer could not be saved"));
        return;
    case InstallerDownload::Result::OpenFailed:
    case InstallerDownload::Result::NetworkFailed:
        fail(message);
        return;
    }
}

bool Updater::install()
{
    if (m_state != State::Ready)
        return false;
    QString error;
    if (!UpdateFeed::startInstaller(m_installerPath, installerArguments(), m_sha256, &error)) {
        logEvent(2, QStringLiteral("update"), QStringLiteral("The installer did not start: %1").arg(error));
        return false;
    }
    return true;
}
