#pragma once
// EBU STL files laid out byte by byte, as Tech 3264 places the fields, so a
// reader is checked against the format rather than against its own writer.
#include <QByteArray>

#include <initializer_list>

namespace testsupport {

inline QByteArray stlBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// A header: code page, disk format, display standard, code table, language,
// then the fields up to the programme's start time code; every other byte a space.
inline QByteArray handGsi(const QByteArray &startOfProgramme = "00000000")
{
    QByteArray g(1024, ' ');
    g.replace(0, 16, "850STL25.01 0009");
    g.replace(238, 18, "000010000100140231");
    g.replace(256, 8, startOfProgramme);
    g.replace(264, 8, "00000000");
    return g;
}

// One TTI block: group, subtitle number (low byte first), extension block,
// cumulative status, time codes in and out (hours, minutes, seconds, frames),
// the vertical position, centred, no comment, the text field filled with 0x8F.
inline QByteArray handTti(int number, int extension, int cumulative, std::initializer_list<int> in,
                          std::initializer_list<int> out, const QByteArray &text, int vertical = 20)
{
    QByteArray b(128, '\0');
    b[1] = char(number & 0xFF);
    b[2] = char(number >> 8);
    b[3] = char(extension);
    b[4] = char(cumulative);
    b.replace(5, 4, stlBytes(in));
    b.replace(9, 4, stlBytes(out));
    b[13] = char(vertical);
    b[14] = 2;
    b.replace(16, text.size(), text);
    b.replace(16 + text.size(), 112 - text.size(), QByteArray(112 - text.size(), char(0x8F)));
    return b;
}

} // namespace testsupport
