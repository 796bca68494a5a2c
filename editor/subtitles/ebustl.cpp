/*
 * Turns a list of cues into the bytes of an EBU STL file and back. Writing settles the time base
 * and the code table for the whole file, builds one block per cue through encodeStlText and
 * putTime, and fills the header last, since it carries the block count. Reading takes those
 * settings from the header first, joins the blocks of one subtitle, decodes them with
 * decodeStlText and readTime, then moves and sorts the cues. Both directions look Latin characters
 * and languages up in the same tables, so a changed row affects both.
 */
#include "editor/subtitles/ebustl.h"

#include "editor/subtitles/subtitlecues.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor {

namespace {

constexpr int kGsiBytes = 1024;
constexpr int kTtiBytes = 128;
// A block is 16 bytes of numbers, times and position followed by this text field: 16 + 112 = 128.
constexpr int kTextBytes = 112;
constexpr int kMaxRows = 3;
constexpr int kRows = 23; // the teletext rows a vertical position counts
// Typed char like the bytes of a QByteArray, so that split finds it whether char is signed or not.
constexpr char kRowBreak = char(0x8A);
// Pads a short text field; decodeStlText drops it along with the other bytes from 0x7F to 0x9F.
constexpr char kFiller = char(0x8F);
constexpr unsigned char kLastBlock = 0xFF;
constexpr unsigned char kUserDataBlock = 0xFE;

// In the file the diacritic's byte stands before its letter, while in Unicode the mark follows it;
// encodeStlText and decodeStlText swap the two.
struct Diacritic
{
    unsigned char byte;
    char16_t mark;
};

constexpr Diacritic kDiacritics[] = {
    {0xC1, 0x0300}, {0xC2, 0x0301}, {0xC3, 0x0302}, {0xC4, 0x0303}, {0xC5, 0x0304}, {0xC6, 0x0306}, {0xC7, 0x0307},
    {0xC8, 0x0308}, {0xCA, 0x030A}, {0xCB, 0x0327}, {0xCD, 0x030B}, {0xCE, 0x0328}, {0xCF, 0x030C},
};

// The spacing characters of the Latin table's upper half (ISO/IEC 6937);
// 0xC1-0xCF are the diacritics above, the rest has no character.
struct Spacing
{
    unsigned char byte;
    char16_t character;
};

// Two rows, 0xA4 and 0xA6, give ASCII characters. encodeStlText writes ASCII before it looks here,
// so those two serve reading only.
constexpr Spacing kSpacing[] = {
    {0xA0, 0x00A0}, {0xA1, 0x00A1}, {0xA2, 0x00A2}, {0xA3, 0x00A3}, {0xA4, 0x0024}, {0xA5, 0x00A5},
    {0xA6, 0x0023}, {0xA7, 0x00A7}, {0xA8, 0x00A4}, {0xA9, 0x2018}, {0xAA, 0x201C}, {0xAB, 0x00AB},
    {0xAC, 0x2190}, {0xAD, 0x2191}, {0xAE, 0x2192}, {0xAF, 0x2193}, {0xB0, 0x00B0}, {0xB1, 0x00B1},
    {0xB2, 0x00B2}, {0xB3, 0x00B3}, {0xB4, 0x00D7}, {0xB5, 0x00B5}, {0xB6, 0x00B6}, {0xB7, 0x00B7},
    {0xB8, 0x00F7}, {0xB9, 0x2019}, {0xBA, 0x201D}, {0xBB, 0x00BB}, {0xBC, 0x00BC}, {0xBD, 0x00BD},
    {0xBE, 0x00BE}, {0xBF, 0x00BF}, {0xD0, 0x2015}, {0xD1, 0x00B9}, {0xD2, 0x00AE}, {0xD3, 0x00A9},
    {0xD4, 0x2122}, {0xD5, 0x266A}, {0xD6, 0x00AC}, {0xD7, 0x00A6}, {0xDC, 0x215B}, {0xDD, 0x215C},
    {0xDE, 0x215D}, {0xDF, 0x215E}, {0xE0, 0x2126}, {0xE1, 0x00C6}, {0xE2, 0x0110}, {0xE3, 0x00AA},
    {0xE4, 0x0126}, {0xE6, 0x0132}, {0xE7, 0x013F}, {0xE8, 0x0141}, {0xE9, 0x00D8}, {0xEA, 0x0152},
    {0xEB, 0x00BA}, {0xEC, 0x00DE}, {0xED, 0x0166}, {0xEE, 0x014A}, {0xEF, 0x0149}, {0xF0, 0x0138},
    {0xF1, 0x00E6}, {0xF2, 0x0111}, {0xF3, 0x00F0}, {0xF4, 0x0127}, {0xF5, 0x0131}, {0xF6, 0x0133},
    {0xF7, 0x0140}, {0xF8, 0x0142}, {0xF9, 0x00F8}, {0xFA, 0x0153}, {0xFB, 0x00DF}, {0xFC, 0x00FE},
    {0xFD, 0x0167}, {0xFE, 0x014B}, {0xFF, 0x00AD},
};

// Zero stands for no character and no row holds it, so the caller can test the result directly.
char16_t characterOfByte(unsigned char byte)
{
    for (const Spacing &c : kSpacing) {
        if (c.byte == byte)
            return c.character;
    }
    return 0;
}

// Returns int so that -1, for a character without a byte, differs from every byte value, 0xFF
// included.
int byteOfCharacter(char16_t character)
{
    // Decomposition turns the ohm sign into the Greek capital omega.
    if (character == 0x03A9)
        character = 0x2126;
    for (const Spacing &c : kSpacing) {
        if (c.character == character)
            return c.byte;
    }
    return -1;
}

int byteOfMark(char16_t mark)
{
    for (const Diacritic &d : kDiacritics) {
        if (d.mark == mark)
            return d.byte;
    }
    return -1;
}

char16_t markOfByte(unsigned char byte)
{
    for (const Diacritic &d : kDiacritics) {
        if (d.byte == byte)
            return d.mark;
    }
    return 0;
}

// The context is the one subtitlecues.cpp uses too; translations are looked up by it, so it must
// match the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Subtitles", text);
}

