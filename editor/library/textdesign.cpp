/*
 * Describes text designs as lists of layers, turns them to and from JSON and sealed files, checks
 * their formulas and paints a simple preview. The table of layer kinds is the base: newLayer()
 * takes its defaults from it, fromJson() starts each layer there and keeps only known keys, and
 * choices() hands the same rows out. Saving runs through write(), toBytes() and toJson(); loading
 * through load(), open() and fromJson(). Formulas are checked for grammar but not evaluated here,
 * so preview() works from the plain number stored beside each one. The table and the built-in list
 * are made once, and the formula verdicts are shared behind a mutex.
 */
#include "editor/library/textdesign.h"

#include "common/effectpackcontainer.h"
#include "common/fontfallback.h"

#include <QCoreApplication>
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

#include <cmath>
#include <optional>
#include <vector>

namespace editor {

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or their texts would not
// be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::TextDesign", text);
}

// One setting of a layer kind. The key is what files store and must stay stable; the label is only
// marked for translation here and translated when it is handed out.
struct FieldRow
{
    const char *key;
    const char *label;
    double minimum;
    double maximum;
    double value;
    const char *suffix;
    // Choice words, nullptr-terminated; none for a number.
    const char *const *words;
};

// A colour's label and default. Its place in the kind's list decides whether it fills color or
// color2 of a layer.
struct ColorRow
{
    const char *name;
    QRgb value;
};

// Everything known about one layer kind. newLayer() uses the first two colours at most, since a
// layer has only color and color2.
struct KindRow
{
    const char *kind;
    const char *name;
    const char *hint;
    std::vector<ColorRow> colors;
    std::vector<FieldRow> fields;
};

// A choice is stored as the index into its words, so 1 is "Outside (behind)", the default for a
// stroke. Reordering the words would change the meaning of saved designs.
const char *const kPositionWords[] = {QT_TRANSLATE_NOOP("editor::TextDesign", "Centred"),
                                      QT_TRANSLATE_NOOP("editor::TextDesign", "Outside (behind)"),
                                      QT_TRANSLATE_NOOP("editor::TextDesign", "Inside"), nullptr};
// Indexes run from 0 to 9, matching the maximum of "in" and "out" in the table. The defaults
// there, 3 and 1, mean Rise and Fade; a new word needs that maximum raised too.
const char *const kMotionWords[] = {QT_TRANSLATE_NOOP("editor::TextDesign", "None"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Fade"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Type on"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Rise"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Drop"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Pop"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Slide"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Spin"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Zoom"),
                                    QT_TRANSLATE_NOOP("editor::TextDesign", "Soft wipe"),
                                    nullptr};
// The default of 1 for "by" means Words; the whole line is 2.
const char *const kByWords[] = {QT_TRANSLATE_NOOP("editor::TextDesign", "Letters"),
                                QT_TRANSLATE_NOOP("editor::TextDesign", "Words"),
                                QT_TRANSLATE_NOOP("editor::TextDesign", "Whole line"), nullptr};

const char *const kOpacity = QT_TRANSLATE_NOOP("editor::TextDesign", "Opacity");

