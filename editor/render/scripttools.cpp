/*
 * Loads motion scripts, turns the tools they define into plain C++ data, and runs one tool's frame
 * function on a picture. The registry is built once per folder in a short-lived engine, and each
 * thread that runs a tool then builds its own lasting engine from the registry's stored sources.
 * Frame functions are kept in registry order, so a tool index means the same thing on every
 * thread. Time limits rest on a shared, mutex-guarded list of watches that one detached thread
 * polls. A frame call that fails or overruns gives the caller back the pixels it passed in.
 */
#include "editor/render/scripttools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <chrono>
#include <map>
#include <memory>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

namespace editor {

namespace {

// The limit is only checked once per period, so a call that passes it just after one check runs
// for up to about 250 ms more before it is interrupted.
constexpr int kWatchdogPeriodMs = 250;
// A script file larger than this is not a motion script; it is skipped unread.
constexpr qint64 kMaxScriptFileBytes = 8 * 1024 * 1024;

// Evaluated first in every engine; it begins with a line break so its first
// statement is on line 2.
const char *const kPrelude = R"JS(
var __defs = [];
var __frames = {};
function __pick(o) {
    if (o === undefined || o === null) return "";
    if (typeof o === "string") return o;
    var v = o[__lang];
    if (v !== undefined && v !== null && v !== "") return String(v);
    v = o.en;
    if (v !== undefined && v !== null && v !== "") return String(v);
    return "";
}
function tool(d) {
    if (d && typeof d === "object" && d.id && typeof d.frame === "function") {
        d.__file = __currentFile;
        __defs.push(d);
        __frames[d.id] = d.frame;
    }
}
var PI = Math.PI;
function clamp(v, a, b) { return v < a ? a : (v > b ? b : v); }
function lerp(a, b, t) { return a + (b - a) * t; }
function smooth(t) { t = clamp(t, 0, 1); return t * t * (3 - 2 * t); }
var ease = {
    linear: function (t) { return clamp(t, 0, 1); },
    inQuad: function (t) { t = clamp(t, 0, 1); return t * t; },
    outQuad: function (t) { t = clamp(t, 0, 1); return 1 - (1 - t) * (1 - t); },
    inOut: function (t) { t = clamp(t, 0, 1); return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(2 - 2 * t, 3) / 2; },
    outCubic: function (t) { t = clamp(t, 0, 1); return 1 - Math.pow(1 - t, 3); },
    inCubic: function (t) { t = clamp(t, 0, 1); return t * t * t; },
    outBack: function (t) { t = clamp(t, 0, 1); var c = 1.70158; return 1 + (c + 1) * Math.pow(t - 1, 3) + c * Math.pow(t - 1, 2); },
    inBack: function (t) { t = clamp(t, 0, 1); var c = 1.70158; return (c + 1) * t * t * t - c * t * t; },
    outElastic: function (t) {
        t = clamp(t, 0, 1);
        if (t === 0 || t === 1) return t;
        return Math.pow(2, -10 * t) * Math.sin((10 * t - 0.75) * 2 * Math.PI / 3) + 1;
    },
    outBounce: function (t) {
        t = clamp(t, 0, 1);
        var n = 7.5625, d = 2.75;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
        if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
        t -= 2.625 / d; return n * t * t + 0.984375;
    }
};
function rnd(seed, i) {
    var x = Math.sin((seed + 1) * 12.9898 + (i + 1) * 78.233) * 43758.5453;
    return x - Math.floor(x);
}
function noise(x, seed) {
    var i = Math.floor(x), f = x - i;
    var a = rnd(seed || 0, i), b = rnd(seed || 0, i + 1);
    return lerp(a, b, f * f * (3 - 2 * f)) * 2 - 1;
}
function __hex(v) {
    v = Math.round(v);
    if (!(v >= 0)) v = 0;
    if (v > 255) v = 255;
    var s = v.toString(16);
    return s.length < 2 ? "0" + s : s;
}
function rgba(r, g, b, a) {
    if (a === undefined) a = 1;
    return "#" + __hex(a * 255) + __hex(r) + __hex(g) + __hex(b);
}
function hsl(h, s, l, a) {
    h = ((h % 360) + 360) % 360 / 360;
    s = clamp(s, 0, 1); l = clamp(l, 0, 1);
    function f(n) {
        var k = (n + 12 * h) % 12;
        return l - s * Math.min(l, 1 - l) * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    }
    return rgba(255 * f(0), 255 * f(8), 255 * f(4), a);
}
function enter(t, seconds) { return seconds <= 0 ? 1 : clamp(t.s / seconds, 0, 1); }
function leave(t, seconds) { return seconds <= 0 ? 1 : clamp((t.len - t.s) / seconds, 0, 1); }
function __run(f, pic, p, t) {
    try { f(pic, p, t); } catch (e) { return false; }
    return true;
}
function __makePic(n) {
    function o_(o) { return (o === undefined || o === null) ? {} : o; }
    function l_(v) { return (v === undefined || v === null) ? [] : v; }
    return {
        transform: function (o) { n.transform(o_(o)); },
        original: function (o) { n.original(o_(o)); },
        keep: function () { n.keep(); },
        clear: function () { n.clear(); },
        effect: function (id, v) { n.effect(String(id), l_(v)); },
        fill: function (c, o) { n.fill(String(c), o_(o)); },
        opacity: function (a) { n.opacity(+a); },
        rect: function (x, y, w, h, o) { n.rect(+x, +y, +w, +h, o_(o)); },
        line: function (x1, y1, x2, y2, o) { n.line(+x1, +y1, +x2, +y2, o_(o)); },
        arc: function (x, y, r, from, span, o) { n.arc(+x, +y, +r, +from, +span, o_(o)); },
        linear: function (x1, y1, x2, y2, stops, o) { n.linear(+x1, +y1, +x2, +y2, l_(stops), o_(o)); },
        radial: function (x, y, r, stops, o) { n.radial(+x, +y, +r, l_(stops), o_(o)); },
        clipRect: function (x, y, w, h, o) { n.clipRect(+x, +y, +w, +h, o_(o)); },
        clipCircle: function (x, y, r, o) { n.clipCircle(+x, +y, +r, o_(o)); },
        circle: function (x, y, r, o) { x = +x; y = +y; r = +r; n.ellipse(x - r, y - r, 2 * r, 2 * r, o_(o)); },
        ellipse: function (x, y, rx, ry, o) { x = +x; y = +y; rx = +rx; ry = +ry; n.ellipse(x - rx, y - ry, 2 * rx, 2 * ry, o_(o)); },
        poly: function (pts, o) { n.poly(l_(pts), o_(o)); },
        clipPoly: function (pts, o) { n.clipPoly(l_(pts), o_(o)); },
        clipRects: function (list, o) { n.clipRects(l_(list), o_(o)); },
        piece: function (pts, o) { n.piece(l_(pts), o_(o)); },
        quad: function (from, to, o) { n.quad(l_(from), l_(to), o_(o)); },
        text: function (s, x, y, o) { n.text(String(s), +x, +y, o_(o)); },
        measure: function (s, o) { return n.measure(String(s), o_(o)); },
        store: function (name) { n.store(String(name)); },
        stored: function (name, o) { n.stored(String(name), o_(o)); }
    };
}
)JS";

// Steady rather than wall-clock time, so a change of the system clock cannot stop a call early or
// let it run on. Only the difference between two readings means anything.
qint64 steadyMs()
{
    using namespace std::chrono;
    // +1 keeps a running call's start above 0 even on a clock that starts at 0.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// Never destroyed: the detached watchdog may still read them while the process exits.
QMutex &watchMutex()
{
    static QMutex *m = new QMutex;
    return *m;
}

// The pointers are borrowed, and the list may only be touched while watchMutex() is held. A watch
// has to leave the list before it or its engine is destroyed.
QList<ScriptWatch *> &watchList()
{
    static QList<ScriptWatch *> *list = new QList<ScriptWatch *>;
    return *list;
}

void scriptWatchdog()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWatchdogPeriodMs));
        // Held for the whole pass, so once removeWatch() has taken the mutex and returned, no pass
        // can still be using that watch or its engine.
        QMutexLocker lock(&watchMutex());
        const qint64 now = steadyMs();
        for (ScriptWatch *w : std::as_const(watchList())) {
            // A start of 0 means that no call is running, which is why the test below asks for a
            // start above 0 before it measures the time gone by.
            const qint64 start = w->startMs.load();
            if (start > 0 && now - start > kScriptTimeLimitMs && w->engineRef)
                w->engineRef->setInterrupted(true);
        }
    }
}

