/*
 * Turns the user's export profiles into one JSON document and back. Loading from the settings
 * store and importing share one parser; importing then gives each profile a new id. Ids carry a
 * prefix that no built-in preset has, which keeps the two kinds apart.
 */
#include "editor/export/exportprofiles.h"

#include "editor/export/containerformat.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace editor {

namespace {

const QString kKey = QStringLiteral("export/profiles");
const QString kPrefix = QStringLiteral("custom:");

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::ExportProfiles", text);
}

} // namespace

// A missing or mistyped field gets a default instead of failing the profile. Group and builtIn are
// not read from the JSON but set here.
ExportPreset profileFromJson(const QJsonObject &o)
{
    ExportPreset p;
    p.id = o.value(QLatin1String("id")).toString();
    if (!p.id.startsWith(kPrefix))
        p.id.prepend(kPrefix);
    p.group = tr("My profiles");
    p.name = o.value(QLatin1String("name")).toString().trimmed();
    const QJsonValue suffix = o.value(QLatin1String("suffix"));
    // Only a missing suffix falls back to the name; an empty string is kept.
    p.suffix = suffix.isString() ? suffix.toString() : p.name;
    const QJsonValue container = o.value(QLatin1String("container"));
    p.container = container.isString() ? container.toString() : QStringLiteral("mp4");
    if (!findContainerFormat(p.container))
        p.container = QStringLiteral("mp4");
    const QJsonValue max = o.value(QLatin1String("maxSeconds"));
    // toInt() gives 0 for a number with a fraction, such as 59.5.
    p.maxSeconds = max.isDouble() ? max.toInt(0) : 0;
    p.settings = EncodeSettings::fromJson(o.value(QLatin1String("settings")).toObject());
    p.builtIn = false;
    return p;
}

QJsonObject profileToJson(const ExportPreset &p)
{
    QJsonObject settings = p.settings.toJson();
    // Keeps the target file of one export out of the reusable profile.
    settings.remove(QStringLiteral("path"));
    QJsonObject o;
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("suffix"), p.suffix);
    o.insert(QStringLiteral("container"), p.container);
    o.insert(QStringLiteral("maxSeconds"), p.maxSeconds);
    o.insert(QStringLiteral("settings"), settings);
    return o;
}

QList<ExportPreset> parseExportProfiles(const QByteArray &bytes, QString *why)
{
    // Nothing stored yet is no error: the list is empty and why stays untouched.
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().contains(QLatin1String("profiles"))) {
        if (why)
            *why = tr("This is not a file of JORV Editor export profiles.");
        return {};
    }
    QList<ExportPreset> out;
    const QJsonArray profiles = doc.object().value(QLatin1String("profiles")).toArray();
    for (const QJsonValue &v : profiles) {
        ExportPreset p = profileFromJson(v.toObject());
        // Also drops entries that are not objects, as they read as an empty name.
        if (!p.name.isEmpty())
            out.append(p);
    }
    return out;
}

QByteArray exportProfilesDocument(const QList<ExportPreset> &profiles)
{
    QJsonArray list;
    for (const ExportPreset &p : profiles)
        list.append(profileToJson(p));
    QJsonObject doc;
    doc.insert(QStringLiteral("jorvExportProfiles"), 1);
    doc.insert(QStringLiteral("profiles"), list);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QList<ExportPreset> loadExportProfiles(const QSettings &store)
{
    QString ignored;
    return parseExportProfiles(store.value(kKey).toByteArray(), &ignored);
}

// Replaces the stored document, so pass the complete list.
void saveExportProfiles(QSettings &store, const QList<ExportPreset> &profiles)
{
    store.setValue(kKey, exportProfilesDocument(profiles));
}

// Without the prefix, profileFromJson() would change the id on the next load.
QString newProfileId()
{
    return kPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// New ids let one file be imported twice without a clash. Nothing is stored here; that is left to
// the caller.
QList<ExportPreset> importedProfiles(const QByteArray &bytes, QString *why)
{
    QList<ExportPreset> list = parseExportProfiles(bytes, why);
    for (ExportPreset &p : list)
        p.id = newProfileId();
    return list;
}

} // namespace editor
