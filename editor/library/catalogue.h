#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace editor {

class MyEffects;

// One entry of the marketplace catalogue ("entries" of catalog.json). A part
// is either a file {"file", "size", "sha256"} beside the catalogue or, in the
// built-in test catalogue, an effect described in place.
struct CatalogueEntry
{
    QString id;
    QString name;
    QString collection;
    QString kind; // "map", "folder", or a pack
    QString folder; // the folder entry it lies in; empty on the top list
    QString description;
    double price = 0;
    QString currency; // "USD" when the catalogue names none
    int graphic = -1;
    QJsonArray parts;

    static CatalogueEntry fromJson(const QJsonObject &o);
    bool isMap() const { return kind == QLatin1String("map"); }
    bool isFolder() const { return kind == QLatin1String("folder"); }
};

// The most a catalogue may weigh, and a part file.
constexpr qint64 kMaxCatalogueBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;
// The most entries a catalogue lists and parts an entry holds; a shop's
// whole range fits many times over. A catalogue with more entries is
// refused, an entry with more parts left out.
constexpr int kMaxCatalogueEntries = 10000;
constexpr int kMaxEntryParts = 1000;

// The entries of a catalog.json; false with the reason when the bytes are no
// object with "entries".
bool readCatalogue(const QByteArray &bytes, QList<CatalogueEntry> *entries, QString *why);
// The catalogue used when a test folder holds no catalog.json.
QList<CatalogueEntry> builtInTestCatalogue();

// The programs an entry serves: 1 editing, 2 live, 3 both.
int catalogueEntryPrograms(const CatalogueEntry &entry);

// Whether a text dropped or passed around is a library key: a known kind
// ("preset:", "effect:", "pack:", ...) and a name of printable characters, at
// most 200 in all. Anything else is refused before it reaches an operation.
bool isLibraryKey(const QString &key);
// Whether a library key names an item that lands on an existing clip; a
// pack is looked for among the built-ins and in mine when given.
bool libraryKeyNeedsClip(const QString &key, MyEffects *mine = nullptr);

} // namespace editor
