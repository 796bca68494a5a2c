/*
 * Builds the built-in list of scene presets as plain data: words, palette colours, and camera,
 * fade and element settings held as JSON. SceneDesign::presets makes the list on its first call
 * and hands out that same list from then on. makeScenePresets fills it with five layered title
 * scenes, the last of them altered after it is built, then appends twelve kinetic scenes. Each
 * family has one builder function that sets the shared values and puts a background element first,
 * so presets differ mainly by the arguments and elements passed in. No formula is evaluated here;
 * formulas are stored as text.
 */
#include "editor/graphics/scenes/scenepresets.h"

#include <QCoreApplication>

#include <cmath>

namespace editor {

namespace {

// Reads the bytes as Latin-1, so keys, ids and words passed here must stay within that set; other
// characters in a UTF-8 literal would come out garbled.
QString k(const char *key)
{
    return QString::fromLatin1(key);
}

// Inserting an existing key replaces its value, so of two equal keys the later one wins. Numbers
// and strings can be mixed, since each entry converts to a QJsonValue.
QJsonObject members(std::initializer_list<std::pair<const char *, QJsonValue>> list)
{
    QJsonObject o;
    for (const auto &m : list)
        o.insert(k(m.first), m.second);
    return o;
}

// Drops the fraction towards zero, so scaled counts stay whole and never round up: 46 * 0.45 =
// 20.7 gives 20. The value must fit an int, as the conversion is undefined beyond that range.
int truncated(double v)
{
    return int(std::trunc(v));
}

} // namespace

QJsonObject sceneElement(const QString &kind, std::initializer_list<std::pair<const char *, QJsonValue>> list)
{
    QJsonObject o = members(list);
    // Inserted last, so the kind argument replaces any such key in the list.
    o.insert(k("kind"), kind);
    return o;
}

// kk sets how dense the scene is: it multiplies the grid and flare opacities and the bokeh, streak
// and hud counts, and leaves the other settings alone. With kk at 0.45 the grid opacity becomes
// 0.2475, the streak count 3 (from 3.15) and the hud count 13 (from 13.5). Below 1/7 the streak
// count would reach 0.
SceneDesign makeLayeredTitleScene(const QString &id, const QString &name, const QColor &bg, const QColor &main,
                                  const QColor &accent, const QColor &text, double kk, double length)
{
    SceneDesign s;
    s.id = id;
    s.name = name;
    s.length = length;
    s.words.insert(k("title"), k("LOGO"));
    s.words.insert(k("sub"), QString());
    s.palette.insert(k("bg"), bg);
    s.palette.insert(k("main"), main);
    s.palette.insert(k("accent"), accent);
    s.palette.insert(k("text"), text);
    s.camera = members({{"from", -3000}, {"to", 0}, {"at", 0}, {"dur", 4.6}, {"drift", 30}, {"blur", 1}});
    s.fade = members({{"in", 0.4}, {"out", 0.7}});
    // The times in these elements are fixed numbers that do not follow the length argument, so a
    // different length needs them checked by hand. They also overlap on purpose-built values:
    // glitch spans 4.6 to 5.5, around the title's solid_at of 5.1, and the tagline's at equals the
    // title's solid_full of 6.
    s.elements = QJsonArray{
        sceneElement(k("background"), {{"glow", 1}, {"vignette", 0.75}}),
        sceneElement(k("grid"), {{"from", 0}, {"to", 3.8}, {"opacity", 0.55 * kk}, {"y", 300}}),
        sceneElement(k("bokeh"),
                     {{"count", truncated(46 * kk)}, {"opacity", 0.45}, {"from", 0}, {"to", 5.2}, {"seed", 3}}),
        sceneElement(k("flares"), {{"count", 3}, {"from", 0}, {"to", 4.2}, {"opacity", 0.75 * kk}, {"seed", 5}}),
        sceneElement(k("streaks"), {{"count", truncated(7 * kk)}, {"from", 0}, {"to", 4.6}, {"seed", 9}}),
        sceneElement(
            k("echoes"),
            {{"count", 11}, {"near", -2700}, {"far", 2300}, {"from", 0}, {"to", 5}, {"opacity", 0.6}, {"seed", 2}}),
        sceneElement(k("hud"), {{"count", truncated(30 * kk)}, {"from", 0.2}, {"to", 5.6}, {"seed", 4}}),
        sceneElement(k("title"),
                     {{"size", 190},
                      {"grid_at", 3.4},
                      {"solid_at", 5.1},
                      {"solid_full", 6},
                      {"glow", 0.95},
                      {"flicker", 0.6},
                      {"seed", 6}}),
        sceneElement(k("tagline"), {{"at", 6}, {"size", 38}, {"y", 150}}),
        sceneElement(k("glitch"), {{"from", 4.6}, {"to", 5.5}, {"amount", 0.7}, {"seed", 8}}),
        sceneElement(k("scanlines"), {{"opacity", 0.18}, {"from", 0}, {"to", 6.2}}),
    };
    return s;
}

// The light flag swaps the ink and background colours and lowers the vignette from 0.55 to 0.18;
// the accent, camera and fade are the same either way.
SceneDesign makeKineticScene(const QString &id, const QString &name, const QString &title, const QString &sub,
                             bool light, const QJsonArray &elements, double length)
{
    SceneDesign s;
    s.id = id;
    s.name = name;
    s.length = length;
    s.words.insert(k("title"), title);
    s.words.insert(k("sub"), sub);
    const QColor ink = light ? QColor(14, 14, 16) : QColor(250, 250, 248);
    s.palette.insert(k("bg"), light ? QColor(242, 241, 236) : QColor(6, 6, 7));
    s.palette.insert(k("main"), ink);
    s.palette.insert(k("text"), ink);
    s.palette.insert(k("accent"), QColor(255, 59, 59));
    s.camera = members({{"from", -420}, {"to", 0}, {"at", 0}, {"dur", 2.6}, {"drift", 10}, {"blur", 0}});
    s.fade = members({{"in", 0.25}, {"out", 0.45}});
    s.elements = QJsonArray{sceneElement(k("background"), {{"glow", 0}, {"vignette", light ? 0.18 : 0.55}})};
    // Appended one at a time, because appending the array itself would nest it as a single value.
    // The caller's order is kept, after the background.
    for (const QJsonValue &e : elements)
        s.elements.append(e);
    return s;
}

QList<SceneDesign> makeKineticPresets()
{
    // The text arrives here as a variable, which Qt's string extraction cannot see, so each
    // literal is marked with QT_TRANSLATE_NOOP where it is written. The context must match in both
    // places or the lookup finds nothing and returns the source text.
    const auto tr = [](const char *text) { return QCoreApplication::translate("SceneDesign", text); };
    const auto one = [](const QJsonObject &o) { return QJsonArray{o}; };
    const QString none;
    QList<SceneDesign> list;
    // Appends straight to list, so the order of the calls below is the order of the presets. Only
    // the name is translated; the title is stored as written.
    const auto add = [&](const char *id, const char *name, const char *title, const QString &sub,
                         const QJsonArray &elements) {
        // The light look is chosen by id, so renaming this preset in its add call alone would turn
        // it dark.
        const bool light = qstrcmp(id, "kinetic-tiles") == 0;
        list << makeKineticScene(k(id), tr(name), k(title), sub, light, elements, 8);
    };
    // A setting may be a number or formula text in t. Here ry swings between -14 and 14, while rx
    // stays at -14.
    add("kinetic-cubes", QT_TRANSLATE_NOOP("SceneDesign", "Think big"), "THINK BIG IDEAS MOVE", none,
        one(sceneElement(k("cube"),
                         {{"size", 150},
                          {"count", 3},
                          {"step", 1.3},
                          {"turn", 0.55},
                          {"start", 0.5},
                          {"lag", 0.15},
                          {"rx", -14},
                          {"ry", k("sin(t*0.6)*14")}})));
    add("kinetic-pillars", QT_TRANSLATE_NOOP("SceneDesign", "Pillars"), "RISE UP STAND TALL", none,
        one(sceneElement(k("pillar"),
                         {{"size", 105},
                          {"count", 4},
                          {"axis", k("x")},
                          {"gap", 30},
                          {"step", 1.1},
                          {"turn", 0.45},
                          {"lag", 0.18},
                          {"rx", 8},
                          {"ry", k("sin(t*0.5)*12")}})));
    add("kinetic-cylinder", QT_TRANSLATE_NOOP("SceneDesign", "Motion in 3D"), "MOTION IN 3D", none,
        one(sceneElement(k("cylinder"),
                         {{"size", 92}, {"lines", 4}, {"spin", 28}, {"rx", -10}, {"rz", -8}, {"back", 0.22}})));
    // Two elements share this scene, so the array is written out instead of going through one(),
    // which wraps a single object.
    add("kinetic-orbit", QT_TRANSLATE_NOOP("SceneDesign", "Orbit"), "ORBIT", k("ALL AROUND THE WORD"),
        QJsonArray{
            sceneElement(k("word"), {{"size", 230}, {"depth", 6}, {"depth_step", 9}, {"ry", k("sin(t*0.8)*18")}}),
            sceneElement(k("ring"),
                         {{"size", 44}, {"radius", 560}, {"rx", -18}, {"rz", -10}, {"spin", 40}, {"back", 0.25}})});
    add("kinetic-drum", QT_TRANSLATE_NOOP("SceneDesign", "Keep rolling"), "KEEP ROLLING NEVER STOP MOVE FORWARD", none,
        one(sceneElement(
            k("drum"),
            {{"size", 125}, {"slots", 8}, {"step", 0.9}, {"turn", 0.4}, {"start", 0.4}, {"ry", k("sin(t*0.7)*16")}})));
    add("kinetic-tunnel", QT_TRANSLATE_NOOP("SceneDesign", "Deeper"), "DEEPER", none,
        one(sceneElement(
            k("tunnel"),
            {{"size", 70}, {"count", 12}, {"spacing", 520}, {"radius", 600}, {"speed", 650}, {"spin", 15}})));
    add("kinetic-corridor", QT_TRANSLATE_NOOP("SceneDesign", "Forward"), "FORWARD", none,
        one(sceneElement(k("corridor"),
                         {{"size", 115}, {"rows", 3}, {"speed", 700}, {"width", 1500}, {"height", 860}})));
    add("kinetic-sphere", QT_TRANSLATE_NOOP("SceneDesign", "Round and round"), "ROUND AND ROUND", none,
        one(sceneElement(k("sphere"),
                         {{"size", 46}, {"radius", 390}, {"lines", 9}, {"spin", 30}, {"rx", -12}, {"back", 0.2}})));
    // Both formulas run down to rest at t = 3.2, where max holds them at 0 from then on. At t =
    // 1.6 the factor is 0.5, giving a twist of 360 and a roll of -45; at t = 0 they are 720 and
    // -90.
    add("kinetic-ribbon", QT_TRANSLATE_NOOP("SceneDesign", "Unroll"), "UNROLL THE STORY", none,
        one(sceneElement(k("ribbon"),
                         {{"size", 120},
                          {"twist", k("720*max(0,1-t/3.2)")},
                          {"roll", k("-90*max(0,1-t/3.2)")},
                          {"ry", k("sin(t*0.5)*15")},
                          {"band", 1}})));
    add("kinetic-wave", QT_TRANSLATE_NOOP("SceneDesign", "Momentum"), "MOMENTUM", none,
        one(sceneElement(k("wave"), {{"size", 130}, {"lines", 3}, {"amp", 60}, {"tilt", 45}, {"speed", 3}})));
    add("kinetic-tiles", QT_TRANSLATE_NOOP("SceneDesign", "Shift"), "SHIFT FOCUS SPEED", none,
        one(sceneElement(k("tiles"),
                         {{"size", 130}, {"every", 1.4}, {"at", 0.6}, {"rx", 6}, {"ry", k("sin(t*0.6)*10")}})));
    add("kinetic-stack", QT_TRANSLATE_NOOP("SceneDesign", "Repeat"), "REPEAT", none,
        one(sceneElement(k("stack"), {{"size", 120}, {"count", 7}, {"squash", 0.5}, {"ry", k("sin(t*0.6)*20")}})));
    return list;
}

QList<SceneDesign> makeScenePresets()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("SceneDesign", text); };
    QList<SceneDesign> list;
    list << makeLayeredTitleScene(k("scene-network"), tr(QT_TRANSLATE_NOOP("SceneDesign", "Network tech")),
                                  QColor(4, 7, 13), QColor(61, 139, 255), QColor(255, 51, 70), QColor(255, 255, 255),
                                  1.0, 8);
    list << makeLayeredTitleScene(k("scene-gold"), tr(QT_TRANSLATE_NOOP("SceneDesign", "Gold signal")), QColor(8, 6, 3),
                                  QColor(232, 168, 56), QColor(255, 236, 190), QColor(255, 246, 225), 0.8, 8);
    list << makeLayeredTitleScene(k("scene-data"), tr(QT_TRANSLATE_NOOP("SceneDesign", "Green data")), QColor(2, 9, 7),
                                  QColor(40, 220, 150), QColor(120, 255, 240), QColor(235, 255, 248), 1.1, 8);
    list << makeLayeredTitleScene(k("scene-alert"), tr(QT_TRANSLATE_NOOP("SceneDesign", "Red alert")), QColor(10, 3, 4),
                                  QColor(255, 56, 66), QColor(255, 255, 255), QColor(255, 255, 255), 1.0, 8);
    SceneDesign clean =
        makeLayeredTitleScene(k("scene-clean"), tr(QT_TRANSLATE_NOOP("SceneDesign", "Clean light")), QColor(6, 8, 14),
                              QColor(150, 190, 255), QColor(255, 255, 255), QColor(255, 255, 255), 0.45, 8);
    // Copies the elements to keep into a new array, so nothing is removed while iterating. Ten of
    // the eleven remain, in their original order.
    QJsonArray kept;
    for (const QJsonValue &e : std::as_const(clean.elements))
        if (e.toObject().value(k("kind")).toString() != QLatin1String("glitch"))
            kept.append(e);
    clean.elements = kept;
    // Replaces the 4.6 set by the builder; the other camera values stay.
    clean.camera.insert(k("dur"), 5.4);
    list << clean;
    list += makeKineticPresets();
    return list;
}

QList<SceneDesign> SceneDesign::presets()
{
    // Built once, on the first call, and C++ makes that initialisation thread-safe. The translated
    // names are fixed at that moment, so translators must be installed before the first call, and
    // a later language change does not alter them. Callers get an implicitly shared copy, so
    // changing theirs leaves this list as it is.
    static const QList<SceneDesign> list = makeScenePresets();
    return list;
}

} // namespace editor
