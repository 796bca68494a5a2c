// The pages the hub puts on air: comments in six looks and seven places, the
// poll with its bars and the Join card with the audience page's QR code.
#include "studio/audience/audiencehub.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// All rectangles in this code are in units of a 1920 by 1080 page.
constexpr double kPageW = 1920;
constexpr double kPageH = 1080;
// makeText shrinks no further than this, so a very long line can still be wider than its
// rectangle.
constexpr double kMinTextSize = 12;
// The fourth number is the opacity out of 255, so the picture behind shows through a little.
const QColor kPanel(14, 15, 20, 232);
const QColor kPollPanel(16, 17, 22, 230);
const QColor kMuted(170, 174, 184);
const QColor kQrDark(10, 10, 12);

// The look arrives as a plain int, so the order of these names is part of its meaning. Classic has
// no case of its own in paintChatItem and is drawn by the default branch.
enum Look { Classic, Bubble, NameTag, Glass, SlimLine, Card };

// Gradient and outline are switched off here, so the callers need not depend on what ofKind sets.
CgObject plain(CgKind kind, const QRectF &rect, const QColor &fill)
{
    CgObject o = CgObject::ofKind(int(kind));
    o.rect = rect;
    o.fill = fill;
    o.grad = false;
    o.strokeW = 0;
    return o;
}

// Takes the font from a CgObject, so that text is measured with the font such an object gives for
// the same size and weight.
QFont measureFont(double size, bool bold)
{
    CgObject o;
    o.size = size;
    o.bold = bold;
    return o.qfont();
}

