// The scripted commands of the sound on a real main window: the snapshots,
// gains, even level, voice levels, surround and director they leave behind,
// the reports and pictures they write, and the test signal they feed.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/audio/audiofxsettings.h"
#include "studio/audio/surround.h"
#include "studio/scripted/uitestsignal.h"
#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/soundsignalmeter.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/sound/surroundwindow.h"

#include <QPushButton>

#include <cmath>

// Runs scripted sound commands on a main window with three scenes and compares one named result
// with an expected text. The data rows give the commands, a wait, the check and the answer; the
// free function state() reads that check from the sound desk, the automation area, the diagnostics
// or the database, and leaves other names to the studio's own file check. Scene ids are known only
// once the studio exists, so the expected texts carry marks that are filled in before the
// comparison. The last test takes the generated test signal by itself and looks at single samples
// in chosen blocks.
class TestUiTestSound : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void signalHasItsBurstAndDropOut();
};

namespace {

// What a check names: a setting, the desk's or windows' state, or a written file.
QString state(UiTestStudio &s, const QString &check)
{
    MainWindow &w = *s.main;
    // Prefixes and fixed names are tried in turn, so a file to be checked must not be called like
    // one of them.
    if (check.startsWith(QLatin1String("setting:")))
        return s.db.setting(check.mid(8), QStringLiteral("(none)")).toString();
    if (check == QLatin1String("snapshots"))
        return w.soundDesk()->mixerTools()->snapshotNames().join(QLatin1Char(','));
    if (check.startsWith(QLatin1String("binding:")))
        return w.soundDesk()->mixerTools()->sceneBinding(s.sceneId(check.mid(8).toInt()));
    // Reads all three rows at once, so a binding on the wrong row shows too. A row without one
    // gives an empty part: only row 1 bound reads ",Talk,".
    if (check == QLatin1String("bindings")) {
        QStringList out;
        for (int n = 0; n < 3; ++n)
            out.append(w.soundDesk()->mixerTools()->sceneBinding(s.sceneId(n)));
        return out.join(QLatin1Char(','));
    }
    // Reduces the level to on or off, "1" for anything above 0, so the rows do not depend on its
    // exact value.
    if (check == QLatin1String("masterAuto"))
        return QString::number(w.soundDesk()->channelFx().value(QStringLiteral("master")).autoLevel > 0);
    // A voice that was never set reads -1, which cannot be mistaken for a silent one at 0.
    if (check.startsWith(QLatin1String("voice:")))
        return QString::number(w.automation()->testVoiceLevels().value(check.mid(6), -1));
    // The tick is called by hand so the levels are carried to the director's rules now, without
    // waiting for a timer.
    if (check == QLatin1String("directorLevels")) {
        w.automation()->meterTick();
        QStringList out;
        for (const DirectorRule &r : w.automation()->directorWindow()->rules())
            out.append(QStringLiteral("%1=%2").arg(r.channel).arg(r.level));
        return out.join(QLatin1Char(','));
    }
    if (check == QLatin1String("directorMode"))
        return QString::number(w.automation()->directorWindow()->mode());
    if (check == QLatin1String("pans")) {
        QStringList out;
        for (const SoundDeskArea::MixerChannel &c : w.soundDesk()->mixerChannels()) {
            const SurroundPan p = w.soundDesk()->surroundWindow()->pan(c.key);
            out.append(QStringLiteral("%1 %2 %3 %4 %5").arg(p.x).arg(p.y).arg(p.w).arg(p.l).arg(p.s));
        }
        // Equal pans collapse into one. A single entry in the result therefore means that every
        // channel has the same pan; a channel left behind would add a second one after a bar.
        out.removeDuplicates();
        return out.join(QLatin1Char('|'));
    }
    if (check == QLatin1String("surroundRecord"))
        return QString::number(w.soundDesk()->surroundWindow()->recordsSurround());
    if (check == QLatin1String("aiAudio"))
        return QString::number(w.findChild<QPushButton *>(QStringLiteral("aiAudioKey"))->isChecked());
    if (check == QLatin1String("fed")) {
        const SoundSignalMeter &meter = w.findChild<DiagnosticsWindow *>()->soundPage()->meter();
        // Without samples there is no peak to speak of, so -999 is given in its place. The peak is
        // rounded to whole decibels to keep small differences out of the text.
        const qint64 fed = meter.samples();
        return QStringLiteral("%1 %2").arg(fed).arg(fed ? qRound(meter.samplePeakMaxDb()) : -999);
    }
    return s.file(check);
}

} // namespace

