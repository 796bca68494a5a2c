#pragma once

// Words of a picture read back by tesseract: the strip cut out, light ink
// made black on white with a margin, scaled up for the reader.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

// psm: tesseract's page layout, 7 one line, 6 a block of lines.
inline QString readLightWords(const QImage &picture, const QRect &strip, int scale = 3, int psm = 7)
{
    QTemporaryDir dir;
    const QImage cut = picture.copy(strip);
    QImage ink(cut.width() + 40, cut.height() + 40, QImage::Format_Grayscale8);
    ink.fill(255);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (qGray(cut.pixel(x, y)) >= 128)
                ink.setPixel(x + 20, y + 20, 0);
    const QString page = QDir(dir.path()).filePath(QStringLiteral("words.png"));
    if (!ink.scaled(ink.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(page))
        return {};
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"), {page, QStringLiteral("-"), QStringLiteral("--psm"), QString::number(psm)});
    if (!ocr.waitForFinished(30000))
        return {};
    return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

} // namespace testsupport