// Words fill a line while it stays within the width; the last allowed line
// of a longer text ends in an ellipsis.
QString wrapWith(const QFontMetricsF &metrics, const QString &text, double width, int lines)
{
    // Line breaks and runs of spaces in the text count as single spaces. A blank text gives no
    // words and an empty result.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    QString current;
    for (const QString &word : words) {
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        // The first word of a line is accepted without measuring, so a word wider than the line
        // stands alone and is not split.
        if (current.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            current = joined;
        } else {
            out.append(current);
            current = word;
        }
    }
    if (!current.isEmpty())
        out.append(current);
    // A limit of 0 or less means any number of lines.
    if (lines > 0 && out.size() > lines) {
        out = out.mid(0, lines);
        // The ellipsis is added before eliding, so it appears even when the kept line would have
        // fitted as it was.
        out.last() = metrics.elidedText(out.last() + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }
    return out.join(QLatin1Char('\n'));
}

CgObject makeBox(const QRectF &rect, const QColor &fill, double corner)
{
    CgObject o = plain(CgKind::Box, rect, fill);
    o.corner = corner;
    return o;
}

// Shrinks a single line that is too wide for its rectangle. Text with line breaks was already
// wrapped to its width and keeps its size.
CgObject makeText(const QRectF &rect, const QString &text, double size, const QColor &colour, bool bold, int align)
{
    CgObject o = plain(CgKind::Text, rect, colour);
    o.shadow = false;
    o.text = text;
    o.bold = bold;
    o.align = align;
    o.size = size;
    if (!text.contains(QLatin1Char('\n'))) {
        const double w = AudienceHub::textWidth(text, size, bold);
        // A text 400 wide at size 40 in a rectangle of 200 gets 40 * 0.5 * 0.97 = 19.4. The 0.97
        // leaves some room, since glyph widths do not scale exactly with the size.
        if (w > rect.width())
            o.size = std::max(kMinTextSize, size * rect.width() / w * 0.97);
    }
    return o;
}

CgObject makeQr(const QRectF &rect, const QString &text)
{
    CgObject o = plain(CgKind::QrCode, rect, kQrDark);
    // The light colour of the code; dark modules on white give a scanner the contrast it needs.
    o.fill2 = Qt::white;
    o.text = text;
    return o;
}

// The poll and the Join card slide up, one object after another.
CgPage cardPage(const QString &name)
{
    CgPage page;
    page.name = name;
    page.entrance = int(CgEntrance::SlideUp);
    page.entranceMs = 450;
    page.cascade = true;
    page.together = false;
    return page;
}

// A rounded platform label centred on y, from x rightwards or (right) leftwards.
void makePill(QList<CgObject> *out, double x, double y, bool right, const QColor &fill, const QColor &ink,
              const QString &name, double s)
{
    const double h = 36 * s;
    // Leaves 14 units, scaled, on either side of the measured name.
    const double w = AudienceHub::textWidth(name, 23 * s, true) + 28 * s;
    const QRectF rect(right ? x - w : x, y - h / 2, w, h);
    // A corner of half the height makes the ends fully round.
    out->append(makeBox(rect, fill, h / 2));
    out->append(makeText(rect, name, 23 * s, ink, true, 1));
}

// Appends one comment's objects at offset y and returns the item's height.
double paintChatItem(QList<CgObject> *out, const AudienceComment &c, int look, double W, double s, double y)
{
    const QColor colour = AudienceHub::platformColour(c.platform);
    const QString name = AudienceHub::platformName(c.platform);
    const QColor white = Qt::white;
    const double line = 50 * s;
    // Items are laid out from a top of 0 and moved by y at the end. They are appended back to
    // front: the panel comes before the text on it.
    QList<CgObject> items;
    // One more than the line breaks, so an empty comment still takes the height of one line.
    auto lines = [](const QString &text) { return double(text.count(QLatin1Char('\n')) + 1); };
    double H = 0;
    switch (look) {
    case Bubble: {
        const double A = 84 * s;
        // The circle takes 84 units and a gap 16, which leaves the width less 100 for the bubble.
        const double B = W - 100 * s;
        const QString text = AudienceHub::wrapText(c.text, 38 * s, B - 52 * s, 3);
        const double L = lines(text);
        // One line needs 131.6 units, 62.2 above the text, 50 for it and 19.4 below; each further
        // line adds 50. The maximum keeps the circle from rising above the item.
        H = std::max(131.6 * s + (L - 1) * line, A);
        items.append(plain(CgKind::Circle, QRectF(0, H - A, A, A), colour));
        items.append(makeText(QRectF(0, H - A, A, A), c.author.left(1).toUpper(), 44 * s, white, true, 1));
        items.append(makeBox(QRectF(100 * s, 0, B, H), QColor(246, 246, 248), 28 * s));
        items.append(
            makeText(QRectF(126 * s, 18.2 * s, 0.62 * B, 40 * s), c.author, 31 * s, colour.darker(115), true, 0));
        makePill(&items, W - 26 * s, 38.2 * s, true, colour, white, name, s);
        items.append(makeText(QRectF(126 * s, 62.2 * s, B - 52 * s, L * line), text, 38 * s, QColor(24, 24, 28),
                              false, 0));
        break;
    }
    case NameTag: {
        const double tagH = 54 * s;
        // The tag follows the name's width up to 72 percent of the item, which leaves room for the
        // platform label; makeText shrinks a longer name.
        const double TW = std::min(0.72 * W, AudienceHub::textWidth(c.author, 31 * s, true) + 52 * s);
        const QString text = AudienceHub::wrapText(c.text, 38 * s, W - 52 * s, 3);
        const double L = lines(text);
        // The text starts 15.6 below the tag, at 69.6, and has 26 left beneath it.
        const double HB = L * line + 26 * s + 15.6 * s;
        H = tagH + HB;
        items.append(makeBox(QRectF(0, tagH, W, HB), kPanel, 0));
        items.append(makeBox(QRectF(0, 0, TW, tagH), colour, 0));
        items.append(makeText(QRectF(26 * s, 0, TW - 52 * s, tagH), c.author, 31 * s, white, true, 0));
        makePill(&items, TW + 12 * s, 29 * s, false, white, colour.darker(110), name, s);
        items.append(makeText(QRectF(26 * s, 69.6 * s, W - 52 * s, L * line), text, 38 * s, white, false, 0));
        break;
    }
    case Glass: {
        const QString text = AudienceHub::wrapText(c.text, 38 * s, W - 52 * s, 3);
        const double L = lines(text);
        // One line at full scale gives 138.8: the text begins at 66.8, ends at 116.8 and leaves 22
        // below.
        H = 42 * s + 26 * s + L * line + 20.8 * s;
        items.append(makeBox(QRectF(0, 0, W, H), QColor(255, 255, 255, 52), 18 * s));
        items.append(makeBox(QRectF(26 * s, 0, 140 * s, 5 * s), colour, 0));
        items.append(makeText(QRectF(26 * s, 20.8 * s, 0.6 * W, 40 * s), c.author, 31 * s, white, true, 0));
        makePill(&items, W - 26 * s, 40.8 * s, true, colour, white, name, s);
        items.append(makeText(QRectF(26 * s, 66.8 * s, W - 52 * s, L * line), text, 38 * s, white, false, 0));
        break;
    }
    case SlimLine: {
        const double R = 72 * s;
        // The minimum gives short platform names badges of equal width, so the authors line up.
        const double PW = std::max(AudienceHub::textWidth(name, 23 * s, true) + 30 * s, 110 * s);
        const double X0 = 8 * s + PW + 18 * s;
        const QString author = c.author + QLatin1Char(':');
        const double AW = std::min(0.3 * W, AudienceHub::textWidth(author, 31 * s, true) + 8 * s);
        // What is left after badge and author. The text starts 6 units after the author and ends
        // 24 before the right edge.
        const double textW = W - X0 - AW - 30 * s;
        const QString text = AudienceHub::wrapText(c.text, 34.2 * s, textW, 1);
        H = R;
        items.append(makeBox(QRectF(0, 0, W, R), kPanel, R / 2));
        const QRectF badge(8 * s, 8 * s, PW, R - 16 * s);
        items.append(makeBox(badge, colour, (R - 16 * s) / 2));
        items.append(makeText(badge, name, 23 * s, white, true, 1));
        items.append(makeText(QRectF(X0, 0, AW, R), author, 31 * s, colour.lighter(135), true, 0));
        items.append(makeText(QRectF(X0 + AW + 6 * s, 0, textW, R), text, 34.2 * s, white, false, 0));
        break;
    }
    case Card: {
        const double headH = 58 * s;
        const QString text = AudienceHub::wrapText(c.text, 38 * s, W - 52 * s, 3);
        const double L = lines(text);
        const double HB = L * line + 20.8 * s + 18.2 * s;
        H = headH + HB;
        // The header is 74 high but the body starts at 58 and covers the rest, which hides the
        // header's rounded lower corners. It must therefore be appended before the body.
        items.append(makeBox(QRectF(0, 0, W, 74 * s), colour, 14 * s));
        items.append(makeBox(QRectF(0, headH, W, HB), kPanel, 0));
        items.append(makeText(QRectF(26 * s, 0, 0.62 * W, headH), c.author, 31 * s, white, true, 0));
        makePill(&items, W - 26 * s, 29 * s, true, white, colour.darker(110), name, s);
        items.append(makeText(QRectF(26 * s, 78.8 * s, W - 52 * s, L * line), text, 38 * s, white, false, 0));
        break;
    }
    // Draws Classic, and also any number that is no known look, so a bad setting still shows the
    // comment.
    default: {
        const QString text = AudienceHub::wrapText(c.text, 38 * s, W - 66 * s, 3);
        const double L = lines(text);
        H = 44 * s + 26 * s + L * line + 18.2 * s;
        items.append(makeBox(QRectF(0, 0, W, H), kPanel, 12 * s));
        items.append(makeBox(QRectF(0, 0, 10 * s, H), colour, 0));
        items.append(makeText(QRectF(36 * s, 20.8 * s, 0.6 * W, 44 * s), c.author, 31 * s, colour.lighter(130),
                              true, 0));
        makePill(&items, W - 26 * s, 42.8 * s, true, colour, white, name, s);
        items.append(makeText(QRectF(36 * s, 68.8 * s, W - 66 * s, L * line), text, 38 * s, white, false, 0));
        break;
    }
    }
    // Only the offset in the stack is added here; chatPage later moves the whole stack to its
    // place.
    for (CgObject &o : items) {
        o.rect.translate(0, y);
        out->append(o);
    }
    return H;
}

} // namespace

