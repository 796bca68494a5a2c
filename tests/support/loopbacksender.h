#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace testsupport {

// An ffmpeg sender pushing a lavfi picture (such as "testsrc2=size=320x180:rate=15")
// with a 440 Hz tone for `seconds` to the address: MPEG-TS for SRT, FLV for RTMP.
// Its errors go to the test's standard error unless quiet.
std::unique_ptr<QProcess> startLoopbackSender(const QString &url, const QString &picture, bool srt,
                                              bool quiet = false, int seconds = 30);
// Kills the sender and waits for its end.
void stopSender(std::unique_ptr<QProcess> &sender);

} // namespace testsupport
