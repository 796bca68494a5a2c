/*
 * Looks through signed feeds for a newer version, downloads its installer and starts it on
 * request. UpdateChecker drives the cycle by its state: a timer or a direct call begins a check,
 * FeedFetch returns one capped reply, and UpdateFeed::read verifies it before anything in it is
 * used. A feed that fails hands over to the next address; a newer version goes to
 * InstallerDownload, which writes a partial file, hashes it and renames it. The digest from the
 * signed payload is kept and compared again just before the launch. Steps report by signals, so
 * each object clears its own state before it emits.
 */
#include "common/updatefeed.h"

#include "platform/ecdsaverifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QVersionNumber>

namespace {

// Set on a reply by limitTotalTime before it aborts, so that this abort can be told from other
// network errors.
const char *const kOutOfTimeProperty = "jorvOutOfTimeMs";

} // namespace

namespace UpdateFeed {

// QUrl keeps scheme and host in lower case, so plain comparisons are enough. The two local hosts
// must match exactly; other spellings of the local machine are refused over http.
bool isAllowedUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
    }
    return false;
}

// Blank parts are dropped without being reported, so "a||b" and a trailing "|" do no harm. The
// order of the text is kept, and it is the order in which the addresses are tried.
QList<QUrl> parseFeedList(const QString &text, QStringList *refused)
{
    QList<QUrl> feeds;
    const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (isAllowedUrl(url))
            feeds.append(url);
        else if (refused)
            refused->append(trimmed);
    }
    return feeds;
}

// Only the payload's own fields count; anything else in the outer object is unsigned and ignored.
// On every false return *entry is left untouched, since the fields are gathered in a local copy
// first.
bool read(const QByteArray &reply, const UpdateFeedRules &rules, UpdateFeedEntry *entry)
{
    const QJsonDocument outer = QJsonDocument::fromJson(reply.left(kMaxReplyBytes));
    if (!outer.isObject())
        return false;
    const QJsonObject feed = outer.object();
    const QByteArray payload = QByteArray::fromBase64(feed.value(QLatin1String("payload")).toString().toLatin1());
    const QByteArray signature = QByteArray::fromBase64(feed.value(QLatin1String("signature")).toString().toLatin1());
    // The signature covers the decoded bytes, not their Base64 text, and is checked before those
    // bytes are parsed as JSON.
    if (payload.isEmpty() || !platform::EcdsaVerifier::verifyP256(rules.publicKey, payload, signature))
        return false;
    const QJsonDocument inner = QJsonDocument::fromJson(payload);
    if (!inner.isObject())
        return false;
    const QJsonObject p = inner.object();
    UpdateFeedEntry e;
    e.product = p.value(QLatin1String("product")).toString();
    // One key may sign feeds for several programs; this keeps one program from taking another's
    // update.
    if (!rules.product.isEmpty() && e.product != rules.product)
        return false;
    e.version = p.value(QLatin1String("version")).toString();
    e.url = p.value(QLatin1String("url")).toString();
    e.notes = p.value(QLatin1String("notes")).toString();
    e.sha256 = p.value(QLatin1String("sha256")).toString().trimmed().toLower();
    // A missing, non-integer or negative size becomes 0.
    e.size = qMax<qint64>(0, p.value(QLatin1String("size")).toInteger(0));
    if (rules.readDate)
        e.date = p.value(QLatin1String("date")).toString();
    if (entry)
        *entry = e;
    return true;
}

// Compares number by number, so 0.10.0 is above 0.9.0, which a text comparison would reverse. Text
// without a leading number has no segments and is never newer.
bool isNewer(const QString &version, const QString &current)
{
    const QVersionNumber v = QVersionNumber::fromString(version.trimmed());
    return v.segmentCount() > 0 && v > QVersionNumber::fromString(current);
}

// Rebuilding the text from the parsed numbers drops whatever follows them: "1.4.0-rc1" becomes
// "1.4.0".
QString versionText(const QString &version)
{
    const QVersionNumber v = QVersionNumber::fromString(version.trimmed());
    return v.segmentCount() > 0 ? v.toString() : QString();
}

QString fileSha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// An empty keepName matches no file, so everything that fits the pattern goes; onFeed uses this
// when no newer version exists.
void keepOnly(const QString &folder, const QString &keepName, const QString &ownedPattern)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList files = dir.entryInfoList({ownedPattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : files) {
        if (info.fileName() != keepName && !info.isSymLink())
            QFile::remove(info.absoluteFilePath());
    }
}

