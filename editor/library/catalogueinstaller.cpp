/*
 * Fetches the parts of a catalogue entry, checks them and puts them into the data folder's "maps"
 * or "effects" folder, and finds or removes them again later. A CatalogueSource reads the
 * catalogue and its parts either from a web address or from a local test folder.
 * installCatalogueEntry stages every part in a temporary folder first and moves them in only when
 * all are ready. Each installed file is stamped with the entry's id as its shopId, and that stamp
 * is what the installed check, updates and uninstalling go by.
 */
#include "editor/library/catalogueinstaller.h"

#include "common/openfailure.h"
#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/libraryfiles.h"
#include "editor/library/packfetcher.h"

#include "common/effectpackcontainer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::MarketplaceWindow", text);
}

// Returns false in each case, so a caller can set the reason and leave in one statement.
bool failWith(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// The index is used only when the entry has several parts: entry "sky" with one part gives
// "sky.jvpmap", with two "sky-0.jvpmap" and "sky-1.jvpmap". An id that yields no safe name is
// hashed instead.
QString mapFileName(const CatalogueEntry &entry, int index)
{
    const QString base = safeFileName(entry.id).isEmpty() ? hashedFileName(entry.id) : safeFileName(entry.id);
    return (entry.parts.size() > 1 ? base + QLatin1Char('-') + QString::number(index) : base)
           + QStringLiteral(".jvpmap");
}

// A part described in place (the built-in test catalogue) made into the
// bytes a part file would have held.
QByteArray partFromDescription(const CatalogueEntry &entry, const QJsonObject &part, int index)
{
    // The second part of entry "sky" gets the id "sky:1", the same form installCatalogueEntry
    // gives a pack without an id of its own.
    const QString id = entry.id + QLatin1Char(':') + QString::number(index);
    if (entry.isMap())
        return sealPack({{"format", PackContainer::kMapPackFormat},
                         {"id", id},
                         {"name", part.value(QStringLiteral("name")).toString()}});
    EffectPack p;
    p.id = id;
    p.name = part.value(QStringLiteral("name")).toString();
    p.author = QStringLiteral("Quennic");
    p.video = true;
    p.graphic = part.value(QStringLiteral("graphic")).toInt(-1);
    const QJsonArray motion = part.value(QStringLiteral("motion")).toArray();
    // Motion is a pair of category and variant; a list of any other length leaves the pack's
    // defaults.
    if (motion.size() == 2) {
        p.motionCategory = motion.at(0).toInt();
        p.motionVariant = motion.at(1).toInt();
    }
    p.kind = p.effectiveKind();
    p.anim = readAnimation(part.value(QStringLiteral("fx")).toObject());
    // Set after the animation is read, so the part's graphic wins over an overlay named in "fx".
    if (p.graphic >= 0)
        p.anim.overlay = p.graphic;
    return p.toBytes();
}

// The shop entry a kept map came from; empty when it names none or is no map.
QString mapShopId(const QString &path)
{
    QFile f(path);
    // The size is checked before the file is opened, so an oversized file is never read into
    // memory. A missing file fails to open and gives an empty id like the rest.
    if (f.size() > PackContainer::kMaxPackBytes || !f.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject map;
    if (!openPackOfFormat(f.readAll(), PackContainer::kMapPackFormat, &map))
        return QString();
    return map.value(QStringLiteral("shopId")).toString();
}

// The file names of the maps in the folder that came from this entry.
QStringList ownMaps(const QString &folder, const QString &shopId)
{
    QStringList own;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.jvpmap")}, QDir::Files, QDir::Name)) {
        // Links are passed over, so a link in the folder is never counted as the entry's own file.
        // The id given must not be empty, since maps without a stamp would then match;
        // readCatalogue drops entries without one.
        if (!f.isSymLink() && mapShopId(f.absoluteFilePath()) == shopId)
            own.append(f.fileName());
    }
    return own;
}

// The name itself when no file has it and this install has not chosen it,
// else the first free "<base>-2.<suffix>", "<base>-3.<suffix>", ...; empty
// when none is.
QString freeFileName(const QString &folder, const QString &name, const QStringList &taken)
{
    constexpr int kMaxTries = 1000;
    const QFileInfo info(name);
    // Only the last suffix is split off: "a.b.jvpmap" becomes "a.b" and ".jvpmap", so the second
    // try is "a.b-2.jvpmap".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString candidate = n == 1 ? name : base + QLatin1Char('-') + QString::number(n) + suffix;
        // Names chosen earlier in the same install are still in staging and not on disk, so they
        // must be checked through the list. Case is ignored there because some file systems treat
        // "Sky" and "sky" as one file.
        if (!taken.contains(candidate, Qt::CaseInsensitive) && !QFileInfo::exists(QDir(folder).filePath(candidate)))
            return candidate;
    }
    return QString();
}

