/*
 * Drives the mixer panel and its level meter directly, feeding channel lists and reading back
 * widgets and signals. The two helpers build those lists, and each test makes its own panel. Much
 * of the checking separates the two directions of control: values set by code must show without a
 * change signal, while clicks and fader moves must send one. Strips are looked up by channel key,
 * so a test reaches the same strip through its fader, label or buttons.
 */
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

MixerChannel ch(const QString &key, double gain = -6.0, bool cue = false)
{
    MixerChannel c;
    c.key = key;
    c.name = key.toUpper();
    c.gainDb = gain;
    c.cue = cue;
    return c;
}

// The master comes first, so in0 sits at index 1 and in2 at index 3; the tests that edit a list by
// index depend on this. The result holds others + 1 entries.
QList<MixerChannel> channels(int others)
{
    QList<MixerChannel> list{ch(QStringLiteral("master"))};
    for (int i = 0; i < others; ++i)
        list.append(ch(QStringLiteral("in%1").arg(i)));
    return list;
}

} // namespace

class TestAudioMixerPanel : public QObject
{
    Q_OBJECT
private slots:
    void rowsSplitWithTheExtraOnTop_data();
    void rowsSplitWithTheExtraOnTop();
    void secondRowReachedOnAShortPanel();
    void faderRoundsWithoutWritingOver_data();
    void faderRoundsWithoutWritingOver();
    void sameKeysKeepStrips();
    void broadcastListenLetsGoOfCues_data();
    void broadcastListenLetsGoOfCues();
    void headphonesStripAndButtonColours();
    void meterMarksByHeight_data();
    void meterMarksByHeight();
};

// An odd count puts the extra strip in the top row: three inputs give 2 above and 1 below.
void TestAudioMixerPanel::rowsSplitWithTheExtraOnTop_data()
{
    QTest::addColumn<int>("others");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("one") << 1 << 1 << 0;
    QTest::newRow("three") << 3 << 2 << 1;
    QTest::newRow("four") << 4 << 2 << 2;
}

void TestAudioMixerPanel::rowsSplitWithTheExtraOnTop()
{
    QFETCH(int, others);
    QFETCH(int, top);
    QFETCH(int, bottom);
    AudioMixerPanel p;
    p.setChannels(channels(others));
    QCOMPARE(p.rowKeys(0).size(), top);
    QCOMPARE(p.rowKeys(1).size(), bottom);
    QCOMPARE(p.rowKeys(0).first(), QStringLiteral("in0"));
    QVERIFY(!p.rowKeys(0).contains(QStringLiteral("master")) && !p.rowKeys(1).contains(QStringLiteral("master")));
    QVERIFY(p.autoLevelButton() && p.broadcastListenButton());
    // The master stands in neither row yet still has a meter, hence the one more than the inputs.
    QCOMPARE(p.meterKeys().size(), others + 1);
}

// On a panel too short for both rows the second is scrolled to: every strip
// stands within the view or a bar scrolls it in.
void TestAudioMixerPanel::secondRowReachedOnAShortPanel()
{
    AudioMixerPanel p;
    p.setChannels(channels(3));
    p.resize(900, 150);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    auto *scroll = p.findChild<QScrollArea *>();
    QVERIFY(scroll);
    for (const QString &key : p.rowKeys(1)) {
        QWidget *strip = nullptr;
        // Strips share one object name, so the right one is told by the fader inside it, whose own
        // name ends in the channel key.
        for (QWidget *w : scroll->widget()->findChildren<QWidget *>(QStringLiteral("strip")))
            if (w->findChild<QWidget *>(QStringLiteral("fader:") + key))
                strip = w;
        QVERIFY2(strip, qPrintable(key));
        // Mapped to viewport coordinates, because the strip's own position is relative to its
        // parent and ignores scrolling.
        const QRect seen(strip->mapTo(scroll->viewport(), QPoint(0, 0)), strip->size());
        QVERIFY2(scroll->viewport()->rect().contains(seen) || scroll->verticalScrollBar()->isVisible(),
                 qPrintable(key));
    }
}

