// Kinetic typography: the clip's own words pop, slide, scroll, flip, type
// on, bounce to a beat, wave, fit the frame or run round a circle.
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/graphics/motion/painterhelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// What the kinetic painters share for one frame. It refers to the Ctx and its painter, so it must
// not outlive them. kineticOf fills the members by position, so reordering them here means
// reordering its initialiser too.
struct Kinetic
{
    Ctx &c;
    QPainter &g;
    double t, w, h, s, cx, cy;
    QStringList words;
    int n = 1;
    int current = 0; // the word of the slot
    double slot = 0; // fraction of it, past 1 on a long last word
};

// Divides the clip into equal slots, one per word, and finds the word and the fraction of its slot
// at c.t. The substitute word keeps n at 1 or more, so the division is defined and k.current is a
// valid index.
Kinetic kineticOf(Ctx &c)
{
    Kinetic k{c, *c.painter, c.t, c.width, c.height, c.scale, c.cx(), c.cy(), splitWords(c.lines)};
    if (k.words.isEmpty())
        k.words = {QStringLiteral("JORV")};
    k.n = int(k.words.size());
    // The last 0.5 of the clip is left out, which gives the final word extra time. Length 5 with
    // three words gives slots of 1.5. The lower limit of 0.3 keeps words readable, so a long list
    // can run past the end of the clip.
    const double s = std::max((c.length - 0.5) / k.n, 0.3);
    const double g = std::trunc(c.t / s);
    // Clamped while still a double, so a large quotient cannot overflow the int. With slots of 1.5
    // and three words, t = 3.5 gives word 2 at slot 0.33, and t = 5 stays on word 2 at slot 1.33.
    k.current = int(std::clamp(g, 0.0, double(k.n - 1)));
    k.slot = (c.t - k.current * s) / s;
    return k;
}

// Ramp from 0 to 1 with level ends. The clamp lets callers pass times before the start or after
// the end; 0.25 gives 0.156.
double smooth(double x)
{
    const double c = clamp01(x);
    return c * c * (3 - 2 * c);
}

QFont bold(const Kinetic &k, double px)
{
    return k.c.typeFont(px, true);
}

