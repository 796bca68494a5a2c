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
};

const ScriptTools &scriptTools();
QStringList scriptToolFolders();
QStringList scriptToolErrors();
// The registry index of the tool with this id, or -1.
int scriptToolIndex(const QString &id);

bool runScriptTool(int tool, QImage &picture, const double *values, int count, double seconds, double length,
                   double unitScale, int seed, const QStringList *texts);

ScriptContext &scriptEngine();

// Evaluates the prelude and then the sources, each under the time limit.
void loadScripts(QJSEngine &engine, const QList<ScriptSource> &sources, QStringList *errors);
QList<ScriptSource> scriptFiles();
void appendScriptFolder(QList<ScriptSource> &sources, const QString &folder);
QString pickText(const QJSValue &pick, const QJSValue &value);

// The user's My effects folder; user scripts are read from "scripts" beside it.
// Start-up sets it before the first script tool is listed.
void setScriptEffectsFolder(const QString &folder);
QString scriptEffectsFolder();

} // namespace editor
