/*
 * Takes one media file through the whole path from sound to subtitles: find the recognizer, place
 * the file as the only clip of a project, write the project's sound as a WAV, transcribe it and
 * print the cues. Each step needs the result of the one before, so the first that fails prints its
 * reason and returns 1.
 */
#include "editor/selftest/speechtest.h"

#include "editor/app/batchmodes.h"
#include "editor/model/project.h"
#include "editor/quality/qualitycheck.h"
#include "editor/render/mediareader.h"
#include "editor/speech/speechtotext.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

namespace editor {

namespace {

constexpr int kFps = 25;

QString cueLine(const SubtitleCue &cue)
{
    // All three values go in with one call, so a "%1" inside the cue text is not taken for a
    // placeholder.
    return QStringLiteral("%1 - %2  %3")
        .arg(qualityTimecode(cue.start, kFps), qualityTimecode(cue.end, kFps), cue.text);
}

} // namespace

int speechTest(const QString &dataFolder, const QString &file)
{
    const SpeechRecognizer recognizer = whisperProgram(dataFolder);
    if (recognizer.program.isEmpty() || recognizer.model.isEmpty()) {
        printLine(QStringLiteral("FAIL no recognizer in ") + whisperFolder(dataFolder).join(QStringLiteral(", ")));
        return 1;
    }
    printLine(QStringLiteral("recognizer ") + recognizer.program + QStringLiteral(" model ") + recognizer.model);

    const MediaInfo info = openMediaFile(file);
    if (!info.ok || !info.hasAudio) {
        printLine(QStringLiteral("FAIL no sound in ") + file);
        return 1;
    }
    Project project;
    project.fps = kFps;
    const int32_t media = project.addMedia(mediaFromInfo(file, info));
    // Rounded down to whole frames, so 2.5 s give 62; a file shorter than one frame still gets
    // one.
    const int64_t frames = std::max<int64_t>(1, info.durationUs * kFps / 1000000);
    const int32_t video = info.hasVideo ? project.trackIds(0).value(0) : 0;
    project.placeMedia(media, 0, frames, 0, video, project.trackIds(1).value(0), false);

    // Removed with its contents when the function returns, so the WAV does not outlast the test.
    QTemporaryDir work;
    QElapsedTimer clock;
    clock.start();
    const QString wav = work.filePath(QStringLiteral("speech.wav"));
    QString why;
    if (!work.isValid() || !writeSequenceWav(project, wav, {}, &why)) {
        // When the folder could not be made, writeSequenceWav never ran and the reason comes from
        // the folder.
        printLine(QStringLiteral("FAIL sound: ") + (why.isEmpty() ? work.errorString() : why));
        return 1;
    }
    const QString language = qEnvironmentVariableIsSet("JORV_SPEECH_LANG") ? qEnvironmentVariable("JORV_SPEECH_LANG")
                                                                           : QStringLiteral("auto");
    int last = -1;
    const auto progress = [&last](double fraction) {
        const int p = int(fraction * 100);
        // Prints only on entering another quarter: 10 prints nothing, 30 prints "30%", and a jump
        // from 30 to 80 prints once. The starting -1 divides to 0, so the first quarter stays
        // silent.
        if (p / 25 != last / 25)
            printLine(QStringLiteral("  %1%").arg(p));
        last = p;
        return true;
    };
    QList<SubtitleCue> cues;
    if (!transcribe(recognizer, wav, language, kFps, work.path(), progress, &cues, &why)) {
        printLine(QStringLiteral("FAIL recognizer: ") + why);
        return 1;
    }
    for (const SubtitleCue &cue : cues)
        printLine(cueLine(cue));
    printLine(QStringLiteral("%1 subtitles from %2 s of sound in %3 s")
                  .arg(cues.size())
                  .arg(double(info.durationUs) / 1e6, 0, 'f', 1)
                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    return cues.isEmpty() ? 1 : 0;
}

} // namespace editor
