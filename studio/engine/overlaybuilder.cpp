#include "studio/engine/overlaybuilder.h"

#include "studio/engine/compositorhooks.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr double kGap = 0.015;
constexpr double kTopLine = 0.05;
constexpr double kBottomLine = 0.93;
constexpr qint64 kClockId = -2;
// The corner graphics of the titles: the LIVE tag stands in the right column,
// the score and the corner label in the left, each this high.
constexpr int kRightCornerType = 25;
constexpr double kRightCornerHeight = 0.055;
constexpr double kLeftCornerHeight = 0.1;

QString placement(double top, double bottom)
{
    return QStringLiteral("%1;%2").arg(top, 0, 'g').arg(bottom, 0, 'g');
}

bool keepsPlace(int kind)
{
    switch (SourceKind(kind)) {
    case SourceKind::Ticker:
    case SourceKind::NameTitle:
    case SourceKind::TitleVariant:
    case SourceKind::Gfx:
    case SourceKind::QrCode:
        return true;
    default:
        return false;
    }
}

} // namespace

int OverlayClock::clampedSize() const
{
    return std::clamp(size, 2, 20);
}

QRectF OverlayClock::rect() const
{
    const double h = clampedSize() / 100.0;
    const double w = ((date ? 2.3 : 0.0) + (seconds ? 2.9 : 2.0)) * h * 9.0 / 16.0;
    const double top = corner <= 1 ? 0.04 : 0.96 - h;
    const double left = (corner == 0 || corner == 2) ? 0.0225 : 0.9775 - w;
    return {left, top, w, h};
}

double OverlayBuilder::bandHeight(int section)
{
    return gfxBandHeight(section);
}

void OverlayBuilder::track(const Source &source, qint64 nowMs, Result *result)
{
    if (m_wasVisible.value(source.id, false) && !source.visible) {
        m_hiddenAt.insert(source.id, nowMs);
        result->rebuildLater = true;
    }
    m_wasVisible.insert(source.id, source.visible);
    if (!source.visible
        && !(keepsPlace(source.kind) && m_hiddenAt.contains(source.id)
             && nowMs - m_hiddenAt.value(source.id) < kKeepMs))
        return;
    if (source.rect.center().y() > 0.5)
        result->lowerLine = std::min(result->lowerLine, source.rect.top());
}

