#pragma once

#include "editor/library/catalogue.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace editor {

// Where a catalogue and its part files come from: an address (catalog.json
// beside the parts) or a test folder on this computer, which without a
// catalog.json stands for the built-in test catalogue.
class CatalogueSource
{
public:
    static CatalogueSource remote(const QUrl &base);
    static CatalogueSource folder(const QString &path);

    bool isRemote() const { return m_remote; }
    QUrl base() const { return m_base; }
    QString localFolder() const { return m_folder; }

    // The entries; *builtIn tells whether the built-in test catalogue was used.
    bool load(QList<CatalogueEntry> *entries, bool *builtIn, QString *why) const;
    // The bytes of one part file, checked against its "size" and "sha256";
    // a fetch ends at the deadline or as soon as cancelled() says so.
    bool readPart(const QJsonObject &part, QByteArray *bytes, QString *why,
                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                  const std::function<bool()> &cancelled = {}) const;

private:
    bool m_remote = false;
    QUrl m_base;
    QString m_folder;
};

// The catalogue a data folder's marketplace reads: the address in
// JORV_MARKETPLACE_URL, else "marketplace/url" of its editor.ini, else its
// test folder.
CatalogueSource catalogueSourceFor(const QString &dataFolder);
// <data>/marketplace-test.
QString marketplaceTestFolder(const QString &dataFolder);

// One install fetches all its parts within one overall time, and stops as
// soon as cancelled() says so.
constexpr int kInstallTimeoutMs = 30000;
struct InstallBounds
{
    int timeoutMs = kInstallTimeoutMs;
    std::function<bool()> cancelled;
};

// Whether the entry's packs (by their shop id) or maps are in the data folder.
bool isEntryInstalled(const CatalogueEntry &entry, const QString &dataFolder);
// The same question for many entries: the installed packs are read once.
class InstalledEntries
{
public:
    explicit InstalledEntries(const QString &dataFolder);
    bool contains(const CatalogueEntry &entry) const;

private:
    QString m_dataFolder;
    QSet<QString> m_packShopIds;
};

// Installs every part of the entry or none: parts are staged inside the data
// folder, opened and checked, then all moved into "effects" (packs, marked
// with the entry's id) or "maps"; on any failure everything staged or moved
// is removed and *why says why. *names receives the installed names.
bool installCatalogueEntry(const CatalogueEntry &entry, const CatalogueSource &source, const QString &dataFolder,
                           QStringList *names, QString *why, const InstallBounds &bounds = {});

// Takes the entry's packs out of "effects" or its maps out of "maps"; what a
// project already took from a pack (its settings, its look in
// "effects/looks") stays. False, with *why, when a file stays behind or
// nothing of the entry is there. *names receives the names taken out.
bool uninstallCatalogueEntry(const CatalogueEntry &entry, const QString &dataFolder, QStringList *names,
                             QString *why);

} // namespace editor
