/*
 * Reads, writes, checks and evaluates design codes, JSON documents that hold words, a palette and
 * a stack of layers with moves and settings. load() passes a file's bytes to parse(), which tests
 * format and version before fromJson() builds the design; save() goes the other way through
 * toBytes() and toJson(). Reading cuts and clamps values instead of refusing them and keeps names
 * it does not know, so check() is the step that reports those. For a given moment, the progress
 * methods, ease() and Layer::number() turn the stored moves and formulas into plain numbers.
 */
#include "editor/graphics/designs/designcode.h"

#include "editor/graphics/designs/textdesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The text limits count UTF-16 units, and longer text is cut, not refused.
constexpr int kMaxName = 120;
constexpr int kMaxKind = 20;
constexpr int kMaxMood = 40;
constexpr int kMaxFont = 80;
constexpr int kMaxKey = 20;
constexpr int kMaxWord = 200;
constexpr int kMaxText = 200;
constexpr int kMaxAlign = 10;
constexpr int kMaxShape = 10;
constexpr int kMaxImage = 1024;
constexpr int kMaxFormula = 300;
constexpr double kMinLength = 0.5;
constexpr double kMaxLength = 600.0;
constexpr double kDefaultDistance = 160.0;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::DesignCode", text);
}

// A missing key or a value of another type gives the fallback, but an empty string in the document
// is kept as empty.
QString text(const QJsonObject &o, const char *key, const QString &fallback, int limit)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return (v.isString() ? v.toString() : fallback).left(limit);
}

// A number out of range is pulled to the nearest bound and a non-number gives the fallback: for
// the design's length, 900 becomes 600, while "900" in quotes becomes 5.
double number(const QJsonObject &o, const char *key, double fallback, double low, double high)
{
    const QJsonValue v = o.value(QLatin1String(key));
    double x = v.isDouble() ? v.toDouble() : fallback;
    // std::clamp would let NaN through, because every comparison with NaN is false.
    if (std::isnan(x))
        x = fallback;
    return std::clamp(x, low, high);
}

bool flag(const QJsonObject &o, const char *key, bool fallback)
{
    return o.value(QLatin1String(key)).toBool(fallback);
}

bool isOneOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

// The layer keys that fromJson() reads into fields of their own. A new field of that sort must be
// listed here too, or its number or string would also land in the settings and be written a second
// time under the same key.
const QStringList &notSettings()
{
    static const QStringList keys = {"tool",  "text", "font",   "align", "colour", "colour2", "shape",
                                     "image", "bold", "italic", "upper", "in",     "out",     "loop"};
    return keys;
}

} // namespace

// The defaults for start, ease, distance and stagger must agree with the values toJson() leaves
// out, otherwise saving and reading back would change the move.
DesignCode::Move DesignCode::Move::fromJson(const QJsonObject &o)
{
    Move m;
    m.move = text(o, "move", QString(), kMaxKey);
    m.at = number(o, "at", 0.0, 0.0, 600.0);
    m.dur = number(o, "dur", 0.6, 0.01, 60.0);
    m.ease = text(o, "ease", QStringLiteral("out"), kMaxKey);
    m.from = text(o, "from", QStringLiteral("left"), kMaxKey);
    m.distance = number(o, "distance", kDefaultDistance, -4000.0, 4000.0);
    m.stagger = number(o, "stagger", 0.0, 0.0, 10.0);
    return m;
}

// Leaves out values equal to the reading defaults. The direction and the distance are written only
// for the moves listed with them, so a direction set on a "fade", for instance, does not survive
// saving.
QJsonObject DesignCode::Move::toJson(const Move &m)
{
    QJsonObject o{{QStringLiteral("move"), m.move}};
    if (m.at != 0.0)
        o.insert(QStringLiteral("at"), m.at);
    o.insert(QStringLiteral("dur"), m.dur);
    if (m.ease != QLatin1String("out"))
        o.insert(QStringLiteral("ease"), m.ease);
    if (isOneOf(m.move, {"slide", "wipe", "grow"}))
        o.insert(QStringLiteral("from"), m.from);
    if (m.distance != kDefaultDistance && isOneOf(m.move, {"slide", "rise", "drop", "letters"}))
        o.insert(QStringLiteral("distance"), m.distance);
    if (m.stagger != 0.0)
        o.insert(QStringLiteral("stagger"), m.stagger);
    return o;
}