void startWatchdog()
{
    // The thread starts with the first watch, so a process that runs no script never has it. Later
    // calls, from whatever thread, find the flag set and do nothing.
    static std::once_flag once;
    std::call_once(once, [] { std::thread(scriptWatchdog).detach(); });
}

// The watchdog can read the watch as soon as the mutex is released, so engineRef should be set
// before this is called.
void addWatch(ScriptWatch *w)
{
    startWatchdog();
    QMutexLocker lock(&watchMutex());
    watchList().append(w);
}

// Waits for a watchdog pass in progress. After it returns the engine may be destroyed, which is
// why the teardown code calls it first.
void removeWatch(ScriptWatch *w)
{
    QMutexLocker lock(&watchMutex());
    watchList().removeAll(w);
}

// Ends a watched call and reports whether the watchdog stopped it. Under the
// watch mutex, so a watchdog pass that saw the call running cannot interrupt
// the engine after the flag is cleared, which would fail the next call.
bool endWatchedCall(ScriptWatch &w, QJSEngine &engine)
{
    QMutexLocker lock(&watchMutex());
    w.startMs.store(0);
    // The flag has to be read before the next line clears it, as it is the only sign here that the
    // watchdog stepped in.
    const bool interrupted = engine.isInterrupted();
    engine.setInterrupted(false);
    return interrupted;
}