void TestUiTestSound::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // 10 s at 48000 samples a second are 480000. The peak of 0 dB comes from the clipped burst at
    // 5 s; the sine alone would stay at -20.
    QTest::newRow("soundfeed 10 s") << QStringList{"soundfeed=10"} << 0 << "fed" << "480000 0";
    QTest::newRow("soundfeed nothing for 0") << QStringList{"soundfeed=0", "soundfeed=-3"} << 0 << "fed" << "0 -999";
    QTest::newRow("mixsave") << QStringList{"mixsave=Talk"} << 0 << "snapshots" << "*Talk*";
    QTest::newRow("mixbind a row") << QStringList{"mixsave=Talk", "mixbind=1,Talk"} << 0 << "bindings" << ",Talk,";
    // The scenes are rows 0 to 2, so 3 and -1 lie just outside at either end and must bind
    // nothing.
    QTest::newRow("mixbind outside the rundown")
        << QStringList{"mixsave=Talk", "mixbind=3,Talk", "mixbind=-1,Talk"} << 0 << "bindings" << ",,";
    QTest::newRow("gainreport master 0") << QStringList{"mixlevel=master,0", "gainreport=%d/g.txt"} << 0 << "g.txt"
                                         << "*master 0*";
    QTest::newRow("gainreport a real gain")
        << QStringList{"mixlevel=master,-6.5", "gainreport=%d/g.txt"} << 0 << "g.txt" << "*master -6.5*";
    QTest::newRow("gainreport unwritable") << QStringList{"gainreport=%d/no/g.txt"} << 0 << "no/g.txt"
                                           << "(no file)";
    QTest::newRow("masterauto on") << QStringList{"masterauto=1"} << 0 << "masterAuto" << "1";
    // Switched on first, so that the off is a real change; "yes" counts as off because it is not
    // 1.
    QTest::newRow("masterauto off") << QStringList{"masterauto=1", "masterauto=yes"} << 0 << "masterAuto" << "0";
    QTest::newRow("voice") << QStringList{"voice=mic,0.8"} << 0 << "voice:mic" << "0.8";
    // The rule for mic has to be there, as the check lists the levels of the director's rules and
    // not of the voices.
    QTest::newRow("voice reaches the director")
        << QStringList{"director=1,0,mic:1", "voice=mic,0.8"} << 0 << "directorLevels" << "mic=0.8";
    // The last colon splits channel from row: "input:0:1:2" is channel "input:0:1" with row 2.
    // "bad" has no row and "cam:7" names one that does not exist, so both are left out of the
    // stored rules.
    QTest::newRow("director rules") << QStringList{"director=2,0,mic:1,input:0:1:2,bad,cam:7"} << 0
                                    << "setting:director/rules" << R"([{"c":"mic","s":"%s1"},{"c":"input:0:1","s":"%s2"}])";
    // The second field is a row of the rundown, but the setting keeps the id of its scene. In the
    // next row 9 is no scene and is stored as 0.
    QTest::newRow("director wide shot") << QStringList{"director=2,0,mic:1"} << 0 << "setting:director/wide" << "%s0";
    QTest::newRow("director wide shot not a row") << QStringList{"director=2,9"} << 0 << "setting:director/wide"
                                                  << "0";
    QTest::newRow("director shortest") << QStringList{"director=2,0"} << 0 << "setting:director/min" << "2";
    QTest::newRow("director mode") << QStringList{"director=2,0"} << 0 << "directorMode" << "2";
    // The star in the command addresses all channels. Only the first two numbers come from the
    // command; 30, 0 and -1 are the values expected beside them.
    QTest::newRow("surpan every channel") << QStringList{"surpan=*,0.5,0.2"} << 0 << "pans" << "0.5 0.2 30 0 -1";
    QTest::newRow("surround records") << QStringList{"surround=6,1"} << 0 << "surroundRecord" << "1";
    QTest::newRow("surround record off") << QStringList{"surround=6,1", "surround=6,0"} << 0 << "surroundRecord"
                                         << "0";
    QTest::newRow("aiaudio") << QStringList{"aiaudio"} << 0 << "aiAudio" << "1";
    // The command toggles, so a second call brings the key back up.
    QTest::newRow("aiaudio twice") << QStringList{"aiaudio", "aiaudio"} << 0 << "aiAudio" << "0";
    // The "x" stands between width and height in a picture's size. "(no file)" contains no x, so a
    // picture that was not written fails this pattern.
    QTest::newRow("aikey") << QStringList{"aikey=%d/a.png"} << 0 << "a.png" << "*x*";
    QTest::newRow("syspanel") << QStringList{"syspanel=%d/p.png"} << 0 << "p.png" << "*x*";
    QTest::newRow("dirkeys") << QStringList{"dirkeys=%d/k.png"} << 0 << "k.png" << "*x*";
    QTest::newRow("dirwin") << QStringList{"dirwin=%d/d.png"} << 0 << "d.png" << "*x*";
    QTest::newRow("surwin") << QStringList{"surwin=%d/s.png"} << 0 << "s.png" << "*x*";
    QTest::newRow("masterpic") << QStringList{"masterpic=%d/m.png"} << 0 << "m.png" << "*x*";
    // The path is what follows the comma here, not the whole value.
    QTest::newRow("mixpic second field") << QStringList{"mixpic=1,%d/x.png"} << 0 << "x.png" << "*x*";
    QTest::newRow("mixpic unknown suffix") << QStringList{"mixpic=1,%d/x.what"} << 0 << "x.what" << "(no file)";
}

