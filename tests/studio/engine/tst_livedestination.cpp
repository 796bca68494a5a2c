/*
 * Checks how stream destinations and broadcast settings are put into words, turned into JSON and
 * kept in the database with their keys protected. The storing tests save and load on a new
 * database each, so settings do not carry over, but they share one temporary folder, one secret
 * key file and the event log. The secret store has to be pointed at that folder before a first key
 * is protected. Some tests replace or block the key file, to show that a key is then read as empty
 * or left as stored, and not written in clear.
 */
#include "studio/engine/livedestination.h"
#include "studio/app/eventlog.h"

#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "tests/support/nosecretkey.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QTest>

// Lets a quality be a column of the data tables.
Q_DECLARE_METATYPE(StreamQuality)

class TstLiveDestination : public QObject
{
    Q_OBJECT
private:
    // Holds the databases and the secret key file for the whole run, so a test that changes the
    // key file has to put it back or leave a usable one.
    testsupport::TempDataDir m_dir;
    int m_dbCount = 0;

    // Counted up before use, so the folders are db1, db2 and so on, and no test opens the database
    // of another.
    QString freshFolder() { return m_dir.subdir(QStringLiteral("db%1").arg(++m_dbCount)); }

private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase before the other tests, so the secret store finds this path
        // when it first needs a key and the user's own key file is left alone.
        qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir.filePath("secret.key")));
    }

    void pictureSizes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080") << 1080 << false << QSize(1920, 1080);
        QTest::newRow("720") << 720 << false << QSize(1280, 720);
        // 480 * 16 / 9 is 853.3, and the width goes down to the even 852; in the same way 240
        // gives 426 from 426.7.
        QTest::newRow("480 even") << 480 << false << QSize(852, 480);
        QTest::newRow("360") << 360 << false << QSize(640, 360);
        QTest::newRow("240") << 240 << false << QSize(426, 240);
        QTest::newRow("1440") << 1440 << false << QSize(2560, 1440);
        QTest::newRow("2880") << 2880 << false << QSize(5120, 2880);
        QTest::newRow("3240") << 3240 << false << QSize(5760, 3240);
        // In a vertical picture the height is the long side, so the width is 9 / 16 of it: 1920
        // gives 1080.
        QTest::newRow("v1920") << 1920 << true << QSize(1080, 1920);
        QTest::newRow("v1280") << 1280 << true << QSize(720, 1280);
        QTest::newRow("v2560") << 2560 << true << QSize(1440, 2560);
        QTest::newRow("v3840") << 3840 << true << QSize(2160, 3840);
    }
    void pictureSizes()
    {
        QFETCH(int, height);
        QFETCH(bool, vertical);
        QFETCH(QSize, size);
        QCOMPARE(pictureSize({height, vertical, 30, 6000, 128}), size);
    }

    // A level picture is named by its height, a vertical one by width and height. Rates from 1000
    // kbps up are told in Mbps with a decimal only where needed, so 2500 gives 2.5 and 6000 gives
    // 6, while 300 stays in kbps.
    void qualityTexts_data()
    {
        QTest::addColumn<StreamQuality>("quality");
        QTest::addColumn<QString>("text");
        QTest::newRow("1080") << StreamQuality{1080, false, 30, 6000, 128} << "1080p 30 fps, 6 Mbps, AAC 128 kbps";
        QTest::newRow("4k") << StreamQuality{2160, false, 60, 45000, 192} << "2160p (4K) 60 fps, 45 Mbps, AAC 192 kbps";
        QTest::newRow("v720") << StreamQuality{1280, true, 30, 2500, 128} << "720x1280 30 fps, 2.5 Mbps, AAC 128 kbps";
        QTest::newRow("v4k") << StreamQuality{3840, true, 30, 20000, 192} << "2160x3840 (4K) 30 fps, 20 Mbps, AAC 192 kbps";
        QTest::newRow("240") << StreamQuality{240, false, 30, 300, 96} << "240p 30 fps, 300 kbps, AAC 96 kbps";
        QTest::newRow("5k") << StreamQuality{2880, false, 30, 40000, 192} << "2880p (5K) 30 fps, 40 Mbps, AAC 192 kbps";
        QTest::newRow("6k") << StreamQuality{3240, false, 60, 100000, 320} << "3240p (6K) 60 fps, 100 Mbps, AAC 320 kbps";
        QTest::newRow("13M") << StreamQuality{1440, false, 30, 13000, 160} << "1440p 30 fps, 13 Mbps, AAC 160 kbps";
    }
    void qualityTexts()
    {
        QFETCH(StreamQuality, quality);
        QFETCH(QString, text);
        QCOMPARE(qualityText(quality), text);
    }

    void presetTables()
    {
        // The sizes and some positions are pinned, because entries are looked up by index: one put
        // in the middle would shift those behind it and fail here.
        QCOMPARE(int(platformPresets.size()), 31);
        QCOMPARE(int(qualityPresets.size()), 56);
        QCOMPARE(qualityPresetLabel(29), QString("YouTube 1080p 30 fps, 8 Mbps, AAC 192 kbps"));
        QCOMPARE(qualityPresetLabel(48), QString("Vertical 720x1280 30 fps, 2.5 Mbps, AAC 128 kbps"));
        // This label is the bare quality text, while those of 29 and 48 carry a word in front.
        QCOMPARE(qualityPresetLabel(12), qualityText({1080, false, 30, 6000, 128}));
        // Two entries may hold the same quality, so a quality alone does not tell which entry was
        // picked.
        QVERIFY(qualityPresets[12].quality == qualityPresets[38].quality);
        // A number outside the table is taken as a custom server, which has no fixed address.
        QCOMPARE(platformDisplayName(99), QString("Custom server"));
        QCOMPARE(platformPreset(99).fixedServer, nullptr);
        QCOMPARE(platformDisplayName(4), QString("Kick"));
        LiveDestination yt;
        yt.platform = 0;
        // A platform with a fixed server wins over the address typed in.
        yt.url = "rtmp://ignored";
        QVERIFY(effectiveServer(yt).startsWith("rtmps://"));
        QVERIFY(effectiveServer(yt).endsWith("/live2"));
        QVERIFY(QString(platformPreset(2).fixedServer).endsWith(":443/rtmp"));
    }

    void jsonRoundTrip()
    {
        LiveDestination d;
        d.enabled = true;
        d.platform = 4;
        d.url = "rtmps://fa723fc1b171.global-contribute.live-video.net/app";
        d.key = "sk_live_ключ";
        d.setQuality({1920, true, 60, 8000, 128});
        d.backup = "rtmp://backup/live";
        d.fx = 30;
        d.fy = 70;
        d.fz = 150;
        d.fc = true;
        // This is 2^53 + 1, which a double would round to 9007199254740992. The number is
        // therefore written as text, as the check on the JSON value below shows.
        d.fg = 9007199254740993LL; // beyond a double's exact range
        d.su = true;
        const QJsonObject o = destinationToJson(d);
        // A field added to the JSON has to be counted here, a reminder to read it back as well.
        QCOMPARE(o.size(), 16);
        QCOMPARE(o.value("fg").toString(), QString("9007199254740993"));
        // The comparison covers the key too, with its letters outside ASCII: this JSON holds it in
        // clear, and protecting it is left to the saving.
        QVERIFY(destinationFromJson(o) == d);
        QVERIFY(d.ownPicture());
        QVERIFY(!LiveDestination().ownPicture());
    }

    void readerDefaults()
    {
        // Values of the wrong type are not converted: the text "3" does not become platform 3, nor
        // 1 a true. Like missing fields they take their defaults, and a text that is no number
        // gives 0.
        const LiveDestination d = destinationFromJson(
            QJsonObject{{"fg", "abc"}, {"enabled", 1}, {"platform", "3"}, {"url", 5}});
        QCOMPARE(d.fx, 50);
        QCOMPARE(d.fy, 50);
        QCOMPARE(d.fz, 100);
        QCOMPARE(d.fg, 0);
        QCOMPARE(d.enabled, false); // not a bool
        QCOMPARE(d.platform, 0);    // not a number
        QCOMPARE(d.url, QString());
    }

    void legacyCustomServer()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        // The older single address and key are written with no list of destinations beside them,
        // which is what makes the loading take them over.
        db.setSetting("output/url", "rtmp://my.server/live");
        db.setSetting("output/key", "old-clear-key");
        BroadcastSettings s;
        loadBroadcastSettings(db, s);
        QCOMPARE(s.destinations[0].enabled, true);
        // The old address becomes the first destination, switched on as a custom server. The
        // second is YouTube, switched off and without a key, and the third is untouched.
        QCOMPARE(s.destinations[0].platform, 1);
        QCOMPARE(s.destinations[0].url, QString("rtmp://my.server/live"));
        QCOMPARE(s.destinations[0].key, QString("old-clear-key"));
        QCOMPARE(s.destinations[1].enabled, false);
        QCOMPARE(s.destinations[1].platform, 0);
        QCOMPARE(s.destinations[1].key, QString());
        QVERIFY(s.destinations[2] == LiveDestination());
    }

    void legacyYoutube()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        // The capitals show that the host is recognised whatever its case.
        db.setSetting("output/url", "rtmp://a.rtmp.YouTube.com/live2");
        db.setSetting("output/key", "yt-key");
        BroadcastSettings s;
        loadBroadcastSettings(db, s);
        QCOMPARE(s.destinations[0].platform, 0);
        QCOMPARE(s.destinations[0].enabled, true);
        QCOMPARE(s.destinations[0].key, QString("yt-key"));
        // The two places are swapped against the custom case: YouTube comes first with the old
        // key, and the custom server second with neither address nor key.
        QCOMPARE(s.destinations[1].platform, 1);
        QCOMPARE(s.destinations[1].url, QString());
        QCOMPARE(s.destinations[1].key, QString());
    }

    void storedArrays_data()
    {
        // Settings have eight places: of ten stored entries the last two are dropped, and with
        // three the other five keep their defaults.
        QTest::addColumn<int>("entries");
        QTest::newRow("ten") << 10;
        QTest::newRow("three") << 3;
    }
    void storedArrays()
    {
        QFETCH(int, entries);
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        QJsonArray a;
        for (int i = 0; i < entries; ++i) {
            LiveDestination d;
            d.platform = 4;
            d.key = QStringLiteral("clear-%1").arg(i); // written in clear by older data
            a.append(destinationToJson(d));
        }
        db.setSetting("output/destinations", QJsonDocument(a).toJson(QJsonDocument::Compact));
        BroadcastSettings s;
        loadBroadcastSettings(db, s);
        for (int i = 0; i < 8; ++i) {
            if (i < entries) {
                QCOMPARE(s.destinations[size_t(i)].key, QStringLiteral("clear-%1").arg(i));
            } else {
                // Places beyond the stored list must equal a new destination, not a copy of an
                // earlier one.
                QVERIFY(s.destinations[size_t(i)] == LiveDestination());
            }
        }
        // The next save protects them.
        saveBroadcastSettings(db, s);
        const QByteArray stored = db.setting("output/destinations").toByteArray();
        QVERIFY(!stored.contains("clear-"));
        BroadcastSettings again;
        loadBroadcastSettings(db, again);
        // The keys come back the same although their stored form changed, so protecting them loses
        // nothing.
        QVERIFY(again.destinations == s.destinations);
    }

    void saveAndLoadEverything()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        BroadcastSettings s;
        s.destinations[0].enabled = true;
        s.destinations[0].key = "first-secret";
        s.destinations[5].platform = 17;
        s.destinations[5].key = "sixth-secret";
        s.encoder = "software";
        s.reconnect = false;
        s.adaptive = false;
        s.clockOnAir = true;
        s.clockCorner = 3;
        s.clockSeconds = true;
        s.clockDate = true;
        s.clockSize = 12;
        QJsonArray set;
        // A saved set holds its keys in clear in memory, just as the destinations do, so saving
        // has to protect both lists.
        for (const LiveDestination &d : s.destinations)
            set.append(destinationToJson(d));
        // The second set has no destinations, and it has to survive as an entry of its own.
        s.profiles = {{"Sunday", set}, {"Empty", {}}};
        saveBroadcastSettings(db, s);
        for (const char *key : {"output/destinations", "output/profiles"}) {
            const QByteArray stored = db.setting(key).toByteArray();
            // Both test keys end in this word, so one search finds either of them in clear.
            QVERIFY(!stored.contains("secret"));
            QVERIFY(!stored.contains('\n')); // compact
        }
        BroadcastSettings back;
        loadBroadcastSettings(db, back);
        QVERIFY(back.destinations == s.destinations);
        QCOMPARE(back.profiles.size(), 2);
        QCOMPARE(back.profiles[0].name, QString("Sunday"));
        // Loading gives the set back with its keys readable, equal to what was saved.
        QCOMPARE(back.profiles[0].destinations, set);
        QCOMPARE(back.encoder, QString("software"));
        QCOMPARE(back.reconnect, false);
        QCOMPARE(back.adaptive, false);
        QCOMPARE(back.clockCorner, 3);
        QCOMPARE(back.clockSize, 12);
        QVERIFY(back.clockOnAir && back.clockSeconds && back.clockDate);
    }

    void undecryptableKeyIsNoKey()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        BroadcastSettings s;
        s.destinations[0].key = "lost-key";
        saveBroadcastSettings(db, s);
        // The stored key stays in the database, but the secret it was protected with is gone.
        QFile::remove(platform::SecretStore::keyFilePath());
        // Protecting something creates a new key file, so the loading below meets a wrong key and
        // not a missing one.
        QVERIFY(!platform::SecretStore::protect("new").isEmpty()); // another key now
        // Qt Test fails the test if this warning does not come, so the loss has to be told and not
        // passed over.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not decrypt"));
        BroadcastSettings back;
        loadBroadcastSettings(db, back);
        QCOMPARE(back.destinations[0].key, QString());
    }

    void unprotectableKeysKeepWhatIsStored()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        BroadcastSettings s;
        s.destinations[0].key = "kept-key";
        QVERIFY(saveBroadcastSettings(db, s));
        // Taken after a good save, as the state that the failed one has to leave alone.
        const QByteArray before = db.setting("output/destinations").toByteArray();
        QFile keyFile(platform::SecretStore::keyFilePath());
        const QFileDevice::Permissions rights = keyFile.permissions();
        // A key file others may read is refused, so nothing can be protected.
        QVERIFY(keyFile.setPermissions(rights | QFileDevice::ReadOther));
        // Each call covers one warning and fails the test if it stays out, so the save below has
        // to give at least two.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("key file is not usable"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("key file is not usable"));
        s.destinations[0].key = "changed-key";
        s.destinations[1].key = "second-key";
        s.clockSize = 9;
        // Counted just before the save, since the log is shared by the whole run.
        const int entries = int(EventLog::instance()->eventEntries().size());
        QVERIFY(!saveBroadcastSettings(db, s));
        // Put back before the loading below, which needs the key file to read the kept key.
        QVERIFY(keyFile.setPermissions(rights));
        QCOMPARE(db.setting("output/destinations").toByteArray(), before);
        QVERIFY(!db.setting("output/destinations").toByteArray().contains("-key"));
        // Two keys could not be protected, but the user is told once.
        QCOMPARE(EventLog::instance()->eventEntries().size(), entries + 1);
        QCOMPARE(EventLog::instance()->eventEntries().last().level, LogLevel::Error);
        BroadcastSettings back;
        loadBroadcastSettings(db, back);
        QCOMPARE(back.destinations[0].key, QString("kept-key"));
        QCOMPARE(back.clockSize, 9); // the plain fields are still saved
    }

    void keysThatCannotBeProtectedSayWhy()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        BroadcastSettings s;
        s.destinations[0].key = "kept-key";
        // The saved set carries a key of its own, so the profiles need protecting as well as the
        // destinations.
        s.profiles = {DestinationSet{"Sunday", QJsonArray{QJsonObject{{"key", "set-key"}}}}};
        QVERIFY(saveBroadcastSettings(db, s));
        const QByteArray destinations = db.setting("output/destinations").toByteArray();
        const QByteArray profiles = db.setting("output/profiles").toByteArray();
        {
            // There is no usable key within this block only; after it the first key has to be
            // readable again.
            testsupport::NoSecretKey noKey;
            QVERIFY(noKey.isValid());
            s.destinations[0].key = "changed-key";
            QString why;
            QList<QPair<QString, QVariant>> values;
            QVERIFY(!broadcastSettingsValues(s, &values, &why));
            QVERIFY2(why.contains(noKey.folder()), qPrintable(why));
            // The call fails but still gives the other values. The two lists with keys must be
            // absent, not empty, or writing the values would wipe what is stored.
            for (const auto &v : values)
                QVERIFY(!v.first.startsWith("output/destinations") && !v.first.startsWith("output/profiles"));
            // Emptied so that the next check cannot pass on the reason left by the call before.
            why.clear();
            QVERIFY(!saveBroadcastSettings(db, s, &why));
            QVERIFY2(why.contains(noKey.folder()), qPrintable(why));
            const EventLog::Entry told = EventLog::instance()->eventEntries().last();
            QCOMPARE(told.level, LogLevel::Error);
            // The log gets the same reason that the caller gets, after a sentence on what was not
            // saved.
            QCOMPARE(told.text,
                     "The stream keys could not be protected, so the destinations and saved sets were "
                     "not saved: "
                         + why);
            QVERIFY(!told.text.contains("-key"));
        }
        // Both lists are still byte for byte those of the first save.
        QCOMPARE(db.setting("output/destinations").toByteArray(), destinations);
        QCOMPARE(db.setting("output/profiles").toByteArray(), profiles);
        BroadcastSettings back;
        loadBroadcastSettings(db, back);
        QCOMPARE(back.destinations[0].key, QString("kept-key"));
    }

    void defaults()
    {
        Database db;
        QVERIFY(db.open(freshFolder(), nullptr));
        BroadcastSettings s;
        // An odd value first, so that 1080 can only come from the loading: a setting that is not
        // stored gets its default and does not keep what the caller had.
        s.height = 1;
        loadBroadcastSettings(db, s);
        QCOMPARE(s.height, 1080);
        QCOMPARE(s.fps, 30);
        QCOMPARE(s.kbps, 6000);
        QCOMPARE(s.audioKbps, 160);
        QCOMPARE(s.adaptive, true);
        QCOMPARE(s.encoder, QString("auto"));
        QCOMPARE(s.clockCorner, 1);
        QCOMPARE(s.clockSize, 6);
        QCOMPARE(s.destinations[0].enabled, true); // no old address: YouTube switched on
        QCOMPARE(s.destinations[0].platform, 0);
    }
};

QTEST_GUILESS_MAIN(TstLiveDestination)
#include "tst_livedestination.moc"
