/*
 * Holds SmoothScale to the same pixels as Qt's smooth QImage scaling. Seeded noise pictures go
 * through both in many size pairs, and the rows are compared byte for byte. Further tests build a
 * picture in separate bands from a source with padded rows, and check that a format SmoothScale
 * does not take is refused by the object and by scaleInto(), while the static scaled() still gives
 * Qt's result.
 */
#include "common/smoothscale.h"

#include <QtTest>

#include <random>

namespace {

// Premultiplied noise with every alpha, so no channel's sum is special.
QImage noise(const QSize &size, quint32 seed)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = int(random() % 256);
            // Colours are drawn from 0 to a, since a premultiplied channel may not exceed its
            // alpha; a = 0 leaves them all 0.
            line[x] = qRgba(int(random() % (a + 1)), int(random() % (a + 1)), int(random() % (a + 1)), a);
        }
    }
    return picture;
}

QImage qtScaled(const QImage &picture, const QSize &size)
{
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

class TstSmoothScale : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsQt_data();
    void sameBytesAsQt();
    void rowsOnTheirOwn();
    void otherFormatsLeftToQt();
};

void TstSmoothScale::sameBytesAsQt_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    const QSize sources[] = {{1920, 1080}, {1280, 720}, {1000, 563}, {333, 97}, {64, 36}, {7, 5}, {1, 1}, {2, 301}};
    for (const QSize &s : sources) {
        QList<QSize> targets;
        for (int f : {2, 3, 4, 6, 7, 8, 16, 18, 40})
            targets << QSize(s.width() / f, s.height() / f) << QSize(s.width() / f / 2, s.height() / f / 2);
        for (double grow : {1.5, 2.0, 3.7, 4.0})
            targets << QSize(int(s.width() * grow), int(s.height() * grow));
        targets << QSize(s.width() / 3, s.height() * 2) << QSize(s.width() * 2, s.height() / 3)
                << QSize(s.width(), s.height() / 5) << QSize(s.width() / 5, s.height()) << QSize(1, 1) << s
                << QSize(s.width() + 1, s.height() - 1);
        for (QSize t : targets) {
            // Division can reach zero, as 7x5 by 8 does, so each side is raised to at least 1.
            t = t.expandedTo(QSize(1, 1));
            // Targets above 8.8 million pixels are left out: doubling 1920x1080 gives 8294400 and
            // stays, while 3.7 times is skipped.
            if (t.width() * t.height() > 4000 * 2200)
                continue;
            QTest::addRow("%dx%d to %dx%d", s.width(), s.height(), t.width(), t.height()) << s << t;
        }
    }
}

void TstSmoothScale::sameBytesAsQt()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    const QImage picture = noise(from, quint32(from.width() * 7919 + from.height()));
    const QImage ours = SmoothScale::scaled(picture, to);
    const QImage theirs = qtScaled(picture, to);
    // Size and format must match first, as the memcmp below reads four bytes per pixel from both
    // rows.
    QCOMPARE(ours.size(), theirs.size());
    QCOMPARE(ours.format(), theirs.format());
    for (int y = 0; y < ours.height(); ++y)
        if (std::memcmp(ours.constScanLine(y), theirs.constScanLine(y), size_t(ours.width()) * 4) != 0)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(y)));
}

// Rows made one band at a time, from a picture whose rows are padded, are
// the rows of the whole.
void TstSmoothScale::rowsOnTheirOwn()
{
    const QImage padded = noise(QSize(1000, 600), 5);
    const QImage picture = padded.copy(3, 2, 990, 590);
    // Wraps the same 990x590 area without copying it: two rows down and 12 bytes, or 3 pixels, in.
    // Its rows keep the 4000-byte stride though they use 3960, and padded must outlive it.
    const QImage inside(padded.constBits() + 2 * padded.bytesPerLine() + 12, 990, 590, padded.bytesPerLine(),
                        QImage::Format_ARGB32_Premultiplied);
    for (const QSize &to : {QSize(165, 98), QSize(2000, 1500), QSize(400, 900)}) {
        const QImage whole = qtScaled(picture, to);
        const SmoothScale scale(inside, to);
        QVERIFY(scale.isValid());
        QImage banded(to, QImage::Format_ARGB32_Premultiplied);
        // The last band may ask past the end, as 74 to 111 for a height of 98, so rows() has to
        // stop at the target's height.
        for (int y = 0; y < to.height(); y += 37)
            scale.rows(y, y + 37, banded.scanLine(y), banded.bytesPerLine());
        QCOMPARE(banded, whole);
    }
}

void TstSmoothScale::otherFormatsLeftToQt()
{
    const QImage argb = noise(QSize(90, 50), 9).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!SmoothScale(argb, QSize(30, 20)).isValid());
    QCOMPARE(SmoothScale::scaled(argb, QSize(30, 20)), qtScaled(argb, QSize(30, 20)));
    QVERIFY(SmoothScale::scaled(QImage(), QSize(3, 3)).isNull());
    QImage out(QSize(4, 4), QImage::Format_RGB32);
    QVERIFY(!SmoothScale::scaleInto(noise(QSize(9, 9), 1), out));
}

QTEST_MAIN(TstSmoothScale)
#include "tst_smoothscale.moc"
