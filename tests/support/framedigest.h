#pragma once

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QImage>
#include <QStringList>

// Short digests of drawn frames, for tests that pin a painter's bytes.
namespace framedigest {

// The first 16 hex digits of the SHA-1 of the picture's visible bytes (32-bit formats).
inline QByteArray of(const QImage &picture)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < picture.height(); ++y)
        h.addData(
            QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), qsizetype(picture.width()) * 4));
    return h.result().toHex().left(16);
}

// The digest of the installed font families: recorded digests hold only where the same faces draw the text.
inline QByteArray fonts()
{
    QStringList families = QFontDatabase::families();
    families.sort();
    return QCryptographicHash::hash(families.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

} // namespace framedigest
