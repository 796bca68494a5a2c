#pragma once

// The guest's fake camera and microphone files for headless Chromium.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cmath>
#include <utility>

namespace guestpeers {

constexpr int kCameraWidth = 640;
constexpr int kCameraHeight = 360;
constexpr int kBlinkSize = 40;

// A colour as the fake camera's file holds it (full-range Y, Cb, Cr).
struct CameraColor
{
    int y, cb, cr;
};
constexpr CameraColor kCameraMagenta{105, 212, 234};
constexpr CameraColor kCameraGreen{145, 54, 34};

// A fake camera of a few pictures: magenta on the left half, green on the
// right (or the colours given); with a blink, a white square at the top left
// shows in the first half of every second, so a picture that stands still can
// be told from one that goes on.
inline bool writeCamera(const QString &path, bool blink = false, CameraColor left = kCameraMagenta,
                        CameraColor right = kCameraGreen)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArrayLiteral("YUV4MPEG2 W640 H360 F30:1 Ip A1:1 C420jpeg\n"));
    const int w = kCameraWidth, h = kCameraHeight;
    const auto picture = [w, h, left, right](bool square) {
        const auto inSquare = [square](int x, int y) { return square && x < kBlinkSize && y < kBlinkSize; };
        QByteArray out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.append(char(inSquare(x, y) ? 235 : x < w / 2 ? left.y : right.y));
        for (const auto &[l, r] : {std::pair{left.cb, right.cb}, std::pair{left.cr, right.cr}})
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x)
                    out.append(char(inSquare(2 * x, 2 * y) ? 128 : x < w / 4 ? l : r));
        return out;
    };
    const QByteArray plain = picture(false), square = picture(true);
    for (int i = 0; i < 30; ++i) {
        f.write(QByteArrayLiteral("FRAME\n"));
        f.write(blink && i < 15 ? square : plain);
    }
    return true;
}

// How the fake microphone sounds. Its pitches fill whole cycles of 100 ms, so
// a reading of one does not take in another.
enum class Voice {
    Tone,      // a steady 1 kHz tone
    Syllables, // 1 kHz in syllables: 250 ms of it, then 150 ms of silence
    Speech,    // syllables that rise and fall, their pitch stepping 700, 1000, 1300 Hz
};

inline QList<double> voicePitches(Voice voice)
{
    return voice == Voice::Speech ? QList<double>{700, 1000, 1300} : QList<double>{1000};
}

// The fake microphone, 48 kHz stereo, 16-bit: 4 s of a tone or of
// syllables, which the browser plays in a loop; speech runs two minutes
// without repeating itself (syllables of changing length, pitch and pause),
// since a voice that loops every few seconds is what a noise suppressor
// learns as noise and takes down over the call, and no speaker does that.
inline bool writeVoice(const QString &path, Voice voice = Voice::Tone)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int frames = 48000 * (voice == Voice::Speech ? 120 : 4);
    const QList<double> pitches = voicePitches(voice);
    quint32 seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(below));
    };
    QByteArray data;
    int start = 0, sounding = 12000, length = 19200;
    double hz = pitches.first();
    for (int i = 0; i < frames; ++i) {
        if (i - start >= length) {
            start = i;
            if (voice == Voice::Speech) {
                sounding = 4800 + 2400 * next(6);       // 100-350 ms
                length = sounding + 2400 + 2400 * next(5); // then 50-250 ms of pause
                hz = pitches[next(int(pitches.size()))];
            }
        }
        const int at = i - start;
        double gain = 1;
        if (voice != Voice::Tone && at >= sounding)
            gain = 0;
        else if (voice == Voice::Speech)
            gain = std::sin(3.141592653589793 * at / sounding);
        const auto s = qint16(std::lround(12000 * gain * std::sin(6.283185307179586 * hz * i / 48000.0)));
        for (int c = 0; c < 2; ++c) {
            data.append(char(s & 0xff));
            data.append(char((s >> 8) & 0xff));
        }
    }
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    f.write("RIFF" + le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(48000)
            + le32(48000 * 4) + le16(4) + le16(16) + "data" + le32(quint32(data.size())));
    f.write(data);
    return true;
}

} // namespace guestpeers
