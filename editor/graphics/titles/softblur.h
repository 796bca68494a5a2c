#pragma once

#include <QImage>

#include <memory>

namespace editor {

// The same pixels as blurTransparent(picture, radius), with the running sums
// walked only where they can be other than zero: effect pictures of titles are
// mostly empty margins around the letters. Each pass still averages over the
// window clipped to the whole picture, so the counts, and the result, match.
QImage softBlurred(const QImage &picture, int radius);

// softBlurred(source, radius) made a part at a time, parts on several
// threads at once (each in bands of rows as softBlurred). A pixel's blur reads the
// source only within reach() of it, each pass averaging over the window
// clipped to the whole picture as before: where every pixel of the source
// other than zero lies in one of the parts, and the parts lie more than twice
// reach() apart (no pixel reads two), the result is softBlurred's, byte for
// byte.
// The source (premultiplied ARGB, radius at least 1) must stay alive and
// unchanged within reach() of a part while it is blurred.
class PartBlur
{
public:
    PartBlur(const QImage &source, int radius);
    ~PartBlur();
    PartBlur(const PartBlur &) = delete;
    PartBlur &operator=(const PartBlur &) = delete;

    int reach() const;
    // Writes the result's pixels within reach() of the part, and no others.
    void blur(const QRect &part);
    // Whether blurRows may be called: for short windows.
    bool blursRows() const;
    // The result's rows [from, to) of what blur(part) writes, on this thread
    // alone. They read the source's rows within reach() + 3 of them (up to
    // the part's), which must be final meanwhile.
    void blurRows(const QRect &part, int from, int to);
    // The whole result, once every part is blurred.
    QImage result() const;
    // Its pixels, which a part's thread may read within reach() of its part
    // once that is blurred (lines as long as the source's).
    const uchar *resultBits() const;

private:
    struct Passes;
    const uchar *m_source;
    qsizetype m_stride;
    QSize m_size;
    int m_b;
    QImage m_a;
    QImage m_other;
    uchar *m_aBits = nullptr;
    uchar *m_otherBits = nullptr;
    std::unique_ptr<Passes> m_passes;
};

} // namespace editor
