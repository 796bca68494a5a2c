/*
 * Computes test pictures, video clips and .cube texts from formulas and fixed seeds, so that every
 * run works on the same content. The video makers fill in a VideoSpec and leave the encoding to
 * testsupport::makeVideo, which gets a painter function where the frames are drawn here. The
 * costly sources, the wide bar pattern and the noise ramp, are kept in static images; the other
 * pictures are drawn anew at each call.
 */
#include "bench/support/benchmedia.h"

#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace benchsupport {

bool makeTextureVideo(const QString &path, QSize size, int frames, int bitRate)
{
    testsupport::VideoSpec shape;
    shape.width = size.width();
    shape.height = size.height();
    shape.frames = frames;
    shape.bitRate = bitRate;
    // The size is captured by value, so the painter does not depend on this function's parameter.
    shape.painter = [size](int frame) { return testsupport::movingTexturePicture(size.width(), size.height(), frame); };
    return testsupport::makeVideo(path, shape);
}

bool makeNumberedVideo(const QString &path, QSize size, int frames, int bitRate, bool withTone)
{
    testsupport::VideoSpec shape;
    shape.width = size.width();
    shape.height = size.height();
    shape.frames = frames;
    shape.bitRate = bitRate;
    shape.withTone = withTone;
    return testsupport::makeVideo(path, shape);
}

QString makeBusyClip(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("hd.mp4"));
    // Only the file name is checked, so a folder that already holds the clip keeps its old content
    // after a change to the painter.
    if (QFile::exists(path))
        return path;
    testsupport::VideoSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    spec.fps = 30;
    spec.frames = 150;
    spec.bitRate = 8000000;
    spec.painter = [](int frame) {
        QImage img(1920, 1080, QImage::Format_RGB32);
        QPainter p(&img);
        // The gradient's start moves 12 pixels a frame and reaches 1788 at frame 149, so it does
        // not jump back within the clip. The hues turn by 3 degrees a frame, with the two ends
        // always 180 degrees apart.
        QLinearGradient g(QPointF(frame * 12 % 1920, 0), QPointF(1920, 1080));
        g.setColorAt(0, QColor::fromHsv(frame * 3 % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((frame * 3 + 180) % 360, 200, 120));
        p.fillRect(img.rect(), g);
        // Seeding from the frame number gives each frame its own rectangles and yet the same ones
        // in every run. The unsigned arithmetic wraps, which the generator relies on.
        quint32 seed = 12345u + quint32(frame);
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Corners stay below 1900 and 1060, so every rectangle starts inside the picture; the
            // painter clips what reaches past the edge.
            const int x = int(seed % 1900), y = int((seed >> 11) % 1060);
            p.fillRect(x, y, 20 + int(seed % 60), 10 + int((seed >> 5) % 40), QColor::fromRgb(seed | 0xff000000u));
        }
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 64));
        p.drawText(100, 540, QStringLiteral("Frame %1").arg(frame));
        return img;
    };
    return testsupport::makeVideo(path, spec) ? path : QString();
}

QImage movingBars(int n)
{
    static const QImage base = [] {
        // Twice the frame's width, so a 1920 pixel window fits at every offset up to 1904.
        QImage img(1920 * 2, 1080, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3 + x / 5) & 255);
        }
        return img;
    }();
    // Frame 119 starts at 1904 and frame 120 at 0 again, so the sequence repeats every 120 frames.
    // n must not be negative, or the window would start left of the pattern.
    return base.copy((n * 16) % 1920, 0, 1920, 1080);
}

QImage channelPatternPicture()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // qRgb sets full opacity, so the values are valid premultiplied pixels as they are.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

QImage stripePatternPicture()
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        // At x 40 and y 100 red is 280 & 255 = 24, green 300 & 255 = 44 and blue 140.
        for (int x = 0; x < img.width(); ++x)
            row[x] = 0xff000000u | quint32((x * 7) & 255) << 16 | quint32((y * 3) & 255) << 8 | quint32((x + y) & 255);
    }
    return img;
}

QImage gradientPicture(const QColor &from, const QColor &to)
{
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    return img;
}

const QImage &rampWithNoisePicture()
{
    static const QImage picture = [] {
        QImage p(1920, 1080, QImage::Format_RGB32);
        // The fixed seed repeats the same noise in every run.
        QRandomGenerator random(1);
        for (int y = 0; y < p.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(p.scanLine(y));
            // Dividing by 1919 and 1079 makes the last column and row reach exactly 255. Green
            // lies between 120 and 159.
            for (int x = 0; x < p.width(); ++x)
                row[x] = qRgb(x * 255 / 1919, 120 + int(random.bounded(40u)), y * 255 / 1079);
        }
        return p;
    }();
    return picture;
}

QImage lowerThirdPicture()
{
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect band = lowerThirdBand();
    p.fillRect(band, QColor(10, 30, 90, 170));
    p.fillRect(QRect(band.topLeft(), QSize(12, band.height())), QColor(240, 180, 20, 230));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text equally large whatever the screen's resolution setting.
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(band.adjusted(50, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Evening news"));
    // Ends painting before the picture is handed out.
    p.end();
    return canvas;
}

QByteArray warmLookText(int n)
{
    QByteArray text = "TITLE \"warm\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n";
    const double last = n - 1;
    // An S-shaped curve with lifted blacks and lowered whites: 0 becomes 0.02, 0.5 stays 0.5 and 1
    // becomes 0.98. n must be at least 2, since the inputs are divided by n - 1.
    const auto curve = [](double v) { return std::clamp(0.02 + 0.96 * v * v * (3 - 2 * v), 0.0, 1.0); };
    // Red changes fastest and blue slowest, the order a .cube file requires.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const double R = curve(r / last), G = curve(g / last), B = curve(b / last);
                const double luma = 0.2126 * R + 0.7152 * G + 0.0722 * B;
                // Each channel is drawn 15 % towards the luma, then red is raised and blue lowered
                // by 0.03. White gives 1.01, clamped to 1, then 0.98 and 0.95. Green needs no
                // clamp, being a mix of values between 0.02 and 0.98.
                text += QByteArray::number(std::clamp(luma + (R - luma) * 0.85 + 0.03, 0.0, 1.0), 'f', 6) + ' '
                    + QByteArray::number(luma + (G - luma) * 0.85, 'f', 6) + ' '
                    + QByteArray::number(std::clamp(luma + (B - luma) * 0.85 - 0.03, 0.0, 1.0), 'f', 6) + '\n';
            }
    return text;
}

QByteArray powerLookText(int n, double red, double green, double blue)
{
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(n) + "\n";
    const double last = n - 1;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                text += QByteArray::number(std::pow(r / last, red), 'f', 6) + ' '
                    + QByteArray::number(std::pow(g / last, green), 'f', 6) + ' '
                    + QByteArray::number(std::pow(b / last, blue), 'f', 6) + '\n';
    return text;
}

QImage bandPicture(const QRect &band, const QColor &colour)
{
    QImage canvas(1920, 1080, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        // Pixels are written directly without clipping, so the band must lie within 1920x1080.
        // QRect's right() is the last column inside, hence the + 1 for the end of the fill.
        std::fill(row + band.left(), row + band.right() + 1, colour.rgba());
    }
    return canvas;
}

} // namespace benchsupport
