#include "studio/control/ltcselftest.h"

#include "studio/control/ltcgenerator.h"
#include "studio/control/ltcreader.h"

#include <vector>

namespace {
constexpr double kRates[] = {25, 24, 29.97, 30};
constexpr float kLevel = 0.3f;
} // namespace

QStringList ltcSelfTest()
{
    QStringList lines;
    std::vector<float> block;
    for (double x : kRates) {
        const bool drop = x > 29.9 && x < 29.99;
        const int rate = drop ? 30 : int(x);
        LtcEncoder encoder(48000, x);
        LtcDecoder decoder(48000);
        const qint64 first = Timecode{10, 0, 59, 20, drop, true}.frameCount(rate);
        const int made = 3 * rate;
        int read = 0;
        Timecode firstRead;
        Timecode lastRead;
        for (int j = 0; j < made; ++j) {
            block.clear();
            LtcGenerator::encodeFrame(encoder, Timecode::fromFrameCount(first + j, rate, drop), block, kLevel);
            for (size_t k = 0; k < block.size(); ++k)
                block[k] = block[k] * 0.8f + float((qint64(j) * 7919 + qint64(k)) % 13 - 6) * 0.02f / 6;
            if (LtcReader::decodeSamples(decoder, block.data(), int(block.size()))) {
                ++read;
                lastRead = decoder.lastFrame();
                if (read == 1)
                    firstRead = lastRead;
            }
        }
        lines << QStringLiteral("%1 fps: made %2, read %3, first %4, last %5, rate %6")
                     .arg(QString::number(x))
                     .arg(made)
                     .arg(read)
                     .arg(firstRead.toString(), lastRead.toString())
                     .arg(decoder.rate());
    }
    return lines;
}
