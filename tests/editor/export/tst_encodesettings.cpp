// Export settings as JSON, and the one place that brings settings within
// what a codec and container can carry.
#include "editor/export/encodesettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace editor;

namespace {

// Malformed JSON parses to a null document whose object() is empty, so a slip in a test's text
// reads as plain defaults instead of failing here.
EncodeSettings read(const char *json)
{
    return EncodeSettings::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

// Settings pass through three functions with separate duties: fromJson() repairs single values,
// toJson() writes them as they stand, and normalise() weighs them against the codec and container.
class TestEncodeSettings : public QObject
{
    Q_OBJECT

private slots:
    // These are the values an object gets for members it leaves out, so changing a default changes
    // what a sparse object means. The size is (0, 0) and not the (-1, -1) of a default QSize, so
    // isValid() cannot tell that it was never set.
    void emptyObject()
    {
        const EncodeSettings s = read("{}");
        QVERIFY(s.path.isEmpty());
        QCOMPARE(s.size, QSize(0, 0));
        QCOMPARE(s.fps, 0);
        QCOMPARE(s.codec, QStringLiteral("h264"));
        QCOMPARE(s.rateMode, QStringLiteral("vbr"));
        QCOMPARE(s.quality, 70);
        QCOMPARE(s.videoKbps, 12000);
        QCOMPARE(s.audioCodec, QStringLiteral("aac"));
        QCOMPARE(s.audioKbps, 192);
        QCOMPARE(s.channels, 2);
        QCOMPARE(s.sampleRate, 48000);
        QCOMPARE(s.encoder, QStringLiteral("auto"));
        QCOMPARE(s.reframe, QStringLiteral("fit"));
        QVERIFY(s.hdr.isEmpty());
        QCOMPARE(s.hdrPeak, 1000);
        QVERIFY(s.webPage.isEmpty() && s.container.isEmpty() && s.metadata.isEmpty());
        QCOMPARE(s.watermarkPosition, 8);
        QCOMPARE(s.watermarkOpacity, 70);
        QCOMPARE(s.watermarkSize, 12);
    }

    void checks_data()
    {
        // The rows wrap their JSON in QByteArray because a bare literal would be stored as a
        // QString and not match this column's type.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // A whole number outside the range goes to the nearest end: 0 becomes 1 and 150 becomes
        // 100.
        QTest::newRow("quality 0") << QByteArray(R"({"quality":0})") << "quality"
                                   << "1";
        QTest::newRow("quality 150") << QByteArray(R"({"quality":150})") << "quality"
                                     << "100";
        // What is not a whole number that fits an int counts as missing, so 85.5, the text "85"
        // and 1e12 all give the default 70 and not a limit.
        QTest::newRow("quality 85.5") << QByteArray(R"({"quality":85.5})") << "quality"
                                      << "70";
        QTest::newRow("quality text") << QByteArray(R"({"quality":"85"})") << "quality"
                                      << "70";
        QTest::newRow("quality huge") << QByteArray(R"({"quality":1e12})") << "quality"
                                      << "70";
        // Sample rate and channel count must be among accepted values. Others are not moved to a
        // neighbour but reset to the default: 22050 gives 48000, and 4 channels give 2.
        QTest::newRow("rate 22050") << QByteArray(R"({"sampleRate":22050})") << "sampleRate"
                                    << "48000";
        QTest::newRow("rate 96000") << QByteArray(R"({"sampleRate":96000})") << "sampleRate"
                                    << "96000";
        QTest::newRow("channels 4") << QByteArray(R"({"channels":4})") << "channels"
                                    << "2";
        QTest::newRow("channels 6") << QByteArray(R"({"channels":6})") << "channels"
                                    << "6";
        QTest::newRow("channels 8") << QByteArray(R"({"channels":8})") << "channels"
                                    << "8";
        // The peak is clamped and not reset: 100 gives 203, while the default would be 1000.
        QTest::newRow("peak 100") << QByteArray(R"({"hdrPeak":100})") << "hdrPeak"
                                  << "203";
        QTest::newRow("peak 20000") << QByteArray(R"({"hdrPeak":20000})") << "hdrPeak"
                                    << "10000";
        // The page word matches by exact case, and an unmatched word leaves the field empty.
        QTest::newRow("page Player") << QByteArray(R"({"webPage":"Player"})") << "webPage"
                                     << "";
        QTest::newRow("page loop") << QByteArray(R"({"webPage":"loop"})") << "webPage"
                                   << "loop";
        // The three numbers are position, opacity and size. Opacity -5 rises to 0 and size 0 to 1;
        // position 12 gives 8, which is also the default.
        QTest::newRow("mark position") << QByteArray(R"({"watermark":{"position":12,"opacity":-5,"size":0}})")
                                       << "watermark"
                                       << "8 0 1";
        QTest::newRow("mark not object") << QByteArray(R"({"watermark":3})") << "watermark"
                                         << "8 70 12";
    }

    // Results are compared as text so that numbers, words and the three watermark values fit one
    // column. A field name without a branch of its own lands in the watermark case, so a new field
    // needs a branch here.
    void checks()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        const EncodeSettings s = EncodeSettings::fromJson(QJsonDocument::fromJson(json).object());
        QString got;
        if (field == QLatin1String("quality"))
            got = QString::number(s.quality);
        else if (field == QLatin1String("sampleRate"))
            got = QString::number(s.sampleRate);
        else if (field == QLatin1String("channels"))
            got = QString::number(s.channels);
        else if (field == QLatin1String("hdrPeak"))
            got = QString::number(s.hdrPeak);
        else if (field == QLatin1String("webPage"))
            got = s.webPage;
        else
            got = QStringLiteral("%1 %2 %3").arg(s.watermarkPosition).arg(s.watermarkOpacity).arg(s.watermarkSize);
        QTEST(got, "value");
    }

    void metadataMembers()
    {
        const EncodeSettings s = read(R"({"metadata":{"title":"Film","year":2024}})");
        QCOMPARE(s.metadata.size(), 2);
        QCOMPARE(s.metadata.value(QStringLiteral("title")), QStringLiteral("Film"));
        // value() gives empty text for a missing key too, so contains() is what proves that the
        // member was kept although its number reads as empty text.
        QVERIFY(s.metadata.contains(QStringLiteral("year")));
        QVERIFY(s.metadata.value(QStringLiteral("year")).isEmpty());
    }

    void writing()
    {
        const QJsonObject o = EncodeSettings().toJson();
        QCOMPARE(o.value("codec").toString(), QStringLiteral("h264"));
        // Members with nothing in them are left out. Metadata is the exception and is written as
        // an empty object.
        for (const char *absent : {"path", "container", "webPage", "watermark"})
            QVERIFY2(!o.contains(QLatin1String(absent)), absent);
        QVERIFY(o.value("metadata").isObject() && o.value("metadata").toObject().isEmpty());

        EncodeSettings hevc;
        // The flag outranks the codec field, which still holds its default h264 here. Reading back
        // puts "hevc" in the codec and leaves the flag off, so the choice then lives in one place.
        hevc.hevc = true;
        QCOMPARE(hevc.toJson().value("codec").toString(), QStringLiteral("hevc"));
        const EncodeSettings back = EncodeSettings::fromJson(hevc.toJson());
        QCOMPARE(back.codec, QStringLiteral("hevc"));
        QVERIFY(!back.hevc);

        EncodeSettings blanks;
        // Blanks alone count as no watermark, but text with something in it is written with its
        // outer spaces intact.
        blanks.watermarkText = QStringLiteral("   ");
        QVERIFY(!blanks.toJson().contains("watermark"));
        blanks.watermarkText = QStringLiteral(" a ");
        QCOMPARE(blanks.toJson().value("watermark").toObject().value("text").toString(), QStringLiteral(" a "));

        EncodeSettings zero;
        // Writing does not clamp and reading does, so a quality of 0 is written as 0 and comes
        // back as 1.
        zero.quality = 0;
        QCOMPARE(zero.toJson().value("quality").toInt(), 0);
        QCOMPARE(EncodeSettings::fromJson(zero.toJson()).quality, 1);
    }

    // Where emptyObject() pins a default, the value here differs from it, so a member lost in
    // either direction shows as a mismatch. The values must also be ones that fromJson() accepts
    // as they are. The hevc flag is not set, because it would not come back set.
    void roundTrip()
    {
        EncodeSettings s;
        s.path = QStringLiteral("/tmp/a.mov");
        s.size = QSize(1280, 720);
        s.fps = 50;
        s.ntsc = true;
        s.codec = QStringLiteral("prores");
        s.profile = QStringLiteral("4444");
        s.rateMode = QStringLiteral("quality");
        s.quality = 91;
        s.videoKbps = 40000;
        s.audioCodec = QStringLiteral("pcm24");
        s.audioKbps = 0;
        s.channels = 8;
        s.sampleRate = 96000;
        s.encoder = QStringLiteral("software");
        s.alpha = true;
        s.hdr = QStringLiteral("pq");
        s.hdrPeak = 4000;
        s.reframe = QStringLiteral("blur");
        // The watermark object is written only when this text is more than blanks, so the
        // position, opacity and size below need it to survive the trip.
        s.watermarkText = QStringLiteral("Draft");
        s.watermarkPosition = 4;
        s.watermarkOpacity = 30;
        s.watermarkSize = 20;
        s.metadata.insert(QStringLiteral("title"), QStringLiteral("T"));
        s.container = QStringLiteral("mov");
        s.background = true;
        s.webPage = QStringLiteral("player");
        QCOMPARE(EncodeSettings::fromJson(s.toJson()), s);
    }

    // The notes column counts the changes reported. Mp3 with 6 channels at 96000 Hz is brought to
    // 2 and 48000 and gives two notes; ac3 with 8 channels drops to 6 and gives one.
    void normaliseClamps_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<QString>("hdr");
        QTest::addColumn<int>("notes");
        QTest::newRow("ac3 7.1") << QByteArray(R"({"path":"a.ac3","codec":"none","audioCodec":"ac3","channels":8})")
                                 << "ac3" << 6 << 48000 << "" << 1;
        QTest::newRow("mp3 5.1 96k") << QByteArray(
            R"({"path":"a.mp3","codec":"none","audioCodec":"mp3","channels":6,"sampleRate":96000})")
                                     << "mp3" << 2 << 48000 << "" << 2;
        // A rate can also go up: opus takes 44100 to 48000.
        QTest::newRow("opus 44.1") << QByteArray(
            R"({"path":"a.webm","codec":"vp9","audioCodec":"opus","sampleRate":44100})")
                                   << "opus" << 2 << 48000 << "" << 1;
        QTest::newRow("aac 192k") << QByteArray(R"({"path":"a.mp4","audioCodec":"aac","sampleRate":192000})") << "aac"
                                  << 2 << 96000 << "" << 1;
        QTest::newRow("mxf 96k") << QByteArray(
            R"({"path":"a.mxf","codec":"dnxhr","audioCodec":"pcm24","sampleRate":96000})")
                                 << "pcm24" << 2 << 48000 << "" << 1;
        // HDR is cleared for h264, with a note, and kept for hevc without one.
        QTest::newRow("hdr h264") << QByteArray(R"({"path":"a.mp4","codec":"h264","hdr":"pq"})") << "aac" << 2 << 48000
                                  << "" << 1;
        QTest::newRow("hdr hevc") << QByteArray(R"({"path":"a.mp4","codec":"hevc","hdr":"pq"})") << "aac" << 2 << 48000
                                  << "pq" << 0;
        // The same sound codec fares differently by container: flac in mp4 is swapped for alac,
        // while mkv keeps it even with 8 channels.
        QTest::newRow("flac mp4") << QByteArray(R"({"path":"a.mp4","audioCodec":"flac"})") << "alac" << 2 << 48000 << ""
                                  << 1;
        QTest::newRow("flac mkv") << QByteArray(R"({"path":"a.mkv","audioCodec":"flac","channels":8})") << "flac" << 8
                                  << 48000 << "" << 0;
    }

    void normaliseClamps()
    {
        QFETCH(QByteArray, json);
        EncodeSettings in = EncodeSettings::fromJson(QJsonDocument::fromJson(json).object());
        // The rows give neither size nor frame rate, and fromJson() would leave both at 0, so real
        // ones are filled in before normalise() sees them.
        in.size = QSize(1280, 720);
        in.fps = 25;
        QStringList notes;
        const EncodeSettings s = normalise(in, &notes);
        QTEST(s.audioCodec, "audioCodec");
        QTEST(s.channels, "channels");
        QTEST(s.sampleRate, "sampleRate");
        QTEST(s.hdr, "hdr");
        QTEST(int(notes.size()), "notes");
        // Settings already within the limits come back unchanged.
        QStringList again;
        // This also proves that one pass is enough: no adjustment may bring on another the next
        // time, and a second run must not repeat the notes.
        QCOMPARE(normalise(s, &again), s);
        QVERIFY(again.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEncodeSettings)
#include "tst_encodesettings.moc"
