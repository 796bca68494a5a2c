/*
 * Turns a free-text request in English, Russian or Armenian into a DesignRequest by looking words
 * up in a keyword table. understand() cuts the text, lifts out quoted passages, splits the rest
 * into phrases and asks match() about each word. A recognised word normally sets a field of the
 * request; the words left over, minus fillers, form the phrases that stand in for a title or
 * subtitle nobody quoted. The lookup tables are built on first use and shared read-only from then
 * on.
 */
#include "editor/graphics/composer/designbrain.h"

#include <QHash>
#include <QRegularExpression>

namespace editor {

namespace {

constexpr int kMaxInput = 400;
constexpr int kMaxExtraLetters = 4;

// One meaning and the words that select it. Many keys are bare stems, since match() accepts a few
// letters of ending after them.
struct Group
{
    const char *group;
    const char *value;
    std::initializer_list<const char *> keys;
};

// Keys must be lower case and free of the punctuation cleaned() strips, or no word can equal them.
// Row order matters only when two matching keys have the same length: the earlier one wins.
const Group kGroups[] = {
    {"colour", "red", {"red", "scarlet", "красн", "алый", "կարմիր"}},
    {"colour", "blue", {"blue", "navy", "сини", "синя", "сине", "կապույտ"}},
    {"colour", "sky", {"голуб", "երկնագույն", "sky"}},
    {"colour", "gold", {"gold", "золот", "ոսկե", "ոսկի", "ոսկեգույն"}},
    {"colour", "green", {"green", "зелён", "зелен", "կանաչ"}},
    {"colour", "purple", {"purple", "violet", "фиолет", "пурпур", "сиренев", "մանուշակագույն", "մանուշակ"}},
    {"colour", "orange", {"orange", "оранж", "նարնջագույն", "նարնջ"}},
    {"colour", "pink", {"pink", "розов", "վարդագույն"}},
    {"colour", "yellow", {"yellow", "жёлт", "желт", "դեղին"}},
    {"colour", "teal", {"teal", "cyan", "turquoise", "бирюз", "փիրուզ"}},
    {"colour", "white", {"white", "бел", "սպիտակ"}},
    {"colour", "black", {"black", "чёрн", "черн", "սև", "սեւ"}},
    {"colour", "silver", {"silver", "grey", "gray", "серебр", "серый", "серая", "серое", "արծաթ", "մոխրագույն"}},
    {"mood",
     "energetic",
     {"energetic", "energy", "dynamic", "powerful", "power", "bold", "энерг", "динамич", "мощн", "էներգ", "դինամիկ",
      "աշխույժ", "կրակոտ"}},
    {"mood",
     "calm",
     {"calm", "soft", "gentle", "relax", "peaceful", "спокой", "мягк", "нежн", "հանգիստ", "մեղմ", "խաղաղ"}},
    {"mood",
     "luxury",
     {"luxury", "luxurious", "premium", "rich", "роскош", "премиум", "люкс", "շքեղ", "պրեմիում", "լյուքս"}},
    {"mood",
     "corporate",
     {"corporate", "business", "company", "office", "корпорат", "бизнес", "делов", "կորպորատիվ", "բիզնես",
      "գործնական"}},
    {"mood", "news", {"news", "breaking", "live", "report", "новост", "срочн", "эфир", "լուր", "նորություն", "եթեր"}},
    {"mood",
     "sport",
     {"sport", "sports", "match", "football", "game", "спорт", "матч", "футбол", "սպորտ", "ֆուտբոլ", "խաղ"}},
    {"mood",
     "tech",
     {"tech", "technology", "digital", "future", "cyber", "техн", "цифров", "будущ", "տեխնոլոգ", "թվային", "ապագա"}},
    {"mood",
     "playful",
     {"fun", "playful", "kids", "happy", "party", "весел", "детск", "праздн", "ուրախ", "մանկական", "տոն", "զվարճ"}},
    {"mood", "minimal", {"minimal", "simple", "clean", "миним", "прост", "чист", "մինիմալ", "պարզ"}},
    {"mood",
     "elegant",
     {"elegant", "classic", "wedding", "romantic", "love", "элегант", "классич", "свадеб", "свадьб", "романт", "любов",
      "էլեգանտ", "դասական", "հարսանի", "ռոմանտիկ", "սիրային"}},
    {"mood", "retro", {"retro", "vintage", "ретро", "винтаж", "ռետրո", "վինտաժ"}},
    {"kind",
     "intro",
     {"intro", "opener", "opening", "logo", "интро", "заставк", "начал", "ինտրո", "սկիզբ", "բացում", "լոգո"}},
    {"kind",
     "lower",
     {"lower", "third", "name", "caption", "nameplate", "титр", "подпись", "имя", "плашк", "ենթագիր", "անուն", "տիտր"}},
    {"kind", "title", {"title", "heading", "header", "заголов", "название", "վերնագիր"}},
    {"kind",
     "outro",
     {"outro", "ending", "end", "thanks", "subscribe", "аутро", "финал", "конец", "концовк", "подпиш", "ավարտ", "վերջ",
      "բաժանորդագր"}},
    {"speed", "fast", {"fast", "quick", "rapid", "быстр", "резк", "արագ"}},
    {"speed", "slow", {"slow", "smooth", "медлен", "плавн", "դանդաղ", "սահուն"}},
    {"light", "dark", {"dark", "night", "тёмн", "темн", "ночн", "մութ", "մուգ", "գիշեր"}},
    {"light", "light", {"light", "bright", "светл", "ярк", "լուսավոր", "պայծառ", "բաց"}},
};

// Words dropped from titles and subtitles. They are compared whole, without the ending tolerance
// of the keywords, so "design" is dropped but "designs" stays.
const char *const kFillers[] = {"a",      "an",    "the",    "with",    "and",      "for",        "in",     "of",
                                "to",     "on",    "my",     "make",    "create",   "design",     "please", "style",
                                "colour", "color", "video",  "и",       "с",        "со",         "для",    "в",
                                "на",     "мне",   "сделай", "создай",  "дизайн",   "пожалуйста", "стиль",  "цвет",
                                "цвета",  "видео", "ու",     "և",       "եւ",       "հետ",        "համար",  "մի",
                                "ինձ",    "արա",   "սարքիր", "ստեղծիր", "դիզայն",   "խնդրում",    "եմ",     "ոճ",
                                "ոճով",   "գույն", "գույնի", "գույնով", "տեսանյութ"};

bool isOpening(QChar c)
{
    return c == QChar(0x22) || c == QChar(0xAB) || c == QChar(0x201C) || c == QChar(0x201E);
}

// U+201C is an opening mark in English but the closing one in „title“, so it appears in both
// tests. Marks are not paired by style: any closing mark ends any opening one.
bool isClosing(QChar c)
{
    return c == QChar(0x22) || c == QChar(0xBB) || c == QChar(0x201D) || c == QChar(0x201C);
}

// Strips the marks anywhere in the word, not just at its ends, because Armenian question and
// exclamation marks are written inside the word. "(Gold!)" becomes "gold"; a word made only of
// such marks becomes empty.
QString cleaned(const QString &word)
{
    static const QString removed = QString::fromUtf8(".!?:()[]{}«»\"'\u0589\u055D\u055E\u055C");
    QString out;
    for (const QChar c : word.toLower())
        if (!removed.contains(c))
            out += c;
    return out;
}

// The longest fitting key wins: "endings" fits both "end" and "ending", and the latter is taken.
// The pointer leads into the static table of keywords() and stays valid; null means no keyword.
const KeywordEntry *match(const QString &word)
{
    const KeywordEntry *best = nullptr;
    for (const KeywordEntry &e : DesignBrain::keywords()) {
        const bool equal = e.key == word;
        // Up to four extra letters pass as an ending: "золотой" fits "золот" (7 - 5 = 2), while
        // "reduction" does not fit "red" (9 - 3 = 6). Keys under three letters must match whole,
        // or they would catch unrelated words.
        const bool begins =
            e.key.size() >= 3 && word.startsWith(e.key) && word.size() - e.key.size() <= kMaxExtraLetters;
        if ((equal || begins) && (!best || e.key.size() > best->key.size()))
            best = &e;
    }
    return best;
}

} // namespace

// Must not change after it is built, as match() hands out pointers to its entries.
const std::vector<KeywordEntry> &DesignBrain::keywords()
{
    static const std::vector<KeywordEntry> table = [] {
        std::vector<KeywordEntry> t;
        for (const Group &g : kGroups)
            for (const char *key : g.keys)
                t.push_back({QString::fromUtf8(key), QString::fromLatin1(g.group), QString::fromLatin1(g.value)});
        return t;
    }();
    return table;
}

const QStringList &DesignBrain::fillerWords()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char *w : kFillers)
            l << QString::fromUtf8(w);
        return l;
    }();
    return list;
}

