/*
 * Reads, writes and describes layered text designs and works out the values of their layers,
 * including those given by formulas. One static catalogue of layer kinds drives the rest: reading
 * starts each layer from its defaults and drops kinds and keys it does not list, and the lookups
 * of names, hints and choices search it. A saved design goes from JSON through sealPack into a
 * file and comes back through load, open and fromJson. Compiled formulas sit in a process-wide
 * cache behind a mutex, and layerValue falls back to a stored number when a formula does not
 * compile.
 */
#include "editor/graphics/designs/textdesign.h"

#include "common/effectpackcontainer.h"
#include "common/fontfallback.h"
#include "editor/graphics/designs/presetsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Formula results are held between minus and plus this value, so a runaway formula cannot hand a
// huge number to its caller.
constexpr double kFormulaLimit = 10000000.0;
constexpr int kMaxCachedFormulas = 2000;

// The context has to match the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds
// nothing and gives back the source text. The marks leave the strings unchanged, so the static
// tables hold source text and the translation happens at the time of this call.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::TextDesign", text);
}

const char *const kOpacity = QT_TRANSLATE_NOOP("editor::TextDesign", "Opacity");

// Names for a field whose number picks from a list. Kind and field together say which field it is,
// and the field's value is the index into names.
struct ChoiceList
{
    const char *kind;
    const char *field;
    std::vector<const char *> names;
};

// Designs store the position of a name, so reordering a list changes the meaning of saved designs,
// and its length has to agree with the field's range in layerCatalogue. The motions are ten names
// for the range 0 to 9: the default "in" of 3 is Rise and the default "out" of 1 is Fade.
const std::vector<ChoiceList> &choiceLists()
{
    static const std::vector<const char *> motions =
        {QT_TRANSLATE_NOOP("editor::TextDesign", "None"),    QT_TRANSLATE_NOOP("editor::TextDesign", "Fade"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Type on"), QT_TRANSLATE_NOOP("editor::TextDesign", "Rise"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Drop"),    QT_TRANSLATE_NOOP("editor::TextDesign", "Pop"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Slide"),   QT_TRANSLATE_NOOP("editor::TextDesign", "Spin"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Zoom"),    QT_TRANSLATE_NOOP("editor::TextDesign", "Soft wipe")};
    static const std::vector<ChoiceList> lists = {
        {"stroke",
         "position",
         {QT_TRANSLATE_NOOP("editor::TextDesign", "Centred"),
          QT_TRANSLATE_NOOP("editor::TextDesign", "Outside (behind)"),
          QT_TRANSLATE_NOOP("editor::TextDesign", "Inside")}},
        {"motion", "in", motions},
        {"motion", "out", motions},
        {"motion",
         "by",
         {QT_TRANSLATE_NOOP("editor::TextDesign", "Letters"), QT_TRANSLATE_NOOP("editor::TextDesign", "Words"),
          QT_TRANSLATE_NOOP("editor::TextDesign", "Whole line")}},
    };
    return lists;
}

// Reads the stored number alone and ignores a formula, unlike layerValue, so isAnimated can ask
// without having any formula variables.
double valueOf(const TextDesign::Layer &l, const char *key, double fallback)
{
    const auto it = l.values.constFind(QLatin1String(key));
    return it == l.values.constEnd() ? fallback : it->value;
}

} // namespace

