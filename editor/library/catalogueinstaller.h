#pragma once

#include "editor/library/catalogue.h"

#include <QString>
#include <QStringList>
#include <QUrl>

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
    // The bytes of one part file, checked against its "size" and "sha256".
    bool readPart(const QJsonObject &part, QByteArray *bytes, QString *why) const;

private:
    bool m_remote = false;
    QUrl m_base;
    QString m_folder;
};

// Whether the entry's packs (by their shop id) or maps are in the data folder.
bool isEntryInstalled(const CatalogueEntry &entry, const QString &dataFolder);

// Installs every part of the entry or none: parts are staged inside the data
// folder, opened and checked, then all moved into "effects" (packs, marked
// with the entry's id) or "maps"; on any failure everything staged or moved
// is removed and *why says why. *names receives the installed names.
bool installCatalogueEntry(const CatalogueEntry &entry, const CatalogueSource &source, const QString &dataFolder,
                           QStringList *names, QString *why);

} // namespace editor