// Halves round away from zero: 3.5 shows 4 and -3.5 shows -4. The lowest position, -60, reads
// "off" instead of a number, while -59 is still shown as one.
void TestAudioMixerPanel::faderRoundsWithoutWritingOver_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("fader");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << 3.5 << 4 << "4";
    QTest::newRow("half down") << -3.5 << -4 << "-4";
    QTest::newRow("controller") << -23.716 << -24 << "-24";
    QTest::newRow("top") << 12.0 << 12 << "12";
    QTest::newRow("bottom") << -60.0 << -60 << "off";
    QTest::newRow("above bottom") << -59.0 << -59 << "-59";
}

// The fader holds whole steps, but the exact gain must survive behind it. With -23.716 the fader
// stands at -24, yet muting and unmuting both report -23.716. Only moving the fader itself
// replaces the stored gain.
void TestAudioMixerPanel::faderRoundsWithoutWritingOver()
{
    QFETCH(double, gain);
    QFETCH(int, fader);
    QFETCH(QString, text);
    AudioMixerPanel p;
    p.setChannels(channels(2));
    const QString key = QStringLiteral("in1");
    QSignalSpy spy(&p, &AudioMixerPanel::channelChanged);
    p.setChannel(key, gain, false);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(p.fader(key)->value(), fader);
    QCOMPARE(p.gainLabel(key)->text(), text);
    p.muteButton(key)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][1].toDouble(), gain);
    // The second half of the pair is the mute state, now true after the click.
    QCOMPARE(p.channel(key), qMakePair(gain, true));
    p.muteButton(key)->click();
    QCOMPARE(spy[1][1].toDouble(), gain);
    // The new position must differ from the current one, since a slider sends no value change when
    // set to the value it already has.
    p.fader(key)->setValue(fader == 0 ? 1 : 0);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy[2][1].toDouble(), double(fader == 0 ? 1 : 0));
}

// With the same keys and names the strips are kept: the on-air mark is taken from the new list,
// but the fader stays at -6 although the list says 6. A changed name makes new strips, and these
// do take the 6.
void TestAudioMixerPanel::sameKeysKeepStrips()
{
    AudioMixerPanel p;
    p.setChannels(channels(2));
    QSlider *before = p.fader(QStringLiteral("in0"));
    auto again = channels(2);
    again[1].gainDb = 6;
    again[1].onAir = true;
    QSignalSpy spy(&p, &AudioMixerPanel::channelChanged);
    p.setChannels(again);
    QCOMPARE(p.fader(QStringLiteral("in0")), before);
    QCOMPARE(before->value(), -6);
    QVERIFY(p.stripName(QStringLiteral("in0"))->onAir());
    QCOMPARE(spy.count(), 0);
    again[1].name = QStringLiteral("Renamed");
    p.setChannels(again);
    QVERIFY(p.fader(QStringLiteral("in0")) != before);
    QCOMPARE(p.fader(QStringLiteral("in0"))->value(), 6);
}

void TestAudioMixerPanel::broadcastListenLetsGoOfCues_data()
{
    QTest::addColumn<bool>("headphones");
    QTest::newRow("headphones on") << true;
    QTest::newRow("headphones off") << false;
}