// Watches an engine for the length of one load, so that an endless loop in a
// file's top-level code is stopped like one in a frame call.
class LoadWatch
{
public:
    // The engine must outlive this object. Callers declare the watch after the engine or in an
    // inner scope, so the watch is destroyed first.
    explicit LoadWatch(QJSEngine &engine)
    {
        m_watch.engineRef = &engine;
        addWatch(&m_watch);
    }
    ~LoadWatch() { removeWatch(&m_watch); }
    // Each begin() starts a fresh limit, so the limit applies to one file or one definition and
    // not to the sum of a long load. Each begin() needs its end(), or idle time would count as
    // script time.
    void begin() { m_watch.startMs.store(steadyMs()); }
    bool end() { return endWatchedCall(m_watch, *m_watch.engineRef); }

private:
    ScriptWatch m_watch;
};

// Gives the key that __pick looks up in a script's label objects, so a setting such as "de_DE" is
// cut to "de". Without an application object or a language it is "en", which is also the key
// __pick falls back to.
QString languageCode()
{
    const QCoreApplication *app = QCoreApplication::instance();
    const QString value = app ? app->property("uiLanguage").toString().left(2) : QString();
    return value.isEmpty() ? QStringLiteral("en") : value;
}

// The error's text and line, whether a script threw an Error or any other value.
QString errorText(const QString &path, const QJSValue &error)
{
    return QStringLiteral("%1:%2: %3")
        .arg(QFileInfo(path).fileName())
        .arg(error.property(QStringLiteral("lineNumber")).toInt())
        .arg(error.toString());
}

// A numeric string such as "5" is not a number here and gives the fallback. NaN and infinity do
// pass, so a caller that needs a finite value has to test for it.
double numberOr(const QJSValue &v, double fallback)
{
    return v.isNumber() ? v.toNumber() : fallback;
}