// Every colour value in kGroups needs an entry here: an unknown name gives an invalid QColor,
// which understand() would still append to the request.
QColor DesignBrain::colourOf(const QString &value)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("red"), QColor(220, 30, 50)},      {QStringLiteral("blue"), QColor(30, 90, 220)},
        {QStringLiteral("sky"), QColor(60, 170, 235)},     {QStringLiteral("gold"), QColor(212, 168, 70)},
        {QStringLiteral("green"), QColor(30, 170, 90)},    {QStringLiteral("purple"), QColor(130, 60, 210)},
        {QStringLiteral("orange"), QColor(245, 120, 20)},  {QStringLiteral("pink"), QColor(235, 80, 150)},
        {QStringLiteral("yellow"), QColor(245, 205, 30)},  {QStringLiteral("teal"), QColor(20, 180, 175)},
        {QStringLiteral("white"), QColor(245, 245, 245)},  {QStringLiteral("black"), QColor(14, 14, 16)},
        {QStringLiteral("silver"), QColor(185, 190, 198)},
    };
    return colours.value(value);
}

// The first Armenian or Cyrillic letter decides, whatever stands before it; text without either,
// even empty text, counts as English.
QString DesignBrain::languageOf(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Armenian)
            return QStringLiteral("hy");
        if (c.script() == QChar::Script_Cyrillic)
            return QStringLiteral("ru");
    }
    return QStringLiteral("en");
}

