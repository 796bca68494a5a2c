/*
 * Checks the captions hub's state: its tracks, stored settings, lines, texts on air and speaker
 * names. Each test builds a hub over settings kept in memory and a clock it moves by hand, and a
 * second hub built from the first one's saved JSON plays the next start. New lines and track texts
 * change what the tracks show, the generation decides whether a late text may still replace a
 * newer one, and tick() clears the texts once the hold is over. The overlay and the live state are
 * read from those same tracks.
 */
#include "studio/captions/captionhub.h"

#include "studio/audio/audiocapture.h"
#include "studio/model/studioclock.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tests/support/nosecretkey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testsupport::LogLines;
using testsupport::MemorySettings;

namespace {

// The settings entry under which the hub keeps everything as one JSON object.
const QString kKey = QStringLiteral("captions/settings");

// A hub over its own settings on a clock the test moves.
struct Hub
{
    // The stored values go in before the hub is made, because it reads them while it is
    // constructed. An empty object stores nothing, which gives the hub of a first start.
    explicit Hub(const QJsonObject &stored = {}, AudioCapture *audio = nullptr)
    {
        if (!stored.isEmpty())
            settings.values.insert(kKey, QJsonDocument(stored).toJson(QJsonDocument::Compact));
        hub = std::make_unique<CaptionHub>(&settings, audio);
        hub->setClock(clock);
    }
    // Reads the store, not the hub, so it shows only what was really saved; before any save it is
    // an empty object.
    QJsonObject saved() const { return QJsonDocument::fromJson(settings.values.value(kKey).toByteArray()).object(); }
    void advance(qint64 ms) { clock->advance(ms); }
    CaptionHub *operator->() { return hub.get(); }

    MemorySettings settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    // Declared last so that it is destroyed first, while the settings it points to still exist.
    std::unique_ptr<CaptionHub> hub;
};

// Track 0 is stored with translate set on purpose: the hub must read it as false, since that track
// carries the spoken lines.
QJsonObject threeTracks()
{
    return {{"tracks",
             QJsonArray{QJsonObject{{"language", "English"}, {"code", "en"}, {"translate", true}},
                        QJsonObject{{"language", "Español"}, {"code", "es"}},
                        QJsonObject{{"language", "Français"}, {"code", "fr"}}}}};
}

} // namespace

