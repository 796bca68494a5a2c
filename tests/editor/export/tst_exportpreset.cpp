// Ready-made presets: the list, the lookup and the settings for a sequence.
#include "editor/export/containerformat.h"
#include "editor/export/exportpreset.h"
#include "editor/model/project.h"

#include <QSet>
#include <QTest>

using namespace editor;

// Checks the preset table directly, without starting the editor. The first tests pin the list and
// the lookup by id; the later ones pin what presetSettings() makes of a preset for a project of a
// given size and frame rate. Expected values are written out by hand, so an intended change to a
// preset has to be made here too.
class TestExportPreset : public QObject
{
    Q_OBJECT

private slots:
    void listShape()
    {
        const QList<ExportPreset> list = exportPresets();
        QCOMPARE(list.size(), 87);
        QCOMPARE(list.first().id, QStringLiteral("yt-4k"));
        QCOMPARE(list.first().container, QStringLiteral("mp4"));
        QCOMPARE(list.first().name, QStringLiteral("YouTube 4K (2160p)"));
        QCOMPARE(list.last().id, QStringLiteral("vtool-prores"));
        QCOMPARE(list.last().container, QStringLiteral("mov"));
        QSet<QString> ids;
        QStringList groups;
        for (const ExportPreset &p : list) {
            // Tested before the insert, so the second preset with a repeated id fails and is named
            // in the message.
            QVERIFY2(!ids.contains(p.id), qPrintable(p.id));
            ids.insert(p.id);
            // A rate of 0 stands for the project's own, which presetSettings() fills in.
            QCOMPARE(p.settings.fps, 0);
            QVERIFY(p.builtIn);
            const ContainerFormat *c = findContainerFormat(p.container);
            // The format must be found before its codec lists are read through the pointer below.
            QVERIFY2(c, qPrintable(p.id));
            QVERIFY2(c->videoCodecs.contains(p.settings.videoCodec()), qPrintable(p.id));
            QVERIFY2(c->audioCodecs.contains(p.settings.audioCodec), qPrintable(p.id));
            // A name is added whenever the group changes from one preset to the next. A group
            // split into two runs would be added twice and make the count 8, so this also checks
            // that groups stay together.
            if (groups.isEmpty() || groups.last() != p.group)
                groups.append(p.group);
        }
        QCOMPARE(groups.size(), 7);
        // Group sizes in list order; they add up to the 87 above. The size check before this line
        // keeps the loop from reading past the seven numbers.
        const QList<int> counts = {7, 30, 5, 26, 6, 11, 2};
        for (int g = 0; g < groups.size(); ++g) {
            int n = 0;
            for (const ExportPreset &p : list)
                n += p.group == groups.at(g);
            QCOMPARE(n, counts.at(g));
        }
    }