// Where a checked part waits, and the path it is moved to once all parts are ready.
struct Staged
{
    QString staged;
    QString target;
};

} // namespace

CatalogueSource CatalogueSource::remote(const QUrl &base)
{
    CatalogueSource s;
    s.m_remote = true;
    s.m_base = base;
    // Resolving a relative address replaces whatever follows the last slash. Without this,
    // "catalog.json" against the path "/shop" would give "/catalog.json" rather than
    // "/shop/catalog.json".
    if (!s.m_base.path().endsWith(QLatin1Char('/')))
        s.m_base.setPath(s.m_base.path() + QLatin1Char('/'));
    return s;
}

CatalogueSource CatalogueSource::folder(const QString &path)
{
    CatalogueSource s;
    s.m_folder = path;
    return s;
}

bool CatalogueSource::load(QList<CatalogueEntry> *entries, bool *builtIn, QString *why) const
{
    // Reset before anything can fail, so the flag is true only when the built-in list was really
    // used.
    if (builtIn)
        *builtIn = false;
    QByteArray bytes;
    if (m_remote) {
        PackFetcher::Limits limits;
        limits.maxBytes = kMaxCatalogueBytes;
        if (!PackFetcher::fetch(m_base.resolved(QUrl(QStringLiteral("catalog.json"))), limits, &bytes, why))
            return false;
        return readCatalogue(bytes, entries, why);
    }
    QFile f(QDir(m_folder).filePath(QStringLiteral("catalog.json")));
    // Only a missing file falls back to the built-in catalogue; one that exists but cannot be read
    // is an error.
    if (!f.exists()) {
        *entries = builtInTestCatalogue();
        if (builtIn)
            *builtIn = true;
        return true;
    }
    if (f.size() > kMaxCatalogueBytes)
        return failWith(why, tr("The catalogue is larger than 4 MiB."));
    if (!f.open(QIODevice::ReadOnly))
        return failWith(why, tr("The catalogue cannot be read: %1").arg(OpenFailure::reason(f, OpenFailure::Way::Read)));
    // Reads one byte past the cap, so a file that grew after the size check is still refused by
    // readCatalogue.
    return readCatalogue(f.read(kMaxCatalogueBytes + 1), entries, why);
}

namespace {

// A part is fetched only when it names its exact size (a whole number of
// bytes within the cap) and a SHA-256 of 64 hexadecimal digits.
bool partChecks(const QJsonObject &part, qint64 *size, QByteArray *sha, QString *why)
{
    const QString file = part.value(QStringLiteral("file")).toString();
    const QJsonValue checksum = part.value(QStringLiteral("sha256"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!checksum.isString() || !hex.match(checksum.toString()).hasMatch())
        return failWith(why, tr("The part %1 has no valid SHA-256 checksum.").arg(file));
    const QJsonValue length = part.value(QStringLiteral("size"));
    const double bytes = length.toDouble(-1);
    // A length that is missing or no number becomes -1 and fails here, as does a fraction such as
    // 12.5.
    if (!length.isDouble() || !(bytes >= 0) || bytes != std::floor(bytes))
        return failWith(why, tr("The part %1 has no valid size.").arg(file));
    // Compared as a double before the conversion below, so the value is known to fit a qint64.
    if (bytes > double(kMaxPartBytes))
        return failWith(why, tr("The part %1 is larger than 64 MiB.").arg(file));
    *size = qint64(bytes);
    *sha = checksum.toString().toLatin1().toLower();
    return true;
}

} // namespace

// Gives the bytes of one part only after its size and checksum agree with the catalogue. For a
// remote source PackFetcher is handed both to enforce, along with the deadline and the cancel
// test; a local read uses neither of those two, and the installer checks them between parts.
bool CatalogueSource::readPart(const QJsonObject &part, QByteArray *bytes, QString *why, QDeadlineTimer deadline,
                               const std::function<bool()> &cancelled) const
{
    const QString file = part.value(QStringLiteral("file")).toString();
    qint64 size = -1;
    QByteArray sha;
    if (m_remote) {
        const QUrl url = m_base.resolved(QUrl(file));
        // Checked after resolving, because "file" may itself be a full address that replaces the
        // base.
        if (!PackFetcher::urlAllowed(url))
            return failWith(why, tr("Only secure (https) addresses are used: %1").arg(url.toDisplayString()));
        if (!partChecks(part, &size, &sha, why))
            return false;
        PackFetcher::Limits limits;
        limits.maxBytes = kMaxPartBytes;
        limits.expectedSize = size;
        limits.sha256Hex = sha;
        limits.until = deadline;
        limits.cancelled = cancelled;
        return PackFetcher::fetch(url, limits, bytes, why);
    }
    // Local parts must lie inside the test folder.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const QFileInfo info(QDir(m_folder).filePath(file));
    const QString canonical = info.canonicalFilePath();
    // Canonical paths have links and ".." resolved, so neither can lead out of the folder. The
    // added slash keeps a neighbour out: with root "/data/shop", "/data/shop-old/x" does not
    // match. A missing file has an empty canonical path.
    if (root.isEmpty() || canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !info.isFile())
        return failWith(why, tr("The part %1 is not in the catalogue's folder.").arg(file));
    if (!partChecks(part, &size, &sha, why))
        return false;
    if (info.size() > kMaxPartBytes)
        return failWith(why, tr("The part %1 is larger than 64 MiB.").arg(file));
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly))
        return failWith(why, tr("The part %1 cannot be read.").arg(file));
    // The extra byte makes a file that has grown beyond the cap differ from its stated size, which
    // is at most the cap.
    const QByteArray data = f.read(kMaxPartBytes + 1);
    if (data.size() != size)
        return failWith(why, tr("The part %1 has %2 bytes, not %3.").arg(file).arg(data.size()).arg(size));
    // toHex gives lower-case digits, which is why partChecks lowers the catalogue's checksum.
    if (QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() != sha)
        return failWith(why, tr("The part %1 does not match its checksum.").arg(file));
    *bytes = data;
    return true;
}