class TestCaptionHub : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        qApp->setProperty("uiLanguage", QStringLiteral("hy"));
        Hub h;
        // The language is needed only while the hub is constructed. Removing it at once keeps it
        // from reaching the tests that follow.
        qApp->setProperty("uiLanguage", QVariant());
        QCOMPARE(h->tracks().size(), 2);
        QCOMPARE(h->tracks().at(0).name, QStringLiteral("Հայերեն"));
        QCOMPARE(h->tracks().at(0).code, QStringLiteral("hy"));
        QVERIFY(!h->tracks().at(0).translate);
        QCOMPARE(h->tracks().at(1).name, QStringLiteral("English"));
        QCOMPARE(h->tracks().at(1).code, QStringLiteral("en"));
        QVERIFY(h->tracks().at(1).translate);
        QCOMPARE(h->hold(), 6);
        QCOMPARE(h->air(), 0);
        // -1 stands for no second track on air.
        QCOMPARE(h->air2(), -1);
        QCOMPARE(h->settings().chunk, 5);
        QCOMPARE(h->settings().model, QStringLiteral("whisper-1"));
        QVERIFY(h->settings().address.endsWith(QStringLiteral("/v1/audio/transcriptions")));
        QVERIFY(h->settings().identify);
        QVERIFY(h->settings().recordLanguages);
        QCOMPARE(h->style(), SubtitleLook());
        QVERIFY(!h.settings.values.contains(kKey)); // not written until a save
    }

    void defaultTracksSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QVariant>("interface");
        QTest::addColumn<QStringList>("codes");
        // The first track speaks the interface language and the second is English, unless English
        // is already the first; then the second is Armenian.
        QTest::newRow("Armenian") << QVariant(QStringLiteral("hy")) << QStringList{"hy", "en"};
        QTest::newRow("Russian") << QVariant(QStringLiteral("ru")) << QStringList{"ru", "en"};
        QTest::newRow("English") << QVariant(QStringLiteral("en")) << QStringList{"en", "hy"};
        // The studio publishes no language when it runs in English.
        QTest::newRow("none") << QVariant() << QStringList{"en", "hy"};
    }

    void defaultTracksSpeakTheInterfaceLanguage()
    {
        QFETCH(QVariant, interface);
        QFETCH(QStringList, codes);
        qApp->setProperty("uiLanguage", interface);
        Hub h;
        qApp->setProperty("uiLanguage", QVariant());
        QStringList seen;
        for (const CaptionTrack &t : h->tracks())
            seen << t.code;
        QCOMPARE(seen, codes);
        QVERIFY(!h->tracks().at(0).translate);
        QVERIFY(h->tracks().at(1).translate);
        // A stored list is the studio's own, whatever the interface says.
        qApp->setProperty("uiLanguage", interface);
        // With the interface in Russian, for example, the stored list must still begin with
        // English and keep its three tracks.
        Hub stored(threeTracks());
        qApp->setProperty("uiLanguage", QVariant());
        QCOMPARE(stored->tracks().at(0).code, QStringLiteral("en"));
        QCOMPARE(stored->tracks().size(), 3);
    }

    void clamps_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("air");
        QTest::addColumn<int>("air2");
        // The same object serves both rows, each replacing only the values it tests. A chunk is
        // kept within 2 to 15, so 0 becomes 2 and 40 becomes 15. With three tracks, index 5 is too
        // high: the first air track falls back to 0 and the second to -1.
        QJsonObject o = threeTracks();
        o.insert("asr", QJsonObject{{"chunk", 0}});
        o.insert("air", 5);
        o.insert("air2", 5);
        QTest::newRow("low chunk, air beyond") << o << 2 << 0 << -1;
        o.insert("asr", QJsonObject{{"chunk", 40}});
        o.insert("air", 2);
        o.insert("air2", -3);
        QTest::newRow("high chunk, negative air2 stays") << o << 15 << 2 << -3;
    }
    void clamps()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(int, chunk);
        QFETCH(int, air);
        QFETCH(int, air2);
        Hub h(stored);
        QCOMPARE(h->settings().chunk, chunk);
        QCOMPARE(h->air(), air);
        QCOMPARE(h->air2(), air2);
        QVERIFY(!h->tracks().at(0).translate); // stored true, read false
        QVERIFY(h->tracks().at(1).translate);
        QCOMPARE(h->tracks().at(2).code, QStringLiteral("fr"));
    }

    void roundTripAndProtectedValues()
    {
        Hub h;
        // This is a reference into the hub, so the assignments change its settings directly but
        // are not stored yet.
        CaptionHub::Settings &s = h->editSettings();
        s.key = QStringLiteral("asr-secret");
        s.claudeKey = QStringLiteral("claude-secret");
        s.youTube = QStringLiteral("http://127.0.0.1/cc?key=stream-secret");
        s.speakers = {{"microphone", "Anna"}, {"input:2", "  "}, {"input:3", "Ben "}};
        s.busLanguages = {QStringLiteral("ru"), QString()};
        s.recordLanguages = false;
        // The call that saves: setHold() limits 99 to 60 and writes all settings, including the
        // ones edited above.
        h->setHold(99);
        const QByteArray raw = h.settings.values.value(kKey).toByteArray();
        // The two keys and the YouTube address, which carries a key as well, must not stand in the
        // store in readable form.
        QVERIFY(!raw.contains("secret"));
        const QJsonObject saved = h.saved();
        QCOMPARE(saved.value("hold").toInt(), 60);
        QCOMPARE(saved.value("speakers").toObject(),
                 (QJsonObject{{"microphone", "Anna"}, {"input:3", "Ben "}})); // blanks left out, names as stored
        // A blank language stays in the list, because its place says which bus it belongs to.
        // Speakers are stored by source name, so blank ones can be dropped.
        QCOMPARE(saved.value("busLanguages").toArray(), (QJsonArray{"ru", ""}));
        Hub again(saved);
        QCOMPARE(again->settings().key, QStringLiteral("asr-secret"));
        QCOMPARE(again->settings().claudeKey, QStringLiteral("claude-secret"));
        QCOMPARE(again->settings().youTube, QStringLiteral("http://127.0.0.1/cc?key=stream-secret"));
        QVERIFY(!again->settings().recordLanguages);
        QCOMPARE(again->hold(), 60);
        // A value an older version stored in clear reads as itself.
        Hub older(QJsonObject{{"claudeKey", "plain-key"}, {"asr", QJsonObject{{"key", "k1"}}}});
        QCOMPARE(older->settings().claudeKey, QStringLiteral("plain-key"));
        QCOMPARE(older->settings().key, QStringLiteral("k1"));
    }

    void keysThatCannotBeProtected_data()
    {
        QTest::addColumn<QString>("key");  // 1 the speech service, 2 translation, 3 YouTube
        QTest::addColumn<QString>("told"); // the log's name of the key
        QTest::newRow("speech service") << "1"
                                        << "speech service key";
        QTest::newRow("translation") << "2"
                                     << "translation key";
        QTest::newRow("YouTube") << "3"
                                 << "YouTube caption key";
    }
    void keysThatCannotBeProtected()
    {
        QFETCH(QString, key);
        QFETCH(QString, told);
        // Returns a reference, so the test can assign through it to whichever of the three keys
        // the row names.
        const auto field = [&key](CaptionHub::Settings &s) -> QString & {
            return key == "1" ? s.key : key == "2" ? s.claudeKey : s.youTube;
        };
        // Each key reports in a different status text, the one for the service it belongs to.
        const auto status = [&key](CaptionHub &h) {
            return key == "1" ? h.status() : key == "2" ? h.translationStatus() : h.youTubeStatus();
        };
        Hub h;
        // This save happens while keys can still be protected, so it is the stored state that must
        // survive.
        field(h->editSettings()) = QStringLiteral("old-secret");
        h->saveSettings();
        const QJsonObject before = h.saved();
        {
            // Keys cannot be protected while this object lives. The scope ends before the next hub
            // is made, which must be able to read the old key again.
            testsupport::NoSecretKey noKey;
            QVERIFY(noKey.isValid());
            LogLines log(LogLines::Levels::Shown);
            log.taken(); // what was logged before the test
            field(h->editSettings()) = QStringLiteral("new-secret");
            // setHold() saves everything. The new hold must be stored although the key is refused,
            // so one failing value does not hold back the rest.
            h->setHold(9);
            // Refused: the key stored before stays, and the window's status and the event log say why.
            QJsonObject expected = before;
            expected.insert("hold", 9);
            QCOMPARE(h.saved(), expected);
            QVERIFY2(status(*h.hub).startsWith("Not stored, so it lasts only until the studio closes: ")
                         && status(*h.hub).contains(noKey.folder()),
                     qPrintable(status(*h.hub)));
            const QStringList lines = log.taken().filter("Captions: The ");
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(QStringLiteral("2 Captions: The %1 was not stored, the one stored "
                                                             "before is kept: ")
                                                  .arg(told)),
                     qPrintable(lines.first()));
            // The log may name the key but must not show its value.
            QVERIFY(!lines.first().contains("new-secret"));
        }
        // The next start has the key stored before.
        Hub again(h.saved());
        // The refused key lived only in the first hub, so a new one finds the old value.
        QCOMPARE(field(again->editSettings()), QStringLiteral("old-secret"));
    }

    void unreadableSettingsKeptAside()
    {
        // The log is watched before the hub exists, because the warning comes from its
        // constructor.
        LogLines log(LogLines::Levels::Shown);
        MemorySettings settings;
        // An array that is cut off, so it does not parse. The hub copies it to a second entry and
        // starts with the defaults; a later save then overwrites only the main entry.
        settings.values.insert(kKey, QByteArray("[1, 2"));
        CaptionHub hub(&settings, nullptr);
        QCOMPARE(settings.values.value(QStringLiteral("captions/settings-unreadable")).toByteArray(),
                 QByteArray("[1, 2"));
        const QStringList lines = log.taken();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("1 Captions: ")));
        hub.saveSettings();
        QVERIFY(QJsonDocument::fromJson(settings.values.value(kKey).toByteArray()).isObject());
        QCOMPARE(hub.tracks().size(), 2);
    }

    void addAndRemoveTracks()
    {
        Hub h(threeTracks());
        QSignalSpy lines(h.hub.get(), &CaptionHub::linesChanged);
        QSignalSpy air(h.hub.get(), &CaptionHub::airChanged);
        h->addLine(QStringLiteral("hello"));
        // A blank name is replaced by the code exactly as typed, spaces included, while the code
        // itself is trimmed and put in lower case.
        h->addTrack(QStringLiteral("  "), QStringLiteral(" DE "));
        QCOMPARE(h->tracks().size(), 4);
        QCOMPARE(h->tracks().at(3).name, QStringLiteral(" DE "));
        QCOMPARE(h->tracks().at(3).code, QStringLiteral("de"));
        // Lines that already exist get a slot for the new track, so each line has as many texts as
        // there are tracks.
        QCOMPARE(h->lines().at(0).texts.size(), 4);
        // Four more make eight, the most the hub takes; a ninth is ignored.
        for (int i = 0; i < 4; ++i)
            h->addTrack(QStringLiteral("X"), QStringLiteral("x"));
        QCOMPARE(h->tracks().size(), 8);
        h->addTrack(QStringLiteral("Ninth"), QStringLiteral("n"));
        QCOMPARE(h->tracks().size(), 8);
        QCOMPARE(h.saved().value("tracks").toArray().size(), 8);

        // Set up so that removing track 1 touches all three choices. The air track 2 moves down to
        // 1, the second air track was the removed one and becomes -1, and YouTube track 7 lies
        // beyond the seven left and becomes 0.
        h->setAir(2, 1);
        h->editSettings().youTubeTrack = 7;
        air.clear();
        h->removeTrack(0);
        // Track 0 holds the spoken lines and cannot be removed.
        QCOMPARE(h->tracks().size(), 8);
        h->removeTrack(1);
        QCOMPARE(h->air(), 1);
        QCOMPARE(h->air2(), -1);
        QCOMPARE(h->settings().youTubeTrack, 0);
        QCOMPARE(h->lines().at(0).texts.size(), 7);
        // Both air tracks changed, but one removal signals once.
        QCOMPARE(air.count(), 1);
        // Now the first air track is the one removed: it falls back to 0, not to -1, and the
        // second moves from 4 to 3.
        h->setAir(3, 4);
        h->removeTrack(3);
        QCOMPARE(h->air(), 0);
        QCOMPARE(h->air2(), 3);
        QVERIFY(lines.count() >= 8);
    }

    void setAirRules_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("air");
        QTest::addColumn<int>("air2");
        QTest::newRow("both") << 0 << 1 << 0 << 1;
        QTest::newRow("none and the second") << -1 << 1 << -1 << 1;
        // The default hub has two tracks, so both indexes are outside and become -1. This differs
        // from a stored air index that is too high, which is read as 0.
        QTest::newRow("outside") << 5 << 9 << -1 << -1;
        // A track cannot be on air twice; the second choice is dropped.
        QTest::newRow("same twice") << 1 << 1 << 1 << -1;
    }
    void setAirRules()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, air);
        QFETCH(int, air2);
        Hub h;
        QSignalSpy spy(h.hub.get(), &CaptionHub::airChanged);
        h->setAir(first, second);
        QCOMPARE(h->air(), air);
        QCOMPARE(h->air2(), air2);
        QCOMPARE(spy.count(), 1);
        // The choice is stored at once, without a separate save.
        QCOMPARE(h.saved().value("air").toInt(), air);
    }

    void lineTimes()
    {
        Hub h;
        h->addLine(QStringLiteral("  ten  chars "));
        // Outer spaces go and inner runs shrink to one, which leaves nine characters.
        QCOMPARE(h->lines().at(0).texts.at(0), QStringLiteral("ten chars"));
        // Nine characters at 70 ms would be 630 ms, so the floor of 1500 applies; the 30
        // characters below get 30 * 70 = 2100.
        QCOMPARE(h->lines().at(0).end - h->lines().at(0).start, 1500);
        h.advance(1000);
        h->addLine(QString(30, QLatin1Char('a')));
        QCOMPARE(h->lines().at(1).end - h->lines().at(1).start, 2100);
        QCOMPARE(h->lines().at(0).end, h->lines().at(1).start); // cut back to the new start
        // White space alone makes no line.
        h->addLine(QStringLiteral("   "));
        QCOMPARE(h->lines().size(), 2);
        h->addLine(QStringLiteral("hi"), QStringLiteral("Anna"));
        QCOMPARE(h->tracks().at(0).text, QStringLiteral("Anna: hi"));
        // The line keeps the bare text. The speaker's name is put in front only in the text on
        // air.
        QCOMPARE(h->lines().last().texts, (QStringList{"hi", ""}));
    }

    void manyLines()
    {
        Hub h;
        // Adds 20001 lines numbered from 0, one more than the limit, so the oldest, "0", is
        // dropped and "1" becomes the first.
        for (int i = 0; i < CaptionHub::kMaxLines + 1; ++i)
            h->addLine(QString::number(i));
        QCOMPARE(h->lines().size(), CaptionHub::kMaxLines);
        QCOMPARE(h->lines().first().texts.at(0), QStringLiteral("1"));
        QCOMPARE(h->lines().last().texts.at(0), QStringLiteral("20000"));
    }

    void trackLines()
    {
        Hub h;
        h->addLine(QStringLiteral("barev"));
        // The last line has no text for track 1 yet, so this fills it instead of starting a new
        // line.
        h->addTrackLine(1, QStringLiteral("  hello   there "));
        QCOMPARE(h->lines().last().texts.at(1), QStringLiteral("hello there"));
        QCOMPARE(h->tracks().at(1).text, QStringLiteral("hello there"));
        // That slot is now taken: the record keeps the first text, while the track on air shows
        // the newer one.
        h->addLineIn(1, QStringLiteral("second"));
        QCOMPARE(h->lines().last().texts.at(1), QStringLiteral("hello there")); // the first stays in the line
        QCOMPARE(h->tracks().at(1).text, QStringLiteral("second"));
        // Track 0 and an index beyond the tracks both act like a spoken line. Each adds a line of
        // its own, which makes three in all.
        h->addTrackLine(0, QStringLiteral("spoken"));
        h->addTrackLine(7, QStringLiteral("beyond"));
        QCOMPARE(h->lines().size(), 3);
        QCOMPARE(h->lines().last().texts.at(0), QStringLiteral("beyond"));
    }

    // A change under an older generation never replaces a newer text.
    void generations()
    {
        Hub h;
        QSignalSpy air(h.hub.get(), &CaptionHub::airChanged);
        // Puts both tracks on air, because the counts below include changes to track 1 as well.
        h->setAir(0, 1);
        air.clear();
        h->addLine(QStringLiteral("first"));
        const qint64 g = h->generation();
        h->setTrackText(1, QStringLiteral("new"), g);
        QCOMPARE(air.count(), 2);
        // Refused, because the track already has a text from generation g. The same generation is
        // accepted just below, so the last of equals wins.
        h->setTrackText(1, QStringLiteral("late"), g - 1);
        QCOMPARE(h->tracks().at(1).text, QStringLiteral("new"));
        h->setTrackText(1, QStringLiteral("equal"), g);
        QCOMPARE(h->tracks().at(1).text, QStringLiteral("equal"));
        h->addLine(QStringLiteral("second"));
        h->setTrackText(1, QStringLiteral("equal"), h->generation());
        // Two changes came before, the equal generation made the third and the new line the
        // fourth.
        QCOMPARE(air.count(), 4); // the same text changes nothing on air
        // The track takes the new generation even when its text stays the same; otherwise a late
        // text from an older one could still replace it.
        QCOMPARE(h->tracks().at(1).generation, h->generation());
        // A track that does not exist is ignored, however new the generation.
        h->setTrackText(9, QStringLiteral("x"), 99);
        h->clearAir();
        QVERIFY(h->tracks().at(0).text.isEmpty() && h->tracks().at(1).text.isEmpty());
    }

    void hold()
    {
        Hub h;
        h->addLine(QStringLiteral("shown"));
        // The default hold is 6 s, and a text goes only when more than that has passed: it stays
        // at 6000 ms and is gone at 6001.
        h.advance(6000);
        h->tick();
        QCOMPARE(h->tracks().at(0).text, QStringLiteral("shown"));
        h.advance(1);
        h->tick();
        QVERIFY(h->tracks().at(0).text.isEmpty());
        // A new text restarts the wait.
        h->addLine(QStringLiteral("again"));
        h.advance(5000);
        // A text on one track restarts the wait for all of them. Ten seconds after "again" only
        // five have passed since the translation, so both stay, and 1001 ms later both go
        // together.
        h->setTrackText(1, QStringLiteral("translation"), h->generation());
        h.advance(5000);
        h->tick();
        QCOMPARE(h->tracks().at(0).text, QStringLiteral("again"));
        h.advance(1001);
        h->tick();
        QVERIFY(h->tracks().at(0).text.isEmpty());
        QVERIFY(h->tracks().at(1).text.isEmpty());
        // Hold 0 keeps it.
        h->setHold(0);
        h->addLine(QStringLiteral("kept"));
        h.advance(100000);
        h->tick();
        QCOMPARE(h->tracks().at(0).text, QStringLiteral("kept"));
    }

    void speakers_data()
    {
        QTest::addColumn<QList<float>>("anna");
        QTest::addColumn<QList<float>>("ben");
        QTest::addColumn<QString>("speaker");
        QTest::newRow("louder wins") << QList<float>{0.2f, 0.3f} << QList<float>{0.1f, 0.1f} << "Anna";
        // Levels are added up over the calls: Ben's 0.2 + 0.2 beats Anna's single 0.3.
        QTest::newRow("sums count") << QList<float>{0.3f} << QList<float>{0.2f, 0.2f} << "Ben";
        // The sum has to be above 0.05; reaching it is not enough to name a speaker.
        QTest::newRow("0.05 is none") << QList<float>{0.04f, 0.01f} << QList<float>{} << "";
        QTest::newRow("just above 0.05") << QList<float>{0.0501f} << QList<float>{} << "Anna";
        QTest::newRow("blank name never wins") << QList<float>{0.1f} << QList<float>{0.9f} << "Anna";
    }
    void speakers()
    {
        QFETCH(QList<float>, anna);
        QFETCH(QList<float>, ben);
        QFETCH(QString, speaker);
        AudioCapture audio;
        // The recognition address is on this machine, so starting needs no outside service.
        Hub h(QJsonObject{{"asr", QJsonObject{{"address", "http://127.0.0.1:9/"}}}}, &audio);
        // The spaces around the name are there to be trimmed in the answer. The row's own name
        // decides whether the second source gets a blank name, which must not win even when it is
        // loudest.
        h->editSettings().speakers = {{"microphone", " Anna "},
                                      {"input:1",
                                       QString(QTest::currentDataTag()) == "blank name never wins"
                                           ? QStringLiteral("  ")
                                           : QStringLiteral("Ben")}};
        // Levels count only while recognition runs.
        h->takeLevels({{"microphone", 1.0f}});
        QVERIFY(h->currentSpeaker().isEmpty());
        h->start();
        QVERIFY(h->isRunning());
        CaptionHub &hub = *h.hub;
        // Runs to the end of the longer list; value() gives 0 where the shorter one has ended.
        // "input:9" is by far the loudest but has no name, so it must not count.
        for (int i = 0; i < std::max(anna.size(), ben.size()); ++i)
            hub.takeLevels({{"microphone", anna.value(i)}, {"input:1", ben.value(i)}, {"input:9", 5.0f}});
        QCOMPARE(hub.currentSpeaker(), speaker);
        // Asking for the speaker also clears the sums, so the next chunk starts from nothing.
        QVERIFY(hub.currentSpeaker().isEmpty()); // emptied
    }

    void overlayAndLiveState()
    {
        Hub h(threeTracks());
        QCOMPARE(h->overlaySource().id, -70);
        QVERIFY(!h->overlaySource().visible);
        // The speaker entry appears only after a line with a name.
        QVERIFY(!h->liveState().contains("speaker"));
        h->setAir(0, 1);
        h->addLine(QStringLiteral("hello"), QStringLiteral("Anna"));
        h->addTrackLine(1, QStringLiteral("hola"));
        Source s = h->overlaySource();
        QCOMPARE(s.kind, int(SourceKind::Subtitles));
        // The texts of both air tracks are joined by a line break, the first air track on top.
        QCOMPARE(s.text, QStringLiteral("Anna: hello\nhola"));
        QVERIFY(s.visible);
        QCOMPARE(s.rect, QRectF(0, 0, 1, 1));
        // The look's key travels in the path, so a new look changes the source even when the text
        // stays the same.
        QCOMPARE(s.path, h->style().key());
        h->setAir(0, -1);
        QCOMPARE(h->overlaySource().text, QStringLiteral("Anna: hello"));
        SubtitleLook look;
        look.design = 3;
        h->setStyle(look);
        QCOMPARE(h->overlaySource().path, look.key());
        // The live state lists all tracks by name, on air or not: "hola" is there although track 1
        // was taken off air, and a silent track has an empty text.
        QCOMPARE(h->liveState(),
                 (QJsonObject{{"English", "Anna: hello"}, {"Español", "hola"}, {"Français", ""}, {"speaker", "Anna"}}));
        // Two tracks now share a name, and an object holds one value for a name, so the later
        // track's text is the one that shows.
        h->addTrack(QStringLiteral("Español"), QStringLiteral("es2"));
        h->addTrackLine(3, QStringLiteral("later"));
        QCOMPARE(h->captionsJson().value("Español").toString(), QStringLiteral("later"));
        h->clearAir();
        // With no text left the overlay hides itself, although a track is still chosen for air.
        QVERIFY(!h->overlaySource().visible);
    }
};

QTEST_GUILESS_MAIN(TestCaptionHub)
#include "tst_captionhub.moc"