QNetworkRequest request(const QUrl &url, int timeoutMs)
{
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    // Under this policy a redirect waits for redirectAllowed, so each request made here needs
    // guardRedirects on its reply or a redirected one stalls until it times out.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return req;
}

void guardRedirects(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        // The target may be relative, so it is resolved against the address that sent it before it
        // is judged. Every further hop comes through here again.
        if (isAllowedUrl(reply->url().resolved(target)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
}

void limitTotalTime(QNetworkReply *reply, int timeoutMs)
{
    if (timeoutMs <= 0)
        return;
    // As a child of the reply the timer goes away with it, so it cannot fire on a deleted reply.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timeoutMs] {
        // Marked before the abort, because aborting emits finished and the handlers ask
        // ranOutOfTime there.
        reply->setProperty(kOutOfTimeProperty, timeoutMs);
        reply->abort();
    });
    timer->start(timeoutMs);
}

// Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and a limit under a second
// never reads as 0. *seconds is written only when true is returned.
bool ranOutOfTime(const QNetworkReply *reply, int *seconds)
{
    const QVariant limit = reply->property(kOutOfTimeProperty);
    if (!limit.isValid())
        return false;
    *seconds = (limit.toInt() + 999) / 1000;
    return true;
}

QString installerName(const QString &stem, const QString &version)
{
    return QStringLiteral("%1-%2-Setup").arg(stem, version);
}

// The trailing wildcard also takes in the ".part" files of broken-off downloads, so keepOnly
// clears those as well.
QString installerPattern(const QString &stem)
{
    return stem + QStringLiteral("-*-Setup*");
}

bool startInstaller(const QString &path, const QStringList &arguments, const QString &expectedSha256,
                    QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile()) {
        if (error)
            *error = QStringLiteral("the installer is missing");
        return false;
    }
    // An empty digest is refused too: without one there is nothing to compare the file with.
    if (expectedSha256.isEmpty() || fileSha256Hex(path) != expectedSha256.toLower()) {
        if (error)
            *error = QStringLiteral("the installer changed after it was checked");
        return false;
    }
    // A freshly written file has no execute permission on Unix-like systems; the existing
    // permissions are kept and these added.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const bool ok = QProcess::startDetached(path, arguments, QString());
    if (!ok && error)
        *error = QStringLiteral("the installer could not be started");
    return ok;
}

} // namespace UpdateFeed

FeedFetch::FeedFetch(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

// A new start replaces a fetch that is still running; the earlier one then never reports.
void FeedFetch::start(const QUrl &url, int timeoutMs)
{
    if (m_reply) {
        // Disconnected first, since abort emits finished and onFinished would report the abandoned
        // reply as a result.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_body.clear();
    m_cut = false;
    m_reply = m_network->get(UpdateFeed::request(url, timeoutMs));
    UpdateFeed::guardRedirects(m_reply);
    UpdateFeed::limitTotalTime(m_reply, timeoutMs);
    connect(m_reply, &QNetworkReply::readyRead, this, &FeedFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FeedFetch::onFinished);
}

void FeedFetch::onReadyRead()
{
    if (m_reply && take(m_reply)) {
        // Past the cap: nothing more is kept, and the rest is not fetched.
        m_cut = true;
        // The flag has to be set by now: aborting leads to onFinished, which uses it to pass on
        // the cut body instead of a cancellation error.
        m_reply->abort();
    }
}

// With 65000 bytes held, at most 536 more are read. A reply of exactly the cap leaves nothing
// waiting and does not count as cut.
bool FeedFetch::take(QNetworkReply *reply)
{
    const qint64 room = UpdateFeed::kMaxReplyBytes - m_body.size();
    if (room > 0)
        m_body.append(reply->read(room));
    return reply->bytesAvailable() > 0;
}

void FeedFetch::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared before the signal, because the receiver may call start() from inside it, as
    // UpdateChecker does for the next address. The reply is deleted later since its own signal is
    // still running.
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_cut)
        take(reply);
    QString failure;
    int seconds = 0;
    // Asked before the general error, as the timer's abort also leaves a cancellation error on the
    // reply.
    if (UpdateFeed::ranOutOfTime(reply, &seconds)) {
        failure = QStringLiteral("the feed did not arrive within %1 s").arg(seconds);
    } else if (reply->error() != QNetworkReply::NoError && !m_cut) {
        failure = reply->errorString();
        if (failure.isEmpty())
            failure = QStringLiteral("network error %1").arg(int(reply->error()));
    }
    emit finished(m_body, failure);
}

