/*
 * Knows the kinds of transition by id: their names and the words for their directions. Each row of
 * kKinds names a word scheme, which wordParts turns into one list of English parts per direction
 * number. The source functions return those parts untranslated for the catalogue to store, while
 * directionWords, kindNames and displayName translate on the spot.
 */
#include "editor/effects/transitionkinds.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>

namespace editor::Transitions {

namespace {

constexpr const char *kContext = "editor::Transitions";

// Names the scheme of direction words a kind uses. The position of a word in its scheme is the
// direction number, so reordering a scheme relabels existing transitions.
enum class Words {
    None,
    Own, // the kind's own list
    Eight,
    Four,
    FourDiagonals,
    FourThin,
    Opening,
    Turning,
    SidewaysFirst,
    Corners,
    Diagonals,
    Origins,
    RowsColumns,
    Louvre,
};

struct KindRow
{
    const char *id;
    const char *name;
    Words words;
    // Reading stops at the first nullptr or after five words, whichever comes first.
    std::array<const char *, 5> own; // for Words::Own, ended by nullptr
};

const KindRow kKinds[] = {
#include "transitionkindrows.inc"
};

// Indexed by direction. The straight directions must stay at 0 to 3 and the diagonals at 4 to 7,
// since the schemes cut out those ranges by position.
const std::array<const char *, 8> kEight = {
    QT_TRANSLATE_NOOP("editor::Transitions", "left"),        QT_TRANSLATE_NOOP("editor::Transitions", "right"),
    QT_TRANSLATE_NOOP("editor::Transitions", "up"),          QT_TRANSLATE_NOOP("editor::Transitions", "down"),
    QT_TRANSLATE_NOOP("editor::Transitions", "up and left"), QT_TRANSLATE_NOOP("editor::Transitions", "up and right"),
    QT_TRANSLATE_NOOP("editor::Transitions", "down and left"),
    QT_TRANSLATE_NOOP("editor::Transitions", "down and right"),
};
const char *const kThin = QT_TRANSLATE_NOOP("editor::Transitions", "thin");

using Parts = QList<QStringList>; // English sources, one list of parts per word

Parts fixed(std::initializer_list<const char *> words)
{
    Parts out;
    for (const char *w : words)
        out.append(QStringList {QString::fromLatin1(w)});
    return out;
}

// first + count must not exceed 8, as the array access is unchecked.
Parts eightFrom(int first, int count)
{
    Parts out;
    for (int i = first; i < first + count; ++i)
        out.append(QStringList {QString::fromLatin1(kEight[size_t(i)])});
    return out;
}

Parts wordParts(const KindRow &row)
{
    switch (row.words) {
    case Words::None:
        return {};
    case Words::Own: {
        Parts out;
        for (const char *w : row.own) {
            if (!w)
                break;
            out.append(QStringList {QString::fromLatin1(w)});
        }
        return out;
    }
    case Words::Eight:
        return eightFrom(0, 8);
    case Words::Four:
        return eightFrom(0, 4);
    case Words::FourDiagonals:
        return eightFrom(4, 4);
    // Eight directions from four words: 0 to 3 are plain and 4 to 7 repeat them with "thin", so
    // direction 6 gives the parts "up" and "thin".
    case Words::FourThin: {
        Parts out = eightFrom(0, 4);
        for (int i = 0; i < 4; ++i)
            out.append(QStringList {QString::fromLatin1(kEight[size_t(i)]), QString::fromLatin1(kThin)});
        return out;
    }
    case Words::Opening:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "opening"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "closing")});
    case Words::Turning:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "clockwise"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "anticlockwise")});
    case Words::SidewaysFirst:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "sideways"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "upright")});
    case Words::Corners:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "from the top left"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the top right"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the bottom left"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the bottom right")});
    case Words::Diagonals:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "falling diagonal"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "rising diagonal")});
    case Words::Origins:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "from the left"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the right"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the top"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the bottom"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "from the centre"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "at random")});
    case Words::RowsColumns:
        return fixed({QT_TRANSLATE_NOOP("editor::Transitions", "rows from the top"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "rows from the bottom"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "columns from the left"),
                      QT_TRANSLATE_NOOP("editor::Transitions", "columns from the right")});
    case Words::Louvre: {
        Parts out = fixed({QT_TRANSLATE_NOOP("editor::Transitions", "sideways"),
                           QT_TRANSLATE_NOOP("editor::Transitions", "upright")});
        // Directions 2 and 3 reuse the words of 0 and 1, with "thin" as a separate part so that it
        // is translated on its own.
        out.append(QStringList {out.at(0).at(0), QString::fromLatin1(kThin)});
        out.append(QStringList {out.at(1).at(0), QString::fromLatin1(kThin)});
        return out;
    }
    }
    return {};
}

// The map holds pointers into kKinds, which lives as long as the program. An unknown kind gives
// nullptr, which callers have to test for.
const KindRow *findKind(const QString &kind)
{
    // Built once; thread-safe first construction.
    static const QHash<QString, const KindRow *> byId = [] {
        QHash<QString, const KindRow *> h;
        for (const KindRow &row : kKinds)
            h.insert(QString::fromLatin1(row.id), &row);
        return h;
    }();
    return byId.value(kind, nullptr);
}

QString shown(const QStringList &parts)
{
    QStringList out;
    out.reserve(parts.size());
    for (const QString &p : parts)
        out.append(QCoreApplication::translate(kContext, p.toLatin1().constData()));
    return out.join(joint());
}

} // namespace

// The separator between name parts, used for stored and shown names alike and not translated.
QString joint()
{
    return QStringLiteral(" \u00b7 ");
}

QStringList kinds()
{
    QStringList out;
    out.reserve(int(std::size(kKinds)));
    for (const KindRow &row : kKinds)
        out.append(QString::fromLatin1(row.id));
    return out;
}

QString kindNames(const QString &kind)
{
    const KindRow *row = findKind(kind);
    // An unknown kind is shown by its bare id, so there is something to read; kindNameSource
    // returns an empty text instead.
    return row ? QCoreApplication::translate(kContext, row->name) : kind;
}

QString kindNameSource(const QString &kind)
{
    const KindRow *row = findKind(kind);
    return row ? QString::fromLatin1(row->name) : QString();
}

QStringList directionWords(const QString &kind)
{
    const KindRow *row = findKind(kind);
    if (!row)
        return {};
    QStringList out;
    for (const QStringList &parts : wordParts(*row))
        out.append(shown(parts));
    return out;
}

QStringList directionWordSource(const QString &kind, int direction)
{
    const KindRow *row = findKind(kind);
    if (!row)
        return {};
    const Parts parts = wordParts(*row);
    // Has to come before the clamp: with no words the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (parts.isEmpty())
        return {};
    // A direction out of range takes the nearest word: with "opening" and "closing", direction 5
    // becomes index 1, "closing".
    return parts.at(std::clamp(direction, 0, int(parts.size()) - 1));
}

QString displayName(const Transition &t)
{
    // A name stored in the transition wins over the composed one and is not translated.
    if (!t.name.isEmpty())
        return t.name;
    QString out = kindNames(t.kind);
    const QStringList words = directionWords(t.kind);
    if (!words.isEmpty())
        out += joint() + words.at(std::clamp(int(t.direction), 0, int(words.size()) - 1));
    return out;
}

} // namespace editor::Transitions
