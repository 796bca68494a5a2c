#pragma once

// Words read back from a picture: the ink of one colour inside a rectangle,
// read by tesseract, and the share of the rectangle that ink covers.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Within tolerance of the ink in each channel, over any backdrop it was blended onto.
inline bool nearInk(QRgb p, const QColor &ink, int tolerance)
{
    return qAlpha(p) > 128 && std::abs(qRed(p) - ink.red()) <= tolerance
        && std::abs(qGreen(p) - ink.green()) <= tolerance && std::abs(qBlue(p) - ink.blue()) <= tolerance;
}

// How many pixels of the rectangle are drawn in the ink.
inline int inkPixels(const QImage &picture, const QRect &box, const QColor &ink, int tolerance = 60)
{
    const QImage cut = picture.copy(box).convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < cut.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(cut.constScanLine(y));
        for (int x = 0; x < cut.width(); ++x)
            count += nearInk(line[x], ink, tolerance) ? 1 : 0;
    }
    return count;
}

// The ink of the rectangle black on white with a margin, scaled so that the
// rectangle is about `height` pixels high, read by tesseract as one block of
// text in the language ("eng", "rus"). Empty when it cannot be read.
inline QString readInk(const QImage &picture, const QRect &box, const QColor &ink, const QString &language,
                       int height = 160, int tolerance = 60)
{
    const QImage cut = picture.copy(box).convertToFormat(QImage::Format_ARGB32);
    constexpr int kMargin = 40;
    QImage page(cut.width() + 2 * kMargin, cut.height() + 2 * kMargin, QImage::Format_Grayscale8);
    page.fill(255);
    for (int y = 0; y < cut.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(cut.constScanLine(y));
        uchar *out = page.scanLine(y + kMargin) + kMargin;
        for (int x = 0; x < cut.width(); ++x)
            out[x] = nearInk(line[x], ink, tolerance) ? 0 : 255;
    }
    const double scale = std::min(2.0, double(height + 2 * kMargin) / page.height());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ink.png"));
    if (!page.scaledToHeight(int(page.height() * scale), Qt::SmoothTransformation).save(path))
        return {};
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"),
              {path, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("6"), QStringLiteral("-l"),
               language});
    if (!ocr.waitForFinished(60000) || ocr.exitCode() != 0)
        return {};
    return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

// Letters and digits only, in capitals: what a reading is compared by.
inline QString plainLetters(const QString &text)
{
    QString plain;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            plain.append(c.toUpper());
    return plain;
}

// Whether the words were read, whatever spaces, punctuation and case the reader gave.
inline bool readsAs(const QString &reading, const QString &words)
{
    const QString want = plainLetters(words);
    return !want.isEmpty() && plainLetters(reading).contains(want);
}

} // namespace testsupport