    // A sample of presets whose texts and options are fixed. Quality is 70 except for the H.264
    // master with 85 and the image sequences with 90.
    void entries_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("reframe");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("tiktok") << "tiktok" << QString::fromUtf8("TikTok · vertical 9:16") << "TikTok 9x16"
                                << "blur" << 70 << false;
        QTest::newRow("ig-feed") << "ig-feed" << QString::fromUtf8("Instagram · portrait 4:5") << "Instagram 4x5"
                                 << "fill" << 70 << false;
        QTest::newRow("fb-square") << "fb-square" << QString::fromUtf8("Facebook · square 1:1") << "Facebook 1x1"
                                   << "fill" << 70 << false;
        QTest::newRow("yt-1080") << "yt-1080"
                                 << "YouTube 1080p"
                                 << "YouTube 1080p"
                                 << "fit" << 70 << false;
        QTest::newRow("master-h264") << "master-h264"
                                     << "H.264 master (high quality)"
                                     << "master"
                                     << "fit" << 85 << false;
        QTest::newRow("prores-4444") << "prores-4444" << QString::fromUtf8("Apple ProRes 4444 · with transparency")
                                     << "ProRes 4444"
                                     << "fit" << 70 << true;
        QTest::newRow("prores-hq") << "prores-hq"
                                   << "Apple ProRes 422 HQ"
                                   << "ProRes 422 HQ"
                                   << "fit" << 70 << false;
        QTest::newRow("dnxhr-hqx-mxf") << "dnxhr-hqx-mxf"
                                       << "Avid DNxHR HQX (MXF)"
                                       << "DNxHR HQX"
                                       << "fit" << 70 << false;
        QTest::newRow("dnxhr-444-mov") << "dnxhr-444-mov"
                                       << "Avid DNxHR 444 (MOV)"
                                       << "DNxHR 444"
                                       << "fit" << 70 << false;
        QTest::newRow("pin-23") << "pin-23" << QString::fromUtf8("Pinterest · pin 2:3") << "Pinterest 2x3"
                                << "blur" << 70 << false;
        QTest::newRow("seq-png") << "seq-png"
                                 << "PNG sequence"
                                 << "PNG"
                                 << "fit" << 90 << false;
        // Shares the suffix PNG with the row before and differs in transparency, so a suffix does
        // not identify a preset; only the id does.
        QTest::newRow("seq-png-alpha") << "seq-png-alpha"
                                       << "PNG sequence with transparency"
                                       << "PNG"
                                       << "fit" << 90 << true;
        QTest::newRow("seq-exr") << "seq-exr"
                                 << "OpenEXR sequence with transparency"
                                 << "EXR"
                                 << "fit" << 90 << true;
        QTest::newRow("wav24") << "wav24"
                               << "WAV 24-bit"
                               << "PCM24"
                               << "fit" << 70 << false;
        QTest::newRow("wav96") << "wav96"
                               << "WAV 24-bit 96 kHz"
                               << "WAV 96k"
                               << "fit" << 70 << false;
        QTest::newRow("vtool-webm") << "vtool-webm" << QString::fromUtf8("Video tool · WebM (smaller file)")
                                    << "video tool"
                                    << "fit" << 70 << true;
    }

    void entries()
    {
        QFETCH(QString, id);
        const ExportPreset *p = findExportPreset(id);
        QVERIFY(p);
        QTEST(p->name, "name");
        QTEST(p->suffix, "suffix");
        QTEST(p->settings.reframe, "reframe");
        QTEST(p->settings.quality, "quality");
        QTEST(p->settings.alpha, "alpha");
    }

    void lookupIsExact()
    {
        QVERIFY(!findExportPreset(QStringLiteral("YT-1080")));
        // The beginning of an existing id must not match either.
        QVERIFY(!findExportPreset(QStringLiteral("yt-108")));
        const ExportPreset *p = findExportPreset(QStringLiteral("yt-1080"));
        QVERIFY(p);
        QCOMPARE(p->settings.size, QSize(1920, 1080));
        // Compares addresses, not contents: both calls must return the same stored preset, not a
        // fresh copy.
        QCOMPARE(findExportPreset(QStringLiteral("yt-1080")), p);
    }

    void settingsForSequence_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("projectSize");
        QTest::addColumn<int>("projectFps");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("kbps");
        QTest::newRow("yt-1080 25") << "yt-1080" << QSize(1920, 1080) << 25 << QSize(1920, 1080) << 25 << 10000;
        // At 50 fps the bitrate is one and a half times the 25 fps value: 10000 becomes 15000.
        QTest::newRow("yt-1080 50") << "yt-1080" << QSize(1920, 1080) << 50 << QSize(1920, 1080) << 50 << 15000;
        QTest::newRow("master-h264 25") << "master-h264" << QSize(1920, 1080) << 25 << QSize(1920, 1080) << 25 << 20000;
        QTest::newRow("master-h264 50") << "master-h264" << QSize(1920, 1080) << 50 << QSize(1920, 1080) << 50 << 30000;
        QTest::newRow("master-hevc 4k") << "master-hevc" << QSize(3840, 2160) << 25 << QSize(3840, 2160) << 25 << 56000;
        // Bitrate follows the picture area. 1280x720 has 4/9 of the pixels of 1920x1080, so 12000
        // becomes 5333, and in the next row 10000 becomes 4444.
        QTest::newRow("av1 720") << "av1" << QSize(1280, 720) << 25 << QSize(1280, 720) << 25 << 5333;
        QTest::newRow("vvc 720") << "vvc" << QSize(1280, 720) << 25 << QSize(1280, 720) << 25 << 4444;
        QTest::newRow("prores small") << "prores-hq" << QSize(320, 240) << 25 << QSize(320, 240) << 25 << 1500;
        // By area alone 320x240 would get 20000 / 27, about 741, so the 1500 of the row above is a
        // lower limit. Here 1500 x 1.5 gives 2250, which shows that the limit comes before the
        // increase for high rates; the other order would end at 1500.
        QTest::newRow("prores small 60") << "prores-hq" << QSize(320, 240) << 60 << QSize(320, 240) << 60 << 2250;
        // The rate is capped at 60, and the bitrate is raised once: 6500 x 1.5 = 9750.
        QTest::newRow("120 fps") << "yt-720" << QSize(1280, 720) << 120 << QSize(1280, 720) << 60 << 9750;
        QTest::newRow("24 fps") << "yt-720" << QSize(1280, 720) << 24 << QSize(1280, 720) << 24 << 6500;
        // Both sides are rounded down to even numbers, but the bitrate uses the size before
        // rounding: 20000 x 1919 x 1079 / (1920 x 1080) is 19971, while 1918x1078 would give
        // 19942.
        QTest::newRow("odd size") << "prores-hq" << QSize(1919, 1079) << 25 << QSize(1918, 1078) << 25 << 19971;
        // Rounding 1 down to an even number would give 0, so 2 is the smallest side.
        QTest::newRow("one pixel") << "wav16" << QSize(1, 1) << 25 << QSize(2, 2) << 25 << 12000;
    }

    void settingsForSequence()
    {
        QFETCH(QString, id);
        QFETCH(QSize, projectSize);
        QFETCH(int, projectFps);
        Project project;
        project.size = projectSize;
        project.fps = projectFps;
        const ExportPreset *p = findExportPreset(id);
        QVERIFY(p);
        const EncodeSettings s = presetSettings(*p, project);
        QTEST(s.size, "size");
        QTEST(s.fps, "fps");
        QTEST(s.videoKbps, "kbps");
        QVERIFY(!s.ntsc);
        // The rate mode is carried over from the preset unchanged, whatever the project is.
        QCOMPARE(s.rateMode, p->settings.rateMode);
    }

    // Only built-in presets have their bitrate adapted to the project. The same settings are used
    // twice at 60 fps with just the flag changed: 10000 stays for a custom profile and becomes
    // 15000 for a built-in one.
    void profileKeepsItsBitrate()
    {
        Project project;
        project.fps = 60;
        ExportPreset custom;
        custom.builtIn = false;
        custom.settings.videoKbps = 10000;
        custom.settings.fps = 0;
        QCOMPARE(presetSettings(custom, project).videoKbps, 10000);
        custom.builtIn = true;
        QCOMPARE(presetSettings(custom, project).videoKbps, 15000);
    }
};

// No window system is needed, since these tests only read tables and calculate.
QTEST_GUILESS_MAIN(TestExportPreset)
#include "tst_exportpreset.moc"
