/*
 * Runs the registered benchmarks for a program's main(), and measures playback by starting a
 * program in its playtest mode. The playtest combines two outputs of that child process: the
 * summary line on standard output and the frame numbers logged on standard error.
 */
#include "bench/support/benchsupport.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

namespace benchsupport {

// Benchmarks must be registered before this call. The result is 0 whatever they report.
int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

PlayTest runPlayTest(benchmark::State &state, const QString &program, const QString &project)
{
    PlayTest result;
    QSet<int> shownFrames;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Turns on the log category that the frame numbers are read from.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("jorv.editor.player.timing.debug=true"));
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--playtest"), project});
        p.waitForFinished(60000);
        result.line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // Only the last iteration's frames count, as with the summary line.
        shownFrames.clear();
        const QList<QByteArray> log = p.readAllStandardError().split('\n');
        for (const QByteArray &line : log) {
            const qsizetype at = line.indexOf("shown frame ");
            if (at >= 0)
                shownFrames.insert(line.mid(at + 12).trimmed().toInt());
        }
    }
    // "played to frame N of M, K pictures shown, D dropped, ..."
    const QStringList words = result.line.split(QLatin1Char(' '));
    // Split at spaces, N is word 3, K word 6 and D word 9; a shorter line gives 0.
    result.played = words.size() > 3 ? words.at(3).toInt() : 0;
    result.shown = words.size() > 6 ? words.at(6).toInt() : 0;
    result.dropped = words.size() > 9 ? words.at(9).toInt() : 0;
    state.counters["played"] = result.played;
    state.counters["shown"] = result.shown;
    state.counters["dropped"] = result.dropped;
    // Frame N itself is included: N = 4 with frames 0, 1 and 3 shown adds 2.
    for (int f = 0; f <= result.played; ++f)
        result.missed += shownFrames.contains(f) ? 0 : 1;
    state.counters["missed"] = result.missed;
    return result;
}

} // namespace benchsupport