// Built on the first call and constant afterwards, so pointers to its rows stay valid for the rest
// of the run. The row order is also the order layerKinds() returns.
const std::vector<KindRow> &kindTable()
{
    static const std::vector<KindRow> table = {
        {"fill",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Fill"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "The letters in one colour."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"), qRgb(255, 255, 255)}},
         {{"opacity", kOpacity, 0, 100, 100, "%", nullptr}}},
        {"gradient",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Gradient"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "The letters in two colours blending at an angle."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "From"), qRgb(255, 236, 150)},
          {QT_TRANSLATE_NOOP("editor::TextDesign", "To"), qRgb(200, 120, 20)}},
         {{"angle", QT_TRANSLATE_NOOP("editor::TextDesign", "Angle"), -360, 360, 90, "\u00b0", nullptr},
          {"opacity", kOpacity, 0, 100, 100, "%", nullptr}}},
        {"stroke",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Stroke"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "An outline: outside (behind the letters), centred or inside. Several can be stacked."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"), qRgb(20, 20, 24)}},
         {{"width", QT_TRANSLATE_NOOP("editor::TextDesign", "Width"), 0, 40, 4, "%", nullptr},
          {"position", QT_TRANSLATE_NOOP("editor::TextDesign", "Where"), 0, 2, 1, "", kPositionWords},
          {"opacity", kOpacity, 0, 100, 100, "%", nullptr}}},
        {"shadow",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Shadow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "A shadow moved aside and softened."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"), qRgb(0, 0, 0)}},
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -100, 100, 6, "%", nullptr},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -100, 100, 6, "%", nullptr},
          {"blur", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 100, 6, "%", nullptr},
          {"opacity", kOpacity, 0, 100, 60, "%", nullptr}}},
        {"glow",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Glow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Light around the letters."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"), qRgb(255, 190, 80)}},
         {{"size", QT_TRANSLATE_NOOP("editor::TextDesign", "Size"), 0, 100, 15, "%", nullptr},
          {"strength", QT_TRANSLATE_NOOP("editor::TextDesign", "Strength"), 0, 200, 80, "%", nullptr}}},
        {"inner",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Inner shadow"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "A shadow inside the letters, as if cut in."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Colour"), qRgb(0, 0, 0)}},
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -50, 50, 3, "%", nullptr},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -50, 50, 3, "%", nullptr},
          {"blur", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 50, 5, "%", nullptr},
          {"opacity", kOpacity, 0, 100, 60, "%", nullptr}}},
        {"bevel",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Bevel"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Lit and shaded edges, so the letters look raised."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Light"), qRgb(255, 255, 255)},
          {QT_TRANSLATE_NOOP("editor::TextDesign", "Shade"), qRgb(0, 0, 0)}},
         {{"size", QT_TRANSLATE_NOOP("editor::TextDesign", "Size"), 0, 30, 5, "%", nullptr},
          {"softness", QT_TRANSLATE_NOOP("editor::TextDesign", "Softness"), 0, 30, 2, "%", nullptr},
          {"light", QT_TRANSLATE_NOOP("editor::TextDesign", "Light"), 0, 100, 70, "%", nullptr},
          {"shade", QT_TRANSLATE_NOOP("editor::TextDesign", "Shade"), 0, 100, 50, "%", nullptr}}},
        {"extrude",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Extrude (3D)"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "Depth: solid sides from near to far colour. On a 3D layer the letters become solid."),
         {{QT_TRANSLATE_NOOP("editor::TextDesign", "Near"), qRgb(150, 95, 15)},
          {QT_TRANSLATE_NOOP("editor::TextDesign", "Far"), qRgb(60, 35, 5)}},
         {{"depth", QT_TRANSLATE_NOOP("editor::TextDesign", "Depth"), 0, 200, 20, "%", nullptr},
          {"angle", QT_TRANSLATE_NOOP("editor::TextDesign", "Angle"), -180, 180, 50, "\u00b0", nullptr}}},
        {"warp",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Warp"),
         QT_TRANSLATE_NOOP("editor::TextDesign", "Bends the whole line: arc, wave, bulge and slant."),
         {},
         {{"arc", QT_TRANSLATE_NOOP("editor::TextDesign", "Arc"), -100, 100, 0, "%", nullptr},
          {"wave", QT_TRANSLATE_NOOP("editor::TextDesign", "Wave"), -100, 100, 0, "%", nullptr},
          {"waves", QT_TRANSLATE_NOOP("editor::TextDesign", "Waves"), 0, 10, 1.5, "", nullptr},
          {"shift", QT_TRANSLATE_NOOP("editor::TextDesign", "Wave shift"), -10, 10, 0, "", nullptr},
          {"bulge", QT_TRANSLATE_NOOP("editor::TextDesign", "Bulge"), -100, 100, 0, "%", nullptr},
          {"slant", QT_TRANSLATE_NOOP("editor::TextDesign", "Slant"), -60, 60, 0, "\u00b0", nullptr}}},
        {"letters",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Letters"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "Moves, turns, scales and fades each letter; use i (letter number) in a formula."),
         {},
         {{"dx", QT_TRANSLATE_NOOP("editor::TextDesign", "Across"), -200, 200, 0, "%", nullptr},
          {"dy", QT_TRANSLATE_NOOP("editor::TextDesign", "Down"), -200, 200, 0, "%", nullptr},
          {"rotate", QT_TRANSLATE_NOOP("editor::TextDesign", "Turn"), -360, 360, 0, "\u00b0", nullptr},
          {"scale", QT_TRANSLATE_NOOP("editor::TextDesign", "Scale"), 0, 400, 100, "%", nullptr},
          {"opacity", kOpacity, 0, 100, 100, "%", nullptr}}},
        {"motion",
         QT_TRANSLATE_NOOP("editor::TextDesign", "Motion"),
         QT_TRANSLATE_NOOP("editor::TextDesign",
                           "How the words come in and go out: letter by letter, word by word "
                           "or the whole line, and a slow zoom."),
         {},
         {{"in", QT_TRANSLATE_NOOP("editor::TextDesign", "Comes in"), 0, 9, 3, "", kMotionWords},
          {"out", QT_TRANSLATE_NOOP("editor::TextDesign", "Goes out"), 0, 9, 1, "", kMotionWords},
          {"by", QT_TRANSLATE_NOOP("editor::TextDesign", "By"), 0, 2, 1, "", kByWords},
          {"length", QT_TRANSLATE_NOOP("editor::TextDesign", "Length"), 0.1, 5, 0.6, "s", nullptr},
          {"stagger", QT_TRANSLATE_NOOP("editor::TextDesign", "One after another"), 0, 100, 40, "%", nullptr},
          {"zoom", QT_TRANSLATE_NOOP("editor::TextDesign", "Slow zoom"), -50, 50, 0, "%", nullptr}}},
    };
    return table;
}

