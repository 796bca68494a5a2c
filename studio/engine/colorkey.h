#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// A colour key carried in a live source's text: pixels near the key colour
// become transparent with a soft edge, the colour's spill is pulled out of
// the subject, and the kept part can be cropped and toned.
struct ColorKey
{
    bool enabled = false;
    QColor color{0, 177, 64};
    int tolerance = 40;  // 1..100
    int softness = 40;   // 0..100
    int spill = 100;     // 0..100 per cent
    int cropLeft = 0;    // 0..45 per cent of each side
    int cropTop = 0;
    int cropRight = 0;
    int cropBottom = 0;
    int brightness = 0;  // -50..50
    int contrast = 0;    // -50..50

    bool operator==(const ColorKey &) const = default;

    // "key:#rrggbb:tol:soft:spill:cl:ct:cr:cb:bright:contrast"; anything not
    // starting with "key:" is the default key, switched off. Bad fields fall
    // back one by one, so a damaged text never fails.
    static ColorKey fromString(const QString &text);
    // The empty text for a disabled key.
    static QString toString(const ColorKey &key);
};

// The key's work one row at a time, for callers that make the rows they key
// band by band (a camera scaled and keyed while its rows are in the cache).
class ColorKeyRows
{
public:
    ColorKeyRows(const ColorKey &key, QSize size);
    // Row y of a picture of the size, keyed from in (which may be out) into
    // out as premultiplied ARGB32.
    void key(const QRgb *in, QRgb *out, int y) const;

private:
    template <int D, bool Toned>
    void keyRow(const QRgb *in, QRgb *out, int y) const;

    int m_width = 0;
    int m_keyCb = 0;
    int m_keyCr = 0;
    double m_inner = 0;
    int m_inner2 = 0;
    int m_outer2 = 0;
    double m_edgeWidth = 0;
    int m_dominant = 1;
    int m_spill = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_left = 0;
    int m_right = 0;
    bool m_toned = false;
    uchar m_tone[256] = {};
};

// Keys the picture in place in bands of 64 rows on the global pool; the
// picture leaves as premultiplied ARGB32 whatever it came in.
void applyColorKey(QImage &picture, const ColorKey &key);

// A person picture that the key left almost wholly opaque (an unkeyed
// camera) becomes a centred strip with faded sides; true when it was cut.
bool cutOutUnkeyed(QImage &picture);
