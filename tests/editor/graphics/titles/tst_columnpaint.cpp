// Text designs painted by several threads, each over its own band of
// columns, give the bytes of one painter painting them whole.
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/designtext.h"
#include "editor/library/textdesign.h"

#include <QFontDatabase>
#include <QPainter>
#include <QtTest>

#include <optional>

using namespace editor;

class TestColumnPaint : public QObject
{
    Q_OBJECT
private slots:
    void designs_data();
    void designs();
};

namespace {

QImage painted(QSize size, bool whole, const std::function<void(QPainter &)> &draw)
{
    std::optional<OnePainterScope> one;
    if (whole)
        one.emplace();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(30, 60, 90, 140));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1,%2: %3 %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

void TestColumnPaint::designs_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("seconds");
    const int count = int(TextDesign::builtInTable().size());
    for (int k = 0; k < count; ++k) {
        QTest::addRow("design-%02d", k) << k << QSize(1280, 720) << 110.0 << 1.0;
        QTest::addRow("design-%02d thin", k) << k << QSize(1280, 720) << 23.0 << 1.0;
    }
    // Deep extrusions, gradients changing across, and letters in several opacity groups.
    for (const int k : {1, 6, 25, 34})
        QTest::addRow("design-%02d 1080p", k) << k << QSize(1920, 1080) << 160.0 << 1.0;
    for (const int k : {13, 29})
        QTest::addRow("design-%02d groups", k) << k << QSize(1920, 1080) << 160.0 << 0.15;
}

void TestColumnPaint::designs()
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans is not installed");
    QFETCH(int, design);
    QFETCH(QSize, size);
    QFETCH(double, pixels);
    QFETCH(double, seconds);
    const TextDesign d = TextDesign::builtInTable().at(design);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(pixels));
    font.setBold(true);
    DesignTime time;
    time.seconds = seconds;
    time.frame = 25 * seconds;
    time.progress = seconds / 5;
    time.length = 5;
    const QString words = QStringLiteral("JORV TITLES!");
    const auto draw = [&](QPainter &p) {
        paintDesignText(p, d, words, int(words.size()), font, QPointF(size.width() / 2.0, size.height() / 2.0), pixels,
                        time, nullptr, 1.0);
    };
    const QImage split = painted(size, false, draw);
    const QImage whole = painted(size, true, draw);
    QVERIFY2(split == whole, qPrintable(firstDifference(split, whole)));
}

QTEST_MAIN(TestColumnPaint)
#include "tst_columnpaint.moc"