// The match is exact, including case. Null means an unknown kind, which callers have to handle.
const KindRow *kindRow(const QString &kind)
{
    for (const KindRow &k : kindTable()) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

const FieldRow *fieldRow(const KindRow &k, const QString &key)
{
    for (const FieldRow &f : k.fields) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

// -- formulas: a checker of the small expression language --

struct FormulaChecker
{
    // The checker reads the text once by recursive descent: expression() covers + and -, term()
    // covers * / %, unary() signs and powers, primary() numbers, names and brackets. Each returns
    // true when its part is well formed, with at just behind it.
    QString text;
    int at = 0;
    QString error;

    void skipSpaces()
    {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
    }
    // Keeps the first message, which comes from the place where reading stopped, and drops later
    // ones. Returning false lets callers write "ok || fail(...)".
    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    // Moves past spaces even when the answer is no. After a yes, at is on the character itself, so
    // callers can step over it with a plain increment.
    bool peek(QChar c)
    {
        skipSpaces();
        return at < text.size() && text.at(at) == c;
    }
    bool take(QChar c)
    {
        if (!peek(c))
            return false;
        ++at;
        return true;
    }
    // Positions are reported from 1: in "2 $" the stray sign has index 2 and is named as 3.
    QString unexpected()
    {
        skipSpaces();
        if (at >= text.size())
            return tr("The formula ends too soon.");
        return tr("Unexpected \"%1\" at %2.").arg(text.at(at)).arg(at + 1);
    }
    bool expression()
    {
        if (!term())
            return false;
        // Any other character ends the loop without an error; whoever called decides whether it
        // may stand there, as a closing bracket may.
        while (peek(QLatin1Char('+')) || peek(QLatin1Char('-'))) {
            ++at;
            if (!term())
                return false;
        }
        return true;
    }
    bool term()
    {
        if (!unary())
            return false;
        while (peek(QLatin1Char('*')) || peek(QLatin1Char('/')) || peek(QLatin1Char('%'))) {
            ++at;
            if (!unary())
                return false;
        }
        return true;
    }
    bool unary()
    {
        // A sign takes in the whole power after it, so "-2^2" is read as -(2^2).
        if (take(QLatin1Char('-')) || take(QLatin1Char('+')))
            return unary();
        if (!primary())
            return false;
        // The exponent goes through unary() again, which allows "2^-1" and groups "2^3^2" from the
        // right as 2^(3^2).
        if (take(QLatin1Char('^')))
            return unary();
        return true;
    }
    bool primary()
    {
        skipSpaces();
        if (at >= text.size())
            return fail(unexpected());
        const QChar c = text.at(at);
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int start = at;
            while (at < text.size() && (text.at(at).isDigit() || text.at(at) == QLatin1Char('.')))
                ++at;
            // An e directly after the digits is read as an exponent, not as a name; "2e" therefore
            // fails as a number.
            if (at < text.size() && (text.at(at) == QLatin1Char('e') || text.at(at) == QLatin1Char('E'))) {
                ++at;
                if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-')))
                    ++at;
                while (at < text.size() && text.at(at).isDigit())
                    ++at;
            }
            bool ok = false;
            text.mid(start, at - start).toDouble(&ok);
            return ok || fail(tr("\"%1\" is not a number.").arg(text.mid(start, at - start)));
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = at;
            while (at < text.size() && (text.at(at).isLetterOrNumber() || text.at(at) == QLatin1Char('_')))
                ++at;
            return name(text.mid(start, at - start));
        }
        if (take(QLatin1Char('('))) {
            if (!expression())
                return false;
            return take(QLatin1Char(')')) || fail(tr("A closing bracket is missing."));
        }
        return fail(unexpected());
    }
    // Judges a word that primary() has just passed. A bracket after it decides between function
    // and variable: "sin" alone is an unknown name, and "pi(2)" an unknown function.
    bool name(const QString &word)
    {
        static const QStringList kVariables = {QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("p"),
                                               QStringLiteral("i"), QStringLiteral("n"), QStringLiteral("pi")};
        struct Function
        {
            const char *name;
            int arguments;
        };
        static const Function kFunctions[] = {{"sin", 1},  {"cos", 1},   {"tan", 1},   {"abs", 1},  {"min", 2},
                                              {"max", 2},  {"clamp", 3}, {"floor", 1}, {"ceil", 1}, {"round", 1},
                                              {"sqrt", 1}, {"pow", 2},   {"rand", 1}};
        if (!peek(QLatin1Char('('))) {
            return kVariables.contains(word) || fail(tr("Unknown name \"%1\".").arg(word));
        }
        // Stays -1 when no function has this name; the listed functions take at least one value.
        int wanted = -1;
        for (const Function &f : kFunctions) {
            if (word == QLatin1String(f.name))
                wanted = f.arguments;
        }
        if (wanted < 0)
            return fail(tr("Unknown function \"%1\".").arg(word));
        take(QLatin1Char('('));
        int count = 0;
        // Empty brackets skip the loop, so "sin()" reaches the count check with 0 and is told that
        // 1 value is needed. "clamp(i, 0, 1)" counts 3 and passes.
        if (!peek(QLatin1Char(')'))) {
            do {
                if (!expression())
                    return false;
                ++count;
            } while (take(QLatin1Char(',')));
        }
        if (!take(QLatin1Char(')')))
            return fail(tr("A closing bracket is missing."));
        if (count != wanted)
            return fail(tr("%1 takes %2 values.").arg(word).arg(wanted));
        return true;
    }
};

// Returns an empty text for a good formula, else the reason, ready to show.
QString checkFormula(const QString &formula)
{
    if (formula.trimmed().isEmpty())
        return tr("The formula is empty.");
    // Checked before parsing, because nested brackets and signs recurse; the length limit also
    // bounds that depth.
    if (formula.size() > TextDesign::kMaxFormulaLength)
        return tr("A formula has at most %1 characters.").arg(TextDesign::kMaxFormulaLength);
    FormulaChecker c;
    c.text = formula;
    // expression() stops at the first character it cannot use, so leftovers have to be looked for
    // here. "2 3" stops at the 3 and gives an error at position 3. When expression() itself fails,
    // the message is already set.
    if (c.expression()) {
        c.skipSpaces();
        if (c.at < formula.size())
            c.fail(c.unexpected());
    }
    return c.error;
}

// Adds the built-in prefix to the id. The name is translated at this point and stored as plain
// text.
TextDesign builtIn(const char *id, const char *name, std::initializer_list<DesignLayer> layers)
{
    TextDesign d;
    d.id = QLatin1String(TextDesign::kBuiltInPrefix) + QLatin1String(id);
    d.name = tr(name);
    d.author = QStringLiteral("JORV");
    d.layers = layers;
    return d;
}

// Starts from the kind's defaults and changes only what is given. The keys must be spelled as in
// the table: operator[] would quietly add an unknown one as an extra value.
DesignLayer layer(const char *kind, std::initializer_list<std::pair<const char *, double>> values = {},
                  std::optional<QColor> color = std::nullopt, std::optional<QColor> color2 = std::nullopt)
{
    DesignLayer l = TextDesign::newLayer(QLatin1String(kind));
    for (const auto &[key, value] : values)
        l.values[QLatin1String(key)].value = value;
    if (color)
        l.color = *color;
    if (color2)
        l.color2 = *color2;
    return l;
}

// Gives the stored number even when the value has a formula; the fallback serves only a missing
// key.
double valueOf(const DesignLayer &l, const char *key, double fallback)
{
    const auto it = l.values.constFind(QLatin1String(key));
    return it == l.values.constEnd() ? fallback : it->value;
}

} // namespace

