/*
 * Runs the editor's jobs that need no window. Each mode function does its job from start to end,
 * reports through printLine and returns the number meant as the exit code. For an export,
 * exportRequest first gathers the options into a plain struct; exportMode then builds the encoder
 * settings in layers and hands them to exportRun. The self-test edits a project in memory, reads
 * its document back and goes through the same exportRun, then compares the film with its sources.
 * The keyboard mode wraps a check supplied by the caller between saving and restoring the settings
 * file.
 */
#include "editor/app/batchmodes.h"

#include "common/teamlock.h"

#include "editor/app/commandline.h"
#include "editor/app/datafolder.h"
#include "editor/app/updater.h"
#include "editor/catalog/picturesheets.h"
#include "editor/export/containerformat.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/export/studiolink.h"
#include "editor/library/effectpack.h"
#include "editor/model/editorcontext.h"
#include "editor/model/document.h"
#include "editor/render/batchline.h"
#include "editor/render/mediareader.h"
#include "editor/render/sourceframes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace editor {

void printLine(const QString &text)
{
    // The size written is that of the bytes, not of the text, since one character can take several
    // bytes in UTF-8.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Output to a pipe is usually held back in a buffer; flushing lets a waiting program see each
    // line at once and keeps it if a later step crashes.
    std::fflush(stdout);
}

void checkLine(int &failures, bool ok, const QString &label)
{
    // Both prefixes are five characters wide, so the labels line up.
    printLine((ok ? QStringLiteral("ok   ") : QStringLiteral("FAIL ")) + label);
    if (!ok)
        ++failures;
}

int runUpdateCheck(const QString &dataDirOption)
{
    const QString dataFolder = resolveDataDir(dataDirOption);
    Updater updater(Updater::feedUrls(), dataFolder + QStringLiteral("/updates"));
    // Without a feed there is nothing to ask, so the run ends before the loop is entered.
    if (updater.feeds().isEmpty()) {
        printLine(QStringLiteral("updates: off"));
        return 3;
    }
    // The loop is the context object of all three connections and is declared after the updater,
    // so it goes first at the end of the function. That cuts the connections, and no late signal
    // can reach a lambda holding a dead reference.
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
    // The check starts from inside the running loop. Called directly, it could emit its result
    // before exec(), where exit() has no effect, and the loop would then wait for a signal already
    // gone.
    QTimer::singleShot(0, &updater, &Updater::onTimer);
    return loop.exec();
}

