/*
 * Checks the pure data side of studio audio, with no sound device: effect settings to and from
 * JSON and the processor's own record, surround panning, and WAV headers. The settings tests
 * mostly go round trip, writing a record, reading it back and comparing the whole, so a field lost
 * on the way shows up as a difference. The surround tests pin channel order, angles and gains,
 * where the channel index is shared by names, angles and gain columns. The WAV tests read sizes
 * back from the raw bytes, both from a written file and from a header built alone.
 */
#include "studio/audio/audiofxsettings.h"
#include "studio/audio/surround.h"
#include "studio/audio/wavwriter.h"

#include "common/voicepresets.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

class TestAudioFxSettings : public QObject
{
    Q_OBJECT
private slots:
    void readsGateOnly()
    {
        const AudioFxSettings fx = audioFxFromJson(QJsonObject{{"gate", -20}});
        AudioFxSettings expected;
        expected.gate = -20;
        // The whole-record comparison shows that absent keys leave their fields at the defaults;
        // the lines below pin some of those defaults as numbers, so changing one fails here.
        QCOMPARE(fx, expected);
        QCOMPARE(fx.ratio, 3);
        QCOMPARE(fx.amount, 100);
        QCOMPARE(fx.hold, 1);
        QCOMPARE(fx.modRate, 10);
    }