// Has no failure result: missing fields become empty or keep defaults, and long texts are cut to
// their limits. Callers that need a valid format or version check it first, as open() does.
TextDesign TextDesign::fromJson(const QJsonObject &o)
{
    TextDesign d;
    d.name = o.value(QStringLiteral("name")).toString().left(kMaxNameLength);
    d.author = o.value(QStringLiteral("author")).toString().left(kMaxNameLength);
    d.font = o.value(QStringLiteral("font")).toString().left(kMaxNameLength);
    for (const QJsonValue &entry : o.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject lo = entry.toObject();
        const QString kind = lo.value(QStringLiteral("kind")).toString();
        // Unknown kinds are skipped without counting towards the limit, so layers known here can
        // still follow them.
        if (!kindRow(kind) || d.layers.size() >= kMaxLayers)
            continue;
        // Beginning with the defaults means a key the JSON lacks keeps its table value.
        DesignLayer l = newLayer(kind);
        // Missing means on, because toJson() writes this key only for a layer that is off.
        l.on = lo.value(QStringLiteral("on")).toBool(true);
        if (lo.contains(QStringLiteral("c")))
            l.color = QColor(lo.value(QStringLiteral("c")).toString());
        if (lo.contains(QStringLiteral("c2")))
            l.color2 = QColor(lo.value(QStringLiteral("c2")).toString());
        const QJsonObject values = lo.value(QStringLiteral("v")).toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Keys the kind does not have are dropped, so a layer read here holds exactly the keys
            // of its table row.
            if (!l.values.contains(it.key()))
                continue;
            DesignValue v;
            // A value is either a plain number or an object with formula and number, such as {"f":
            // "20*sin(t)", "v": 5}. The formula is cut to length here but not checked;
            // formulaError() does that.
            if (it->isObject()) {
                v.formula = it->toObject().value(QStringLiteral("f")).toString().left(kMaxFormulaLength);
                v.value = it->toObject().value(QStringLiteral("v")).toDouble();
            } else {
                v.value = it->toDouble();
            }
            // Keeps infinity and NaN out of the sizes and positions later computed from the value.
            if (!std::isfinite(v.value))
                v.value = 0.0;
            l.values.insert(it.key(), v);
        }
        d.layers.append(l);
    }
    return d;
}

