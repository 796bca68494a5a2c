// HDR films as other programs read them: the codes at named bars of the
// bars through the HDR presets, against the source and against ffmpeg's
// zscale, with a title over them and a dissolve; the light by the ST 2084
// curve; the colour tags; the mastering display and light levels (the
// project's first) in the container and in the stream's own SEI, and in HLG
// only what the project sets.
#include "editor/effects/transitioninstall.h"
#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/graphics/titles/titlesinstall.h"
#include "editor/model/editorcontext.h"
#include "editor/model/hdrmastering.h"
#include "editor/render/mediareader.h"
#include "tests/support/hdrreference.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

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

constexpr qsizetype kPlane = qsizetype(kSize.width()) * kSize.height();

// A frame as 10-bit 4:4:4 codes, decoded by ffmpeg after the filter (none:
// as stored); empty when unread.
QByteArray rawFrame(const QString &file, const QString &filter = {}, int frame = 0)
{
    QProcess ffmpeg;
    QString chain = frame > 0 ? QStringLiteral("select=eq(n\\,%1),").arg(frame) : QString();
    // zscale writes YUV itself: left to choose, it may hand RGB on to the scaler.
    chain += filter.isEmpty() ? QString() : filter + QStringLiteral(",format=yuv444p10le,");
    chain += QStringLiteral("scale=%1:%2,format=yuv444p10le").arg(kSize.width()).arg(kSize.height());
    ffmpeg.start(testsupport::findProgram("ffmpeg"),
                 {"-v", "error", "-i", file, "-vf", chain, "-frames:v", "1", "-f", "rawvideo", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    return raw.size() < kPlane * 6 ? QByteArray() : raw;
}

// The 10-bit codes of a frame at the bars.
QList<Codes> codesAtBars(const QString &file, const QString &filter = {}, int frame = 0)
{
    const QByteArray raw = rawFrame(file, filter, frame);
    if (raw.isEmpty())
        return {};
    const qsizetype plane = kPlane;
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
    if (to == "sdr")
        return testsupport::hdrToSdrReference();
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

// What an HDR film shows where an SDR film of the same project drew over
// black: its codes there against zscale's conversion of the SDR film's.
struct Drawn
{
    int inked = 0;  // pixels drawn
    int brightest = 0; // luma code
    int most = 0;      // the luma code most of them have (where the drawing is full)
    bool close = false;
    QString text;
};

// thin: lines a few pixels wide (small words), which the two encoders
// blur apart: the code most of them have is compared, else the codes on
// average.
Drawn drawnAsZscaleSays(const QString &hdrFilm, const QString &sdrFilm, const QString &target, bool thin = false)
{
    Drawn out;
    const QByteArray made = rawFrame(hdrFilm), wanted = rawFrame(sdrFilm, zscaleTo("sdr", target));
    if (made.isEmpty() || wanted.isEmpty())
        return out;
    const auto *m = reinterpret_cast<const quint16 *>(made.constData());
    const auto *w = reinterpret_cast<const quint16 *>(wanted.constData());
    double off[3] = {0, 0, 0}, bias[3] = {0, 0, 0};
    std::vector<int> madeLuma, wantedLuma;
    for (qsizetype at = 0; at < kPlane; ++at) {
        if (w[at] < 64 + 40)
            continue;
        ++out.inked;
        out.brightest = std::max<int>(out.brightest, m[at]);
        madeLuma.push_back(m[at]);
        wantedLuma.push_back(w[at]);
        for (int c = 0; c < 3; ++c) {
            const int d = int(m[c * kPlane + at]) - int(w[c * kPlane + at]);
            off[c] += std::abs(d);
            bias[c] += d;
        }
    }
    // The SDR film's own step of 8 bits is about four codes of these: on
    // average within six, and off to no side by more than two.
    if (out.inked == 0)
        return out;
    const auto mostCommon = [](const std::vector<int> &v) {
        QHash<int, int> counts;
        int most = v.front();
        for (const int code : v)
            if (++counts[code] > counts.value(most))
                most = code;
        return most;
    };
    out.most = mostCommon(madeLuma);
    const int wantedMost = mostCommon(wantedLuma);
    out.close = !thin || std::abs(out.most - wantedMost) <= 2;
    for (int c = 0; c < 3; ++c) {
        off[c] /= out.inked;
        bias[c] /= out.inked;
        out.close = out.close && (thin || (off[c] <= 6 && std::abs(bias[c]) <= 2));
    }
    out.text = QStringLiteral("%1 pixels off by %2/%3/%4 codes on average (%5/%6/%7 signed), most at %8 (want %9), brightest %10")
                   .arg(out.inked)
                   .arg(off[0], 0, 'f', 2)
                   .arg(off[1], 0, 'f', 2)
                   .arg(off[2], 0, 'f', 2)
                   .arg(bias[0], 0, 'f', 2)
                   .arg(bias[1], 0, 'f', 2)
                   .arg(bias[2], 0, 'f', 2)
                   .arg(out.most)
                   .arg(wantedMost)
                   .arg(out.brightest);
    if (target == "pq")
        out.text += QStringLiteral(" (most at %1 cd/m2, brightest %2)")
                        .arg(pqNits(out.most), 0, 'f', 0)
                        .arg(pqNits(out.brightest), 0, 'f', 0);
    return out;
}

// A silent film of the bars' size through a preset (one that exists).
EncodeSettings presetFilm(const QString &preset, const Project &p, const QString &path)
{
    const ExportPreset *found = findExportPreset(preset);
    EncodeSettings s = presetSettings(*found, p);
    s.container = found->container;
    s.size = kSize;
    s.audioCodec = QStringLiteral("none");
    s.path = path;
    return s;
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

bool makeBars(const QString &path, const QString &transfer, int frames = 10, bool mirrored = false)
{
    const QString mastered = transfer == "pq-mastered"
        ? QStringLiteral(":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(%1,50)"
                         ":max-cll=%2,400")
              .arg(kSourcePeakNits * 10000)
              .arg(kSourceMaxCll)
        : QString();
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("smptehdbars=s=%1x%2:r=25%3")
                         .arg(kSize.width())
                         .arg(kSize.height())
                         .arg(mirrored ? QStringLiteral(",hflip") : QString()),
                     "-frames:v", QString::number(frames)};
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
        QTest::addColumn<bool>("nested");
        const auto row = [](const char *name, const char *source, const char *preset, const char *target,
                            const char *mastering = "", bool nested = false) {
            QTest::newRow(name) << QString::fromLatin1(source) << QString::fromLatin1(preset)
                                << QString::fromLatin1(target) << QString::fromLatin1(mastering) << nested;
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
        // A nested sequence's frame is the film's own already.
        row("PQ project nested, HDR10", "pq", "hevc-hdr10", "pq", "", true);
        row("PQ project nested, HLG", "pq", "hevc-hlg", "hlg", "", true);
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
        QFETCH(bool, nested);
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
        const int32_t clip = testsupport::put(p, p.addMedia(m), testsupport::V1, 0, m.still ? 10 : p.mediaFrames(m));
        if (nested)
            QVERIFY(p.nestClips({clip}, QStringLiteral("Bars")) != 0);
        QVERIFY(findExportPreset(preset));
        const EncodeSettings s = presetFilm(preset, p, dir.filePath("film.mp4"));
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
        // An HDR film is composed wide: every bar, those outside the R'G'B'
        // cube too, within the encoder's own step. The SDR films' tone
        // mapping clips the bars outside BT.709's cube, and moves codes of
        // 8 bits by a few.
        const int kCodes = sdr ? 10 : 2;
        QString table;
        bool near = true;
        int compared = 0;
        for (int i = 0; i < made.size(); ++i) {
            const Codes &a = made.at(i), &b = wanted.at(i);
            const bool counts = !sdr || withinCube(b, false);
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
        // Every bar, and in SDR the whole picture close.
        QVERIFY2(compared == int(std::size(kBars)), qPrintable(table));
        if (sdr)
            QVERIFY2(db >= 44, qPrintable(table));
    }

    void titleAndDissolve_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("graded");
        const auto row = [](const char *name, const char *source, const char *preset, const char *target,
                            bool graded = false) {
            QTest::newRow(name) << QString::fromLatin1(source) << QString::fromLatin1(preset)
                                << QString::fromLatin1(target) << graded;
        };
        row("PQ project, HDR10", "pq", "hevc-hdr10", "pq");
        row("PQ project, HLG", "pq", "hevc-hlg", "hlg");
        row("HLG project, HLG", "hlg", "hevc-hlg", "hlg");
        row("HLG project, HDR10", "hlg", "hevc-hdr10", "pq");
        // A grade knows 8 bits only: the result names the clip drawn so.
        row("PQ project graded, HDR10", "pq", "hevc-hdr10", "pq", true);
    }

    // Bars cut to their mirror image with a dissolve, a title over the lower
    // part of both: before the dissolve every bar within two codes of the
    // source (or zscale's conversion of it), in the dissolve the mix of both
    // bars it stands between, and the title's white at the film's SDR
    // reference white, 203 cd/m2.
    void titleAndDissolve()
    {
        QFETCH(QString, source);
        QFETCH(QString, preset);
        QFETCH(QString, target);
        QFETCH(bool, graded);
        constexpr int kCut = 20, kMix = 8, kLength = 40, kBefore = 10, kInMix = kCut + 3;
        QTemporaryDir dir;
        const QString barsA = dir.filePath("bars-a.mp4"), barsB = dir.filePath("bars-b.mp4");
        QVERIFY(makeBars(barsA, source, kCut + kMix + 2));
        QVERIFY(makeBars(barsB, source, kLength - kCut + 2, true));
        Project p;
        p.size = kSize;
        p.fps = 25;
        QList<int32_t> bars;
        for (const QString &path : {barsA, barsB}) {
            const MediaInfo info = openMediaFile(path);
            QVERIFY2(info.ok, qPrintable(info.error));
            bars.append(p.addMedia(mediaFromInfo(path, info)));
        }
        Media title;
        title.generator = QStringLiteral("text");
        title.hasVideo = true;
        title.size = p.size;
        title.durationUs = 3600LL * 1000000;
        title.id = p.addMedia(title);
        const int32_t first = testsupport::put(p, bars[0], testsupport::V1, 0, kCut);
        const int32_t second = testsupport::put(p, bars[1], testsupport::V1, kCut, kLength - kCut);
        const int32_t words = testsupport::put(p, title.id, testsupport::V2, 0, kLength);
        for (Clip &c : p.clips) {
            if (c.id == second) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = kMix;
                c.transition.ease = 0; // linear: the mix is the progress
            } else if (c.id == words) {
                c.fx->text = QStringLiteral("HDR");
                c.fx->params[TextSize].value = 90;
                c.fx->params[PosY].value = 115;
            } else if (c.id == first && graded) {
                c.fx->params[Contrast].value = 20;
            }
        }
        const auto context = std::make_shared<EditorContext>();
        installTransitions(*context, QString());
        installTitles(*context);
        ExportServices services;
        services.context = context;
        QVERIFY(findExportPreset(preset));
        const EncodeSettings s = presetFilm(preset, p, dir.filePath("film.mp4"));
        QString message;
        QVERIFY2(exportRun(p, s, nullptr, {}, &message, services), qPrintable(message));
        // Titles and dissolves act on the wide pictures; a grade is named.
        QCOMPARE(message.contains(QStringLiteral("Drawn at 8 bits a channel in the HDR film: bars-a.mp4")), graded);
        if (graded)
            return;

        const QString filter = source == target ? QString() : zscaleTo(source, target);
        const QList<Codes> a = codesAtBars(barsA, filter), b = codesAtBars(barsB, filter);
        const QList<Codes> before = codesAtBars(s.path, {}, kBefore), mixed = codesAtBars(s.path, {}, kInMix);
        QCOMPARE(a.size(), int(std::size(kBars)));
        QCOMPARE(b.size(), int(std::size(kBars)));
        QCOMPARE(before.size(), int(std::size(kBars)));
        QCOMPARE(mixed.size(), int(std::size(kBars)));
        // The dissolve's weight at its fourth frame, taken at the frame's middle.
        constexpr double kWeight = (kInMix - kCut + 0.5) / kMix;
        constexpr int kCodes = 2;
        // The encoder moves a still bar's codes by a few on the frames that change around it.
        constexpr int kMixCodes = 5;
        QString table;
        bool near = true;
        const auto within = [&](const char *what, const Codes &got, double y, double cb, double cr, int codes) {
            const bool close = std::abs(got.y - y) <= codes && std::abs(got.cb - cb) <= codes
                && std::abs(got.cr - cr) <= codes;
            near = near && close;
            table += QStringLiteral("%1 %2/%3/%4 (want %5/%6/%7); ")
                         .arg(QLatin1String(what))
                         .arg(got.y)
                         .arg(got.cb)
                         .arg(got.cr)
                         .arg(y, 0, 'f', 1)
                         .arg(cb, 0, 'f', 1)
                         .arg(cr, 0, 'f', 1);
        };
        for (int i = 0; i < a.size(); ++i)
            within(kBars[i].name, before.at(i), a.at(i).y, a.at(i).cb, a.at(i).cr, kCodes);
        for (int i = 0; i < a.size(); ++i) {
            const auto mix = [&](int from, int to) { return from * (1 - kWeight) + to * kWeight; };
            within(qPrintable(QStringLiteral("mixed ") + QLatin1String(kBars[i].name)), mixed.at(i),
                   mix(a.at(i).y, b.at(i).y), mix(a.at(i).cb, b.at(i).cb), mix(a.at(i).cr, b.at(i).cr), kMixCodes);
        }

        // The title: the pixels that differ from the bars beneath, all in the lower part.
        const QByteArray film = rawFrame(s.path, {}, kBefore), under = rawFrame(barsA, filter);
        QVERIFY(!film.isEmpty() && !under.isEmpty());
        const auto *f = reinterpret_cast<const quint16 *>(film.constData());
        const auto *u = reinterpret_cast<const quint16 *>(under.constData());
        int changed = 0, changedAbove = 0;
        constexpr int kTitleTop = 220;
        for (qsizetype at = 0; at < kPlane; ++at) {
            if (std::abs(int(f[at]) - int(u[at])) <= 24)
                continue;
            if (at / kSize.width() < kTitleTop) {
                ++changedAbove;
                continue;
            }
            ++changed;
        }
        table += QStringLiteral("title over %1 pixels, %2 changed above it; ").arg(changed).arg(changedAbove);

        // The title alone over black in this film and in an SDR one: its
        // colours as zscale brings the SDR film's into this one, SDR white
        // at 203 cd/m2.
        Project alone;
        alone.size = kSize;
        alone.fps = 25;
        alone.media.append(title);
        alone.nextId = std::max(alone.nextId, title.id + 1);
        for (const Clip &c : std::as_const(p.clips))
            if (c.id == words) {
                Clip only = c;
                only.track = testsupport::V1;
                only.length = 3;
                alone.clips.append(only);
            }
        const EncodeSettings sdr = presetFilm("yt-1080", alone, dir.filePath("title-sdr.mp4"));
        const EncodeSettings hdr = presetFilm(preset, alone, dir.filePath("title-hdr.mp4"));
        QVERIFY2(exportRun(alone, sdr, nullptr, {}, &message, services), qPrintable(message));
        QVERIFY2(exportRun(alone, hdr, nullptr, {}, &message, services), qPrintable(message));
        const Drawn drawn = drawnAsZscaleSays(hdr.path, sdr.path, target);
        table += QStringLiteral("title alone: ") + drawn.text;
        qInfo().noquote() << table;
        QVERIFY2(near, qPrintable(table));
        QVERIFY2(changed > 2000, qPrintable(table));
        QVERIFY2(changedAbove < 50, qPrintable(table));
        QVERIFY2(drawn.inked > 2000, qPrintable(table));
        QVERIFY2(drawn.close, qPrintable(table));
        // The title at SDR white or under.
        if (target == "pq")
            QVERIFY2(pqNits(drawn.brightest) <= 203 * 1.05, qPrintable(table));
    }

    void drawnOverTheFilm_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("target");
        QTest::newRow("watermark, HDR10") << "watermark" << "hevc-hdr10" << "pq";
        QTest::newRow("watermark, HLG") << "watermark" << "hevc-hlg" << "hlg";
        QTest::newRow("burnt-in subtitles, HDR10") << "subtitles" << "hevc-hdr10" << "pq";
        QTest::newRow("burnt-in subtitles, HLG") << "subtitles" << "hevc-hlg" << "hlg";
    }

    // What the export draws over every frame (a watermark, open captions)
    // takes an HDR film's coding as its titles do: over black, as zscale
    // brings the SDR film's into it, SDR white at 203 cd/m2.
    void drawnOverTheFilm()
    {
        QFETCH(QString, over);
        QFETCH(QString, preset);
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString black = dir.filePath("black.mp4");
        QVERIFY(testsupport::runFfmpeg({"-f", "lavfi", "-i",
                                        QStringLiteral("color=black:s=%1x%2:r=25").arg(kSize.width()).arg(kSize.height()),
                                        "-frames:v", "5", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "4",
                                        "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
                                        black}));
        const MediaInfo info = openMediaFile(black);
        QVERIFY2(info.ok, qPrintable(info.error));
        Project p;
        p.size = kSize;
        p.fps = 25;
        testsupport::put(p, p.addMedia(mediaFromInfo(black, info)), testsupport::V1, 0, 5);
        if (over == "subtitles") {
            SubtitleTrack words;
            words.id = p.takeId();
            words.burnIn = true;
            words.cues.append({0, 5, QStringLiteral("Words over the film")});
            p.subtitles.append(words);
        }
        const auto film = [&](const QString &name, const QString &chosen) {
            EncodeSettings s = presetFilm(chosen, p, dir.filePath(name));
            if (over == "watermark") {
                s.watermarkText = QStringLiteral("MARK");
                s.watermarkPosition = 4;
                s.watermarkOpacity = 100;
                s.watermarkSize = 40;
            }
            return s;
        };
        const EncodeSettings sdr = film("sdr.mp4", "yt-1080"), hdr = film("hdr.mp4", preset);
        QString message;
        QVERIFY2(exportRun(p, sdr, nullptr, {}, &message), qPrintable(message));
        QVERIFY2(exportRun(p, hdr, nullptr, {}, &message), qPrintable(message));
        const Drawn drawn = drawnAsZscaleSays(hdr.path, sdr.path, target, true);
        qInfo().noquote() << drawn.text;
        QVERIFY2(drawn.inked > 500, qPrintable(drawn.text));
        QVERIFY2(drawn.close, qPrintable(drawn.text));
        if (target == "pq")
            QVERIFY2(std::abs(pqNits(drawn.most) - 203) <= 0.05 * 203, qPrintable(drawn.text));
    }
};

QTEST_MAIN(TestHdrExport)
#include "tst_hdrexport.moc"