void TestUiTestSound::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    // Rows 0, 1 and 2; the marks %s0 to %s2 in the expected texts count the same way.
    UiTestStudio s({QStringLiteral("Wide"), QStringLiteral("Anna"), QStringLiteral("Ben")});
    s.run(commands);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    // The pattern keeps its "%s" because arg() replaces only numbered places, so n = 1 looks for
    // "%s1" and puts the id of Anna there.
    for (int n = 0; n < 3; ++n)
        expected.replace(QStringLiteral("%s%1").arg(n), QString::number(s.sceneId(n)));
    const QString got = state(s, check);
    QVERIFY2(uiStateMatches(got, expected), qPrintable(got));
}

void TestUiTestSound::signalHasItsBurstAndDropOut()
{
    // 10 s make 100 blocks, so one block lasts 100 ms, or 4800 frames at 48000 a second.
    QCOMPARE(uiTestSignalBlocks(10), 100);
    QCOMPARE(uiTestSignalBlocks(0), 0);
    std::vector<float> block;
    // Plain blocks: the sine at -20 dB, the same in both channels, running on across blocks.
    uiTestSignalBlock(3, block);
    // The samples are interleaved, two floats to a frame: frame i is at 2 * i and 2 * i + 1.
    QCOMPARE(int(block.size()), 2 * kUiTestSignalFrames);
    // Frame 7 of block 3 counted from the start of the signal, 3 * 4800 + 7 = 14407. Its samples
    // are at 14 and 15. A sine that started afresh in each block would give the value for frame 7
    // instead.
    const double k = 3.0 * kUiTestSignalFrames + 7;
    QVERIFY(std::abs(block[14] - 0.1 * std::sin(k * 6264.3357512580415 / 48000)) < 1e-6);
    QCOMPARE(block[14], block[15]);
    // The clipped burst starts the sixth second: 5.0 s.
    uiTestSignalBlock(50, block);
    QCOMPARE(50.0 * kUiTestSignalFrames / 48000, 5.0);
    // The burst covers frames 0 to 399 at full scale, either sign.
    for (int i = 0; i < 400; ++i)
        QVERIFY(std::abs(block[size_t(i) * 2]) == 1.0f);
    // Index 800 is the left sample of frame 400, the first one after the burst, back within the
    // sine's 0.1.
    QVERIFY(std::abs(block[800]) <= 0.1f);
    // The 10 ms drop-out starts 8.0208 s in.
    uiTestSignalBlock(80, block);
    // Ties the frame numbers below to the time: 80 * 4800 + 1000 = 385000 frames, divided by
    // 48000, is 8.0208 s.
    QVERIFY(std::abs((80.0 * kUiTestSignalFrames + 1000) / 48000 - 8.0208) < 1e-4);
    // Frames 1000 to 1479 are 480 frames, which is 10 ms at 48000 a second.
    for (int i = 1000; i < 1480; ++i)
        QCOMPARE(block[size_t(i) * 2], 0.0f);
    // The frames right before and right after must sound, which fixes both edges of the gap and
    // not just its middle.
    QVERIFY(block[999 * 2] != 0.0f);
    QVERIFY(block[1480 * 2] != 0.0f);
}

QTEST_MAIN(TestUiTestSound)
#include "tst_uitestsound.moc"
