#pragma once

#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace testsupport {

// One run of the editor program in a batch mode, with a private home and data
// folder and only the test clips and recognizer the test names.
struct EditorModeRun
{
    int code = -1;
    QStringList lines; // standard output, one entry a line
    QString err;
};

inline EditorModeRun runEditorMode(const TempDataDir &home, const QStringList &args,
                                   const QMap<QString, QString> &env = {}, int timeoutMs = 120000,
                                   const QString &cores = QString())
{
    QProcess p;
    QProcessEnvironment e = programEnvironment(home);
    for (const char *name :
         {"JORV_TEST_CLIP", "JORV_TEST_CLIP2", "JORV_WHISPER", "JORV_WHISPER_MODEL", "JORV_SPEECH_LANG"})
        e.remove(QLatin1String(name));
    for (auto it = env.constBegin(); it != env.constEnd(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    const QStringList modeArgs = QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + args;
    const QString editor = QStringLiteral(JORV_BIN_DIR "/JorvEditor");
    // Fewer cores keep the memory of the exporter's workers within bounds.
    const ProgramRun r = cores.isEmpty()
        ? runToEnd(p, editor, modeArgs, timeoutMs)
        : runToEnd(p, QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cores, editor} + modeArgs,
                   timeoutMs);
    return {r.code, r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), r.err};
}

inline int countStarting(const QStringList &lines, const QString &prefix)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }));
}

} // namespace testsupport