// Replaces exactly as many bytes as it writes, so the block keeps its size and the later offsets
// stay true. A longer value is cut, and a shorter one leaves the header's spaces behind it: 11
// bytes in a field of 32 leave 21 spaces.
void putField(QByteArray &block, int offset, int length, const QByteArray &value)
{
    const QByteArray cut = value.left(length);
    block.replace(offset, int(cut.size()), cut);
}

// The languages the header's code names: two letters, the code's two characters.
const QList<QPair<QString, QString>> &languageCodes()
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("en"), QStringLiteral("09")}, {QStringLiteral("fr"), QStringLiteral("0F")},
        {QStringLiteral("de"), QStringLiteral("08")}, {QStringLiteral("ru"), QStringLiteral("56")},
        {QStringLiteral("es"), QStringLiteral("0A")}, {QStringLiteral("it"), QStringLiteral("15")},
    };
    return table;
}

// A language outside the table is written as "00", which ebuStlLanguage reads back as no language.
QString languageCode(const QString &language)
{
    for (const auto &row : languageCodes()) {
        if (row.first == language)
            return row.second;
    }
    return QStringLiteral("00");
}

// Converts a frame at the project's rate to units of 1/F second, rounds once, and splits the
// result into hours, minutes, seconds and frames. Frame 125 at rate 50 with F = 25 is 2.5 s, or
// 62.5 units, rounded to 63 and stored as 0, 0, 2, 13. Negative times become 0 and hours wrap at
// 24.
void putTime(QByteArray &block, int offset, qint64 frame, double rate, int F)
{
    const qint64 t = std::max<qint64>(0, roundHalfAway(double(frame) / std::max(rate, 1.0) * F));
    block[offset] = char((t / (3600 * qint64(F))) % 24);
    block[offset + 1] = char((t / (60 * qint64(F))) % 60);
    block[offset + 2] = char((t / F) % 60);
    block[offset + 3] = char(t % F);
}

