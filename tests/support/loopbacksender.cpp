/*
 * Runs an ffmpeg child process as a live source for tests: startLoopbackSender() launches it and
 * hands its ownership to the caller, and stopSender() ends it and empties the caller's pointer.
 */
#include "tests/support/loopbacksender.h"

#include "tests/support/childdies.h"
#include "tests/support/mediafixtures.h"

namespace testsupport {

std::unique_ptr<QProcess> startLoopbackSender(const QString &url, const QString &picture, bool srt, bool quiet,
                                              int seconds)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(quiet ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    if (quiet)
        p->setStandardErrorFile(QProcess::nullDevice());
    endWithTheTest(*p);
    p->start(findProgram(QStringLiteral("ffmpeg")),
             {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
              QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), picture,
              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"), QString::number(seconds),
              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
              QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"), QStringLiteral("15"),
              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
              QStringLiteral("-f"), srt ? QStringLiteral("mpegts") : QStringLiteral("flv"), url});
    // The result is not looked at, so the caller gets a process object even when ffmpeg could not
    // start; its state() is then NotRunning.
    p->waitForStarted();
    return p;
}

void stopSender(std::unique_ptr<QProcess> &sender)
{
    // Since reset() below leaves the pointer null, a second call returns here and does nothing.
    if (!sender)
        return;
    sender->kill();
    // kill() does not wait for the process to end, so this gives it up to five seconds before the
    // object is destroyed.
    sender->waitForFinished(5000);
    sender.reset();
}

} // namespace testsupport
