#pragma once

#include <QImage>

namespace editor {

// Row pointers of a picture taken once, on the calling thread, before band
// work starts: scanLine() detaches, and band threads must never do that at
// the same time on a picture that may still be shared.
class PixelRows
{
public:
    explicit PixelRows(QImage &image) : base_(image.bits()), stride_(image.bytesPerLine()) {}
    QRgb *operator[](int y) const { return reinterpret_cast<QRgb *>(base_ + qsizetype(y) * stride_); }

private:
    uchar *base_;
    qsizetype stride_;
};

} // namespace editor
