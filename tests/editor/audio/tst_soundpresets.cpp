/*
 * Checks the built-in sound presets: the list's order and numbering, lookup by id, and the effect
 * settings each preset carries. Selected presets are compared in full by turning their settings
 * into sorted "key=value" text, and the rest are held to limits for their group. Both ways go
 * through the soundFxParameters() table, which supplies each setting's key, getter, default and
 * range.
 */
#include "editor/audio/soundpresets.h"

#include <QSet>
#include <QTest>

using namespace editor;

namespace {

// Members other than `on` that differ from the defaults, as "key=value".
QString changes(const AudioFxSettings &s)
{
    QStringList out;
    for (const SoundFxParameter &p : soundFxParameters())
        if (p.get(s) != p.defaultValue)
            out << QStringLiteral("%1=%2").arg(QLatin1String(p.key)).arg(p.get(s));
    // Sorted so that the comparison does not depend on the order of the parameter table.
    out.sort();
    return out.join(' ');
}

// Brings the expected text into the form changes() gives. A bare word is a switch and gets "=1",
// so "limiter gate=-55" becomes "gate=-55 limiter=1".
QString sorted(const QString &text)
{
    QStringList words = text.split(' ', Qt::SkipEmptyParts);
    for (QString &w : words)
        if (!w.contains('='))
            w += "=1";
    words.sort();
    return words.join(' ');
}

} // namespace

