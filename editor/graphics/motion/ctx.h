#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace editor {

// What a motion-graphic painter knows of one frame: the painter on the
// target, the clip's time, the target's size and the clip's settings. All
// lengths are target pixels, all times seconds of the clip.
struct Ctx
{
    QPainter *painter = nullptr;
    double t = 0;      // since the clip's first frame, never negative
    double length = 5; // at least one frame
    double left = 5;   // length - t, never negative
    double width = 1920;
    double height = 1080;
    double scale = 1; // target pixels per pixel of a 1920-wide frame
    QPointF centre;
    QColor colour;
    QStringList lines;
    QString font;       // empty: each painter's own family
    double opacity = 1; // the fade already set on the painter

    // Short names some painters use.
    double w() const { return width; }
    double h() const { return height; }
    double cx() const { return centre.x(); }
    double cy() const { return centre.y(); }

    // Line i trimmed, or the fallback (untrimmed) when missing or blank.
    QString line(int i, const QString &fallback) const;
    // The clip's family (or the painters' heavy default) at px, 700 or 400.
    QFont typeFont(double px, bool bold) const;
    // Lines from `first` on, trimmed, blanks dropped; the fallback when none remain.
    QStringList linesFrom(int first, const QStringList &fallback) const;

    // The caption as one row of words that rise and fade in one after another.
    void wordReveal(const QString &text, QPointF at, double pixelSize, double progress) const;
    // A faint grid over the whole picture whose lines pass through the centre.
    void guideGrid(double alpha) const;

    // Type showcase pieces; sizes follow the frame height.
    void showcaseBackground(const QColor &fill, double gridAlpha) const;
    void progressPills(int count, int current, const QColor &colour) const;
    void kickerLabel(const QString &text, QPointF at, const QColor &textColour, const QColor &dotColour,
                     bool centred) const;

    // Bounce looks: seconds per hop (0.38..0.95), and a paper ground of fibres under a vignette.
    double hopDuration(int hops, double lead, double tail) const;
    void paperBackground(const QColor &paper) const;
};

} // namespace editor
