// The scripted commands of the GFX window and the intro window, and the
// pictures of graphics drawn off screen at a chosen moment of their
// animation: a GFX item, an intro, a template page and a chart page.
#include "studio/scripted/uitestcommands.h"

#include "studio/engine/liveengine.h"
#include "studio/graphics/cgpage.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/graphics/intro.h"
#include "studio/graphics/introwindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

using Group = UiTestCommands::Group;

// The windows are grabbed once they have laid themselves out.
constexpr int kGfxPictureMs = 900;
constexpr int kIntroPictureMs = 700;
// Counted from the moment the gallery is shown; the grab and the closing both wait for it.
constexpr int kGalleryPictureMs = 1500;
// What the GFX window's preview hands the renderer.
constexpr double kPreviewTop = 0.05;
constexpr double kPreviewBottom = 0.93;
// The section whose items leave by themselves after their duration.
constexpr int kTimedSection = 1;
// A chart style of 100 or more is that style less 100 on a standing AR page.
constexpr int kArChartStyles = 100;

// Makes a row's function out of one that needs the GFX window. The window is asked for at each
// run, not when the table is built, so it need not exist yet at that time. Without a window the
// command does nothing but still counts as handled.
UiTestCommands::Run onGfx(std::function<void(GfxWindow &, const QString &)> fn)
{
    return [fn = std::move(fn)](MainWindow &w, const QString &value) {
        if (GfxWindow *g = w.graphics()->gfxWindow())
            fn(*g, value);
    };
}

void gfxText(GfxWindow &gfx, const QString &value)
{
    const UiFields f(value);
    const int field = f.number(0);
    // Only fields 0 to 2 are passed on; other numbers are ignored. A first part that is no number
    // reads as 0 and so sets field 0. The text may hold commas.
    if (field >= 0 && field <= 2)
        gfx.setText(field, f.rest(1));
}

// The value is an item description split at ":", a time in ms and a path. "3:1:2,500,out.png"
// draws type 3 with entrance 1 and exit 2 at 500 ms. A fourth part in the description sets the
// time into the exit.
void gfxPicture(MainWindow &, const QString &value)
{
    const UiFields f(value);
    const UiFields spec(f.text(0), QLatin1Char(':'));
    QImage picture = uiDrawnCanvas(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = picture.rect();
    paintGfxPreviewBackground(painter, whole);
    GfxItem item = GfxItem::defaults(spec.number(0));
    item.entrance = spec.number(1);
    item.exit = spec.number(2);
    const double t = f.real(1);
    // Stays at -1 unless an exit is asked for or due, which sets it apart from 0, the first moment
    // of an exit.
    double out = -1;
    // A given exit time wins over the computed one: "3:1:2:200" draws 200 ms into the exit
    // whatever the time is.
    if (spec.count() >= 4)
        out = spec.real(3);
    else if (gfxSectionOf(item.type) == kTimedSection && t > item.durationMs)
        out = t - item.durationMs;
    renderGfx(item, painter, whole, t, out, kPreviewTop, kPreviewBottom);
    // The painter has to let go of the image before it is saved; here it would otherwise stay
    // active to the end of the function.
    painter.end();
    saveUiPicture(picture, f.rest(2));
}

// An intro's play state drawn at a moment of its play, as the intro window's
// preview draws it: a video file intro without its video shows its placeholder.
void introPicture(const IntroItem &item, double ms, const QString &path)
{
    QImage picture = uiDrawnCanvas(QColor(90, 110, 120));
    {
        // The inner block ends the painter before the picture is saved below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIntro(painter, QRectF(picture.rect()), IntrosArea::playOf(item), ms, QImage(), true);
    }
    saveUiPicture(picture, path);
}

void introAtPicture(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const QList<IntroItem> &items = w.intros()->introItems();
    const int index = f.number(0);
    // Needs all three parts, index, time and path, and an index that exists; otherwise no file is
    // written.
    if (f.count() > 2 && index >= 0 && index < items.size())
        introPicture(items[index], f.real(1), f.rest(2));
}

void introGallery(MainWindow &w, const QString &path)
{
    IntroWindow *intros = w.intros()->introWindow();
    if (!intros)
        return;
    w.openToolWindow(intros);
    // showGallery() is called here, while the timer is being set up, so the gallery opens at once
    // and only the picture waits. The pointer is null by then if the gallery was deleted in the
    // meantime.
    QTimer::singleShot(kGalleryPictureMs, &w, [gallery = QPointer<QWidget>(intros->showGallery()), path] {
        if (!gallery)
            return;
        // Saved before the gallery is closed, as the close may take its content away.
        saveUiWindowPicture(gallery, path);
        gallery->close();
    });
}

// A page drawn at age ms after it was taken to air.
void savePage(CgPage page, qint64 age, const QColor &fill, bool floor, const QString &path)
{
    // The clock is read once and used both for takenAt and for painting, so the age is exact: with
    // 800 the page is drawn 800 ms into its time on air, however long the drawing takes.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    page.takenAt = now - age;
    QImage picture = uiDrawnCanvas(fill);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // A plain room for standing pages: a wall down to y 400 and a floor shading from there to
        // 720. The numbers rely on the 1280 by 720 that uiDrawnCanvas() uses by default.
        if (floor) {
            QLinearGradient ground(0, 400, 0, 720);
            ground.setColorAt(0, QColor(70, 74, 84));
            ground.setColorAt(1, QColor(28, 30, 36));
            painter.fillRect(QRectF(0, 400, 1280, 320), ground);
            painter.fillRect(QRectF(0, 0, 1280, 400), QColor(46, 58, 80));
        }
        page.paint(&painter, picture.rect(), now);
    }
    saveUiPicture(picture, path);
}

