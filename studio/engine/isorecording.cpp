#include "studio/engine/isorecording.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDaySeconds = 24 * 3600;

bool writeText(const QString &path, const QString &text, QString *why)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(path));
    return false;
}

} // namespace

QString isoTimecodeText(qint64 frame, int fps)
{
    fps = std::max(fps, 1);
    const qint64 day = kDaySeconds * fps;
    frame = ((frame % day) + day) % day;
    const qint64 seconds = frame / fps;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frame % fps, 2, 10, QLatin1Char('0'));
}

qint64 isoTimecodeFrame(const QString &timecode, int fps)
{
    const QStringList f = QString(timecode).replace(QLatin1Char(';'), QLatin1Char(':')).split(QLatin1Char(':'));
    if (f.size() != 4)
        return 0;
    return (f[0].toLongLong() * 3600 + f[1].toLongLong() * 60 + f[2].toLongLong()) * fps + f[3].toLongLong();
}

qint64 isoFrameOfMs(qint64 ms, int fps)
{
    // Frame times lie anywhere on the engine's grid: the recordings number a
    // frame by its nearest place on their own, as the encoder does.
    return std::llround(double(ms) * std::max(fps, 1) / 1000.0);
}

QString isoStartTimecode(const QString &answer, int fps, qint64 msSinceMidnight)
{
    if (answer.isEmpty())
        return isoTimecodeText((msSinceMidnight + kIsoLeadMs) * fps / 1000, fps);
    if (QString(answer).replace(QLatin1Char(';'), QLatin1Char(':')).split(QLatin1Char(':')).size() != 4)
        return answer;
    return isoTimecodeText(isoTimecodeFrame(answer, fps) + fps * kIsoLeadMs / 1000, fps);
}

QString isoFilePath(const QString &folder, const QString &safeLabel, const QString &format, const QList<IsoFile> &files)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString base = n == 1 ? safeLabel : QStringLiteral("%1 %2").arg(safeLabel).arg(n);
        const QString path = dir.filePath(base + QLatin1Char('.') + format);
        const bool listed = std::any_of(files.begin(), files.end(), [&base](const IsoFile &f) {
            return QFileInfo(f.path).completeBaseName() == base;
        });
        // A folder shared with an earlier recording keeps its files.
        if (!listed && !QFileInfo::exists(path))
            return path;
    }
}

QString isoCutListText(const QString &folderName, const QString &startTimecode, int fps, const QList<IsoFile> &files,
                       const QList<IsoCut> &cuts)
{
    const qint64 startFrame = isoTimecodeFrame(startTimecode, fps);
    const IsoFile *program = nullptr;
    for (const IsoFile &f : files)
        if (f.label == QLatin1String("Program")) {
            program = &f;
            break;
        }
    QString text = QStringLiteral("TITLE: JORV ISO %1\nFCM: NON-DROP FRAME\n\n").arg(folderName);
    int event = 0;
    for (int i = 0; i + 1 < cuts.size(); ++i) {
        const IsoCut &cut = cuts[i];
        const IsoCut &next = cuts[i + 1];
        if (cut.ms >= next.ms)
            continue;
        const IsoFile *clip = nullptr;
        for (const IsoFile &f : files)
            if (f.sceneId != 0 && f.sceneId == cut.sceneId) {
                clip = &f;
                break;
            }
        if (!clip)
            clip = program;
        if (!clip)
            continue;
        const QString in = isoTimecodeText(isoFrameOfMs(cut.ms, fps) + startFrame, fps);
        const QString out = isoTimecodeText(isoFrameOfMs(next.ms, fps) + startFrame, fps);
        text += QStringLiteral("%1  AX       V     C        %2 %3 %2 %3\n")
                    .arg(++event, 3, 10, QLatin1Char('0'))
                    .arg(in, out);
        text += QStringLiteral("* FROM CLIP NAME: %1\n\n").arg(QFileInfo(clip->path).fileName());
    }
    return text;
}

QString isoDescriptionText(const QString &startTimecode, int fps, const QList<IsoFile> &files, bool withSound)
{
    QString text = QStringLiteral("JORV ISO\nStart timecode: %1\nFrame rate: %2\n\n").arg(startTimecode).arg(fps);
    for (const IsoFile &f : files)
        text += QFileInfo(f.path).fileName() + QLatin1Char('\n');
    if (withSound)
        text += QStringLiteral("Sound: each mixer channel as a WAV file, from the same start\n");
    return text;
}

bool writeIsoLists(const QString &folder, const QString &startTimecode, int fps, const QList<IsoFile> &files,
                   const QList<IsoCut> &cuts, QString *why)
{
    const QDir dir(folder);
    if (!writeText(dir.filePath(QStringLiteral("Program cuts.edl")),
                   isoCutListText(dir.dirName(), startTimecode, fps, files, cuts), why))
        return false;
    return writeText(dir.filePath(QStringLiteral("ISO.txt")),
                     isoDescriptionText(startTimecode, fps, files, dir.exists(QStringLiteral("Sound"))), why);
}