// Writes the form fromJson() reads, leaving out what it would assume anyway: a layer being on, an
// empty author or font. The id is not written either, so a design read back has to be given one by
// its holder.
QJsonObject TextDesign::toJson(const TextDesign &design)
{
    QJsonArray layers;
    for (const DesignLayer &l : design.layers) {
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
        // HexArgb keeps the alpha, as in "#80ff0000" for a half-transparent red; the shorter form
        // would lose it.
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

QByteArray TextDesign::toBytes(const TextDesign &design)
{
    // Format and version go into the same object as the design, under keys toJson() does not use,
    // and before sealing, so that open() finds them in the unpacked root.
    QJsonObject root = toJson(design);
    root.insert(QStringLiteral("format"), QLatin1String(PackContainer::kTextDesignFormat));
    root.insert(QStringLiteral("version"), kVersion);
    return sealPack(root);
}

// Fills *design only on success, so a caller's design survives a failed open. The id is left for
// the caller to set.
bool TextDesign::open(const QByteArray &bytes, TextDesign *design, QString *why)
{
    QJsonObject root;
    // The unpacking gets no place for its own reason; a damaged pack and a pack of another format
    // share the one message below.
    if (!openPack(bytes, &root, nullptr)
        || root.value(QStringLiteral("format")).toString() != QLatin1String(PackContainer::kTextDesignFormat)) {
        if (why)
            *why = tr("This is not an JORV text design (.jvbps), or it was changed after it was saved.");
        return false;
    }
    // A missing version counts as the current one. Older versions go through the same reading, and
    // only a higher number is refused.
    if (root.value(QStringLiteral("version")).toInt(kVersion) > kVersion) {
        if (why)
            *why = tr("This text design was made by a newer JORV Editor; update the editor to open it.");
        return false;
    }
    TextDesign read = fromJson(root);
    // A nameless design would show as a blank entry in a list, so it gets a general name.
    if (read.name.isEmpty())
        read.name = tr("Text design");
    *design = read;
    return true;
}

bool TextDesign::load(const QString &path, TextDesign *design, QString *why)
{
    QFile f(path);
    // isFile() turns away folders and missing paths, and the size is checked before anything is
    // read.
    if (!QFileInfo(path).isFile() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    // Reading is capped at one byte over the limit, so a file that grows after the size check
    // still cannot fill the memory.
    return open(f.read(kMaxFileBytes + 1), design, why);
}

bool TextDesign::write(const TextDesign &design, const QString &path, QString *why)
{
    const QByteArray bytes = toBytes(design);
    // QSaveFile writes to a temporary file and replaces the target in commit(). The order of the
    // conditions matters: after a short write commit() is not reached, and the file already at
    // path stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = tr("The file could not be written: %1").arg(f.errorString());
        return false;
    }
    return true;
}

// Names are translated on the first call and then kept, so a translator has to be installed before
// it. The layers name only what differs from the table: {"in", 5} makes the words pop in and
// leaves the other motion values at their defaults.
QList<TextDesign> TextDesign::builtIns()
{
    // Made once: the list is read on every fill of the look list.
    static const QList<TextDesign> kept = {
        builtIn("design-00", QT_TRANSLATE_NOOP("editor::TextDesign", "Gold"),
                {layer("shadow"), layer("gradient"), layer("stroke", {{"width", 2}}, QColor(90, 50, 0)),
                 layer("motion")}),
        builtIn("design-01", QT_TRANSLATE_NOOP("editor::TextDesign", "Outline"),
                {layer("stroke", {{"width", 6}, {"position", 0}}, QColor(255, 255, 255)),
                 layer("fill", {{"opacity", 0}}), layer("motion", {{"in", 2}})}),
        builtIn("design-02", QT_TRANSLATE_NOOP("editor::TextDesign", "Neon"),
                {layer("glow", {{"size", 25}, {"strength", 140}}, QColor(255, 40, 200)),
                 layer("fill", {}, QColor(255, 220, 250)), layer("motion", {{"in", 1}})}),
        builtIn("design-03", QT_TRANSLATE_NOOP("editor::TextDesign", "Poster"),
                {layer("extrude"), layer("fill", {}, QColor(255, 200, 40)), layer("stroke", {{"width", 3}}),
                 layer("motion", {{"in", 5}})}),
        builtIn("design-04", QT_TRANSLATE_NOOP("editor::TextDesign", "Chrome"),
                {layer("shadow", {{"opacity", 40}}),
                 layer("gradient", {{"angle", 90}}, QColor(250, 250, 255), QColor(90, 100, 120)), layer("bevel"),
                 layer("motion", {{"in", 8}})}),
        builtIn("design-05", QT_TRANSLATE_NOOP("editor::TextDesign", "Wave"),
                {layer("fill", {}, QColor(120, 220, 255)), layer("warp", {{"wave", 30}}),
                 layer("motion", {{"in", 3}, {"by", 0}})}),
    };
    return kept;
}

// Has to name an entry of builtIns(); removing or renaming that one means changing this too.
QString TextDesign::defaultId()
{
    return QLatin1String(kBuiltInPrefix) + QStringLiteral("design-00");
}

QString TextDesign::defaultText()
{
    return QStringLiteral("\u054f\u0565\u0584\u057d\u057f");
}

// Draws a still approximation of the design at one moment. Words become one outline path, scaled
// to the picture, and the layers are painted over it in list order. Formulas, blur and per-letter
// movement play no part.
QImage TextDesign::preview(const TextDesign &design, const QSize &size, const QString &words, double seconds)
{
    // At least one pixel each way, since a painter cannot work on an image without size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // This size only sets the outline's starting scale; the fit below decides how large the words
    // end up.
    const QFont font = designFont(design.font, size.height() * 0.5, 700);
    QPainterPath path;
    path.addText(0, 0, font, words);
    // Empty words or spaces alone have no outline. Leaving here returns a transparent image and
    // avoids dividing by zero below.
    const QRectF box = path.boundingRect();
    if (box.isEmpty())
        return image;
    // Fit the words into 90 % of the picture.
    const double scale = std::min(size.width() * 0.9 / box.width(), size.height() * 0.9 / box.height());
    // The steps act on the path in reverse order: its centre moves to the origin, it is scaled,
    // then moved to the middle of the picture. For a 200 by 100 picture and a box of 360 by 60,
    // the scale is the smaller of 180/360 and 90/60, so 0.5.
    QTransform fit;
    fit.translate(size.width() / 2.0, size.height() / 2.0);
    fit.scale(scale, scale);
    fit.translate(-box.center().x(), -box.center().y());
    path = fit.map(path);
    // One percent of the picture's height, the measure for widths and offsets below, so a design
    // looks alike at different sizes.
    const double unit = size.height() / 100.0;
    // Words still coming in at this moment are drawn fainter.
    double shown = 1.0;
    // Every entrance is shown as a fade: 0.3 s into a length of 0.6 s gives 0.5. The length is
    // held at 0.1 or more to avoid dividing by zero, and with several motion layers the last one
    // that comes in decides.
    for (const DesignLayer &l : design.layers) {
        if (l.on && l.kind == QLatin1String("motion") && valueOf(l, "in", 0) > 0)
            shown = std::clamp(seconds / std::max(0.1, valueOf(l, "length", 0.6)), 0.0, 1.0);
    }
    p.setOpacity(shown);
    bool painted = false;
    // The first layer lies at the back. Kinds without a branch here, such as bevel or warp, leave
    // no mark on the preview.
    for (const DesignLayer &l : design.layers) {
        if (!l.on)
            continue;
        const double opacity = valueOf(l, "opacity", 100) / 100.0;
        if (l.kind == QLatin1String("fill")) {
            QColor c = l.color;
            // The colour's own alpha and the layer's opacity multiply: half of each leaves a
            // quarter.
            c.setAlphaF(c.alphaF() * std::clamp(opacity, 0.0, 1.0));
            p.fillPath(path, c);
            // Set even at opacity 0, so a design that hides its fill on purpose, like Outline,
            // does not get the white fallback at the end.
            painted = true;
        } else if (l.kind == QLatin1String("gradient")) {
            const double a = valueOf(l, "angle", 90) * M_PI / 180.0;
            const QPointF c = path.boundingRect().center();
            // y grows downwards, so at 90 degrees the first colour is at the top and the second at
            // the bottom; at 0 they run from left to right.
            const QPointF d(std::cos(a) * size.height() / 2.0, std::sin(a) * size.height() / 2.0);
            QLinearGradient g(c - d, c + d);
            g.setColorAt(0, l.color);
            g.setColorAt(1, l.color2);
            p.save();
            // setOpacity() replaces the painter's value rather than multiplying it, so the fade
            // has to be included again. The save and restore keep this opacity from the layers
            // that follow.
            p.setOpacity(shown * std::clamp(opacity, 0.0, 1.0));
            p.fillPath(path, g);
            p.restore();
            painted = true;
        } else if (l.kind == QLatin1String("stroke") || l.kind == QLatin1String("glow")) {
            const bool glow = l.kind == QLatin1String("glow");
            QColor c = l.color;
            // A glow is a faint wide line here: the default strength of 80 gives an alpha of 0.2,
            // and the table's maximum of 200 gives 0.5.
            c.setAlphaF(glow ? std::clamp(valueOf(l, "strength", 80) / 400.0, 0.0, 1.0)
                             : std::clamp(opacity, 0.0, 1.0));
            const double width = (glow ? valueOf(l, "size", 15) : valueOf(l, "width", 4)) * unit * 0.5;
            p.strokePath(path, QPen(c, std::max(0.5, width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else if (l.kind == QLatin1String("shadow") || l.kind == QLatin1String("extrude")) {
            const bool shadow = l.kind == QLatin1String("shadow");
            QColor c = l.color;
            if (shadow)
                c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
            // At a height of 100 pixels a shadow offset of 6 moves the copy by 3 pixels. An
            // extrude is a single copy moved down and to the right, 4 pixels each way for a depth
            // of 20.
            const QPointF offset = shadow ? QPointF(valueOf(l, "dx", 6), valueOf(l, "dy", 6)) * unit * 0.5
                                          : QPointF(1, 1) * valueOf(l, "depth", 20) * unit * 0.2;
            p.fillPath(path.translated(offset), c);
        }
    }
    // A design of effects only still shows its words.
    if (!painted)
        p.fillPath(path, QColor(255, 255, 255));
    return image;
}

QStringList TextDesign::layerKinds()
{
    QStringList out;
    for (const KindRow &k : kindTable())
        out.append(QLatin1String(k.kind));
    return out;
}

// An unknown kind comes back as its raw key, so there is still something to show.
QString TextDesign::layerKindName(const QString &kind)
{
    const KindRow *k = kindRow(kind);
    return k ? tr(k->name) : kind;
}

QString TextDesign::layerKindHint(const QString &kind)
{
    const KindRow *k = kindRow(kind);
    return k ? tr(k->hint) : QString();
}

// Options here are the colours of a kind: one for "fill", two for "gradient", none for "warp" or
// an unknown kind. Index 0 belongs to color and index 1 to color2.
int TextDesign::layerOptionCount(const QString &kind)
{
    const KindRow *k = kindRow(kind);
    return k ? int(k->colors.size()) : 0;
}

QString TextDesign::layerOptionName(const QString &kind, int i)
{
    const KindRow *k = kindRow(kind);
    // An index out of range gives an empty text, so callers may ask for a second colour without
    // counting first.
    if (!k || i < 0 || i >= int(k->colors.size()))
        return {};
    return tr(k->colors[i].name);
}

// Gives the settings in table order with their ranges and defaults, translated on each call so
// they follow a change of language. An unknown kind gives an empty list.
QList<DesignField> TextDesign::choices(const QString &kind)
{
    QList<DesignField> out;
    const KindRow *k = kindRow(kind);
    if (!k)
        return out;
    for (const FieldRow &f : k->fields) {
        DesignField field{QLatin1String(f.key),        tr(f.label), f.minimum, f.maximum, f.value,
                          QString::fromUtf8(f.suffix), {}};
        // Number fields have no word list, and a word list ends at its nullptr; the condition
        // covers both.
        for (const char *const *w = f.words; w && *w; ++w)
            field.words.append(tr(*w));
        out.append(field);
    }
    return out;
}

// Gives a layer that is on and has every value of its kind at the default. For an unknown kind
// only the key and the switch are set, so callers check the kind first if that matters, as
// fromJson() does.
DesignLayer TextDesign::newLayer(const QString &kind)
{
    DesignLayer l;
    l.kind = kind;
    l.on = true;
    if (const KindRow *k = kindRow(kind)) {
        if (k->colors.size() > 0)
            l.color = QColor::fromRgb(k->colors[0].value);
        if (k->colors.size() > 1)
            l.color2 = QColor::fromRgb(k->colors[1].value);
        for (const FieldRow &f : k->fields)
            l.values.insert(QLatin1String(f.key), DesignValue{f.value, QString()});
    }
    return l;
}

// Returns an empty text for a good formula. Verdicts are cached by the exact text, spaces
// included, and are translated when first made.
QString TextDesign::formulaError(const QString &formula)
{
    static QMutex mutex;
    static QHash<QString, QString> verdicts;
    {
        QMutexLocker lock(&mutex);
        const auto it = verdicts.constFind(formula);
        if (it != verdicts.constEnd())
            return *it;
    }
    // Checked outside the lock, so a long formula does not hold up other threads. Two of them may
    // check the same text at once; both get the same verdict, and the second insert just replaces
    // the first.
    const QString verdict = checkFormula(formula);
    QMutexLocker lock(&mutex);
    // A bounded cache: formulas are typed one character at a time.
    if (verdicts.size() > 4096)
        verdicts.clear();
    verdicts.insert(formula, verdict);
    return verdict;
}

QString TextDesign::formulaHelp()
{
    // The names and functions listed here are kept in step by hand with the tables in
    // FormulaChecker::name().
    return tr("A formula instead of a number. t: seconds, f: frame, p: progress 0 to 1, i: letter number, n: letters. "
              "+ - * / % ^ and sin cos tan abs min max clamp floor ceil round sqrt pow rand(seed), pi. "
              "Example: 20*sin(t*4 + i*0.6)");
}

} // namespace editor