// The keys are what designs store and what the lookups compare, so after renaming one, fromJson
// drops the layers or values saved under the old key. Each field lists key, label, minimum,
// maximum, default and unit in that order: a stroke's width runs from 0 to 40 and starts at 4 %.
// The table is built once and lives until the program ends, which is why layerKind can hand out
// pointers into it.
const std::vector<TextDesign::LayerKind> &TextDesign::layerCatalogue()
{
    // The number after the hint is how many colours the kind uses; it bounds layerOptionName. An
    // unused colour is an invalid QColor, which toJson leaves out.
    static const std::vector<LayerKind> table = {
        {"fill",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Fill"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "The letters in one colour."),
         1,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"),
         "",
         QColor(255, 255, 255),
         QColor(),
         {{"opacity", kOpacity, 0, 100, 100, "%"}}},
        {"gradient",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Gradient"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "The letters in two colours blending at an angle."),
         2,
         QT_TRANSLATE_NOOP("editor::TextDesign", "From"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "To"),
         QColor(255, 236, 150),
         QColor(200, 120, 20),
         {{"angle", QT_TRANSLATE_NOOP("editor::TextDesign", "Angle"), -360, 360, 90, "\u00b0"},
          {"opacity", kOpacity, 0, 100, 100, "%"}}},
        {"stroke",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Stroke"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "An outline: outside (behind the letters), centred or inside. Several can be stacked."),
         1,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"),
         "",
         QColor(20, 20, 24),
         QColor(),
         {{"width", QT_TRANSLATE_NOOP("editor::TextDesign", "Width"), 0, 40, 4, "%"},
          {"position", QT_TRANSLATE_NOOP("editor::TextDesign", "Where"), 0, 2, 1, ""},
          {"opacity", kOpacity, 0, 100, 100, "%"}}},
        {"shadow",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Shadow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "A shadow moved aside and softened."),
         1,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"),
         "",
         QColor(0, 0, 0),
         QColor(),
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -100, 100, 6, "%"},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -100, 100, 6, "%"},
          {"blur", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 100, 6, "%"},
          {"opacity", kOpacity, 0, 100, 60, "%"}}},
        {"glow",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Glow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Light around the letters."),
         1,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"),
         "",
         QColor(255, 190, 80),
         QColor(),
         {{"size", QT_TRANSLATE_NOOP("editor::TextDesign", "Size"), 0, 100, 15, "%"},
          {"strength", QT_TRANSLATE_NOOP("editor::TextDesign", "Strength"), 0, 200, 80, "%"}}},
        {"inner",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Inner shadow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "A shadow inside the letters, as if cut in."),
         1,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"),
         "",
         QColor(0, 0, 0),
         QColor(),
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -50, 50, 3, "%"},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -50, 50, 3, "%"},
          {"blur", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 50, 5, "%"},
          {"opacity", kOpacity, 0, 100, 60, "%"}}},
        {"bevel",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Bevel"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Lit and shaded edges, so the letters look raised."),
         2,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Light"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Shade"),
         QColor(255, 255, 255),
         QColor(0, 0, 0),
         {{"size", QT_TRANSLATE_NOOP("editor::TextDesign", "Size"), 0, 30, 5, "%"},
          {"softness", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 30, 2, "%"},
          {"light", QT_TRANSLATE_NOOP("editor::TextDesign", "Light"), 0, 100, 70, "%"},
          {"shade", QT_TRANSLATE_NOOP("editor::TextDesign", "Shade"), 0, 100, 50, "%"}}},
        {"extrude",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Extrude (3D)"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "Depth: solid sides from near to far colour. On a 3D layer the letters become solid."),
         2,
         QT_TRANSLATE_NOOP("editor::TextDesign", "Near"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Far"),
         QColor(150, 95, 15),
         QColor(60, 35, 5),
         {{"depth", QT_TRANSLATE_NOOP("editor::TextDesign", "Depth"), 0, 200, 20, "%"},
          {"angle", QT_TRANSLATE_NOOP("editor::TextDesign", "Angle"), -180, 180, 50, "\u00b0"}}},
        {"warp",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Warp"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Bends the whole line: arc, wave, bulge and slant."),
         0,
         "",
         "",
         QColor(),
         QColor(),
         {{"arc", QT_TRANSLATE_NOOP("editor::TextDesign", "Arc"), -100, 100, 0, "%"},
          {"wave", QT_TRANSLATE_NOOP("editor::TextDesign", "Wave"), -100, 100, 0, "%"},
          {"waves", QT_TRANSLATE_NOOP("editor::TextDesign", "Waves"), 0, 10, 1.5, ""},
          {"shift", QT_TRANSLATE_NOOP("editor::TextDesign", "Wave shift"), -10, 10, 0, ""},
          {"bulge", QT_TRANSLATE_NOOP("editor::TextDesign", "Bulge"), -100, 100, 0, "%"},
          {"slant", QT_TRANSLATE_NOOP("editor::TextDesign", "Slant"), -60, 60, 0, "\u00b0"}}},
        {"letters",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Letters"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "Moves, turns, scales and fades each letter; use i (letter number) in a formula."),
         0,
         "",
         "",
         QColor(),
         QColor(),
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -200, 200, 0, "%"},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -200, 200, 0, "%"},
          {"rotate", QT_TRANSLATE_NOOP("editor::TextDesign", "Turn"), -360, 360, 0, "\u00b0"},
          {"scale", QT_TRANSLATE_NOOP("editor::TextDesign", "Scale"), 0, 400, 100, "%"},
          {"opacity", kOpacity, 0, 100, 100, "%"}}},
        {"motion",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Motion"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "How the words come in and go out: letter by letter, word by word "
                           "or the whole line, and a slow zoom."),
         0,
         "",
         "",
         QColor(),
         QColor(),
         {{"in", QT_TRANSLATE_NOOP("editor::TextDesign", "Comes in"), 0, 9, 3, ""},
          {"out", QT_TRANSLATE_NOOP("editor::TextDesign", "Goes out"), 0, 9, 1, ""},
          {"by", QT_TRANSLATE_NOOP("editor::TextDesign", "By"), 0, 2, 1, ""},
          {"length", QT_TRANSLATE_NOOP("editor::TextDesign", "Length"), 0.1, 5, 0.6, "s"},
          {"stagger", QT_TRANSLATE_NOOP("editor::TextDesign", "One after another"), 0, 100, 40, "%"},
          {"zoom", QT_TRANSLATE_NOOP("editor::TextDesign", "Slow zoom"), -50, 50, 0, "%"}}},
    };
    return table;
}

