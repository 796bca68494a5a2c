/*
 * Checks the table of sound effect parameters and the functions that turn AudioFxSettings into
 * JSON and back. The table drives most of the tests: each row has a key, limits, a default and a
 * get and set pair, so a loop over the rows reaches the settings without naming them. The on
 * switch is no row of the table and is handled apart throughout. Two written forms are compared:
 * the plain one, which gives an empty object for a neutral record, and the kept one, which also
 * stores settings that are switched off.
 */
#include "editor/model/audiofxsettings.h"

#include <QJsonDocument>
#include <QTest>

using namespace editor;

Q_DECLARE_METATYPE(QJsonObject)

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Finds a row by its key with a plain search. The pointer leads into the list soundFxParameters()
// returns by reference, so it stays good after the call. An unknown key gives null, and the
// callers use the result unchecked, so they must name keys that exist.
const SoundFxParameter *row(const char *key)
{
    for (const SoundFxParameter &p : soundFxParameters())
        if (qstrcmp(p.key, key) == 0)
            return &p;
    return nullptr;
}

} // namespace

class TstAudioFxSettings : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        const QList<SoundFxParameter> &t = soundFxParameters();
        QCOMPARE(t.size(), 42);
        // Two calls must return the same list object; the pointers handed out by row() depend on
        // it.
        QCOMPARE(&t, &soundFxParameters());
        QStringList keys;
        for (const SoundFxParameter &p : t)
            keys << QLatin1String(p.key);
        // The order is checked along with the names. reading() relies on it, since it lists
        // changed values in table order.
        QCOMPARE(keys.join(' '),
                 QStringLiteral("denoise deEss highPass gate expander expanderRatio low mid high g31 g63 g125 g250 "
                                "g500 g1k g2k g4k g8k g16k comp ratio makeup autoLevel limiter bandLow bandHigh "
                                "drive bits hold amount mod modRate modDepth delay feedback delayMix roomSize "
                                "roomMix trim pan mono syncDelay"));
        // Every row's default is the record's, and set/get reach one member.
        const AudioFxSettings d;
        for (const SoundFxParameter &p : t) {
            QCOMPARE(p.get(d), p.defaultValue);
            QVERIFY(p.min <= p.defaultValue && p.defaultValue <= p.max);
            // A fresh record for each row, so that a change left by an earlier row cannot hide in
            // the count below.
            AudioFxSettings s;
            p.set(s, p.max);
            QCOMPARE(p.get(s), p.max);
            int changed = 0;
            // Reads the whole table after one set: a setter wired to the wrong member, or to two,
            // shows as a wrong count.
            for (const SoundFxParameter &q : t)
                changed += q.get(s) != q.get(d);
            // A row whose maximum is its default changes nothing when set to the maximum, so none
            // is expected there.
            QCOMPARE(changed, p.max == p.defaultValue ? 0 : 1);
        }
        QCOMPARE(QString::fromUtf8(row("modRate")->unit), QStringLiteral(" \u00d70.1 Hz"));
        QCOMPARE(QLatin1String(row("expander")->group), QLatin1String("Dynamics"));
        QCOMPARE(QLatin1String(row("syncDelay")->group), QLatin1String("Output"));
        QCOMPARE(QLatin1String(row("gate")->unit), QLatin1String(" dB"));
        QCOMPARE(row("comp")->min, -40);
        QCOMPARE(row("modRate")->max, 20000);
        // A bool member stores whether the value is non-zero; set does not clamp.
        AudioFxSettings s;
        row("limiter")->set(s, 7);
        QVERIFY(s.limiter);
        row("gate")->set(s, -500);
        QCOMPARE(s.gate, -500);
    }

    void neutral()
    {
        AudioFxSettings s;
        QVERIFY(s.isNeutral());
        // The sync delay and mono do not make a record count as changed while it is off, but a
        // trim of 1 does.
        s.syncDelay = 200;
        s.mono = 1;
        QVERIFY(s.isNeutral());
        s.trim = 1;
        QVERIFY(!s.isNeutral());
        QVERIFY(soundFxOn().on);
        AudioFxSettings on = soundFxOn();
        on.on = false;
        // Turning the switch off again gives the default record, which shows that soundFxOn()
        // differs from it in nothing else.
        QCOMPARE(on, AudioFxSettings());
    }

    void reading_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("expected"); // "member=value" pairs that differ from the defaults
        QTest::newRow("empty") << QJsonObject() << QString();
        // The ratio comes down to 20 and modRate goes up to 1. The gate is missing from the
        // expected text because -100 is limited to a value that is also its default.
        QTest::newRow("clamped") << json(R"({"on":true,"gate":-100,"ratio":50,"modRate":0})")
                                 << "on ratio=20 modRate=1";
        // A fraction is not rounded: comp keeps its default as if the key were absent.
        QTest::newRow("fraction") << json(R"({"on":true,"comp":-12.5})") << "on";
        QTest::newRow("no on") << json(R"({"highPass":1})") << "highPass=1";
        // The switch needs a real boolean, so 1 leaves it off. The next row is the reverse:
        // switches in the table are numbers, and true is ignored for them.
        QTest::newRow("on as number") << json(R"({"on":1,"trim":4})") << "trim=4";
        QTest::newRow("switch as boolean") << json(R"({"on":true,"highPass":true,"limiter":true})") << "on";
        // A number far too large, like 1e12, is ignored, while -1000 is limited to -100. Text in
        // place of a number is ignored as well.
        QTest::newRow("text and huge") << json(R"({"on":true,"hold":"x","delay":1e12,"pan":-1000})") << "on pan=-100";
        QTest::newRow("unknown ignored") << json(R"({"on":true,"duck":9,"voice":3})") << "on";
        QTest::newRow("expander") << json(R"({"on":true,"expander":-45,"expanderRatio":4})")
                                  << "on expander=-45 expanderRatio=4";
    }

    void reading()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, expected);
        const AudioFxSettings s = readAudioFxSettings(object);
        QStringList got;
        if (s.on)
            got << "on";
        // Lists just the rows that moved from their default, in table order, so an expected text
        // must name its members in that order.
        for (const SoundFxParameter &p : soundFxParameters())
            if (p.get(s) != p.defaultValue)
                got << QStringLiteral("%1=%2").arg(QLatin1String(p.key)).arg(p.get(s));
        QCOMPARE(got.join(' '), expected);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("neutral") << "" << QByteArray("{}");
        // A record that is off but not neutral is written with "on" as false, so the trim is not
        // lost.
        QTest::newRow("trim only") << "trim=3" << QByteArray(R"({"on":false,"trim":3})");
        QTest::newRow("on only") << "on" << QByteArray(R"({"on":true})");
        QTest::newRow("sync delay off") << "syncDelay=200" << QByteArray("{}");
        // The expected keys stand in alphabetical order, the order in which QJsonObject writes
        // them, not in table order.
        QTest::newRow("switches as numbers")
            << "on highPass=1 limiter=1" << QByteArray(R"({"highPass":1,"limiter":1,"on":true})");
        QTest::newRow("limits") << "on g1k=-12 bandHigh=20000 delay=2000"
                                << QByteArray(R"({"bandHigh":20000,"delay":2000,"g1k":-12,"on":true})");
    }

    void writing()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, expected);
        AudioFxSettings s;
        for (const QString &word : change.split(' ', Qt::SkipEmptyParts)) {
            if (word == "on") {
                s.on = true;
                continue;
            }
            // Each remaining word has to be key=value with a key from the table, since the row is
            // used without a check.
            const QStringList kv = word.split('=');
            row(kv[0].toLatin1().constData())->set(s, kv[1].toInt());
        }
        QCOMPARE(QJsonDocument(writeAudioFxSettings(s)).toJson(QJsonDocument::Compact), expected);
    }

    void roundTrip()
    {
        // Every value at its maximum or one below, switched on: nothing lost.
        AudioFxSettings all = soundFxOn();
        int i = 0;
        // Rows with a maximum above 1 get the maximum and one below it by turns: the first such
        // row its maximum, the second its maximum less 1. Switches, with a maximum of 1, stay at
        // 1. The mixed values would expose two rows that trade places.
        for (const SoundFxParameter &p : soundFxParameters())
            p.set(all, p.max - (p.max > 1 ? i++ % 2 : 0));
        QCOMPARE(readAudioFxSettings(writeAudioFxSettings(all)), all);
        AudioFxSettings lows = soundFxOn();
        for (const SoundFxParameter &p : soundFxParameters())
            p.set(lows, p.min);
        QCOMPARE(readAudioFxSettings(writeAudioFxSettings(lows)), lows);
        // A neutral record reads back as the default one.
        AudioFxSettings off;
        // The gate has moved, but with the switch off the record still counts as neutral. The
        // plain form writes nothing, so the -30 is gone after reading.
        off.gate = -30;
        QCOMPARE(readAudioFxSettings(writeAudioFxSettings(off)), AudioFxSettings());
    }

    void keptForm()
    {
        // What a project stores: settings kept with the switch off survive.
        AudioFxSettings s;
        // The kept form is empty as well when nothing differs from the defaults.
        QVERIFY(writeKeptAudioFxSettings(s).isEmpty());
        s.syncDelay = 200;
        s.mono = 1;
        const QJsonObject o = writeKeptAudioFxSettings(s);
        // The fallback is true, so a missing "on" fails here: the key has to be written as false.
        QCOMPARE(o.value("on").toBool(true), false);
        QCOMPARE(o.value("syncDelay").toInt(), 200);
        QCOMPARE(readAudioFxSettings(o), s);
        // On with default values needs the switch alone.
        QCOMPARE(writeKeptAudioFxSettings(soundFxOn()), QJsonObject({{"on", true}}));
    }
};

QTEST_GUILESS_MAIN(TstAudioFxSettings)
#include "tst_editoraudiofxsettings.moc"
