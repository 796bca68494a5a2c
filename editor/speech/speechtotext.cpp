#include "editor/speech/speechtotext.h"

#include "editor/render/renderer.h"
#include "editor/subtitles/subtitlefiles.h"

#include "common/boundedread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBlock = 48000; // one second of mixed sound a step
constexpr double kSmoothing = 0.6;
constexpr int kStartMs = 15000;
constexpr int kPollMs = 200;
constexpr int kKillMs = 3000;
constexpr int kOutputTail = 400;
constexpr qint64 kMaxOutputBytes = 64 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Subtitles", text);
}

const QStringList &programNames()
{
    static const QStringList names = {QStringLiteral("whisper-cli"), QStringLiteral("main")};
    return names;
}

QString envFile(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return !value.isEmpty() && QFileInfo(value).isFile() ? value : QString();
}

QByteArray wavHeader(quint32 dataSize)
{
    QByteArray h(44, '\0');
    char *d = h.data();
    auto u32 = [&](int at, quint32 v) { qToLittleEndian(v, d + at); };
    auto u16 = [&](int at, quint16 v) { qToLittleEndian(v, d + at); };
    memcpy(d, "RIFF", 4);
    u32(4, dataSize + 36);
    memcpy(d + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, 1);
    u32(24, 16000);
    u32(28, 32000);
    u16(32, 2);
    u16(34, 16);
    memcpy(d + 36, "data", 4);
    u32(40, dataSize);
    return h;
}

double fractionOf(const QByteArray &output)
{
    static const QRegularExpression pattern(QStringLiteral("progress\\s*=\\s*(\\d+)%"));
    double fraction = 0;
    auto it = pattern.globalMatch(QString::fromUtf8(output));
    while (it.hasNext())
        fraction = it.next().captured(1).toDouble() / 100.0;
    return fraction;
}

} // namespace

QStringList whisperFolder(const QString &dataFolder)
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/whisper"),
            dataFolder + QStringLiteral("/whisper")};
}

SpeechRecognizer whisperProgram(const QString &dataFolder)
{
    SpeechRecognizer found;
    found.program = envFile("JORV_WHISPER");
    qint64 largest = -1;
    for (const QString &folder : whisperFolder(dataFolder)) {
        const QDir dir(folder);
        for (const QString &name : programNames()) {
            if (!found.program.isEmpty())
                break;
            if (QFileInfo(dir.filePath(name)).isFile())
                found.program = dir.filePath(name);
        }
        const QFileInfoList models = dir.entryInfoList({QStringLiteral("ggml-*.bin")}, QDir::Files, QDir::Name);
        for (const QFileInfo &m : models) {
            if (m.size() > largest) {
                largest = m.size();
                found.model = m.absoluteFilePath();
            }
        }
    }
    const QString model = envFile("JORV_WHISPER_MODEL");
    if (!model.isEmpty())
        found.model = model;
    return found;
}

