#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Qt's smooth scale of a premultiplied ARGB picture (what QImage::scaled with
// Qt::SmoothTransformation gives it), to the byte, worked out row by row so
// that rows can be made side by side or where they are used. Qt's own scale
// runs on one thread when a thread of its pool asks, and redoes each
// column's sum for every output row.
class SmoothScale
{
public:
    // Plans the scale of `source` to `size`. The source's pixels are read when
    // rows are made, so it must stay as it is until then.
    SmoothScale(const QImage &source, const QSize &size);
    ~SmoothScale();
    SmoothScale(const SmoothScale &) = delete;
    SmoothScale &operator=(const SmoothScale &) = delete;

    // False for another format, an empty picture or size, or a scale whose
    // arithmetic would read outside the picture: Qt's own scale then decides.
    bool isValid() const;
    QSize size() const;

    // Rows [y0, y1) of the scaled picture into `out`, a row every `stride`
    // bytes, 4 bytes a pixel. Any number of threads may make rows at once.
    void rows(int y0, int y1, uchar *out, qsizetype stride) const;

    // The whole picture, its rows made in bands on the band helper's threads.
    static QImage scaled(const QImage &picture, const QSize &size);
    // The same into `out`, which must be a premultiplied picture of `size`;
    // false (and `out` untouched) when Qt's own scale must decide.
    static bool scaleInto(const QImage &picture, QImage &out);

private:
    struct Plan;
    std::unique_ptr<Plan> m_plan;
};