// The inverse of putTime. The bytes are made unsigned and then double, so that the frames divide
// as a fraction and rounding happens only at the end: 0, 1, 0, 5 with F = 25 is 60.2 s, frame 1505
// at rate 25.
qint64 readTime(const QByteArray &block, int offset, double rate, int F)
{
    const auto b = [&](int i) { return double(static_cast<unsigned char>(block.at(offset + i))); };
    return roundHalfAway((b(3) / F + b(0) * 3600 + b(1) * 60 + b(2)) * std::max(rate, 1.0));
}

} // namespace

// In the Cyrillic table a letter's byte is its code less 0x360, so U+0410 becomes 0xB0; U+0450 is
// left out of the ranges because it would land on 0xF0, which decodeStlText drops. The Latin table
// has no accented letters, so there the text is first decomposed into letters and marks.
QByteArray encodeStlText(const QString &text, bool cyrillic, int *replaced)
{
    QByteArray out;
    if (cyrillic) {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x80)
                out += char(u);
            else if (u == 0x0401)
                out += char(0xA1);
            else if (u == 0x0451)
                out += char(0xF1);
            else if ((u >= 0x0402 && u <= 0x044F) || (u >= 0x0452 && u <= 0x045F))
                out += char(u - 0x360);
            else {
                out += '?';
                ++*replaced;
            }
        }
        return out;
    }
    const QString d = text.normalized(QString::NormalizationForm_D);
    for (int i = 0; i < d.size(); ++i) {
        const char16_t u = d.at(i).unicode();
        if (u < 0x80) {
            // Looks one character ahead, because the mark's byte must go out before the letter: an
            // e with acute, decomposed to e and U+0301, becomes 0xC2 and then e. The extra step of
            // i consumes the mark.
            const int mark = i + 1 < d.size() ? byteOfMark(d.at(i + 1).unicode()) : -1;
            if (mark >= 0) {
                out += char(mark);
                ++i;
            }
            out += char(u);
        } else if (u >= 0x0300 && u <= 0x036F) {
            // Reached by marks not written with an ASCII letter just before them: those without a
            // byte, or a second mark on one letter. They are left out without being counted in
            // *replaced, and the letter stays.
            continue;
        } else if (const int byte = byteOfCharacter(u); byte >= 0) {
            out += char(byte);
        } else {
            out += '?';
            ++*replaced;
        }
    }
    return out;
}

// Expects one row, already split at the row breaks, since a break byte would be dropped here like
// the teletext control bytes and the filler.
QString decodeStlText(const QByteArray &bytes, bool cyrillic)
{
    QString out;
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        if (b >= 0x20 && b <= 0x7E) {
            out += QChar(b);
        } else if (b < 0xA0) {
            continue;
        } else if (cyrillic) {
            // Undoes the offset of encodeStlText: 0xB0 + 0x360 is U+0410.
            if (b != 0xA0 && b != 0xF0)
                out += QChar(char16_t(b + 0x360));
        } else if (b >= 0xC1 && b <= 0xCF) {
            // A diacritic as the last byte has no letter to stand on and is dropped.
            if (i + 1 >= bytes.size())
                break;
            const unsigned char next = static_cast<unsigned char>(bytes.at(++i));
            QString pair = QChar(char16_t(next));
            // A diacritic byte with no row in the table, such as 0xC9, leaves the letter plain.
            // Otherwise the mark goes after the letter, and normalization joins the two into one
            // character where Unicode has one.
            if (const char16_t mark = markOfByte(b))
                pair += QChar(mark);
            out += pair.normalized(QString::NormalizationForm_C);
        } else if (const char16_t c = characterOfByte(b)) {
            out += QChar(c);
        }
    }
    return out;
}

