/*
 * Feeds pictures, sound and loudness to the scopes panel and to single scope views, then checks
 * their state and the pixels they draw. In the panel tests a frame goes through
 * checkBroadcastSafe, which scales it, judges it and hands it to both views, but only while the
 * panel is shown and not too soon after the last one. The painting tests are a table in which a
 * row holds a mode, a function that feeds the view and a function that inspects the grabbed image.
 * Their positions repeat the view's own insets, so a change of layout there has to be made here
 * too.
 */
#include "common/look.h"
#include "editor/effects/scopes.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/colour/scopeview.h"

#include <QComboBox>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace editor;

namespace {

// The format keeps alpha, which the transparent row of the verdict table needs.
QImage flat(QColor colour, int w = 64, int h = 36)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// Makes interleaved samples, left at even and right at odd places, from one sine scaled for each
// side. Equal factors give correlation +1 and opposite signs -1. The sine is computed for 48000
// frames a second, so the same rate must be passed to the view.
std::vector<float> stereo(int frames, double left, double right, double hz = 1000)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * hz * i / 48000);
        s[size_t(2 * i)] = float(v * left);
        s[size_t(2 * i + 1)] = float(v * right);
    }
    return s;
}

// Both ends of the area are included, because the bottom() and right() of a QRect are its last row
// and column. The area should lie inside the image.
int countPixels(const QImage &img, const QRect &area, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

using Feed = std::function<void(ScopeView &)>;
using Check = std::function<void(const QImage &, const QRectF &)>;

} // namespace

// Lets the two function types travel as table columns in painting_data. The macro has to stand
// outside of a namespace.
Q_DECLARE_METATYPE(Feed)
Q_DECLARE_METATYPE(Check)