QStringList runKeyTest(const QString &dataFolder, const std::function<QStringList()> &check)
{
    const QString path = dataFolder + QStringLiteral("/editor.ini");
    QByteArray before;
    // Remembered apart from the contents, because an empty file and a missing one must be restored
    // differently: the first is written back empty, the second removed.
    const bool existed = QFile::exists(path);
    if (existed) {
        QFile f(path);
        // Without the old contents the check could not put the file back.
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("the settings file cannot be read, so it was left untouched")};
        before = f.readAll();
    }
    // Whatever the check writes must be on disk when it returns; a later write would land on top
    // of the restored file.
    QStringList failures = check();
    // The window writes its own state too; the user's file goes back as it was.
    if (existed) {
        // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed
        // write never leaves half a settings file. The failure joins the check's own, which makes
        // keyTestMode return 1 even when every shortcut held.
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

int toolSheetsMode(const EditorContext &context, const QString &folder)
{
    return writeToolSheets(context, folder) ? 0 : 1;
}

int designSheetsMode(const EditorContext &context, const QString &folder)
{
    return writeDesignSheets(context, folder) ? 0 : 1;
}

int motionSheetsMode(const EditorContext &context, const QString &folder)
{
    return writeMotionSheets(context, folder) ? 0 : 1;
}

int listPresetsMode()
{
    for (const ExportPreset &p : exportPresets())
        printLine(QStringLiteral("%1\t%2\t%3").arg(p.id, p.container, p.name));
    return 0;
}

ExportRequest exportRequest(const EditorCommandLine &cl)
{
    ExportRequest r;
    // value(0) gives an empty path when no file was named, where at(0) would be out of range.
    r.projectPath = cl.files().value(0);
    r.output = cl.value("export");
    r.send = cl.isSet("send");
    r.title = cl.value("send");
    // The "has" flags keep an option given with an empty value apart from one not given at all;
    // the text alone could not tell them apart.
    r.hasPreset = cl.isSet("preset");
    r.preset = cl.value("preset");
    r.hasSettings = cl.isSet("settings");
    r.settingsJson = cl.value("settings");
    r.surround = cl.isSet("surround");
    r.surround71 = cl.isSet("surround71");
    return r;
}

int exportMode(const std::shared_ptr<const EditorContext> &context, const ExportRequest &request)
{
    Project project;
    QString why;
    if (!readBatchProject(request.projectPath, &project, &why)) {
        printLine(QStringLiteral("FAIL open: ") + why);
        return 2;
    }
    // The settings are built in layers, each over the one before: the output's format, the preset,
    // the JSON, the send rules, then the channel count. The order decides who wins, so a step
    // cannot be moved without changing results.
    EncodeSettings settings;
    settings.path = request.output;
    if (!request.send)
        settings = settingsForFormat(request.output, project);
    if (request.hasPreset) {
        // An unknown id ends the run here, before anything has been written.
        const ExportPreset *preset = findExportPreset(request.preset);
        if (!preset) {
            printLine(QStringLiteral("FAIL preset: ") + request.preset);
            return 2;
        }
        // This replaces the whole struct, the path included, so the path has to be set again
        // afterwards.
        settings = presetSettings(*preset, project);
        settings.path = request.output;
        if (!request.send)
            settings.container = preset->container;
    }
    if (request.hasSettings) {
        const QJsonDocument doc = QJsonDocument::fromJson(request.settingsJson.toUtf8());
        // Text that is not a JSON object, such as an array or broken JSON, leaves the settings as
        // they are.
        if (doc.isObject()) {
            // Starting from the full current settings means a key the user left out keeps its
            // value. The merge is by top-level key: a nested object given by the user replaces the
            // old one whole.
            QJsonObject merged = settings.toJson();
            const QJsonObject over = doc.object();
            for (auto it = over.constBegin(); it != over.constEnd(); ++it)
                merged.insert(it.key(), it.value());
            settings = EncodeSettings::fromJson(merged);
        }
    }
    StudioLink::InboxNames names;
    if (request.send) {
        names = StudioLink::inboxNames(StudioLink::inbox(), request.title);
        // Runs after the preset and the JSON, so what it sets wins over both; only the channel
        // count is laid on after it.
        settings = StudioLink::sendSettings(settings, project, names);
    }
    if (request.surround)
        settings.channels = 6;
    // Checked last, so with both switches given the result is 8 channels, not 6.
    if (request.surround71)
        settings.channels = 8;
    ExportServices services;
    services.context = context;
    services.mediaFolder = QFileInfo(request.projectPath).absolutePath();
    // A plain export may overwrite the file named by the user; a send may not overwrite anything.
    services.replaceExisting = !request.send;
    QString message;
    const bool ok = exportRun(project, settings, nullptr, {}, &message, services);
    if (!request.send) {
        printLine((ok ? QStringLiteral("OK export: ") : QStringLiteral("FAIL export: ")) + message);
        return ok ? 0 : 4;
    }
    // Publishing is tried only after a finished export. Both steps write to the same message, so
    // the failure line below tells about whichever one failed.
    if (ok && StudioLink::publish(names, request.title, project, &message)) {
        printLine(QStringLiteral("OK sent: %1 + %2")
                      .arg(QDir::toNativeSeparators(names.film), QFileInfo(names.sidecar).fileName()));
        return 0;
    }
    // With ok still true here, the film was made but not published, so it is taken away. After a
    // failed export only the part file is removed and the film's name is left alone.
    if (ok)
        QFile::remove(names.film);
    QFile::remove(names.part);
    printLine(QStringLiteral("FAIL send: ") + message);
    return 4;
}

namespace {

// "hh:mm:ss:ff", as the timeline shows a frame count.
QString timecodeText(qint64 frames, int fps)
{
    // A rate of at least 1 avoids a division by zero, and negative counts show as zero. For
    // example, 1510 frames at 25 per second give 60 whole seconds and 10 frames over: 00:01:00:10.
    const qint64 rate = std::max(1, fps);
    const qint64 f = std::max<qint64>(0, frames);
    const qint64 s = f / rate;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3:%4").arg(two(s / 3600), two(s / 60 % 60), two(s % 60), two(f % rate));
}

// Grey levels up to which a picture counts as black, and above which one
// of its pixels shows something.
constexpr int kBlackGrey = 24;
// The gap between the two levels leaves room for encoding and colour changes. A source whose
// brightest grey is 60 fails against a film at 20 but passes against one at 30; a source at 40 is
// too dark to demand anything.
constexpr int kShownGrey = 48;
// Small frames keep the pixel-by-pixel search below cheap: 64 by 36 is 2304 pixels.
const QSize kCheckSize(64, 36);

// One bright pixel is enough to raise the result. A null picture has no pixels and gives 0, so
// callers must test for it where "black" and "no picture" differ.
int brightestGrey(const QImage &picture)
{
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, qGray(picture.pixel(x, y)));
    return most;
}

// An export that "works" but lost its picture is a failure: at the middle of
// each clip of the lowest video track, the film must show a picture where its
// source does (a source giving no picture at all fails too).
bool exportShowsItsSources(const Project &project, const QString &output, const std::shared_ptr<const EditorContext> &context,
                           QString *why)
{
    // A film with sound only has no picture to lose, so it passes.
    if (!openMediaFile(output).hasVideo)
        return true;
    const int fps = std::max(project.fps, 1);
    const int v1 = project.trackIds(0).value(0);
    for (const Clip &c : project.clips) {
        const Media *m = project.mediaById(c.media);
        if (c.track != v1 || !m || !m->hasVideo || c.length <= 0)
            continue;
        // The same half length is added to the clip's place in the film and to its in point in the
        // source, so both frames show the same moment. A clip at 50 with in point 10 and length 40
        // compares film frame 70 with source frame 30.
        const int64_t at = c.start + c.length / 2;
        const QString when = timecodeText(at, fps);
        const QImage source = decodeVideoFrame(m->path, frameToUs(c.in + c.length / 2, fps), kCheckSize, context);
        // Must come before the brightness test: a null source would count as black there, and the
        // clip would pass unnoticed.
        if (source.isNull()) {
            *why = QStringLiteral("%1 gives no picture at %2").arg(QDir::toNativeSeparators(m->path), when);
            return false;
        }
        const QImage film = decodeVideoFrame(output, frameToUs(at, fps), kCheckSize, context);
        if (brightestGrey(source) > kShownGrey && (film.isNull() || brightestGrey(film) <= kBlackGrey)) {
            *why = QStringLiteral("the picture at %1 is black where %2 shows one")
                       .arg(when, QDir::toNativeSeparators(m->path));
            return false;
        }
    }
    return true;
}

} // namespace