OverlayBuilder::Result OverlayBuilder::build(const OverlayInputs &in, qint64 nowMs)
{
    Result r;
    r.scene = in.base;
    QList<Source> &out = r.scene.sources;
    auto bottomLine = [&r](double fallback) { return r.lowerLine < 1.0 ? r.lowerLine - kGap : fallback; };
    // A lower-half layer that would reach into the bands below is lifted onto them.
    auto lifted = [&r](Source s) {
        if (r.lowerLine < 1.0 && s.rect.top() > 0.5 && s.rect.bottom() > r.lowerLine - kGap)
            s.rect.moveBottom(r.lowerLine - kGap);
        return s;
    };
    auto gfxBand = [&](int section, double fallback) {
        if (!in.gfx[size_t(section)])
            return;
        Source s = *in.gfx[size_t(section)];
        const double bottom = bottomLine(fallback);
        s.text = placement(kTopLine, bottom);
        Source band = s;
        band.rect = QRectF(0, bottom - bandHeight(section), 1, bandHeight(section));
        track(band, nowMs, &r);
        out.append(s);
    };
    auto gfxAt = [&](int section, double top, double bottom) -> const Source * {
        if (!in.gfx[size_t(section)])
            return nullptr;
        Source s = *in.gfx[size_t(section)];
        s.text = placement(top, bottom);
        out.append(s);
        return &in.gfx[size_t(section)].value();
    };

    if (in.ticker) {
        out.append(*in.ticker);
        track(*in.ticker, nowMs, &r);
    }
    if (in.strap) {
        const Source s = lifted(*in.strap);
        track(s, nowMs, &r);
        out.append(s);
    }
    gfxBand(3, 0.975);
    if (in.nameTitle) {
        const Source s = lifted(*in.nameTitle);
        track(s, nowMs, &r);
        out.append(s);
    }

    double leftTop = kTopLine;
    double rightTop = kTopLine;
    if (in.clock.onAir && in.clock.corner <= 1)
        (in.clock.corner == 0 ? leftTop : rightTop) = in.clock.clampedSize() / 100.0 + 0.04 + kGap;
    if (in.gfx[2]) {
        const double bottom = bottomLine(kBottomLine);
        Source s = *in.gfx[2];
        const int type = GfxItem::fromJson(s.path).type;
        if (gfxIsCornerType(type)) {
            // A corner graphic takes the top of its column; what comes after in
            // that column stands below it.
            const bool right = type == kRightCornerType;
            double &column = right ? rightTop : leftTop;
            s.text = placement(column, bottom);
            if (s.visible)
                column += (right ? kRightCornerHeight : kLeftCornerHeight) + kGap;
        } else {
            s.text = placement(std::max(leftTop, rightTop), bottom);
            Source band = s;
            band.rect = QRectF(0, bottom - 0.15, 1, 0.15);
            track(band, nowMs, &r);
        }
        out.append(s);
    }
    gfxBand(5, kBottomLine);
    const Source *scoreboard = gfxAt(4, leftTop, 1.0);
    gfxAt(8, leftTop + (scoreboard && scoreboard->visible ? bandHeight(4) + kGap : 0.0), bottomLine(kBottomLine));
    if (const Source *timer = gfxAt(7, rightTop, 1.0); timer && timer->visible)
        rightTop += bandHeight(7) + kGap;
    {
        double bottom = bottomLine(kBottomLine);
        if (in.subtitles && in.subtitles->visible)
            bottom -= 0.14;
        gfxAt(6, rightTop, std::max(bottom, rightTop + 0.2));
    }
    gfxAt(10, kTopLine, 1.0);
    if (in.subtitles) {
        // Bottom subtitles end above the highest band.
        Source subtitles = *in.subtitles;
        SubtitleLook look = SubtitleLook::parse(subtitles.path);
        if (!look.top && r.lowerLine < 1.0) {
            look.edgePercent = std::max((1.0 - r.lowerLine + kGap) * 100.0, look.edgePercent);
            subtitles.path = look.key();
        }
        out.append(subtitles);
    }
    if (in.qrCode)
        out.append(*in.qrCode);
    for (Source page : in.pages) {
        const auto drawn = in.pageBands.constFind(page.id);
        if (drawn != in.pageBands.constEnd() && !drawn->isEmpty() && page.visible) {
            Source band = page;
            band.rect = QRectF(page.rect.x() + drawn->x() * page.rect.width(),
                               page.rect.y() + drawn->y() * page.rect.height(), drawn->width() * page.rect.width(),
                               drawn->height() * page.rect.height());
            const double lift = r.lowerLine < 1.0 ? std::max(0.0, band.rect.bottom() - (r.lowerLine - kGap)) : 0.0;
            page.rect.translate(0, -lift);
            band.rect.translate(0, -lift);
            track(band, nowMs, &r);
        }
        out.append(page);
    }

    if (in.clock.onAir) {
        Source clock;
        clock.id = kClockId;
        clock.kind = int(SourceKind::Clock);
        clock.name = QCoreApplication::translate("MainWindow", "Clock");
        clock.visible = true;
        QString format = in.clock.seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
        if (in.clock.date)
            format.prepend(QStringLiteral("dd.MM  "));
        clock.text = format;
        clock.color = QColor(0, 0, 0, 170);
        clock.fontPct = 8;
        clock.rect = in.clock.rect();
        // A clock in a bottom corner stands on the bands there rather than over them.
        clock = lifted(clock);
        out.append(clock);
    }
    for (qsizetype i = in.playout.size() - 1; i >= 0; --i)
        out.prepend(in.playout[i]);
    if (in.gfx[9])
        out.prepend(*in.gfx[9]);
    if (in.gfx[0])
        out.prepend(*in.gfx[0]);
    if (in.gfx[1])
        out.append(*in.gfx[1]);
    return r;
}