// Null means an unknown kind; fromJson relies on that to reject layers, and the lookups further
// down to choose their fallbacks.
const TextDesign::LayerKind *TextDesign::layerKind(const QString &kind)
{
    for (const LayerKind &k : layerCatalogue()) {
        if (kind == QLatin1String(k.key))
            return &k;
    }
    return nullptr;
}

// Builds a fresh layer from the catalogue and reads no input: switched on, with the kind's colours
// and a plain default number for each field. An unknown kind gives a layer without values, for
// which layerValue returns 0.
TextDesign::Layer TextDesign::readLayers(const QString &kind)
{
    Layer l;
    l.kind = kind;
    l.on = true;
    if (const LayerKind *k = layerKind(kind)) {
        l.color = k->colour;
        l.color2 = k->colour2;
        for (const LayerField &f : k->fields)
            l.values.insert(QLatin1String(f.key), FieldValue{f.defaultValue, QString()});
    }
    return l;
}

// Never fails: missing or wrongly typed parts turn into empty strings, catalogue defaults or 0. A
// stroke layer that stores only a width of 10 comes out with that width, position 1, opacity 100
// and the catalogue's colour.
TextDesign TextDesign::fromJson(const QJsonObject &o)
{
    TextDesign d;
    d.name = o.value(QStringLiteral("name")).toString().left(kMaxNameLength);
    d.author = o.value(QStringLiteral("author")).toString().left(kMaxNameLength);
    d.font = o.value(QStringLiteral("font")).toString().left(kMaxNameLength);
    for (const QJsonValue &entry : o.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject lo = entry.toObject();
        const QString kind = lo.value(QStringLiteral("kind")).toString();
        // Unknown kinds are skipped without using up a place. Once kMaxLayers layers are kept, the
        // remaining entries are ignored.
        if (!layerKind(kind) || d.layers.size() >= kMaxLayers)
            continue;
        // Starting from the defaults fills in what the entry leaves out and also gives the key
        // check below its list of known fields.
        Layer l = readLayers(kind);
        // toJson writes this flag only when it is false, so a missing one means on.
        l.on = lo.value(QStringLiteral("on")).toBool(true);
        if (lo.contains(QStringLiteral("c")))
            l.color = QColor(lo.value(QStringLiteral("c")).toString());
        if (lo.contains(QStringLiteral("c2")))
            l.color2 = QColor(lo.value(QStringLiteral("c2")).toString());
        const QJsonObject values = lo.value(QStringLiteral("v")).toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!l.values.contains(it.key()))
                continue;
            FieldValue v;
            // A formula is stored as an object with its text in "f" and a number in "v"; a plain
            // value is just the number. The number stays beside the formula because layerValue
            // needs it when the formula does not work.
            if (it->isObject()) {
                v.formula = it->toObject().value(QStringLiteral("f")).toString().left(kMaxFormulaLength);
                v.value = it->toObject().value(QStringLiteral("v")).toDouble();
            } else {
                v.value = it->toDouble();
            }
            // Keeps infinities and NaN out of the design. The field's minimum and maximum are not
            // applied here.
            if (!std::isfinite(v.value))
                v.value = 0.0;
            l.values.insert(it.key(), v);
        }
        d.layers.append(l);
    }
    return d;
}

