/*
 * Turns a stored backend preference and a codec into an ordered list of encoder names to try, by
 * walking one fixed table twice: first for the preferred row, then for the rest.
 */
#include "common/encodertable.h"

#include <algorithm>
#include <cstring>

const EncoderBackend encoderTable[5] = {
    {"nvenc", "h264_nvenc", "hevc_nvenc"},
    {"amf", "h264_amf", "hevc_amf"},
    {"qsv", "h264_qsv", "hevc_qsv"},
    {"vaapi", "h264_vaapi", "hevc_vaapi"},
    {"software", "libx264", "libx265"},
};

namespace {
constexpr const char *kByNameOnly = "vaapi";
}

std::vector<const char *> encoderCandidates(const QString &backend, int codec)
{
    // Stored settings of the Windows build name the by-name-only row "mf".
    const QString chosen = backend == QLatin1String("mf") ? QString::fromLatin1(kByNameOnly) : backend;
    std::vector<const char *> out;
    auto encoderOf = [codec](const EncoderBackend &row) {
        return codec == CodecHevc ? row.hevc : row.h264;
    };
    for (const EncoderBackend &row : encoderTable) {
        if (chosen == QLatin1String(row.name) && encoderOf(row))
            out.push_back(encoderOf(row));
    }
    for (const EncoderBackend &row : encoderTable) {
        const char *name = encoderOf(row);
        if (!name)
            continue;
        if (std::strcmp(row.name, kByNameOnly) == 0 && chosen != QLatin1String(kByNameOnly))
            continue;
        // The preferred name is already in the list from the first pass, so it is not added twice:
        // "qsv" with CodecHevc gives hevc_qsv, hevc_nvenc, hevc_amf, libx265.
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}