// Never fails: whatever is missing or of the wrong type gets a default, and entries beyond the
// count limits are dropped. Testing that the object is a design code at all is left to parse().
DesignCode DesignCode::fromJson(const QJsonObject &o)
{
    DesignCode c;
    c.name = text(o, "name", QString(), kMaxName);
    c.kind = text(o, "kind", QStringLiteral("title"), kMaxKind);
    c.mood = text(o, "mood", QString(), kMaxMood);
    c.font = text(o, "font", QStringLiteral("Segoe UI"), kMaxFont);
    c.length = number(o, "length", 5.0, kMinLength, kMaxLength);
    const QJsonObject words = o.value(QStringLiteral("words")).toObject();
    // Keys are cut to 20 characters, so two that differ only after that share one entry and the
    // later one wins. A value that is not a string becomes an empty word.
    for (auto it = words.begin(); it != words.end() && c.words.size() < kMaxWords; ++it)
        c.words.insert(it.key().left(kMaxKey), it->toString().left(kMaxWord));
    const QJsonObject palette = o.value(QStringLiteral("palette")).toObject();
    for (auto it = palette.begin(); it != palette.end(); ++it) {
        const QColor colour(it->toString());
        const QString key = it.key().left(kMaxKey);
        // Two keys can become equal once cut. A readable colour then beats an unreadable one in
        // either order: it removes the earlier note here, and the branch below adds none where the
        // palette already has the key.
        if (colour.isValid() && c.palette.size() < kMaxPalette) {
            c.palette.insert(key, colour);
            c.unreadableColours.remove(key);
        } else if (!colour.isValid() && !c.palette.contains(key) && c.unreadableColours.size() < kMaxPalette) {
            // Kept only so that check() can name the colour; toJson() does not write it.
            c.unreadableColours.insert(key, it->isString() ? it->toString().left(kMaxWord) : QString());
        }
    }
    for (const QJsonValue &entry : o.value(QStringLiteral("layers")).toArray()) {
        if (c.layers.size() >= kMaxLayers)
            break;
        // An entry that is not an object reads as an empty one and still adds a layer, whose empty
        // tool name check() then reports.
        const QJsonObject lo = entry.toObject();
        Layer l;
        l.tool = text(lo, "tool", QString(), kMaxKey);
        l.text = text(lo, "text", QString(), kMaxText);
        l.font = text(lo, "font", QString(), kMaxFont);
        l.align = text(lo, "align", QStringLiteral("center"), kMaxAlign);
        // An empty colour is the tool's own, as the writer leaves it out.
        l.colour = text(lo, "colour", QString(), kMaxKey);
        if (l.colour.isEmpty())
            l.colour = l.tool == QLatin1String("text") ? QStringLiteral("text") : QStringLiteral("accent");
        l.colour2 = text(lo, "colour2", QString(), kMaxKey);
        l.shape = text(lo, "shape", QString(), kMaxShape);
        l.image = text(lo, "image", QString(), kMaxImage);
        l.bold = flag(lo, "bold", true);
        l.italic = flag(lo, "italic", false);
        l.upper = flag(lo, "upper", false);
        if (lo.contains(QStringLiteral("in")))
            l.in = Move::fromJson(lo.value(QStringLiteral("in")).toObject());
        if (lo.contains(QStringLiteral("out")))
            l.out = Move::fromJson(lo.value(QStringLiteral("out")).toObject());
        if (lo.contains(QStringLiteral("loop"))) {
            const QJsonObject loop = lo.value(QStringLiteral("loop")).toObject();
            l.loop.move = text(loop, "move", QString(), kMaxKey);
            l.loop.amount = number(loop, "amount", 0.0, -10000.0, 10000.0);
            l.loop.speed = number(loop, "speed", 1.0, 0.0, 60.0);
        }
        // Every remaining key becomes a setting if it holds a number or a string, whether or not
        // settingNames() knows it; other types are skipped.
        for (auto it = lo.begin(); it != lo.end(); ++it) {
            if (l.settings.size() >= kMaxSettings)
                break;
            if (notSettings().contains(it.key()))
                continue;
            const QString key = it.key().left(kMaxKey);
            if (it->isDouble()) {
                const double v = it->toDouble();
                l.settings.insert(key, Setting{std::isfinite(v) ? v : 0.0, QString()});
            } else if (it->isString()) {
                // A string is a formula, and the tool's default is stored beside it as the value
                // Layer::number() uses when the formula fails. This needs the tool to be read
                // first. An empty string leaves just the default: "x": "" acts as 0.5 and is saved
                // as that number.
                l.settings.insert(key, Setting{settingDefault(l.tool, key), it->toString().left(kMaxFormula)});
            }
        }
        c.layers.append(l);
    }
    // Carried along as it stands, without cutting or clamping.
    c.recipe = o.value(QStringLiteral("recipe")).toObject();
    return c;
}