// For example, "Anna" in quotes followed by "gold, calm wedding intro" gives the title Anna, the
// colour gold, the moods calm and elegant, the kind intro and no subtitle.
DesignRequest DesignBrain::understand(const QString &text)
{
    DesignRequest r;
    QString input = text.left(kMaxInput);
    r.language = languageOf(input);

    QStringList quoted;
    QString rest;
    for (int i = 0; i < input.size(); ++i) {
        if (isOpening(input.at(i))) {
            int j = i + 1;
            while (j < input.size() && !isClosing(input.at(j)) && input.at(j) != QChar(0xBB)
                   && input.at(j) != QChar(0x22))
                ++j;
            // An opening mark with no closing mark after it fails this test and is copied as an
            // ordinary character, so the words behind it are still read.
            if (j > i + 1 && j < input.size()) {
                quoted << input.mid(i + 1, j - i - 1).trimmed();
                // The comma keeps the words on either side of the quote in separate phrases.
                rest += QLatin1Char(',');
                i = j;
                continue;
            }
        }
        rest += input.at(i);
    }

    // A dash separates only with white space on both sides, so hyphenated words stay in one piece.
    static const QRegularExpression separators(QString::fromUtf8("[,;\\n|/]|\\s[-–—]\\s"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList phrases;
    const QStringList fillers = fillerWords();
    for (const QString &part : rest.split(separators)) {
        QStringList plain;
        for (const QString &word : part.split(blanks, Qt::SkipEmptyParts)) {
            const QString clean = cleaned(word);
            if (clean.isEmpty())
                continue;
            const KeywordEntry *entry = match(clean);
            // Once a phrase has a plain word, mood and kind words belong to its text: "Summer
            // party" stays a title, while "party Summer" gives the mood playful and the title
            // "Summer". Colour, speed and light words are taken out at any position.
            if (entry && (entry->group == QLatin1String("mood") || entry->group == QLatin1String("kind"))
                && !plain.isEmpty())
                entry = nullptr;
            if (entry) {
                if (entry->group == QLatin1String("colour")) {
                    // Names and colours are appended together, so the two lists keep matching
                    // indexes and the order of mention.
                    if (!r.colourNames.contains(entry->value)) {
                        r.colourNames << entry->value;
                        r.colours << colourOf(entry->value);
                    }
                } else if (entry->group == QLatin1String("mood")) {
                    if (!r.moods.contains(entry->value))
                        r.moods << entry->value;
                } else if (entry->group == QLatin1String("kind")) {
                    // The first kind named stays, whereas for speed and light the last word wins.
                    if (r.kind.isEmpty())
                        r.kind = entry->value;
                } else if (entry->group == QLatin1String("speed")) {
                    r.speed = entry->value == QLatin1String("fast") ? 0.7 : 1.4;
                } else if (entry->group == QLatin1String("light")) {
                    r.light = entry->value == QLatin1String("dark") ? -1 : 1;
                }
                continue;
            }
            // The cleaned form is only for the test; the word is kept as typed, with its capitals
            // and punctuation.
            if (!fillers.contains(clean))
                plain << word;
        }
        if (!plain.isEmpty())
            phrases << plain.join(QLatin1Char(' '));
    }

    // Without quotes, "Summer Fest, Main Stage, Friday" gives the title "Summer Fest" and the
    // subtitle "Main Stage, Friday". With quotes, the second quote is the subtitle, or else the
    // first phrase; further quotes are ignored. value(0) gives an empty string when there are no
    // phrases.
    if (quoted.isEmpty()) {
        r.title = phrases.value(0);
        r.sub = phrases.size() >= 2 ? phrases.mid(1).join(QStringLiteral(", ")) : QString();
    } else {
        r.title = quoted.first();
        r.sub = quoted.size() >= 2 ? quoted.at(1) : phrases.value(0);
    }
    // The title's script overrides that of the whole request: a Russian sentence asking for
    // "Summer Sale" in quotes ends up as "en".
    if (!r.title.isEmpty())
        r.language = languageOf(r.title);
    return r;
}

} // namespace editor
