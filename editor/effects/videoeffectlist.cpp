/*
 * Turns a context's script tools into the plain descriptions VideoEffects takes, and hands over
 * the callbacks that run them. A tool's position in the list is its only link back: VideoEffects
 * passes that number to the runner, which gives it to runScriptTool.
 */
#include "editor/effects/videoeffectlist.h"

#include "editor/effects/videotoolplayer.h"
#include "editor/render/scripttools.h"

namespace editor {

namespace {

QList<ScriptEffectSource> scriptEffectSources(const ScriptTools &tools)
{
    QList<ScriptEffectSource> sources;
    sources.reserve(tools.tools.size());
    for (const ScriptTool &tool : tools.tools) {
        ScriptEffectSource s;
        s.id = tool.id;
        // A folder missing from the list gives -1, which VideoEffects files under a built-in
        // group.
        s.folder = int(tools.folders.indexOf(tool.folder));
        s.name = tool.name;
        s.about = tool.about;
        s.afterMasks = tool.afterMasks;
        for (const ScriptParam &p : tool.params) {
            ScriptEffectSource::Param q;
            q.name = p.name;
            q.min = p.min;
            q.max = p.max;
            q.def = p.value;
            q.decimals = p.decimals;
            q.unit = p.suffix;
            q.choices = p.choices;
            q.isText = p.isText;
            q.text = p.text;
            s.params.append(q);
        }
        // One source per tool in the same order; skipping or sorting here would make a row run a
        // different script.
        sources.append(s);
    }
    return sources;
}

} // namespace

std::shared_ptr<const VideoEffects> makeVideoEffects(const EditorContext &context)
{
    // Only the pointer goes into the callback, so the context is not copied.
    const EditorContext *owner = &context;
    ScriptToolRunner scriptRunner = [owner](int tool, QImage &picture, const double *values, int count, double seconds,
                                            double length, double scale, int seed, const QStringList *texts) {
        return runScriptTool(*owner, tool, picture, values, count, seconds, length, scale, seed, texts);
    };
    const ScriptTools &tools = scriptTools(context);
    return std::make_shared<const VideoEffects>(scriptEffectSources(tools), std::move(scriptRunner), playVideoTool,
                                                tools.folders, tools.errors);
}

} // namespace editor
