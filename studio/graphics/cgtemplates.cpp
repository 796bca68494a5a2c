/*
 * Builds the ready-made pages. templateNames lists them and fromTemplate takes the position in
 * that list, so the name table and the switch must stay in step. Each case fills a fresh page
 * through Maker in 1920 x 1080 coordinates, back to front, because paintFlat draws later objects
 * over earlier ones. Words in braces, such as {Headline}, are stored as they stand; nothing here
 * fills them in.
 */
#include "studio/graphics/cgpage.h"

#include <QCoreApplication>

namespace {

// Uses the same context as the table's QT_TRANSLATE_NOOP entries, so that their translations are
// found.
QString tr(const char *text) { return QCoreApplication::translate("CgPage", text); }

// The index is the template number. A new entry in the middle would shift the names away from
// their cases, so add at the end together with a new case.
const char *const kTemplateNames[] = {QT_TRANSLATE_NOOP("CgPage", "Empty page"),
    QT_TRANSLATE_NOOP("CgPage", "Name and role"), QT_TRANSLATE_NOOP("CgPage", "Headline bar with crawl"),
    QT_TRANSLATE_NOOP("CgPage", "Breaking news"), QT_TRANSLATE_NOOP("CgPage", "Corner clock"),
    QT_TRANSLATE_NOOP("CgPage", "Countdown"), QT_TRANSLATE_NOOP("CgPage", "Full-screen title"),
    QT_TRANSLATE_NOOP("CgPage", "Quote card"), QT_TRANSLATE_NOOP("CgPage", "Election results"),
    QT_TRANSLATE_NOOP("CgPage", "Election: shares of seats"), QT_TRANSLATE_NOOP("CgPage", "Poll results"),
    QT_TRANSLATE_NOOP("CgPage", "Key figure"), QT_TRANSLATE_NOOP("CgPage", "Trend over time"),
    QT_TRANSLATE_NOOP("CgPage", "Map with places"), QT_TRANSLATE_NOOP("CgPage", "News summary"),
    QT_TRANSLATE_NOOP("CgPage", "News bulletin opener"), QT_TRANSLATE_NOOP("CgPage", "Timeline of events"),
    QT_TRANSLATE_NOOP("CgPage", "Facts in numbers"), QT_TRANSLATE_NOOP("CgPage", "Comparison"),
    QT_TRANSLATE_NOOP("CgPage", "Statement with photo"), QT_TRANSLATE_NOOP("CgPage", "Photo behind the news")};
constexpr int kTemplates = int(std::size(kTemplateNames));

const QColor kOrange(245, 166, 35);
// Alpha 235 of 255 lets a little of the picture below show through.
const QColor kPanel(14, 16, 24, 235);
const QColor kRed(214, 30, 42);

// Builds the objects of one template in drawing order.
struct Maker
{
    CgPage &page;

    // The reference points into page.objects and holds only until the next add, as append may move
    // the list. Finish setting up one object before making another; box, text and chart pass on
    // the same kind of reference.
    CgObject &add(CgKind kind, double x, double y, double w, double h)
    {
        CgObject o = CgObject::ofKind(int(kind));
        o.rect = QRectF(x, y, w, h);
        page.objects.append(o);
        return page.objects.last();
    }
    CgObject &box(double x, double y, double w, double h, const QColor &fill, double corner)
    {
        CgObject &o = add(CgKind::Box, x, y, w, h);
        o.fill = fill;
        o.corner = corner;
        return o;
    }
    // A Text is named by its words unless the template names it.
    CgObject &text(double x, double y, double w, double h, const QString &words, double size)
    {
        CgObject &o = add(CgKind::Text, x, y, w, h);
        o.text = words;
        // The words serve as the name at first, so templates that want a lasting name set it
        // afterwards.
        o.name = words;
        o.size = size;
        return o;
    }
    CgObject &chart(double x, double y, double w, double h, const QString &name, double size)
    {
        CgObject &o = add(CgKind::Chart, x, y, w, h);
        o.name = name;
        o.size = size;
        return o;
    }
};

} // namespace

QStringList CgPage::templateNames()
{
    QStringList names;
    // Translated on each call, so the names follow the translators installed at that moment.
    for (const char *n : kTemplateNames)
        names.append(tr(n));
    return names;
}

