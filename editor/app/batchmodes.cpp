#include "editor/app/batchmodes.h"

#include "editor/app/datafolder.h"
#include "editor/app/updater.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace editor {

namespace {

struct MissingPart
{
    const char *mode;
    const char *what;
};

// What each not yet built mode waits for.
const MissingPart kMissing[] = {
    {"montagetest", "the edit commands and the timeline"},
    {"edittest", "the edit commands and the timeline"},
    {"teamtest", "team work"},
    {"broadcasttest", "broadcast graphics and the rundown"},
    {"list-presets", "export and its ready-made formats"},
    {"queuetest", "the background render queue"},
    {"audiotest", "audio mixing and sound effects"},
    {"qctest", "quality control"},
    {"animtest", "the self-tests of clip animation"},
    {"speechtest", "speech to text"},
    {"multicamtest", "multicam"},
    {"subtitletest", "subtitles"},
    {"assistanttest", "JORV Assistant"},
    {"mousetest", "the editor window and its timeline"},
    {"makepresets", "effect packs"},
    {"threedtest", "3D layers"},
    {"toolsheets", "the picture sheets"},
    {"designsheets", "the picture sheets"},
    {"motionsheets", "the picture sheets"},
    {"colourtest", "colour grading"},
    {"vfxtest", "the VFX tools"},
    {"selftest", "the renderer and export"},
    {"export", "export"},
    {"send", "export and the hand-off to JORV Tremola"},
};

} // namespace

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int runUpdateCheck(const QString &dataDirOption)
{
    const QString dataFolder = resolveDataDir(dataDirOption);
    Updater updater(Updater::feedUrls(), dataFolder + QStringLiteral("/updates"));
    if (updater.feeds().isEmpty()) {
        printLine(QStringLiteral("updates: off"));
        return 3;
    }
    QEventLoop loop;
    QObject::connect(&updater, &Updater::checkFinished, &loop, [&loop](bool reached) {
        if (reached) {
            printLine(QStringLiteral("up to date: %1").arg(QLatin1String(Updater::kCurrentVersion)));
            loop.exit(0);
        } else {
            printLine(QStringLiteral("not reached"));
            loop.exit(4);
        }
    });
    QObject::connect(&updater, &Updater::downloadFailed, &loop, [&loop](const QString &version) {
        printLine(QStringLiteral("download failed: ") + version);
        loop.exit(5);
    });
    QObject::connect(&updater, &Updater::updateReady, &loop,
                     [&loop, &updater](const QString &version, const QString &notes) {
                         printLine(QStringLiteral("ready: %1 (%2) %3").arg(version, notes, updater.installerPath()));
                         loop.exit(0);
                     });
    QTimer::singleShot(0, &updater, &Updater::onTimer);
    return loop.exec();
}

QStringList runKeyTest(const QString &dataFolder, const std::function<QStringList()> &check)
{
    const QString path = dataFolder + QStringLiteral("/editor.ini");
    QByteArray before;
    const bool existed = QFile::exists(path);
    if (existed) {
        QFile f(path);
        // Without the old contents the check could not put the file back.
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("the settings file cannot be read, so it was left untouched")};
        before = f.readAll();
    }
    QStringList failures = check();
    // The window writes its own state too; the user's file goes back as it was.
    if (existed) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(before) != before.size() || !f.commit())
            failures.append(QStringLiteral("the settings file could not be put back as it was"));
    } else {
        QFile::remove(path);
    }
    return failures;
}

int keyTestMode(const QString &dataFolder, const std::function<QStringList()> &check)
{
    const QStringList failures = runKeyTest(dataFolder, check);
    for (const QString &f : failures)
        printLine(QStringLiteral("FAIL ") + f);
    printLine(failures.isEmpty() ? QStringLiteral("keyboard: all ok")
                                 : QStringLiteral("keyboard: %1 failed").arg(failures.size()));
    return failures.isEmpty() ? 0 : 1;
}

int notBuiltMode(const QString &mode)
{
    QString what = QStringLiteral("that part of the editor");
    for (const MissingPart &m : kMissing) {
        if (mode == QLatin1String(m.mode))
            what = QLatin1String(m.what);
    }
    const QString text = QStringLiteral("JorvEditor: --%1 cannot run in this build yet: %2 is not built.\n").arg(mode, what);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace editor
