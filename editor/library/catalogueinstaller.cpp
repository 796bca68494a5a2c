#include "editor/library/catalogueinstaller.h"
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
#include <QTemporaryDir>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::MarketplaceWindow", text);
}

bool failWith(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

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
    if (motion.size() == 2) {
        p.motionCategory = motion.at(0).toInt();
        p.motionVariant = motion.at(1).toInt();
    }
    p.kind = p.effectiveKind();
    p.anim = readAnimation(part.value(QStringLiteral("fx")).toObject());
    if (p.graphic >= 0)
        p.anim.overlay = p.graphic;
    return p.toBytes();
}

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
    if (!f.exists()) {
        *entries = builtInTestCatalogue();
        if (builtIn)
            *builtIn = true;
        return true;
    }
    if (f.size() > kMaxCatalogueBytes)
        return failWith(why, tr("The catalogue is larger than 4 MiB."));
    if (!f.open(QIODevice::ReadOnly))
        return failWith(why, tr("The catalogue cannot be read: %1").arg(f.errorString()));
    return readCatalogue(f.read(kMaxCatalogueBytes + 1), entries, why);
}

bool CatalogueSource::readPart(const QJsonObject &part, QByteArray *bytes, QString *why) const
{
    const QString file = part.value(QStringLiteral("file")).toString();
    const qint64 size = part.contains(QStringLiteral("size")) ? qint64(part.value(QStringLiteral("size")).toDouble(-1))
                                                               : -1;
    const QByteArray sha = part.value(QStringLiteral("sha256")).toString().toLatin1();
    if (size > kMaxPartBytes)
        return failWith(why, tr("The part %1 is larger than 64 MiB.").arg(file));
    if (m_remote) {
        PackFetcher::Limits limits;
        limits.maxBytes = kMaxPartBytes;
        limits.expectedSize = size;
        limits.sha256Hex = sha;
        return PackFetcher::fetch(m_base.resolved(QUrl(file)), limits, bytes, why);
    }
    // Local parts must lie inside the test folder.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const QFileInfo info(QDir(m_folder).filePath(file));
    const QString canonical = info.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !info.isFile())
        return failWith(why, tr("The part %1 is not in the catalogue's folder.").arg(file));
    if (info.size() > kMaxPartBytes)
        return failWith(why, tr("The part %1 is larger than 64 MiB.").arg(file));
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly))
        return failWith(why, tr("The part %1 cannot be read.").arg(file));
    const QByteArray data = f.read(kMaxPartBytes + 1);
    if (size >= 0 && data.size() != size)
        return failWith(why, tr("The part %1 has %2 bytes, not %3.").arg(file).arg(data.size()).arg(size));
    if (!sha.isEmpty() && QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() != sha.toLower())
        return failWith(why, tr("The part %1 does not match its checksum.").arg(file));
    *bytes = data;
    return true;
}

bool isEntryInstalled(const CatalogueEntry &entry, const QString &dataFolder)
{
    if (entry.isMap())
        return !entry.parts.isEmpty() && QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("maps/") + mapFileName(entry, 0)));
    const QList<EffectPack> packs = MyEffects::at(QDir(dataFolder).filePath(QStringLiteral("effects")))->installed();
    return std::any_of(packs.cbegin(), packs.cend(), [&](const EffectPack &p) { return p.shopId == entry.id; });
}

bool installCatalogueEntry(const CatalogueEntry &entry, const CatalogueSource &source, const QString &dataFolder,
                           QStringList *names, QString *why)
{
    if (entry.isFolder() || entry.parts.isEmpty())
        return failWith(why, tr("%1 holds nothing to install.").arg(entry.name));
    const QString targetFolder = QDir(dataFolder).filePath(entry.isMap() ? QStringLiteral("maps") : QStringLiteral("effects"));
    if (!QDir().mkpath(targetFolder))
        return failWith(why, tr("The folder %1 cannot be made.").arg(targetFolder));
    QTemporaryDir staging(QDir(dataFolder).filePath(QStringLiteral("install-XXXXXX")));
    if (!staging.isValid())
        return failWith(why, tr("Nothing can be written in %1.").arg(dataFolder));

    QList<Staged> staged;
    QStringList installedNames;
    for (int i = 0; i < entry.parts.size(); ++i) {
        const QJsonObject part = entry.parts.at(i).toObject();
        QByteArray bytes;
        if (part.contains(QStringLiteral("file"))) {
            if (!source.readPart(part, &bytes, why))
                return false;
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
            targetName = mapFileName(entry, i);
        } else {
            EffectPack pack;
            QString openWhy;
            if (!EffectPack::fromBytes(bytes, &pack, &openWhy))
                return failWith(why, tr("Part %1 of %2 is no effect pack: %3").arg(i + 1).arg(entry.name, openWhy));
            if (pack.id.isEmpty() || pack.id.startsWith(QLatin1String("jorv:")))
                pack.id = entry.id + QLatin1Char(':') + QString::number(i);
            pack.shopId = entry.id;
            bytes = pack.toBytes();
            name = pack.name;
            targetName = EffectPack::fileNameFor(pack.id, targetFolder);
        }
        const QString target = pathInside(targetFolder, targetName);
        if (target.isEmpty())
            return failWith(why, tr("Part %1 of %2 has no safe file name.").arg(i + 1).arg(entry.name));
        const QString stagedPath = staging.filePath(QStringLiteral("part-%1").arg(i));
        if (!saveFileAtomically(stagedPath, bytes, why))
            return false;
        staged.append({stagedPath, target});
        installedNames.append(name);
    }
    // All parts are here and open: move them in, or take every one back out.
    QStringList moved;
    for (const Staged &s : std::as_const(staged)) {
        if (QFileInfo::exists(s.target))
            QFile::remove(s.target);
        if (!QFile::rename(s.staged, s.target)) {
            for (const QString &m : std::as_const(moved))
                QFile::remove(m);
            return failWith(why, tr("%1 could not be moved into %2.").arg(QFileInfo(s.target).fileName(), targetFolder));
        }
        moved.append(s.target);
    }
    if (names)
        *names = installedNames;
    return true;
}

} // namespace editor