// Builds the whole set of installed packs for one answer; to ask about many entries, keep one
// InstalledEntries and call contains on it.
bool isEntryInstalled(const CatalogueEntry &entry, const QString &dataFolder)
{
    return InstalledEntries(dataFolder).contains(entry);
}

// The packs' shop ids are gathered once, here. Packs installed or removed afterwards show only in
// a new object, while maps are looked up on disk at each call of contains.
InstalledEntries::InstalledEntries(const QString &dataFolder)
    : m_dataFolder(dataFolder)
{
    for (const EffectPack &p : MyEffects::at(QDir(dataFolder).filePath(QStringLiteral("effects")))->installed())
        m_packShopIds.insert(p.shopId);
}

bool InstalledEntries::contains(const CatalogueEntry &entry) const
{
    if (entry.isMap()) {
        if (entry.parts.isEmpty())
            return false;
        const QString maps = QDir(m_dataFolder).filePath(QStringLiteral("maps"));
        // Maps kept before they carried their entry sit under the entry's name.
        const QString first = QDir(maps).filePath(mapFileName(entry, 0));
        // An existing file with an empty shopId counts as installed by its name alone. One stamped
        // by another entry does not, and the search by stamp below decides.
        if (QFileInfo::exists(first) && mapShopId(first).isEmpty())
            return true;
        return !ownMaps(maps, entry.id).isEmpty();
    }
    return m_packShopIds.contains(entry.id);
}

CatalogueSource catalogueSourceFor(const QString &dataFolder)
{
    // The environment variable wins over the address in editor.ini; with neither set, the local
    // test folder is used.
    QString address = qEnvironmentVariable("JORV_MARKETPLACE_URL");
    if (address.isEmpty()) {
        const QSettings settings(QDir(dataFolder).filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
        address = settings.value(QStringLiteral("marketplace/url")).toString();
    }
    return address.isEmpty() ? CatalogueSource::folder(marketplaceTestFolder(dataFolder))
                             : CatalogueSource::remote(QUrl(address));
}

QString marketplaceTestFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/marketplace-test");
}

