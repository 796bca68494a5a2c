/*
 * Checks how a picture request is read from text, what its default picture looks like and when its
 * exit starts. The text has the form type:entrance:exit, an optional fourth number for the exit
 * time, then @time=path. Each _data slot fills the rows for the slot named after it, and the exit
 * test goes through the same parser before it asks for the exit time.
 */
#include "studio/graphics/gfx/gfxpicture.h"

#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxitem.h"

#include <QTest>

class TestGfxPicture : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void keepsAlpha();
    void exitTime_data();
    void exitTime();
};

void TestGfxPicture::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<int>("exit");
    QTest::addColumn<double>("exitMs");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("path");
    // Without a fourth number the exit time reads as -1.
    QTest::newRow("plain") << "1203:1:2@300=/tmp/a.png" << true << 1203 << 1 << 2 << -1.0 << 300.0 << "/tmp/a.png";
    QTest::newRow("exit time") << "17:0:3:250@5000=out/b c.png" << true << 17 << 0 << 3 << 250.0 << 5000.0
                               << "out/b c.png";
    // Motions 40 and 12 both come back as 11: a motion that is too high is lowered, and the
    // request still counts as valid.
    QTest::newRow("motions clamped") << "17:40:12@0=x.png" << true << 17 << 11 << 11 << -1.0 << 0.0 << "x.png";
    QTest::newRow("no path") << "17:0:0@100" << false << 0 << 0 << 0 << 0.0 << 0.0 << "";
    QTest::newRow("no time") << "17:0:0=x.png" << false << 0 << 0 << 0 << 0.0 << 0.0 << "";
}

void TestGfxPicture::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    GfxPicRequest r;
    QString why;
    QCOMPARE(GfxPicRequest::parse(text, &r, &why), ok);
    // The message must be filled exactly when parsing fails.
    QCOMPARE(why.isEmpty(), ok);
    if (!ok)
        return;
    QFETCH(int, type);
    QFETCH(int, entrance);
    QFETCH(int, exit);
    QFETCH(double, exitMs);
    QFETCH(double, timeMs);
    QFETCH(QString, path);
    QCOMPARE(r.type, type);
    QCOMPARE(r.entrance, entrance);
    QCOMPARE(r.exit, exit);
    QCOMPARE(r.exitMs, exitMs);
    QCOMPARE(r.timeMs, timeMs);
    QCOMPARE(r.path, path);
}

void TestGfxPicture::keepsAlpha()
{
    GfxPicRequest r;
    const QImage picture = renderGfxPicture(r, QSize(320, 180));
    QCOMPARE(picture.size(), QSize(320, 180));
    QVERIFY(picture.hasAlphaChannel());
    // A pixel near the corner stays fully transparent, so the picture can be laid over another.
    QCOMPARE(qAlpha(picture.pixel(5, 5)), 0);
}

void TestGfxPicture::exitTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("exitMs");
    // Taken from the catalogue, so the rows keep their distance from the end if the default
    // changes. With a duration of 4000, the first row asks for 5000 and expects 1000.
    const int duration = GfxItem::defaults(12).durationMs;
    QTest::newRow("section 1 past its duration")
        << QStringLiteral("12:0:0@%1=x.png").arg(duration + 1000) << 1000.0;
    // A time equal to the duration is still on air.
    QTest::newRow("section 1 within its duration") << QStringLiteral("12:0:0@%1=x.png").arg(duration) << -1.0;
    // The written 250 wins over the 1000 that the time alone would give.
    QTest::newRow("section 1 with its own exit time")
        << QStringLiteral("12:0:0:250@%1=x.png").arg(duration + 1000) << 250.0;
    QTest::newRow("section 2 stays") << QStringLiteral("17:0:0@%1=x.png").arg(duration + 1000) << -1.0;
    QTest::newRow("other section with an exit time") << QStringLiteral("17:0:0:40@100=x.png") << 40.0;
}

void TestGfxPicture::exitTime()
{
    QFETCH(QString, text);
    QFETCH(double, exitMs);
    QCOMPARE(gfxSectionOf(12), 1);
    GfxPicRequest r;
    QVERIFY(GfxPicRequest::parse(text, &r, nullptr));
    QCOMPARE(gfxPicExitMs(r), exitMs);
}

QTEST_MAIN(TestGfxPicture)
#include "tst_gfxpicture.moc"
