// HDR films as other programs read them: the codes at named bars of the
// bars through the HDR presets, against the source and against ffmpeg's
// zscale; the light by the ST 2084 curve; the colour tags; the mastering
// display and light levels (the project's first) in the container and in
// the stream's own SEI, and in HLG only what the project sets.
#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/model/hdrmastering.h"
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

// A mastering display and light levels as read back: chromaticities as
// CIE xy (red, green, blue, white), luminance in cd/m2.
struct Mastering
{
    bool display = false, light = false;
    double xy[8] = {};
    double maxNits = 0, minNits = 0;
    int maxCll = 0, maxFall = 0;
};

// What ffprobe says of the film's video: its tags, and the mastering display
// and light levels of the stream (the container's) and of its first frame
// (the stream's own SEI or metadata).
struct Probed
{
    QString transfer, primaries, matrix;
    Mastering stream, frame;
};

double rational(const QJsonValue &v)
{
    const QStringList parts = v.toString().split(QLatin1Char('/'));
    return parts.size() == 2 && parts[1].toDouble() != 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

Mastering masteringIn(const QJsonArray &sideData)
{
    Mastering m;
    static const char *const keys[] = {"red_x",  "red_y",  "green_x",       "green_y",
                                       "blue_x", "blue_y", "white_point_x", "white_point_y"};
    for (const QJsonValue &v : sideData) {
        const QJsonObject d = v.toObject();
        const QString type = d.value("side_data_type").toString();
        if (type.contains("Mastering display")) {
            m.display = true;
            for (int i = 0; i < 8; ++i)
                m.xy[i] = rational(d.value(QLatin1String(keys[i])));
            m.maxNits = rational(d.value("max_luminance"));
            m.minNits = rational(d.value("min_luminance"));
        }
        // Light levels of 0 say they are not known (x265 writes them so beside a display alone).
        if (type.contains("Content light level")
            && (d.value("max_content").toInt() != 0 || d.value("max_average").toInt() != 0)) {
            m.light = true;
            m.maxCll = d.value("max_content").toInt();
            m.maxFall = d.value("max_average").toInt();
        }
    }
    return m;
}

Probed probed(const QString &file)
{
    Probed p;
    const QJsonObject v =
        testsupport::probe(file, {"-select_streams", "v:0"}).value("streams").toArray().first().toObject();
    p.transfer = v.value("color_transfer").toString();
    p.primaries = v.value("color_primaries").toString();
    p.matrix = v.value("color_space").toString();
    p.stream = masteringIn(v.value("side_data_list").toArray());
    const QJsonArray frames =
        testsupport::probe(file, {"-select_streams", "v:0", "-show_frames", "-read_intervals", "%+#1"})
            .value("frames")
            .toArray();
    p.frame = masteringIn(frames.first().toObject().value("side_data_list").toArray());
    return p;
}

// Where a read mastering differs from the one wanted, in words; empty when
// alike (AV1 keeps chromaticities in 1/65536 and light in 1/256 and 1/16384).
QString masteringDifference(const Mastering &got, const Mastering &want)
{
    QStringList out;
    if (got.display != want.display)
        out << QStringLiteral("display %1, want %2").arg(got.display).arg(want.display);
    if (got.light != want.light)
        out << QStringLiteral("light levels %1, want %2").arg(got.light).arg(want.light);
    if (got.display && want.display) {
        for (int i = 0; i < 8; ++i)
            if (std::abs(got.xy[i] - want.xy[i]) > 0.0001)
                out << QStringLiteral("xy[%1] %2, want %3").arg(i).arg(got.xy[i]).arg(want.xy[i]);
        if (std::abs(got.maxNits - want.maxNits) > 0.01 * want.maxNits)
            out << QStringLiteral("peak %1, want %2").arg(got.maxNits).arg(want.maxNits);
        if (std::abs(got.minNits - want.minNits) > 0.01 * want.minNits + 0.0001)
            out << QStringLiteral("black %1, want %2").arg(got.minNits).arg(want.minNits);
    }
    if (got.light && want.light && (got.maxCll != want.maxCll || got.maxFall != want.maxFall))
        out << QStringLiteral("MaxCLL/MaxFALL %1/%2, want %3/%4")
                   .arg(got.maxCll)
                   .arg(got.maxFall)
                   .arg(want.maxCll)
                   .arg(want.maxFall);
    return out.join(QStringLiteral("; "));
}

// ffmpeg's zscale options from a source's colours to BT.2020 in a transfer:
// by display light at HLG's 1000 cd/m2 between the HDR transfers, SDR white
// at the 203 cd/m2 of BT.2408.
QString zscaleTo(const QString &from, const QString &to)
{
    // An HDR source in an SDR film: linear light at 100 cd/m2 white, BT.709's
    // primaries, Hable's curve, BT.709's transfer; then held to the R'G'B'
    // cube as an SDR picture is (left in float, zscale would code the
    // BT.2020 colours outside BT.709 as YUV that no screen shows).
    if (to == "sdr")
        return QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                              "zscale=t=bt709:r=pc,format=gbrp16le,zscale=m=bt709:r=tv,format=yuv420p");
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

// The mastering a project sets in the rows that set one: BT.2020's
// primaries (the films' default display is P3's), 1200 cd/m2 down to 0.0025,
// and light levels of 900 and 300.
const HdrMastering kProjectMastering{QStringLiteral("bt2020"), 0.0025, 1200, 900, 300};

constexpr double kP3[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
constexpr double kBt2020[8] = {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};

// What a film should declare: the project's mastering where it sets it
// ("project": all of it, "project display" or "project light": that part
// alone); else, in
// HDR10 only, the source's own, else P3 at the film's 1000 cd/m2. An HLG
// film declares only what the project sets; an SDR film nothing.
Mastering wantedMastering(const QString &source, const QString &target, const QString &mastering)
{
    Mastering m;
    if (target == "sdr")
        return m;
    const bool pq = target == "pq", fromSource = pq && source == "pq-mastered";
    const bool projectDisplay = mastering == "project" || mastering == "project display";
    const bool projectLight = mastering == "project" || mastering == "project light";
    m.display = pq || projectDisplay;
    m.light = pq || projectLight;
    std::copy(std::begin(projectDisplay ? kBt2020 : kP3), std::end(projectDisplay ? kBt2020 : kP3), m.xy);
    m.maxNits = projectDisplay ? kProjectMastering.maxLuminance : fromSource ? kSourcePeakNits : 1000;
    m.minNits = projectDisplay ? kProjectMastering.minLuminance : fromSource ? 0.005 : 0.0001;
    m.maxCll = projectLight ? kProjectMastering.maxCll : fromSource ? kSourceMaxCll : 1000;
    m.maxFall = projectLight ? kProjectMastering.maxFall : 400;
    return m;
}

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
        // What the project sets: "", "project", "project display" or "project light".
        QTest::addColumn<QString>("mastering");
        const auto row = [](const char *name, const char *source, const char *preset, const char *target,
                            const char *mastering = "") {
            QTest::newRow(name) << QString::fromLatin1(source) << QString::fromLatin1(preset)
                                << QString::fromLatin1(target) << QString::fromLatin1(mastering);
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
        // The project's own mastering comes first, part by part, in HLG films too.
        row("PQ project with its mastering, HDR10", "pq", "hevc-hdr10", "pq", "project");
        row("PQ project mastered at 4000 with its mastering, HDR10", "pq-mastered", "hevc-hdr10", "pq", "project");
        row("PQ project mastered at 4000 with its display, HDR10", "pq-mastered", "hevc-hdr10", "pq",
            "project display");
        row("PQ project mastered at 4000 with its mastering, AV1 HDR10", "pq-mastered", "av1-hdr10", "pq", "project");
        row("PQ project with its mastering, HLG", "pq", "hevc-hlg", "hlg", "project");
        row("HLG project with its display, HLG", "hlg", "hevc-hlg", "hlg", "project display");
        row("HLG project with its light levels, HLG", "hlg", "hevc-hlg", "hlg", "project light");
        row("PQ project mastered at 4000 with its light levels, HDR10", "pq-mastered", "hevc-hdr10", "pq",
            "project light");
        row("HLG project with its mastering, HDR10", "hlg", "hevc-hdr10", "pq", "project");
        row("SDR project with its mastering, HDR10", "sdr", "hevc-hdr10", "pq", "project");
        row("SDR project with its mastering, HLG", "sdr", "hevc-hlg", "hlg", "project");
        row("PQ project with its mastering, SDR", "pq", "yt-1080", "sdr", "project");
    }

    // The bars exported, read back at each bar: within a few codes of the
    // source's (same transfer) or of zscale's conversion of the source.
    void barsThroughThePresets()
    {
        QFETCH(QString, source);
        QFETCH(QString, preset);
        QFETCH(QString, target);
        QFETCH(QString, mastering);
        QTemporaryDir dir;
        const QString bars = dir.filePath("bars-" + source + (source == "still" ? ".png" : ".mp4"));
        QVERIFY(makeBars(bars, source));
        const MediaInfo info = openMediaFile(bars);
        QVERIFY2(info.ok, qPrintable(info.error));
        Project p;
        p.size = kSize;
        p.fps = 25;
        if (!mastering.isEmpty())
            p.mastering = kProjectMastering;
        if (mastering == "project display")
            p.mastering.maxCll = p.mastering.maxFall = 0;
        if (mastering == "project light")
            p.mastering.primaries.clear();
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
        // The mastering display and light levels, in the container and the
        // stream's SEI alike: HDR10's always, an HLG film's only as the project sets them.
        const Mastering want = wantedMastering(source, target, mastering);
        const QString inContainer = masteringDifference(tags.stream, want);
        const QString inStream = masteringDifference(tags.frame, want);
        QVERIFY2(inContainer.isEmpty(), qPrintable("container: " + inContainer));
        QVERIFY2(inStream.isEmpty(), qPrintable("stream: " + inStream));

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
        // A figure beside the codes: colours outside the cube lower it. An
        // SDR film's colours are all within it.
        QVERIFY2(std::isfinite(db), qPrintable(table));
        qInfo().noquote() << table;
        QVERIFY2(near, qPrintable(table));
        // The greys at the least; in SDR every bar, and the whole picture close.
        QVERIFY2(compared >= (sdr ? int(std::size(kBars)) : 2), qPrintable(table));
        if (sdr)
            QVERIFY2(db >= 44, qPrintable(table));
    }
};

QTEST_GUILESS_MAIN(TestHdrExport)
#include "tst_hdrexport.moc"
