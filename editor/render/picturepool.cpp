#include "editor/render/picturepool.h"

#include "common/bands.h"
#include "common/picturebuffers.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

PictureBuffers &store()
{
    // Never destroyed: pictures let go of during exit still hand theirs back.
    static PictureBuffers *const buffers = [] {
        PictureBuffers::Rules rules;
        // Below this a picture is not worth keeping; above it, a 1080p frame is 8 MB.
        rules.leastBytes = qsizetype(1) << 20;
        // Buffers waiting at a time: those an export's workers, the decoded
        // pictures they share and their dissolves let go of between frames
        // (with fewer, a 1080p export faults in a gigabyte of new pages).
        rules.perSize = 32;
        rules.count = 32;
        rules.maxBytes = qint64(256) << 20;
        rules.exactSizes = true;
        rules.alignment = 64;
        return new PictureBuffers(rules);
    }();
    return *buffers;
}

} // namespace

QImage reusedPicture(QSize size, QImage::Format format)
{
    return store().take(size, format);
}

QImage reusedClearPicture(QSize size)
{
    return bands::clearedPicture(size, store());
}

QImage ownedPicture(QImage picture)
{
    if (picture.isNull() || picture.isDetached())
        return picture;
    QImage out = reusedPicture(picture.size(), picture.format());
    if (out.isNull())
        return picture.copy();
    const qsizetype row = std::min(picture.bytesPerLine(), out.bytesPerLine());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(out.scanLine(y), picture.constScanLine(y), size_t(row));
    out.setDevicePixelRatio(picture.devicePixelRatio());
    out.setColorSpace(picture.colorSpace());
    return out;
}

} // namespace editor
