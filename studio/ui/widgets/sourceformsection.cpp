/*
 * Turns a scene layer into the values of an edit form and back, through one table with an entry
 * per source kind. Loading copies the common fields first and then lets the entry's load hook pull
 * its own fields out of the layer's text and path. Applying does the reverse on a copy of the old
 * layer. The hooks rely on that order, because several read the old path still held in the copy to
 * keep what the form does not show. The helpers for scene layers rebuild the places list and
 * derive a matching layer name.
 */
#include "studio/ui/widgets/sourceformsection.h"

#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/model/sourcekind.h"
#include "studio/ui/widgets/sourcelooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Passed for both aspect arguments of every parsePlaces call here, so that loading, editing and
// resetting read the same path alike.
constexpr double kPlacesAspect = 16.0 / 9.0;
// Stored in the layer's name and compared with it later in nameForPlaces, so it stays
// untranslated: a translated name would no longer be recognised after a change of language.
const char *const kMultiScene = "Multi-Scene";

using Load = std::function<void(const Source &, SourceFormValues &)>;
using Apply = std::function<void(const SourceFormValues &, Source &)>;

// The text as the Text edit wrote it, the path empty: most simple kinds.
void textOnly(const SourceFormValues &v, Source &out)
{
    out.text = v.text;
    out.path.clear();
}

// Live pictures carry their colour key in the text.
void loadKey(const Source &s, SourceFormValues &v)
{
    // The key moves into its own field and the text is emptied, so the encoded key neither shows
    // in the Text edit nor ends up as the text of another kind when the type is changed.
    v.key = ColorKey::fromString(s.text);
    v.text.clear();
}

QString keyText(const SourceFormValues &v)
{
    return ColorKey::toString(v.key);
}

