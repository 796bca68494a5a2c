#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

namespace editor {

// A picture kept in fewer bytes while it waits to be shown again. Rendered
// frames of titles, graphics, black or letterboxed footage are mostly runs
// of one colour and rows that repeat the row above; those are held as such
// runs, without loss. A picture that would not shrink to half is held as it is.
class PackedPicture
{
public:
    PackedPicture() = default;
    explicit PackedPicture(const QImage &picture);

    // The picture again, pixel for pixel, with its format and pixel ratio.
    QImage picture() const;
    bool isPacked() const { return m_words != nullptr; }
    // What it holds in memory.
    qsizetype heldBytes() const;

private:
    QImage m_plain;
    std::shared_ptr<const std::vector<quint32>> m_words;
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    qreal m_ratio = 1;
    int m_dotsX = 0;
    int m_dotsY = 0;
};

} // namespace editor