// Counterpart of fromJson. The id is not written, since builtIns derives it from the file name or
// the table.
QJsonObject TextDesign::toJson(const TextDesign &design)
{
    QJsonArray layers;
    for (const Layer &l : design.layers) {
        QJsonObject values;
        for (auto it = l.values.begin(); it != l.values.end(); ++it) {
            if (it->formula.isEmpty())
                values.insert(it.key(), it->value);
            else
                values.insert(it.key(),
                              QJsonObject{{QStringLiteral("f"), it->formula}, {QStringLiteral("v"), it->value}});
        }
        QJsonObject lo{{QStringLiteral("kind"), l.kind}};
        if (!l.on)
            lo.insert(QStringLiteral("on"), false);
        // The eight-digit form keeps the alpha: the stroke's default colour is written as
        // #ff141418. Without a "c" entry fromJson keeps the kind's own colour.
        if (l.color.isValid())
            lo.insert(QStringLiteral("c"), l.color.name(QColor::HexArgb));
        if (l.color2.isValid())
            lo.insert(QStringLiteral("c2"), l.color2.name(QColor::HexArgb));
        lo.insert(QStringLiteral("v"), values);
        layers.append(lo);
    }
    QJsonObject o{{QStringLiteral("name"), design.name}};
    if (!design.author.isEmpty())
        o.insert(QStringLiteral("author"), design.author);
    if (!design.font.isEmpty())
        o.insert(QStringLiteral("font"), design.font);
    o.insert(QStringLiteral("layers"), layers);
    return o;
}

// Format and version are added only here, for open to check; the plain object from toJson carries
// neither.
QByteArray TextDesign::toBytes(const TextDesign &design)
{
    QJsonObject root = toJson(design);
    root.insert(QStringLiteral("format"), QLatin1String(PackContainer::kTextDesignFormat));
    root.insert(QStringLiteral("version"), kVersion);
    return sealPack(root);
}

// The design is assigned only after the checks have passed, so a failure leaves the caller's copy
// as it was. The reason pointer may be null, the design pointer may not.
bool TextDesign::open(const QByteArray &bytes, TextDesign *design, QString *why)
{
    QJsonObject root;
    if (!openPack(bytes, &root, nullptr)
        || root.value(QStringLiteral("format")).toString() != QLatin1String(PackContainer::kTextDesignFormat)) {
        if (why)
            *why = tr("This is not an JORV text design (.jvbps), or it was changed after it was saved.");
        return false;
    }
    // A missing version counts as the current one. A higher one is refused, because fromJson would
    // silently drop the layer kinds and fields it does not know.
    if (root.value(QStringLiteral("version")).toInt(kVersion) > kVersion) {
        if (why)
            *why = tr("This text design was made by a newer JORV Editor; update the editor to open it.");
        return false;
    }
    TextDesign read = fromJson(root);
    if (read.name.isEmpty())
        read.name = tr("Text design");
    *design = read;
    return true;
}