// Two of the three inputs start with their cue on, so one click sends exactly two signals, both
// with false. The cues are let go with the headphones on or off, but the button stays checked only
// when they are on.
void TestAudioMixerPanel::broadcastListenLetsGoOfCues()
{
    QFETCH(bool, headphones);
    AudioMixerPanel p;
    auto list = channels(3);
    list[1].cue = true;
    list[3].cue = true;
    p.setChannels(list);
    p.setHeadphones(QStringLiteral("USB"), headphones);
    QVERIFY(!p.broadcastListenButton()->isChecked());
    QSignalSpy spy(&p, &AudioMixerPanel::cueChanged);
    p.broadcastListenButton()->click();
    QCOMPARE(spy.count(), 2);
    for (const auto &args : spy)
        QCOMPARE(args[1].toBool(), false);
    QCOMPARE(p.broadcastListenButton()->isChecked(), headphones);
    // Showing a cue from code unchecks the button without sending a signal, so the count stays at
    // 2.
    p.showCue(QStringLiteral("in1"), true);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!p.broadcastListenButton()->isChecked());
}

void TestAudioMixerPanel::headphonesStripAndButtonColours()
{
    AudioMixerPanel p;
    auto list = channels(1);
    list.append(ch(QStringLiteral("headphones")));
    // Headphones and master level are set before any strips exist, so the panel has to keep both
    // and show them once setChannels builds the buttons.
    p.setHeadphones(QStringLiteral("USB Headset"), true);
    p.setMasterLevel(true);
    QSignalSpy level(&p, &AudioMixerPanel::masterLevelChanged);
    p.setChannels(list);
    const QString hp = QStringLiteral("headphones");
    QVERIFY(p.muteButton(hp) && p.fader(hp) && p.meter(hp));
    QVERIFY(!p.fxButton(hp) && !p.eqButton(hp) && !p.cueButton(hp));
    QCOMPARE(p.headphonesButton()->text(), QStringLiteral("ON"));
    QCOMPARE(p.headphonesButton()->toolTip(), QStringLiteral("Headphones: USB Headset"));
    QVERIFY(p.autoLevelButton()->isChecked());
    // Building the button already checked must not count as a user's change; only the click below
    // sends the signal.
    QCOMPARE(level.count(), 0);
    p.autoLevelButton()->click();
    QCOMPARE(level.count(), 1);
    QVERIFY(!p.masterLevel());

    p.showFxActive(hp, true); // no such button: nothing
    p.showFxActive(QStringLiteral("in0"), true);
    p.showEqOn(QStringLiteral("in0"), true);
    QVERIFY(p.fxButton(QStringLiteral("in0"))->styleSheet().contains(QStringLiteral("#f5a623")));
    QVERIFY(p.eqButton(QStringLiteral("in0"))->styleSheet().contains(QStringLiteral("#14c85a")));
    p.showFxActive(QStringLiteral("in0"), false);
    // Switching the mark off restores the plain style, with no colour left behind.
    QCOMPARE(p.fxButton(QStringLiteral("in0"))->styleSheet(), QStringLiteral("QToolButton { padding: 0; }"));
}

void TestAudioMixerPanel::meterMarksByHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("marks");
    // A strip's short meter leaves out the marks whose labels would stand over their neighbours'.
    QTest::newRow("60") << 60 << 4;
    // One pixel decides between 5 and 7 marks, so these two rows pin the exact limit.
    QTest::newRow("130") << 130 << 5;
    QTest::newRow("131") << 131 << 7;
}

void TestAudioMixerPanel::meterMarksByHeight()
{
    QFETCH(int, height);
    QFETCH(int, marks);
    QCOMPARE(LevelMeter::scaleMarks(height).size(), marks);
    LevelMeter m;
    m.resize(35, height);
    m.setLevels(1.0f, 0.1f);
    const int c = meterSegmentCount(height);
    QCOMPARE(m.litSegments(0), c);
    // The peak is a zero-based index while litSegments is a count, so a full meter peaks at c - 1.
    QCOMPARE(m.peakSegment(0), c - 1);
    // As a linear amplitude 0.1 is -20 dB, and it must light two thirds of the meter: with 30
    // segments, that would be 20.
    QCOMPARE(m.litSegments(1), int(std::lround(c * 0.667)));
}

QTEST_MAIN(TestAudioMixerPanel)
#include "tst_audiomixerpanel.moc"
