#pragma once

#include "common/updatefeed.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// The studio's update service: reads the maker's signed feeds, downloads a
// newer installer into the updates folder, checks it against the signed
// digest and starts it only when asked. Never checks while the studio is on
// air.
class Updater : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Checking, Downloading, Ready };

    static constexpr int kFirstCheckMs = 30000;
    static constexpr int kRepeatMs = 6 * 60 * 60 * 1000;
    static constexpr int kAfterLiveMs = 600000;

    // feedText: addresses separated by "|" (the option "update-feed", else
    // defaultFeeds()); addresses that are not https, file or local http are
    // dropped.
    Updater(const QString &feedText, const QString &updatesFolder, QObject *parent = nullptr);

    static QString defaultFeeds();
    static QString currentVersion();
    // The feed signer's public key compiled into the program.
    static QByteArray builtInPublicKey();
    static QString installerName(const QString &version);
    QStringList installerArguments() const;

    QList<QUrl> feeds() const { return m_feeds; }
    State state() const { return m_state; }
    QString installerPath() const { return m_installerPath; }
    QString readyVersion() const { return m_state == State::Ready ? m_version : QString(); }
    QString feedDate() const { return m_date; }

    // Arms the first check and the repeating ones.
    void start();
    // Starts a check unless one runs, the studio is live or no feed is set.
    void checkNow();
    void setLive(bool live);
    // Starts the verified installer detached; false when none is ready or
    // it cannot start.
    bool install();

signals:
    void downloadStarted(const QString &version);
    void downloadProgress(int percent);
    void updateReady(const QString &version, const QString &notes);
    void checkFinished(bool reached);
    void downloadFailed(const QString &version);

private:
    void onTimer();
    void fetch(int index);
    void onFeed(const QByteArray &body, const QString &networkError);
    void fail(const QString &reason);
    void onDownloaded(InstallerDownload::Result result, const QString &message);

    QList<QUrl> m_feeds;
    int m_feedIndex = 0;
    QString m_folder;
    QNetworkAccessManager *m_network;
    FeedFetch *m_fetch;
    InstallerDownload *m_download;
    QTimer m_timer;
    State m_state = State::Idle;
    bool m_live = false;
    QString m_version;
    QString m_notes;
    QString m_date;
    QString m_sha256;
    QString m_installerPath;
};
