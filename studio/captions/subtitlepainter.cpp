#include "studio/captions/subtitlepainter.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLineWidth = 0.84;
constexpr int kMinPixels = 6;
constexpr double kBoxLineHeight = 1.18;
constexpr double kLineHeight = 1.08;
constexpr double kBoxPadding = 0.32;
constexpr int kBoxAlpha = 200;
constexpr int kBandTopAlpha = 150;
constexpr int kBandBottomAlpha = 190;
constexpr double kShadowStep = 0.06;
constexpr int kShadowAlpha = 70;
constexpr int kOutlineAlpha = 230;
constexpr double kOutlineWidth = 0.13;
constexpr double kMinOutline = 2;
const QColor kCinemaYellow(255, 222, 40);

enum class Design { Box, Band, Outline, Shadow, Cinema };

// The design font where the system has it, else the one every Linux machine has.
const QString &subtitleFamily()
{
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Segoe UI")) ? QStringLiteral("Segoe UI")
                                                                                       : QStringLiteral("DejaVu Sans");
    return family;
}

} // namespace

QFont subtitleFont(const SubtitleLook &look, double rectHeight)
{
    QFont font(subtitleFamily());
    font.setPixelSize(std::max(kMinPixels, int(std::lround(rectHeight * look.sizePercent / 100.0))));
    font.setWeight(look.design <= int(Design::Band) ? QFont::DemiBold : QFont::Bold);
    return font;
}

QStringList breakSubtitleLines(const QString &text, const QFontMetricsF &metrics, double maxWidth)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (line.isEmpty()) {
                line = word;
                continue;
            }
            const QString longer = line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) <= maxWidth) {
                line = longer;
            } else {
                lines.append(line);
                line = word;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

void paintSubtitle(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleLook &look)
{
    if (text.trimmed().isEmpty() || rect.isEmpty())
        return;
    const QFont font = subtitleFont(look, rect.height());
    const QFontMetricsF metrics(font);
    const QStringList lines = breakSubtitleLines(text, metrics, kLineWidth * rect.width());
    if (lines.isEmpty())
        return;
    const auto design = Design(std::clamp(look.design, 0, SubtitleLook::kDesigns - 1));
    const double fontHeight = metrics.height();
    const double L = fontHeight * (design == Design::Box ? kBoxLineHeight : kLineHeight);
    const double n = lines.size();
    const double E = rect.height() * look.edgePercent / 100.0;
    const double y0 = look.top ? rect.top() + E : rect.bottom() - E - n * L;
    const QColor C = design == Design::Cinema ? kCinemaYellow : look.color;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    if (design == Design::Band) {
        const QRectF band(rect.left(), y0 - 0.25 * L, rect.width(), n * L + 0.5 * L);
        QLinearGradient shade(band.topLeft(), band.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, kBandTopAlpha));
        shade.setColorAt(1, QColor(0, 0, 0, kBandBottomAlpha));
        painter.fillRect(band, shade);
    }
    const double centre = rect.center().x();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const double w = metrics.horizontalAdvance(line);
        const double x = centre - w / 2;
        const double t = y0 + i * L;
        const double b = t + (L - fontHeight) / 2 + metrics.ascent();
        switch (design) {
        case Design::Box: {
            const double p = kBoxPadding * fontHeight;
            painter.fillRect(QRectF(x - p, t, w + 2 * p, L), QColor(0, 0, 0, kBoxAlpha));
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        }
        case Design::Band:
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        case Design::Shadow: {
            const double D = kShadowStep * fontHeight;
            painter.setPen(QColor(0, 0, 0, kShadowAlpha));
            for (int j = -2; j <= 2; ++j)
                for (int k = -2; k <= 2; ++k)
                    painter.drawText(QPointF(x + (k + 1) * D, b + (j + 1.5) * D), line);
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        }
        case Design::Outline:
        case Design::Cinema: {
            QPainterPath path;
            path.addText(QPointF(x, b), font, line);
            QPen outline(QColor(0, 0, 0, kOutlineAlpha), std::max(kOutlineWidth * fontHeight, kMinOutline),
                         Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.strokePath(path, outline);
            painter.fillPath(path, C);
            break;
        }
        }
    }
    painter.restore();
}
