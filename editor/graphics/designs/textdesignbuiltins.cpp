// The table the built-in text design files are written from.
#include "editor/graphics/designs/textdesign.h"

#include <initializer_list>

namespace editor {

namespace {

// A given value: a plain number, or a formula stored with its sample value.
struct Given
{
    // Plain numbers arrive here, whole literals included, because 14 converts to double. A zero
    // has to be written 0.0: the literal 0 also converts to a null `const char *`, which makes the
    // choice between the two constructors ambiguous and stops the build. That is why entries such
    // as {"blur", 0.0} and {"position", 0.0} look unlike their neighbours.
    Given(const char *k, double v)
        : key(k),
          number(v)
    {
    }
    // A string as the second item selects this constructor, so {"shift", "t*0.8"} becomes a
    // formula and {"depth", 14} a number without further marking in the table. Neither constructor
    // may be made explicit, since the table's nested braces rely on the implicit conversion.
    Given(const char *k, const char *f)
        : key(k),
          formula(f)
    {
    }
    // A bare pointer, not a copy: the text must live until makeLayer has stored it, as the
    // literals in the table do.
    const char *key;
    // Read by makeLayer only while formula is null.
    double number = 0.0;
    // Null marks a plain number. makeLayer tests the pointer and not the text, so even an empty
    // string would be handled as a formula.
    const char *formula = nullptr;
};

// A default-made QColor is invalid, which makeLayer takes as "keep the kind's own colour". That
// differs from a transparent one: rgb(0, 0, 0, 0), the second colour of Long shadow, is valid and
// does replace the default.
const QColor kNone;

// Channels run from 0 to 255, and a missing alpha means opaque. QColor answers a channel outside
// that range with an invalid colour, so a slip such as rgb(256, 0, 0) raises no error: makeLayer
// would treat it like kNone and keep the default.
QColor rgb(int r, int g, int b, int a = 255)
{
    return QColor(r, g, b, a);
}

// Builds a layer from the catalogue defaults and then lays the given colours and values on top.
// What is not given stays as the catalogue has it: makeLayer("shadow", kNone, kNone) is all
// defaults and follows later changes to the catalogue, while {"opacity", 45} pins that one
// setting.
TextDesign::Layer makeLayer(const char *kind, const QColor &colour, const QColor &colour2,
                            std::initializer_list<Given> values = {})
{
    // The kind must be one from layerCatalogue(), where the defaults come from. fromJson() is
    // declared to drop layers of unknown kinds, so a misspelt one would be gone once the written
    // file is read back.
    TextDesign::Layer l = TextDesign::readLayers(QLatin1String(kind));
    // The two colours are tested apart, so a stroke can set its first colour and pass kNone for
    // the second.
    if (colour.isValid())
        l.color = colour;
    if (colour2.isValid())
        l.color2 = colour2;
    // Runs after the defaults are in place, because it overwrites them. Values apply in the order
    // listed, so a key given twice ends with the later value.
    for (const Given &g : values) {
        // operator[] replaces the default under that key or adds a new entry, so a misspelt key
        // leaves the default in force beside a stray value. A formula is stored with a number too,
        // worked out at formulaField's sample variables: with t 2, Wave's "t*0.8" gets 1.6; with p
        // 0.5, i 0 and n 6, Cinema spread's "(i-(n-1)/2)*30*(1-p)" gets -2.5*30*0.5 = -37.5. A
        // plain number is told apart by its empty formula text.
        l.values[QLatin1String(g.key)] =
            g.formula ? TextDesign::formulaField(g.formula) : TextDesign::FieldValue{g.number, QString()};
    }
    return l;
}

// Names are source texts, translated when the files are read back.
TextDesign makeDesign(const char *name, std::initializer_list<TextDesign::Layer> layers)
{
    // The font stays empty, and so does the id until builtInTable() sets it, since it depends on
    // the design's place in the list.
    TextDesign d;
    // QT_TRANSLATE_NOOP returns each literal unchanged and only marks it for the translation
    // tools. Its context, "editor::TextDesign", has to match the one used in the later lookup, or
    // the translation is not found. fromLatin1 reads each byte as one character, so names must
    // stay within Latin-1.
    d.name = QString::fromLatin1(name);
    d.author = QStringLiteral("Quennic");
    // The order of the list becomes the order of the stack, so moving a makeLayer call changes the
    // design. A kind may occur more than once: Glitch has two shadows and Double outline two
    // strokes, each with its own values. Keep within kMaxLayers, as reading drops the layers
    // beyond it.
    d.layers = layers;
    return d;
}

} // namespace

// Lists the designs, numbers them by position, then puts the plain Text design in front. The
// flickering formulas share a pattern: floor(t*12) keeps its value until t has moved on by up to
// 1/12, so rand() of it holds still and then jumps. In Neon flicker, round(rand(...)*0.7+0.3) is 0
// for a random number below about 0.286 and 1 otherwise, giving a strength of 30 or 100. The
// fill's opacity uses the same seed and so dips to 60 in the same steps.
QList<TextDesign> TextDesign::builtInTable()
{
    // Spin in staggers its letters by clamp(t*3-i*0.15,0,1): letter 0 runs from t 0 to 1/3, letter
    // 2 from 0.1 to about 0.43, while rotate goes from -180 to 0 and scale from 40 to 100. Glitch
    // adds 7 or 3 to its seeds, since equal seeds would make its layers jump alike. In Cinema
    // spread, letter 0 of 5 starts at (0-2)*30 = -60 and reaches 0 at p 1, while the middle letter
    // stays put.
    QList<TextDesign> table = {
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Gold bar"),
                   {makeLayer("extrude", rgb(150, 95, 15), rgb(70, 40, 5), {{"depth", 14}, {"angle", 60}}),
                    makeLayer("gradient", rgb(255, 236, 150), rgb(160, 105, 20)),
                    makeLayer("bevel", kNone, kNone, {{"size", 4}, {"softness", 1}, {"light", 70}, {"shade", 45}}),
                    makeLayer("stroke", rgb(90, 55, 10), kNone, {{"width", 1.2}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Chrome"),
                   {makeLayer("shadow", kNone, kNone, {{"opacity", 45}}),
                    makeLayer("gradient", rgb(250, 250, 255), rgb(90, 100, 120), {{"angle", 90}}),
                    makeLayer("bevel", kNone, kNone, {{"size", 6}, {"light", 90}}),
                    makeLayer("stroke", rgb(40, 44, 52), kNone, {{"width", 1.5}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Neon pink"),
                   {makeLayer("glow", rgb(255, 40, 200), kNone, {{"size", 25}, {"strength", 140}}),
                    makeLayer("stroke", rgb(255, 90, 220), kNone, {{"width", 3}, {"position", 1}}),
                    makeLayer("fill", rgb(255, 225, 250), kNone)}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Neon flicker"),
                   {makeLayer("glow", rgb(0, 230, 255), kNone,
                              {{"size", 20}, {"strength", "30+70*round(rand(floor(t*12))*0.7+0.3)"}}),
                    makeLayer("stroke", rgb(60, 240, 255), kNone, {{"width", 3}, {"position", 1}}),
                    makeLayer("fill", rgb(230, 255, 255), kNone,
                              {{"opacity", "60+40*round(rand(floor(t*12))*0.7+0.3)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Fire"),
                   {makeLayer("glow", rgb(255, 90, 0), kNone, {{"size", "18+4*sin(t*9)"}, {"strength", 120}}),
                    makeLayer("gradient", rgb(255, 240, 120), rgb(230, 40, 0), {{"angle", 90}}),
                    makeLayer("letters", kNone, kNone, {{"dy", "-3*abs(sin(t*7+i))"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Ice"),
                   {makeLayer("glow", rgb(150, 220, 255), kNone, {{"size", 12}, {"strength", 60}}),
                    makeLayer("gradient", rgb(255, 255, 255), rgb(120, 190, 240), {{"angle", 100}}),
                    makeLayer("stroke", rgb(40, 90, 150), kNone, {{"width", 2}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Comic pop"),
                   {makeLayer("shadow", rgb(0, 0, 0), kNone, {{"dx", 8}, {"dy", 8}, {"blur", 0.0}, {"opacity", 100}}),
                    makeLayer("stroke", rgb(0, 0, 0), kNone, {{"width", 8}, {"position", 1}}),
                    makeLayer("fill", rgb(255, 220, 0), kNone),
                    makeLayer("motion", kNone, kNone, {{"in", 5}, {"by", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Retro 80s"),
                   {makeLayer("extrude", rgb(255, 0, 150), rgb(60, 0, 90), {{"depth", 25}, {"angle", 45}}),
                    makeLayer("gradient", rgb(255, 255, 120), rgb(255, 60, 160), {{"angle", 90}}),
                    makeLayer("stroke", rgb(255, 255, 255), kNone, {{"width", 1.5}, {"position", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Long shadow"),
                   {makeLayer("extrude", rgb(0, 0, 0, 150), rgb(0, 0, 0, 0), {{"depth", 120}, {"angle", 45}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone)}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Wave"),
                   {makeLayer("warp", kNone, kNone, {{"wave", 25}, {"waves", 1.5}, {"shift", "t*0.8"}}),
                    makeLayer("shadow", kNone, kNone), makeLayer("fill", rgb(120, 220, 255), kNone)}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Typewriter"),
                   {makeLayer("fill", rgb(240, 240, 230), kNone),
                    makeLayer("shadow", kNone, kNone, {{"dx", 2}, {"dy", 2}, {"blur", 2}}),
                    makeLayer("motion", kNone, kNone, {{"in", 2}, {"by", 0.0}, {"stagger", 60}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Pop in"),
                   {makeLayer("shadow", kNone, kNone), makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("stroke", rgb(230, 60, 90), kNone, {{"width", 4}, {"position", 1}}),
                    makeLayer("motion", kNone, kNone, {{"in", 5}, {"by", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Spin in"),
                   {makeLayer("shadow", kNone, kNone), makeLayer("gradient", rgb(255, 215, 100), rgb(200, 120, 20)),
                    makeLayer("letters", kNone, kNone,
                              {{"rotate", "-180*(1-clamp(t*3-i*0.15,0,1))"},
                               {"opacity", "100*clamp(t*3-i*0.15,0,1)"},
                               {"scale", "40+60*clamp(t*3-i*0.15,0,1)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Drop in"),
                   {makeLayer("shadow", kNone, kNone, {{"dy", 10}, {"blur", 12}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("motion", kNone, kNone, {{"in", 4}, {"by", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Glitch"),
                   {makeLayer("shadow", rgb(255, 0, 60), kNone,
                              {{"dx", "-3-6*round(rand(floor(t*15)))"}, {"dy", 0.0}, {"blur", 0.0}, {"opacity", 85}}),
                    makeLayer("shadow", rgb(0, 230, 255), kNone,
                              {{"dx", "3+6*round(rand(floor(t*15)+7))"}, {"dy", 0.0}, {"blur", 0.0}, {"opacity", 85}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("letters", kNone, kNone,
                              {{"dx", "10*(rand(i+floor(t*15)*31)-0.5)*round(rand(floor(t*15)+3))"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Arc banner"),
                   {makeLayer("warp", kNone, kNone, {{"arc", 35}}), makeLayer("shadow", kNone, kNone),
                    makeLayer("gradient", rgb(255, 250, 230), rgb(240, 190, 90)),
                    makeLayer("stroke", rgb(120, 40, 10), kNone, {{"width", 3}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Flag wave"),
                   {makeLayer("warp", kNone, kNone, {{"wave", 10}, {"waves", 1.5}, {"shift", "t*0.6"}}),
                    makeLayer("shadow", kNone, kNone), makeLayer("gradient", rgb(80, 160, 255), rgb(20, 50, 160)),
                    makeLayer("stroke", rgb(255, 255, 255), kNone, {{"width", 2}, {"position", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Bulge"),
                   {makeLayer("warp", kNone, kNone, {{"bulge", 40}}), makeLayer("shadow", kNone, kNone),
                    makeLayer("gradient", rgb(255, 160, 60), rgb(220, 40, 60))}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Speed"),
                   {makeLayer("warp", kNone, kNone, {{"slant", 18}}),
                    makeLayer("shadow", rgb(0, 120, 255), kNone,
                              {{"dx", -20}, {"dy", 0.0}, {"blur", 20}, {"opacity", 70}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("motion", kNone, kNone, {{"in", 6}, {"by", 2}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Outline"),
                   {makeLayer("stroke", rgb(255, 255, 255), kNone, {{"width", 5}, {"position", 0.0}}),
                    makeLayer("fill", kNone, kNone, {{"opacity", 0.0}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Double outline"),
                   {makeLayer("stroke", rgb(0, 0, 0), kNone, {{"width", 14}, {"position", 1}}),
                    makeLayer("stroke", rgb(255, 210, 0), kNone, {{"width", 7}, {"position", 1}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone)}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Stone"),
                   {makeLayer("shadow", kNone, kNone, {{"opacity", 70}}),
                    makeLayer("gradient", rgb(170, 165, 155), rgb(100, 95, 90)),
                    makeLayer("inner", kNone, kNone, {{"opacity", 50}}),
                    makeLayer("bevel", kNone, kNone, {{"size", 6}, {"softness", 4}, {"light", 40}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Glass"),
                   {makeLayer("fill", rgb(220, 240, 255, 90), kNone),
                    makeLayer("stroke", rgb(255, 255, 255, 200), kNone, {{"width", 2}, {"position", 2}}),
                    makeLayer("bevel", kNone, kNone, {{"size", 8}, {"light", 90}, {"shade", 20}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Candy"),
                   {makeLayer("shadow", rgb(120, 0, 60), kNone, {{"opacity", 50}}),
                    makeLayer("gradient", rgb(255, 170, 220), rgb(255, 60, 140)),
                    makeLayer("stroke", rgb(255, 255, 255), kNone, {{"width", 5}, {"position", 1}}),
                    makeLayer("bevel", kNone, kNone, {{"size", 7}, {"softness", 5}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Deep gold 3D"),
                   {makeLayer("extrude", rgb(150, 95, 15), rgb(60, 35, 5), {{"depth", 60}, {"angle", 50}}),
                    makeLayer("gradient", rgb(255, 240, 160), rgb(190, 120, 20)),
                    makeLayer("bevel", kNone, kNone, {{"size", 5}, {"light", 80}}),
                    makeLayer("stroke", rgb(100, 60, 10), kNone, {{"width", 1}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Breathing glow"),
                   {makeLayer("glow", rgb(120, 200, 255), kNone,
                              {{"size", "15+10*sin(t*3)"}, {"strength", "80+40*sin(t*3)"}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone)}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Sunset"),
                   {makeLayer("glow", rgb(255, 120, 60), kNone, {{"size", 12}, {"strength", 50}}),
                    makeLayer("gradient", rgb(255, 210, 90), rgb(220, 50, 110), {{"angle", 90}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Clean broadcast"),
                   {makeLayer("shadow", kNone, kNone, {{"dx", 0.0}, {"dy", 3}, {"blur", 8}, {"opacity", 45}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("motion", kNone, kNone, {{"in", 1}, {"by", 2}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Cinema spread"),
                   {makeLayer("glow", rgb(255, 230, 180), kNone, {{"size", 10}, {"strength", 40}}),
                    makeLayer("gradient", rgb(255, 255, 255), rgb(200, 190, 170)),
                    makeLayer("letters", kNone, kNone,
                              {{"dx", "(i-(n-1)/2)*30*(1-p)"}, {"opacity", "100*clamp(p*3,0,1)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Shake"),
                   {makeLayer("shadow", kNone, kNone), makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("letters", kNone, kNone,
                              {{"dx", "4*(rand(i+floor(t*20))-0.5)"}, {"dy", "4*(rand(i*7+floor(t*20))-0.5)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Rise up"),
                   {makeLayer("shadow", kNone, kNone), makeLayer("fill", rgb(255, 255, 255), kNone),
                    makeLayer("motion", kNone, kNone, {{"in", 3}, {"by", 0.0}, {"stagger", 40}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Swing"),
                   {makeLayer("fill", rgb(255, 230, 120), kNone),
                    makeLayer("stroke", rgb(60, 30, 0), kNone, {{"width", 3}, {"position", 1}}),
                    makeLayer("letters", kNone, kNone, {{"rotate", "12*sin(t*4+i*0.7)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Scale wave"),
                   {makeLayer("shadow", kNone, kNone), makeLayer("fill", rgb(160, 255, 200), kNone),
                    makeLayer("letters", kNone, kNone, {{"scale", "100+25*sin(t*5-i*0.8)"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Metal plate"),
                   {makeLayer("shadow", kNone, kNone, {{"opacity", 50}}),
                    makeLayer("gradient", rgb(220, 225, 230), rgb(110, 115, 125), {{"angle", 80}}),
                    makeLayer("bevel", kNone, kNone, {{"size", 4}, {"softness", 1}, {"light", 85}}),
                    makeLayer("stroke", rgb(50, 55, 60), kNone, {{"width", 2}, {"position", 1}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Toxic"),
                   {makeLayer("glow", rgb(120, 255, 0), kNone, {{"size", 22}, {"strength", 120}}),
                    makeLayer("fill", rgb(200, 255, 80), kNone),
                    makeLayer("inner", rgb(30, 90, 0), kNone, {{"opacity", 70}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Ruby 3D"),
                   {makeLayer("extrude", rgb(140, 0, 30), rgb(50, 0, 10), {{"depth", 40}, {"angle", 50}}),
                    makeLayer("gradient", rgb(255, 90, 120), rgb(170, 0, 40)),
                    makeLayer("bevel", kNone, kNone, {{"size", 5}, {"light", 80}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Emerald 3D"),
                   {makeLayer("extrude", rgb(0, 110, 60), rgb(0, 40, 20), {{"depth", 40}, {"angle", 50}}),
                    makeLayer("gradient", rgb(120, 255, 180), rgb(0, 140, 80)),
                    makeLayer("bevel", kNone, kNone, {{"size", 5}, {"light", 80}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Felt pen"),
                   {makeLayer("warp", kNone, kNone, {{"slant", -4}}), makeLayer("fill", rgb(30, 60, 200), kNone),
                    makeLayer("letters", kNone, kNone, {{"rotate", "(rand(i*5)-0.5)*8"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Stamp"),
                   {makeLayer("warp", kNone, kNone, {{"slant", -6}}), makeLayer("fill", rgb(200, 20, 30, 50), kNone),
                    makeLayer("stroke", rgb(200, 20, 30), kNone, {{"width", 3}, {"position", 2}}),
                    makeLayer("letters", kNone, kNone, {{"rotate", "(rand(i*3)-0.5)*6"}})}),
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Hologram"),
                   {makeLayer("glow", rgb(0, 255, 220), kNone, {{"size", 14}, {"strength", 70}}),
                    makeLayer("fill", rgb(160, 255, 240, 170), kNone, {{"opacity", "70+30*sin(t*20)"}}),
                    makeLayer("letters", kNone, kNone, {{"dx", "2*sin(t*30+i)"}})}),
    };
    // Ids follow position: Gold bar at k 0 becomes design-01 and Hologram, the last, design-40. A
    // design inserted or removed in the middle would shift the ids after it, and an id kept
    // elsewhere would then name a different design, so new ones belong at the end. Padding to two
    // digits keeps text order equal to table order up to 99. kBuiltInPrefix is not part of the id
    // set here.
    for (int k = 0; k < table.size(); ++k)
        table[k].id = QStringLiteral("design-%1").arg(k + 1, 2, 10, QLatin1Char('0'));
    // Kept out of the list above so that it takes no number there. Its motion layer gets no values
    // and so holds the catalogue defaults alone.
    TextDesign text =
        makeDesign(QT_TRANSLATE_NOOP("editor::TextDesign", "Text"),
                   {makeLayer("shadow", rgb(0, 0, 0), kNone, {{"dx", 0.0}, {"dy", 4}, {"blur", 10}, {"opacity", 55}}),
                    makeLayer("fill", rgb(255, 255, 255), kNone), makeLayer("motion", kNone, kNone)});
    // The number 00 is free because the loop counts from 1, and it sorts before design-01,
    // matching the place at the front.
    text.id = QStringLiteral("design-00");
    // Has to come after the numbering loop. Prepended earlier, Text would sit at k 0, be given
    // design-01 and push the other designs on by one.
    table.prepend(text);
    return table;
}

} // namespace editor
