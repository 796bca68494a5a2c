/*
 * Checks the request text for a single rendered picture, the picture made from it and the exit
 * time that a request implies. A request reads type:entrance:exit, an optional fourth part for the
 * exit time, then @time and =path. parse() fills a GfxPicRequest or gives a reason, and
 * gfxPicExitMs() later decides whether the item is already leaving at the requested time.
 */
#include "studio/engine/gfx/gfxpicture.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"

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
    // A missing exit time has to stay distinct from -1, because gfxPicExitMs() treats them
    // differently.
    QTest::addColumn<QVariant>("exitMs"); // null when none is given
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "1203:1:2@300=/tmp/a.png" << true << 1203 << 1 << 2 << QVariant() << 300.0
                           << "/tmp/a.png";
    QTest::newRow("exit time") << "17:0:3:250@5000=out/b c.png" << true << 17 << 0 << 3 << QVariant(250.0) << 5000.0
                               << "out/b c.png";
    QTest::newRow("not begun to leave") << "17:0:0:-1@2000=p.png" << true << 17 << 0 << 0 << QVariant(-1.0) << 2000.0
                                        << "p.png";
    QTest::newRow("real and negative times")
        << "12:0:0:-0.5@1e3=p.png" << true << 12 << 0 << 0 << QVariant(-0.5) << 1000.0 << "p.png";
    // The path begins after the first = and may itself contain @ and =. Unlike
    // GfxItem::fromJson(), parsing keeps motion numbers that are out of range.
    QTest::newRow("motions not clamped") << "17:40:-3@0=x@y=z.png" << true << 17 << 40 << -3 << QVariant() << 0.0
                                         << "x@y=z.png";
    QTest::newRow("no path") << "17:0:0@100" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
    QTest::newRow("no time") << "17:0:0=x.png" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
    QTest::newRow("motion not whole") << "17:1.5:0@10=x.png" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
    QTest::newRow("exit time no number") << "17:0:0:soon@10=x.png" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
    // Infinity converts to a double without an error, so it has to be refused by a check of its
    // own.
    QTest::newRow("time not finite") << "17:0:0@inf=x.png" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
    QTest::newRow("five parts") << "17:0:0:1:2@10=x.png" << false << 0 << 0 << 0 << QVariant() << 0.0 << "";
}

void TestGfxPicture::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    GfxPicRequest r;
    QString why;
    QCOMPARE(GfxPicRequest::parse(text, &r, &why), ok);
    // The reason is filled exactly when parsing fails. The values in the failing rows are
    // placeholders and are never compared.
    QCOMPARE(why.isEmpty(), ok);
    if (!ok)
        return;
    QFETCH(int, type);
    QFETCH(int, entrance);
    QFETCH(int, exit);
    QFETCH(QVariant, exitMs);
    QFETCH(double, timeMs);
    QFETCH(QString, path);
    QCOMPARE(r.type, type);
    QCOMPARE(r.entrance, entrance);
    QCOMPARE(r.exit, exit);
    QCOMPARE(r.exitMs ? QVariant(*r.exitMs) : QVariant(), exitMs);
    QCOMPARE(r.timeMs, timeMs);
    QCOMPARE(r.path, path);
}

void TestGfxPicture::keepsAlpha()
{
    GfxPicRequest r;
    const QImage picture = renderGfxPicture(r, QSize(320, 180));
    QCOMPARE(picture.size(), QSize(320, 180));
    QVERIFY(picture.hasAlphaChannel());
    // The background must stay transparent, so the finished picture can be laid over something
    // else.
    QCOMPARE(qAlpha(picture.pixel(5, 5)), 0);
}

void TestGfxPicture::exitTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("exitMs");
    // Taken from the item's defaults, so the rows stay correct if the duration of type 12 changes.
    const int duration = GfxItem::defaults(12).durationMs;
    // In section 1 an item leaves by itself once its duration is over: asked for at duration +
    // 1000, it has been leaving for 1000 ms. At exactly the duration it has not yet begun.
    QTest::newRow("section 1 past its duration")
        << QStringLiteral("12:0:0@%1=x.png").arg(duration + 1000) << 1000.0;
    QTest::newRow("section 1 within its duration") << QStringLiteral("12:0:0@%1=x.png").arg(duration) << -1.0;
    QTest::newRow("section 1 with its own exit time")
        << QStringLiteral("12:0:0:250@%1=x.png").arg(duration + 1000) << 250.0;
    // An exit time in the request wins over the computed one, and -1 counts as given.
    QTest::newRow("section 1 told it has not begun to leave")
        << QStringLiteral("12:0:0:-1@%1=x.png").arg(duration + 1000) << -1.0;
    QTest::newRow("section 2 stays") << QStringLiteral("17:0:0@%1=x.png").arg(duration + 1000) << -1.0;
    QTest::newRow("other section with an exit time") << QStringLiteral("17:0:0:40@100=x.png") << 40.0;
}

void TestGfxPicture::exitTime()
{
    QFETCH(QString, text);
    QFETCH(double, exitMs);
    // The rows above rest on type 12 being in section 1; if the catalogue moves it, this line
    // fails first and shows why.
    QCOMPARE(gfxSectionOf(12), 1);
    GfxPicRequest r;
    // The reason is optional: a null pointer is accepted for it.
    QVERIFY(GfxPicRequest::parse(text, &r, nullptr));
    QCOMPARE(gfxPicExitMs(r), exitMs);
}

QTEST_MAIN(TestGfxPicture)
#include "tst_gfxpicture.moc"
