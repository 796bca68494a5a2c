/*
 * Checks what installGraphicsHooks puts into the compositor's tables, by pixels. One test renders
 * a whole scene through a Compositor, the other calls the renderGfx hook directly with a painter.
 * In both, the hooks are installed in the tables before anything is drawn.
 */
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/titles/graphicshooks.h"

#include "studio/engine/gfx/gfxframetime.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/model/studioclock.h"

#include <QPainter>
#include <QTest>

class TestGraphicsHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerBuiltinSourceKinds(); }
    void nameTitleOverRed();
    void clocksShowTheStudioClock();
};

void TestGraphicsHooks::nameTitleOverRed()
{
    auto tables = std::make_shared<CompositorTables>();
    installGraphicsHooks(tables->hooks);
    Compositor c(nullptr);
    c.setTables(tables);
    Source red;
    red.id = 1;
    red.kind = int(SourceKind::SolidColor);
    red.color = Qt::red;
    Source title;
    title.id = -3;
    title.kind = int(SourceKind::NameTitle);
    // On 1920 by 1080 this is x 96 to 1824 and y 853 to 993, so the probes at x 100 and 120 are
    // inside it and the one at x 60 is outside.
    title.rect = QRectF(0.05, 0.79, 0.9, 0.13);
    title.path = QStringLiteral("lt|0|#ff0e1421|#ffffffff|");
    title.text = QStringLiteral("Anna Petrosyan\nCorrespondent");
    title.color = QColor(0xd6, 0x1f, 0x2c);
    Scene scene;
    scene.id = 1;
    // Sources are drawn in list order, so the red must come first to lie behind the title.
    scene.sources = {red, title};
    c.setScene(scene);
    // This picture is dropped; it makes the title appear at 0, so the frame checked next is two
    // seconds into its time.
    c.render(QSize(1920, 1080), 0);
    const QImage frame = c.render(QSize(1920, 1080), 2000);
    QCOMPARE(QColor(frame.pixel(100, 900)), QColor(214, 31, 44));
    QCOMPARE(QColor(frame.pixel(120, 870)), QColor(250, 250, 250));
    QCOMPARE(QColor(frame.pixel(60, 900)), QColor(Qt::red));
}

void TestGraphicsHooks::clocksShowTheStudioClock()
{
    // "Location and time" writes the time of day when its second line is empty.
    GfxItem item = GfxItem::defaults(22);
    item.text2.clear();
    auto clock = std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 3, 1), QTime(9, 10), QTimeZone::utc()));
    auto tables = std::make_shared<CompositorTables>();
    // The hooks share this clock with the test, so setting it below changes what the next draw
    // writes.
    installGraphicsHooks(tables->hooks, clock);
    const auto draw = [&] {
        QImage picture(960, 540, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QPainter p(&picture);
        // Elapsed time and position are the same on every call, so two pictures can differ only
        // through the clock.
        tables->hooks.renderGfx(item, p, QRectF(0, 0, 960, 540), 2000, -1, QPointF(0.05, 0.93));
        return picture;
    };
    const QImage nineTen = draw();
    QCOMPARE(draw(), nineTen); // the machine's time plays no part
    clock->setLocalNow(QDateTime(QDate(2026, 3, 1), QTime(21, 45), QTimeZone::utc()));
    QVERIFY(draw() != nineTen);
    // Half a minute later the picture is the same, because the seconds are not written.
    clock->setLocalNow(QDateTime(QDate(2026, 3, 1), QTime(9, 10, 30), QTimeZone::utc()));
    QCOMPARE(draw(), nineTen);
    QVERIFY(gfxFrameNow().isValid()); // outside a draw: the machine's time
}

QTEST_MAIN(TestGraphicsHooks)
#include "tst_graphicshooks.moc"
