// Designs and design codes painted by several threads, each over its own
// band of columns or rows, give the bytes of one painter painting them whole.
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/designtext.h"
#include "editor/library/designcode.h"
#include "editor/library/textdesign.h"

#include <QFontDatabase>
#include <QJsonDocument>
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
    void codes_data();
    void codes();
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

void TestColumnPaint::codes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("time");
    const QByteArray tenLayers = R"json({"font":"DejaVu Sans","length":6,
        "palette":{"accent":"#f0b030","accent2":"#3070f0","text":"#ffffff","bg":"#101018"},
        "words":{"title":"Design code","sub":"Ten layers"},
        "layers":[
          {"tool":"gradient","colour":"accent2","angle":30},
          {"tool":"dots","count":120,"size":4},
          {"tool":"rect","y":0.62,"w":900,"h":90,"radius":20,"colour2":"accent","in":{"move":"grow"}},
          {"tool":"line","y":0.7,"w":700,"in":{"move":"wipe"}},
          {"tool":"circle","x":0.2,"r":60,"loop":{"move":"pulse"}},
          {"tool":"ring","x":0.8,"r":80,"sweep":"0.5+0.5*sin(t)","colour2":"soft"},
          {"tool":"frame","w":1200,"h":600},
          {"tool":"text","text":"{title}","y":0.45,"size":120,"in":{"move":"letters"},"shadow":6,"outline":3,
           "colour2":"accent"},
          {"tool":"text","text":"{sub}","y":0.62,"size":48,"in":{"move":"fade","at":0.3},"upper":true},
          {"tool":"rect","x":0.5,"y":0.85,"w":200,"h":10,"repeat":5,"stepx":40,"loop":{"move":"shine"}}]})json";
    for (const double t : {0.2, 0.8, 1.5, 3.0})
        QTest::addRow("ten layers %.1fs", t) << tenLayers << t;
    QTest::newRow("thin outline") << QByteArray(R"json({"font":"DejaVu Sans","length":4,"palette":{"a":"#ff0000"},
        "layers":[{"tool":"text","text":"Thin lines","size":140,"outline":0.8,"colour2":"a"},
                  {"tool":"ring","r":300,"width":0.6,"colour2":"a"}]})json")
                                  << 1.0;
}

void TestColumnPaint::codes()
{
    QFETCH(QByteArray, json);
    QFETCH(double, time);
    const DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson(json).object());
    const QSize size(1920, 1080);
    const auto draw = [&](QPainter &p) { DesignCode::paint(p, code, time, code.length, QSizeF(size)); };
    const QImage split = painted(size, false, draw);
    const QImage whole = painted(size, true, draw);
    QVERIFY2(split == whole, qPrintable(firstDifference(split, whole)));
}

QTEST_MAIN(TestColumnPaint)
#include "tst_columnpaint.moc"
