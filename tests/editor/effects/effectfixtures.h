#pragma once

// Pictures the effect tests share, made in code.

#include "editor/effects/colourops.h"

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <optional>

namespace effecttest {

// An opaque picture with gradients, a bright disc and hard edges.
inline QImage opaqueScene(int w = 96, int h = 80)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / std::max(1, w - 1), (y * 255) / std::max(1, h - 1), (x * y) % 256));
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.3, h * 0.4), w * 0.12, h * 0.12);
    p.fillRect(QRect(w / 2, h / 2, w / 4, h / 4), QColor(20, 200, 60));
    return img;
}

// The scene with transparent and half-transparent regions.
inline QImage translucentScene(int w = 96, int h = 80)
{
    QImage img = opaqueScene(w, h);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = x < w / 4 ? 0 : (x < w / 2 ? (y * 255) / std::max(1, h - 1) : 255);
            const QColor c = QColor::fromRgba(row[x]);
            row[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));
        }
    }
    return img;
}

inline QImage flat(int w, int h, QRgb straight)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(qPremultiply(straight));
    return img;
}

// Whether every colour byte of every pixel is at most its alpha.
inline bool colorWithinAlpha(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t p = row[x], a = p >> 24;
            if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a)
                return false;
        }
    }
    return true;
}

inline uint32_t word(const QImage &img, int x, int y)
{
    return reinterpret_cast<const uint32_t *>(img.constScanLine(y))[x];
}

// The vector forms a pass takes on this processor: its widest, at most AVX2,
// and the baseline, each checked against the plain results on any machine.
enum class VectorForm { Widest, Avx2, Baseline };

inline QString formName(VectorForm form)
{
    return form == VectorForm::Widest ? QStringLiteral("widest") : form == VectorForm::Avx2 ? QStringLiteral("AVX2")
                                                                                          : QStringLiteral("baseline");
}

// Holds the passes started on this thread to one form while it lives.
class ScopedVectorForm
{
public:
    explicit ScopedVectorForm(VectorForm form)
    {
        if (form == VectorForm::Avx2)
            m_narrow.emplace();
        if (form == VectorForm::Baseline)
            m_plain.emplace();
    }

private:
    std::optional<editor::vfx::fast::ScopedNarrowVectors> m_narrow;
    std::optional<editor::vfx::fast::ScopedPlainVectors> m_plain;
};

} // namespace effecttest

Q_DECLARE_METATYPE(effecttest::VectorForm)