// Works in three stages: look at what is installed, then read, check, stamp and stage each part,
// then move all of them into place. Nothing in the target folder's files changes before the last
// stage, so a bad part, a cancel or a timeout during staging leaves the earlier install as it was.
bool installCatalogueEntry(const CatalogueEntry &entry, const CatalogueSource &source, const QString &dataFolder,
                           QStringList *names, QString *why, const InstallBounds &bounds)
{
    if (entry.isFolder() || entry.parts.isEmpty())
        return failWith(why, tr("%1 holds nothing to install.").arg(entry.name));
    if (entry.parts.size() > kMaxEntryParts)
        return failWith(why, tr("%1 has more than %2 parts.").arg(entry.name).arg(kMaxEntryParts));
    const QString targetFolder = QDir(dataFolder).filePath(entry.isMap() ? QStringLiteral("maps") : QStringLiteral("effects"));
    if (!QDir().mkpath(targetFolder))
        return failWith(why, tr("The folder %1 cannot be made.").arg(targetFolder));
    // Staging lies within the data folder, close to the target, so the final step is a rename
    // there. The temporary folder deletes itself and anything left in it on every way out of the
    // function.
    QTemporaryDir staging(QDir(dataFolder).filePath(QStringLiteral("install-XXXXXX")));
    if (!staging.isValid())
        return failWith(why, tr("Nothing can be written in %1.").arg(dataFolder));
    // One deadline covers the whole entry, not each part, and is passed on to every fetch.
    const QDeadlineTimer deadline(bounds.timeoutMs);
    // Returns true when the install may go on and false, with the reason set, when it must end.
    // Cancelling is tested first, so it is the reason given when the time has run out as well.
    auto stopped = [&]() {
        if (bounds.cancelled && bounds.cancelled())
            return failWith(why, tr("The install was cancelled."));
        if (deadline.hasExpired())
            return failWith(why, tr("The install did not finish within %1 seconds.").arg(bounds.timeoutMs / 1000.0));
        return true;
    };

    // What is already there: an update replaces only the entry's own files,
    // and no part takes an id or a file name that belongs to something else.
    const QList<EffectPack> present = entry.isMap() ? QList<EffectPack>() : MyEffects::at(targetFolder)->installed();
    const QStringList ownMapFiles = entry.isMap() ? ownMaps(targetFolder, entry.id) : QStringList();
    QStringList taken; // names chosen in this install
    QStringList ids;
    QList<Staged> staged;
    QStringList installedNames;
    for (int i = 0; i < entry.parts.size(); ++i) {
        if (!stopped())
            return false;
        const QJsonObject part = entry.parts.at(i).toObject();
        QByteArray bytes;
        if (part.contains(QStringLiteral("file"))) {
            if (!source.readPart(part, &bytes, why, deadline, bounds.cancelled)) {
                // When neither a cancel nor the deadline is behind the failure, this call leaves
                // the reason from readPart untouched.
                stopped(); // a stop says so rather than the fetch's own words
                return false;
            }
        } else {
            bytes = partFromDescription(entry, part, i);
        }
        QString name;
        QString targetName;
        if (entry.isMap()) {
            QJsonObject map;
            QString openWhy;
            if (!openPackOfFormat(bytes, PackContainer::kMapPackFormat, &map, &openWhy))
                return failWith(why, tr("Part %1 of %2 is no weather map: %3").arg(i + 1).arg(entry.name, openWhy));
            name = map.value(QStringLiteral("name")).toString();
            // The map is stamped and sealed again before it is staged; ownMaps finds it later by
            // this id, whatever its file name.
            map.insert(QStringLiteral("shopId"), entry.id);
            bytes = sealPack(map);
            const QString wanted = mapFileName(entry, i);
            // A file of that name that is the entry's own is replaced. If something else holds the
            // name, the part moves aside, for example from "sky.jvpmap" to "sky-2.jvpmap".
            targetName = ownMapFiles.contains(wanted) ? wanted : freeFileName(targetFolder, wanted, taken);
        } else {
            EffectPack pack;
            QString openWhy;
            if (!EffectPack::fromBytes(bytes, &pack, &openWhy))
                return failWith(why, tr("Part %1 of %2 is no effect pack: %3").arg(i + 1).arg(entry.name, openWhy));
            // Ids starting with "jorv:" are not taken over from a part; like an empty id, they are
            // replaced by the entry's id and the part's index, such as "sky:0".
            if (pack.id.isEmpty() || pack.id.startsWith(QLatin1String("jorv:")))
                pack.id = entry.id + QLatin1Char(':') + QString::number(i);
            // Checked after the replacement above, so made-up ids are compared as well.
            if (ids.contains(pack.id))
                return failWith(why, tr("Two parts of %1 carry the id %2.").arg(entry.name, pack.id));
            ids.append(pack.id);
            pack.shopId = entry.id;
            bytes = pack.toBytes();
            name = pack.name;
            const auto same =
                std::find_if(present.cbegin(), present.cend(), [&](const EffectPack &p) { return p.id == pack.id; });
            // The same id from the same entry is an update. From another entry, or from a pack
            // with no shop id, it is refused, so an install cannot replace someone else's pack.
            if (same != present.cend() && same->shopId != entry.id)
                return failWith(why,
                                tr("Part %1 of %2 carries the id %3 of a pack already in My effects.")
                                    .arg(i + 1)
                                    .arg(entry.name, pack.id));
            const QString plain = safeFileName(pack.id).isEmpty() ? hashedFileName(pack.id) : safeFileName(pack.id);
            // An update keeps the file name the pack already has, even if that differs from the
            // name its id would give now.
            targetName = same != present.cend() ? QFileInfo(same->file).fileName()
                                                : freeFileName(targetFolder, plain + QStringLiteral(".jvpxf"), taken);
        }
        // An empty target covers both cases: no free name was found, or pathInside gave no path
        // for it.
        const QString target = targetName.isEmpty() ? QString() : pathInside(targetFolder, targetName);
        if (target.isEmpty())
            return failWith(why, tr("Part %1 of %2 has no safe file name.").arg(i + 1).arg(entry.name));
        taken.append(targetName);
        // Staged files are named by index alone, so nothing from the part's own names reaches the
        // staging path.
        const QString stagedPath = staging.filePath(QStringLiteral("part-%1").arg(i));
        if (!saveFileAtomically(stagedPath, bytes, why))
            return false;
        staged.append({stagedPath, target});
        installedNames.append(name);
    }
    // The last point at which a cancel or the deadline counts; once the moves begin they are not
    // interrupted.
    if (!stopped())
        return false;
    // All parts are here and open: move them in, or take every one back out.
    // A target that exists now is one of the entry's own files.
    QStringList moved;
    for (const Staged &s : std::as_const(staged)) {
        // QFile::rename does not overwrite, so the entry's earlier file has to go before the new
        // one can take its name.
        if (QFileInfo::exists(s.target))
            QFile::remove(s.target);
        if (!QFile::rename(s.staged, s.target)) {
            for (const QString &m : std::as_const(moved))
                QFile::remove(m);
            return failWith(why, tr("%1 could not be moved into %2.").arg(QFileInfo(s.target).fileName(), targetFolder));
        }
        moved.append(s.target);
    }
    // The packs were written as plain files without going through MyEffects, so it is told to
    // forget once they are in place.
    MyEffects::at(QDir(dataFolder).filePath(QStringLiteral("effects")))->forget();
    if (names)
        *names = installedNames;
    return true;
}