class TstSoundPresets : public QObject
{
    Q_OBJECT

private slots:
    void list()
    {
        const QList<SoundPreset> &all = soundPresetList();
        QCOMPARE(all.size(), 207);
        // Compares addresses: repeated calls must return the same list, not a fresh copy.
        QCOMPARE(&all, &soundPresetList());
        QSet<QString> ids;
        QMap<QString, int> perGroup;
        QStringList order;
        for (const SoundPreset &p : all) {
            ids.insert(p.id);
            // An id has three parts: "snd.voice.1" gives the group "voice" and the number 1.
            const QString key = p.id.section('.', 1, 1);
            const int n = p.id.section('.', 2, 2).toInt();
            // A group not yet seen starts at 0 in the map, so its first preset must be 1. A gap, a
            // repeat or a swapped pair fails at the first wrong number.
            QCOMPARE(n, ++perGroup[key]); // numbers restart at 1 in every group
            // Notes a group only when it differs from the one before. A group split in two would
            // appear twice in the order and fail the comparison below.
            if (order.isEmpty() || order.last() != key)
                order << key;
            // Studio presets are exempt: they may leave the effects switched off.
            if (key != "studio")
                QVERIFY2(p.fx.on, qPrintable(p.id));
            QVERIFY(!p.title.isEmpty());
        }
        // The set drops duplicates, so an equal count proves that the ids are unique.
        QCOMPARE(ids.size(), 207);
        QCOMPARE(order.join(' '), QStringLiteral("voice clean dyn tone radio room echo mod lofi cine studio master"));
        QCOMPARE(perGroup.value("voice"), 24);
        QCOMPARE(perGroup.value("studio"), 37);
        QCOMPARE(perGroup.value("master"), 8);
        // Index 24 comes right after the 24 voice presets, at indices 0 to 23.
        QCOMPARE(all.at(24).id, QStringLiteral("snd.clean.1"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title"); // empty: none
        QTest::newRow("first voice") << "snd.voice.1"
                                     << "Natural voice";
        QTest::newRow("studio eq") << "snd.studio.32" << QStringLiteral("Graphic EQ \u00b7 Vocal Presence");
        QTest::newRow("studio first") << "snd.studio.1"
                                      << "Voice";
        QTest::newRow("studio last preset") << "snd.studio.31"
                                            << "Lo-Fi";
        QTest::newRow("loud master") << "snd.master.8"
                                     << "Loud master";
        // From here on the rows expect no preset: numbers just outside 1..24, an id in the wrong
        // case, and an empty id.
        QTest::newRow("zero") << "snd.voice.0"
                              << "";
        QTest::newRow("past the end") << "snd.voice.25"
                                      << "";
        QTest::newRow("case") << "SND.voice.1"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void lookup()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        const SoundPreset *p = findSoundPreset(id);
        if (title.isEmpty()) {
            QVERIFY(!p);
            return;
        }
        QVERIFY(p);
        QCOMPARE(p->title, title);
        // A second lookup must give the same pointer, not merely an equal preset.
        QCOMPARE(p, findSoundPreset(id));
    }

    // Each text is the complete list of differences, not a selection: a member it leaves out must
    // have its default value. "limiter" alone therefore means that nothing else was touched.
    void settings_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("members");
        QTest::newRow("natural voice") << "snd.voice.1"
                                       << "highPass limiter gate=-55 mid=1 high=2 comp=-20 ratio=2 makeup=3";
        // The compiler joins the two literals, so the space after makeup=10 is needed to keep it
        // apart from drive=10.
        QTest::newRow("movie trailer") << "snd.voice.14"
                                       << "highPass limiter gate=-45 low=8 mid=-1 high=3 comp=-28 ratio=6 makeup=10 "
                                          "drive=10 roomSize=40 roomMix=10";
        QTest::newRow("rumble cut") << "snd.clean.4"
                                    << "highPass g31=-12 g63=-8 g125=-2";
        QTest::newRow("dialogue expander") << "snd.clean.11"
                                           << "highPass expander=-38 expanderRatio=3";
        QTest::newRow("limiter only") << "snd.dyn.7"
                                      << "limiter";
        QTest::newRow("under water")
            << "snd.tone.20"
            << "limiter makeup=3 bandHigh=600 mod=1 modRate=5 modDepth=70 roomSize=60 roomMix=25";
        QTest::newRow("bad connection")
            << "snd.radio.7"
            << "limiter makeup=4 bandLow=300 bandHigh=3000 drive=20 bits=6 hold=3 mod=3 modRate=70 modDepth=40";
        QTest::newRow("cave") << "snd.room.12"
                              << "limiter bandHigh=5000 delay=240 feedback=30 delayMix=20 roomSize=92 roomMix=50";
        QTest::newRow("robot echo") << "snd.echo.12"
                                    << "limiter mod=4 modRate=600 modDepth=60 delay=120 feedback=60 delayMix=40";
        QTest::newRow("robot") << "snd.mod.9"
                               << "limiter mod=4 modRate=900 modDepth=100";
        QTest::newRow("destroyed") << "snd.lofi.16"
                                   << "limiter drive=100 bits=3 hold=10";
        QTest::newRow("ghost") << "snd.cine.7"
                               << "limiter bandLow=300 mod=2 modRate=2 modDepth=80 delay=500 feedback=40 delayMix=30 "
                                  "roomSize=95 roomMix=55";
        QTest::newRow("dialogue isolation") << "snd.master.1"
                                            << "highPass limiter denoise=75 deEss=25 gate=-48 low=-2 mid=2 high=1 "
                                               "comp=-22 makeup=4 bandLow=90 bandHigh=9000";
        QTest::newRow("music under voice") << "snd.master.4"
                                           << "g250=-1 g500=-3 g1k=-4 g2k=-3 g4k=-1";
        QTest::newRow("studio eq") << "snd.studio.32"
                                   << "g31=-6 g63=-4 g125=-2 g500=1 g1k=2 g2k=4 g4k=4 g8k=2";
    }

    void settings()
    {
        QFETCH(QString, id);
        QFETCH(QString, members);
        const SoundPreset *p = findSoundPreset(id);
        QVERIFY(p);
        // Checked on its own because changes() does not report this switch.
        QVERIFY(p->fx.on);
        QCOMPARE(changes(p->fx), sorted(members));
    }

    // A changed or added preset must stay within its group's limits here. Groups without a branch,
    // such as "clean" or "cine", get only the range check at the end of the loop, which applies to
    // all presets.
    void groupRanges()
    {
        // The patterns the groups keep, for the sounds not given one by one.
        for (const SoundPreset &p : soundPresetList()) {
            const QString key = p.id.section('.', 1, 1);
            const AudioFxSettings &s = p.fx;
            if (key == "voice") {
                QVERIFY2(s.highPass && s.limiter, qPrintable(p.id));
                QVERIFY2(s.gate >= -60 && s.gate <= -42 && s.comp >= -34 && s.comp <= -18, qPrintable(p.id));
                QVERIFY2(s.makeup >= 2 && s.makeup <= 12 && s.ratio >= 2 && s.ratio <= 6, qPrintable(p.id));
            } else if (key == "mod") {
                QVERIFY2(s.limiter && s.mod >= 1 && s.modDepth >= 35, qPrintable(p.id));
            } else if (key == "echo") {
                QVERIFY2(s.limiter && s.delay >= 28 && s.delay <= 800, qPrintable(p.id));
            } else if (key == "room") {
                QVERIFY2(s.limiter && s.roomSize >= 8 && s.roomMix >= 15, qPrintable(p.id));
            } else if (key == "master") {
                const int n = p.id.section('.', 2, 2).toInt();
                // Compares in both directions: master presets 4 and 7 must have the limiter off,
                // and the others must have it on. The settings row for "snd.master.4" agrees, as
                // it lists no limiter.
                QCOMPARE(s.limiter, n != 4 && n != 7);
            }
            // Every value lies in its row's range.
            for (const SoundFxParameter &row : soundFxParameters())
                QVERIFY2(row.get(s) >= row.min && row.get(s) <= row.max, qPrintable(p.id + row.key));
        }
    }
};

QTEST_GUILESS_MAIN(TstSoundPresets)
#include "tst_soundpresets.moc"
