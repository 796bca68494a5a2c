#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QNetworkReply>

class QFile;
class QNetworkAccessManager;
class QNetworkRequest;

// The maker's signed update feed, read by the studio and the editor alike.
// A feed is a JSON object: "payload" (Base64 of a JSON document) and
// "signature" (Base64 of the 64-byte ECDSA P-256 signature r||s over the
// SHA-256 of the payload bytes).

// What one program demands of a feed.
struct UpdateFeedRules
{
    QByteArray publicKey;  // the signer's key in any form EcdsaVerifier reads
    QString product;       // when set, the payload's "product" must equal it
    bool readDate = false; // read the payload's "date"
};

// The signed payload of a valid feed.
struct UpdateFeedEntry
{
    QString product;
    QString version;  // as written in the payload
    QString url;      // installer address, not yet checked
    QString notes;
    QString sha256;   // lower-cased
    qint64 size = 0;  // 0 when the payload gives none
    QString date;     // only with UpdateFeedRules::readDate
};

namespace UpdateFeed {

constexpr qint64 kMaxReplyBytes = 65536;

// https and file always; http only to the local machine.
bool isAllowedUrl(const QUrl &url);

// Splits "a|b|c" into addresses; refused ones are returned in *refused.
QList<QUrl> parseFeedList(const QString &text, QStringList *refused = nullptr);

// Verifies and reads a feed reply (only its first kMaxReplyBytes count).
// False when the document is not signed by the rules' key or names
// another product.
bool read(const QByteArray &reply, const UpdateFeedRules &rules, UpdateFeedEntry *entry);

// True when the version has at least one number and is above current.
bool isNewer(const QString &version, const QString &current);
// The version as plain dotted numbers ("0.3.0"); empty when it has none.
// Safe to put into a file name.
QString versionText(const QString &version);

// Lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
QString fileSha256Hex(const QString &path);

// Removes the regular files of the folder whose names match ownedPattern (a
// wildcard such as "JORV-Editor-*-Setup*"), except keepName. Files the
// updater did not write, links and folders are left alone.
void keepOnly(const QString &folder, const QString &keepName, const QString &ownedPattern);

// A GET request with a transfer time-out whose redirects are followed only
// to addresses isAllowedUrl accepts.
QNetworkRequest request(const QUrl &url, int timeoutMs);
void guardRedirects(QNetworkReply *reply);
// Aborts the reply once timeoutMs have passed since it began, however steadily
// bytes trickle in (the request's own time-out counts only silence).
void limitTotalTime(QNetworkReply *reply, int timeoutMs);
// Whether limitTotalTime ended the reply; *seconds is the limit then.
bool ranOutOfTime(const QNetworkReply *reply, int *seconds);

// "<stem>-<version>-Setup", and the pattern that matches every such name.
QString installerName(const QString &stem, const QString &version);
QString installerPattern(const QString &stem);

// Starts the installer detached with an argument list (no shell), after
// hashing it once more so a file changed since its check is never run.
bool startInstaller(const QString &path, const QStringList &arguments,
                    const QString &expectedSha256, QString *error = nullptr);

} // namespace UpdateFeed

// Fetches one feed document: at most UpdateFeed::kMaxReplyBytes are kept,
// a longer reply is cut there (and so fails to parse).
class FeedFetch : public QObject
{
    Q_OBJECT
public:
    FeedFetch(QNetworkAccessManager *network, QObject *parent = nullptr);
    void start(const QUrl &url, int timeoutMs);

signals:
    // networkError is empty when the reply arrived; body is what was kept.
    void finished(const QByteArray &body, const QString &networkError);

private:
    void onReadyRead();
    void onFinished();
    // Keeps what fits under the cap; true when more is waiting.
    bool take(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_cut = false;
};

// Downloads an installer into a partial file, refusing to grow past the
// announced size, checks its SHA-256 and moves it to its final name.
class InstallerDownload : public QObject
{
    Q_OBJECT
public:
    enum class Result { Ok, OpenFailed, NetworkFailed, ChecksumMismatch, SaveFailed };
    Q_ENUM(Result)