double AudienceHub::textWidth(const QString &text, double size, bool bold)
{
    return QFontMetricsF(measureFont(size, bold)).horizontalAdvance(text);
}

// Measures in regular weight. Bold text needs wrapWith and a bold font, as pollPage does, or its
// lines would come out too wide.
QString AudienceHub::wrapText(const QString &text, double size, double width, int lines)
{
    return wrapWith(QFontMetricsF(measureFont(size, false)), text, width, lines);
}

// Stacks the comments from the top down, adds up their height, and only then moves everything,
// because the place depends on the total.
CgPage AudienceHub::chatPage(const QList<AudienceComment> &comments, int look, int place, int entrance)
{
    // One entrance for each Place, in the same order as the enum; used when the caller passes a
    // negative entrance.
    static const int placeEntrance[7] = {3, 2, 6, 3, 6, 3, 6};
    enum Place { BottomLeft, BottomCentre, BottomRight, TopLeft, TopRight, LeftSide, RightSide };
    CgPage page;
    page.name = comments.size() < 2 ? tr("Comment") : tr("Chat");
    page.entranceMs = 420;
    page.cascade = false;
    page.together = true;
    // The clamp keeps the index into the table above valid for any stored place.
    const int p = std::clamp(place, 0, 6);
    page.entrance = entrance >= 0 ? entrance : placeEntrance[p];
    // Several comments, or a place at the side, use the narrow column of 640 at 72 percent size,
    // whatever the look.
    const bool small = comments.size() > 1 || p == LeftSide || p == RightSide;
    const double s = small ? 0.72 : 1.0;
    const double W = small ? 640 : (look == SlimLine ? 1180 : 1000);
    double T = 0;
    for (int i = 0; i < comments.size(); ++i) {
        // The gap goes between items only, so T is the exact height: two items of 100 give 100 +
        // 10.08 + 100.
        if (i > 0)
            T += 14 * s;
        T += paintChatItem(&page.objects, comments.at(i), look, W, s, T);
    }
    double x = 96;
    // Fixes the bottom edge at 1016, so a taller stack grows upwards.
    double y = 1016 - T;
    switch (p) {
    case BottomCentre: x = (kPageW - W) / 2; break;
    // Puts the right edge at 1824, which is 96 from the page's edge like the left margin.
    case BottomRight: x = 1824 - W; break;
    case TopLeft: y = 64; break;
    case TopRight: x = 1824 - W; y = 64; break;
    case LeftSide: y = (kPageH - T) / 2; break;
    case RightSide: x = 1824 - W; y = (kPageH - T) / 2; break;
    default: break;
    }
    for (CgObject &o : page.objects)
        o.rect.translate(x, y);
    return page;
}

