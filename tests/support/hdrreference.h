#pragma once

#include <QString>

namespace testsupport {

// ffmpeg's reading of an HDR picture on an SDR screen: linear light at
// 100 cd/m2 white, BT.709's primaries, Hable's curve, BT.709's transfer, then
// held to the R'G'B' cube as an SDR picture is (left in float, zscale codes
// the BT.2020 colours outside BT.709 as YUV no screen shows), coded in `format`.
inline QString hdrToSdrReference(const QString &format = QStringLiteral("yuv420p"))
{
    return QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                          "zscale=t=bt709:r=pc,format=gbrp16le,zscale=m=bt709:r=tv,format=")
        + format;
}

} // namespace testsupport
