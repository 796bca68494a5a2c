// Transcripts, imported subtitle files and the language buses' sound beside recordings.
#include "studio/captions/captionhub.h"

#include "common/openfailure.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/captions/captionwav.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

const QString kArea = QStringLiteral("Captions");
// The shortest time a transcript entry stays up, even if the next line came sooner.
constexpr qint64 kMinEntryMs = 800;
constexpr int kPumpMs = 50;
constexpr int kLanguageRate = 48000;
constexpr int kLanguageChannels = 2;
// Must follow kLanguageRate: 48000 frames a second are 48 a millisecond.
constexpr qint64 kFramesPerMs = 48;
// The most one bus renders in one pump, a second of sound. After a stall the backlog is made up
// over several pumps instead of in one huge buffer.
constexpr qint64 kMaxRenderFrames = 48000;
constexpr qint64 kWavHeaderBytes = 44;
constexpr int kBlockBytes = kLanguageChannels * 2;
// The 32-bit RIFF size must hold the data and 36 bytes more, in whole frames.
constexpr qint64 kWavDataLimit = (0xFFFFFFFFLL - 36) / kBlockBytes * kBlockBytes;
// 0 means that kWavDataLimit applies; see languageDataLimit.
qint64 g_languageDataLimit = 0;

enum class TranscriptFormat { Srt, Vtt, Text };

// A word other than srt or vtt gives plain text, so an unknown file suffix still yields a readable
// transcript.
TranscriptFormat formatOf(const QString &word)
{
    if (word == QLatin1String("srt"))
        return TranscriptFormat::Srt;
    if (word == QLatin1String("vtt"))
        return TranscriptFormat::Vtt;
    return TranscriptFormat::Text;
}

QByteArray languageHeader(qint64 dataBytes)
{
    QByteArray header;
    writeWavHeader(header, kLanguageRate, kLanguageChannels, unsigned(dataBytes));
    return header;
}

} // namespace

// Hours are not wrapped and simply grow wider past 99. 3723004 with a comma gives 01:02:03,004.
QString CaptionHub::formatCaptionTime(qint64 ms, QChar separator)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, zero)
        .arg((ms / 60000) % 60, 2, 10, zero)
        .arg((ms / 1000) % 60, 2, 10, zero)
        .arg(separator)
        .arg(ms % 1000, 3, 10, zero);
}

// Replaces path separators and other characters that Windows forbids in file names, so pt/BR
// becomes pt_BR and cannot lead into another folder.
QString CaptionHub::cleanFileCode(const QString &code)
{
    QString clean = code.trimmed();
    for (QChar &c : clean)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return clean;
}

// Drops only the last suffix, and looks for the dot in the file name alone: rec.d/show.1.mkv gives
// rec.d/show.1. The transcripts and the language audio build their names on this.
QString CaptionHub::recordingBase(const QString &recordingPath)
{
    const QFileInfo info(recordingPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return info.path() + QLatin1Char('/') + (dot < 0 ? name : name.left(dot));
}

QString CaptionHub::transcript(int track, const QString &format) const
{
    const TranscriptFormat f = formatOf(format);
    // Times count from the recording's start, or from the first line if no start is marked. With a
    // start at 10000, a line begun at 12500 is written at 2500 and one begun at 9000 is left out.
    const qint64 base = m_transcriptStart >= 0 ? m_transcriptStart : (m_lines.isEmpty() ? 0 : m_lines.first().start);
    QString out;
    if (f == TranscriptFormat::Vtt)
        out = QStringLiteral("WEBVTT\n\n");
    int number = 0;
    for (const CaptionLine &line : m_lines) {
        if (line.start < base)
            continue;
        // A line may have fewer texts than there are tracks; value() then gives an empty string
        // and the line is skipped.
        QString text = line.texts.value(track);
        if (text.isEmpty())
            continue;
        // Only the first track's text gets the speaker here, since addLine stores the name apart
        // from the words.
        if (track == 0 && !line.speaker.isEmpty())
            text = line.speaker + QStringLiteral(": ") + text;
        const qint64 start = line.start - base;
        // addLine may have cut the line short when the next one came. A line from 5000 to 5300 is
        // shown until 5800, even if that overlaps its successor.
        const qint64 end = std::max(line.end, line.start + kMinEntryMs) - base;
        switch (f) {
        case TranscriptFormat::Srt:
            // The number rises only for lines that are written, so skipped ones leave no gap.
            out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                       .arg(++number)
                       .arg(formatCaptionTime(start, QLatin1Char(',')), formatCaptionTime(end, QLatin1Char(',')), text);
            break;
        case TranscriptFormat::Vtt:
            out += QStringLiteral("%1 --> %2\n%3\n\n")
                       .arg(formatCaptionTime(start, QLatin1Char('.')), formatCaptionTime(end, QLatin1Char('.')), text);
            break;
        case TranscriptFormat::Text:
            // The first 8 characters leave out the milliseconds: 00:00:02.
            out += QStringLiteral("[%1] %2\n").arg(formatCaptionTime(start, QLatin1Char('.')).left(8), text);
            break;
        }
    }
    return out;
}

bool CaptionHub::saveTranscript(int track, const QString &path, QString *error) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = OpenFailure::reason(file, OpenFailure::Way::Write);
        return false;
    }
    // The path's suffix chooses the format, whatever its case.
    file.write(transcript(track, QFileInfo(path).suffix().toLower()).toUtf8());
    return true;
}

