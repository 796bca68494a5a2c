// HDR films as other programs read them: the codes at named bars of the
// bars through the HDR presets, against the source and against ffmpeg's
// zscale; the light by the ST 2084 curve; the colour tags; the mastering
// display in the container and in the stream's own SEI, and none in HLG.
#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

const QSize kSize(640, 360);
constexpr int kRow = 90; // within the bars' top part

struct Bar
{
    const char *name;
    int x;
};
// smptehdbars at 640 x 360: the 40 % grey beside them, then the 75 % bars.
constexpr Bar kBars[] = {{"40% grey", 40}, {"75% white", 114}, {"yellow", 183}, {"cyan", 251},
                         {"green", 320},   {"magenta", 389},   {"red", 457},    {"blue", 526}};

struct Codes
{
    int y = -1, cb = -1, cr = -1;
};

// The 10-bit codes of the first frame at the bars, decoded by ffmpeg after
// the filter (none: as stored).
QList<Codes> codesAtBars(const QString &file, const QString &filter = {})
{
    QProcess ffmpeg;
    // zscale writes YUV itself: left to choose, it may hand RGB on to the scaler.
    QString chain = filter.isEmpty() ? QString() : filter + QStringLiteral(",format=yuv444p10le,");
    chain += QStringLiteral("scale=%1:%2,format=yuv444p10le").arg(kSize.width()).arg(kSize.height());
    ffmpeg.start(testsupport::findProgram("ffmpeg"),
                 {"-v", "error", "-i", file, "-frames:v", "1", "-vf", chain, "-f", "rawvideo", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const qsizetype plane = qsizetype(kSize.width()) * kSize.height();
    if (raw.size() < plane * 6)
        return {};
    const auto *v = reinterpret_cast<const quint16 *>(raw.constData());
    QList<Codes> out;
    for (const Bar &b : kBars) {
        const qsizetype at = qsizetype(kRow) * kSize.width() + b.x;
        out.append({v[at], v[plane + at], v[2 * plane + at]});
    }
    return out;
}

// ffmpeg's PSNR of a film's first frame against the source after the
// filter (none: as stored), both as 4:2:0 of the film's depth; NaN when unread.
double psnrAgainst(const QString &film, const QString &source, const QString &filter, bool tenBits)
{
    const QString format = tenBits ? QStringLiteral("yuv420p10le") : QStringLiteral("yuv420p");
    const QString reference = (filter.isEmpty() ? QString() : filter + QStringLiteral(",format=yuv444p10le,"))
        + QStringLiteral("scale=%1:%2,format=%3").arg(kSize.width()).arg(kSize.height()).arg(format);
    QProcess ffmpeg;
    ffmpeg.start(testsupport::findProgram("ffmpeg"),
                 {"-v", "info", "-nostats", "-i", film, "-i", source, "-lavfi",
                  QStringLiteral("[1:v]%1[r];[0:v]format=%2[f];[f][r]psnr").arg(reference, format), "-frames:v", "1",
                  "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return std::nan("");
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    const qsizetype at = log.lastIndexOf(QStringLiteral("average:"));
    if (at < 0)
        return std::nan("");
    const QString value = log.mid(at + 8).section(QLatin1Char(' '), 0, 0);
    return value == QLatin1String("inf") ? 99.0 : value.toDouble();
}

// Whether studio-range codes (BT.2020's, or BT.709's) stand for a colour
// within the R'G'B' cube: one the renderer's RGB pictures hold as it is
// (smptehdbars' 75 % bars are BT.709's, and read as BT.2020 some lie
// outside; tone mapped into BT.709 some saturated ones do).
bool withinCube(const Codes &c, bool bt2020)
{
    const double y = (c.y - 64) / 876.0, cb = (c.cb - 512) / 896.0, cr = (c.cr - 512) / 896.0;
    const double r = y + (bt2020 ? 1.4746 : 1.5748) * cr;
    const double g = bt2020 ? y - 0.16455 * cb - 0.57135 * cr : y - 0.18733 * cb - 0.46813 * cr;
    const double b = y + (bt2020 ? 1.8814 : 1.8556) * cb;
    constexpr double kEdge = 0.005;
    return std::min({r, g, b}) >= -kEdge && std::max({r, g, b}) <= 1 + kEdge;
}

// cd/m2 of a 10-bit studio-range PQ luma code, by the ST 2084 curve.
double pqNits(int code)
{
    const double e = std::clamp((code - 64) / 876.0, 0.0, 1.0);
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                     c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(e, 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// What ffprobe says of the film's video: its tags, and whether the stream
// and its first frame (the SEI) carry a mastering display and light levels.
struct Probed
{
    QString transfer, primaries, matrix;
    bool streamMastering = false, frameMastering = false, frameLight = false;
    double streamPeakNits = 0, framePeakNits = 0; // the mastering display's
    int frameMaxCll = 0;
};

double rational(const QJsonValue &v)
{
    const QStringList parts = v.toString().split(QLatin1Char('/'));
    return parts.size() == 2 && parts[1].toDouble() != 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

Probed probed(const QString &file)
{
    Probed p;
    const QJsonObject v =
        testsupport::probe(file, {"-select_streams", "v:0"}).value("streams").toArray().first().toObject();
    p.transfer = v.value("color_transfer").toString();
    p.primaries = v.value("color_primaries").toString();
    p.matrix = v.value("color_space").toString();
    for (const QJsonValue &d : v.value("side_data_list").toArray())
        if (d.toObject().value("side_data_type").toString().contains("Mastering display")) {
            p.streamMastering = true;
            p.streamPeakNits = rational(d.toObject().value("max_luminance"));
        }
    const QJsonArray frames =
        testsupport::probe(file, {"-select_streams", "v:0", "-show_frames", "-read_intervals", "%+#1"})
            .value("frames")
            .toArray();
    for (const QJsonValue &d : frames.first().toObject().value("side_data_list").toArray()) {
        const QString type = d.toObject().value("side_data_type").toString();
        if (type.contains("Mastering display")) {
            p.frameMastering = true;
            p.framePeakNits = rational(d.toObject().value("max_luminance"));
        }
        if (type.contains("Content light level")) {
            p.frameLight = true;
            p.frameMaxCll = d.toObject().value("max_content").toInt();
        }
    }
    return p;
}

// ffmpeg's zscale options from a source's colours to BT.2020 in a transfer:
// by display light at HLG's 1000 cd/m2 between the HDR transfers, SDR white
// at the 203 cd/m2 of BT.2408.
QString zscaleTo(const QString &from, const QString &to)
{
    // An HDR source in an SDR film: linear light at 100 cd/m2 white, BT.709's
    // primaries, Hable's curve, BT.709's transfer.
    if (to == "sdr")
        return QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                              "zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
    // A still is decoded as RGB at full range.
    if (from == "still")
        return QStringLiteral("format=gbrp,zscale=tin=709:pin=709:min=gbr:rin=pc:%1:p=2020:m=2020_ncl:r=tv:npl=203")
            .arg(to == "pq" ? "t=smpte2084" : "t=arib-std-b67");
    const QString in = from == "pq" ? "tin=smpte2084:pin=2020:min=2020_ncl"
        : from == "hlg"             ? "tin=arib-std-b67:pin=2020:min=2020_ncl"
                                    : "tin=709:pin=709:min=709";
    const QString out = to == "pq" ? "t=smpte2084" : "t=arib-std-b67";
    return QStringLiteral("zscale=%1:rin=tv:%2:p=2020:m=2020_ncl:r=tv:npl=%3")
        .arg(in, out, from == "sdr" ? QStringLiteral("203") : QStringLiteral("1000"));
}

// A PQ source mastered on a 4000 cd/m2 display, its brightest pixel 2000.
constexpr int kSourcePeakNits = 4000;
constexpr int kSourceMaxCll = 2000;

bool makeBars(const QString &path, const QString &transfer)
{
    const QString mastered = transfer == "pq-mastered"
        ? QStringLiteral(":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(%1,50)"
                         ":max-cll=%2,400")
              .arg(kSourcePeakNits * 10000)
              .arg(kSourceMaxCll)
        : QString();
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("smptehdbars=s=%1x%2:d=0.4:r=25").arg(kSize.width()).arg(kSize.height())};
    if (transfer == "still")
        return testsupport::runFfmpeg({"-f", "lavfi", "-i",
                                       QStringLiteral("smptehdbars=s=%1x%2").arg(kSize.width()).arg(kSize.height()),
                                       "-frames:v", "1", path});
    if (transfer == "sdr")
        return testsupport::runFfmpeg(args
                                      + QStringList{"-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "4",
                                                    "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
                                                    "bt709", path});
    return testsupport::runFfmpeg(args
                                  + QStringList{"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-x265-params",
                                                "log-level=error:lossless=1" + mastered, "-color_primaries", "bt2020",
                                                "-color_trc", transfer == "hlg" ? "arib-std-b67" : "smpte2084",
                                                "-colorspace", "bt2020nc", path});
}

} // namespace

class TestHdrExport : public QObject
{
    Q_OBJECT

private slots:
    void barsThroughThePresets_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("target");
        const auto row = [](const char *name, const char *source, const char *preset, const char *target) {
            QTest::newRow(name) << QString::fromLatin1(source) << QString::fromLatin1(preset)
                                << QString::fromLatin1(target);
        };
        row("PQ project, HDR10", "pq", "hevc-hdr10", "pq");
        row("PQ project mastered at 4000, HDR10", "pq-mastered", "hevc-hdr10", "pq");
        row("PQ project, HLG", "pq", "hevc-hlg", "hlg");
        row("PQ project mastered at 4000, AV1 HDR10", "pq-mastered", "av1-hdr10", "pq");
        row("HLG project, HLG", "hlg", "hevc-hlg", "hlg");
        row("HLG project, HDR10", "hlg", "hevc-hdr10", "pq");
        row("SDR project, HDR10", "sdr", "hevc-hdr10", "pq");
        row("SDR project, HLG", "sdr", "hevc-hlg", "hlg");
        // Pictures drawn in SDR take the film's coding as its files do.
        row("SDR still, HDR10", "still", "hevc-hdr10", "pq");
        row("SDR still, HLG", "still", "hevc-hlg", "hlg");
        row("PQ project, SDR", "pq", "yt-1080", "sdr");
        row("HLG project, SDR", "hlg", "yt-1080", "sdr");
    }

    // The bars exported, read back at each bar: within a few codes of the
    // source's (same transfer) or of zscale's conversion of the source.
    void barsThroughThePresets()
    {
        QFETCH(QString, source);
        QFETCH(QString, preset);
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString bars = dir.filePath("bars-" + source + (source == "still" ? ".png" : ".mp4"));
        QVERIFY(makeBars(bars, source));
        const MediaInfo info = openMediaFile(bars);
        QVERIFY2(info.ok, qPrintable(info.error));
        Project p;
        p.size = kSize;
        p.fps = 25;
        Media m = mediaFromInfo(bars, info);
        m.id = 3;
        p.nextId = m.id + 1;
        p.media.append(m);
        testsupport::put(p, m.id, testsupport::V1, 0, m.still ? 10 : p.mediaFrames(m));
        const ExportPreset *found = findExportPreset(preset);
        QVERIFY(found);
        EncodeSettings s = presetSettings(*found, p);
        s.container = found->container;
        s.size = kSize;
        s.audioCodec = QStringLiteral("none");
        s.path = dir.filePath("film.mp4");
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message), qPrintable(message));

        const Probed tags = probed(s.path);
        const bool sdr = target == "sdr";
        QCOMPARE(tags.transfer,
                 sdr                  ? QStringLiteral("bt709")
                     : target == "pq" ? QStringLiteral("smpte2084")
                                      : QStringLiteral("arib-std-b67"));
        QCOMPARE(tags.primaries, sdr ? QStringLiteral("bt709") : QStringLiteral("bt2020"));
        QCOMPARE(tags.matrix, sdr ? QStringLiteral("bt709") : QStringLiteral("bt2020nc"));
        // HDR10's mastering display and light levels in the container and
        // the stream's SEI; none in an HLG film.
        QCOMPARE(tags.streamMastering, target == "pq");
        QCOMPARE(tags.frameMastering, target == "pq");
        QCOMPARE(tags.frameLight, target == "pq");
        if (target == "pq") {
            // The source's own mastering display where it has one, else the film's 1000 cd/m2.
            const double peak = source == "pq-mastered" ? kSourcePeakNits : 1000;
            QCOMPARE(tags.streamPeakNits, peak);
            QCOMPARE(tags.framePeakNits, peak);
            QCOMPARE(tags.frameMaxCll, source == "pq-mastered" ? kSourceMaxCll : 1000);
        }

        const QList<Codes> made = codesAtBars(s.path);
        const QString from = source == "pq-mastered" ? QStringLiteral("pq") : source;
        const QList<Codes> wanted = codesAtBars(bars, from == target ? QString() : zscaleTo(from, target));
        QCOMPARE(made.size(), int(std::size(kBars)));
        QCOMPARE(wanted.size(), int(std::size(kBars)));
        // The pictures pass the renderer in 8 bits a channel: a code of
        // 10 bits may move by a few.
        constexpr int kCodes = 10;
        QString table;
        bool near = true;
        int compared = 0;
        for (int i = 0; i < made.size(); ++i) {
            const Codes &a = made.at(i), &b = wanted.at(i);
            const bool counts = withinCube(b, !sdr);
            table += QStringLiteral("%1%2 %3/%4/%5 (want %6/%7/%8); ")
                         .arg(counts ? QString() : QStringLiteral("outside the cube: "))
                         .arg(QLatin1String(kBars[i].name))
                         .arg(a.y)
                         .arg(a.cb)
                         .arg(a.cr)
                         .arg(b.y)
                         .arg(b.cb)
                         .arg(b.cr);
            compared += counts ? 1 : 0;
            const bool close =
                std::abs(a.y - b.y) <= kCodes && std::abs(a.cb - b.cb) <= kCodes && std::abs(a.cr - b.cr) <= kCodes;
            near = near && (!counts || close);
        }
        if (target == "pq") {
            const double white = pqNits(made.at(1).y), wantedWhite = pqNits(wanted.at(1).y);
            table += QStringLiteral("white %1 cd/m2 (want %2)").arg(white, 0, 'f', 0).arg(wantedWhite, 0, 'f', 0);
            QVERIFY2(std::abs(white - wantedWhite) <= 0.05 * wantedWhite, qPrintable(table));
            QVERIFY2(white <= 1000, qPrintable(table)); // within the declared mastering peak
        }
        const double db =
            psnrAgainst(s.path, bars, from == target ? QString() : zscaleTo(from, target), target != "sdr");
        table += QStringLiteral(" PSNR %1 dB").arg(db, 0, 'f', 1);
        // A figure beside the codes: colours outside the cube lower it.
        QVERIFY2(std::isfinite(db), qPrintable(table));
        qInfo().noquote() << table;
        QVERIFY2(near, qPrintable(table));
        // The greys at the least.
        QVERIFY2(compared >= 2, qPrintable(table));
    }
};

QTEST_GUILESS_MAIN(TestHdrExport)
#include "tst_hdrexport.moc"
