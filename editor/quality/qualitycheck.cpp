#include "editor/quality/qualitycheck.h"

#include "common/avholders.h"
#include "common/framecolour.h"
#include "common/unittexts.h"
#include "editor/effects/gradegamut.h"
#include "editor/render/mediareader.h"
#include "editor/render/playerloudness.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

constexpr QSize kRenderBox(256, 144);
constexpr QSize kThumbnailBox(160, 90);
constexpr double kDarkLuma = 0.1;
constexpr double kDarkShare = 0.98;
constexpr double kFrozenDifference = 1.5; // thousandths of luma, mean per pixel
constexpr float kFullScale = 0.999f;
constexpr int kClipRun = 3;
constexpr int kProgressEvery = 5;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::QualityCheck", text);
}

struct Run
{
    qint64 start = -1;
    double value = 0;
    QImage thumbnail;

    bool open() const { return start >= 0; }
    void reset() { *this = Run(); }
};

QImage thumbnailOf(const QImage &frame)
{
    return frame.scaled(kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString seconds(qint64 frames, int fps)
{
    return figureText(double(frames) / fps, 1);
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Whether every enabled picture clip covering the frame shows a still or a
// generated picture, so that standing still is meant.
bool showsStill(const Project &project, qint64 frame)
{
    bool any = false;
    for (const Clip &c : project.clips) {
        const Track *t = project.track(c.track);
        if (!c.enabled || !t || t->kind != 0 || frame < c.start || frame >= c.start + c.length)
            continue;
        any = true;
        const Media *m = project.mediaById(c.media);
        if (!m || !(m->still || !m->generator.isEmpty()))
            return false;
    }
    return any;
}

class Check
{
public:
    Check(const Project &project, const QcSettings &settings)
        : m_project(project),
          m_settings(settings)
    {
    }

    void add(int kind, int severity, qint64 start, qint64 end, double value, const QString &text,
             const QImage &thumbnail = {})
    {
        m_report.findings.append({kind, severity, start, end, value, text, thumbnail});
    }

    void closeBlack(qint64 end)
    {
        const qint64 length = end - m_black.start;
        if (length >= std::lround(fps() * m_settings.minBlackSeconds))
            add(0, 1, m_black.start, end, 0, tr("%1 s of black").arg(seconds(length, fps())), m_black.thumbnail);
        m_black.reset();
    }

    void closeFrozen(qint64 end)
    {
        const qint64 start = m_frozen.start;
        if (end - start + 1 >= std::lround(fps() * m_settings.minFrozenSeconds)) {
            const QString length = seconds(end - start, fps());
            if (showsStill(m_project, (start + end) / 2))
                add(1, 0, start, end, 0, tr("%1 s without movement (a still picture or graphic)").arg(length),
                    m_frozen.thumbnail);
            else
                add(1, 1, start, end, 0, tr("%1 s without movement in moving footage").arg(length), m_frozen.thumbnail);
        }
        m_frozen.reset();
    }

    void closeGamut(qint64 end)
    {
        const double share = m_gamut.value;
        const QString percent = figureText(share * 100, share < 0.01 ? 2 : 1);
        add(2, 1, m_gamut.start, end, share,
            tr("Up to %1% of the picture outside the composite gamut (-20%..120%)").arg(percent), m_gamut.thumbnail);
        m_gamut.reset();
    }

    void closeClipping()
    {
        add(3, 2, m_clipping.start, m_lastClipped + 1, m_clipping.value,
            tr("%1 clipped samples (at full scale)").arg(qint64(m_clipping.value)));
        m_clipping.reset();
    }

    void closeSilence(qint64 end)
    {
        const qint64 length = end - m_silence.start;
        if (length >= std::lround(fps() * m_settings.minSilenceSeconds))
            add(4, 1, m_silence.start, end, 0,
                tr("%1 s of silence (under %2 dBFS)")
                    .arg(seconds(length, fps()), QString::number(m_settings.silenceDbfs)));
        m_silence.reset();
    }

    int fps() const { return m_report.fps; }

    void sourceFiles();
    void gaps();
    bool frames(const std::function<bool(double)> &progress);
    void picture(qint64 i, const QImage &rendered);
    void sound(qint64 i, const float *samples, int count);
    void loudness();

    const Project &m_project;
    const QcSettings &m_settings;
    QcReport m_report;
    Run m_black, m_frozen, m_gamut, m_clipping, m_silence;
    std::vector<int> m_previousLuma, m_luma;
    bool m_hasPrevious = false;
    float m_highestPeak = 0;
    qint64 m_peakFrame = 0;
    qint64 m_lastClipped = 0;
    LoudnessMeter m_meter;
};

void Check::sourceFiles()
{
    QSet<int32_t> used;
    for (const Clip &c : m_project.clips)
        if (c.enabled)
            used.insert(c.media);
    for (const Media &m : m_project.media) {
        if (!used.contains(m.id) || !m.generator.isEmpty())
            continue;
        qint64 at = -1;
        for (const Clip &c : m_project.clips)
            if (c.media == m.id && (at < 0 || c.start < at))
                at = c.start;
        const QString name = fileName(m.path);
        if (!QFileInfo::exists(m.path)) {
            add(8, 2, at, at, 0, tr("%1 is not where it was: %2").arg(name, QDir::toNativeSeparators(m.path)));
            continue;
        }
        if (!m.hasVideo)
            continue;
        const double r = m.fps;
        if (!m.still && r > 0 && std::abs(r - fps()) > 0.01 && std::abs(r - 2.0 * fps()) > 0.01)
            add(9, 0, at, at, r,
                tr("%1 is %2 fps in a %3 fps sequence: frames are repeated or skipped")
                    .arg(name, QString::number(r, 'g', 4), QString::number(fps())));
        bool hdr = false, bt601 = false;
        const QString space = colourSpaceText(m.path, &hdr, &bt601, nullptr);
        if (space.isEmpty())
            continue;
        m_report.colourSpaces.append(name + QStringLiteral(": ") + space);
        if (hdr)
            add(10, 1, at, at, 0,
                tr("%1 is HDR (%2) in a Rec.709 SDR edit: it will look flat and washed out unless it is graded")
                    .arg(name, space));
        else if (bt601)
            add(10, 0, at, at, 0, tr("%1 is BT.601 (standard definition colours): converted to Rec.709").arg(name));
    }
}

void Check::gaps()
{
    QList<QPair<qint64, qint64>> spans;
    for (const Clip &c : m_project.clips) {
        const Track *t = m_project.track(c.track);
        if (c.enabled && t && t->kind == 0 && !t->muted)
            spans.append({c.start, c.start + c.length});
    }
    if (spans.isEmpty()) {
        if (m_report.frames > 0)
            add(7, 2, 0, m_report.frames, 0, tr("There is no picture in the edit"));
        return;
    }
    std::sort(spans.begin(), spans.end());
    qint64 covered = 0;
    for (const auto &[start, end] : spans) {
        if (start > covered)
            add(7, 2, covered, start, 0,
                tr("Nothing on the picture tracks for %1 s: black on air").arg(seconds(start - covered, fps())));
        covered = std::max(covered, end);
    }
}

void Check::picture(qint64 i, const QImage &rendered)
{
    QImage frame = rendered.convertToFormat(QImage::Format_ARGB32);
    const qsizetype n = qsizetype(frame.width()) * frame.height();
    m_luma.resize(size_t(n));
    qsizetype dark = 0, outside = 0;
    double sum = 0;
    int *luma = m_luma.data();
    for (int y = 0; y < frame.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            QRgb px = row[x];
            const int a = qAlpha(px);
            if (a < 255) {
                px = qRgb(qRed(px) * a / 255, qGreen(px) * a / 255, qBlue(px) * a / 255);
                row[x] = px;
            }
            const double v = luma709(px);
            *luma++ = int(v * 1000);
            dark += v < kDarkLuma;
            sum += v;
            outside += outOfGamut(px);
        }
    }
    const double mean = n ? sum / n : 0;
    const bool black = m_settings.blackLevel >= mean && dark >= kDarkShare * n;
    if (black) {
        if (!m_black.open())
            m_black = {i, 0, thumbnailOf(frame)};
    } else if (m_black.open()) {
        closeBlack(i);
    }

    bool still = false;
    if (m_hasPrevious && m_previousLuma.size() == m_luma.size() && !black) {
        qint64 total = 0;
        for (size_t k = 0; k < m_luma.size(); ++k)
            total += std::abs(m_luma[k] - m_previousLuma[k]);
        const double d = m_luma.empty() ? 0 : double(total) / double(m_luma.size());
        still = d < kFrozenDifference;
    }
    if (still) {
        if (!m_frozen.open())
            m_frozen = {i - 1, 0, thumbnailOf(frame)};
    } else if (m_frozen.open()) {
        closeFrozen(i);
    }
    std::swap(m_previousLuma, m_luma);
    m_hasPrevious = true;

    const double share = n ? double(outside) / double(n) : 0;
    if (share > m_settings.gamutFraction) {
        if (!m_gamut.open())
            m_gamut = {i, 0, thumbnailOf(frame)};
        m_gamut.value = std::max(m_gamut.value, share);
    } else if (m_gamut.open()) {
        closeGamut(i);
    }
}

void Check::sound(qint64 i, const float *samples, int count)
{
    m_meter.push(samples, count);
    float peak = 0;
    double squares = 0;
    int run = 0;
    qint64 clipped = 0;
    for (int k = 0; k < 2 * count; ++k) {
        const float v = std::abs(samples[k]);
        peak = std::max(peak, v);
        squares += double(samples[k]) * samples[k];
        if (v >= kFullScale) {
            ++run;
            if (run == kClipRun)
                clipped += kClipRun;
            else if (run > kClipRun)
                ++clipped;
        } else {
            run = 0;
        }
    }
    if (peak > m_highestPeak) {
        m_highestPeak = peak;
        m_peakFrame = i;
    }
    if (clipped > 0) {
        if (!m_clipping.open())
            m_clipping.start = i;
        m_clipping.value += double(clipped);
        m_lastClipped = i;
    } else if (m_clipping.open() && i - m_lastClipped > fps() / 2) {
        closeClipping();
    }
    const double level = 10 * std::log10(std::max(squares / (2.0 * count), 1e-12));
    if (m_settings.silenceDbfs > level) {
        if (!m_silence.open())
            m_silence.start = i;
    } else if (m_silence.open()) {
        closeSilence(i);
    }
}

bool Check::frames(const std::function<bool(double)> &progress)
{
    const QSize fitted = m_project.size.scaled(kRenderBox, Qt::KeepAspectRatio);
    const QSize size(std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1));
    Renderer renderer(size);
    renderer.setProject(m_project);
    const int w = 48000 / fps();
    std::vector<float> buffer(size_t(2 * std::max(w, 1)));
    bool hasSound = false;
    for (const Clip &c : m_project.clips) {
        const Track *t = m_project.track(c.track);
        hasSound = hasSound || (t && t->kind == 1);
    }
    const bool withSound = m_settings.sound && hasSound && w > 0;
    const qint64 total = m_report.frames;
    for (qint64 i = 0; i < total; ++i) {
        if (progress && i % kProgressEvery == 0 && !progress(double(i) / double(total)))
            return false;
        if (m_settings.picture)
            picture(i, renderer.renderFrame(i));
        if (withSound) {
            renderer.mixSound(i * w, buffer.data(), w);
            sound(i, buffer.data(), w);
        }
    }
    if (m_black.open())
        closeBlack(total);
    if (m_frozen.open())
        closeFrozen(total);
    if (m_gamut.open())
        closeGamut(total);
    if (m_silence.open())
        closeSilence(total);
    if (m_clipping.open())
        closeClipping();
    if (!m_settings.sound)
        return true;
    if (!hasSound) {
        add(4, 1, 0, total, 0, tr("The edit has no sound"));
        return true;
    }
    m_report.loudness = m_meter.integrated();
    m_report.truePeak = amplitudeToDb(m_meter.truePeak);
    const double lufs = m_report.loudness;
    if (lufs > -70 && std::abs(lufs - m_settings.targetLufs) > m_settings.tolerance)
        add(5, 2, 0, total, lufs,
            tr("%1 LUFS integrated; the target is %2 LUFS ±%3 (the mixer can normalise it)")
                .arg(figureText(lufs, 1), figureText(m_settings.targetLufs, 0),
                     figureText(m_settings.tolerance, 0)));
    if (m_report.truePeak > m_settings.truePeakCeiling)
        add(6, 2, m_peakFrame, m_peakFrame, m_report.truePeak,
            tr("%1 dBTP; the ceiling is %2 dBTP")
                .arg(figureText(m_report.truePeak, 1), figureText(m_settings.truePeakCeiling, 0)));
    return true;
}

} // namespace

