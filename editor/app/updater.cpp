#include "editor/app/updater.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>

namespace editor {

namespace {

constexpr int kFirstCheckMs = 5000;
constexpr int kRepeatMs = 6 * 60 * 60 * 1000;
constexpr int kFeedTimeoutMs = 30000;
constexpr int kDownloadTimeoutMs = 60000;
const char kDefaultFeed[] = "https://updates.quennic.example/jorv-editor/feed.json";
const char kOwnedPattern[] = "JORV-Editor-*-Setup*";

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
    for (const QString &r : std::as_const(refused))
        qWarning().noquote() << "Update feed must use HTTPS:" << r;
    connect(&m_timer, &QTimer::timeout, this, &Updater::onTimer);
    connect(m_fetch, &FeedFetch::finished, this, &Updater::onFeed);
    connect(m_download, &InstallerDownload::progress, this, &Updater::downloadProgress);
    connect(m_download, &InstallerDownload::finished, this, &Updater::onDownloadFinished);
}

QString Updater::feedUrls()
{
    if (qEnvironmentVariableIsSet("JORV_EDITOR_UPDATE_FEED"))
        return qEnvironmentVariable("JORV_EDITOR_UPDATE_FEED");
    return QString::fromLatin1(kDefaultFeed);
}

QString Updater::installerName(const QString &version)
{
    return QStringLiteral("JORV-Editor-%1-Setup").arg(version);
}

QStringList Updater::installerArguments()
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/relaunch=1")};
}

void Updater::start()
{
    if (m_feeds.isEmpty())
        return;
    QTimer::singleShot(kFirstCheckMs, this, [this] {
        onTimer();
        m_timer.start(kRepeatMs);
    });
}

void Updater::onTimer()
{
    if (m_state == Ready) {
        emit updateReady(m_version, m_notes);
        return;
    }
    if (m_state != Idle || m_feeds.isEmpty())
        return;
    m_state = Checking;
    m_feedIndex = 0;
    fetchFeed();
}

void Updater::fetchFeed()
{
    m_fetch->start(m_feeds.at(m_feedIndex), kFeedTimeoutMs);
}

bool Updater::nextFeed()
{
    if (m_feedIndex + 1 >= m_feeds.size())
        return false;
    ++m_feedIndex;
    fetchFeed();
    return true;
}

void Updater::onFeed(const QByteArray &body, const QString &networkError)
{
    if (!networkError.isEmpty()) {
        if (!nextFeed())
            skip(networkError);
        return;
    }
    const UpdateFeedRules rules{builtInPublicKey(), QString::fromLatin1(kProduct), false};
    UpdateFeedEntry entry;
    if (!UpdateFeed::read(body, rules, &entry)) {
        if (!nextFeed())
            skip(QStringLiteral("the update feed is not a signed JORV Editor feed"));
        return;
    }
    if (!UpdateFeed::isNewer(entry.version, QString::fromLatin1(kCurrentVersion))) {
        m_state = Idle;
        keepOnly(QString());
        emit checkFinished(true);
        return;
    }
    const QUrl url(entry.url, QUrl::TolerantMode);
    if (!UpdateFeed::isAllowedUrl(url)) {
        skip(QStringLiteral("the installer address is not HTTPS"));
        return;
    }
    m_version = UpdateFeed::versionText(entry.version);
    m_notes = entry.notes;
    m_expected = entry.sha256;
    m_size = entry.size;
    QDir().mkpath(m_folder);
    m_installerPath = QDir(m_folder).filePath(installerName(m_version));
    keepOnly(installerName(m_version));
    if (QFileInfo(m_installerPath).isFile() && !QFileInfo(m_installerPath).isSymLink()
        && UpdateFeed::fileSha256Hex(m_installerPath) == m_expected) {
        m_state = Ready;
        emit updateReady(m_version, m_notes);
        return;
    }
    download(url);
}

void Updater::skip(const QString &reason)
{
    qWarning().noquote() << "Update skipped:" << reason;
    const bool wasDownloading = m_state == Downloading;
    m_state = Idle;
    if (wasDownloading)
        emit downloadFailed(m_version);
    else
        emit checkFinished(false);
}

void Updater::download(const QUrl &url)
{
    QString error;
    if (!m_download->start(url, m_installerPath, m_expected, m_size, kDownloadTimeoutMs, &error)) {
        skip(error);
        return;
    }
    m_state = Downloading;
    emit downloadStarted(m_version);
}

void Updater::onDownloadFinished(InstallerDownload::Result result, const QString &message)
{
    switch (result) {
    case InstallerDownload::Result::Ok:
        m_state = Ready;
        emit updateReady(m_version, m_notes);
        return;
    case InstallerDownload::Result::ChecksumMismatch:
        skip(QStringLiteral("the downloaded installer does not match its signed checksum"));
        return;
    case InstallerDownload::Result::SaveFailed:
        skip(QStringLiteral("the installer could not be saved"));
        return;
    case InstallerDownload::Result::OpenFailed:
    case InstallerDownload::Result::NetworkFailed:
        skip(message);
        return;
    }
}

void Updater::keepOnly(const QString &name)
{
    UpdateFeed::keepOnly(m_folder, name, QString::fromLatin1(kOwnedPattern));
}

bool Updater::install()
{
    if (m_state != Ready)
        return false;
    QString error;
    const bool ok = UpdateFeed::startInstaller(m_installerPath, installerArguments(), m_expected, &error);
    if (!ok)
        qWarning().noquote() << "Update skipped:" << error;
    return ok;
}

} // namespace editor