ScriptTools loadScriptTools(const QString &effectsFolder)
{
    ScriptTools r;
    r.sources = scriptFiles(effectsFolder);
    {
        // The engine lives only in this block. What is kept from it is copied out as strings,
        // numbers and flags, so the result does not depend on the engine and can be shared between
        // threads.
        QJSEngine engine;
        loadScripts(engine, r.sources, &r.errors);
        const QJSValue global = engine.globalObject();
        const QJSValue pick = global.property(QStringLiteral("__pick"));
        const QJSValue defs = global.property(QStringLiteral("__defs"));
        // Read once, so a definition that a getter registers while the loop is running is not
        // visited.
        const int n = defs.property(QStringLiteral("length")).toInt();
        QStringList ids;
        // Reading a definition runs script code too (getters, toString, a replaced
        // __pick): each one is read under the time limit, and one that overruns
        // is left out whole.
        LoadWatch watch(engine);
        for (int k = 0; k < n; ++k) {
            watch.begin();
            const QJSValue d = defs.property(quint32(k));
            ScriptTool tool;
            tool.id = d.property(QStringLiteral("id")).toString();
            if (ids.contains(tool.id)) {
                // This early way out has to stop the clock as well. If reading the id already
                // overran, the definition is dropped without a message.
                if (!watch.end())
                    r.errors.append(QStringLiteral("%1: the id is used twice").arg(tool.id));
                continue;
            }
            tool.folder = pickText(pick, d.property(QStringLiteral("folder")));
            tool.name = pickText(pick, d.property(QStringLiteral("name")));
            tool.about = pickText(pick, d.property(QStringLiteral("about")));
            tool.afterMasks = d.property(QStringLiteral("afterMasks")).toBool();
            const QJSValue params = d.property(QStringLiteral("params"));
            // A definition without params has an undefined length, which converts to 0 and skips
            // the loop. The cap is the same one runScriptTool() puts on the values it passes.
            const int count = std::min(params.property(QStringLiteral("length")).toInt(), kMaxScriptParams);
            for (int i = 0; i < count; ++i) {
                const QJSValue p = params.property(quint32(i));
                ScriptParam param;
                param.name = pickText(pick, p.property(QStringLiteral("name")));
                const QString choicesText = pickText(pick, p.property(QStringLiteral("choices")));
                const QJSValue text = p.property(QStringLiteral("text"));
                // Having a text property at all makes this a text parameter, even when the text is
                // empty, and it takes precedence over choices.
                if (!text.isUndefined() && !text.isNull()) {
                    param.isText = true;
                    param.text = pickText(pick, text);
                } else if (choicesText.isEmpty()) {
                    // A plain number parameter that gives no range runs from 0 to 100 with no
                    // decimals.
                    param.min = numberOr(p.property(QStringLiteral("min")), 0);
                    param.max = numberOr(p.property(QStringLiteral("max")), 100);
                    const QJSValue decimals = p.property(QStringLiteral("decimals"));
                    param.decimals = decimals.isNumber() ? decimals.toInt() : 0;
                    param.suffix = pickText(pick, p.property(QStringLiteral("suffix")));
                } else {
                    // The value of a choice parameter is an index into this list:
                    // "Left|Right|Both" gives three entries and a max of 2.
                    param.choices = choicesText.split(QLatin1Char('|'));
                    param.max = param.choices.size() - 1;
                }
                double value = numberOr(p.property(QStringLiteral("value")), param.min);
                // NaN would slip through both comparisons below, and infinity would turn into max,
                // so either one is replaced by min first. An ordinary value is clamped: 250 in a
                // range of 0 to 100 becomes 100.
                if (!std::isfinite(value))
                    value = param.min;
                param.value = value > param.max ? param.max : (value < param.min ? param.min : value);
                tool.params.append(param);
            }
            // The path was stored on the definition by the prelude's tool(), from the
            // __currentFile that loadScripts() had set. Only the file name is kept.
            tool.file = QFileInfo(d.property(QStringLiteral("__file")).toString()).fileName();
            // watch.end() has to stay first in this condition: after an empty id or name the other
            // order would skip it and leave the clock running.
            if (watch.end() || tool.id.isEmpty() || tool.name.isEmpty())
                continue;
            if (tool.folder.isEmpty())
                tool.folder = QCoreApplication::translate("editor::ScriptTools", "My tools");
            // Folders are listed in the order they first appear, and only once a tool in them has
            // been accepted.
            if (!r.folders.contains(tool.folder))
                r.folders.append(tool.folder);
            // Only accepted tools reserve their id, so a definition left out for an empty name or
            // an overrun does not block a later one with the same id.
            ids.append(tool.id);
            // The position in this list is the tool index used by scriptToolIndex(),
            // runScriptTool() and each context's frames.
            r.tools.append(tool);
        }
    }
    return r;
}

} // namespace

// With the prelude's __pick, a string comes back as it is, and an object gives its text for
// __lang, then its en text, then an empty string. With __lang "fr", {en: "Blur", de: "Weich"}
// gives "Blur". This runs script code, so the caller has to provide the time limit.
QString pickText(const QJSValue &pick, const QJSValue &value)
{
    QJSValue f = pick;
    return f.call({value}).toString();
}

void appendScriptFolder(QList<ScriptSource> &sources, const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Sorting by name fixes the order of evaluation, and with it the order of the tools and
    // folders in the registry. A folder that does not exist gives an empty list.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.js")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        // A file that is too large or cannot be opened is passed over without an error entry, and
        // the rest of the folder is still read.
        if (info.size() > kMaxScriptFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // The path serves as the script's name in the engine and as __currentFile. On disk it is
        // made absolute, so it does not depend on the working directory.
        const QString path = folder.startsWith(QLatin1Char(':')) ? info.filePath() : info.absoluteFilePath();
        sources.append({path, QString::fromUtf8(file.readAll())});
    }
}

