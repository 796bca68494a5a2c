#pragma once

#include <QImage>
#include <QSize>

namespace editor {

// A picture whose memory is used again: once its last copy goes, the buffer
// waits in a small store and the next picture of the same byte size takes
// it, so frame after frame no fresh memory is mapped, faulted in and zeroed
// (and unmapped again on every thread). Its pixels are left as they were:
// the taker writes every one. Small pictures come from the heap as usual.
QImage reusedPicture(QSize size, QImage::Format format);

// The same in premultiplied ARGB, cleared to transparent in bands.
QImage reusedClearPicture(QSize size);

// picture as a picture no one else holds, to be written into: itself when
// it is, else its pixels copied into a reused picture (where QImage's own
// detaching would map fresh memory for every frame).
QImage ownedPicture(QImage picture);

} // namespace editor