QByteArray writeEbuStl(const QList<SubtitleCue> &cues, double rate, const QString &title, const QString &language,
                       bool teletext, int *replaced)
{
    *replaced = 0;
    // Rates from 28.5 to 31.5 and from 58 to 62 count 30 frames a second in the file, all others
    // 25: 29.97 gives 30, while 24 and 50 give 25. The header's format code must name the same
    // base, or the frames byte would be misread.
    const int F = (std::abs(rate - 30) <= 1.5 || std::abs(rate - 60) <= 2) ? 30 : 25;
    // The header names one table for the whole file, so a single Cyrillic character in any cue
    // switches every cue and the title to that table.
    bool cyrillic = false;
    for (const SubtitleCue &c : cues) {
        cyrillic = cyrillic || std::any_of(c.text.cbegin(), c.text.cend(), [](QChar ch) {
                       return ch.unicode() >= 0x0400 && ch.unicode() <= 0x04FF;
                   });
    }

    // Placed cues ending together are written back as the cumulative set they
    // were read from: first (1), inside (2) and last (3).
    const auto inSet = [&](qsizetype i) { return i >= 0 && i < cues.size() && cues.at(i).place >= 0; };
    // Only neighbours in list order are compared. inSet also rejects the indexes before the first
    // cue and after the last, so the loop below can ask about i - 1 and i + 1 freely.
    const auto together = [&](qsizetype i, qsizetype j) {
        return inSet(i) && inSet(j) && cues.at(i).end == cues.at(j).end;
    };
    QByteArray blocks;
    int count = 0;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const SubtitleCue &c = cues.at(i);
        QStringList rows;
        for (const QString &row : c.text.trimmed().split(QLatin1Char('\n'))) {
            if (!row.trimmed().isEmpty())
                rows.append(row.trimmed());
        }
        // A cue without text gets neither a block nor a number, so count can fall behind i.
        if (rows.isEmpty())
            continue;
        // Rows past the third are dropped and do not show in *replaced.
        rows = rows.mid(0, kMaxRows);
        QByteArray field;
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0)
                field += kRowBreak;
            // These control bytes lie below 0x20, so decodeStlText skips them. They use up the
            // text field: three teletext rows need 15 of them and two breaks, which leaves 95 of
            // the 112 bytes for letters.
            if (teletext)
                field += QByteArray("\x0D\x0B\x0B");
            field += encodeStlText(rows.at(r), cyrillic, replaced);
            if (teletext)
                field += QByteArray("\x0A\x0A");
        }
        // Cut, then padded, to exactly 112 bytes, so the replace at offset 16 keeps the block at
        // 128.
        field = field.left(kTextBytes);
        field += QByteArray(kTextBytes - field.size(), kFiller);

        QByteArray tti(kTtiBytes, '\0');
        tti[0] = 0;
        // The subtitle number, low byte first and counted from 0. Reading tells neighbouring
        // subtitles apart by these two bytes.
        tti[1] = char(count & 0xFF);
        tti[2] = char((count >> 8) & 0xFF);
        // Each cue fits in one block, so that block is also its last.
        tti[3] = char(0xFF);
        const bool afterOne = together(i - 1, i), beforeOne = together(i, i + 1);
        // A cue with no partner gets 0, even when it has a place; reading restores a place only
        // from a value other than 0.
        tti[4] = char(!afterOne && !beforeOne ? 0 : (!afterOne ? 1 : (beforeOne ? 2 : 3)));
        putTime(tti, 5, c.start, rate, F);
        putTime(tti, 9, c.end, rate, F);
        const int n = int(rows.size());
        // A place from 0 to 1000 maps to rows 1 to 23. Reading truncates, and the added 500 rounds
        // that away: row 2 is read as place 45, and 45 * 22 + 500 = 1490 gives row 2 again. Cues
        // without a place start at row 1 for the top; two rows of text start at row 10 in the
        // middle and at row 19 otherwise.
        tti[13] = char(c.place >= 0          ? 1 + (c.place * (kRows - 1) + 500) / 1000
                           : c.position == 1 ? 1
                                             : (c.position == 2 ? 12 - n : 23 - 2 * n));
        tti[14] = 2;
        tti[15] = 0;
        tti.replace(16, kTextBytes, field);
        blocks += tti;
        ++count;
    }

    // Spaces are the blank value for every field not set below.
    QByteArray gsi(kGsiBytes, ' ');
    const QByteArray date = QDate::currentDate().toString(QStringLiteral("yyMMdd")).toLatin1();
    const QByteArray total = QByteArray::number(count).rightJustified(5, '0');
    int titleReplaced = 0;
    // Offsets count from the start of the header. readEbuStl takes the format code at 3, the table
    // at 12, the row count at 253 and the start time at 256, and ebuStlLanguage takes the language
    // at 14, so these must move together with their readers.
    putField(gsi, 0, 3, "850");
    putField(gsi, 3, 8, F == 30 ? "STL30.01" : "STL25.01");
    putField(gsi, 11, 1, teletext ? "1" : "0");
    putField(gsi, 12, 2, cyrillic ? "01" : "00");
    putField(gsi, 14, 2, languageCode(language).toLatin1());
    putField(gsi, 16, 32, encodeStlText(title, cyrillic, &titleReplaced));
    putField(gsi, 224, 6, date);
    putField(gsi, 230, 6, date);
    putField(gsi, 236, 2, "00");
    putField(gsi, 238, 5, total);
    putField(gsi, 243, 5, total);
    putField(gsi, 248, 3, "001");
    putField(gsi, 251, 2, "40");
    putField(gsi, 253, 2, QByteArray::number(kRows));
    putField(gsi, 255, 1, "1");
    // All zeros tells readEbuStl that the cue times need no shift.
    putField(gsi, 256, 8, "00000000");
    putField(gsi, 264, 8, "00000000");
    putField(gsi, 272, 1, "1");
    putField(gsi, 273, 1, "1");
    putField(gsi, 274, 3, "ARM");
    putField(gsi, 309, 32, "JORV Editor");
    return gsi + blocks;
}