// Removes whatever carries the entry's id and goes on past a file that will not go, so one failure
// does not keep the rest installed.
bool uninstallCatalogueEntry(const CatalogueEntry &entry, const QString &dataFolder, QStringList *names,
                             QString *why)
{
    QStringList taken;
    QStringList stayed;
    if (entry.isMap()) {
        const QDir maps(QDir(dataFolder).filePath(QStringLiteral("maps")));
        QStringList files = ownMaps(maps.path(), entry.id);
        // Maps kept before they carried their entry sit under the entry's name.
        for (int i = 0; i < entry.parts.size(); ++i) {
            const QString old = maps.filePath(mapFileName(entry, i));
            // Only a file without a stamp is taken by name; one stamped by another entry belongs
            // to that entry and stays.
            if (QFileInfo::exists(old) && mapShopId(old).isEmpty() && !files.contains(mapFileName(entry, i)))
                files.append(mapFileName(entry, i));
        }
        // The result of each removal decides which list the file name joins.
        for (const QString &file : std::as_const(files))
            (QFile::remove(maps.filePath(file)) ? taken : stayed).append(file);
    } else {
        const std::shared_ptr<MyEffects> mine = MyEffects::at(QDir(dataFolder).filePath(QStringLiteral("effects")));
        for (const EffectPack &p : mine->installed()) {
            if (p.shopId != entry.id)
                continue;
            // Whether the pack is gone is judged by its file still being on disk, not by what
            // remove returns.
            mine->remove(p.id);
            (QFileInfo::exists(p.file) ? stayed : taken).append(p.name);
        }
        mine->forget();
    }
    // Filled in before the failure checks, so the caller learns what was removed even when some
    // files stayed.
    if (names)
        *names = taken;
    if (!stayed.isEmpty())
        return failWith(why, tr("These files could not be removed: %1").arg(stayed.join(QStringLiteral(", "))));
    // Reached only when nothing stayed behind either, so no file of this entry was found at all.
    if (taken.isEmpty())
        return failWith(why, tr("%1 is not installed.").arg(entry.name));
    return true;
}

} // namespace editor
