/*
 * Turns catalogue JSON into a list of entries under fixed limits, and answers questions about
 * entries and library keys. Bytes go through readCatalogue, which checks the whole document before
 * it builds entries one at a time with CatalogueEntry::fromJson; the built-in test catalogue takes
 * the same path from a resource. The key functions work on prefixes, and only a pack key needs a
 * lookup in MyEffects.
 */
#include "editor/library/catalogue.h"
#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace editor {

namespace {

// Prices in a catalogue that names no currency are in US dollars.
const QString kDefaultCurrency = QStringLiteral("USD");

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::MarketplaceWindow", text);
}

// A graphic may sit on the entry itself or on one of its parts. 0 is a valid graphic, so a missing
// one reads as -1.
bool holdsGraphic(const CatalogueEntry &e)
{
    if (e.graphic >= 0)
        return true;
    for (const QJsonValue &part : e.parts) {
        if (part.toObject().value(QStringLiteral("graphic")).toInt(-1) >= 0)
            return true;
    }
    return false;
}

} // namespace

CatalogueEntry CatalogueEntry::fromJson(const QJsonObject &o)
{
    CatalogueEntry e;
    e.id = o.value(QStringLiteral("id")).toString();
    e.name = o.value(QStringLiteral("name")).toString();
    e.collection = o.value(QStringLiteral("collection")).toString();
    e.kind = o.value(QStringLiteral("kind")).toString();
    e.folder = o.value(QStringLiteral("folder")).toString();
    e.description = o.value(QStringLiteral("description")).toString();
    // A missing or non-numeric price reads as 0, and a negative one is raised to 0.
    e.price = std::max(0.0, o.value(QStringLiteral("price")).toDouble());
    e.currency = o.value(QStringLiteral("currency")).toString();
    if (e.currency.trimmed().isEmpty())
        e.currency = kDefaultCurrency;
    e.graphic = o.value(QStringLiteral("graphic")).toInt(-1);
    e.parts = o.value(QStringLiteral("parts")).toArray();
    return e;
}

bool readCatalogue(const QByteArray &bytes, QList<CatalogueEntry> *entries, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (bytes.size() > kMaxCatalogueBytes)
        return fail(tr("The catalogue is larger than 4 MiB."));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        return fail(tr("The catalogue is not a JSON object: %1").arg(error.errorString()));
    const QJsonValue list = doc.object().value(QStringLiteral("entries"));
    if (!list.isArray())
        return fail(tr("The catalogue has no list of entries."));
    const QJsonArray all = list.toArray();
    if (all.size() > kMaxCatalogueEntries)
        return fail(tr("The catalogue has more than %1 entries.").arg(kMaxCatalogueEntries));
    // The caller's list is cleared only once the document has passed its checks, so a refused
    // catalogue leaves it as it was.
    entries->clear();
    entries->reserve(all.size());
    for (const QJsonValue &v : all) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("parts")).toArray().size() > kMaxEntryParts)
            continue;
        CatalogueEntry e = CatalogueEntry::fromJson(o);
        // A list item that is no object reads as an empty one, has no id and is dropped here
        // without failing the rest.
        if (!e.id.isEmpty())
            entries->append(std::move(e));
    }
    return true;
}

QList<CatalogueEntry> builtInTestCatalogue()
{
    // Read once per process, on the first call. If the resource cannot be opened or parsed, the
    // empty list is what later calls get too.
    static const QList<CatalogueEntry> entries = [] {
        QFile f(QStringLiteral(":/marketplace/test-catalog.json"));
        QList<CatalogueEntry> list;
        if (f.open(QIODevice::ReadOnly))
            readCatalogue(f.readAll(), &list, nullptr);
        return list;
    }();
    return entries;
}

int catalogueEntryPrograms(const CatalogueEntry &entry)
{
    // Tested first, so a map stays 2 even when it carries a graphic.
    if (entry.isMap())
        return 2;
    if (entry.id == QLatin1String("jorv-corvale") || entry.id == QLatin1String("jorv-desk9")
        || entry.collection == QLatin1String("Corvale") || entry.collection == QLatin1String("DESK 9")
        || holdsGraphic(entry))
        return 3;
    return 1;
}

bool isLibraryKey(const QString &key)
{
    // Every kind the effects library's cards carry.
    static const char *const kKinds[] = {"preset:",  "transition:", "effect:", "vtool:",    "track:",  "threed:",
                                         "pack:",    "title:",      "design:", "jvscene:",  "jvcode:", "tool:",
                                         "overlay:", "particles:",  "mg:",     "broadcast:"};
    constexpr qsizetype kCap = 200;
    if (key.size() > kCap)
        return false;
    bool kindKnown = key == QLatin1String("camera");
    for (const char *kind : kKinds) {
        const qsizetype n = qsizetype(qstrlen(kind));
        // The prefix alone is no key: "preset:" has 7 characters and needs at least an eighth.
        if (key.startsWith(QLatin1String(kind)) && key.size() > n)
            kindKnown = true;
    }
    if (!kindKnown)
        return false;
    for (const QChar ch : key)
        if (!ch.isPrint())
            return false;
    return true;
}

bool libraryKeyNeedsClip(const QString &key, MyEffects *mine)
{
    if (key.startsWith(QLatin1String("pack:"))) {
        // mid(5) drops "pack:". The shared pointer from at() lives until the end of this
        // statement, and the pack found is held by value, so it outlasts it. A pack that is not
        // found counts as needing a clip.
        const std::optional<EffectPack> pack = (mine ? mine : MyEffects::at(QString()).get())->find(key.mid(5));
        return !pack || pack->effectiveKind().isEmpty();
    }
    static const char *const kOnClip[] = {"preset:", "transition:", "effect:", "vtool:", "track:"};
    for (const char *prefix : kOnClip) {
        if (key.startsWith(QLatin1String(prefix)))
            return true;
    }
    // Of the "threed:" keys only this one needs a clip.
    return key == QLatin1String("threed:layer");
}

} // namespace editor