qint64 QcReport::count(int severity) const
{
    return std::count_if(findings.cbegin(), findings.cend(),
                         [severity](const QcFinding &f) { return f.severity == severity; });
}

QcReport checkQuality(const Project &project, const QcSettings &settings, const std::function<bool(double)> &progress)
{
    Check check(project, settings);
    QcReport &report = check.m_report;
    report.startedAt = QDateTime::currentDateTime();
    report.size = project.size;
    report.fps = std::max(1, int(project.fps));
    report.frames = project.endFrame();
    check.sourceFiles();
    check.gaps();
    if (!check.frames(progress))
        return report;
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const QcFinding &a, const QcFinding &b) { return a.start < b.start; });
    report.complete = true;
    if (progress)
        progress(1.0);
    return report;
}

QString colourSpaceText(const QString &path, bool *hdr, bool *bt601, bool *fullRange)
{
    for (bool *flag : {hdr, bt601, fullRange})
        if (flag)
            *flag = false;
    const av::Format format = openLocalInput(path);
    if (!format)
        return {};
    const AVCodecParameters *par = nullptr;
    for (unsigned k = 0; k < format->nb_streams; ++k) {
        const AVStream *s = format->streams[k];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            par = s->codecpar;
            break;
        }
    }
    if (!par)
        return {};
    const int trc = par->color_trc, primaries = par->color_primaries, matrix = par->color_space;
    QString label;
    if (av::isHdrTransfer(trc))
        label = QStringLiteral("BT.2020 %1 (HDR)")
                    .arg(trc == AVCOL_TRC_SMPTE2084 ? QStringLiteral("PQ") : QStringLiteral("HLG"));
    else if (primaries == AVCOL_PRI_BT2020 || matrix == AVCOL_SPC_BT2020_NCL || matrix == AVCOL_SPC_BT2020_CL)
        label = QStringLiteral("BT.2020");
    else if (matrix == AVCOL_SPC_BT470BG || matrix == AVCOL_SPC_SMPTE170M || primaries == AVCOL_PRI_BT470BG
             || primaries == AVCOL_PRI_SMPTE170M)
        label = QStringLiteral("BT.601");
    else if (matrix == AVCOL_SPC_BT709 || primaries == AVCOL_PRI_BT709)
        label = QStringLiteral("BT.709");
    const bool full = par->color_range == AVCOL_RANGE_JPEG;
    if (!label.isEmpty()) {
        if (full)
            label += QStringLiteral(", ") + tr("full range");
        if (const char *name = av_get_pix_fmt_name(AVPixelFormat(par->format)))
            label += QStringLiteral(", ") + QString::fromLatin1(name);
    }
    if (hdr)
        *hdr = av::isHdrTransfer(trc);
    if (bt601)
        *bt601 = label.startsWith(QLatin1String("BT.601"));
    if (fullRange)
        *fullRange = full;
    return label;
}

QString qualityCheckName(int kind)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Black frames"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Frozen picture"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Not broadcast safe"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Sound clipping"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Silence"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Loudness"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "True peak"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Gap in the picture"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Missing file"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Frame rate"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Colour space"),
        QT_TRANSLATE_NOOP("editor::QualityCheck", "Dropped frames"),
    };
    if (kind < 0 || kind >= int(std::size(names)))
        return {};
    return tr(names[kind]);
}

QString qualityTimecode(qint64 frame, int fps)
{
    fps = std::max(fps, 1);
    const qint64 f = std::max<qint64>(frame, 0);
    const qint64 s = f / fps;
    const qint64 h = s / 3600;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3:%4").arg(two(h), two(s / 60 - h * 60), two(s % 60), two(f % fps));
}

} // namespace editor