InstallerDownload::InstallerDownload(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

// Disconnecting before the abort keeps onFinished from running during destruction. m_reply is a
// QPointer, so it reads null if the reply was destroyed earlier, and an unfinished partial file is
// removed.
InstallerDownload::~InstallerDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file->remove();
        delete m_file;
    }
}

// A false return means that no signal follows, so the caller must handle the failure itself.
bool InstallerDownload::start(const QUrl &url, const QString &finalPath, const QString &expectedSha256,
                              qint64 announcedSize, int timeoutMs, QString *error)
{
    if (m_reply) {
        if (error)
            *error = QStringLiteral("a download is already running");
        return false;
    }
    m_finalPath = finalPath;
    m_expected = expectedSha256.toLower();
    m_size = announcedSize;
    m_tooBig = false;
    delete m_file;
    m_file = new QFile(finalPath + QStringLiteral(".part"));
    // A link planted under the partial name would redirect the write.
    if (QFileInfo(m_file->fileName()).isSymLink())
        QFile::remove(m_file->fileName());
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = m_file->errorString();
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_reply = m_network->get(UpdateFeed::request(url, timeoutMs));
    UpdateFeed::guardRedirects(m_reply);
    UpdateFeed::limitTotalTime(m_reply, timeoutMs);
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &InstallerDownload::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
    return true;
}

void InstallerDownload::onReadyRead()
{
    if (!m_reply || !m_file || m_tooBig)
        return;
    m_file->write(m_reply->readAll());
    // Checked after each write, so the file exceeds the announced size by no more than one chunk.
    // The flag precedes the abort because onFinished reads it to leave the remaining bytes
    // unwritten.
    if (m_file->size() > m_size) {
        m_tooBig = true;
        m_reply->abort();
    }
}

void InstallerDownload::onProgress(qint64 received, qint64)
{
    // The percentage is taken from the announced size, not the server's total: 512 of 2048 bytes
    // gives 25.
    if (m_size > 0)
        emit progress(int(qMin<qint64>(100, received * 100 / m_size)));
}

void InstallerDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || !m_file)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_tooBig)
        m_file->write(reply->readAll());
    // The bytes read just above have not been measured by onReadyRead, so the size is checked once
    // more.
    if (!m_tooBig && m_file->size() > m_size)
        m_tooBig = true;
    // Closing writes out buffered data before the file is hashed, and Windows does not rename a
    // file held open like this.
    m_file->close();
    const QString partial = m_file->fileName();
    delete m_file;
    m_file = nullptr;

    if (reply->error() != QNetworkReply::NoError || m_tooBig) {
        QFile::remove(partial);
        QString message = reply->errorString();
        int seconds = 0;
        if (UpdateFeed::ranOutOfTime(reply, &seconds))
            message = QStringLiteral("the download did not finish within %1 s").arg(seconds);
        else if (message.isEmpty() || reply->error() == QNetworkReply::NoError)
            message = QStringLiteral("the download is larger than announced");
        emit finished(Result::NetworkFailed, message);
        return;
    }
    // The hash is read back from the disk, so it covers what was actually stored. A download
    // without an expected digest is refused here.
    if (m_expected.isEmpty() || UpdateFeed::fileSha256Hex(partial) != m_expected) {
        QFile::remove(partial);
        emit finished(Result::ChecksumMismatch, QString());
        return;
    }
    // QFile::rename does not overwrite, so an older file of that name has to go first.
    QFile::remove(m_finalPath);
    if (!QFile::rename(partial, m_finalPath)) {
        QFile::remove(partial);
        emit finished(Result::SaveFailed, QString());
        return;
    }
    emit finished(Result::Ok, QString());
}

UpdateChecker::UpdateChecker(const UpdateProduct &product, const QString &feedText, const QString &updatesFolder,
                             QObject *parent)
    : QObject(parent)
    , m_product(product)
    , m_refused()
    , m_feeds(UpdateFeed::parseFeedList(feedText, &m_refused))
    , m_folder(updatesFolder)
    , m_network(new QNetworkAccessManager(this))
    , m_fetch(new FeedFetch(m_network, this))
    , m_download(new InstallerDownload(m_network, this))
{
    // Single-shot: onTimer arms it again after each check.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::onTimer);
    connect(m_fetch, &FeedFetch::finished, this, &UpdateChecker::onFeed);
    connect(m_download, &InstallerDownload::progress, this, &UpdateChecker::downloadProgress);
    connect(m_download, &InstallerDownload::finished, this, &UpdateChecker::onDownloaded);
}

void UpdateChecker::start()
{
    if (!m_feeds.isEmpty())
        m_timer.start(m_product.firstCheckMs);
}

