#pragma once

#include "editor/render/scriptpicture.h"

#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace editor {

// One script file: its path (":/scripts/<name>" or an absolute path) and its text.
struct ScriptSource
{
    QString path;
    QString text;
};

struct ScriptParam
{
    QString name;
    double min = 0;
    double max = 0;
    double value = 0;
    int decimals = 0;
    QString suffix;
    QStringList choices;
    bool isText = false;
    QString text;
};

struct ScriptTool
{
    QString id;
    QString folder;
    QString name;
    QString about;
    bool afterMasks = false;
    QList<ScriptParam> params; // at most kMaxScriptParams
    QString file;
};

struct ScriptTools
{
    QList<ScriptTool> tools;
    QStringList folders;
    QStringList errors;
    QList<ScriptSource> sources;
};

constexpr int kMaxScriptParams = 16;
// A script call (or a script file's top-level code) running longer than this is interrupted.
constexpr qint64 kScriptTimeLimitMs = 2000;

// What the watchdog looks at: an engine and when its current call began (0: idle).
struct ScriptWatch
{
    QJSEngine *engineRef = nullptr;
    std::atomic<qint64> startMs {0};
};

// One per thread that runs tools; made on first use, released when a worker thread ends.
struct ScriptContext
{
    std::unique_ptr<QJSEngine> engine;
    std::unique_ptr<ScriptPicture> picture;
    QJSValue pic;
    QJSValue run; // the prelude's guard that calls a frame function and reports whether it threw
    QList<QJSValue> frames;
    ScriptWatch watch;
    // Whose runner the picture has, compared only; the folder its scripts came from.
    const EditorContext *owner = nullptr;
    QString folder;
};

// The built-in scripts and the user's, read from "scripts" beside the
// context's My effects folder; loaded once per folder.
const ScriptTools &scriptTools(const EditorContext &context);
QStringList scriptToolFolders(const EditorContext &context);
QStringList scriptToolErrors(const EditorContext &context);
// The registry index of the tool with this id, or -1.
int scriptToolIndex(const EditorContext &context, const QString &id);

bool runScriptTool(const EditorContext &context, int tool, QImage &picture, const double *values, int count,
                   double seconds, double length, double unitScale, int seed, const QStringList *texts);

// This thread's engine for the context's scripts and effect runner.
ScriptContext &scriptEngine(const EditorContext &context);

// Evaluates the prelude and then the sources, each under the time limit.
void loadScripts(QJSEngine &engine, const QList<ScriptSource> &sources, QStringList *errors);
QList<ScriptSource> scriptFiles(const QString &effectsFolder);
void appendScriptFolder(QList<ScriptSource> &sources, const QString &folder);
QString pickText(const QJSValue &pick, const QJSValue &value);

} // namespace editor