bool downloadSpeechModel(const SpeechModel &model, const QString &folder, const DownloadProgress &progress,
                         QString *message)
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(model.fileName);
    const QString partPath = target + QStringLiteral(".part");
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *message = tr("%1 could not be written").arg(QDir::toNativeSeparators(partPath));
        return false;
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(model.url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    bool stopped = false, writeFailed = false;
    qint64 received = 0;
    auto take = [&] {
        if (!reply->isOpen()) // aborted
            return;
        const QByteArray data = reply->readAll();
        if (data.isEmpty())
            return;
        digest.addData(data);
        if (!writeFailed && part.write(data) < data.size())
            writeFailed = true;
        received += data.size();
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        if (!progress || stopped)
            return;
        if (!progress(received, total > 0 ? total : model.size)) {
            stopped = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    take();
    part.close();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString errorText = reply->errorString();
    delete reply;
    if (stopped || failed || writeFailed) {
        part.remove();
        if (stopped)
            *message = tr("Stopped.");
        else if (!writeFailed)
            *message = tr("The model could not be downloaded: %1").arg(errorText);
        else
            *message = tr("%1 could not be written").arg(QDir::toNativeSeparators(partPath));
        return false;
    }
    if (digest.result().toHex() != model.sha256) {
        part.remove();
        *message = tr("The downloaded model is damaged (its check sum does not match); try again.");
        return false;
    }
    QFile::remove(target);
    if (!part.rename(target)) {
        *message = tr("%1 could not be written").arg(QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

bool writeSequenceWav(const Project &project, const QString &path, const FractionProgress &progress, QString *message)
{
    const int64_t length = project.endFrame();
    if (length < 1) {
        *message = tr("This sequence is empty");
        return false;
    }
    Renderer renderer(QSize(16, 16));
    renderer.setProject(project);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *message = tr("The file could not be created: %1").arg(path);
        return false;
    }
    const int64_t n = length * kSampleRate / std::max<int64_t>(project.fps, 1);
    file.write(wavHeader(quint32(2 * (n / 3))));
    std::vector<float> buffer(size_t(2 * kBlock));
    std::vector<qint16> samples(size_t(kBlock / 3));
    double y = 0;
    for (int64_t offset = 0; offset + 2 < n; offset += kBlock) {
        const int block = int(std::min<int64_t>(n - offset, kBlock));
        const int k = block / 3;
        if (k == 0)
            break;
        renderer.mixSound(offset, buffer.data(), 3 * k);
        const float *in = buffer.data();
        for (int s = 0; s < k; ++s) {
            double sum = 0;
            for (int j = 0; j < 3; ++j, in += 2) {
                const double m = (double(in[0]) + double(in[1])) * 0.5;
                y += kSmoothing * (m - y);
                sum += y;
            }
            const double out = std::clamp(sum / 3.0, -1.0, 1.0);
            samples[size_t(s)] = qToLittleEndian(qint16(std::lround(out * 32767)));
        }
        file.write(reinterpret_cast<const char *>(samples.data()), qint64(2 * k));
        if (progress && !progress(double(offset + 3 * k) / double(n))) {
            file.close();
            file.remove();
            *message = tr("Stopped.");
            return false;
        }
    }
    return true;
}

bool transcribe(const SpeechRecognizer &recognizer, const QString &wavPath, const QString &language, double fps,
                const QString &workFolder, const FractionProgress &progress, QList<SubtitleCue> *cues, QString *message)
{
    if (recognizer.program.isEmpty() || recognizer.model.isEmpty()) {
        *message = tr("The speech recognizer is not installed.");
        return false;
    }
    QDir().mkpath(workFolder);
    const QString base = QDir(workFolder).filePath(QStringLiteral("speech"));
    const QString srt = base + QStringLiteral(".srt");
    QFile::remove(srt);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const int threads = std::max(QThread::idealThreadCount() - 1, 1);
    const QStringList args = {QStringLiteral("-m"),           QDir::toNativeSeparators(recognizer.model),
                              QStringLiteral("-f"),           QDir::toNativeSeparators(wavPath),
                              QStringLiteral("-l"),           language.isEmpty() ? QStringLiteral("auto") : language,
                              QStringLiteral("-osrt"),        QStringLiteral("-of"),
                              QDir::toNativeSeparators(base), QStringLiteral("-t"),
                              QString::number(threads),       QStringLiteral("-pp"),
                              QStringLiteral("-ml"),          QStringLiteral("42"),
                              QStringLiteral("-sow")};
    process.start(recognizer.program, args, QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartMs)) {
        *message = tr("The speech recognizer could not be started: %1").arg(process.errorString());
        return false;
    }
    // Only the end of what it says is shown or read for progress, so only that is kept.
    QByteArray output;
    QObject::connect(&process, &QProcess::readyRead, &process,
                     [&process, &output] { readTail(&process, &output, kMaxOutputBytes); });
    while (!process.waitForFinished(kPollMs) && process.state() != QProcess::NotRunning) {
        readTail(&process, &output, kMaxOutputBytes);
        if (progress && !progress(fractionOf(output))) {
            process.kill();
            process.waitForFinished(kKillMs);
            *message = tr("Stopped.");
            return false;
        }
    }
    readTail(&process, &output, kMaxOutputBytes);
    if (progress)
        progress(fractionOf(output));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(srt)) {
        *message = tr("The speech recognizer stopped with an error.");
        const QString text = QString::fromUtf8(output).trimmed();
        if (!text.isEmpty())
            *message += QStringLiteral("\n\n") + text.right(kOutputTail);
        return false;
    }
    if (readSubtitleFile(srt, fps > 1 ? fps : 1, cues, message))
        return true;
    // A recognizer that heard nothing writes a file without a single timing line.
    QFile written(srt);
    if (written.open(QIODevice::ReadOnly) && !written.readAll().contains("-->")) {
        cues->clear();
        message->clear();
        return true;
    }
    return false;
}

} // namespace editor
