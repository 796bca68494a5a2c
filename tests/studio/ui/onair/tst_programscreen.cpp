/*
 * Checks the Program output screen: how a picture is fitted into the window, what kind of window
 * it is, and how the screens are named and chosen. The geometry and text checks are table-driven,
 * with a _data slot feeding rows to the slot of the same stem. Painting is checked by grabbing a
 * widget that was not shown and reading pixels of the grab. The screen list is checked against
 * whatever screens the machine has, so its expectations are worked out at run time.
 */
#include "studio/ui/onair/programscreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TstProgramScreen : public QObject
{
    Q_OBJECT
private slots:
    void fitsOnBlack_data();
    void fitsOnBlack();
    void blackBeforeFirstPicture();
    void windowLooksLikeAnOutput();
    void screenText_data();
    void screenText();
    void listsScreensAndFallsBack();
};

void TstProgramScreen::fitsOnBlack_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QRect>("target");
    QTest::newRow("16:9 on 16:10") << QSize(1920, 1080) << QSize(1920, 1200) << QRect(0, 60, 1920, 1080);
    // Here the height is the limit: 1080 / 1920 = 0.5625, so the width is 1080 x 0.5625 = 607.5,
    // cut to 607, and the left edge is (1920 - 607) / 2 = 656.5, cut to 656.
    QTest::newRow("portrait on 16:9") << QSize(1080, 1920) << QSize(1920, 1080) << QRect(656, 0, 607, 1080);
    QTest::newRow("small fills") << QSize(640, 360) << QSize(1280, 720) << QRect(0, 0, 1280, 720);
}

void TstProgramScreen::fitsOnBlack()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, widget);
    QFETCH(QRect, target);
    QCOMPARE(ProgramScreen::targetRect(picture, widget), target);

    ProgramScreen screen;
    screen.resize(widget / 10);
    QImage img(picture / 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    screen.setPicture(img);
    const QImage shot = screen.grab().toImage();
    // Worked out again from the sizes in use, because a tenth of the expected rectangle need not
    // be whole, as with a width of 607.
    const QRect scaled = ProgramScreen::targetRect(img.size(), screen.size());
    QCOMPARE(shot.pixelColor(scaled.center()), QColor(Qt::white));
    if (scaled.top() > 0)
        QCOMPARE(shot.pixelColor(scaled.center().x(), 0), QColor(Qt::black));
    if (scaled.left() > 0)
        QCOMPARE(shot.pixelColor(0, scaled.center().y()), QColor(Qt::black));
}

void TstProgramScreen::blackBeforeFirstPicture()
{
    ProgramScreen screen;
    screen.resize(64, 36);
    const QImage shot = screen.grab().toImage();
    QCOMPARE(shot.pixelColor(32, 18), QColor(Qt::black));
    QVERIFY(screen.picture().isNull());
}

void TstProgramScreen::windowLooksLikeAnOutput()
{
    ProgramScreen screen;
    QVERIFY(screen.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(screen.windowTitle(), QStringLiteral("JORV Tremola - Output"));
    QCOMPARE(screen.cursor().shape(), Qt::BlankCursor);
    // With this attribute Qt does not clear the background before a paint, so the widget has to
    // paint the black itself.
    QVERIFY(screen.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!screen.parent());
}

void TstProgramScreen::screenText_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("geometry");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 0 << QSize(1920, 1080) << 1.0 << QStringLiteral("Screen 1  (1920 x 1080)");
    // The geometry is in Qt's device-independent pixels, the text in real ones: 1536 x 1.25 = 1920
    // and 864 x 1.25 = 1080. The position counts from 0, the name from 1.
    QTest::newRow("125%") << 1 << QSize(1536, 864) << 1.25 << QStringLiteral("Screen 2  (1920 x 1080)");
    QTest::newRow("150%") << 1 << QSize(1280, 720) << 1.5 << QStringLiteral("Screen 2  (1920 x 1080)");
    QTest::newRow("fraction") << 2 << QSize(1001, 500) << 1.25 << QStringLiteral("Screen 3  (1251.25 x 625)");
}

void TstProgramScreen::screenText()
{
    QFETCH(int, position);
    QFETCH(QSize, geometry);
    QFETCH(double, ratio);
    QFETCH(QString, text);
    QCOMPARE(screenChoiceText(position, geometry, ratio), text);
}

void TstProgramScreen::listsScreensAndFallsBack()
{
    const QList<ScreenChoice> choices = screenChoices();
    QCOMPARE(choices.size(), QGuiApplication::screens().size());
    if (choices.isEmpty())
        QSKIP("no screen");
    QVERIFY(choices.first().text.endsWith(QStringLiteral(" - the program is here")));
    QCOMPARE(programScreenFor(choices.first().name), QGuiApplication::screens().first());
    QScreen *fallback = programScreenFor(QStringLiteral("unplugged-monitor"));
    // A monitor that is gone gives way to the second screen if there is one, since the first is
    // the one marked as holding the program.
    QCOMPARE(fallback, QGuiApplication::screens().size() >= 2 ? QGuiApplication::screens().at(1)
                                                              : QGuiApplication::screens().first());
}

QTEST_MAIN(TstProgramScreen)
#include "tst_programscreen.moc"