QJsonObject jsonObject(const QString &text)
{
    // Text that does not parse gives a null document, whose object is empty, so callers start from
    // an empty object and need no error path.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The label is kept as a bare pointer, so it must be a string literal. Leaving out load means the
// common fields are all the kind needs.
SourceFormSection section(const char *id, const char *label, FormRows rows, Apply apply, Load load = {})
{
    SourceFormSection s;
    s.kindId = QString::fromLatin1(id);
    s.typeLabel = label;
    s.rows = rows;
    s.apply = std::move(apply);
    s.load = std::move(load);
    return s;
}

QList<SourceFormSection> makeEntries()
{
    // The entries carry only string ids; their stored numbers come from the registry, which
    // therefore has to be filled before stored() is asked.
    registerBuiltinSourceKinds();
    using R = FormRow;
    QList<SourceFormSection> e;
    // QT_TRANSLATE_NOOP only marks the label for translation. The lookup happens when the label is
    // used, so this table can be built once and still follow the current language.
    e << section("test-pattern", QT_TRANSLATE_NOOP("SourcesWindow", "Test pattern"), {}, textOnly);
    e << section("solid-color", QT_TRANSLATE_NOOP("SourcesWindow", "Solid color"), R::Color, textOnly);
    e << section("text", QT_TRANSLATE_NOOP("SourcesWindow", "Text"), R::Text | R::TextSize | R::Color, textOnly);
    e << section(
        "image", QT_TRANSLATE_NOOP("SourcesWindow", "Image"), R::File,
        [](const SourceFormValues &v, Source &o) {
            o.text = v.text;
            // The text passes through unchanged for this kind, as its load hook leaves the common
            // text in place.
            o.path = v.file;
        },
        [](const Source &s, SourceFormValues &v) { v.file = s.path; });
    e << section(
        "camera", QT_TRANSLATE_NOOP("SourcesWindow", "Camera"), R::Camera | R::GreenScreen,
        [](const SourceFormValues &v, Source &o) {
            o.text = keyText(v);
            o.path = v.camera;
        },
        [](const Source &s, SourceFormValues &v) {
            loadKey(s, v);
            v.camera = s.path;
        });
    e << section(
        "screen", QT_TRANSLATE_NOOP("SourcesWindow", "Screen"), R::Display | R::GreenScreen,
        [](const SourceFormValues &v, Source &o) {
            o.text = keyText(v);
            o.path = v.display;
        },
        [](const Source &s, SourceFormValues &v) {
            loadKey(s, v);
            v.display = s.path;
        });
    e << section(
        "video-file", QT_TRANSLATE_NOOP("SourcesWindow", "Video file"),
        R::File | R::GreenScreen | R::Sound | R::VideoPage,
        [](const SourceFormValues &v, Source &o) {
            o.text = keyText(v);
            o.path = v.file;
        },
        [](const Source &s, SourceFormValues &v) {
            loadKey(s, v);
            v.file = s.path;
        });
    e << section(
        "network", QT_TRANSLATE_NOOP("SourcesWindow", "IP camera"), R::Address | R::GreenScreen | R::Sound,
        [](const SourceFormValues &v, Source &o) {
            o.text = keyText(v);
            // Spaces around a pasted address are dropped here, so the stored path never begins or
            // ends with them.
            o.path = v.address.trimmed();
        },
        [](const Source &s, SourceFormValues &v) {
            loadKey(s, v);
            v.address = s.path;
        });
    e << section(
        "web-page", QT_TRANSLATE_NOOP("SourcesWindow", "Browser"), R::BrowserPage,
        [](const SourceFormValues &v, Source &o) {
            // The text is a plain switch for this kind: exactly "transparent" or empty. Any other
            // stored text loads as not transparent and is emptied on the next apply.
            o.text = v.transparentPage ? QStringLiteral("transparent") : QString();
            o.path = v.pageAddress.trimmed();
        },
        [](const Source &s, SourceFormValues &v) {
            v.text.clear();
            v.transparentPage = s.text == QLatin1String("transparent");
            v.pageAddress = s.path;
        });
    e << section(
        "program-window", QT_TRANSLATE_NOOP("SourcesWindow", "Program window"), R::Window | R::GreenScreen,
        [](const SourceFormValues &v, Source &o) {
            o.text = keyText(v);
            o.path = v.window;
        },
        [](const Source &s, SourceFormValues &v) {
            loadKey(s, v);
            v.window = s.path;
        });
    e << section(
        "sound-file", QT_TRANSLATE_NOOP("SourcesWindow", "Audio file"), R::File | R::Sound | R::VideoPage,
        [](const SourceFormValues &v, Source &o) {
            o.text = v.text;
            o.path = v.file;
        },
        [](const Source &s, SourceFormValues &v) { v.file = s.path; });
    // The input id is set by the scene sound section, not by the form.
    e << section("scene-microphone", QT_TRANSLATE_NOOP("SourcesWindow", "Microphone (only in this scene)"), R::Sound,
                 [](const SourceFormValues &v, Source &o) { o.text = v.text; });
    e << section(
        "slideshow", QT_TRANSLATE_NOOP("SourcesWindow", "Slideshow / photos"), R::Folder,
        [](const SourceFormValues &v, Source &o) {
            // Six significant digits without trailing zeros: 2.5 is stored as "2.5" and 5 as "5".
            o.text = QString::number(v.seconds, 'g', 6);
            // Stored with forward slashes and shown with the platform's own separators; the load
            // hook makes the opposite conversion.
            o.path = QDir::fromNativeSeparators(v.folder.trimmed());
        },
        [](const Source &s, SourceFormValues &v) {
            v.text.clear();
            v.folder = QDir::toNativeSeparators(s.path);
            bool ok = false;
            const double seconds = s.text.toDouble(&ok);
            // A text that is no number gives 5 seconds, and numbers are held to 0 to 600, so a
            // stored "900" loads as 600.
            v.seconds = ok ? std::clamp(seconds, 0.0, 600.0) : 5;
        });
    // A stored key is kept byte for byte unless Design or Tag changes it.
    e << section(
        "name-title", QT_TRANSLATE_NOOP("SourcesWindow", "Name title"), R::Color | R::Design | R::Person,
        [](const SourceFormValues &v, Source &o) {
            // Built from the old key so that the current style and tag can be compared with the
            // form. The colour is the form's, which the common fields have already put in the
            // layer too.
            TitleLook look = TitleLook::make(o.path, QString(), v.color);
            // Must be worked out before the next lines overwrite the style and tag it compares.
            const bool restyled = look.style != v.design || look.tag != v.tag.trimmed();
            look.style = std::clamp(v.design, 0, TitleLook::kStyleCount - 1);
            look.name = v.person.trimmed();
            look.title = v.title.trimmed();
            look.tag = v.tag.trimmed();
            // Person "Ana" with title "Host" gives two lines, "Ana" and "Host"; without a title
            // there is no line break at all.
            o.text = look.title.isEmpty() ? look.name : look.name + QLatin1Char('\n') + look.title;
            // Editing only the person, title or colour leaves the stored key alone. An empty path
            // always gets a key, as when a layer has none yet.
            if (restyled || o.path.isEmpty())
                o.path = look.key();
        },
        [](const Source &s, SourceFormValues &v) {
            v.text.clear();
            const TitleLook look = TitleLook::make(s.path, s.text, s.color);
            v.design = look.style;
            v.person = look.name;
            v.title = look.title;
            v.tag = look.tag;
        });
    e << section(
        "subtitles", QT_TRANSLATE_NOOP("SourcesWindow", "Subtitles"), R::TextSize | R::Color | R::SubtitleDesign,
        [](const SourceFormValues &v, Source &o) {
            o.text.clear();
            // Size and colour go into the key as well as into the layer's common fields. The form
            // loads them from the common fields, so applying brings the key into line with those.
            o.path = subtitleLookKey(o.path, v.subtitleDesign, v.textSize, v.color.name());
        },
        [](const Source &s, SourceFormValues &v) {
            v.text.clear();
            v.subtitleDesign = subtitleLookStyle(s.path);
        });
    // A board is kept only when its own round trip gives back its text.
    e << section("weather", QT_TRANSLATE_NOOP("SourcesWindow", "Weather"), R::Settings,
                 [](const SourceFormValues &v, Source &o) {
                     o.text = v.text;
                     if (WeatherBoard::fromJson(o.path).toJson() != o.path)
                         o.path = WeatherBoard::makeDefault().toJson();
                 });
    // The optional labels are set on the entry just appended, so each such line must stay directly
    // behind its own section.
    e.last().settingsText = QT_TRANSLATE_NOOP("SourcesWindow", "Weather settings...");
    e << section("virtual-studio", QT_TRANSLATE_NOOP("SourcesWindow", "Virtual studio"), R::Settings,
                 [](const SourceFormValues &v, Source &o) {
                     o.text = v.text;
                     // Only the first character is tested: a path left by another kind, such as a
                     // file name, is replaced by the default set, while anything that opens with a
                     // brace is kept as it is.
                     if (!o.path.startsWith(QLatin1Char('{')))
                         o.path = VirtualSet::defaultSet().toJson();
                 });
    e.last().settingsText = QT_TRANSLATE_NOOP("SourcesWindow", "Virtual studio settings...");
    // The form edits nothing of this kind's text or path, but an empty function is still needed
    // because apply is called without a check.
    e << section("studio-3d", QT_TRANSLATE_NOOP("SourcesWindow", "3D studio"), R::Settings,
                 [](const SourceFormValues &, Source &) {});
    e.last().settingsText = QT_TRANSLATE_NOOP("SourcesWindow", "3D studio settings...");
    e << section("scene-in-scene", QT_TRANSLATE_NOOP("SourcesWindow", "Scene"), R::Scenes,
                 [](const SourceFormValues &v, Source &o) {
                     o.text = v.text;
                     // Copied before the path is overwritten, since naming compares the old places
                     // with the new ones.
                     const QString old = o.path;
                     o.path = SourceFormSections::placesFor(old, v.scenes);
                     o.name = SourceFormSections::nameForPlaces(o.name, old, o.path, v.scenes);
                 });
    e << section("clock", QT_TRANSLATE_NOOP("SourcesWindow", "Clock"), R::Text | R::Color, textOnly);
    e.last().textLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Format");
    e.last().textTip = QT_TRANSLATE_NOOP("SourcesWindow", "HH:mm, HH:mm:ss, dd.MM.yyyy HH:mm...");
    e << section("qr-code", QT_TRANSLATE_NOOP("SourcesWindow", "QR code"), R::Text | R::Color, textOnly);
    e.last().textLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Web address");
    e << section("donations", QT_TRANSLATE_NOOP("SourcesWindow", "Donations"), R::Text | R::Color,
                 [](const SourceFormValues &v, Source &o) {
                     o.text = v.text;
                     // "recent" is the one other value kept; an empty path or one left by another
                     // kind becomes "goal".
                     if (o.path != QLatin1String("recent"))
                         o.path = QStringLiteral("goal");
                 });
    e.last().textLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Title");
    // The GFX item is the graphics module's: only its three texts are edited,
    // every other key of its JSON stays.
    e << section(
        "gfx", QT_TRANSLATE_NOOP("SourcesWindow", "GFX graphic"), R::Text | R::Person,
        [](const SourceFormValues &v, Source &o) {
            o.text = v.text;
            // Starting from the stored object is what preserves its other keys. A path that holds
            // no JSON object starts an empty one with just the three texts.
            QJsonObject item = jsonObject(o.path);
            item.insert(QStringLiteral("t1"), v.person);
            item.insert(QStringLiteral("t2"), v.text.trimmed());
            item.insert(QStringLiteral("t3"), v.title);
            o.path = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
        },
        [](const Source &s, SourceFormValues &v) {
            const QJsonObject item = jsonObject(s.path);
            // The item's own t2 wins over the layer's text, so the form shows what the graphic
            // holds even if the two differ.
            v.text = item.value(QLatin1String("t2")).toString();
            v.person = item.value(QLatin1String("t1")).toString();
            v.title = item.value(QLatin1String("t3")).toString();
        });
    e.last().textLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Count down from");
    e.last().textTip = QT_TRANSLATE_NOOP(
        "SourcesWindow",
        "Minutes and seconds, for example 10:00. Write it again to start counting again; empty counts up.");
    e.last().personLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Label");
    e.last().titleLabel = QT_TRANSLATE_NOOP("SourcesWindow", "Line under it");
    return e;
}

} // namespace

