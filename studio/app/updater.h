#pragma once

#include "common/updatefeed.h"

// The studio's update service: reads the maker's signed feeds, downloads a
// newer installer into the updates folder, checks it against the signed
// digest and starts it only when asked. Never checks while the studio is on
// air.
class Updater : public UpdateChecker
{
    Q_OBJECT
public:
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

    void setLive(bool live);
    // Where the installers and the installer's log ("install.log") are.
    QString downloadFolder() const { return updatesFolder(); }
    // Starts the verified installer detached; false when none is ready or
    // it cannot start.
    bool install();

protected:
    void skipped(const QString &reason) override;
    void downloaded() override;
    bool mayCheck() const override { return !m_live; }

private:
    bool m_live = false;
};
