/*
 * Keeps the list of video effects and applies them to pictures. The constructor lays the rows out
 * as built-ins, then scripts, then the video tool, and indexes them by id; the queries and the
 * rendering read that table. applyVideoEffects walks a clip's effects in order, and
 * applyVideoEffect fills an EffectCtx with clamped values and calls the row's function. The clip
 * length travels separately, in a per-thread value that must be set on the rendering thread before
 * effects are applied.
 */
#include "editor/effects/videoeffects.h"

#include "editor/effects/builtinrows.h"
#include "editor/effects/tools.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>

namespace editor {

namespace {

// Table order of the built-in effects; the families supply the rows.
constexpr const char *kBuiltInOrder[kBuiltInEffectCount] = {
    "gaussianBlur", "directionalBlur", "radialBlur", "boxBlur", "lensBlur", "channelBlur", "sharpen",
    "unsharpMask", "brightnessContrast", "levels", "hueSaturation", "colourBalance", "exposure", "vibrance",
    "duotone", "photoFilter", "blackWhite", "channelMixer", "twirl", "spherize", "waveWarp", "ripple", "mirror",
    "offset", "lensDistortion", "magnify", "turbulentDisplace", "glow", "findEdges", "emboss", "mosaic",
    "posterize", "threshold", "strobe", "halftone", "addNoise", "filmGrain", "median", "dustScratches",
    "gradientRamp", "vignette", "lensFlare", "grid", "fillColour", "tilt3d", "dropShadow", "bevelEdges",
    "chromaKey", "lumaKey", "crop", "flip", "edgeFeather", "invert", "solarize"};

// Lies outside the named groups; group() also returns -1 for an index without a row.
constexpr int kVideoToolGroup = -1;

// One value per thread, so threads rendering different clips do not overwrite each other's length.
// It is 5 until a thread sets it.
thread_local double t_clipSeconds = 5;

E videoToolRow(VideoToolRunner runner)
{
    using vfx::param;
    ParamSpec file = param("Video file", 0, 1, 0);
    // Any non-null text marks the parameter as text, since paramIsText tests only the pointer.
    file.text = "";
    return vfx::row("video:tool", kVideoToolGroup, "Video tool", "Plays a video tool over the clip",
                    {file, param("Opacity", 0, 100, 100, 0, " %"), param("Speed", 10, 400, 100, 0, " %"),
                     param("Start offset", 0, 600, 0, 2, " s"), vfx::onOff("Loop", 1),
                     choiceParam("Blend", "Normal|Add|Screen|Multiply", 0), param("Scale", 10, 400, 100, 0, " %"),
                     param("Position X", -50, 50, 0, 0, " %"), param("Position Y", -50, 50, 0, 0, " %")},
                    [runner](EffectCtx &c) {
                        // Without a runner the row is still listed but leaves the picture alone.
                        if (runner)
                            runner(c);
                    });
}

} // namespace

// Reads two values as percent offsets from the picture's centre: at a width of 200, a value of 25
// gives 200 * 25 / 100 + 100 = 150. An index outside the 16 values counts as 0, the centre;
// without a picture the result is the origin.
QPointF EffectCtx::point(int i, int j) const
{
    const double W = img ? img->width() : 0, H = img ? img->height() : 0;
    const double vi = i >= 0 && i < 16 ? v[size_t(i)] : 0, vj = j >= 0 && j < 16 ? v[size_t(j)] : 0;
    return {W * vi / 100 + W * 0.5, H * vj / 100 + H * 0.5};
}

// Makes a parameter whose value is the number of a word. Each bar raises the maximum by one, so
// "Normal|Add|Screen|Multiply" ends at 3, the index of its last word. The pointers are kept, not
// the characters, so both strings must outlive the spec.
ParamSpec choiceParam(const char *name, const char *words, double def)
{
    ParamSpec p;
    p.name = name;
    p.choices = words;
    p.max = 0;
    for (const char *c = words; c && *c; ++c)
        if (*c == '|')
            p.max += 1;
    p.def = def;
    return p;
}

const QList<E> &builtInEffects()
{
    static const QList<E> table = [] {
        // Gathers the rows of all families by id first, so the order in which families deliver
        // them does not matter. If two share an id, the later one replaces the earlier.
        QHash<QString, E> byId;
        for (QList<E> (*family)() :
             {vfx::blurEffects, vfx::stylizeEffects, vfx::colorEffects, vfx::distortEffects, vfx::keyEffects,
              vfx::noiseEffects, vfx::generateEffects, vfx::perspectiveEffects, vfx::transformEffects,
              vfx::toneEffects})
            for (E &e : family())
                byId.insert(QString::fromLatin1(e.id), e);
        QList<E> rows;
        for (const char *id : kBuiltInOrder) {
            const auto it = byId.constFind(QString::fromLatin1(id));
            // An id no family supplies is left out, so the table can be shorter than
            // kBuiltInOrder; callers should count its rows.
            if (it != byId.constEnd())
                rows.append(*it);
        }
        return rows;
    }();
    return table;
}

QString videoEffectGroupName(int group)
{
    // The macro only marks the names for translation; the lookup happens at each call and so
    // follows the current language.
    static const char *const names[kBuiltInGroupCount] = {QT_TRANSLATE_NOOP("editor::VideoEffects", "Blur and sharpen"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects",
                                                                            "Colour correction"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Distort"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Stylize"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Noise and grain"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Generate"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Perspective"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Keying"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Transform"),
                                                          QT_TRANSLATE_NOOP("editor::VideoEffects", "Channel")};
    // Negative groups read as the first one; a number past the last gives an empty name.
    group = std::max(group, 0);
    return group < kBuiltInGroupCount ? QCoreApplication::translate("editor::VideoEffects", names[group]) : QString();
}

void setEffectClipSeconds(double seconds)
{
    // Zero, negative, NaN and infinite lengths all fall back to 5, so effects get a positive,
    // finite length.
    t_clipSeconds = seconds > 0 && std::isfinite(seconds) ? seconds : 5;
}

double effectClipSeconds()
{
    return t_clipSeconds;
}

VideoEffects::VideoEffects(const QList<ScriptEffectSource> &scripts, ScriptToolRunner scriptRunner,
                           VideoToolRunner videoTool, const QStringList &scriptFolders,
                           const QStringList &scriptProblems)
    : m_scriptRunner(std::move(scriptRunner)),
      m_scriptFolders(scriptFolders),
      m_scriptProblems(scriptProblems)
{
    m_rows = builtInEffects();
    // Also the index of the first script row, which isScriptTool relies on.
    m_builtIns = int(m_rows.size());
    // The video tool's row is the last one kept inside the 512 rows of the
    // parameter table, so the script rows stop one short of it.
    for (qsizetype s = 0; s < scripts.size() && m_rows.size() < kMaxRows - 1; ++s) {
        const ScriptEffectSource &src = scripts.at(s);
        E e;
        // The prefix keeps script ids apart from built-in ones; isScriptTool and runForScript both
        // test for it.
        e.id = keep(QStringLiteral("js:") + src.id);
        // Folder 0 becomes group 10, right after the built-in groups, and groupName subtracts
        // kBuiltInGroupCount to get the folder back, so the two numbers must agree. A tool without
        // a folder joins group 9.
        e.group = src.folder >= 0 ? 10 + src.folder : 9;
        e.title = keep(src.name);
        e.description = keep(src.about);
        e.afterMasks = src.afterMasks;
        // Parameters past the sixteenth are dropped, because an EffectCtx carries 16 values.
        for (qsizetype p = 0; p < src.params.size() && p < 16; ++p) {
            const ScriptEffectSource::Param &sp = src.params.at(p);
            ParamSpec ps;
            ps.name = keep(sp.name);
            // A maximum below the minimum is raised to it, so a range of 5 to 2 becomes 5 to 5 and
            // the later clamping has ordered bounds.
            ps.min = sp.min, ps.max = std::max(sp.min, sp.max), ps.def = sp.def, ps.decimals = sp.decimals;
            ps.unit = keep(sp.unit);
            // Joined with bars, the form choiceParam uses. Without choices the pointer stays
            // unset, which marks a plain number.
            if (!sp.choices.isEmpty())
                ps.choices = keep(sp.choices.join(QLatin1Char('|')));
            if (sp.isText)
                ps.text = keep(sp.text);
            e.params.append(ps);
        }
        // The script's place in the source list, not its row number, is what the runner expects.
        // Everything the function needs is captured by value, so copies of the row do not depend
        // on this object.
        const int tool = int(s);
        const ScriptToolRunner runner = m_scriptRunner;
        const int count = int(e.params.size());
        e.run = [runner, tool, count](EffectCtx &c) {
            if (runner)
                runner(tool, *c.img, c.v.data(), count, c.t, c.clipSeconds, c.scale, c.seed, c.texts);
        };
        m_rows.append(e);
    }
    m_rows.append(videoToolRow(std::move(videoTool)));
    // Inserting replaces an earlier entry, so going backwards lets the first row with an id win:
    // for the same id at rows 60 and 70, the index holds 60.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        m_index.insert(QString::fromUtf8(m_rows.at(i).id), int(i));
}

// The rows hold bare character pointers, so the UTF-8 bytes are stored in the object and stay
// valid as long as m_strings keeps them.
const char *VideoEffects::keep(const QString &s)
{
    m_strings.push_back(s.toUtf8());
    return m_strings.back().constData();
}

int VideoEffects::index(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    return m_index.value(id, -1);
}

// Gives nullptr for any index out of range, including the -1 that index() returns, so
// row(index(id)) needs a single check for unknown ids. The pointer leads into m_rows.
const E *VideoEffects::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? &m_rows.at(index) : nullptr;
}

QString VideoEffects::groupName(int group) const
{
    if (group < kBuiltInGroupCount)
        return videoEffectGroupName(group);
    // A folder number past the list gives an empty name.
    return m_scriptFolders.value(group - kBuiltInGroupCount);
}

int VideoEffects::group(int index) const
{
    const E *r = row(index);
    return r ? r->group : -1;
}

bool VideoEffects::isScriptTool(int index) const
{
    // The video tool's row also lies past the built-ins, so position alone is not enough; the
    // prefix leaves it out, and its texts are translated like the built-in ones.
    return index >= m_builtIns && index < m_rows.size() && QByteArray(m_rows.at(index).id).startsWith("js:");
}

// Script rows keep their own texts; the built-in ones are translated.
QString VideoEffects::title(int index) const
{
    const E *r = row(index);
    if (!r)
        return {};
    return isScriptTool(index) ? QString::fromUtf8(r->title)
                               : QCoreApplication::translate("editor::VideoEffects", r->title);
}

QString VideoEffects::description(int index) const
{
    const E *r = row(index);
    if (!r)
        return {};
    return isScriptTool(index) ? QString::fromUtf8(r->description)
                               : QCoreApplication::translate("editor::VideoEffects", r->description);
}

int VideoEffects::paramCount(int index) const
{
    const E *r = row(index);
    return r ? std::min<int>(16, int(r->params.size())) : 0;
}

bool VideoEffects::paramIsText(int index, int parameter) const
{
    const E *r = row(index);
    return r && parameter >= 0 && parameter < r->params.size() && r->params.at(parameter).text != nullptr;
}

// The effect's own text comes first, then the row's default. An empty stored text counts as unset,
// so it cannot hide a default.
QString VideoEffects::paramText(const FxEffect &fx, int parameter) const
{
    if (parameter >= 0 && parameter < fx.texts.size() && !fx.texts.at(parameter).isEmpty())
        return fx.texts.at(parameter);
    const E *r = row(index(fx.id));
    if (!r || parameter < 0 || parameter >= r->params.size() || !r->params.at(parameter).text)
        return {};
    return QString::fromUtf8(r->params.at(parameter).text);
}

FxEffect VideoEffects::defaultEffect(int index) const
{
    FxEffect fx;
    const E *r = row(index);
    if (!r)
        return fx;
    fx.id = QString::fromUtf8(r->id);
    bool anyText = false;
    for (const ParamSpec &p : r->params) {
        Param param;
        param.value = p.def;
        fx.params.append(param);
        anyText = anyText || p.text != nullptr;
    }
    // Texts are filled only when the row has a text parameter, but then with one entry per
    // parameter, so that a text and its parameter share the same index.
    if (anyText)
        for (const ParamSpec &p : r->params)
            fx.texts.append(p.text ? QString::fromUtf8(p.text) : QString());
    return fx;
}

QImage VideoEffects::preview(int index, QSize size, double seconds, int parameter, double value) const
{
    const E *r = row(index);
    if (!r || size.isEmpty())
        return {};
    QImage picture = sampleScene(size, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FxEffect fx = defaultEffect(index);
    // Any other parameter number, such as -1, shows the effect with all its defaults.
    if (parameter >= 0 && parameter < fx.params.size())
        fx.params[parameter].value = value;
    // At unit scale: a small picture shows the effect's sizes as they are, so thin
    // bars and small blurs stay visible on a card.
    applyVideoEffect(picture, fx, 0, seconds, 1.0, 1);
    return picture;
}

QList<VideoEffectDef> VideoEffects::catalogue() const
{
    QList<VideoEffectDef> out;
    for (const E &e : m_rows) {
        VideoEffectDef d;
        d.id = QString::fromUtf8(e.id);
        // Stage 1 effects run after the clip's masks, stage 0 before them.
        d.stage = e.afterMasks ? 1 : 0;
        for (const ParamSpec &p : e.params) {
            VideoEffectParamDef pd;
            pd.name = QString::fromUtf8(p.name);
            pd.defaultValue = p.def;
            pd.minimum = p.min;
            pd.maximum = p.max;
            pd.decimals = p.decimals;
            pd.choice = p.choices != nullptr;
            if (p.text)
                pd.text = QString::fromUtf8(p.text);
            d.params.append(pd);
        }
        out.append(d);
    }
    return out;
}

// Runs one effect on the picture in place. An unknown id, such as that of a script no longer
// loaded, leaves the picture untouched.
void VideoEffects::applyVideoEffect(QImage &picture, const FxEffect &fx, double frame, double t, double scale,
                                    int seed) const
{
    const int e = index(fx.id);
    const E *r = row(e);
    if (!r || picture.isNull() || !r->run)
        return;
    // Row functions get premultiplied ARGB32 whatever came in; the caller's picture stays in that
    // format afterwards.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EffectCtx c;
    c.img = &picture;
    const int count = std::min<int>(16, int(r->params.size()));
    for (int i = 0; i < count; ++i) {
        const ParamSpec &p = r->params.at(i);
        // Values the effect does not store come from the row's defaults, so an effect with two
        // values still runs on a row with four.
        const double value = i < fx.params.size() ? fx.params.at(i).valueAt(frame) : p.def;
        c.v[size_t(i)] = afx::clampValue(value, p.min, p.max);
    }
    c.texts = &fx.texts;
    // A negative or non-finite time becomes 0 and an unusable scale becomes 1, so row functions
    // need not check either.
    c.t = t > 0 && std::isfinite(t) ? t : 0;
    c.scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    c.seed = seed;
    c.effect = e;
    c.clipSeconds = t_clipSeconds;
    r->run(c);
}

// Each effect works on the result of the one before it, so the list order shapes the picture. A
// call runs only the effects whose stage matches afterMasks; the others wait for a call with the
// opposite value.
void VideoEffects::applyVideoEffects(QImage &picture, const Animation &anim, bool afterMasks, double frame, double t,
                                     double scale, int clipId) const
{
    for (qsizetype i = 0; i < anim.effects.size(); ++i) {
        const FxEffect &fx = anim.effects.at(i);
        const E *r = row(index(fx.id));
        if (!fx.on || !r || r->afterMasks != afterMasks)
            continue;
        // The seed depends on the effect's position and the clip, not on the frame: position 2 in
        // clip 3 gives 2 + 31 * 3 = 95 on every frame. Moving an effect in the list changes its
        // seed.
        applyVideoEffect(picture, fx, frame, t, scale, int(i) + 31 * clipId);
    }
}

void VideoEffects::runForScript(QImage &picture, const FxEffect &fx, double frame, double t, double scale,
                                int seed) const
{
    // Script rows are refused, so a script that applies effects through here cannot start itself
    // or another script in a loop.
    if (fx.id.startsWith(QLatin1String("js:")))
        return;
    applyVideoEffect(picture, fx, frame, t, scale, seed);
}

} // namespace editor