// Restarts a timer that is already running, so the new wait replaces what was left of the old one.
void UpdateChecker::armTimer(int ms)
{
    if (!m_feeds.isEmpty())
        m_timer.start(ms);
}

// Armed again even when checkNow did nothing, so a check that mayCheck held back gets another
// chance after repeatMs.
void UpdateChecker::onTimer()
{
    checkNow();
    m_timer.start(m_product.repeatMs);
}

// A refused or already running check emits nothing. While an installer is ready, no feed is asked.
void UpdateChecker::checkNow()
{
    if (!mayCheck() || m_feeds.isEmpty())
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

void UpdateChecker::fetch(int index)
{
    m_feedIndex = index;
    m_fetch->start(m_feeds.at(index), m_product.feedTimeoutMs);
}

// The first feed that verifies decides, even if a later address would offer a higher version. If
// none does, only the last one's reason is passed on.
void UpdateChecker::onFeed(const QByteArray &body, const QString &networkError)
{
    UpdateFeedEntry entry;
    const bool valid = networkError.isEmpty() && UpdateFeed::read(body, m_product.rules, &entry);
    if (!valid) {
        // The next address may answer where this one did not.
        if (m_feedIndex + 1 < m_feeds.size()) {
            fetch(m_feedIndex + 1);
            return;
        }
        fail(networkError.isEmpty() ? m_product.unsignedText : networkError);
        return;
    }
    const QString pattern = UpdateFeed::installerPattern(m_product.installerStem);
    if (!UpdateFeed::isNewer(entry.version, m_product.currentVersion)) {
        m_state = State::Idle;
        UpdateFeed::keepOnly(m_folder, QString(), pattern);
        emit checkFinished(true);
        return;
    }
    const QUrl url(entry.url, QUrl::TolerantMode);
    // The feed itself was valid, so a refused address or missing digest ends the check without
    // trying further feeds.
    if (!UpdateFeed::isAllowedUrl(url) || (m_product.requireDigest && entry.sha256.isEmpty())) {
        fail(m_product.insecureText);
        return;
    }
    m_version = UpdateFeed::versionText(entry.version);
    m_notes = entry.notes;
    m_date = entry.date;
    m_sha256 = entry.sha256;
    const QString name = UpdateFeed::installerName(m_product.installerStem, m_version);
    QDir().mkpath(m_folder);
    m_installerPath = QDir(m_folder).filePath(name);
    // Clears installers of other versions and leftover partial files, but spares a finished file
    // of this version for the test below.
    UpdateFeed::keepOnly(m_folder, name, pattern);
    // The state is still Checking here, so a receiver that calls checkNow() from this signal
    // starts no second check.
    if (m_product.feedEndsCheck)
        emit checkFinished(true);
    const QFileInfo existing(m_installerPath);
    // An installer left by an earlier run is used again without a download if its digest matches.
    if (existing.isFile() && !existing.isSymLink() && UpdateFeed::fileSha256Hex(m_installerPath) == m_sha256) {
        m_state = State::Ready;
        emit updateReady(m_version, m_notes);
        return;
    }
    // Set before start() so that a failure to begin makes fail() emit downloadFailed; otherwise it
    // would emit a second, contradicting checkFinished.
    if (m_product.feedEndsCheck)
        m_state = State::Downloading;
    QString error;
    if (!m_download->start(url, m_installerPath, m_sha256, entry.size, m_product.downloadTimeoutMs, &error)) {
        fail(error);
        return;
    }
    m_state = State::Downloading;
    emit downloadStarted(m_version);
}

// The earlier state picks the signal. It is back to Idle before the signal goes out, so a receiver
// may start a new check at once.
void UpdateChecker::fail(const QString &reason)
{
    skipped(reason);
    const State was = m_state;
    m_state = State::Idle;
    if (was == State::Downloading)
        emit downloadFailed(m_version);
    else
        emit checkFinished(false);
}

void UpdateChecker::onDownloaded(InstallerDownload::Result result, const QString &message)
{
    switch (result) {
    case InstallerDownload::Result::Ok:
        // Set before downloaded(), so that an override can call startReadyInstaller, which demands
        // Ready.
        m_state = State::Ready;
        downloaded();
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

// The state stays Ready whatever the outcome, so a failed launch can be tried again.
bool UpdateChecker::startReadyInstaller(const QStringList &arguments, QString *error)
{
    if (m_state != State::Ready)
        return false;
    return UpdateFeed::startInstaller(m_installerPath, arguments, m_sha256, error);
}