void CaptionHub::markRecordingStart()
{
    m_transcriptStart = now();
}

void CaptionHub::writeTranscripts(const QString &recordingPath)
{
    // Without a marked start there is nothing to write, and since the mark is removed at the end,
    // a second call for the same recording does nothing.
    if (m_transcriptStart < 0)
        return;
    const QString base = recordingBase(recordingPath);
    auto save = [this](int track, const QString &path) {
        QString why;
        if (!saveTranscript(track, path, &why))
            logEvent(LogLevel::Warning, kArea, tr("The transcript %1 could not be written: %2").arg(path, why));
    };
    for (int i = 0; i < m_tracks.size(); ++i) {
        // Tested as SRT because that is empty when no line has text, while VTT always has its
        // heading.
        if (transcript(i, QStringLiteral("srt")).isEmpty())
            continue;
        save(i, base + QLatin1Char('.') + cleanFileCode(m_tracks.at(i).code) + QStringLiteral(".srt"));
        if (i == 0)
            save(0, base + QStringLiteral(".transcript.txt"));
    }
    m_transcriptStart = -1;
}

bool CaptionHub::importSubtitles(int track, const QString &path, QString *error)
{
    if (track < 0 || track >= m_tracks.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = OpenFailure::reason(file, OpenFailure::Way::Read);
        return false;
    }
    const QList<SubtitleCue> cues = parseSubtitleText(QString::fromUtf8(file.readAll()));
    if (cues.isEmpty()) {
        if (error)
            *error = tr("There are no subtitles in this file.");
        return false;
    }
    // The track's earlier cues are replaced only now, so a file that cannot be read or holds no
    // cues leaves them as they were.
    m_tracks[track].cues = cues;
    // One index serves all tracks. -1 lets the first step forward land on cue 0.
    m_cueIndex = -1;
    logEvent(LogLevel::Info, kArea, tr("Imported %1 lines for %2").arg(cues.size()).arg(m_tracks.at(track).name));
    emit linesChanged();
    return true;
}

void CaptionHub::clearImported(int track)
{
    if (track < 0 || track >= m_tracks.size())
        return;
    m_tracks[track].cues.clear();
    // The new generation also turns away a text still on its way from before.
    setTrackText(track, QString(), newGeneration());
    emit linesChanged();
}

void CaptionHub::stepImported(int delta)
{
    // The longest track sets the range, so stepping can go on after a shorter track has run out;
    // that one then shows nothing.
    qsizetype most = 0;
    for (const CaptionTrack &t : std::as_const(m_tracks))
        most = std::max(most, t.cues.size());
    if (most == 0)
        return;
    m_cueIndex = std::max(0, std::min(int(most) - 1, m_cueIndex + delta));
    const qint64 gen = newGeneration();
    for (int i = 0; i < m_tracks.size(); ++i) {
        const QList<SubtitleCue> &cues = m_tracks.at(i).cues;
        if (!cues.isEmpty())
            setTrackText(i, m_cueIndex < cues.size() ? cues.at(m_cueIndex).text : QString(), gen);
    }
    const QList<SubtitleCue> &first = m_tracks.constFirst().cues;
    // Playback follows the step by taking the start of the first track's cue as its position. The
    // running part must restart too, or the time already played would be added on top. Past that
    // track's last cue the position returns to 0.
    if (!first.isEmpty()) {
        m_playOffset = m_cueIndex < first.size() ? std::max<qint64>(0, first.at(m_cueIndex).startMs) : 0;
        if (m_playing)
            m_playStart = now();
    }
    emit linesChanged();
}

// The offset holds what was played up to the last start, and the running part is added only while
// playing. With an offset of 5000 and a start at 20000, the position at 21500 is 6500.
qint64 CaptionHub::playPosition() const
{
    return m_playOffset + (m_playing ? now() - m_playStart : 0);
}

void CaptionHub::setPlaying(bool on)
{
    // A repeated pause must stop here, or it would add the time since m_playStart once more.
    if (on == m_playing)
        return;
    if (on)
        m_playStart = now();
    else
        m_playOffset += now() - m_playStart;
    m_playing = on;
    emit statusChanged();
}

qint64 CaptionHub::languageDataLimit()
{
    return g_languageDataLimit > 0 ? g_languageDataLimit : kWavDataLimit;
}