bool TextDesign::load(const QString &path, TextDesign *design, QString *why)
{
    QFile f(path);
    // Regular files only: a FIFO or a device would block the reader.
    if (!QFileInfo(path).isFile() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    // Asking for one byte more than the limit shows whether the file grew after the size check
    // above, while the memory used stays bounded.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    return open(bytes, design, why);
}

bool TextDesign::write(const TextDesign &design, const QString &path, QString *why)
{
    const QByteArray bytes = toBytes(design);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure in any of
    // these steps leaves an existing file at the path as it was. The first failing step ends the
    // chain, and errorString then tells its cause.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = tr("The file could not be written: %1").arg(f.errorString());
        return false;
    }
    return true;
}

QString TextDesign::builtInFolder()
{
    return presetsFolder() + QStringLiteral("/designs");
}

// Returns the designs of the built-in folder, or the compiled-in table when no file there loads.
// Ids get kBuiltInPrefix in both cases, so they do not depend on which source was used.
QList<TextDesign> TextDesign::builtIns()
{
    static QString keptFolder;
    static bool read = false;
    static QList<TextDesign> kept;
    const QString folder = builtInFolder();
    // The list is kept for one folder path. A different path, as after setPresetsFolderOverride,
    // causes a new read; changed files under the same path do not.
    if (read && keptFolder == folder)
        return kept;
    read = true;
    keptFolder = folder;
    kept.clear();
    // Any case of the suffix; regular files only, never a FIFO or a device.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // Sorting by exact file name makes the order of the list independent of the order in which the
    // directory returns its entries.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &info : files) {
        if (!info.fileName().endsWith(QLatin1String(kFileSuffix), Qt::CaseInsensitive))
            continue;
        TextDesign d;
        // A file that fails to load is left out without a message, and the others still count.
        if (!load(info.absoluteFilePath(), &d, nullptr))
            continue;
        // Only the last suffix is cut off, so design-00.jvbps becomes the id that defaultId
        // returns.
        d.id = QLatin1String(kBuiltInPrefix) + info.completeBaseName();
        // The name stored in the file is itself the source text for the translation; a name
        // without one stays as it is.
        d.name = QCoreApplication::translate("editor::TextDesign", d.name.toUtf8().constData());
        kept.append(d);
    }
    // A build run from its tree has no installed presets yet: the table stands in.
    if (kept.isEmpty()) {
        for (TextDesign d : builtInTable()) {
            d.id = QLatin1String(kBuiltInPrefix) + d.id;
            d.name = QCoreApplication::translate("editor::TextDesign", d.name.toUtf8().constData());
            kept.append(d);
        }
    }
    return kept;
}

// Writes the whole built-in table into the folder, one file per design, named by its table id so
// that builtIns arrives at the same ids again. Files matching design-*.jvbps are deleted first, so
// designs that have left the table do not linger; files with other names are not deleted. The
// first failed write ends the run with false, and the files written before it stay.
bool TextDesign::writeNewFile(const QString &folder, QString *why)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    for (const QFileInfo &old : dir.entryInfoList({QStringLiteral("design-*.jvbps")}, QDir::Files))
        QFile::remove(old.absoluteFilePath());
    for (TextDesign d : builtInTable()) {
        const QString path = dir.filePath(d.id + QLatin1String(kFileSuffix));
        d.id.clear();
        if (!write(d, path, why))
            return false;
    }
    return true;
}

QString TextDesign::defaultId()
{
    return QLatin1String(kBuiltInPrefix) + QStringLiteral("design-00");
}

