#include "studio/graphics/titles/titlelook.h"

#include "studio/graphics/cgtextcache.h"
#include "tests/support/firstdifference.h"
#include "tests/support/mediafixtures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace {

QImage paintAt(const TitleLook &look, const QSize &size, const QRectF &rect, double elapsed, double leave)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    look.paint(p, rect, elapsed, leave);
    return picture;
}

enum class Below { Gradient, Photo };

// A picture of every shade, as from a camera: a smooth sweep, or one with
// the fine grain and hard edges of a photograph.
QImage cameraPicture(const QSize &size, Below below)
{
    if (below == Below::Photo)
        return testsupport::movingTexturePicture(size.width(), size.height(), 0);
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 140, 90));
    g.setColorAt(0.5, QColor(200, 60, 150));
    g.setColorAt(1, QColor(20, 40, 220));
    p.fillRect(picture.rect(), g);
    return picture;
}

// The title over such a picture; afresh: every part drawn as while entering.
QImage paintOver(const TitleLook &look, const QSize &size, const QRectF &rect, double elapsed,
                 Below below = Below::Gradient, bool afresh = false)
{
    QImage picture = cameraPicture(size, below);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (afresh)
        look.paintAfresh(p, rect, elapsed, -1);
    else
        look.paint(p, rect, elapsed, -1);
    return picture;
}

bool near(QRgb a, const QColor &b, int tolerance = 2)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(Below)

class TestTitleLook : public QObject
{
    Q_OBJECT

private slots:
    void makeSplitsText_data();
    void makeSplitsText();
    void makeReadsKey_data();
    void makeReadsKey();
    void keyText();
    void newsClassicGeometry();
    void leavePlaysBackwards();
    void nothingToDraw();
    void everyStyleDrawsInsideItsRoom();
    void settledTitleIsOneKeptPicture_data();
    void settledTitleIsOneKeptPicture();
};

void TestTitleLook::makeSplitsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("three lines") << "Name Surname\nTitle\nor position" << "Name Surname" << "Title or position";
    QTest::newRow("one line") << "  Anna  " << "Anna" << "";
    QTest::newRow("empty first") << "\nTitle or position" << "" << "Title or position";
}

void TestTitleLook::makeSplitsText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, title);
    const TitleLook look = TitleLook::make(QString(), text, QColor());
    QCOMPARE(look.name, name);
    QCOMPARE(look.title, title);
    QCOMPARE(look.accent, QColor(214, 31, 44));
}

void TestTitleLook::makeReadsKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("panel");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QString>("tag");
    QTest::newRow("clamped") << "lt|25|#ff102030|bad|Sport|News" << 19 << QColor(16, 32, 48) << QColor(Qt::white)
                             << "Sport|News";
    QTest::newRow("no number") << "lt|x" << 0 << QColor(14, 20, 33) << QColor(Qt::white) << "";
    QTest::newRow("other key") << "xx|5|#ff102030" << 0 << QColor(14, 20, 33) << QColor(Qt::white) << "";
}

void TestTitleLook::makeReadsKey()
{
    QFETCH(QString, key);
    QFETCH(int, style);
    QFETCH(QColor, panel);
    QFETCH(QColor, ink);
    QFETCH(QString, tag);
    const TitleLook look = TitleLook::make(key, QStringLiteral("A"), Qt::blue);
    QCOMPARE(look.style, style);
    QCOMPARE(look.panel, panel);
    QCOMPARE(look.ink, ink);
    QCOMPARE(look.tag, tag);
    QCOMPARE(look.accent, QColor(Qt::blue));
}

void TestTitleLook::keyText()
{
    TitleLook look;
    look.tag = QStringLiteral("Live");
    QCOMPARE(look.key(), QStringLiteral("lt|0|#ff0e1421|#ffffffff|Live"));
}

void TestTitleLook::newsClassicGeometry()
{
    // Style 0 in (0.05, 0.79, 0.9, 0.13) at 1080p: the accent bar spans x 96-112,
    // the plate starts at 112.3 and the name at 140.
    const TitleLook look = TitleLook::make(QStringLiteral("lt|0|#ff0e1421|#ffffffff|"),
                                           QStringLiteral("Anna Petrosyan\nCorrespondent"), QColor(214, 31, 44));
    const QRectF rect(0.05 * 1920, 0.79 * 1080, 0.9 * 1920, 0.13 * 1080);
    const QImage picture = paintAt(look, QSize(1920, 1080), rect, 60000, -1);
    const QColor accent(214, 31, 44);
    const QColor plate(250, 250, 250);
    QVERIFY(near(picture.pixel(97, 900), accent));
    QVERIFY(near(picture.pixel(111, 900), accent));
    QVERIFY(near(picture.pixel(100, 900), accent));
    QVERIFY(near(picture.pixel(120, 870), plate));
    QVERIFY(near(picture.pixel(113, 880), plate));
    QCOMPARE(qAlpha(picture.pixel(60, 900)), 0);
    QCOMPARE(qAlpha(picture.pixel(95, 900)), 0);
    const int nameTop = 854;
    const int nameBottom = 934;
    int firstDark = -1;
    for (int x = 113; x < 400 && firstDark < 0; ++x) {
        for (int y = nameTop; y < nameBottom; ++y) {
            if (qRed(picture.pixel(x, y)) < 200) {
                firstDark = x;
                break;
            }
        }
    }
    QVERIFY2(firstDark >= 140 && firstDark < 150, qPrintable(QString::number(firstDark)));
    // The role line sits on the dark panel below in white.
    QVERIFY(near(picture.pixel(120, 960), QColor(14, 20, 33)));
}