int SourceFormSection::stored() const
{
    const SourceKindInfo *info = SourceKinds::byId(kindId);
    return info ? info->stored : -1;
}

const QList<SourceFormSection> &SourceFormSections::entries()
{
    // Built on first use and never changed afterwards, so the pointers forKind hands out stay
    // valid for as long as the program runs.
    static const QList<SourceFormSection> table = makeEntries();
    return table;
}

const SourceFormSection *SourceFormSections::forKind(int stored)
{
    // Runs on every lookup, so registration has to tolerate being repeated.
    registerBuiltinSourceKinds();
    const SourceKindInfo *info = SourceKinds::byStored(stored);
    if (!info)
        return nullptr;
    for (const SourceFormSection &s : entries())
        if (s.kindId == info->id)
            return &s;
    return nullptr;
}

QString SourceFormSections::typeLabel(int stored)
{
    const SourceFormSection *s = forKind(stored);
    return s ? QCoreApplication::translate("SourcesWindow", s->typeLabel) : QString();
}

SourceFormValues SourceFormSections::load(const Source &source, const QList<QPair<qint64, QString>> &otherScenes)
{
    SourceFormValues v;
    const SourceFormSection *section = forKind(source.kind);
    // A kind without a section loads as -1, which makes apply leave its kind, text and path
    // untouched.
    v.kind = section ? source.kind : -1;
    v.name = source.name;
    v.rect = source.rect;
    v.visible = source.visible;
    // The same limits apply on loading and saving: a stored 80 shows as 50 and is saved as 50 even
    // if the operator changes nothing.
    v.textSize = std::clamp(source.fontPct, kMinTextSize, kMaxTextSize);
    v.color = source.color;
    v.text = source.text;
    if (section && section->load)
        section->load(source, v);

    if (section && section->has(FormRow::Scenes)) {
        QHash<qint64, QString> names;
        for (const auto &s : otherScenes)
            names.insert(s.first, s.second);
        const QList<ScenePlace> places = parsePlaces(source.path, kPlacesAspect, kPlacesAspect);
        QSet<qint64> placed;
        // Placed scenes come first, in stored order, because placesFor writes the places in row
        // order. A place whose scene is gone still gets a ticked row, so saving does not drop it
        // silently.
        for (const ScenePlace &p : places) {
            placed.insert(p.sceneId);
            v.scenes.append({p.sceneId,
                             names.value(p.sceneId, QCoreApplication::translate("SourcesWindow", "(deleted scene)")),
                             true});
        }
        for (const auto &s : otherScenes)
            if (!placed.contains(s.first))
                v.scenes.append({s.first, s.second, false});
    }
    return v;
}

