#pragma once

#include "common/updatefeed.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace editor {

// Looks for a newer editor in the signed update feeds, downloads its
// installer into the updates folder, checks it against the signed digest,
// and starts it only when asked to.
class Updater : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Checking = 1, Downloading = 2, Ready = 3 };

    static constexpr const char *kCurrentVersion = "0.2.0";
    static constexpr const char *kProduct = "JORV Editor";

    Updater(const QString &feedText, const QString &updatesFolder, QObject *parent = nullptr);

    // JORV_EDITOR_UPDATE_FEED when set (even empty), else the default feed.
    static QString feedUrls();
    // The signer's public key compiled into this program.
    static QByteArray builtInPublicKey();
    static QString installerName(const QString &version);
    static QStringList installerArguments();

    QList<QUrl> feeds() const { return m_feeds; }
    State state() const { return m_state; }
    QString installerPath() const { return m_installerPath; }

    void start();
    void onTimer();
    bool install();

signals:
    void downloadStarted(const QString &version);
    void downloadProgress(int percent);
    void updateReady(const QString &version, const QString &notes);
    void checkFinished(bool reached);
    void downloadFailed(const QString &version);

private:
    void fetchFeed();
    void onFeed(const QByteArray &body, const QString &networkError);
    bool nextFeed();
    void skip(const QString &reason);
    void download(const QUrl &url);
    void onDownloadFinished(InstallerDownload::Result result, const QString &message);
    void keepOnly(const QString &name);

    QList<QUrl> m_feeds;
    int m_feedIndex = 0;
    QString m_folder;
    QNetworkAccessManager *m_network;
    FeedFetch *m_fetch;
    InstallerDownload *m_download;
    QTimer m_timer;
    State m_state = Idle;
    QString m_version;
    QString m_notes;
    QString m_expected;
    qint64 m_size = 0;
    QString m_installerPath;
};

} // namespace editor