CgPage CgPage::fromTemplate(int n)
{
    CgPage p;
    // A number outside the table gives a default page without even a name.
    if (n < 0 || n >= kTemplates)
        return p;
    p.name = tr(kTemplateNames[n]);
    Maker m{p};
    switch (n) {
    case 1:
        p.entrance = int(CgEntrance::SlideLeft);
        // The panel comes first so that the strip and both texts lie on top of it. The strip
        // shares its left edge and height and marks the side the page slides in from.
        m.box(150, 820, 960, 150, kPanel, 6).shadow = true;
        m.box(150, 820, 12, 150, kOrange, 0);
        m.text(190, 832, 900, 76, QStringLiteral("{Name}"), 54);
        {
            CgObject &o = m.text(190, 906, 900, 50, QStringLiteral("{Role}"), 32);
            o.fill = kOrange;
            o.bold = false;
        }
        break;
    case 2: {
        p.entrance = int(CgEntrance::SlideUp);
        // The two boxes fill the width, 330 + 1590 = 1920, and end at y = 990, where the strip for
        // the crawl begins.
        m.box(0, 880, 330, 110, kOrange, 0);
        CgObject &bar = m.box(330, 880, 1590, 110, kPanel, 0);
        // The second colour counts only with grad set; angle 0 runs it from left to right.
        bar.fill2 = QColor(34, 38, 54, 235);
        bar.grad = true;
        bar.gradAngle = 0;
        m.box(0, 990, 1920, 56, QColor(0, 0, 0, 210), 0);
        CgObject &cat = m.text(20, 880, 290, 110, QStringLiteral("{Category}"), 40);
        // Dark letters, because this text stands on the orange box and not on the dark panel.
        cat.fill = QColor(13, 13, 15);
        cat.align = 1;
        cat.caps = true;
        m.text(370, 880, 1520, 110, QStringLiteral("{Headline}"), 52);
        CgObject &crawl = m.text(0, 990, 1920, 56, QStringLiteral("{Info1}   •   {Info2}   •   {Info3}"), 32);
        crawl.bold = false;
        crawl.motion = int(CgMotion::Crawl);
        crawl.speed = 5;
        break;
    }
    case 3: {
        p.entrance = int(CgEntrance::Wipe);
        p.entranceMs = 650;
        m.box(0, 830, 1920, 140, QColor(255, 255, 255, 245), 0);
        CgObject &red = m.box(0, 830, 420, 140, kRed, 0);
        // Only the box pulses; the word over it is an object of its own and stays still. The size
        // swings by 6 percent, so the width peaks at about 445, and at speed 3 one swing takes
        // about 1.75 seconds.
        red.motion = int(CgMotion::Pulse);
        red.speed = 3;
        m.text(0, 830, 420, 140, tr("BREAKING"), 60).align = 1;
        // Near black, as the strip below is almost white.
        m.text(460, 830, 1420, 140, QStringLiteral("{Headline}"), 56).fill = QColor(16, 16, 20);
        break;
    }
    case 4: {
        CgObject &b = m.box(1600, 50, 270, 84, kPanel, 12);
        b.stroke = QColor(255, 255, 255, 60);
        b.strokeW = 2;
        // Has the same rect as the box, so displayText's line is centred in its height.
        CgObject &c = m.add(CgKind::Clock, 1600, 50, 270, 84);
        // Consolas is monospaced, so the digits keep their places as the time ticks.
        c.font = QStringLiteral("Consolas");
        c.size = 54;
        break;
    }
    case 5: {
        p.entrance = int(CgEntrance::Zoom);
        // 710 + 250 and 290 + 250 put the centre at 960, 540, the middle of the frame, which is
        // also the point the circle zooms about.
        CgObject &c = m.add(CgKind::Circle, 710, 290, 500, 500);
        c.fill = kPanel;
        c.stroke = kOrange;
        c.strokeW = 14;
        CgObject &t = m.add(CgKind::Timer, 710, 440, 500, 160);
        t.font = QStringLiteral("Consolas");
        t.size = 130;
        // Ten minutes, which durationText shows as 10:00.
        t.seconds = 600;
        CgObject &h = m.text(710, 600, 500, 80, QStringLiteral("{Headline}"), 36);
        h.fill = kOrange;
        h.bold = false;
        h.align = 1;
        break;
    }
    case 6: {
        p.entranceMs = 800;
        // Covers the whole frame, so nothing below the page shows once it is in. At 60 degrees the
        // gradient runs down and to the right.
        CgObject &bg = m.box(0, 0, 1920, 1080, QColor(10, 12, 20), 0);
        bg.fill2 = QColor(40, 30, 18);
        bg.grad = true;
        bg.gradAngle = 60;
        m.text(160, 380, 1600, 200, QStringLiteral("{Headline}"), 110).align = 1;
        // Height 0 makes the diagonal that paintCgObject draws a level rule, from x = 760 to 1160
        // and so centred on 960.
        m.add(CgKind::Line, 760, 600, 400, 0);
        CgObject &s = m.text(160, 630, 1600, 90, QStringLiteral("{Subheadline}"), 44);
        s.fill = QColor(220, 220, 225);
        s.bold = false;
        s.align = 1;
        break;
    }
    case 7: {
        p.entrance = int(CgEntrance::Zoom);
        CgObject &card = m.box(260, 220, 1400, 560, QColor(250, 248, 242, 245), 18);
        card.shadow = true;
        card.shadowD = 14;
        card.shadowS = 22;
        // Stands partly above and to the left of the quotation, whose own rect starts at 420, 300.
        m.text(300, 210, 200, 220, QStringLiteral("“"), 220).fill = kOrange;
        CgObject &q = m.text(420, 300, 1180, 320, QStringLiteral("{Info1}"), 52);
        q.fill = QColor(24, 24, 28);
        q.bold = false;
        q.italic = true;
        CgObject &who = m.text(420, 650, 1180, 80, QStringLiteral("— {Name}"), 38);
        who.fill = QColor(120, 90, 30);
        // Right-aligned to x = 1600, the right edge of the quotation above.
        who.align = 2;
        break;
    }
    case 8: {
        p.entrance = int(CgEntrance::SlideUp);
        m.box(90, 120, 1740, 840, QColor(10, 16, 30, 236), 14).shadow = true;
        // Has the same corner radius as the panel, so their upper corners coincide.
        m.box(90, 120, 1740, 110, kRed, 14);
        m.text(140, 128, 1100, 96, tr("ELECTIONS 2026"), 60);
        CgObject &h = m.text(1200, 140, 590, 70, QStringLiteral("{Headline}"), 32);
        h.bold = false;
        h.align = 2;
        CgObject &bars = m.chart(130, 280, 1180, 620, tr("Results"), 46);
        // Each row is a label, a colon, a value and a colour; the sample shares add up to 100. The
        // whole block is one translatable string, so a translation replaces the numbers and
        // colours along with the words.
        bars.text = tr("Party A: 38.4% #d81e2a\nParty B: 27.1% #2f6fd8\nParty C: 14.6% #f0a020\n"
                       "Party D: 9.8% #2aa876\nOthers: 10.1% #8a8f9c");
        bars.chart = int(CgChartKind::Bars);
        CgObject &ring = m.chart(1400, 320, 380, 380, tr("Counted"), 34);
        ring.text = tr("Ballots counted: 64%");
        ring.fill = QColor(240, 240, 245);
        ring.chart = int(CgChartKind::Progress);
        CgObject &note = m.text(1360, 740, 450, 120, tr("Preliminary results of the\nCentral Electoral Commission"), 24);
        note.fill = QColor(200, 206, 220);
        note.bold = false;
        note.align = 1;
        break;
    }
    case 9: {
        m.box(360, 140, 1200, 800, QColor(10, 16, 30, 236), 14).shadow = true;
        // Lies directly under the title, whose rect ends at 160 + 90 = 250.
        m.box(360, 250, 1200, 6, kRed, 0);
        m.text(400, 160, 1120, 90, tr("SEATS IN PARLIAMENT"), 54).align = 1;
        CgObject &c = m.chart(440, 290, 1060, 560, tr("Seats"), 44);
        // Seat counts and not percentages: 54 + 38 + 20 + 13 = 125.
        c.text = tr("Party A: 54 #d81e2a\nParty B: 38 #2f6fd8\nParty C: 20 #f0a020\nParty D: 13 #2aa876");
        c.chart = int(CgChartKind::Ring);
        break;
    }
    case 10:
        m.box(240, 130, 1440, 820, QColor(10, 16, 30, 230), 14).shadow = true;
        m.text(290, 150, 1340, 90, QStringLiteral("{Headline}"), 50).align = 1;
        // Only name and size are set, so the rows and the chart kind stay as CgObject::ofKind made
        // them.
        m.chart(340, 270, 1240, 620, tr("Poll"), 50);
        break;
    case 11: {
        p.entrance = int(CgEntrance::SlideLeft);
        m.box(120, 700, 760, 280, kPanel, 10).shadow = true;
        m.box(120, 700, 12, 280, kOrange, 0);
        CgObject &c = m.chart(170, 715, 680, 250, tr("Figure"), 60);
        c.text = tr("Viewers today: 128400");
        c.fill = kOrange;
        c.chart = int(CgChartKind::BigNumber);
        break;
    }
    case 12: {
        m.box(200, 150, 1520, 780, QColor(10, 16, 30, 230), 14).shadow = true;
        m.text(250, 170, 1420, 80, QStringLiteral("{Headline}"), 48);
        CgObject &c = m.chart(260, 280, 1400, 600, tr("Trend"), 40);
        // The rows carry no colours of their own here; the chart gets one through fill.
        c.text = tr("Jan: 12\nFeb: 18\nMar: 15\nApr: 24\nMay: 31\nJun: 27\nJul: 35");
        c.fill = QColor(47, 160, 230);
        c.chart = int(CgChartKind::Area);
        break;
    }
    case 13:
        m.box(150, 130, 1620, 820, QColor(10, 16, 30, 236), 16).shadow = true;
        // Inset by 10 on each side, so the panel shows as a rim around the map.
        m.add(CgKind::Map, 160, 140, 1600, 800);
        // Added after the map because it covers the map's lower left part; its lower edge meets
        // the panel's at 950.
        m.box(150, 860, 760, 90, kRed, 8);
        m.text(180, 866, 720, 78, QStringLiteral("{Headline}"), 44);
        break;
    case 14: {
        p.entrance = int(CgEntrance::SlideLeft);
        // A quarter of full black: paintFlat fills the frame with alpha 64 beneath the objects
        // once the entrance is over.
        p.dim = 25;
        m.box(120, 110, 1180, 860, QColor(10, 16, 30, 238), 14).shadow = true;
        m.box(120, 110, 1180, 120, kRed, 14);
        // Squares off the lower corners of the rounded header, covering its last 30 units, so that
        // it meets the panel in a straight edge.
        m.box(120, 200, 1180, 30, kRed, 0);
        m.text(170, 122, 700, 96, tr("MAIN NEWS"), 58);
        CgObject &clock = m.add(CgKind::Clock, 1040, 134, 220, 72);
        clock.size = 46;
        clock.align = 2;
        const QString stories[] = {tr("The government approved the budget for next year"),
            tr("A new metro station opens in the capital"), tr("Exports grew by twelve percent"),
            tr("The national team wins in the qualifiers"), tr("Rain and cooler weather at the weekend")};
        // The count must match the number of stories. Rows are 136 apart, so the fifth starts at
        // 270 + 544 = 814 and ends at 924, inside the panel that ends at 970. A sixth would run
        // past it.
        for (int i = 0; i < 5; ++i) {
            const double y = 136 * i;
            CgObject &num = m.text(160, 270 + y, 90, 110, QString::number(i + 1), 70);
            num.fill = kOrange;
            num.align = 1;
            CgObject &story = m.text(270, 276 + y, 1000, 104, stories[i], 36);
            // Replaces the name that text() took from the words, so it still fits when the story
            // is rewritten.
            story.name = tr("Story %1").arg(i + 1);
            story.bold = false;
            // Rules go between rows only. With them the page has 19 objects, so in a cascade those
            // from index 10, the second rule, start together.
            if (i < 4)
                m.box(170, 396 + y, 1080, 2, QColor(255, 255, 255, 40), 0);
        }
        break;
    }
    case 15: {
        p.entrance = int(CgEntrance::Wipe);
        p.entranceMs = 700;
        // The page leaves by itself 6 seconds after the take, counted from the start of the 700 ms
        // entrance, unless it is taken off earlier.
        p.autoOff = 6;
        p.dim = 35;
        CgObject &band = m.box(0, 380, 1920, 320, QColor(10, 16, 30, 240), 0);
        band.fill2 = QColor(26, 40, 74, 240);
        band.grad = true;
        band.gradAngle = 0;
        // Both rules lie inside the band, at 380 to 388 and 692 to 700, along its edges.
        m.box(0, 380, 1920, 8, kRed, 0);
        m.box(0, 692, 1920, 8, kRed, 0);
        m.box(120, 450, 16, 180, kRed, 0);
        m.text(170, 420, 1100, 150, tr("NEWS"), 130);
        CgObject &sub = m.text(176, 570, 1100, 80, tr("Evening bulletin"), 50);
        sub.fill = kOrange;
        sub.bold = false;
        CgObject &c1 = m.add(CgKind::Clock, 1380, 440, 420, 130);
        c1.fill = kOrange;
        c1.size = 110;
        c1.align = 2;
        CgObject &c2 = m.add(CgKind::Clock, 1380, 580, 420, 70);
        // displayText uses a Clock's text as the date format, so this second clock shows the day
        // instead of the time.
        c2.text = QStringLiteral("dd.MM.yyyy");
        c2.size = 44;
        c2.bold = false;
        c2.align = 2;
        break;
    }
    case 16: {
        m.box(120, 300, 1680, 480, QColor(10, 16, 30, 232), 14).shadow = true;
        m.text(170, 320, 1580, 80, QStringLiteral("{Headline}"), 46);
        CgObject &c = m.chart(170, 410, 1580, 340, tr("Timeline"), 46);
        c.text = tr("08:10: The first report comes in\n09:30: Rescuers arrive at the place\n11:00: The road is closed\n"
                    "13:45: The minister speaks to the press\n16:20: The road opens again");
        c.fill = kOrange;
        c.chart = int(CgChartKind::Timeline);
        break;
    }
    case 17: {
        p.entrance = int(CgEntrance::SlideUp);
        m.box(120, 620, 1680, 360, QColor(10, 16, 30, 236), 14).shadow = true;
        // Drawn over the panel's top edge and just as wide, as an accent line.
        m.box(120, 620, 1680, 8, kOrange, 0);
        CgObject &c = m.chart(150, 650, 1620, 300, tr("Facts"), 60);
        c.text = tr("Kilometres of new roads: 214\nSchools repaired: 37\nJobs created: 12500");
        c.fill = kOrange;
        c.chart = int(CgChartKind::Facts);
        break;
    }
    case 18: {
        p.entrance = int(CgEntrance::Zoom);
        m.box(210, 140, 1500, 800, QColor(10, 16, 30, 236), 14).shadow = true;
        m.text(260, 160, 1400, 80, QStringLiteral("{Headline}"), 46).align = 1;
        CgObject &c = m.chart(260, 250, 1400, 640, tr("Comparison"), 46);
        // The first row holds only the two column heads; each later row has a label and two values
        // split by a bar.
        c.text = tr("2025 | 2026\nPopulation, mln: 2.98 | 3.02\nAverage wage: 251000 | 268000\n"
                    "Tourists, thousand: 2100 | 2350\nUnemployment: 13.1% | 12.4%");
        c.fill = QColor(47, 130, 230);
        c.fill2 = kOrange;
        c.chart = int(CgChartKind::Comparison);
        break;
    }
    case 19: {
        p.entrance = int(CgEntrance::SlideLeft);
        p.dim = 30;
        m.box(160, 200, 1600, 640, QColor(10, 16, 30, 240), 16).shadow = true;
        // Fills the left part of the panel up to x = 680, where the red rule starts.
        CgObject &photo = m.add(CgKind::Picture, 160, 200, 520, 640);
        photo.name = tr("Photo");
        // Until the path leads to a loaded picture, paintPicture shows a dashed frame before the
        // take and nothing on air.
        photo.path = QStringLiteral("{Photo}");
        // This motion also crops the photo to its rect, keeping its proportions; without it the
        // photo would be stretched to 520 x 640.
        photo.motion = int(CgMotion::SlowZoom);
        m.box(680, 200, 10, 640, kRed, 0);
        CgObject &q = m.text(740, 260, 960, 400, QStringLiteral("«{Info1}»"), 50);
        q.bold = false;
        q.italic = true;
        m.text(740, 690, 960, 64, QStringLiteral("{Name}"), 44).fill = kOrange;
        CgObject &role = m.text(740, 752, 960, 56, QStringLiteral("{Role}"), 32);
        role.fill = QColor(190, 196, 210);
        role.bold = false;
        break;
    }
    case 20: {
        p.entranceMs = 900;
        p.cascade = false;
        // First in the list, so that the shade and the texts lie over the photo.
        CgObject &photo = m.add(CgKind::Picture, 0, 0, 1920, 1080);
        photo.name = tr("Photo");
        photo.path = QStringLiteral("{Photo}");
        photo.motion = int(CgMotion::SlowZoom);
        // Covers the lower half and goes from fully clear to nearly black, which keeps the light
        // headline readable on a bright photo.
        CgObject &shade = m.box(0, 540, 1920, 540, QColor(0, 0, 0, 0), 0);
        shade.fill2 = QColor(0, 0, 0, 220);
        shade.grad = true;
        m.box(120, 820, 14, 150, kRed, 0);
        m.text(160, 812, 1600, 100, QStringLiteral("{Headline}"), 64);
        CgObject &info = m.text(162, 908, 1600, 64, QStringLiteral("{Info1}"), 36);
        info.fill = QColor(220, 224, 232);
        info.bold = false;
        break;
    }
    // Template 0 ends up here and returns a page with a name and no added objects.
    default:
        break;
    }
    return p;
}
