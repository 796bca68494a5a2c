/*
 * Measures sampled pictures for black and standstill, and names video formats. analysePicture
 * shrinks a picture to a thumbnail, takes brightness and change from it and leaves the thumbnail
 * in the state for the next call. Each input therefore needs its own state, fed in order of time.
 * The naming functions keep no state and work from size, rate or device name alone.
 */
#include "studio/diagnostics/picturemeasures.h"
#include "common/unittexts.h"

#include "common/signalmath.h"

#include <QStringList>

#include <cmath>
#include <numeric>

namespace {

constexpr int kThumbWidth = 32;
constexpr int kThumbHeight = 18;
constexpr double kBlackMean = 20;
constexpr double kBlackDeviation = 6;
constexpr double kStillChange = 0.15;
constexpr int kDrawnAlpha = 128; // a see-through pixel at least half covered counts as drawn

// The weights add up to 32, so white stays 255 and the result stays within 0..255 in whole
// numbers.
int gray(QRgb p)
{
    return (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
}

} // namespace

void analysePicture(VideoState &state, const QImage &picture, qint64 nowMs)
{
    if (picture.isNull())
        return;
    // The proportions are dropped so that each thumbnail has the same 576 pixels and can be
    // compared point by point with the last. The fast scaling picks pixels without blending them.
    const QImage small = picture.scaled(kThumbWidth, kThumbHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage thumb = small.convertToFormat(QImage::Format_RGB32);
    // A see-through picture (a web widget over the scene) is judged by what
    // it draws: where it lets the scene through is no black.
    const bool seeThrough = small.hasAlphaChannel();
    // ARGB32 holds colours not multiplied by alpha, so a half-transparent white pixel still
    // measures as white.
    const QImage alpha = seeThrough ? small.convertToFormat(QImage::Format_ARGB32) : QImage();
    const bool compare = !state.previous.isNull();
    double sum = 0, squares = 0, difference = 0;
    int drawn = 0;
    for (int y = 0; y < kThumbHeight; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(thumb.constScanLine(y));
        const auto *shown = seeThrough ? reinterpret_cast<const QRgb *>(alpha.constScanLine(y)) : nullptr;
        const auto *before = compare ? reinterpret_cast<const QRgb *>(state.previous.constScanLine(y)) : nullptr;
        for (int x = 0; x < kThumbWidth; ++x) {
            // The change is summed before see-through pixels are skipped, so it covers the whole
            // thumbnail, while mean and deviation cover drawn pixels only.
            if (before)
                difference += std::abs(gray(row[x]) - gray(before[x]));
            if (shown && qAlpha(shown[x]) < kDrawnAlpha)
                continue;
            const QRgb p = shown ? shown[x] : row[x];
            const double luma = luma709(qRed(p), qGreen(p), qBlue(p));
            sum += luma;
            squares += luma * luma;
            ++drawn;
        }
    }
    const double n = kThumbWidth * kThumbHeight;
    state.mean = drawn ? sum / drawn : 0;
    // Rounding can bring the variance of an even picture just below 0, where the square root would
    // give NaN.
    state.deviation = drawn ? std::sqrt(std::max(0.0, squares / drawn - state.mean * state.mean)) : 0;
    // Without an earlier thumbnail the change is 255, so a first picture never starts a still run.
    state.change = compare ? difference / n : 255.0;
    state.previous = thumb;
    // Black needs a low mean and little variation, so a dark picture with bright details does not
    // count. A picture with nothing drawn has a mean of 0 and is kept out by the first test.
    if (drawn > 0 && state.mean < kBlackMean && state.deviation < kBlackDeviation) {
        // 0 means no run; the start time is kept while the run lasts, so its length is the present
        // time less this value.
        if (state.blackSinceMs == 0)
            state.blackSinceMs = nowMs;
    } else {
        state.blackSinceMs = 0;
    }
    // Over 576 pixels the limit of 0.15 allows a summed grey difference of up to 86, which lets
    // slight noise pass as still.
    if (state.change < kStillChange) {
        if (state.stillSinceMs == 0)
            state.stillSinceMs = nowMs;
    } else {
        state.stillSinceMs = 0;
    }
}

QString aspectName(QSize size)
{
    // A QSize with a height of 0 is still valid, so the division below needs its own test.
    if (!size.isValid() || size.height() == 0)
        return QStringLiteral("—");
    static const struct
    {
        const char *name;
        double value;
    } known[] = {{"16:9", 16.0 / 9}, {"4:3", 4.0 / 3},  {"17:9 (DCI)", 256.0 / 135}, {"21:9", 7.0 / 3},
                 {"1:1", 1.0},       {"9:16", 0.5625}, {"5:4", 1.25},               {"16:10", 1.6}};
    // The tolerance of 0.02 catches near sizes: 1366 by 768 gives 1.779 and reads "16:9". 720 by
    // 480 gives 1.5, matches none and is reduced to "3:2".
    const double r = double(size.width()) / size.height();
    for (const auto &k : known)
        if (std::abs(r - k.value) < 0.02)
            return QLatin1String(k.name);
    const int g = std::gcd(size.width(), size.height());
    return QStringLiteral("%1:%2").arg(size.width() / g).arg(size.height() / g);
}

QString videoFormatName(QSize size, double rate, bool interlaced)
{
    if (!size.isValid())
        return QStringLiteral("—");
    QString rateText;
    // 59.94 is 0.06 from a whole number and keeps two decimals; 50 is written without any. A rate
    // of 0 or less is left out.
    if (rate > 0)
        rateText = std::abs(rate - std::round(rate)) > 0.02 ? figureText(rate, 2)
                                                           : QString::number(int(rate + 0.5));
    // An interlaced name carries the field rate, twice the frame rate and rounded: 25 gives 50 and
    // 29.97 gives 60.
    const QString last = interlaced && rate > 0 ? QString::number(int(2 * rate + 0.5)) : rateText;
    return QStringLiteral("%1%2%3").arg(size.height()).arg(interlaced ? QLatin1Char('i') : QLatin1Char('p')).arg(last);
}

QString sdiLinkName(QSize size, double rate, bool interlaced)
{
    if (!size.isValid())
        return {};
    if (size.height() <= 576)
        return QStringLiteral("SD-SDI");
    // Pixels per second, with 25 pictures assumed for an unknown rate. Progressive 1920 by 1080 at
    // 50 gives 103680000 and reads "3G-SDI"; 3840 by 2160 at 50 gives 414720000 and reads
    // "12G-SDI".
    double load = double(size.width()) * size.height() * (rate > 0 ? rate : 25.0);
    if (interlaced)
        load /= 2;
    if (load <= 63244800)
        return QStringLiteral("HD-SDI");
    if (load <= 125452800)
        return QStringLiteral("3G-SDI");
    if (load <= 252979200)
        return QStringLiteral("6G-SDI");
    return QStringLiteral("12G-SDI");
}

bool isCaptureCard(const QString &deviceName)
{
    // The words must stay in lower case, because the device name is lowered before the search. A
    // word matches anywhere in the name.
    static const QStringList words = {
        QStringLiteral("blackmagic"), QStringLiteral("decklink"),  QStringLiteral("ultrastudio"),
        QStringLiteral("intensity"),  QStringLiteral("aja"),       QStringLiteral("magewell"),
        QStringLiteral("elgato"),     QStringLiteral("avermedia"), QStringLiteral("yuan"),
        QStringLiteral("datapath"),   QStringLiteral("matrox"),    QStringLiteral("bluefish"),
        QStringLiteral("deltacast"),  QStringLiteral("stream labs"), QStringLiteral("kona"),
        QStringLiteral("corvid"),     QStringLiteral("usb capture")};
    const QString lower = deviceName.toLower();
    for (const QString &w : words)
        if (lower.contains(w))
            return true;
    return false;
}