double advance(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Trimmed non-empty lines, or the words joined as one line.
QStringList textLines(const Kinetic &k)
{
    QStringList out;
    for (const QString &line : k.c.lines) {
        const QString s = line.trimmed();
        if (!s.isEmpty())
            out.append(s);
    }
    // kineticOf makes sure there is a word, so the result has at least one line.
    if (out.isEmpty())
        out.append(k.words.join(QLatin1Char(' ')));
    return out;
}

QPen plainPen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(colour, width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// A turn about the horizontal axis seen from the distance.
QTransform pitchTurn(double degrees, double distance)
{
    const double a = degrees * M_PI / 180;
    // Qt multiplies row vectors, so y shrinks by the cosine and the divisor becomes 1 - y * sin(a)
    // / distance. At 60 degrees and distance 1000, y = 100 lands at 54.7 and y = -100 at -46, so
    // the lower edge looks nearer. Zero degrees gives the identity.
    return QTransform(1, 0, 0, 0, std::cos(a), -std::sin(a) / distance, 0, 0, 1);
}

const QColor kWhite(Qt::white);

void wordPop(Kinetic &k)
{
    k.g.save();
    k.g.translate(k.cx, k.cy);
    // The argument reaches 1 at about 0.29 of the slot. Moving to the centre before scaling, and
    // drawing at the origin, makes the word grow about its own middle.
    const double e = easeOutBack(3.5 * k.slot);
    k.g.scale(e, e);
    fillText(k.g, k.words.at(k.current), bold(k, 0.17 * k.h), QPointF(0, 0), k.current % 2 ? k.c.colour : kWhite);
    k.g.restore();
}

void buildLines(Kinetic &k)
{
    const QFont font = bold(k, 0.085 * k.h);
    const QList<PlacedWord> placed = wrapLines(k.words, font, k.c.centre, 0.78 * k.w);
    // Words start 0.3 apart, or closer if needed so that all have started within 60% of the clip.
    // Twenty words in a clip of length 5 start 0.15 apart, the last at 2.85.
    const double d = std::min(0.6 * k.c.length / k.n, 0.3);
    for (int i = 0; i < placed.size(); ++i) {
        const PlacedWord &p = placed.at(i);
        const double e = easeOutCubic((k.t - i * d) / 0.45);
        // The negated test also skips a NaN.
        if (!(e > 0))
            continue;
        fillText(k.g, p.text, font, QPointF(p.x, p.y + (1 - e) * 40 * k.s),
                 fadeColour(p.line % 2 ? k.c.colour : kWhite, e));
    }
}

void slideStack(Kinetic &k)
{
    QStringList lines;
    for (const QString &line : k.c.lines)
        if (!line.isEmpty())
            lines.append(line);
    if (lines.isEmpty())
        lines.append(k.words.join(QLatin1Char(' ')));
    const QFont font = bold(k, 0.08 * k.h);
    const double r = 0.12 * k.h;
    const int m = int(lines.size());
    for (int i = 0; i < m; ++i) {
        const double p = easeOutCubic((k.t - 0.3 * i) / 0.6);
        // Dividing by 2.0 keeps the half step, so two lines sit at -0.5 * r and +0.5 * r around
        // the centre.
        const double y = k.cy + (i - (m - 1) / 2.0) * r;
        // Even lines come from the left and odd ones from the right, each starting a full frame
        // width away from its place.
        const double x = k.cx + (i % 2 ? 1 : -1) * k.w * (1 - p);
        if (i % 2 == 0) {
            const double b = advance(lines.at(i), font) + 0.04 * k.w;
            k.g.setPen(Qt::NoPen);
            k.g.setBrush(k.c.colour);
            k.g.drawRect(QRectF(x - b / 2, y - 0.45 * r, b, 0.9 * r));
        }
        fillText(k.g, lines.at(i).trimmed(), font, QPointF(x, y), kWhite);
    }
}

void typewriter(Kinetic &k)
{
    QString text = k.c.lines.join(QLatin1Char('\n')).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("JORV");
    // Sixteen characters per unit of t, line breaks included. The minimum is taken as a double, so
    // a late t cannot overflow the int.
    const int shown = int(std::min<double>(std::floor(16 * k.t), double(text.size())));
    const QFont font = k.c.typeFont(0.06 * k.h, false);
    const QFontMetricsF m(font);
    const double H = m.height(), A = m.ascent();
    // Counted in the whole text, not the typed part, so the block does not move up as new lines
    // begin.
    const int rows = int(text.count(QLatin1Char('\n'))) + 1;
    const double y0 = k.cy - rows * H / 2 + A;
    // QString::left returns the whole string for a negative count, hence the lower limit of 0.
    // Splitting an empty string still gives one empty entry, which typed.last() below relies on.
    const QStringList typed = text.left(std::max(shown, 0)).split(QLatin1Char('\n'));
    // As paths: glyph-cache drawing differs between threads.
    QPainterPath path;
    for (int j = 0; j < typed.size(); ++j)
        path.addText(QPointF(0.12 * k.w, y0 + j * H), font, typed.at(j));
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(kWhite);
    k.g.drawPath(path);
    // The cursor stays lit while characters are still to come, then shows for the first 0.45 of
    // every 0.8.
    if (std::fmod(k.t, 0.8) < 0.45 || shown < text.size()) {
        k.g.setBrush(k.c.colour);
        k.g.drawRect(QRectF(0.12 * k.w + m.horizontalAdvance(typed.last()) + 4 * k.s, y0 + (typed.size() - 1) * H - A,
                            0.012 * k.w, 0.9 * H));
    }
}

void punchZoom(Kinetic &k)
{
    k.g.save();
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(fadeColour(k.c.colour, (1 - clamp01(2.5 * k.slot)) * 0.85));
    // The flash band is drawn before the translation, so it stays still while the word shakes. It
    // has faded out by 0.4 of the slot.
    k.g.drawRect(QRectF(0, k.cy - 0.16 * k.h, k.w, 0.32 * k.h));
    // The shake dies out at a third of the slot. Its two axes swing at different rates, so the
    // word does not simply circle.
    const double a = (1 - clamp01(3 * k.slot)) * 18 * k.s;
    k.g.translate(k.cx + std::sin(90 * k.t) * a, k.cy + std::cos(77 * k.t) * a);
    // Shrinks from three times the size to normal over the first quarter of the slot.
    const double z = 3 - 2 * easeOutCubic(4 * k.slot);
    k.g.scale(z, z);
    fillText(k.g, k.words.at(k.current), bold(k, 0.17 * k.h), QPointF(0, 0), kWhite);
    k.g.restore();
}

void rhythmBounce(Kinetic &k)
{
    const QFont font = bold(k, 0.09 * k.h);
    const QList<PlacedWord> placed = wrapLines(k.words, font, k.c.centre, 0.8 * k.w);
    // A beat lasts 0.4. At t = 1.1 the product is 2.75, so beat is 2 and phase 0.75; with four
    // words, word 2 is up by 0.035 * h.
    const double beat = std::floor(2.5 * k.t), phase = std::fmod(2.5 * k.t, 1.0);
    const int active = int(std::fmod(beat, double(k.n)));
    for (int i = 0; i < placed.size(); ++i) {
        const PlacedWord &p = placed.at(i);
        const bool on = i == active;
        k.g.save();
        // The sine is 0 at both ends of a beat, so the lift passes to the next word without a
        // jump. Size and colour switch at once.
        k.g.translate(p.x, p.y - (on ? std::sin(M_PI * phase) * 0.05 * k.h : 0));
        if (on)
            k.g.scale(1.12, 1.12);
        fillText(k.g, p.text, font, QPointF(0, 0),
                 fadeColour(on ? k.c.colour : kWhite, smooth((k.t - 0.08 * i) / 0.3)));
        k.g.restore();
    }
}

void wordScroll(Kinetic &k)
{
    const QFont font = bold(k, 0.12 * k.h);
    const double r = 0.16 * k.h;
    // The row at the centre, moving from the previous word to the current one in the first 35% of
    // the slot and then resting. The first word comes from position -1, so it scrolls in too.
    const double P = (k.current - 1) + easeInOutCubic(clamp01(k.slot / 0.35));
    for (int i = 0; i < k.n; ++i) {
        const double d = i - P;
        // Limits the work per frame to the few rows near the centre, however many words there are.
        if (std::abs(d) > 3)
            continue;
        k.g.save();
        k.g.translate(k.cx, k.cy + d * r);
        const double z = 1 - std::min(0.25 * std::abs(d), 0.5);
        k.g.scale(z, z);
        fillText(k.g, k.words.at(i), font, QPointF(0, 0),
                 fadeColour(std::abs(d) < 0.5 ? k.c.colour : kWhite, 1 - 0.45 * std::abs(d)));
        k.g.restore();
    }
}

void lettersCascade(Kinetic &k)
{
    const QString text = textLines(k).join(QLatin1Char(' '));
    // The size falls as the text gets longer, up to a limit set by the frame height. At 1920 by
    // 1080, forty characters give 76.8 and twenty reach the limit of 151.2. Counting at least four
    // avoids dividing by zero.
    const QFont font = bold(k, std::min(1.6 * k.w / std::max<double>(text.size(), 4), 0.14 * k.h));
    double x = k.cx - advance(text, font) / 2;
    for (int i = 0; i < text.size(); ++i) {
        const QString letter = text.mid(i, 1);
        const double a = advance(letter, font);
        const double p = easeOutBack(2 * (k.t - 0.05 * i));
        if (p > 0) {
            k.g.save();
            // Shifted by half the advance so that the letter turns about its middle. It drops from
            // 0.2 * h above its place while the tilt runs out.
            k.g.translate(x + a / 2, k.cy - (1 - p) * 0.2 * k.h);
            k.g.rotate(-40 * (1 - p));
            fillText(k.g, letter, font, QPointF(0, 0), fadeColour(i % 2 ? kWhite : k.c.colour, p));
            k.g.restore();
        }
        // Added for hidden letters too; otherwise the later ones would not land in their final
        // places.
        x += a;
    }
}

void wordsFlipUp(Kinetic &k)
{
    const QFont font = bold(k, 0.09 * k.h);
    const QList<PlacedWord> placed = wrapLines(k.words, font, k.c.centre, 0.8 * k.w);
    for (int i = 0; i < placed.size(); ++i) {
        const PlacedWord &p = placed.at(i);
        const double e = easeOutCubic(2 * (k.t - 0.15 * i));
        // Skips the first sliver of the turn, when the word is almost edge-on.
        if (!(e > 0.02))
            continue;
        k.g.save();
        // The turn comes first in the product, so the word tilts about its own centre and is then
        // moved into place; the other order would tilt it about the frame's origin. Passing true
        // combines this with the painter's current transform instead of replacing it.
        k.g.setTransform(pitchTurn((1 - e) * 88, 1024 * k.s) * QTransform::fromTranslate(p.x, p.y), true);
        fillText(k.g, p.text, font, QPointF(0, 0), fadeColour(p.line % 2 ? k.c.colour : kWhite, e));
        k.g.restore();
    }
}

void highlighter(Kinetic &k)
{
    const QFont font = bold(k, 0.08 * k.h);
    const double H = QFontMetricsF(font).height();
    const QColor partner = vividHue(k.c.colour, 40);
    const QList<PlacedWord> placed = wrapLines(k.words, font, k.c.centre, 0.8 * k.w);
    for (int i = 0; i < placed.size(); ++i) {
        const PlacedWord &p = placed.at(i);
        const double b = advance(p.text, font) + 0.012 * k.w;
        const double e = easeInOutCubic((k.t - 0.4 - 0.25 * i) / 0.3);
        k.g.setPen(Qt::NoPen);
        k.g.setBrush(fadeColour(i % 2 ? partner : k.c.colour, 0.9));
        // The left edge stays fixed and only the width grows, so the marker sweeps to the right.
        // It is painted before the word, which therefore stays on top.
        if (e > 0)
            k.g.drawRect(QRectF(p.x - b / 2, p.y - 0.42 * H, e * b, 0.84 * H));
        fillText(k.g, p.text, font, QPointF(p.x, p.y), fadeColour(kWhite, smooth((k.t - 0.08 * i) / 0.3)));
    }
}

void leftAndRight(Kinetic &k)
{
    // The word arrives during the first 30% of its slot and leaves during the last 20%.
    const double a = easeOutCubic(k.slot / 0.3), e = easeInCubic((k.slot - 0.8) / 0.2);
    const bool odd = k.current % 2;
    const double side = odd ? 1 : -1;
    // Both terms move the word the same way: an even word enters from the left, stops at the
    // centre and leaves to the right, and an odd word does the reverse.
    const double x = k.cx + side * 0.6 * k.w * (1 - a) - side * 0.6 * k.w * e;
    fillText(k.g, k.words.at(k.current), bold(k, 0.13 * k.h), QPointF(x, k.cy), odd ? k.c.colour : kWhite);
    const double u = 0.15 * k.w * a * (1 - e);
    k.g.setPen(plainPen(odd ? kWhite : k.c.colour, 8 * k.s));
    k.g.drawLine(QPointF(x - u, k.cy + 0.09 * k.h), QPointF(x + u, k.cy + 0.09 * k.h));
}

void fitStack(Kinetic &k)
{
    const QStringList lines = textLines(k);
    QList<QFont> fonts;
    QList<double> rows;
    double total = 0;
    for (const QString &line : lines) {
        // Measured at a size of 100 and scaled to fill 70% of the width. An advance of 1400 in a
        // frame 1920 wide gives 1344 / 1400 * 100 = 96. The limit of 0.3 * h keeps short lines
        // from growing too tall, and the minimum of 1 guards the division.
        const double A = advance(line, bold(k, 100));
        fonts.append(bold(k, std::min(0.7 * k.w / std::max(A, 1.0) * 100, 0.3 * k.h)));
        rows.append(1.05 * QFontMetricsF(fonts.last()).ascent());
        total += rows.last();
    }
    double y = k.cy - total / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const double p = easeOutBack(2 * (k.t - 0.2 * i));
        if (p > 0) {
            k.g.save();
            k.g.translate(k.cx, y + rows.at(i) / 2);
            k.g.scale(p, p);
            fillText(k.g, lines.at(i), fonts.at(i), QPointF(0, 0), i % 2 ? k.c.colour : kWhite);
            k.g.restore();
        }
        // Hidden lines still take up their height, so nothing moves when they appear.
        y += rows.at(i);
    }
}

void waveText(Kinetic &k)
{
    const QString title = k.c.line(0, QStringLiteral("JORV EDITOR"));
    const QFont font = bold(k, std::min(1.6 * k.w / std::max<double>(title.size(), 4), 0.12 * k.h));
    double x = k.cx - advance(title, font) / 2;
    // Lets the wave swell from a flat line, reaching its full height at t = 0.8.
    const double R = smooth(k.t / 0.8);
    for (int i = 0; i < title.size(); ++i) {
        const QString letter = title.mid(i, 1);
        const double a = advance(letter, font);
        // Each letter lags its left neighbour by 0.5 radians, which makes the wave travel to the
        // right.
        fillText(k.g, letter, font, QPointF(x + a / 2, k.cy + std::sin(4 * k.t - 0.5 * i) * 0.05 * k.h * R),
                 fadeColour(i % 3 == 0 ? k.c.colour : kWhite, smooth((k.t - 0.04 * i) / 0.3)));
        x += a;
    }
    fillText(k.g, k.c.line(1, {}), k.c.typeFont(0.04 * k.h, false), QPointF(k.cx, k.cy + 0.14 * k.h),
             fadeColour(kWhite, smooth(2 * (k.t - 1))));
}

void softLetters(Kinetic &k)
{
    const QStringList lines = textLines(k);
    const QFont font = bold(k, 0.08 * k.h);
    const double H = QFontMetricsF(font).height();
    const int m = int(lines.size());
    for (int i = 0; i < m; ++i) {
        const QString &line = lines.at(i);
        const double y = k.cy + 1.1 * H * (i - (m - 1) / 2.0);
        double x = k.cx - advance(line, font) / 2;
        for (int j = 0; j < line.size(); ++j) {
            const QString letter = line.mid(j, 1);
            const double aj = advance(letter, font);
            // The fractional part of a large sine serves as a scattered number from 0 up to 1. It
            // depends only on the line and letter index, so a letter keeps its delay in every
            // frame; a fresh random number would make it flicker.
            const double v = std::sin((1.7 * j + 31 * i) * 127.1 + 311.7) * 43758.5453;
            const double delay = (v - std::floor(v)) * 1.2;
            // The longest delay is just under 1.2, so all letters have settled by t = 1.7.
            const double a = smooth((k.t - delay) / 0.5);
            fillText(k.g, letter, font, QPointF(x + aj / 2, y - (1 - a) * 0.02 * k.h),
                     fadeColour(i % 2 ? k.c.colour : kWhite, a));
            x += aj;
        }
    }
}

void slotMachine(Kinetic &k)
{
    const QFont font = bold(k, 0.13 * k.h);
    const double r = 0.17 * k.h;
    const QRectF window(0, k.cy - r / 2, k.w, r);
    const double e = easeOutBack(clamp01(k.slot / 0.45));
    k.g.save();
    // Replaces any clip already set, and the restore below brings that one back. The two rules are
    // drawn after it so that they are not cut.
    k.g.setClipRect(window, Qt::ReplaceClip);
    // The next word is included because the easing can overshoot: at e = 1.1 the current word sits
    // 0.1 * r too high and the next one is 0.9 * r below the centre, partly inside the window. The
    // bounds keep the index valid at both ends of the list.
    for (int i = std::max(k.current - 1, 0); i <= std::min(k.current + 1, k.n - 1); ++i)
        fillText(k.g, k.words.at(i), font, QPointF(k.cx, k.cy + (i - (k.current - 1 + e)) * r),
                 i == k.current ? k.c.colour : kWhite);
    k.g.restore();
    k.g.setPen(plainPen(fadeColour(kWhite, 0.6), 3 * k.s));
    k.g.drawLine(QPointF(0.2 * k.w, window.top()), QPointF(0.8 * k.w, window.top()));
    k.g.drawLine(QPointF(0.2 * k.w, window.bottom()), QPointF(0.8 * k.w, window.bottom()));
}

void strobeWords(Kinetic &k)
{
    const QFont font = bold(k, 0.16 * k.h);
    const QString &word = k.words.at(k.current);
    // For the first tenth of each slot the frame flashes in the clip's colour with the word in
    // black.
    if (k.slot < 0.1) {
        k.g.fillRect(QRectF(0, 0, k.w, k.h), fadeColour(k.c.colour, 0.85));
        fillText(k.g, word, font, k.c.centre, Qt::black);
    } else {
        fillText(k.g, word, font, k.c.centre, k.current % 2 ? k.c.colour : kWhite);
    }
}

void underlinedLines(Kinetic &k)
{
    const QStringList lines = textLines(k);
    const QFont font = bold(k, 0.07 * k.h);
    const QColor partner = vividHue(k.c.colour, 40);
    const int m = int(lines.size());
    for (int i = 0; i < m; ++i) {
        const double y = k.cy + (i - (m - 1) / 2.0) * 0.13 * k.h;
        fillText(k.g, lines.at(i), font, QPointF(k.cx, y), fadeColour(kWhite, smooth((k.t - 0.4 * i) / 0.3)));
        const double p = easeInOutCubic(2 * (k.t - 0.4 * i - 0.2));
        if (p > 0) {
            const double A = advance(lines.at(i), font);
            k.g.setPen(plainPen(i % 2 ? partner : k.c.colour, 6 * k.s, Qt::RoundCap));
            k.g.drawLine(QPointF(k.cx - A / 2, y + 0.045 * k.h), QPointF(k.cx - A / 2 + p * A, y + 0.045 * k.h));
        }
    }
}

void trackingExpand(Kinetic &k)
{
    const QString title = k.c.line(0, QStringLiteral("JORV"));
    const QFont font = bold(k, std::min(k.w / std::max<double>(title.size(), 4), 0.11 * k.h));
    // The spacing widens over 80% of the clip, but over no less than 1, which also keeps the
    // divisor above zero for a very short clip.
    const double gap = 0.04 * k.w * easeOutCubic(k.t / std::max(0.8 * k.c.length, 1.0));
    // There is one gap fewer than letters, and counting them keeps the title centred as it
    // spreads. Five letters with an advance of 500 and a gap of 20 make 580, so x starts at cx -
    // 290.
    double x = k.cx - (advance(title, font) + (title.size() - 1) * gap) / 2;
    const QColor ink = fadeColour(kWhite, smooth(k.t / 0.6));
    for (int i = 0; i < title.size(); ++i) {
        const QString letter = title.mid(i, 1);
        const double a = advance(letter, font);
        fillText(k.g, letter, font, QPointF(x + a / 2, k.cy), ink);
        x += a + gap;
    }
    // QList::value gives an empty string when there is no second line, where at() would need a
    // valid index.
    fillText(k.g, k.c.lines.value(1).trimmed(), k.c.typeFont(0.04 * k.h, false), QPointF(k.cx, k.cy + 0.11 * k.h),
             fadeColour(k.c.colour, smooth(2 * (k.t - 0.8))));
}

void outlineToFill(Kinetic &k)
{
    const QFont font = bold(k, 0.1 * k.h);
    const QList<PlacedWord> placed = wrapLines(k.words, font, k.c.centre, 0.8 * k.w);
    for (int i = 0; i < placed.size(); ++i) {
        const PlacedWord &p = placed.at(i);
        // Progress of one word; the fill starts at 0.8, before the outline closes at 1, and is
        // complete at 1.2. For word 1 that means filling from t = 0.84 to 1.16.
        const double X = (k.t - 0.2 * i) / 0.8;
        if (!(X > 0))
            continue;
        const QPainterPath outline = textPath(p.text, font, QPointF(p.x, p.y));
        strokeAlong(k.g, outline, k.c.colour, 2.5 * k.s, X);
        k.g.setPen(Qt::NoPen);
        k.g.setBrush(fadeColour(kWhite, smooth((X - 0.8) / 0.4)));
        k.g.drawPath(outline);
    }
}

void circleText(Kinetic &k)
{
    const QString ring = textLines(k).join(QLatin1Char(' ')) + QStringLiteral("  \u2022  ");
    const double A0 = advance(ring, bold(k, 0.05 * k.h));
    // Shrinks the font when the text is longer than a circle of radius 0.4 * h can hold. With h =
    // 1000 that circle measures about 2513, so an advance of 3000 gives a factor of 0.84.
    const double fit = std::min(2 * M_PI * 0.4 * k.h / std::max(A0, 1.0), 1.0);
    const QFont font = bold(k, 0.05 * k.h * fit);
    // The radius follows from the text length, so the letters close the ring. Text too short for
    // the minimum radius leaves a gap.
    const double R = std::max(advance(ring, font) / (2 * M_PI), 0.12 * k.h);
    const double turn = 0.5 * k.t;
    const double fade = smooth(k.t / 0.8);
    double before = 0;
    for (int i = 0; i < ring.size(); ++i) {
        const QString letter = ring.mid(i, 1);
        const double a = advance(letter, font);
        // Arc length divided by the radius is the angle, taken at the letter's middle. Subtracting
        // a quarter turn starts the text at the top, and since y points down, growing angles run
        // clockwise.
        const double theta = (before + a / 2) / R + turn - M_PI / 2;
        k.g.save();
        k.g.translate(k.cx + R * std::cos(theta), k.cy + R * std::sin(theta));
        // The extra 90 degrees sets the letter along the tangent: at the top theta is -90 degrees,
        // so the letter stands upright.
        k.g.rotate(theta * 180 / M_PI + 90);
        fillText(k.g, letter, font, QPointF(0, 0), fadeColour(i % 2 ? kWhite : k.c.colour, fade));
        k.g.restore();
        before += a;
    }
    const double dot = easeOutBack(clamp01(k.t / 0.6)) * 0.04 * k.h;
    k.g.setPen(Qt::NoPen);
    k.g.setBrush(k.c.colour);
    k.g.drawEllipse(k.c.centre, dot, dot);
}

} // namespace

