#include "editor/startup/shellwindow.h"

#include "common/look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <cmath>

class TstShellWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void splashCard_data();
    void splashCard();
    void splashAtOneAndAHalfMatchesOne();
    // Last: the program's exit it asks for leaves later event loops ended.
    void grabNamesEachWindowBySort();
};

namespace {

bool near(const QColor &c, const QColor &want, int tolerance)
{
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance
        && std::abs(c.blue() - want.blue()) <= tolerance;
}

// Pixels of the logical rectangle within tolerance of a colour.
int countNear(const QImage &image, qreal ratio, const QRect &logical, const QColor &want, int tolerance)
{
    int n = 0;
    const QRect r(QPoint(int(logical.left() * ratio), int(logical.top() * ratio)), logical.size() * ratio);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right() && x < image.width(); ++x)
            n += near(image.pixelColor(x, y), want, tolerance) ? 1 : 0;
    return n;
}

} // namespace

void TstShellWindow::initTestCase()
{
    // The colours the dark look gives text at this point of the start.
    setLookVariant(LookVariant::Editor);
    applyLook(qApp, false, false);
}

void TstShellWindow::splashCard_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1") << qreal(1) << QSize(600, 340);
    QTest::newRow("1.5") << qreal(1.5) << QSize(900, 510);
    QTest::newRow("2") << qreal(2) << QSize(1200, 680);
}

void TstShellWindow::splashCard()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    const QPixmap pm = editor::splashPixmap(ratio);
    QCOMPARE(pm.size(), pixels);
    QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(600, 340));
    const QImage image = pm.toImage();
    auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };

    // Transparent outside the rounded card; the gradient runs dark to darker.
    QCOMPARE(at(0, 0).alpha(), 0);
    QVERIFY2(near(at(560, 10), QColor(30, 30, 35), 3), qPrintable(at(560, 10).name()));
    QVERIFY2(near(at(560, 330), QColor(10, 10, 12), 3), qPrintable(at(560, 330).name()));
    // The outline is gold at the top left and brown at the bottom right.
    const QColor topLeft = at(20, 1);
    QVERIFY2(topLeft.red() > 200 && topLeft.blue() < 140, qPrintable(topLeft.name()));

    // The divider: a faint gold line at 270 over the card.
    const QColor line = at(300, 270);
    const QColor above = at(300, 266);
    QVERIFY2(line.red() > above.red() + 15 && line.red() - line.blue() > 15, qPrintable(line.name()));
    QVERIFY2(line.red() < 80, qPrintable(line.name()));

    // "JORV" in gold from 184, then "EDITOR" in the text colour, ending
    // inside the card's right margin whatever face the font chain found.
    const QRect jorv(184, 80, 100, 40);
    const QRect editorMark(420, 80, 150, 40);
    QVERIFY(countNear(image, ratio, jorv, QColor(245, 166, 35), 12) > 300 * ratio * ratio);
    QCOMPARE(countNear(image, ratio, jorv, LookColors::text, 12), 0);
    QVERIFY(countNear(image, ratio, editorMark, LookColors::text, 12) > 300 * ratio * ratio);
    QCOMPARE(countNear(image, ratio, editorMark, QColor(245, 166, 35), 12), 0);
    QCOMPARE(countNear(image, ratio, QRect(572, 60, 26, 70), LookColors::text, 40), 0);
    // Nothing of the word mark stands above its cap height.
    QCOMPARE(countNear(image, ratio, QRect(184, 60, 400, 15), LookColors::text, 12), 0);
    // Its baseline starts at 184, 118: the capitals sit on it and begin just
    // right of it, with nothing of them to its left and only a J's tail below.
    const QColor gold(245, 166, 35);
    QVERIFY(countNear(image, ratio, QRect(184, 108, 40, 10), gold, 12) > 40 * ratio * ratio);
    QCOMPARE(countNear(image, ratio, QRect(204, 121, 366, 12), gold, 40), 0);
    QCOMPARE(countNear(image, ratio, QRect(184, 121, 386, 12), LookColors::text, 40), 0);
    QCOMPARE(countNear(image, ratio, QRect(160, 80, 23, 40), gold, 40), 0);
    QVERIFY(countNear(image, ratio, QRect(184, 80, 8, 40), gold, 40) > 0);
}

void TstShellWindow::splashAtOneAndAHalfMatchesOne()
{
    const QImage one = editor::splashPixmap(1).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage scaled = editor::splashPixmap(1.5)
                              .toImage()
                              .scaled(600, 340, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    qint64 difference = 0;
    for (int y = 0; y < 340; ++y)
        for (int x = 0; x < 600; ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = scaled.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    const double mean = double(difference) / (600.0 * 340.0 * 3.0);
    QVERIFY2(mean < 3.0, qPrintable(QString::number(mean)));
}

void TstShellWindow::grabNamesEachWindowBySort()
{
    QTemporaryDir dir;
    QWidget main;
    main.resize(320, 200);
    main.show();
    // A plug-in window that is a dialog too goes under the plug-in's name.
    QDialog plugin;
    plugin.setWindowTitle(QStringLiteral("Limiter \u00b7 Master"));
    plugin.resize(200, 100);
    plugin.show();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Export"));
    dialog.resize(150, 120);
    dialog.show();
    QWidget other;
    other.resize(90, 90);
    other.show();
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QEventLoop loop;
    QTimer::singleShot(0, &main, [&main, shot] { editor::grabWindow(&main, shot); });
    QCOMPARE(loop.exec(), 0);
    QCOMPARE(QImage(shot).size(), QSize(320, 200));
    // A dialog may stand wider than asked, as wide as its title.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("shot-plugin.png"))).size(), plugin.size());
    QCOMPARE(QImage(dir.filePath(QStringLiteral("shot-dialog.png"))).size(), dialog.size());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

QTEST_MAIN(TstShellWindow)
#include "tst_shellwindow.moc"