void CaptionHub::setLanguageDataLimitForTests(qint64 bytes)
{
    // Rounds down to whole frames: 1001 becomes 1000. Anything below one frame gives 0, which
    // brings the real limit back.
    g_languageDataLimit = bytes > 0 ? bytes / kBlockBytes * kBlockBytes : 0;
}

// Opens one file for each bus with a language code and switches on its tap. The timer then moves
// the sound over through pumpLanguageAudio until stopLanguageAudio completes the headers.
void CaptionHub::recordLanguageAudio(const QString &recordingPath)
{
    // Finishes files still open before their pointers are replaced.
    stopLanguageAudio();
    if (!m_audio || !m_settings.recordLanguages)
        return;
    const QString base = recordingBase(recordingPath);
    bool any = false;
    for (int bus = 0; bus < 2; ++bus) {
        const QString code = cleanFileCode(m_settings.busLanguages[bus]);
        if (code.isEmpty())
            continue;
        auto *file = new QFile(base + QStringLiteral(".audio-") + code + QStringLiteral(".wav"));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            logEvent(LogLevel::Error, kArea, tr("Language audio: ") + OpenFailure::reason(*file, OpenFailure::Way::Write));
            // One file that cannot be opened does not keep the other bus from being recorded.
            delete file;
            continue;
        }
        // Holds the first 44 bytes for the header that stopLanguageAudio writes with the real
        // size.
        file->write(languageHeader(0));
        m_languageFiles[bus] = file;
        m_languageFull[bus] = false;
        m_renderedFrames[bus] = 0;
        m_audio->setCaptionTap(bus, true);
        any = true;
    }
    if (!any)
        return;
    // Both buses measure their due frames from this moment.
    m_languageStart = now();
    m_languageTimer = new QTimer(this);
    m_languageTimer->setInterval(kPumpMs);
    connect(m_languageTimer, &QTimer::timeout, this, &CaptionHub::pumpLanguageAudio);
    m_languageTimer->start();
    logEvent(LogLevel::Info, kArea, tr("Recording the language audio"));
}

void CaptionHub::appendLanguageSamples(int bus, const QVector<float> &samples)
{
    QFile *file = m_languageFiles[bus];
    if (samples.isEmpty() || m_languageFull[bus])
        return;
    // What the data chunk can still take, in bytes, while count is in samples of 2 bytes each.
    const qint64 room = languageDataLimit() - (file->size() - kWavHeaderBytes);
    qsizetype count = samples.size();
    if (count * 2 > room) {
        // Dividing by the block first keeps whole frames: 10 bytes of room give 2 frames, which
        // are 4 samples.
        count = qsizetype(std::max<qint64>(0, room) / kBlockBytes * kLanguageChannels);
        // Stops later pieces and also keeps the warning from being repeated every pump.
        m_languageFull[bus] = true;
        logEvent(LogLevel::Warning, kArea,
                 tr("The language audio %1 reached the largest size of a WAV file and stops growing")
                     .arg(QFileInfo(file->fileName()).fileName()));
    }
    floatToPcm16(samples.constData(), count, m_pcm);
    file->write(m_pcm);
}

void CaptionHub::pumpLanguageAudio()
{
    if (!m_audio)
        return;
    for (int bus = 0; bus < 2; ++bus) {
        if (!m_languageFiles[bus])
            continue;
        if (!m_audio->busPlaying(bus)) {
            // Nobody pulls a bus that plays on no device: rendering it is what fills its tap.
            const qint64 due = (now() - m_languageStart) * kFramesPerMs;
            if (m_renderedFrames[bus] < due) {
                const qint64 frames = std::min(due - m_renderedFrames[bus], kMaxRenderFrames);
                m_scratch.resize(size_t(frames) * kLanguageChannels);
                // The samples in m_scratch are not written themselves; the file gets what the tap
                // collected.
                m_audio->renderBus(bus, m_scratch.data(), int(frames));
                m_renderedFrames[bus] += frames;
            }
        }
        appendLanguageSamples(bus, m_audio->takeCaptionTap(bus));
    }
}

void CaptionHub::stopLanguageAudio()
{
    // The timer goes first so that no pump can meet a closed file. Deleting a null pointer does
    // nothing, so the call is harmless when no recording runs.
    delete m_languageTimer;
    m_languageTimer = nullptr;
    for (int bus = 0; bus < 2; ++bus) {
        QFile *file = m_languageFiles[bus];
        if (!file)
            continue;
        if (m_audio) {
            // Fetches what came in since the last pump, before the tap is switched off and the
            // size is taken.
            appendLanguageSamples(bus, m_audio->takeCaptionTap(bus));
            m_audio->setCaptionTap(bus, false);
        }
        // A file shorter than its header counts as empty, since a negative size would turn into a
        // huge unsigned one.
        const qint64 data = file->size() > kWavHeaderBytes ? file->size() - kWavHeaderBytes : 0;
        file->seek(0);
        file->write(languageHeader(data));
        file->close();
        delete file;
        m_languageFiles[bus] = nullptr;
    }
}