// Looks 0 to 4 have a case, and any other number, such as 5, gives rhythmBounce.
void drawKinetic(Ctx &c, int look)
{
    Kinetic k = kineticOf(c);
    switch (look) {
    case 0:
        return wordPop(k);
    case 1:
        return buildLines(k);
    case 2:
        return slideStack(k);
    case 3:
        return typewriter(k);
    case 4:
        return punchZoom(k);
    default:
        return rhythmBounce(k);
    }
}

// Carries on the numbering of drawKinetic from look 6. Numbers outside 6 to 17 end in circleText,
// so a caller has to send the lower looks to drawKinetic.
void drawKineticMore(Ctx &c, int look)
{
    Kinetic k = kineticOf(c);
    switch (look) {
    case 6:
        return wordScroll(k);
    case 7:
        return lettersCascade(k);
    case 8:
        return wordsFlipUp(k);
    case 9:
        return highlighter(k);
    case 10:
        return leftAndRight(k);
    case 11:
        return fitStack(k);
    case 12:
        return waveText(k);
    case 13:
        return softLetters(k);
    case 14:
        return slotMachine(k);
    case 15:
        return strobeWords(k);
    case 16:
        return underlinedLines(k);
    case 17:
        return trackingExpand(k);
    case 18:
        return outlineToFill(k);
    default:
        return circleText(k);
    }
}

} // namespace editor
