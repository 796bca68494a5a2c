#include "studio/engine/compositorticker.h"
#include "studio/graphics/titles/tickerdesigns.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestTickerDesigns : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWriteNineKeys();
    void readsWithoutClamping();
    void designsTable();
    void preview();
};

void TestTickerDesigns::defaultsWriteNineKeys()
{
    const QJsonObject o = QJsonDocument::fromJson(TickerLook().toJson().toUtf8()).object();
    QCOMPARE(o.size(), 9);
    QCOMPARE(o.value("background").toString(), QStringLiteral("#ffb71c1c"));
    QCOMPARE(o.value("background2").toString(), QStringLiteral("#ff6e0c0c"));
    QCOMPARE(o.value("labelColor").toString(), QStringLiteral("#fff2b705"));
    QCOMPARE(o.value("speed").toInt(), 180);
    QCOMPARE(o.value("entranceMs").toInt(), 700);
    QCOMPARE(o.value("shine").toBool(), true);
    QCOMPARE(o.value("design").toInt(), 0);
    QCOMPARE(o.value("label").toString(), QString());
}

void TestTickerDesigns::readsWithoutClamping()
{
    const TickerLook look = TickerLook::fromJson(QStringLiteral(R"({"background":"#80ff0000","speed":5000,"design":3})"));
    QCOMPARE(look.background, QColor(255, 0, 0, 128));
    QCOMPARE(look.speed, 5000);
    TickerLook back = TickerLook::fromJson(look.toJson());
    QCOMPARE(back.background, look.background);
    QCOMPARE(back.design, 3);
}

void TestTickerDesigns::designsTable()
{
    const QList<TickerDesign> &d = tickerDesigns();
    QCOMPARE(d.size(), 10);
    QCOMPARE(&d, &tickerDesigns());
    QCOMPARE(d.at(9).textColor, QColor(245, 235, 205));
    QVERIFY(d.at(9).shine);
    QCOMPARE(d.at(3).background.alpha(), 170);
    QCOMPARE(QString::fromLatin1(d.at(0).name), QStringLiteral("Classic"));
}

void TestTickerDesigns::preview()
{
    const QImage icon = tickerDesignPreview(1, QStringLiteral("NEWS"), QStringLiteral("Latest news"));
    QCOMPARE(icon.size(), QSize(228, 40));
    QCOMPARE(QColor(icon.pixel(0, 1)).red(), 70); // the backdrop above the strap
    QCOMPARE(QColor(icon.pixel(200, 20)), QColor(21, 101, 192)); // design 1's flat body
}

QTEST_MAIN(TestTickerDesigns)
#include "tst_tickerdesigns.moc"
