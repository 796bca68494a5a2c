// Speech to text from the window: the recognizer and its model are found
// (a model downloaded once on request), the sequence sound is written for
// it and its cues become a new subtitle track.
#include "editor/ui/shell/editorwindow.h"

#include "editor/speech/speechtotext.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/shell/progresscallbacks.h"
#include "editor/ui/shell/undoarea.h"

#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace editor {

namespace {

// The model offered for download; its address is a setting, and so are its
// digest and size, which belong with whatever file the address names.
const char kModelUrl[] = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.bin";
const char kModelFile[] = "ggml-base.bin";
constexpr qint64 kModelSize = 147951465;

} // namespace

void EditorWindow::transcribe()
{
    const QString title = tr("Speech to text");
    SpeechRecognizer recognizer = whisperProgram(m_dataFolder);
    const bool download = !recognizer.program.isEmpty() && recognizer.model.isEmpty()
        && ask(title, tr("The speech recognizer needs a model file. Download it now?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    // Made at the first step of work, never while a question waits: a modal
    // progress window that came up over the question would take its clicks.
    std::unique_ptr<QProgressDialog> progress;
    auto step = [&](int percent) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(title, tr("Cancel"), 0, 100, this);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->show();
        }
        return progressGoesOn(progress.get(), percent);
    };
    const auto endProgress = [&progress] { progress.reset(); };
    if (download) {
        // Up before the download waits: the window takes no click meanwhile.
        step(0);
        SpeechModel model;
        model.url = m_settings.value(QStringLiteral("speech/modelUrl"), QLatin1String(kModelUrl)).toString();
        model.fileName = QFileInfo(QUrl(model.url).path()).fileName();
        if (model.fileName.isEmpty())
            model.fileName = QLatin1String(kModelFile);
        model.sha256 = m_settings.value(QStringLiteral("speech/modelSha256")).toByteArray();
        model.size = m_settings.value(QStringLiteral("speech/modelSize"), kModelSize).toLongLong();
        QString why;
        const bool ok = downloadSpeechModel(
            model, m_dataFolder + QStringLiteral("/whisper"),
            [&](qint64 received, qint64 total) { return step(total > 0 ? int(received * 100 / total) : 0); }, &why);
        endProgress();
        if (!ok) {
            m_bars->showStatus(why);
            return;
        }
        recognizer = whisperProgram(m_dataFolder);
    }
    if (recognizer.program.isEmpty() || recognizer.model.isEmpty()) {
        ask(title,
            tr("Install the whisper.cpp program (whisper-cli) and a ggml model file in one of these folders:\n%1")
                .arg(QDir::toNativeSeparators(whisperFolder(m_dataFolder).join(QLatin1Char('\n')))),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QTemporaryDir work;
    const QString wav = work.filePath(QStringLiteral("speech.wav"));
    QList<SubtitleCue> cues;
    QString why;
    const bool ok = writeSequenceWav(
                        project(), wav, [&](double f) { return step(int(f * 15)); }, &why)
        && editor::transcribe(
                        recognizer, wav, QStringLiteral("auto"), project().fps, work.path(),
                        [&](double f) { return step(int(15 + 85 * f)); }, &cues, &why);
    endProgress();
    if (!ok) {
        m_bars->showStatus(why);
        return;
    }
    if (cues.isEmpty()) {
        m_bars->showStatus(tr("No speech was heard"));
        return;
    }
    Project next = project();
    const int track = next.addSubtitleTrack(tr("Speech") + QStringLiteral(" (auto)"), QStringLiteral("auto"));
    next.subtitleTrack(track)->cues = cues;
    m_undo->commit(next, tr("Speech to text"));
    m_panels->subtitles()->selectTrack(track);
    m_panels->showDock(QStringLiteral("subtitles"));
    m_bars->showStatus(tr("%n subtitle(s) heard; check them in the Subtitles window", nullptr, int(cues.size())));
}

} // namespace editor