// The counterpart of fromJson(): values that reading would fill in anyway are mostly left out.
// Text, font, align and the style flags are written only for the "text" tool, so they are lost on
// save if set on another layer.
QJsonObject DesignCode::toJson(const DesignCode &code)
{
    QJsonObject o{{QStringLiteral("format"), QLatin1String(kFormat)}, {QStringLiteral("version"), kVersion}};
    o.insert(QStringLiteral("name"), code.name);
    o.insert(QStringLiteral("kind"), code.kind);
    if (!code.mood.isEmpty())
        o.insert(QStringLiteral("mood"), code.mood);
    o.insert(QStringLiteral("font"), code.font);
    o.insert(QStringLiteral("length"), code.length);
    QJsonObject words;
    for (auto it = code.words.begin(); it != code.words.end(); ++it)
        words.insert(it.key(), it.value());
    o.insert(QStringLiteral("words"), words);
    QJsonObject palette;
    // Opaque colours are written as #RRGGBB and others as #AARRGGBB, both of which QColor reads
    // back: red with alpha 128 becomes #80ff0000.
    for (auto it = code.palette.begin(); it != code.palette.end(); ++it)
        palette.insert(it.key(), it->name(it->alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
    o.insert(QStringLiteral("palette"), palette);
    QJsonArray layers;
    for (const Layer &l : code.layers) {
        QJsonObject lo{{QStringLiteral("tool"), l.tool}};
        if (l.tool == QLatin1String("text")) {
            lo.insert(QStringLiteral("text"), l.text);
            if (!l.font.isEmpty())
                lo.insert(QStringLiteral("font"), l.font);
            lo.insert(QStringLiteral("align"), l.align);
            if (!l.bold)
                lo.insert(QStringLiteral("bold"), false);
            if (l.italic)
                lo.insert(QStringLiteral("italic"), true);
            if (l.upper)
                lo.insert(QStringLiteral("upper"), true);
        }
        const std::pair<const char *, const QString *> texts[] = {{"colour", &l.colour},
                                                                  {"colour2", &l.colour2},
                                                                  {"shape", &l.shape},
                                                                  {"image", &l.image}};
        for (const auto &[key, value] : texts) {
            if (!value->isEmpty())
                lo.insert(QLatin1String(key), *value);
        }
        for (auto it = l.settings.begin(); it != l.settings.end(); ++it) {
            // A setting has one slot in the document, so a formula takes the place of its fallback
            // value; reading it back restores the default from settingDefault(), not the value
            // held here.
            if (it->formula.isEmpty())
                lo.insert(it.key(), it->value);
            else
                lo.insert(it.key(), it->formula);
        }
        if (!l.in.isNone())
            lo.insert(QStringLiteral("in"), Move::toJson(l.in));
        if (!l.out.isNone())
            lo.insert(QStringLiteral("out"), Move::toJson(l.out));
        if (!l.loop.isNone()) {
            QJsonObject loop{{QStringLiteral("move"), l.loop.move}, {QStringLiteral("speed"), l.loop.speed}};
            if (l.loop.amount != 0.0)
                loop.insert(QStringLiteral("amount"), l.loop.amount);
            lo.insert(QStringLiteral("loop"), loop);
        }
        layers.append(lo);
    }
    o.insert(QStringLiteral("layers"), layers);
    if (!code.recipe.isEmpty())
        o.insert(QStringLiteral("recipe"), code.recipe);
    return o;
}

QByteArray DesignCode::toBytes(const DesignCode &code)
{
    return QJsonDocument(toJson(code)).toJson(QJsonDocument::Indented);
}

// The target is written only on success, so a failed parse leaves the caller's design as it was.
// The reason pointer may be null; the design pointer may not.
bool DesignCode::parse(const QByteArray &bytes, DesignCode *code, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject o = doc.object();
    if (doc.isObject() && o.value(QStringLiteral("format")).toString() == QLatin1String(kFormat)) {
        // A missing or non-integer version counts as the current one. The literal 2 has to move
        // together with kVersion, or the editor would refuse the documents it writes itself.
        if (o.value(QStringLiteral("version")).toInt(kVersion) >= 2) {
            if (why)
                *why = tr("This design code was made by a newer JORV Editor; update the editor to open it.");
            return false;
        }
        DesignCode read = fromJson(o);
        if (read.name.isEmpty())
            read.name = tr("Design");
        *code = read;
        return true;
    }
    if (why) {
        *why = error.error != QJsonParseError::NoError
            ? tr("This design code cannot be read: %1 (at character %2).").arg(error.errorString()).arg(error.offset)
            : tr("This is not an JORV design code (.jvcode).");
    }
    return false;
}

// Unlike parse(), this also makes relative image paths absolute, because only here is the folder
// known.
bool DesignCode::load(const QString &path, DesignCode *code, QString *why)
{
    QFile f(path);
    // Regular files only: a FIFO or a device would block the reader.
    if (!QFileInfo(path).isFile() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    // Asking for one byte over the limit exposes a file that grew after the size test or whose
    // reported size was too small.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    DesignCode read;
    if (!parse(bytes, &read, why))
        return false;
    // Pictures named beside the file stay found wherever the clip is opened.
    const QDir folder = QFileInfo(path).absoluteDir();
    // A layer naming "../pics/a.png" in "/designs/intro.jvcode" gets "/pics/a.png". The absolute
    // path is also what a later save writes.
    for (Layer &l : read.layers) {
        if (!l.image.isEmpty() && QDir::isRelativePath(l.image))
            l.image = QDir::cleanPath(folder.absoluteFilePath(l.image));
    }
    *code = read;
    return true;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), which is reached only
// after a complete write, so a failure leaves an existing file untouched.
bool DesignCode::save(const DesignCode &code, const QString &path, QString *why)
{
    const QByteArray bytes = toBytes(code);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = tr("The file could not be written: %1").arg(f.errorString());
        return false;
    }
    return true;
}

// Changes nothing and returns one translated sentence per problem, with layers counted from 1; an
// empty list means nothing was found. The design stays usable either way, since the names reported
// here do not stop it from loading.
QStringList DesignCode::check(const DesignCode &code)
{
    QStringList problems;
    const QStringList knownTools = tools();
    const QStringList knownMoves = moves();
    const QStringList knownEases = eases();
    const QStringList knownLoops = loops();
    const QStringList words = paletteWords();
    for (auto it = code.unreadableColours.begin(); it != code.unreadableColours.end(); ++it)
        problems.append(tr("Palette: the colour \"%1\" of \"%2\" cannot be read; it is left out.")
                            .arg(it.value(), it.key()));
    for (int i = 0; i < code.layers.size(); ++i) {
        const Layer &l = code.layers.at(i);
        const QString prefix = tr("Layer %1").arg(i + 1) + QStringLiteral(": ");
        if (!knownTools.contains(l.tool))
            problems.append(prefix + tr("the tool \"%1\" is not known.").arg(l.tool));
        for (const Move *m : {&l.in, &l.out}) {
            if (m->isNone())
                continue;
            if (!knownMoves.contains(m->move))
                problems.append(prefix + tr("the move \"%1\" is not known.").arg(m->move));
            if (!knownEases.contains(m->ease))
                problems.append(prefix + tr("the ease \"%1\" is not known.").arg(m->ease));
        }
        if (!l.loop.isNone() && !knownLoops.contains(l.loop.move))
            problems.append(prefix + tr("the loop \"%1\" is not known.").arg(l.loop.move));
        for (const QString *c : {&l.colour, &l.colour2}) {
            // Three things pass: a palette entry, a readable # value, and a standard palette word
            // even when this palette lacks it. So a missing "accent" is accepted, while a missing
            // "brand" is reported.
            if (!c->isEmpty() && !code.colour(*c).isValid() && !words.contains(*c))
                problems.append(prefix + tr("the colour \"%1\" is not in the palette.").arg(*c));
        }
        for (auto it = l.settings.begin(); it != l.settings.end(); ++it) {
            if (!settingNames().contains(it.key()))
                problems.append(prefix + tr("the setting \"%1\" is not known.").arg(it.key()));
            if (!it->formula.isEmpty()) {
                const QString error = TextDesign::formulaError(it->formula);
                if (!error.isEmpty())
                    problems.append(prefix + it.key() + QStringLiteral(": ") + error);
            }
        }
    }
    return problems;
}

// A layer counts as animated through a move or a loop, through the "dots" tool even without
// either, or through a formula that depends on time. A formula without time gives a still picture.
bool DesignCode::isAnimated() const
{
    for (const Layer &l : layers) {
        if (!l.in.isNone() || !l.out.isNone() || !l.loop.isNone() || l.tool == QLatin1String("dots"))
            return true;
        for (const Setting &s : l.settings) {
            if (!s.formula.isEmpty() && TextDesign::formulaUsesTime(s.formula))
                return true;
        }
    }
    return false;
}

// Unknown kinds are shown as a title, the same kind fromJson() assumes when none is given.
QString DesignCode::kindName(const QString &kind)
{
    if (kind == QLatin1String("intro"))
        return tr("Intro");
    if (kind == QLatin1String("lower"))
        return tr("Lower third");
    if (kind == QLatin1String("outro"))
        return tr("Ending");
    return tr("Title");
}

// The palette is searched first, then a name starting with # is read as a colour value. Anything
// else gives an invalid QColor, so callers have to test isValid().
QColor DesignCode::colour(const QString &name) const
{
    if (name.isEmpty())
        return {};
    const auto it = palette.constFind(name);
    if (it != palette.constEnd())
        return *it;
    if (name.startsWith(QLatin1Char('#')))
        return QColor(name);
    return {};
}

// Some defaults depend on the tool: "size" is 6 for "dots" and 96 otherwise. A key not listed
// gives 0, which for a new setting may mean nothing is drawn or nothing moves when its formula
// fails.
double DesignCode::settingDefault(const QString &tool, const QString &key)
{
    if (isOneOf(key, {"x", "y"}))
        return 0.5;
    if (isOneOf(key, {"opacity", "sweep", "repeat", "line"}))
        return 1.0;
    if (key == QLatin1String("size"))
        return tool == QLatin1String("dots") ? 6.0 : 96.0;
    if (key == QLatin1String("w"))
        return tool == QLatin1String("frame") ? 900.0 : 400.0;
    if (key == QLatin1String("h"))
        return tool == QLatin1String("frame") ? 360.0 : 80.0;
    if (key == QLatin1String("r"))
        return 120.0;
    if (key == QLatin1String("width")) {
        if (tool == QLatin1String("line") || tool == QLatin1String("frame"))
            return 6.0;
        return tool == QLatin1String("ring") ? 10.0 : 0.0;
    }
    if (isOneOf(key, {"count", "len"}))
        return 60.0;
    if (key == QLatin1String("speed"))
        return 30.0;
    return 0.0;
}

// Runs from 0 before the start to 1 at the end; a layer without a move is fully there from the
// outset. With a start of 0.5, a delay of 0.2 and a duration of 1, time 1.2 is halfway, which
// "out" turns into 1 - 0.125 = 0.875.
double DesignCode::Move::progressIn(double time, double delay) const
{
    if (isNone())
        return 1.0;
    const double start = at + delay;
    if (time <= start)
        return 0.0;
    // The class name is needed because the member "ease" hides the function. The lower bound
    // guards the division for moves that did not come through fromJson().
    return DesignCode::ease(ease, (time - start) / std::max(dur, 0.01));
}

// Runs from 1 down to 0, with the start time counted back from the end of the clip. For length 5,
// duration 1, lead 0.5 and a start of 0, the exit begins at 3.5 and is complete at 4.5.
double DesignCode::Move::progressOut(double time, double length, double lead) const
{
    if (isNone())
        return 1.0;
    const double d = std::max(dur, 0.01);
    const double start = length - std::max(at, 0.0) - d - lead;
    if (time <= start)
        return 1.0;
    // These curves pass 1 or swing back on their way. Run in reverse they would make a layer swell
    // or return while it leaves, so the exit uses the plain cubic "in" instead.
    const bool overshoots = isOneOf(ease, {"back", "elastic", "bounce"});
    return DesignCode::ease(overshoots ? QStringLiteral("in") : ease, 1.0 - (time - start) / d);
}

// There are two fallbacks: the caller's when the setting is absent, and the stored value when its
// formula is invalid or gives a non-finite result.
double DesignCode::Layer::number(const QString &key, double fallback, const FormulaVars &variables) const
{
    const auto it = settings.constFind(key);
    if (it == settings.constEnd())
        return fallback;
    if (it->formula.isEmpty())
        return it->value;
    bool valid = false;
    const double v = TextDesign::formulaValue(it->formula, variables, &valid);
    return valid && std::isfinite(v) ? v : it->value;
}

// The input is clamped to 0..1 and every curve runs from 0 to 1, though "back" and "elastic" go
// above 1 in between. An unknown name falls through to the cubic "out" at the end.
double DesignCode::ease(const QString &ease, double x)
{
    x = std::clamp(x, 0.0, 1.0);
    if (ease == QLatin1String("linear"))
        return x;
    if (ease == QLatin1String("in"))
        return x * x * x;
    if (ease == QLatin1String("inout"))
        return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
    // At x = 0.5 this gives about 1.088, so a caller must cope with progress beyond 1.
    if (ease == QLatin1String("back"))
        return 1 + 2.70158 * std::pow(x - 1, 3) + 1.70158 * std::pow(x - 1, 2);
    if (ease == QLatin1String("elastic")) {
        // The ends are returned directly because the formula does not quite settle: at x = 1 it
        // would give about 1.0005.
        if (x == 0 || x == 1)
            return x;
        return std::pow(2, -10 * x) * std::sin((10 * x - 0.75) * 2 * M_PI / 3) + 1;
    }
    // Four parabolas that meet at 1, where x is 1/d, 2/d and 2.5/d; between those points the value
    // dips to 0.75, 0.9375 and 0.984375. The offsets and constants belong together, and changing
    // one alone makes the curve jump.
    if (ease == QLatin1String("bounce")) {
        const double n = 7.5625;
        const double d = 2.75;
        if (x < 1 / d)
            return n * x * x;
        if (x < 2 / d)
            return n * std::pow(x - 1.5 / d, 2) + 0.75;
        if (x < 2.5 / d)
            return n * std::pow(x - 2.25 / d, 2) + 0.9375;
        return n * std::pow(x - 2.625 / d, 2) + 0.984375;
    }
    return 1 - std::pow(1 - x, 3);
}

// Replaces each {key} with its word: "{title} now" with the title "Sale" gives "Sale now". A word
// may contain the placeholder of a key handled later, which is then filled in as well.
QString DesignCode::fillWords(const QString &text) const
{
    // A word holding another key's placeholder would otherwise multiply at
    // every key; the text stops growing past this bound (callers cut to 200).
    constexpr qsizetype kBound = 4096;
    QString out = text.left(kBound);
    for (auto it = words.begin(); it != words.end(); ++it) {
        const QString key = QLatin1Char('{') + it.key() + QLatin1Char('}');
        QString next;
        qsizetype from = 0;
        while (next.size() <= kBound) {
            const qsizetype at = out.indexOf(key, from);
            if (at < 0) {
                next += QStringView(out).mid(from);
                break;
            }
            next += QStringView(out).mid(from, at - from);
            next += it.value();
            // The search goes on after the replaced placeholder in the old text, so a word
            // containing its own key is not expanded again.
            from = at + key.size();
        }
        out = next.left(kBound);
    }
    // Standard placeholders without a word vanish instead of showing up in the picture; other
    // unknown ones stay as typed.
    for (const char *placeholder : {"{title}", "{sub}", "{tag}"})
        out.remove(QLatin1String(placeholder));
    return out;
}

// The names check() accepts. A tool missing here still loads and saves but is reported as unknown;
// the same goes for the moves, loops and eases below.
QStringList DesignCode::tools()
{
    return {"text", "rect", "circle", "ring", "line", "gradient", "frame", "dots", "image"};
}

QStringList DesignCode::moves()
{
    return {"fade", "slide", "rise", "pop", "zoom", "drop", "wipe", "grow", "spin", "flip", "letters", "type", "blink"};
}

QStringList DesignCode::loops()
{
    return {"pulse", "float", "drift", "rhythm", "shimmer", "spin", "shine"};
}

// Each name except "out" has its own branch in ease(); a name added only here would pass check()
// yet move like "out".
QStringList DesignCode::eases()
{
    return {"linear", "in", "out", "inout", "back", "elastic", "bounce"};
}

// Words a layer may use as a colour without a complaint from check(), even if the palette does not
// define them.
QStringList DesignCode::paletteWords()
{
    return {"bg", "accent", "accent2", "text", "soft", "ink", "ink2", "glass"};
}

// Must not share a name with notSettings(), since fromJson() would then never store that setting.
const QStringList &DesignCode::settingNames()
{
    static const QStringList names = {"x",      "y",       "w",        "h",      "size",  "r",       "width", "angle",
                                      "radius", "opacity", "tracking", "repeat", "stepx", "stepy",   "sweep", "start",
                                      "count",  "skew",    "maxw",     "shadow", "len",   "outline", "speed", "line"};
    return names;
}

} // namespace editor