// Takes the template number, the age in ms and the path: "4,800,out.png" draws template 4 at 800
// ms.
void templatePicture(MainWindow &, const QString &value)
{
    const UiFields f(value);
    // Fixed sample texts keep the pictures comparable between runs. The photo's path comes from
    // the environment and is empty when the variable is not set.
    const CgFields sample{
        {QStringLiteral("Headline"), QStringLiteral("Headline")},
        {QStringLiteral("Name"), QStringLiteral("Name")},
        {QStringLiteral("Role"), QStringLiteral("Role")},
        {QStringLiteral("Info1"), QStringLiteral("Info")},
        {QStringLiteral("Photo"), qEnvironmentVariable("JORV_TEST_PHOTO")},
    };
    savePage(CgPage::fromTemplate(f.number(0)).withFields(sample), f.number(1), QColor(70, 90, 110), false, f.rest(2));
}

// The sample data a chart style is drawn with; empty keeps the chart's own.
QString chartSample(int style)
{
    // Each line of a sample is a label, a colon and a value; the styles 2 and 3 share a week of
    // seven lines, while 6 and 7 get a single one.
    switch (style) {
    case 2:
    case 3:
        return QStringLiteral("Mon: 12\nTue: 18\nWed: 15\nThu: 24\nFri: 31\nSat: 27\nSun: 35");
    case 6:
        return QStringLiteral("Viewers today: 128400");
    case 7:
        return QStringLiteral("Votes counted: 73%");
    default:
        return {};
    }
}

// Builds a page with one chart on it and draws it at the given age: "2,600,out.png" shows style 2
// at 600 ms on a flat background.
void chartPicture(MainWindow &, const QString &value)
{
    const UiFields f(value);
    const int style = f.number(0);
    CgPage page;
    CgObject chart = CgObject::ofKind(int(CgKind::Chart));
    chart.chart = style;
    if (const QString sample = chartSample(style); !sample.isEmpty())
        chart.text = sample;
    // 102 becomes style 2 on an AR page, and the page's ar flag then also asks savePage() for the
    // floor.
    if (style >= kArChartStyles) {
        chart.chart = style - kArChartStyles;
        page.ar = true;
    }
    // The chart is copied into the page, so changes to it must be made before this line.
    page.objects.append(chart);
    savePage(page, f.number(1), QColor(30, 40, 56), page.ar, f.rest(2));
}

} // namespace

// These rows belong to the second group, so their place among the others comes from
// secondGroupOrder() and not from the order here. A new name should be added to that list too, or
// it is tried after all the listed ones.
void addUiTestGfxCommands(UiTestCommands &table)
{
    table.add(Group::Second, QStringLiteral("gfxtake="),
              onGfx([](GfxWindow &g, const QString &value) { g.takeItem(uiNumber(value)); }));
    table.add(Group::Second, QStringLiteral("gfxoff="),
              onGfx([](GfxWindow &g, const QString &value) { g.takeOff(uiNumber(value)); }));
    table.add(Group::Second, QStringLiteral("gfxalloff"), onGfx([](GfxWindow &g, const QString &) { g.allOff(); }));
    table.add(Group::Second, QStringLiteral("gfxsel="),
              onGfx([](GfxWindow &g, const QString &value) { g.selectType(uiNumber(value)); }));
    table.add(Group::Second, QStringLiteral("gfxtext="), onGfx(gfxText));
    table.add(Group::Second, QStringLiteral("gfxwin="), [](MainWindow &w, const QString &path) {
        // The window may be null here; the helper then returns without arming a timer.
        showUiWindowPictureAfter(w, w.graphics()->gfxWindow(), kGfxPictureMs, path);
    });
    table.add(Group::Second, QStringLiteral("gfxpic="), gfxPicture);
    table.add(Group::Second, QStringLiteral("introadd="), [](MainWindow &w, const QString &value) {
        // The first field is a number and the rest is one text, commas included.
        const UiFields f(value);
        if (IntroWindow *intros = w.intros()->introWindow())
            intros->addIntro(f.number(0), f.rest(1));
    });
    table.add(Group::Second, QStringLiteral("introplay="),
              [](MainWindow &w, const QString &value) { w.intros()->playIntroAt(uiNumber(value)); });
    table.add(Group::Second, QStringLiteral("introstop"), [](MainWindow &w, const QString &) { w.engine()->stopIntro(); });
    table.add(Group::Second, QStringLiteral("introwindow="), [](MainWindow &w, const QString &path) {
        showUiWindowPictureAfter(w, w.intros()->introWindow(), kIntroPictureMs, path);
    });
    table.add(Group::Second, QStringLiteral("introgallery="), introGallery);
    table.add(Group::Second, QStringLiteral("intropic="), introAtPicture);
    // Needs no window and no index, as it draws the default intro; the value is just the time in
    // ms and the path.
    table.add(Group::Second, QStringLiteral("breakingpic="), [](MainWindow &, const QString &value) {
        const UiFields f(value);
        introPicture(IntrosArea::defaultIntroItem(), f.real(0), f.rest(1));
    });
    table.add(Group::Second, QStringLiteral("tplpic="), templatePicture);
    table.add(Group::Second, QStringLiteral("chartpic="), chartPicture);
}