void TestTitleLook::leavePlaysBackwards()
{
    const TitleLook look = TitleLook::make(QString(), QStringLiteral("Name\nRole"), QColor());
    const QSize size(640, 200);
    const QRectF rect(20, 100, 600, 60);
    QCOMPARE(paintAt(look, size, rect, 5000, 0), paintAt(look, size, rect, 1000, -1));
    QCOMPARE(paintAt(look, size, rect, 5000, 325), paintAt(look, size, rect, 500, -1));
    QImage none(size, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    QCOMPARE(paintAt(look, size, rect, 5000, 650), none);
}

void TestTitleLook::nothingToDraw()
{
    QImage none(200, 200, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    QCOMPARE(paintAt(TitleLook::make(QString(), QStringLiteral("Name"), QColor()), none.size(),
                     QRectF(10, 10, 3, 100), 60000, -1),
             none);
    QCOMPARE(paintAt(TitleLook::make(QString(), QStringLiteral("  \n "), QColor()), none.size(),
                     QRectF(10, 10, 150, 50), 60000, -1),
             none);
}

void TestTitleLook::everyStyleDrawsInsideItsRoom()
{
    const QRectF rect(200, 300, 800, 100);
    const QRect room = rect.adjusted(-20, -20, 40, 20).toAlignedRect();
    for (int style = 0; style < TitleLook::kStyleCount; ++style) {
        for (const QString &text : {QStringLiteral("Name Surname\nA role"), QStringLiteral("Only a name")}) {
            TitleLook look = TitleLook::make(QStringLiteral("lt|%1|#ff0e1421|#ffffffff|Tag").arg(style), text, QColor());
            const QImage picture = paintAt(look, QSize(1200, 600), rect, 2000, -1);
            int inside = 0;
            for (int y = 0; y < picture.height(); y += 2) {
                for (int x = 0; x < picture.width(); x += 2) {
                    if (qAlpha(picture.pixel(x, y)) == 0)
                        continue;
                    QVERIFY2(room.contains(x, y), qPrintable(QStringLiteral("style %1 at %2,%3").arg(style).arg(x).arg(y)));
                    ++inside;
                }
            }
            QVERIFY2(inside > 100, qPrintable(titleStyleName(style)));
        }
    }
    QCOMPARE(titleStyleName(-3), QStringLiteral("News classic"));
    QCOMPARE(titleStyleName(40), QStringLiteral("Full-width band"));
}

void TestTitleLook::settledTitleIsOneKeptPicture_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Below>("below");
    QTest::addColumn<double>("movingAt"); // a settled moment the style moves at, or -1
    const struct
    {
        const char *language;
        QString text;
        Below below;
    } texts[] = {
        {"en", QStringLiteral("Anna Petrosyan\nCorrespondent"), Below::Gradient},
        {"ru", QStringLiteral("Анна Петросян\nСпециальный корреспондент"), Below::Photo},
        {"hy", QStringLiteral("Աննա Պետրոսյան\nԹղթակից"), Below::Photo},
    };
    for (int style = 0; style < TitleLook::kStyleCount; ++style) {
        const double moving = style == 8 ? 6300 : (style == 18 ? 14600 : -1); // the shine, the streak
        for (const auto &t : texts) {
            QTest::addRow("%s %s", qPrintable(titleStyleName(style)), t.language)
                << style << QString() << t.text << t.below << moving;
            QTest::addRow("%s %s tagged", qPrintable(titleStyleName(style)), t.language)
                << style << QStringLiteral("Live") << t.text << t.below << moving;
        }
    }
}

void TestTitleLook::settledTitleIsOneKeptPicture()
{
    // Once in, a title is put down from one kept picture, pixel for pixel
    // as every part drawn afresh at that moment would be; the neon flicker,
    // the sports shine and the light streak still move.
    QFETCH(int, style);
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(Below, below);
    QFETCH(double, movingAt);
    const TitleLook look =
        TitleLook::make(QStringLiteral("lt|%1|#ff0e1421|#ffffffff|%2").arg(style).arg(tag), text, QColor(214, 31, 44));
    const QSize size(1920, 1080);
    const QRectF rect(96, 853, 1728, 141);
    const bool flickers = style == 15;
    cgClearTextCache();
    const QImage last = paintOver(look, size, rect, 999.9, below);
    const int drawn = cgTextCacheCount();
    const QImage settled = paintOver(look, size, rect, 5000, below);
    QCOMPARE(cgTextCacheCount(), drawn + (flickers ? 0 : 1));
    const QImage later = paintOver(look, size, rect, 9000, below);
    QCOMPARE(cgTextCacheCount(), drawn + (flickers ? 0 : 1));
    QCOMPARE(firstDifference(settled, paintOver(look, size, rect, 5000, below, true)), QString());
    if (flickers) {
        QVERIFY(later != settled);
        return;
    }
    QCOMPARE(later, settled);
    const int largest = largestChannelDifference(settled, last);
    QVERIFY2(largest <= 3, qPrintable(QString::number(largest)));
    if (movingAt >= 0)
        QVERIFY(paintOver(look, size, rect, movingAt, below) != settled);
}

QTEST_MAIN(TestTitleLook)
#include "tst_titlelook.moc"