QList<ScriptSource> scriptFiles(const QString &effectsFolder)
{
    QList<ScriptSource> sources;
    // The built-in scripts come first, so their tools precede the user's in the registry.
    appendScriptFolder(sources, QStringLiteral(":/scripts"));
    const QString &effects = effectsFolder;
    if (!effects.isEmpty()) {
        // The user's scripts sit beside the effects folder, not inside it: "/data/effects/" leads
        // to "/data/scripts". cleanPath() removes the trailing slash, without which absolutePath()
        // would return the effects folder itself.
        const QString parent = QFileInfo(QDir::cleanPath(effects)).absolutePath();
        appendScriptFolder(sources, parent + QStringLiteral("/scripts"));
    }
    return sources;
}

// Runs for the registry's engine and again for each thread's engine. Both get the same sources in
// the same order, which makes them define the same tools. Pass null for errors when they need not
// be collected.
void loadScripts(QJSEngine &engine, const QList<ScriptSource> &sources, QStringList *errors)
{
    QJSValue global = engine.globalObject();
    // Set before any file runs, because __pick looks the name up at the moment it is called.
    global.setProperty(QStringLiteral("__lang"), languageCode());
    LoadWatch watch(engine);
    auto evaluate = [&](const QString &text, const QString &name) {
        watch.begin();
        // The stack trace tells a file that threw a plain value, not an Error, from one that ran.
        QStringList thrown;
        QJSValue result = engine.evaluate(text, name, 1, &thrown);
        const bool interrupted = watch.end();
        // A failure can show in four ways: the watchdog stopped the engine, the result is an
        // Error, a stack trace came back for a thrown plain value, or an exception is still
        // pending.
        const bool failed = interrupted || result.isError() || !thrown.isEmpty() || engine.hasError();
        // Takes the pending exception out of the engine, so that it is not blamed on the next
        // file, and keeps it for the message.
        if (engine.hasError())
            result = engine.catchError();
        return std::make_pair(failed, result);
    };
    // Has to come before the files, since they call tool() and the helpers from their top-level
    // code.
    evaluate(QString::fromUtf8(kPrelude), QStringLiteral("prelude.js"));
    for (const ScriptSource &source : sources) {
        // tool() copies this into each definition it accepts, so it must be changed before each
        // file is evaluated.
        global.setProperty(QStringLiteral("__currentFile"), source.path);
        const auto [failed, error] = evaluate(source.text, source.path);
        // A failed file does not end the load. Tools it registered before the failure stay in
        // __defs and can still reach the registry.
        if (failed && errors) {
            // A thrown object's toString or lineNumber may be script code as well.
            watch.begin();
            const QString text = errorText(source.path, error);
            watch.end();
            if (engine.hasError())
                engine.catchError();
            errors->append(text);
        }
    }
}

const ScriptTools &scriptTools(const EditorContext &context)
{
    // Loaded once per user folder and kept for the run: engines and callers
    // hold on to the registry they were given.
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<const ScriptTools>> loaded;
    const QString &folder = context.scriptEffectsFolder();
    // Held during the load too, so a second thread asking for the same folder waits instead of
    // loading it again. The load must therefore not call scriptTools() itself, as this mutex is
    // not recursive.
    QMutexLocker lock(&mutex);
    std::unique_ptr<const ScriptTools> &entry = loaded[folder];
    if (!entry)
        entry = std::make_unique<const ScriptTools>(loadScriptTools(folder));
    // The reference stays valid after the mutex is released, because entries are never removed or
    // replaced and their content is const.
    return *entry;
}

QStringList scriptToolFolders(const EditorContext &context)
{
    return scriptTools(context).folders;
}

QStringList scriptToolErrors(const EditorContext &context)
{
    return scriptTools(context).errors;
}

// Returns -1 for an unknown id, which runScriptTool() rejects, so the result can be passed on
// unchecked. An index belongs to the registry of the context's folder and should not be used with
// a different folder.
int scriptToolIndex(const EditorContext &context, const QString &id)
{
    const QList<ScriptTool> &tools = scriptTools(context).tools;
    for (qsizetype i = 0; i < tools.size(); ++i)
        if (tools.at(i).id == id)
            return int(i);
    return -1;
}

