#pragma once

// The video-effect list (built-in effects, script effects, the video tool)
// and a clip's effect chain.

#include "editor/model/animation.h"
#include "editor/model/animationeffects.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>

namespace editor {

struct ParamSpec {
    const char *name = "";
    double min = 0;
    double max = 1;
    double def = 0;
    int decimals = 0;
    const char *unit = "";
    const char *choices = nullptr; // '|'-separated words of a choice parameter
    const char *text = nullptr;    // initial text; marks a text parameter
};

// What one effect function receives for one application.
struct EffectCtx {
    QImage *img = nullptr;
    std::array<double, 16> v {};
    const QStringList *texts = nullptr;
    double t = 0;
    double scale = 1;
    int seed = 0;
    int effect = 0;
    double clipSeconds = 5;

    // (W v[i] / 100 + W / 2, H v[j] / 100 + H / 2): a "Centre X/Y" pair in pixels.
    QPointF point(int i, int j) const;
};

using EffectRun = std::function<void(EffectCtx &)>;

// One row of the video-effect list.
struct E {
    const char *id = "";
    int group = 0;
    const char *title = "";
    const char *description = "";
    bool afterMasks = false;
    QList<ParamSpec> params;
    EffectRun run;
};

// A choice parameter: range 0..number of '|', no decimals, no unit.
ParamSpec choiceParam(const char *name, const char *words, double def);

// The 54 built-in rows in table order, built once.
const QList<E> &builtInEffects();
constexpr int kBuiltInEffectCount = 54;

// Kinds of the built-in effects: 0 "Blur and sharpen" ... 9 "Channel".
constexpr int kBuiltInGroupCount = 10;
// The translated name of a built-in kind (below 0 counts as 0); empty past them.
QString videoEffectGroupName(int group);

// One script tool as the effect list sees it.
struct ScriptEffectSource {
    QString id;    // the tool's id; the row's id is "js:" + id
    int folder = -1; // index of its folder among the script folders, -1 when not found
    QString name;
    QString about;
    bool afterMasks = false;
    struct Param {
        QString name;
        double min = 0, max = 1, def = 0;
        int decimals = 0;
        QString unit;
        QStringList choices;
        bool isText = false;
        QString text;
    };
    QList<Param> params;
};

// Runs script tool `tool` on a picture: (tool, picture, values, count, t,
// clip seconds, scale, seed, texts) -> success.
using ScriptToolRunner =
    std::function<bool(int, QImage &, const double *, int, double, double, double, int, const QStringList *)>;

// Runs a picture through the 'video tool' row; unset leaves the picture as it is.
using VideoToolRunner = std::function<void(EffectCtx &)>;

// The process's video-effect list: built-ins, one row per script tool (while
// the list holds fewer than 512 rows), then the video tool. Built once by its
// owner (the program context) and only read afterwards, from any thread.
class VideoEffects
{
public:
    static constexpr int kMaxRows = 512;

    // scriptFolders: the script tools' folder names (ScriptEffectSource::folder
    // indexes them); scriptProblems: what went wrong loading the scripts.
    VideoEffects(const QList<ScriptEffectSource> &scripts = {}, ScriptToolRunner scriptRunner = {},
                 VideoToolRunner videoTool = {}, const QStringList &scriptFolders = {},
                 const QStringList &scriptProblems = {});

    const QList<E> &rows() const { return m_rows; }
    // Index of the id (exact comparison), -1 when absent.
    int index(const QString &id) const;
    const E *row(int index) const;

    int count() const { return int(m_rows.size()); }
    // The built-in kinds, then one group per script folder.
    int groupCount() const { return kBuiltInGroupCount + int(m_scriptFolders.size()); }
    // A built-in kind's translated name or a script folder's name; empty past them.
    QString groupName(int group) const;
    int group(int index) const;
    bool isScriptTool(int index) const;
    QStringList scriptToolProblems() const { return m_scriptProblems; }
    QString title(int index) const;
    QString description(int index) const;
    int paramCount(int index) const;
    // A text parameter (one with a default text).
    bool paramIsText(int index, int parameter) const;
    // The effect's text for a parameter: its own when it has one, else the table's.
    QString paramText(const FxEffect &fx, int parameter) const;
    // A fresh entry: the id, on, every parameter at its default, the default texts.
    FxEffect defaultEffect(int index) const;
    // The effect with its defaults (parameter set to value when it is one of
    // the effect's) on the sample scene at a size and a time into the clip,
    // drawn at unit scale.
    QImage preview(int index, QSize size, double seconds, int parameter = -1, double value = 0) const;

    // The description the model's catalogue hook takes (setVideoEffectCatalogue).
    QList<VideoEffectDef> catalogue() const;

    // One effect entry on a picture; unknown ids and null pictures do nothing.
    void applyVideoEffect(QImage &picture, const FxEffect &fx, double frame, double t, double scale, int seed) const;

    // Every enabled entry of one stage, in list order, seed = i + 31 clipId.
    void applyVideoEffects(QImage &picture, const Animation &anim, bool afterMasks, double frame, double t,
                           double scale, int clipId) const;

    // What the scripts' effect() runs: as applyVideoEffect, but script rows
    // do nothing (a script cannot call itself through its own row).
    void runForScript(QImage &picture, const FxEffect &fx, double frame, double t, double scale, int seed) const;

private:
    QList<E> m_rows;
    QHash<QString, int> m_index;
    std::deque<QByteArray> m_strings; // storage behind the script rows' C strings; elements never move
    ScriptToolRunner m_scriptRunner;
    QStringList m_scriptFolders;
    QStringList m_scriptProblems;
    int m_builtIns = 0;
    const char *keep(const QString &s);
};

// The clip length the effects read as EffectCtx::clipSeconds, per thread;
// a value not above 0 stores 5.
void setEffectClipSeconds(double seconds);
double effectClipSeconds();

// Sets a clip's length for the effects of one clip and restores 5 afterwards,
// so nothing run later on the thread sees this clip's length.
class EffectClipSeconds
{
public:
    explicit EffectClipSeconds(double seconds) { setEffectClipSeconds(seconds); }
    ~EffectClipSeconds() { setEffectClipSeconds(5); }
    EffectClipSeconds(const EffectClipSeconds &) = delete;
    EffectClipSeconds &operator=(const EffectClipSeconds &) = delete;
};

} // namespace editor
