/*
 * Configures the shared UpdateChecker for this editor: product identity, signing key, timings and
 * messages go in through the constructor, and the base class is given the feed text and folder.
 * What remains here is the choice of feed, the installer's name and arguments, and logging of
 * refusals.
 */
#include "editor/app/updater.h"

#include <QLoggingCategory>

namespace editor {

namespace {

const char kDefaultFeed[] = "https://updates.quennic.example/jorv-editor/feed.json";
const char kInstallerStem[] = "JORV-Editor";

// A free function, because its result is an argument of the base constructor and is needed before
// any part of Updater exists.
UpdateProduct product()
{
    UpdateProduct p;
    p.rules = {Updater::builtInPublicKey(), QString::fromLatin1(Updater::kProduct), false};
    p.currentVersion = QString::fromLatin1(Updater::kCurrentVersion);
    p.installerStem = QString::fromLatin1(kInstallerStem);
    p.firstCheckMs = 5000;
    // Six hours, 21600000 ms, which still fits in an int.
    p.repeatMs = 6 * 60 * 60 * 1000;
    p.feedTimeoutMs = 30000;
    p.downloadTimeoutMs = 60000;
    p.unsignedText = QStringLiteral("the update feed is not a signed JORV Editor feed");
    p.insecureText = QStringLiteral("the installer address is not HTTPS");
    return p;
}

} // namespace

Updater::Updater(const QString &feedText, const QString &updatesFolder, QObject *parent)
    : UpdateChecker(product(), feedText, updatesFolder, parent)
{
    for (const QString &r : refusedFeeds())
        qWarning().noquote() << "Update feed must use HTTPS:" << r;
}

QString Updater::feedUrls()
{
    // A variable that is set but empty counts as set, so the result is then empty and not the
    // default feed.
    if (qEnvironmentVariableIsSet("JORV_EDITOR_UPDATE_FEED"))
        return qEnvironmentVariable("JORV_EDITOR_UPDATE_FEED");
    return QString::fromLatin1(kDefaultFeed);
}

QString Updater::installerName(const QString &version)
{
    return UpdateFeed::installerName(QString::fromLatin1(kInstallerStem), version);
}

QStringList Updater::installerArguments()
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/relaunch=1")};
}

void Updater::skipped(const QString &reason)
{
    qWarning().noquote() << "Update skipped:" << reason;
}

bool Updater::install()
{
    QString error;
    const bool ok = startReadyInstaller(installerArguments(), &error);
    // A failure without a text is returned but not logged.
    if (!ok && !error.isEmpty())
        skipped(error);
    return ok;
}

} // namespace editor