int selfTestMode(const std::shared_ptr<const EditorContext> &context, const QString &output, const QStringList &files)
{
    Project project;
    // Every position below is a number of seconds times this rate, so the edits fall at the same
    // times whatever the project's default rate is.
    const int r = project.fps;
    QList<int> media;
    for (const QString &file : files) {
        const MediaInfo info = openMediaFile(file);
        if (!info.ok) {
            printLine(QStringLiteral("FAIL probe %1: %2").arg(file, info.error));
            return 2;
        }
        media.append(project.addMedia(mediaFromInfo(file, info)));
    }
    if (media.isEmpty())
        return 2;
    const int v1 = project.trackIds(0).value(0);
    const int v2 = project.trackIds(0).value(1);
    const int a1 = project.trackIds(1).value(0);
    // A still has no length of its own and gets three seconds. The id must come from addMedia
    // above, since the lookup is not tested for null.
    const auto lengthOf = [&](int id) -> int64_t {
        const Media *m = project.mediaById(id);
        return m->still ? 3 * r : project.mediaFrames(*m);
    };
    project.placeMedia(media.at(0), 0, lengthOf(media.at(0)), 0, v1, a1, false);
    printLine(QStringLiteral("placed first: duration %1").arg(project.endFrame()));
    if (media.size() >= 2) {
        const int64_t before = project.endFrame();
        // At most three seconds of the second file go in at the two-second point; at 25 frames per
        // second that is up to 75 frames at frame 50.
        project.placeMedia(media.at(1), 0, std::min<int64_t>(3 * r, lengthOf(media.at(1))), 2 * r, v1, a1, true);
        printLine(QStringLiteral("inserted second at %1: duration %2 -> %3").arg(2 * r).arg(before).arg(project.endFrame()));
    }
    const int cuts = project.cutAll(6 * r);
    int64_t deleted = 0;
    int64_t before = project.endFrame();
    int cutId = 0;
    // Looks for the piece that begins exactly at the cut. A film shorter than six seconds has
    // none, so cutId stays 0 and the deletion is skipped. The id is kept rather than a pointer
    // because removeClips changes the list.
    for (const Clip &c : project.clips)
        if (c.track == v1 && c.start == 6 * r)
            cutId = c.id;
    if (cutId) {
        // Read before the removal, as the clip is gone afterwards.
        deleted = project.clip(cutId)->length;
        project.removeClips(project.withLinked({cutId}), true);
    }
    printLine(QStringLiteral("cut %1 clips at %2; ripple-deleted %3 frames: duration %4 -> %5")
                  .arg(cuts).arg(6 * r).arg(deleted).arg(before).arg(project.endFrame()));
    const Clip *last = nullptr;
    for (const Clip &c : project.clips)
        if (c.track == v1 && (!last || c.start > last->start))
            last = &c;
    // Only the id goes into the edit, and the pointer is not used again, since editing may move
    // the clips. The half second is rounded down: 12 frames at a rate of 25.
    if (last)
        project.trimEnd(last->id, -(r / 2), true);
    if (media.size() >= 3)
        project.placeMedia(media.at(2), 0, r, 2 * r, v2, 0, false);
    project.addMarker(r, QStringLiteral("test"));
    printLine(QStringLiteral("final: %1 clips, duration %2 frames (%3)")
                  .arg(project.clips.size()).arg(project.endFrame()).arg(timecodeText(project.endFrame(), r)));
    // Writing, reading and writing again must give the same bytes, so a value lost or altered on
    // reading shows up as a difference. The same bytes are then saved to disk.
    const QByteArray document = project.writeDocument();
    Project back;
    QString error;
    if (!readProjectDocument(document, back, error) || back.writeDocument() != document) {
        printLine(QStringLiteral("FAIL project round trip: ") + error);
        return 3;
    }
    const QFileInfo out(output);
    // Only the last suffix is replaced: film.v2.mp4 is saved as film.v2.jorvedit.
    QFile saved(out.absolutePath() + QLatin1Char('/') + out.completeBaseName() + QStringLiteral(".jorvedit"));
    // A team's project of that name stays as its members saved it.
    if (isTeamProject(saved.fileName()))
        printLine(QStringLiteral("kept %1: it is a team's project").arg(saved.fileName()));
    else if (saved.open(QIODevice::WriteOnly))
        saved.write(document);
    saved.close();
    EncodeSettings settings;
    settings.path = output;
    settings.size = project.size;
    settings.fps = r;
    ExportServices services;
    services.context = context;
    QString message;
    // The film is opened for comparison only once the export has succeeded. If the comparison
    // fails, its reason replaces the export's message.
    if (exportRun(project, settings, nullptr, {}, &message, services)
        && exportShowsItsSources(project, output, context, &message)) {
        printLine(QStringLiteral("OK export: ") + message);
        return 0;
    }
    printLine(QStringLiteral("FAIL export: ") + message);
    return 4;
}

int makePresetsMode(const QString &folder)
{
    QString why;
    if (!writePresetPacks(folder, &why)) {
        printLine(QStringLiteral("FAIL ") + why);
        return 1;
    }
    printLine(QStringLiteral("JORV presets written: %1").arg(makeJorvPresets().size()));
    return 0;
}

} // namespace editor