Source SourceFormSections::apply(const Source &old, const SourceFormValues &v)
{
    Source out = old;
    const SourceFormSection *section = v.kind >= 0 ? forKind(v.kind) : nullptr;
    if (section)
        out.kind = v.kind;
    const QString name = v.name.trimmed();
    // An empty name becomes the type's label, or stays the old name when the kind has no section.
    out.name =
        name.isEmpty() ? (section ? QCoreApplication::translate("SourcesWindow", section->typeLabel) : old.name) : name;
    out.rect = v.rect;
    out.visible = v.visible;
    out.fontPct = std::clamp(v.textSize, kMinTextSize, kMaxTextSize);
    out.color = v.color;
    if (!section)
        return out; // a kind the Type box does not offer keeps its encodings
    // The typed name is put back even when empty, because nameForPlaces takes an empty name as
    // leave to choose one.
    if (section->has(FormRow::Scenes))
        out.name = name; // the places decide the name below
    // Comes after the common fields, since hooks may use or replace them, as the scene layer does
    // with the name.
    section->apply(v, out);
    // A scene layer can still be nameless here, for instance with no scene ticked, and then takes
    // the type's label.
    if (out.name.trimmed().isEmpty())
        out.name = QCoreApplication::translate("SourcesWindow", section->typeLabel);
    return out;
}