    InstallerDownload(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~InstallerDownload() override;

    // The partial file is finalPath + ".part". False (and OpenFailed is not
    // emitted) when the partial file cannot be opened; *error has the text.
    bool start(const QUrl &url, const QString &finalPath, const QString &expectedSha256,
               qint64 announcedSize, int timeoutMs, QString *error);
    bool isRunning() const { return m_reply; }

signals:
    void progress(int percent);
    // message is the network error text for NetworkFailed, else empty.
    void finished(InstallerDownload::Result result, const QString &message);

private:
    void onReadyRead();
    void onProgress(qint64 received, qint64 total);
    void onFinished();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    QString m_finalPath;
    QString m_expected;
    qint64 m_size = 0;
    bool m_tooBig = false;
};

// What one program's update checker does differently from the other's.
struct UpdateProduct
{
    UpdateFeedRules rules;
    QString currentVersion;
    QString installerStem;       // installers are "<stem>-<version>-Setup"
    int firstCheckMs = 0;
    int repeatMs = 0;
    int feedTimeoutMs = 0;
    int downloadTimeoutMs = 0;
    // A read feed already ends the check (checkFinished(true) before any
    // download), so a download that cannot begin is a failed download.
    bool feedEndsCheck = false;
    bool requireDigest = false;  // a payload without "sha256" is refused at once
    QString unsignedText;        // why a feed that does not verify is skipped
    QString insecureText;        // why an installer address is refused
};

// The check, download and install cycle over the signed feeds: every feed
// address in turn until one answers with a valid document, a newer version
// downloaded into the updates folder and checked against the signed digest,
// and the installer started only when asked.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Checking, Downloading, Ready };

    // feedText: addresses separated by "|"; refused ones are kept in
    // refusedFeeds() for the program to report.
    UpdateChecker(const UpdateProduct &product, const QString &feedText, const QString &updatesFolder,
                  QObject *parent = nullptr);

    QList<QUrl> feeds() const { return m_feeds; }
    QStringList refusedFeeds() const { return m_refused; }
    State state() const { return m_state; }
    QString installerPath() const { return m_installerPath; }
    QString readyVersion() const { return m_state == State::Ready ? m_version : QString(); }
    QString feedDate() const { return m_date; }

    // Arms the first check and the repeating ones.
    void start();
    // Starts a check unless one runs, mayCheck() says no or no feed is set;
    // an installer already waiting is announced again.
    void checkNow();

signals:
    void downloadStarted(const QString &version);
    void downloadProgress(int percent);
    void updateReady(const QString &version, const QString &notes);
    void checkFinished(bool reached);
    void downloadFailed(const QString &version);

protected:
    // A check or download ended without an update; reason is plain English.
    virtual void skipped(const QString &reason) = 0;
    // A freshly downloaded installer passed its check.
    virtual void downloaded() {}
    virtual bool mayCheck() const { return true; }

    void armTimer(int ms);
    QString updatesFolder() const { return m_folder; }
    // Starts the verified installer detached. False when none is ready
    // (error left empty) or it cannot start.
    bool startReadyInstaller(const QStringList &arguments, QString *error);

private:
    void onTimer();
    void fetch(int index);
    void onFeed(const QByteArray &body, const QString &networkError);
    void fail(const QString &reason);
    void onDownloaded(InstallerDownload::Result result, const QString &message);

    UpdateProduct m_product;
    QStringList m_refused; // before m_feeds, which fills it
    QList<QUrl> m_feeds;
    int m_feedIndex = 0;
    QString m_folder;
    QNetworkAccessManager *m_network;
    FeedFetch *m_fetch;
    InstallerDownload *m_download;
    QTimer m_timer;
    State m_state = State::Idle;
    QString m_version;
    QString m_notes;
    QString m_date;
    QString m_sha256;
    QString m_installerPath;
};
