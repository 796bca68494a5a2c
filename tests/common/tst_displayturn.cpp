/*
 * Checks DisplayTurn against Qt's own transform. A display matrix made with FFmpeg's helpers is
 * read both ways, and a small picture turned by each must match pixel for pixel. The rows cover
 * right-angle turns with each mix of mirroring, while slanted angles, a null matrix and an
 * all-zero one must give no turn.
 */
#include "common/displayturn.h"

#include <QTransform>
#include <QtTest>

extern "C" {
#include <libavutil/display.h>
}

#include <array>

class TestDisplayTurn : public QObject
{
    Q_OBJECT

private slots:
    void everyWayARectangleLies_data();
    void everyWayARectangleLies();
    void otherAnglesTurnNothing_data();
    void otherAnglesTurnNothing();
};

namespace {

std::array<int32_t, 9> matrixOf(double clockwise, bool mirrorX, bool mirrorY)
{
    std::array<int32_t, 9> m {};
    av_display_rotation_set(m.data(), clockwise);
    // The flip changes the matrix in place, so it must come second: setting the rotation
    // overwrites all nine entries.
    av_display_matrix_flip(m.data(), mirrorX ? 1 : 0, mirrorY ? 1 : 0);
    return m;
}

// A small picture whose every pixel differs, odd sizes so no turn can hide a
// wrong shift.
QImage numbered()
{
    QImage p(7, 4, QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.setPixel(x, y, qRgb(x * 30, y * 60, 100));
    return p;
}

} // namespace

void TestDisplayTurn::everyWayARectangleLies_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("mirrorX");
    QTest::addColumn<bool>("mirrorY");
    // Five angles with two choices for each mirror make 20 rows; 270 and -90 are the same turn.
    for (double angle : {0.0, 90.0, 180.0, 270.0, -90.0})
        for (bool mx : {false, true})
            for (bool my : {false, true})
                QTest::addRow("%g%s%s", angle, mx ? " mirrored" : "", my ? " upside down" : "") << angle << mx << my;
}

// The picture turned as the matrix maps points, read by Qt's own transform of
// the same matrix (x' = a x + c y, y' = b x + d y).
void TestDisplayTurn::everyWayARectangleLies()
{
    QFETCH(double, angle);
    QFETCH(bool, mirrorX);
    QFETCH(bool, mirrorY);
    const std::array<int32_t, 9> m = matrixOf(angle, mirrorX, mirrorY);
    const DisplayTurn turn = DisplayTurn::fromMatrix(m.data());
    const QImage source = numbered();
    // Entries are 16.16 fixed point, so 65536 stands for 1.0. No shift is passed, since
    // transformed() moves the result into view by itself.
    const QTransform t(m[0] / 65536.0, m[1] / 65536.0, m[3] / 65536.0, m[4] / 65536.0, 0, 0);
    const QImage expected = source.transformed(t, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage got = turnedPicture(source, turn);
    QCOMPARE(turn.turned(source.size()), expected.size());
    QCOMPARE(got, expected);
    // A turn is none exactly when the picture stays as it was, as with 180 degrees and both
    // mirrors, which cancel out.
    QCOMPARE(turn.isNone(), got == source);
}

void TestDisplayTurn::otherAnglesTurnNothing_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("45") << 45.0;
    QTest::newRow("10") << 10.0;
}

void TestDisplayTurn::otherAnglesTurnNothing()
{
    QFETCH(double, angle);
    const std::array<int32_t, 9> m = matrixOf(angle, false, false);
    QVERIFY(DisplayTurn::fromMatrix(m.data()).isNone());
    QVERIFY(DisplayTurn::fromMatrix(nullptr).isNone());
    const std::array<int32_t, 9> zero {};
    QVERIFY(DisplayTurn::fromMatrix(zero.data()).isNone());
}

QTEST_GUILESS_MAIN(TestDisplayTurn)
#include "tst_displayturn.moc"