QString SourceFormSections::placesFor(const QString &oldPath, const QList<SceneRow> &rows)
{
    const QList<ScenePlace> old = parsePlaces(oldPath, kPlacesAspect, kPlacesAspect);
    QList<ScenePlace> places;
    for (const SceneRow &row : rows) {
        if (!row.ticked)
            continue;
        ScenePlace p;
        p.sceneId = row.id;
        // A scene that stays ticked keeps its hand-placed rectangle; a newly ticked one has none
        // to take over.
        for (const ScenePlace &o : old)
            if (o.sceneId == row.id && o.hasRect) {
                p.rect = o.rect;
                p.hasRect = true;
            }
        places.append(p);
        // Ticked rows beyond the ninth are left out.
        if (places.size() == kMaxPlaces)
            break;
    }
    return placesToString(places);
}

QString SourceFormSections::nameForPlaces(const QString &typedName, const QString &oldPath, const QString &newPath,
                                          const QList<SceneRow> &rows)
{
    if (newPath == oldPath)
        return typedName;
    QHash<qint64, QString> names;
    for (const SceneRow &r : rows)
        names.insert(r.id, r.name);
    const QList<ScenePlace> old = parsePlaces(oldPath, kPlacesAspect, kPlacesAspect);
    // The name follows the places only while it looks automatic: empty, "Multi-Scene", or the name
    // of the single scene placed before. A name the operator made up is never replaced.
    const bool follows = typedName.isEmpty() || typedName == QLatin1String(kMultiScene)
        || (old.size() == 1 && typedName == names.value(old.first().sceneId));
    if (!follows)
        return typedName;
    QList<const SceneRow *> ticked;
    for (const SceneRow &r : rows)
        if (r.ticked)
            ticked.append(&r);
    if (ticked.isEmpty())
        return typedName;
    // A layer named "Intro" that shows only Intro becomes "Multi-Scene" when a second scene is
    // ticked; unticking Intro then names it after the one that is left.
    return ticked.size() == 1 ? ticked.first()->name : QString::fromLatin1(kMultiScene);
}

QString SourceFormSections::resetPlaces(const QString &path)
{
    QList<ScenePlace> places = parsePlaces(path, kPlacesAspect, kPlacesAspect);
    // Clearing the mark is enough: placesFor copies a rectangle only where the mark is set. The
    // scenes and their order stay.
    for (ScenePlace &p : places)
        p.hasRect = false;
    return placesToString(places);
}
