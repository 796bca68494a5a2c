// The composer's reader in three languages, and the rules every generated
// design keeps: different, readable, red when asked, moving, of the kind
// asked for, inside the frame and in time. No window is touched.
#include "editor/graphics/composer/designbrain.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"

#include <QLocale>
#include <QPainter>
#include <QSet>

namespace editor {

namespace {

// Feeds sentences to DesignBrain and checks the title, kind, moods and colours it finds, then has
// it compose designs from those requests and tests them as data and as drawn pictures. The English
// request made first is reused for the rule, seed and variation checks, and the Armenian one for
// the check on kept kinds. Problems are collected by design name, so one failed check can list
// several. The first composed design is handed back to the caller.
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Extra entries fail too, so a word wrongly taken for a second mood or colour is caught.
bool exactly(const QStringList &list, const QString &one)
{
    return list.size() == 1 && list.first() == one;
}

QString stateText(const DesignRequest &r)
{
    return r.title + QStringLiteral(" | ") + r.kind + QStringLiteral(" | ") + r.moods.join(QLatin1Char(','));
}

} // namespace

// Draws the design alone on a see-through ground, so counting opaque pixels shows how much of it
// is visible at that moment.
QImage designPicture(const DesignCode &code, double seconds, const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    DesignCode::paint(painter, code, seconds, code.length, QSizeF(size));
    painter.end();
    return picture;
}

// Returns a default DesignCode when compose gives nothing, so a caller has to expect an empty
// design.
DesignCode walkDesignWords(WalkRun &run)
{
    const DesignRequest e = DesignBrain::understand(QStringLiteral("\"JORV NEWS\" red energetic intro"));
    run.check(e.title == QLatin1String("JORV NEWS") && e.kind == QLatin1String("intro")
                  && exactly(e.moods, QStringLiteral("energetic")) && exactly(e.colourNames, QStringLiteral("red")),
              QStringLiteral("English keywords and quoted words are read (%1)").arg(stateText(e)));

    // Kinds, moods and colours come back as the same English keys whatever the language of the
    // request, while the title keeps its own script.
    const DesignRequest r = DesignBrain::understand(QStringLiteral("спокойный синий заголовок Добро пожаловать"));
    run.check(r.title == QStringLiteral("Добро пожаловать") && r.kind == QLatin1String("title")
                  && exactly(r.moods, QStringLiteral("calm")) && exactly(r.colourNames, QStringLiteral("blue")),
              QStringLiteral("Russian keywords with their endings are read, the rest is shown: ") + r.title);

    const QString name = QStringLiteral("Արամ Պետրոսյան");
    // The first quoted text becomes the title and the second the line below it; the unquoted words
    // are read as mood, colour and kind.
    const DesignRequest a =
        DesignBrain::understand(QStringLiteral("«") + name + QStringLiteral("» «Ռեժիսոր» շքեղ ոսկե ենթագիր"));
    run.check(a.title == name && a.sub == QStringLiteral("Ռեժիսոր") && a.kind == QLatin1String("lower")
                  && exactly(a.moods, QStringLiteral("luxury")) && exactly(a.colourNames, QStringLiteral("gold"))
                  && a.language == QLatin1String("hy"),
              QStringLiteral("Armenian keywords and words in «quotes» are read: ") + a.title + QStringLiteral(" / ")
                  + a.sub);

    const DesignRequest s = DesignBrain::understand(QStringLiteral("sport fast orange title GOAL, Final match"));
    // A speed below 1 is what the word fast must give, so smaller numbers are quicker. The comma
    // ends the title, leaving Final match as the second line.
    run.check(s.title == QLatin1String("GOAL") && s.sub == QLatin1String("Final match") && s.speed < 1.0
                  && exactly(s.moods, QStringLiteral("sport")),
              QStringLiteral("a style word after words to show stays with them; commas split the lines: ") + s.title
                  + QStringLiteral(" / ") + s.sub);

    // The bare Armenian name is checked for moods and the Russian one for colours.
    const DesignRequest hy = DesignBrain::understand(name);
    const DesignRequest ru = DesignBrain::understand(QStringLiteral("Иван Петров"));
    run.check(hy.moods.isEmpty() && ru.colourNames.isEmpty(), QStringLiteral("names are not mistaken for keywords"));

    // A request without any known keyword must still be described.
    run.check(!DesignBrain::describe(e).isEmpty()
                  && !DesignBrain::describe(DesignBrain::understand(QStringLiteral("xyz"))).isEmpty(),
              QStringLiteral("what was understood is said under the box"));

    const QList<DesignCode> d = DesignBrain::compose(e, 8, 11);
    // Equal designs give equal bytes and merge in the set, so eight entries prove eight different
    // designs.
    QSet<QByteArray> texts;
    QStringList problems;
    for (const DesignCode &code : d) {
        texts.insert(DesignCode::toBytes(code));
        // An empty list means that the design's own rules hold; the tests after it are about this
        // particular request.
        const QStringList own = DesignCode::check(code);
        if (!own.isEmpty())
            problems.append(code.name + QStringLiteral(": ") + own.join(QStringLiteral("; ")));
        if (code.words.value(QStringLiteral("title")) != QLatin1String("JORV NEWS")
            || code.kind != QLatin1String("intro"))
            problems.append(code.name + QStringLiteral(": words or kind"));
        const double text = contrastRatio(code.colour(QStringLiteral("text")), code.colour(QStringLiteral("bg")));
        const double ink = contrastRatio(code.colour(QStringLiteral("ink")), code.colour(QStringLiteral("accent")));
        if (text < 7.0 || ink < 4.5)
            problems.append(code.name + QStringLiteral(": contrast %1 / %2").arg(shortest(text), shortest(ink)));
        // Red lies at both ends of the hue circle, so the middle is rejected: 350 and 10 pass, 30
        // and 200 do not.
        const double hue = code.colour(QStringLiteral("accent")).hslHueF() * 360.0;
        if (hue >= 25 && hue <= 335)
            problems.append(code.name + QStringLiteral(": accent not red (%1)").arg(shortest(hue)));
        if (!code.isAnimated())
            problems.append(code.name + QStringLiteral(": still"));
    }
    run.check(d.size() == 8 && texts.size() == 8 && problems.isEmpty(),
              QStringLiteral("eight different designs follow the rules (%1): ").arg(texts.size())
                  + problems.join(QStringLiteral(" | ")));

    // Takes index 5, counted from 0, so the set needs at least six designs; a shorter one gives an
    // empty array.
    const auto fifth = [](const QList<DesignCode> &set) {
        return set.size() > 5 ? DesignCode::toBytes(set.at(5)) : QByteArray();
    };
    const QByteArray d5 = fifth(d);
    // The request and count are repeated with seed 11, so any hidden randomness in compose would
    // show here. The check after it changes nothing but the seed.
    run.check(!d5.isEmpty() && fifth(DesignBrain::compose(e, 8, 11)) == d5,
              QStringLiteral("the same seed makes the same design"));
    run.check(fifth(DesignBrain::compose(e, 8, 12)) != d5, QStringLiteral("another seed makes others"));

    QStringList notLower;
    for (const DesignCode &code : DesignBrain::compose(a, 8, 3))
        if (code.kind != QLatin1String("lower") || code.words.value(QStringLiteral("sub")) != QStringLiteral("Ռեժիսոր"))
            notLower.append(code.name);
    run.check(notLower.isEmpty(),
              QStringLiteral("a kind asked for is kept by every design: ") + notLower.join(QStringLiteral(", ")));

    QStringList drawn;
    const QSize size(480, 270);
    const QRect whole(QPoint(0, 0), size);
    for (const QString &kind : {QStringLiteral("title"), QStringLiteral("lower"), QStringLiteral("intro")}) {
        DesignRequest longer = DesignBrain::understand(
            QStringLiteral("Long title with many many words that cannot fit across, and a second line"));
        // The kind is overwritten after reading, so the same overlong words are tried in each of
        // the three kinds.
        longer.kind = kind;
        for (const DesignCode &code : DesignBrain::compose(longer, 6, 5)) {
            const double length = code.length;
            // The moment is half the length, but at most 2.5 seconds: a 4 second design is drawn
            // at 2, a 10 second one at 2.5.
            const QImage middle = designPicture(code, std::min(2.5, length / 2), size);
            if (opaqueCountIn(middle, whole) < 40)
                drawn.append(code.name + QStringLiteral(" empty"));
            // Looks at the last four columns, x 476 to 479 of 480. Intros are excused from this
            // test.
            if (kind != QLatin1String("intro") && opaqueCountIn(middle, QRect(476, 0, 4, 270)) > 0)
                drawn.append(code.name + QStringLiteral(" off the right edge"));
            // Up to 30 opaque pixels are tolerated at time 0, and the same number just after the
            // end.
            if (kind == QLatin1String("lower") && opaqueCountIn(designPicture(code, 0, size), whole) >= 31)
                drawn.append(code.name + QStringLiteral(" seen before it comes in"));
            if (opaqueCountIn(designPicture(code, length + 0.01, size), whole) > 30)
                drawn.append(code.name + QStringLiteral(" still seen after its end"));
        }
    }
    run.check(drawn.isEmpty(),
              QStringLiteral("designs draw, fit the frame and come and go: ") + drawn.join(QStringLiteral(", ")));

    bool like = false;
    if (d.size() > 2) {
        const DesignCode &model = d.at(2);
        const QByteArray own = DesignCode::toBytes(model);
        const QList<DesignCode> v = DesignBrain::composeLike(model, 7, 9);
        // Starts from the right count and can only turn false from there, so one variation that
        // breaks a rule fails the whole check.
        like = v.size() == 7;
        for (const DesignCode &code : v)
            like = like && code.kind == model.kind && code.mood == model.mood && code.words == model.words
                && DesignCode::toBytes(code) != own;
    }
    run.check(like, QStringLiteral("More like this keeps the kind, the style and the words, and changes the rest"));
    return d.isEmpty() ? DesignCode() : d.first();
}

} // namespace editor