namespace {

// A worker thread's context goes with its thread (pool threads come and go), once the
// watchdog can no longer reach it. The main thread's goes while the application is
// being torn down: after that, at the process's end, destroying an engine is no longer safe.
struct ContextHolder
{
    ScriptContext *context = nullptr;
    bool mainThread = false;

    // The order matters: first the watchdog loses its pointer, then the script values go while
    // their engine still exists, then the engine, and last the picture that the engine's wrapper
    // object refers to. Clearing the pointer makes a second call harmless and lets scriptEngine()
    // build a new context.
    void release()
    {
        if (!context)
            return;
        removeWatch(&context->watch);
        context->frames.clear();
        context->pic = QJSValue();
        context->run = QJSValue();
        context->engine.reset();
        context->picture.reset();
        delete context;
        context = nullptr;
    }

    ~ContextHolder()
    {
        // Usually releaseMainContext() has already emptied the holder by now. If it has not, only
        // the watch is taken off the list and the context is deliberately left undestroyed.
        if (mainThread) {
            if (context)
                removeWatch(&context->watch);
            return;
        }
        release();
    }
};

// Lets the application's post routine, a plain function without arguments, reach the main thread's
// thread-local holder.
ContextHolder *g_mainHolder = nullptr;

void releaseMainContext()
{
    if (g_mainHolder)
        g_mainHolder->release();
}

} // namespace

// Returns the calling thread's own context, building it on first use. The reference must stay on
// this thread, and it ends when a call with a different script folder replaces the context.
ScriptContext &scriptEngine(const EditorContext &owner)
{
    thread_local ContextHolder holder;
    ScriptContext *&context = holder.context;
    // The engine holds the scripts of one folder, so another folder needs a new engine. The
    // release also takes the old watch off the list.
    if (context && context->folder != owner.scriptEffectsFolder())
        holder.release();
    if (context) {
        // Two owners with the same folder share the engine and its loaded scripts. Only the effect
        // runner belongs to the owner, so switching between them costs no reload.
        if (context->owner != &owner) {
            context->owner = &owner;
            context->picture->setEffectRunner(owner.scriptEffectRunner());
        }
        return *context;
    }
    const QCoreApplication *app = QCoreApplication::instance();
    holder.mainThread = app && QThread::currentThread() == app->thread();
    // Registered once. A context rebuilt after a folder change lives in the same holder, so the
    // routine already covers it.
    if (holder.mainThread && !g_mainHolder) {
        g_mainHolder = &holder;
        qAddPostRoutine(releaseMainContext);
    }
    // The sources come from the registry and not from disk, so a file edited since then cannot
    // make this engine's tools differ from the registry's indexes.
    const ScriptTools &registry = scriptTools(owner);
    auto *c = new ScriptContext;
    c->owner = &owner;
    c->folder = owner.scriptEffectsFolder();
    c->engine = std::make_unique<QJSEngine>();
    c->picture = std::make_unique<ScriptPicture>();
    c->picture->setEffectRunner(owner.scriptEffectRunner());
    // The picture has no parent, so without this the engine's garbage collector could take
    // ownership of the wrapped object and delete what the unique_ptr already owns.
    QJSEngine::setObjectOwnership(c->picture.get(), QJSEngine::CppOwnership);
    loadScripts(*c->engine, registry.sources, nullptr);
    {
        // __makePic and the frame lookups may be script code a user file replaced.
        LoadWatch watch(*c->engine);
        watch.begin();
        QJSValue global = c->engine->globalObject();
        QJSValue makePic = global.property(QStringLiteral("__makePic"));
        c->pic = makePic.call({c->engine->newQObject(c->picture.get())});
        c->run = global.property(QStringLiteral("__run"));
        const QJSValue frames = global.property(QStringLiteral("__frames"));
        // If the set-up overran, the loop still appends one empty value for each tool, so the list
        // keeps its full length and runScriptTool() refuses each of them.
        const bool setUp = !watch.end();
        c->frames.reserve(registry.tools.size());
        for (const ScriptTool &tool : registry.tools) {
            watch.begin();
            QJSValue frame = frames.property(tool.id);
            // A lookup that overran leaves that one tool without a frame function.
            if (watch.end() || !setUp)
                frame = QJSValue();
            c->frames.append(frame);
        }
        if (c->engine->hasError())
            c->engine->catchError();
    }
    // Registered only after loading is done. Until then the engine was covered by the temporary
    // watches of loadScripts() and of the block above.
    c->watch.engineRef = c->engine.get();
    addWatch(&c->watch);
    context = c;
    return *context;
}