QString TextDesign::defaultText()
{
    return QStringLiteral("\u054f\u0565\u0584\u057d\u057f");
}

// Tries the formula first, then the stored number, then the catalogue default, and last 0. Only a
// formula that does not compile falls through to the stored number: one whose result is not finite
// still counts as valid and gives 0.
double TextDesign::layerValue(const Layer &layer, const QString &key, const FormulaVars &variables)
{
    const auto it = layer.values.constFind(key);
    if (it != layer.values.constEnd()) {
        if (!it->formula.isEmpty()) {
            bool valid = false;
            const double v = formulaValue(it->formula, variables, &valid);
            if (valid)
                return v;
        }
        return it->value;
    }
    // The layer holds no such key: a motion layer without a "length" gives 0.6 here.
    if (const LayerKind *k = layerKind(layer.kind)) {
        for (const LayerField &f : k->fields) {
            if (key == QLatin1String(f.key))
                return f.defaultValue;
        }
    }
    return 0.0;
}

// Tells whether the picture can change over the play. Layers that are switched off do not count.
bool TextDesign::isAnimated() const
{
    for (const Layer &l : layers) {
        if (!l.on)
            continue;
        // 0 is the index of None, so a motion layer with no entrance, no exit and no zoom does not
        // count by itself. A zoom formula counts even beside a stored 0, because that number need
        // not be its result.
        if (l.kind == QLatin1String("motion")
            && (valueOf(l, "in", 0) != 0 || valueOf(l, "out", 0) != 0 || valueOf(l, "zoom", 0) != 0
                || !l.values.value(QStringLiteral("zoom")).formula.isEmpty()))
            return true;
        // In a layer of any kind one working formula that uses the time is enough; a broken one
        // does not count, as its fixed stored number is used instead.
        for (const FieldValue &v : l.values) {
            if (!v.formula.isEmpty() && formulaUsesTime(v.formula))
                return true;
        }
    }
    return false;
}

// The first extrude layer that is switched on wins. The pointer leads into this design's own list,
// so it must not be kept after the layers change or the design is gone.
const TextDesign::Layer *TextDesign::extrudeLayer() const
{
    for (const Layer &l : layers) {
        if (l.on && l.kind == QLatin1String("extrude"))
            return &l;
    }
    return nullptr;
}

QStringList TextDesign::layerKinds()
{
    QStringList out;
    for (const LayerKind &k : layerCatalogue())
        out.append(QLatin1String(k.key));
    return out;
}

// An unknown kind is shown by its own key, while layerKindHint gives an empty text for it.
QString TextDesign::layerKindName(const QString &kind)
{
    const LayerKind *k = layerKind(kind);
    return k ? tr(k->name) : kind;
}

QString TextDesign::layerKindHint(const QString &kind)
{
    const LayerKind *k = layerKind(kind);
    return k ? tr(k->hint) : QString();
}

// The options are the kind's colours: 2 for a gradient, 1 for a stroke, 0 for a warp and for an
// unknown kind.
int TextDesign::layerOptionCount(const QString &kind)
{
    const LayerKind *k = layerKind(kind);
    return k ? k->colourCount : 0;
}

// Index 0 is the first colour and 1 the second. For a fill, index 1 is already out of range and
// gives an empty string, so the empty second label is never looked up.
QString TextDesign::layerOptionName(const QString &kind, int i)
{
    const LayerKind *k = layerKind(kind);
    if (!k || i < 0 || i >= k->colourCount)
        return {};
    return tr(i == 0 ? k->colourLabel : k->colour2Label);
}

