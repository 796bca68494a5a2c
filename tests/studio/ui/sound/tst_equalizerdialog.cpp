/*
 * Drives a ten-band equalizer dialog through its calls and its widgets, and reads the result back
 * from the preset box, the window title, the gain labels and a spy on bandsChanged. Every test
 * builds its own dialog, so no state passes between them, and the _data slots supply rows to the
 * test of the same name. Loading a channel with showChannel must be silent, while a band that
 * really changes must emit once, with the channel's key and the whole band list.
 */
#include "studio/ui/sound/equalizerdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

class TestEqualizerDialog : public QObject
{
    Q_OBJECT
private slots:
    void presetRecognisedWithoutEmitting_data();
    void presetRecognisedWithoutEmitting();
    void resetAndCustom();
    void oneEmitPerStep();
    void setBandOutsideRangeDoesNothing_data();
    void setBandOutsideRangeDoesNothing();
    void gainTexts_data();
    void gainTexts();
};

void TestEqualizerDialog::presetRecognisedWithoutEmitting_data()
{
    QTest::addColumn<QList<int>>("bands");
    QTest::addColumn<QString>("preset");
    QTest::newRow("warm") << QList<int>{3, 4, 3, 1, 0, -1, -2, -3, -4, -4} << "Warm";
    // Parentheses give ten zeros here; braces would give the two-element list 10, 0.
    QTest::newRow("flat") << QList<int>(10, 0) << "Flat";
    QTest::newRow("custom") << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "Custom";
}

void TestEqualizerDialog::presetRecognisedWithoutEmitting()
{
    QFETCH(QList<int>, bands);
    QFETCH(QString, preset);
    EqualizerDialog d;
    // Attached before showChannel, so an emission during loading would be counted.
    QSignalSpy spy(&d, &EqualizerDialog::bandsChanged);
    d.showChannel(QStringLiteral("mic"), QStringLiteral("Microphone"), bands);
    QCOMPARE(d.presetBox()->currentText(), preset);
    QCOMPARE(d.windowTitle(), QStringLiteral("Equalizer - Microphone"));
    QCOMPARE(spy.count(), 0);
    // One slider away from a preset is Custom.
    d.setBand(9, bands[9] + 1);
    // In the warm row band 9 goes from -4 to -3. The custom row emits as well, though its box
    // already reads Custom.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(d.presetBox()->currentText(), QStringLiteral("Custom"));
}

void TestEqualizerDialog::resetAndCustom()
{
    EqualizerDialog d;
    d.showChannel(QStringLiteral("mic"), QStringLiteral("Mic"), QList<int>{3, 4, 3, 1, 0, -1, -2, -3, -4, -4});
    QSignalSpy spy(&d, &EqualizerDialog::bandsChanged);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand. Entry 0 must leave the bands alone.
    emit d.presetBox()->activated(0);
    QCOMPARE(spy.count(), 0);
    // Without a name, findChild returns the first push button it meets, so the test relies on that
    // being the one that zeroes the bands.
    d.findChild<QPushButton *>()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("mic"));
    QCOMPARE(spy[0][1].value<QList<int>>(), QList<int>(10, 0));
    QCOMPARE(d.presetBox()->currentText(), QStringLiteral("Flat"));
    emit d.presetBox()->activated(d.presetBox()->findText(QStringLiteral("Bass Boost")));
    QCOMPARE(spy.count(), 2);
    // The outer parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(spy[1][1].value<QList<int>>(), (QList<int>{6, 8, 6, 3, 0, 0, 0, 0, 0, 0}));
}

void TestEqualizerDialog::oneEmitPerStep()
{
    EqualizerDialog d;
    d.showChannel(QStringLiteral("mic"), QStringLiteral("Mic"), QList<int>(10, 0));
    QSignalSpy spy(&d, &EqualizerDialog::bandsChanged);
    // Three single steps from 0 leave band 4 at 3, with one signal for each step.
    QSlider *s = d.bandSlider(4);
    for (int i = 0; i < 3; ++i)
        s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy[2][1].value<QList<int>>()[4], 3);
    d.setBand(4, 3); // already there
    QCOMPARE(spy.count(), 3);
    d.setBand(4, 40); // clamped by the slider
    QCOMPARE(spy.last()[1].value<QList<int>>()[4], 12);
}

void TestEqualizerDialog::setBandOutsideRangeDoesNothing_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("10") << 10;
    QTest::newRow("far") << 1000;
}

void TestEqualizerDialog::setBandOutsideRangeDoesNothing()
{
    QFETCH(int, index);
    EqualizerDialog d;
    QSignalSpy spy(&d, &EqualizerDialog::bandsChanged);
    // No channel is loaded: the bands start as ten zeros, so a 5 written to any of them would
    // show.
    d.setBand(index, 5);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(d.bands(), QList<int>(10, 0));
}

void TestEqualizerDialog::gainTexts_data()
{
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("text");
    QTest::newRow("+7") << 7 << "+7";
    QTest::newRow("-7") << -7 << "-7";
    QTest::newRow("0") << 0 << "0";
}

void TestEqualizerDialog::gainTexts()
{
    QFETCH(int, gain);
    QFETCH(QString, text);
    EqualizerDialog d;
    // The bands start at 1 so that the row with gain 0 is a real change too.
    d.showChannel(QStringLiteral("mic"), QStringLiteral("Mic"), QList<int>(10, 1));
    d.setBand(2, gain);
    QCOMPARE(d.gainLabel(2)->text(), text);
}

QTEST_MAIN(TestEqualizerDialog)
#include "tst_equalizerdialog.moc"
