/*
 * Sets up the general UpdateChecker for this program and answers its hooks. The constructor passes
 * product(), with the signing key, timings and texts, to the base and then logs the addresses the
 * base refused. skipped() and downloaded() turn the base's reports into log lines. setLive() keeps
 * the flag that mayCheck() reads, and install() starts the installer the base holds ready when a
 * caller asks for it.
 */
#include "studio/app/updater.h"
#include "common/logevent.h"
#include "studio/app/studiooptions.h"

#include <QDir>

namespace {

const char kDefaultFeed[] = "https://updates.quennic.example/jorv-tremola/feed.json";
const char kInstallerStem[] = "JORV-Tremola";

// Called in the constructor's initialiser list, before an Updater exists, so it draws on static
// members and constants alone.
UpdateProduct product()
{
    UpdateProduct p;
    p.rules = {Updater::builtInPublicKey(), QString(), true};
    p.currentVersion = Updater::currentVersion();
    p.installerStem = QString::fromLatin1(kInstallerStem);
    p.firstCheckMs = Updater::kFirstCheckMs;
    p.repeatMs = Updater::kRepeatMs;
    p.feedTimeoutMs = 30000;
    p.downloadTimeoutMs = 120000;
    p.feedEndsCheck = true;
    p.requireDigest = true;
    p.unsignedText = QStringLiteral("the update feed is not signed by the maker");
    p.insecureText = QStringLiteral("the installer address is not https");
    return p;
}

} // namespace

Updater::Updater(const QString &feedText, const QString &updatesFolder, QObject *parent)
    : UpdateChecker(product(), feedText, updatesFolder, parent)
{
    for (const QString &address : refusedFeeds())
        logEvent(LogLevel::Warning, QStringLiteral("update"),
                 QStringLiteral("Update feed refused (not https): %1").arg(address));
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
    return UpdateFeed::installerName(QString::fromLatin1(kInstallerStem), version);
}

QStringList Updater::installerArguments() const
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/relaunch=1"),
            QStringLiteral("/LOG=")
                + QDir::toNativeSeparators(QDir(updatesFolder()).filePath(QStringLiteral("install.log")))};
}

void Updater::setLive(bool live)
{
    // Compares with the old flag before it is overwritten: a change from live to not live arms the
    // timer with 600000 ms, ten minutes, while a repeated setLive(false) leaves the timer as it
    // is.
    const bool ended = m_live && !live;
    m_live = live;
    if (ended)
        armTimer(kAfterLiveMs);
}

void Updater::skipped(const QString &reason)
{
    logEvent(LogLevel::Warning, QStringLiteral("update"), QStringLiteral("Update skipped: %1").arg(reason));
}

void Updater::downloaded()
{
    logEvent(LogLevel::Info, QStringLiteral("update"),
             QStringLiteral("JORV Tremola %1 is ready to install").arg(readyVersion()));
}

bool Updater::install()
{
    QString why;
    if (!startReadyInstaller(installerArguments(), &why)) {
        // A failure that comes without a reason is passed on to the caller but not logged.
        if (!why.isEmpty())
            logEvent(LogLevel::Error, QStringLiteral("update"),
                     QStringLiteral("The installer did not start: %1").arg(why));
        return false;
    }
    return true;
}