bool readEbuStl(const QByteArray &bytes, double rate, QList<SubtitleCue> *cues, QString *why)
{
    // The smallest file accepted is a header with one block, 1024 + 128 = 1152 bytes. Each failing
    // return leaves *cues untouched.
    if (bytes.size() < kGsiBytes + kTtiBytes || bytes.mid(3, 3) != "STL") {
        *why = tr("This is not an EBU STL subtitle file.");
        return false;
    }
    const int F = bytes.mid(3, 8) == "STL30.01" ? 30 : 25;
    const bool cyrillic = bytes.mid(12, 2) == "01";
    // The rows a vertical position counts (teletext's 23 unless the file says).
    bool rowsRead = false;
    const int rows = bytes.mid(253, 2).toInt(&rowsRead);
    // At least 2, because the place below is divided by rowCount - 1.
    const int rowCount = rowsRead && rows >= 2 && rows <= 99 ? rows : kRows;

    // A subtitle spread over extension blocks is one text field: a row may
    // continue, blanks included, across the block boundary.
    struct Pending
    {
        QByteArray block; // the first block, whose times and position count
        QByteArray field;
    };
    QList<SubtitleCue> read;
    // Holds the subtitle whose blocks are still being gathered; empty between subtitles.
    std::optional<Pending> pending;
    // Closes the gathered subtitle and turns it into a cue. It does nothing when none is open, so
    // it can be called without a check.
    const auto finish = [&] {
        if (!pending)
            return;
        QStringList rows;
        // Split before decoding, which would lose the breaks. Two breaks in a row leave an empty
        // piece, which is dropped.
        for (const QByteArray &piece : pending->field.split(kRowBreak)) {
            const QString row = decodeStlText(piece, cyrillic).trimmed();
            if (!row.isEmpty())
                rows.append(row);
        }
        if (!rows.isEmpty()) {
            const QByteArray &block = pending->block;
            SubtitleCue cue;
            cue.start = readTime(block, 5, rate, F);
            // At least one frame long, since a cue is shown while start <= frame < end and would
            // never appear with both equal.
            cue.end = std::max<qint64>(readTime(block, 9, rate, F), cue.start + 1);
            const int vertical = static_cast<unsigned char>(block.at(13));
            // Rows 1 to 7 mean the top; -1 leaves the position to the track's style. In a
            // cumulative set the place below decides instead: row 12 of 23 gives 11 * 1000 / 22 =
            // 500.
            cue.position = vertical >= 1 && vertical <= 7 ? 1 : -1;
            // The rows of a cumulative set are shown together, each at the
            // height the file gives it, so none moves as the next arrives.
            if (static_cast<unsigned char>(block.at(4)) != 0)
                cue.place = (std::clamp(vertical, 1, rowCount) - 1) * 1000 / (rowCount - 1);
            cue.text = rows.join(QLatin1Char('\n'));
            read.append(cue);
        }
        pending.reset();
    };
    // Steps by whole blocks; a shorter remainder at the end is ignored.
    for (qint64 at = kGsiBytes; at + kTtiBytes <= bytes.size(); at += kTtiBytes) {
        const QByteArray block = bytes.mid(at, kTtiBytes);
        const unsigned char extension = static_cast<unsigned char>(block.at(3));
        const unsigned char cumulative = static_cast<unsigned char>(block.at(4));
        // Comment blocks are translators' notes and user data blocks are no
        // text; cumulative blocks (1 to 3) are subtitles like any other.
        if (block.at(15) == 1 || extension == kUserDataBlock || cumulative > 3)
            continue;
        // Extension blocks share their subtitle's number: one that changes
        // ends a chain whose last block never came.
        if (pending && block.mid(1, 2) != pending->block.mid(1, 2))
            finish();
        // Only the first block of a chain is kept whole; later ones add just their text. Filler at
        // the end of a block vanishes in decoding, so a row runs on into the next block.
        if (!pending)
            pending = Pending{block, QByteArray()};
        pending->field += block.mid(16);
        if (extension == kLastBlock)
            finish();
    }
    // A chain still open at the end of the file becomes a cue too.
    finish();
    if (read.isEmpty()) {
        *why = tr("No subtitles were found in this file.");
        return false;
    }
    // Cues that all count from the programme's start time code are read from
    // there, or the film would begin hours before its first subtitle.
    const QByteArray tcp = bytes.mid(256, 8);
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    if (digits.match(QLatin1String(tcp)).hasMatch() && tcp != "00000000") {
        // The header holds digits and the blocks hold binary bytes, so each pair of digits is
        // turned into one byte for readTime: "10000000" becomes 10, 0, 0, 0, which is frame 900000
        // at rate 25.
        QByteArray fields(4, '\0');
        for (int i = 0; i < 4; ++i)
            fields[i] = char(tcp.mid(i * 2, 2).toInt());
        const qint64 origin = readTime(fields, 0, rate, F);
        // All or nothing: one cue before the start shows that the times do not count from it, and
        // then none is moved. This also keeps every moved start at 0 or later.
        const bool fromOrigin = std::all_of(read.cbegin(), read.cend(),
                                            [origin](const SubtitleCue &c) { return c.start >= origin; });
        if (fromOrigin) {
            for (SubtitleCue &c : read) {
                c.start -= origin;
                c.end -= origin;
            }
            *why = tr("The times count from the programme start %1:%2:%3:%4 given in the file.")
                       .arg(QLatin1String(tcp.mid(0, 2)), QLatin1String(tcp.mid(2, 2)), QLatin1String(tcp.mid(4, 2)),
                            QLatin1String(tcp.mid(6, 2)));
        }
    }
    // Blocks come in file order, which need not be the order of their starts.
    sortCues(read);
    *cues = read;
    return true;
}

// Upper-casing lets "0f" match the table's "0F". A header too short to hold the code matches no
// row.
QString ebuStlLanguage(const QByteArray &header)
{
    constexpr int kLanguageAt = 14; // the header's language code, two characters
    const QString code = QString::fromLatin1(header.mid(kLanguageAt, 2)).toUpper();
    for (const auto &row : languageCodes()) {
        if (row.second == code)
            return row.first;
    }
    return {};
}

} // namespace editor