// Draws one frame of a tool into picture and returns whether it succeeded. A false return leaves
// the image content as it was, though the picture may by then have been converted to premultiplied
// ARGB.
bool runScriptTool(const EditorContext &context, int tool, QImage &picture, const double *values, int count,
                   double seconds, double length, double unitScale, int seed, const QStringList *texts)
{
    const ScriptTools &registry = scriptTools(context);
    if (tool < 0 || tool >= registry.tools.size() || picture.isNull())
        return false;
    ScriptContext &c = scriptEngine(context);
    const QJSValue frame = tool < c.frames.size() ? c.frames.at(tool) : QJSValue();
    // Covers tools whose frame lookup failed or overran in scriptEngine(). It is tested before the
    // picture is converted or the frame is begun, so there is nothing to undo.
    if (!frame.isCallable())
        return false;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QImage shares its pixels, so this copy is cheap until the first drawing call makes the two
    // images separate.
    const QImage saved = picture;
    // seconds is repaired first because length falls back to it. The test on unitScale is written
    // as a negation so that NaN fails it too.
    if (!std::isfinite(seconds))
        seconds = 0;
    if (!std::isfinite(length))
        length = seconds;
    if (!(unitScale > 0) || !std::isfinite(unitScale))
        unitScale = 1.0;
    // The script draws straight into the caller's image from here on. Nothing may return before
    // endFrame() below, or the surface would keep a pointer to an image that may be gone.
    c.picture->beginFrame(&picture, seconds, unitScale, seed);
    // Watched from here: filling p and t can run setters a script put on the prototypes.
    c.watch.startMs.store(steadyMs());

    const ScriptTool &def = registry.tools.at(tool);
    // Without values the script gets an empty array, so not even the text parameters are filled
    // in.
    count = values ? std::clamp(count, 0, kMaxScriptParams) : 0;
    QJSValue p = c.engine->newArray(uint(count));
    for (int j = 0; j < count; ++j) {
        if (j < def.params.size() && def.params.at(j).isText) {
            const ScriptParam &param = def.params.at(j);
            // Texts share the index of the numeric values. When the caller's list is missing or
            // too short, the text from the definition is used.
            p.setProperty(quint32(j), texts && j < texts->size() ? texts->at(j) : param.text);
        } else {
            double v = values[j];
            if (j < def.params.size()) {
                const ScriptParam &param = def.params.at(j);
                // For a range of 0 to 100, 140 becomes 100 and NaN becomes the parameter's
                // default. The inner std::max keeps the upper bound from falling below the lower,
                // which std::clamp requires. Values beyond the defined parameters are passed on as
                // they are.
                v = std::isfinite(v) ? std::clamp(v, param.min, std::max(param.min, param.max)) : param.value;
            }
            p.setProperty(quint32(j), v);
        }
    }
    QJSValue t = c.engine->newObject();
    t.setProperty(QStringLiteral("s"), seconds);
    // The length is never less than the current time, so t.len - t.s cannot go negative: 5 seconds
    // into a length of 3 gives a len of 5, and leave() then returns 0.
    t.setProperty(QStringLiteral("len"), std::max(length, seconds));
    t.setProperty(QStringLiteral("w"), picture.width());
    t.setProperty(QStringLiteral("h"), picture.height());
    t.setProperty(QStringLiteral("u"), unitScale);
    t.setProperty(QStringLiteral("seed"), seed);

    // Through the prelude's guard, so a script that throws any value, not only an Error, counts as failed.
    const QJSValue result = c.run.call({frame, c.pic, p, t});
    // Comes straight after the call, so that the clock stops and the interrupt flag is read and
    // cleared before the engine is used again.
    const bool interrupted = endWatchedCall(c.watch, *c.engine);
    // __run returns true only when the frame function did not throw. A result that is not a
    // boolean also counts as a failure, which covers a __run that a script has replaced.
    bool failed = interrupted || !result.isBool() || !result.toBool() || c.engine->hasError();
    if (c.engine->hasError())
        c.engine->catchError();
    c.picture->endFrame();
    if (failed) {
        // A script can fail halfway through its drawing, so the whole frame is put back.
        // endFrame() has already run, so the surface has finished with the picture.
        picture = saved;
        return false;
    }
    return true;
}

} // namespace editor