// Describes the fields of a kind in catalogue order with translated labels; an unknown kind gives
// an empty list.
QList<TextDesign::FieldInfo> TextDesign::choices(const QString &kind)
{
    QList<FieldInfo> out;
    const LayerKind *k = layerKind(kind);
    if (!k)
        return out;
    for (const LayerField &f : k->fields) {
        // Units are decoded as UTF-8 because some of them are the degree sign, which is not ASCII.
        FieldInfo info{QLatin1String(f.key),      tr(f.label), f.minimum, f.maximum, f.defaultValue,
                       QString::fromUtf8(f.unit), {}};
        // Fields without a list keep choiceNames empty. For "by" of a motion layer the names are
        // Letters, Words and Whole line, matching the values 0, 1 and 2.
        for (const ChoiceList &list : choiceLists()) {
            if (kind == QLatin1String(list.kind) && info.key == QLatin1String(list.field)) {
                for (const char *name : list.names)
                    info.choiceNames.append(tr(name));
            }
        }
        out.append(info);
    }
    return out;
}

// Formulas that fail to compile are cached too, with their error, so asking again for the same
// text does not parse it again. The lock covers the search, the compiling and the insertion, so
// threads asking for the same new formula compile it once.
std::shared_ptr<const Program> TextDesign::compiledFormula(const QString &formula)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Program>> cache;
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(formula);
    if (it != cache.constEnd())
        return *it;
    auto program = std::make_shared<const Program>(FormulaParser(formula).compile());
    // The cache is emptied whole rather than entry by entry: it may grow to 2001 formulas, and the
    // next new one clears it and becomes the only entry. Programs still in use live on through
    // their callers' shared pointers.
    if (cache.size() > kMaxCachedFormulas)
        cache.clear();
    cache.insert(formula, program);
    return program;
}

// Returns 0 with *valid false when the formula has an error or no root to evaluate. The flag is
// the only way to tell that from a true result of 0; it may be null when the caller does not care.
double TextDesign::formulaValue(const QString &formula, const FormulaVars &vars, bool *valid)
{
    const std::shared_ptr<const Program> program = compiledFormula(formula);
    if (!program->error.isEmpty() || program->root < 0) {
        if (valid)
            *valid = false;
        return 0.0;
    }
    double value = program->evaluate(program->root, vars);
    // This has to come before the clamp: an infinite result becomes 0 and not the limit, and NaN
    // would pass through std::clamp unchanged. A finite 25000000 becomes 10000000.
    if (!std::isfinite(value))
        value = 0.0;
    if (valid)
        *valid = true;
    return std::clamp(value, -kFormulaLimit, kFormulaLimit);
}

// Empty when the formula compiles.
QString TextDesign::formulaError(const QString &formula)
{
    return compiledFormula(formula)->error;
}

// A formula with an error counts as not using the time.
bool TextDesign::formulaUsesTime(const QString &formula)
{
    const std::shared_ptr<const Program> program = compiledFormula(formula);
    return program->error.isEmpty() && program->usesTime;
}

// Makes a field from a formula and fills in its stored number too, by evaluating it at a sample
// moment. The text must be Latin-1. A formula that does not compile leaves the number at 0.
TextDesign::FieldValue TextDesign::formulaField(const char *formula)
{
    FieldValue v;
    v.formula = QString::fromLatin1(formula);
    FormulaVars sample;
    // The sample is the first of six letters, halfway through the play, at 2 seconds and frame 50,
    // which agree at 25 frames a second. "p*100" thus stores 50 and "t*10" stores 20.
    sample.t = 2.0;
    sample.f = 50.0;
    sample.p = 0.5;
    sample.i = 0.0;
    sample.n = 6.0;
    v.value = formulaValue(v.formula, sample);
    return v;
}

// The variables listed are the ones formulaField fills in for its sample; keep the text in step
// with what FormulaParser accepts.
QString TextDesign::formulaHelp()
{
    return tr("A formula instead of a number. t: seconds, f: frame, p: progress 0 to 1, i: letter number, n: letters. "
              "+ - * / % ^ and sin cos tan abs min max clamp floor ceil round sqrt pow rand(seed), pi. "
              "Example: 20*sin(t*4 + i*0.6)");
}

} // namespace editor