    void graphicLength_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("12 keeps 10") << 12;
        QTest::newRow("3 leaves 7 at 0") << 3;
    }
    // The array holds 1, 2, 3 and so on. With 12 entries the values 11 and 12 are dropped; with 3
    // the bands read 1, 2, 3 and then seven zeros.
    void graphicLength()
    {
        QFETCH(int, count);
        QJsonArray a;
        for (int i = 0; i < count; ++i)
            a.append(i + 1);
        const AudioFxSettings fx = audioFxFromJson(QJsonObject{{"graphic", a}});
        for (int i = 0; i < 10; ++i)
            QCOMPARE(fx.graphic()[size_t(i)], i < count ? i + 1 : 0);
    }

    void writesEveryKeyAndReadsBack()
    {
        AudioFxSettings fx;
        fx.on = true;
        fx.highPass = true;
        fx.limiter = true;
        fx.gate = -42;
        fx.bits = 8;
        fx.mod = 2;
        fx.delay = 300;
        fx.roomMix = 20;
        fx.duck = 5;
        fx.voice = 1;
        fx.g16k = -4;
        const QJsonObject o = audioFxToJson(fx);
        // Three switches, 30 further values and the graphic array, which holds the ten bands under
        // one key: 34 keys in all, including those still at their defaults.
        QCOMPARE(o.size(), 3 + 30 + 1);
        QVERIFY(o.value("enabled").isBool());
        QVERIFY(o.value("graphic").isArray());
        QCOMPARE(o.value("graphic").toArray().size(), 10);
        QCOMPARE(o.value("crushBits").toInt(), 8);
        QCOMPARE(audioFxFromJson(o), fx);
    }

    // A switch must be a real JSON boolean: the number 1 and the text "yes" both read as off.
    void nonBoolSwitchesReadFalse()
    {
        const AudioFxSettings fx = audioFxFromJson(QJsonObject{{"enabled", 1}, {"limiter", "yes"}});
        QVERIFY(!fx.on);
        QVERIFY(!fx.limiter);
    }

    void namesMapToTheProcessor()
    {
        AudioFxSettings fx;
        fx.on = true;
        fx.bits = 6;
        fx.hold = 4;
        fx.mod = 3;
        fx.delay = 120;
        fx.feedback = 30;
        fx.roomSize = 60;
        fx.roomMix = 25;
        fx.g31 = 3;
        fx.g1k = -2;
        const VoiceSettings v = voiceSettingsOf(fx);
        QVERIFY(v.on);
        QCOMPARE(v.bits, 6);
        QCOMPARE(v.hold, 4);
        QCOMPARE(v.mod, 3);
        QCOMPARE(v.delay, 120);
        QCOMPARE(v.feedback, 30);
        QCOMPARE(v.roomSize, 60);
        QCOMPARE(v.roomMix, 25);
        QCOMPARE(v.g31, 3);
        QCOMPARE(v.g1k, -2);
        // The expander was not set above, so this is its default passing through; the next line
        // then converts back and expects the same record.
        QCOMPARE(v.expander, -80);
        QCOMPARE(audioFxOf(v), fx);
    }

    // One record, two stored forms: studio.db and project files keep the
    // keys they always had, and each form carries every value it knows.
    void storedKeysOfBothForms()
    {
        AudioFxSettings all;
        all.on = all.highPass = all.limiter = true;
        // Moves the fields off their defaults, so a key that is not stored reads back as a
        // different value and fails the comparison. The next loop overwrites the fields both forms
        // share, leaving default plus 7 on those the Editor form lacks.
        for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Studio))
            if (!f.isBool)
                f.set(all, f.defaultValue + 7);
        // Takes the maximum, or the minimum where the maximum is already the default, because a
        // value equal to the default could not reveal a lost key.
        for (const ChannelStripField &f : channelStripFields(ChannelStripForm::Editor))
            f.set(all, f.maximum != f.defaultValue ? f.maximum : f.minimum);

        const QJsonObject studio = audioFxToJson(all);
        QStringList studioKeys = studio.keys();
        QStringList expectedStudio = {
            "enabled", "highPass", "limiter", "gate", "low", "mid", "high", "comp", "ratio", "makeup", "trim",
            "pan", "bandLow", "bandHigh", "drive", "crushBits", "crushHold", "modKind", "modRate", "modDepth",
            "delayMs", "delayFeedback", "delayMix", "reverbSize", "reverbMix", "amount", "denoise", "deEss",
            "syncDelay", "mono", "autoLevel", "duck", "voice", "graphic"};
        studioKeys.sort();
        expectedStudio.sort();
        QCOMPARE(studioKeys, expectedStudio);
        // The Studio form has no key for the expander or its ratio, so reading it back gives their
        // defaults, not the values set above.
        AudioFxSettings withoutExpander = all;
        withoutExpander.expander = AudioFxSettings().expander;
        withoutExpander.expanderRatio = AudioFxSettings().expanderRatio;
        QCOMPARE(audioFxFromJson(studio), withoutExpander);

        const QJsonObject editor = writeChannelStrip(all, ChannelStripForm::Editor);
        QStringList editorKeys = editor.keys();
        QStringList expectedEditor = {
            "on", "highPass", "gate", "expander", "expanderRatio", "low", "mid", "high", "comp", "ratio",
            "makeup", "limiter", "trim", "pan", "g31", "g63", "g125", "g250", "g500", "g1k", "g2k", "g4k", "g8k",
            "g16k", "bandLow", "bandHigh", "drive", "bits", "hold", "mod", "modRate", "modDepth", "delay",
            "feedback", "delayMix", "roomSize", "roomMix", "amount", "denoise", "deEss", "syncDelay", "mono",
            "autoLevel"};
        editorKeys.sort();
        expectedEditor.sort();
        QCOMPARE(editorKeys, expectedEditor);
        // The Editor form has no key for duck or voice, which therefore come back as 0. It stores
        // the ten bands under separate keys instead of one array.
        AudioFxSettings withoutStudioOnly = all;
        withoutStudioOnly.duck = 0;
        withoutStudioOnly.voice = 0;
        QCOMPARE(readChannelStrip(editor, ChannelStripForm::Editor), withoutStudioOnly);
    }

    void voicePresetsFollowTheSharedList()
    {
        const QList<VoicePreset> &list = voicePresets();
        // Both calls must return the same list object, not merely an equal one.
        QCOMPARE(&list, &voicePresets());
        QCOMPARE(list.size(), soundEffectPresets().size());
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list.at(i).name, soundEffectPresets().at(i).name);
            QCOMPARE(list.at(i).group, soundEffectPresets().at(i).group);
            QCOMPARE(voiceSettingsOf(list.at(i).settings), soundEffectPresets().at(i).settings);
        }
    }

    // The equaliser counts as active when the effects are on and a band is not 0; either condition
    // alone is not enough. Bus ids count from 1 while the index counts from 0.
    void eqActiveAndBusId()
    {
        AudioFxSettings fx;
        fx.g500 = 2;
        QVERIFY(!eqActive(fx));
        fx.on = true;
        QVERIFY(eqActive(fx));
        fx.g500 = 0;
        QVERIFY(!eqActive(fx));
        QCOMPARE(busId(0), QString("bus:1"));
        QCOMPARE(busId(1), QString("bus:2"));
    }

    void surroundNamesAndAngles()
    {
        QCOMPARE(surroundChannelNames(8), (QStringList{"L", "R", "C", "LFE", "Lb", "Rb", "Ls", "Rs"}));
        // A count of 2 is no surround layout and gets the six names of 5.1.
        QCOMPARE(surroundChannelNames(2), (QStringList{"L", "R", "C", "LFE", "Ls", "Rs"}));
        QCOMPARE(surroundSpeakerAngle(6, 4), -110.0);
        QCOMPARE(surroundSpeakerAngle(8, 7), 90.0);
        // Index 3 is the LFE, which has no direction, and index 6 lies past the six channels of
        // 5.1. Both give NaN, which needs isnan because NaN never equals itself.
        QVERIFY(std::isnan(surroundSpeakerAngle(6, 3)));
        QVERIFY(std::isnan(surroundSpeakerAngle(6, 6)));
        QVERIFY(isSurroundChannelCount(6) && isSurroundChannelCount(8) && !isSurroundChannelCount(2));
    }

    void surroundPanJson()
    {
        // Values out of range are clamped: x 3 becomes 1, w -5 becomes 0 and s 9 becomes 7. The
        // missing y and l take their defaults, 1 and 0.
        const SurroundPan p = SurroundPan::fromJson(QJsonObject{{"x", 3.0}, {"w", -5.0}, {"s", 9}});
        QCOMPARE(p.x, 1.0);
        QCOMPARE(p.y, 1.0);
        QCOMPARE(p.w, 0.0);
        QCOMPARE(p.l, 0.0);
        QCOMPARE(p.s, 7);
        QCOMPARE(SurroundPan::fromJson(p.toJson()), p);
    }

    void surroundGainsPlaceTheChannel()
    {
        // The default pan puts the left side on L and the right on R.
        const SurroundGains front = surroundGains(SurroundPan(), 6);
        // The first index of g is the side of the source, the second the speaker.
        QVERIFY(std::abs(front.g[0][0] - 1.f) < 1e-6f);
        QVERIFY(std::abs(front.g[1][1] - 1.f) < 1e-6f);
        QVERIFY(std::abs(front.g[0][1]) < 1e-6f);
        // Pinned: that speaker alone.
        SurroundPan pinned;
        pinned.s = 2;
        const SurroundGains c = surroundGains(pinned, 6);
        // Runs over all eight columns although the layout has six, so the two unused ones must
        // stay at 0 as well.
        for (int s = 0; s < 8; ++s)
            QCOMPARE(c.g[0][s] > 0, s == 2);
        // At the centre the sound spreads evenly; l feeds the LFE.
        SurroundPan centre;
        centre.y = 0;
        centre.l = 1;
        const SurroundGains e = surroundGains(centre, 8);
        // Columns 0 and 6 are L and Ls in 7.1, a front and a side speaker, and must be equally
        // loud.
        QCOMPARE(e.g[0][0], e.g[0][6]);
        QVERIFY(e.g[0][3] > 0.7f);
    }

    void wavHeaderSizes_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::newRow("stereo") << 2 << 4801;
        QTest::newRow("5.1") << 6 << 1000;
        QTest::newRow("empty") << 2 << 0;
    }
    // Writes in two parts, 2400 and 2401 frames for the stereo row, so the sizes must add up over
    // several writes. The empty row makes two writes of 0 frames that must still succeed and leave
    // a valid header.
    void wavHeaderSizes()
    {
        QFETCH(int, channels);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.wav");
        {
            WavWriter w;
            QVERIFY(w.open(path, channels, 48000));
            std::vector<float> v(size_t(frames) * size_t(channels), 0.25f);
            QVERIFY(w.write(v.data(), frames / 2));
            QVERIFY(w.write(v.data(), frames - frames / 2));
            QVERIFY(w.close());
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        // More than two channels use the extensible format block, 24 bytes longer than the plain
        // one. The data tag and its size are the last 8 bytes of either header.
        const int header = channels > 2 ? 68 : 44;
        QCOMPARE(b.size(), header + frames * channels * 2);
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 4), quint32(b.size() - 8));
        QCOMPARE(b.mid(header - 8, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + header - 4), quint32(frames * channels * 2));
        QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 22), quint16(channels));
        // 0.25 of the 16-bit full scale of 32768 is 8192.
        if (frames > 0)
            QCOMPARE(qFromLittleEndian<qint16>(b.constData() + header), qint16(8192));
    }

    // Hours of a surround track pass 4 GiB: the sizes then stop at the
    // largest whole frame that fits instead of wrapping round.
    void wavHeaderPastFourGigabytes_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("headerBytes");
        QTest::newRow("stereo") << 2 << 44;
        QTest::newRow("7.1") << 8 << 68;
    }
    void wavHeaderPastFourGigabytes()
    {
        QFETCH(int, channels);
        QFETCH(int, headerBytes);
        // Goes 1000 frames past 4 GiB of samples. In stereo that is 4000 bytes too many, so a
        // wrapped size would read 4000. Only the header is built, so no huge file is needed.
        const qint64 frames = 0x100000000LL / (channels * 2) + 1000;
        const QByteArray h = wavHeader(channels, 48000, frames);
        QCOMPARE(h.size(), headerBytes);
        const quint32 riff = qFromLittleEndian<quint32>(h.constData() + 4);
        const quint32 data = qFromLittleEndian<quint32>(h.constData() + headerBytes - 4);
        QCOMPARE(qint64(riff), qint64(data) + headerBytes - 8);
        QCOMPARE(data % quint32(channels * 2), 0u);
        // Keeps the limit from being set needlessly low. In stereo the RIFF size is data plus 36,
        // so the largest whole-frame data size is 4294967256, and the check asks for more than
        // 4294967247.
        QVERIFY(qint64(data) > 0xFFFFFFFFLL - headerBytes - channels * 2);
    }
};

QTEST_GUILESS_MAIN(TestAudioFxSettings)
#include "tst_audiofxsettings.moc"