class TestScopesPanel : public QObject
{
    Q_OBJECT

private slots:
    void startState()
    {
        ScopesPanel panel;
        // Both views are alike except for their starting mode, 0 for the first and 2 for the
        // second.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(panel.modeList(i)->count(), 7);
            QCOMPARE(panel.modeList(i)->itemText(6), scopeModeNames().at(6));
            // The lists take focus by the Tab key and not by a click.
            QCOMPARE(panel.modeList(i)->focusPolicy(), Qt::TabFocus);
            QCOMPARE(panel.view(i)->minimumSize(), QSize(220, 160));
            // With this attribute Qt does not clear the background first, so the view must paint
            // its whole area itself.
            QVERIFY(panel.view(i)->testAttribute(Qt::WA_OpaquePaintEvent));
        }
        QCOMPARE(panel.view(0)->mode(), 0);
        QCOMPARE(panel.view(1)->mode(), 2);
        QCOMPARE(panel.modeList(1)->currentIndex(), 2);
        QCOMPARE(panel.formatText(), QStringLiteral("Rec.709, 8-bit, legal range out"));
        panel.setFormatText(QStringLiteral("Rec.2020 PQ, 10-bit"));
        QCOMPARE(panel.formatText(), QStringLiteral("Rec.2020 PQ, 10-bit"));
        // An empty text brings back the default line instead of clearing it.
        panel.setFormatText({});
        QCOMPARE(panel.formatText(), QStringLiteral("Rec.709, 8-bit, legal range out"));
        // Choosing in the list must reach the view without a further call.
        panel.modeList(0)->setCurrentIndex(5);
        QCOMPARE(panel.view(0)->mode(), 5);
    }

    void verdict_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        // Only %1 is a place marker for arg(). The other percent signs are part of the sentence
        // and stay.
        const QString unsafe = QStringLiteral("Not broadcast safe: %1% of the picture is outside the composite gamut "
                                              "(-20%..120%). The monitor's guides menu can mark it.");
        const QString safe =
            QStringLiteral("Broadcast safe: the picture stays inside the composite gamut (-20%..120%).");
        // At 1920 pixels this picture is wider than a scope, so the row also covers scaling down.
        QTest::newRow("yellow") << flat(QColor(255, 255, 0), 1920, 1080) << unsafe.arg(QStringLiteral("100.0"))
                                << "#f5a623";
        // 191 of 255 is about 75 %, which is enough to bring yellow inside the limits.
        QTest::newRow("75% yellow") << flat(QColor(191, 191, 0)) << safe << "#5ad278";
        // Opaque blue counts as unsafe in the last row, so this one shows that fully transparent
        // pixels are not judged by their hidden colour.
        QTest::newRow("transparent blue") << flat(QColor(0, 0, 255, 0)) << safe << "#5ad278";
        // Six blue columns of 2000 are 0.3 %. Scaled to 360 they become one or two columns, 0.28 %
        // or 0.56 %, depending on which source columns are picked.
        QImage some = flat(QColor(120, 120, 120), 2000, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x)
                some.setPixelColor(x, y, QColor(0, 0, 255));
        // Judged after scaling to 360 wide: a share under 1 % shows two decimals.
        const double measured = broadcastVerdict(some.scaledToWidth(360, Qt::FastTransformation)).share;
        // Makes sure that the row still tests what it is meant to: a share large enough to be
        // unsafe and small enough for two decimals.
        QVERIFY(measured >= kUnsafeShare && measured < 1);
        const QString share = QString::number(measured, 'f', 2);
        QTest::newRow("a little blue") << some << unsafe.arg(share) << "#f5a623";
    }

    // The panel has to be exposed first, as it measures nothing while hidden.
    void verdict()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        ScopesPanel panel;
        panel.resize(800, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.checkBroadcastSafe(picture);
        QCOMPARE(panel.verdictText(), text);
        QCOMPARE(panel.verdict().color.name(), colour);
        // Narrow pictures are not enlarged: 64 stays 64, while 1920 comes down to kScopeWidth.
        QCOMPARE(panel.view(0)->picture().width(), std::min(picture.width(), kScopeWidth));
        QCOMPARE(panel.view(1)->picture(), panel.view(0)->picture());
    }

    void measuresOnlyWhileShownAndThrottled()
    {
        ScopesPanel panel;
        panel.resize(800, 400);
        const QImage yellow = flat(QColor(255, 255, 0)), grey = flat(QColor(128, 128, 128));
        // Hidden, the panel remembers the frame but does not pass it to the views or judge it.
        // Sound offered while hidden does not reach the views either.
        panel.checkBroadcastSafe(yellow);
        QCOMPARE(panel.lastPicture(), yellow);
        QVERIFY(panel.view(0)->picture().isNull());
        QVERIFY(panel.verdictText().isEmpty());
        panel.setSound(stereo(4096, 0.5, 0.5), 48000);
        QVERIFY(panel.view(0)->samples().empty());

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.checkBroadcastSafe(yellow);
        QVERIFY(!panel.verdict().safe);
        // Must follow the yellow frame at once. The grey one is skipped, so the verdict and the
        // first view still show yellow.
        panel.checkBroadcastSafe(grey); // within 80 ms of the last: not measured
        QVERIFY(!panel.verdict().safe);
        QCOMPARE(panel.view(0)->picture().pixelColor(0, 0), QColor(255, 255, 0));
        // Waits 20 ms more than the interval, so the next frame is certain to be due.
        QTest::qWait(kScopeIntervalMs + 20);
        panel.checkBroadcastSafe(grey);
        QVERIFY(panel.verdict().safe);
        panel.setSound(stereo(4096, 0.5, 0.5), 48000);
        // Samples are counted for both channels together: 4096 frames * 2 = 8192.
        QCOMPARE(panel.view(1)->samples().size(), size_t(8192));
        // The two channels are identical, which gives a correlation of exactly 1.
        QCOMPARE(panel.view(1)->correlation(), 1.0);
        panel.setLoudness(-20, -21, -23.5, -0.5);
        // The values keep the order of the call, so index 2 is the third argument, -23.5.
        QCOMPARE(panel.view(0)->loudness()[2], -23.5);
    }

    // Opened on a paused playhead, which offers no new frame: the scopes show
    // the frame offered while they were closed, traced on their pictures.
    void opensOnTheLastFrame()
    {
        ScopesPanel panel;
        panel.resize(800, 400);
        // Already kScopeWidth wide, so no scaling is needed for this frame.
        panel.checkBroadcastSafe(flat(QColor(255, 255, 0), kScopeWidth, 36));
        QVERIFY(panel.view(0)->picture().isNull());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Showing the panel is enough. The stored frame may reach the views a little later through
        // the event loop, so the check retries.
        QTRY_VERIFY(!panel.view(0)->picture().isNull());
        QCOMPARE(panel.view(1)->picture().pixelColor(0, 0), QColor(255, 255, 0));
        QVERIFY(!panel.verdict().safe);
        // The waveform draws the yellow's one luma level: a line across what an empty scope shows.
        const QImage drawn = panel.view(0)->grab().toImage();
        // A view without a picture, drawn at the same size, gives the background and grid to
        // compare with, so the differing pixels are the trace.
        ScopeView empty;
        empty.resize(panel.view(0)->size());
        const QImage bare = empty.grab().toImage();
        int traced = 0;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                traced += drawn.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
        // A level line changes at least one pixel in each column it crosses, and it spans nearly
        // the full width. Half the width leaves room for the margins.
        QVERIFY2(traced > drawn.width() / 2, qPrintable(QString::number(traced)));
    }

    // The cached trace is built while painting, so grab() is used to force a paint. Setting a
    // picture or a mode drops the cache at once, and the next paint builds it again.
    void traceKeptUntilPictureModeOrSizeChange()
    {
        ScopeView view;
        view.resize(400, 300);
        view.setPicture(flat(QColor(200, 40, 40)));
        view.grab();
        // Qt gives a new cache key when image contents are replaced, so an equal key proves that
        // the trace was not drawn again.
        const qint64 first = view.cache().cacheKey();
        // The margins are 8 on each side, then 32 + 4 across and 6 + 6 down: 400 - 16 - 36 = 348
        // and 300 - 16 - 12 = 272.
        QCOMPARE(view.cacheSize(), QSize(400 - 16 - 36, 300 - 16 - 12));
        QCOMPARE(view.cache().size(), view.cacheSize());
        view.grab();
        QCOMPARE(view.cache().cacheKey(), first);
        view.setPicture(flat(QColor(20, 40, 200)));
        QVERIFY(view.cache().isNull());
        view.grab();
        QVERIFY(view.cache().cacheKey() != first);
        // Lifts the minimum size, which could otherwise stop the view from shrinking to 60 by 40.
        view.setMinimumSize(0, 0);
        // Without the floor the area would be 60 - 52 = 8 by 40 - 28 = 12.
        view.resize(60, 40); // an area under 30 still gets a 30-pixel trace
        view.grab();
        QCOMPARE(view.cache().size(), QSize(30, 30));
        view.setMode(2);
        QVERIFY(view.cache().isNull());
    }

    // The checks get the 400 by 300 image and the area a, which starts at (8, 8) and measures 384
    // by 284.
    void painting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<Check>("check");
        // Tests green alone, so it is true for white and for a green trace but not for a red one.
        const auto lit = [](QColor c) { return c.green() >= 200; };
        // Waveform area W: the view inset by 8, then 32 left, 6 top, 4 right, 6 bottom.
        QTest::newRow("white on the waveform's top line")
            << 0 << Feed([](ScopeView &v) { v.setPicture(flat(Qt::white)); })
            << Check([lit](const QImage &img, const QRectF &a) {
                   // The rectangle is (40, 14) with 348 by 272, so its top row is 14 and its last
                   // row 14 + 272 - 1 = 285.
                   const QRectF w = a.adjusted(32, 6, -4, -6);
                   QVERIFY(lit(img.pixelColor(int(w.center().x()), int(w.top()))));
                   QVERIFY(!lit(img.pixelColor(int(w.center().x()), int(w.bottom()) - 1)));
               });
        QTest::newRow("black on the waveform's bottom line")
            << 0 << Feed([](ScopeView &v) { v.setPicture(flat(Qt::black)); })
            << Check([lit](const QImage &img, const QRectF &a) {
                   const QRectF w = a.adjusted(32, 6, -4, -6);
                   QVERIFY(!lit(img.pixelColor(int(w.center().x()), int(w.top()))));
                   QVERIFY(lit(img.pixelColor(int(w.center().x()), int(w.top()) + int(w.height()) - 1)));
               });
        QTest::newRow("red on the parade: red part high, green part low")
            << 1 << Feed([](ScopeView &v) { v.setPicture(flat(Qt::red)); })
            << Check([lit](const QImage &img, const QRectF &a) {
                   // The parade splits the width in three. A sixth of the width is the middle of
                   // the red part (x = 98) and a half is the middle of the green part (x = 214).
                   const QRectF w = a.adjusted(32, 6, -4, -6);
                   const int bottom = int(w.top()) + int(w.height()) - 1;
                   const QColor redTop = img.pixelColor(int(w.left() + w.width() / 6), int(w.top()));
                   QVERIFY(redTop.red() >= 200 && redTop.green() < 150);
                   QVERIFY(lit(img.pixelColor(int(w.left() + w.width() / 2), bottom)));
                   QVERIFY(img.pixelColor(int(w.left() + w.width() / 2), int(w.top())).red() < 150);
                   QVERIFY(img.pixelColor(int(w.left() + w.width() / 6), bottom).red() < 150);
               });
        QTest::newRow("black histogram rises at the left edge only")
            << 3 << Feed([](ScopeView &v) { v.setPicture(flat(Qt::black)); })
            << Check([](const QImage &img, const QRectF &a) {
                   // Black puts the whole picture in the lowest level, so the left edge is filled
                   // at half height while a point 37.5 % across still shows the plain background.
                   const QRectF h = a.adjusted(4, 6, -4, -6);
                   const QColor edge = img.pixelColor(int(h.left()), int(h.center().y()));
                   QVERIFY(edge.red() >= 100 && edge.blue() >= 100);
                   QCOMPARE(img.pixelColor(int(h.left() + h.width() * 0.375), int(h.center().y())), QColor(8, 8, 10));
               });
        QTest::newRow("red inside the vectorscope's R circle") << 2 << Feed([](ScopeView &v) {
            v.setPicture(flat(Qt::red));
        }) << Check([lit](const QImage &img, const QRectF &a) {
            // Red has luma 0.2126 in Rec.709, so Cb = -0.2126 / 1.8556 = -0.115 and Cr = 0.7874 /
            // 1.5748 = 0.5. With r = 0.45 * 284 = 127.8 the point lies about 29 left of the centre
            // and 128 above it.
            const double r = 0.45 * std::min(a.width(), a.height());
            const QPointF red(a.center().x() - 0.2126 / 1.8556 * 2 * r, a.center().y() - 0.7874 / 1.5748 * 2 * r);
            // Looks at three by three pixels, since rounding may put the spot one pixel off.
            QVERIFY(countPixels(img, QRectF(red - QPointF(1.5, 1.5), QSizeF(3, 3)).toRect(),
                                [](QColor c) { return c.red() >= 170 && c.green() >= 200; })
                    > 0);
            // A point on the other side of the centre, where red must leave no trace.
            QVERIFY(!lit(img.pixelColor(a.center().toPoint() + QPoint(30, 30))));
        });
        // The correlation bar in image terms: x from 28 to 372 and y from 278 to 286, with zero in
        // the middle at x = 200.
        const auto bar = [](const QRectF &a) { return QRectF(a.left() + 20, a.bottom() - 14, a.width() - 40, 8); };
        const auto green = [](QColor c) { return c == QColor(90, 210, 120); };
        const auto redBar = [](QColor c) { return c == QColor(240, 80, 70); };
        QTest::newRow("silence: a mark at the bar's centre")
            << 4 << Feed([](ScopeView &v) { v.setAudio(stereo(4096, 0, 0), 48000); })
            << Check([=](const QImage &img, const QRectF &a) {
                   const QRectF b = bar(a);
                   // Looks one pixel right of the centre, inside the narrow mark.
                   QVERIFY(green(img.pixelColor(int(b.center().x()) + 1, int(b.center().y()))));
                   // Only the 2-pixel mark: nothing green a few pixels either side.
                   QVERIFY(!green(img.pixelColor(int(b.center().x()) - 4, int(b.center().y()))));
                   QVERIFY(!green(img.pixelColor(int(b.center().x()) + 6, int(b.center().y()))));
               });
        QTest::newRow("mono fills the bar to +1")
            << 4 << Feed([](ScopeView &v) { v.setAudio(stereo(4096, 0.5, 0.5), 48000); })
            << Check([=](const QImage &img, const QRectF &a) {
                   const QRectF b = bar(a);
                   // The fill grows from the centre towards the sign of the correlation. For +1
                   // the right end is green and the left end is not.
                   QVERIFY(green(img.pixelColor(int(b.right()) - 4, int(b.center().y()))));
                   QVERIFY(!green(img.pixelColor(int(b.left()) + 4, int(b.center().y()))));
               });
        QTest::newRow("inverted fills the bar to -1 in red")
            << 4 << Feed([](ScopeView &v) { v.setAudio(stereo(4096, 0.5, -0.5), 48000); })
            << Check([=](const QImage &img, const QRectF &a) {
                   const QRectF b = bar(a);
                   // For -1 the fill goes to the left end and turns red.
                   QVERIFY(redBar(img.pixelColor(int(b.left()) + 4, int(b.center().y()))));
                   QVERIFY(!redBar(img.pixelColor(int(b.right()) - 4, int(b.center().y()))));
               });
        // Compares the channels with each other instead of one exact colour, so blended shades of
        // the fill still match.
        const auto orange = [](QColor c) { return c.red() > c.green() + 40 && c.green() > c.blue() + 40; };
        // 4095 is one frame short of what the spectrum needs, so nothing orange may appear.
        QTest::newRow("spectrum: grid only below 4096 frames")
            << 5 << Feed([](ScopeView &v) { v.setAudio(stereo(4095, 0.5, 0.5), 48000); })
            << Check([=](const QImage &img, const QRectF &a) { QCOMPARE(countPixels(img, a.toRect(), orange), 0); });
        QTest::newRow("spectrum: a tone fills")
            << 5 << Feed([](ScopeView &v) { v.setAudio(stereo(4096, 0.5, 0.5), 48000); })
            << Check([=](const QImage &img, const QRectF &a) {
                   // The 1 kHz peak reaches near the top at x = left + width * log10(50) / 3.
                   const QRectF p = a.adjusted(30, 6, -4, -16);
                   // The axis covers three decades from 20 Hz, and 1000 / 20 = 50. That puts the
                   // tone at log10(50) / 3 = 0.57 of the width, near x = 236.
                   const int x = int(p.left() + p.width() * std::log10(50.0) / 3);
                   QVERIFY(countPixels(img, QRect(x - 3, int(p.top()), 7, int(p.height() * 0.2)), orange) > 0);
                   // The low end of the axis must stay empty in its upper half, which shows that
                   // the tone is a peak and not a raised floor.
                   QCOMPARE(countPixels(img, QRect(int(p.left()), int(p.top()), 6, int(p.height() * 0.5)), orange), 0);
               });
        // The area is split into four rows of 71 pixels and only the right half is searched. The
        // colour must match exactly, so softened edge pixels do not count.
        const auto rowHas = [](const QImage &img, const QRectF &a, int row, QColor colour) {
            const double h = a.height() / 4;
            return countPixels(img, QRectF(a.center().x(), a.top() + h * row, a.width() / 2, h).toRect(),
                               [colour](QColor c) { return c == colour; });
        };
        QTest::newRow("loudness on target") << 6 << Feed([](ScopeView &v) { v.setLoudness(-100, -20, -22, -1); })
                                            << Check([=](const QImage &img, const QRectF &a) {
                                                   // Both values sit at the edge of what passes: -22 in
                                                   // row 2 and -1 in row 3 are still green. The next
                                                   // table row steps just outside with -24.1 and -0.9.
                                                   QVERIFY(rowHas(img, a, 2, QColor(90, 210, 120)) > 0);
                                                   QVERIFY(rowHas(img, a, 3, QColor(90, 210, 120)) > 0);
                                                   QVERIFY(rowHas(img, a, 0, LookColors::text) > 0);
                                               });
        QTest::newRow("loudness off target") << 7 << Feed([](ScopeView &v) { v.setLoudness(-100, -20, -24.1, -0.9); })
                                             << Check([=](const QImage &img, const QRectF &a) {
                                                    QVERIFY(rowHas(img, a, 2, QColor(245, 166, 35)) > 0);
                                                    QCOMPARE(rowHas(img, a, 2, QColor(90, 210, 120)), 0);
                                                    QVERIFY(rowHas(img, a, 3, QColor(240, 80, 70)) > 0);
                                                });
    }

    void painting()
    {
        QFETCH(int, mode);
        QFETCH(Feed, feed);
        QFETCH(Check, check);
        // These colours are shared statics. They are fixed before the grab because the loudness
        // check compares pixels with LookColors::text.
        LookColors::text = QColor(236, 237, 240);
        LookColors::muted = QColor(141, 145, 155);
        ScopeView view;
        view.resize(400, 300);
        view.setMode(mode);
        // The mode is set before the data, so the feed fills a view that already draws the wanted
        // scope.
        feed(view);
        const QImage img = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The checks use widget coordinates as image pixels, which works only if the grab has a
        // device pixel ratio of 1.
        QCOMPARE(img.size(), QSize(400, 300));
        // Opposite corners lie in the 8-pixel border, which must be plain background in each mode.
        QCOMPARE(img.pixelColor(2, 2), QColor(8, 8, 10));
        QCOMPARE(img.pixelColor(397, 297), QColor(8, 8, 10));
        check(img, QRectF(8, 8, 384, 284));
    }
};

QTEST_MAIN(TestScopesPanel)
#include "tst_scopespanel.moc"