// An empty page is returned when the mode has nothing to show, including an on-air index that no
// longer fits the list.
CgPage AudienceHub::buildAirPage() const
{
    switch (AirMode(m_airMode)) {
    case AirMode::Comment: {
        if (m_onAirIndex < 0 || m_onAirIndex >= m_comments.size())
            return CgPage();
        CgPage page = chatPage({m_comments.at(m_onAirIndex)}, m_look, m_place, m_entrance);
        page.name = tr("Comment");
        return page;
    }
    case AirMode::Chat: {
        QList<AudienceComment> latest;
        // Goes back from the newest comment and puts each in front, so the oldest of the five is
        // on top. Hidden comments do not count towards the five.
        for (qsizetype i = m_comments.size() - 1; i >= 0 && latest.size() < 5; --i)
            if (!m_comments.at(i).hidden)
                latest.prepend(m_comments.at(i));
        CgPage page = chatPage(latest, m_look, m_place, m_entrance);
        // chatPage names a page by its number of comments, so a chat with a single one would
        // otherwise be called a comment.
        page.name = tr("Chat");
        return page;
    }
    case AirMode::Poll:
        return pollPage();
    case AirMode::Join:
        return joinPage();
    default:
        return CgPage();
    }
}

CgPage AudienceHub::pollPage() const
{
    CgPage page = cardPage(tr("Poll"));
    const QColor accent = accentColour();
    // The code is shown only when scanning it can lead to a vote: the poll is open and the page is
    // being served.
    const bool withQr = m_pollOpen && isPageRunning();
    // The question is wrapped as it is drawn: bold.
    const QString questionText = wrapWith(QFontMetricsF(measureFont(44, true)), m_question, 640, 2);
    const int n = int(m_options.size());
    // 56 units for each line of the question; an empty question still keeps one.
    const double G = double(questionText.isEmpty() ? 1 : questionText.count(QLatin1Char('\n')) + 1) * 56;
    // With a question of one line and four options: 56 + 60 + 30 + 368 + 70 = 584.
    const double PH = G + 60 + 30 + n * 92 + 70;
    const double PW = withQr ? 1000 : 720;
    // The right edge stays at 1800, so the extra width for the QR code extends the panel to the
    // left.
    const double L = 1800 - PW;
    // Centres the panel until it is 960 high; a taller one stays at 60 and grows downwards.
    const double T = std::max(540 - PH / 2, 60.0);
    const int V = totalVotes();
    page.objects.append(makeBox(QRectF(L, T, PW, PH), kPollPanel, 14));
    page.objects.append(makeBox(QRectF(L, T, PW, 8), accent, 0));
    page.objects.append(makeText(QRectF(L + 40, T + 40, 640, G), questionText, 44, Qt::white, true, 0));
    for (int i = 1; i <= n; ++i) {
        const double Y = T + 40 + G + 30 + (i - 1) * 92;
        // Before the first vote all shares are 0, which avoids dividing by zero. An option without
        // an entry in m_votes counts as 0.
        const double p = V > 0 ? double(m_votes.value(i - 1)) / V : 0.0;
        page.objects.append(makeText(QRectF(L + 40, Y, 520, 42), QStringLiteral("%1. %2").arg(i).arg(m_options[i - 1]),
                                     32, Qt::white, false, 0));
        // Each share is rounded by itself, so the sum may miss 100: three options with one vote
        // each show 33% three times.
        page.objects.append(makeText(QRectF(L + 540, Y, 140, 42),
                                     QStringLiteral("%1%").arg(std::lround(p * 100)), 32, accent, true, 2));
        page.objects.append(makeBox(QRectF(L + 40, Y + 46, 640, 28), QColor(255, 255, 255, 30), 6));
        // An option with votes gets a bar of at least 12, twice the corner radius: one vote of 200
        // would be only 3.2 wide. Without votes there is just the track.
        if (p > 0)
            page.objects.append(makeBox(QRectF(L + 40, Y + 46, std::max(640 * p, 12.0), 28), accent, 6));
    }
    const QString footer =
        m_pollOpen ? tr("%n vote(s) · type the number in the chat", nullptr, V)
                   : tr("Poll closed · %n vote(s)", nullptr, V);
    page.objects.append(makeText(QRectF(L + 40, T + PH - 60, 640, 36), footer, 26, kMuted, false, 0));
    if (withQr) {
        // Sits in the 280 units that the wider panel adds, 40 from its right edge.
        page.objects.append(makeQr(QRectF(L + PW - 280, T + 60, 240, 240), pageAddress()));
        page.objects.append(makeText(QRectF(L + PW - 300, T + 316, 280, 80), tr("Scan to vote"), 28, Qt::white,
                                     true, 1));
    }
    return page;
}

CgPage AudienceHub::joinPage() const
{
    CgPage page = cardPage(tr("Join"));
    const QString address = pageAddress();
    page.objects.append(makeBox(QRectF(1380, 300, 440, 560), kPollPanel, 14));
    page.objects.append(makeBox(QRectF(1380, 300, 440, 8), accentColour(), 0));
    page.objects.append(makeQr(QRectF(1430, 350, 340, 340), address));
    // The wording follows the poll, so the card must be built again when the poll opens or closes.
    page.objects.append(makeText(QRectF(1400, 710, 400, 50), m_pollOpen ? tr("Scan to vote") : tr("Scan to write to us"),
                                 34, Qt::white, true, 1));
    page.objects.append(makeText(QRectF(1400, 770, 400, 40), address.mid(7, std::max<qsizetype>(0, address.size() - 8)), 24,
                                 kMuted, false, 1));
    return page;
}
