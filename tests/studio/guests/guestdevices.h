#pragma once

// The guest's fake camera and microphone files for headless Chromium.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <utility>

namespace guestpeers {

constexpr int kCameraWidth = 640;
constexpr int kCameraHeight = 360;

// A fake camera of a few pictures: magenta on the left half, green on the right.
inline bool writeCamera(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArrayLiteral("YUV4MPEG2 W640 H360 F30:1 Ip A1:1 C420jpeg\n"));
    QByteArray picture;
    const int w = kCameraWidth, h = kCameraHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.append(char(x < w / 2 ? 105 : 145));
    for (const auto &[left, right] : {std::pair{212, 54}, std::pair{234, 34}})
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                picture.append(char(x < w / 4 ? left : right));
    for (int i = 0; i < 30; ++i) {
        f.write(QByteArrayLiteral("FRAME\n"));
        f.write(picture);
    }
    return true;
}

// A fake microphone: 1 kHz, 48 kHz stereo, 16-bit.
inline bool writeVoice(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int frames = 48000 * 4;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const auto s = qint16(std::lround(12000 * std::sin(6.283185307179586 * 1000.0 * i / 48000.0)));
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
