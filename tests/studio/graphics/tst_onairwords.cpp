// The words of the on-air graphics read back from the pictures their painters
// give Program, recordings and stills: the Breaking news banner, the first
// intro's title, the weather board's city and temperature, a donation's
// amount, a CG template's headline, a name title and every caption design,
// at 720 and 1080 lines, in English and in Russian.
#include "studio/captions/subtitlepainter.h"
#include "studio/engine/enginehooks.h"
#include "studio/graphics/cgpage.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/graphics/intro.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/graphics/weatherboard.h"
#include "studio/model/subtitlelook.h"
#include "tests/support/wordreader.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// The ground under each picture. It is well away from white, kCinemaYellow and the green of the
// captions, the fixed colours the words are looked for in, so bare ground does not pass for
// letters. Keep that distance if it or an ink changes.
const QColor kBackdrop(90, 110, 120);
const QColor kWhite(255, 255, 255);
// Design 4 draws in its own yellow whatever the look's colour.
const QColor kCinemaYellow(255, 222, 40);
constexpr double kGfxTop = 0.05;
constexpr double kGfxBottom = 0.93;
// How long the donation, the template and the name title have been on when they are painted. The
// template gets it through takenAt, the other two as an argument.
constexpr qint64 kAgeMs = 3000;
// Fractions of the picture, used twice in wordsRead: the title is painted in this place and then
// read back from it.
const QRectF kNameTitlePlace(0.05, 0.77, 0.9, 0.13);

// Travels through the data table as an int and is cast back in wordsRead. The two weather cards
// share one picture and differ only in the box that is read.
enum class Card { Breaking, FirstIntro, WeatherCity, WeatherTemperature, Donation, Template, NameTitle, Caption };

// One text in both languages. A row that leaves it as {} gives an empty string in either.
struct Words
{
    QString english;
    QString russian;
};

// Any code but "rus" gets the English text, so a third language needs its own member and its own
// branch here.
QString inLanguage(const Words &w, const QString &language)
{
    return language == QLatin1String("rus") ? w.russian : w.english;
}

// Turns fractions into whole pixels. toAlignedRect rounds outwards, so a letter on the edge is not
// cut: at 1280x720 the temperature box (0.2, 0.31, 0.32, 0.2) spans x 256 to 665.6 and y 223.2 to
// 367.2, and becomes 410x145 pixels from (256, 223). The intersection keeps the result within the
// picture.
QRect boxIn(const QSize &size, const QRectF &fraction)
{
    return QRectF(fraction.x() * size.width(), fraction.y() * size.height(), fraction.width() * size.width(),
                  fraction.height() * size.height())
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

QImage canvas(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and whatever a painter leaves untouched would stay
    // random without this fill.
    picture.fill(kBackdrop);
    return picture;
}

// An intro item played as on air at a moment after its words are in.
QImage introPicture(const QSize &size, int style, const QString &title, const QString &subtitle, double ms)
{
    IntroItem item;
    item.style = style;
    item.title = title;
    item.subtitle = subtitle;
    QImage picture = canvas(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIntro(painter, QRectF(picture.rect()), IntroPlay::fromItem(item), ms, QImage(), false);
    return picture;
}

QImage weatherPicture(const QSize &size, const QString &city)
{
    // Only the first city is changed and the rest of the default board stays, so the boxes of both
    // weather rows must lie on the first city's place. The 31 set here is what the temperature row
    // expects in both languages.
    WeatherBoard board = WeatherBoard::makeDefault();
    board.cities[0].name = city;
    board.cities[0].temperature = 31;
    QImage picture = canvas(size);
    QPainter painter(&picture);
    board.paint(painter, QRectF(picture.rect()), 4000, -1);
    return picture;
}

// The first donation card, with the placement the GFX layers of a scene get.
QImage donationPicture(const QSize &size, const QString &name, const QString &message, QColor *accent)
{
    // The amount is looked for in the item's own accent and not in white, so that colour goes back
    // through the accent pointer, which must not be null.
    GfxItem item = GfxItem::defaults(2000);
    item.text1 = name;
    item.text2 = QStringLiteral("$10");
    item.text3 = message;
    *accent = item.accent;
    QImage picture = canvas(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderGfx(item, painter, QRectF(picture.rect()), kAgeMs, -1, kGfxTop, kGfxBottom);
    return picture;
}

// The full-screen title template, taken to air a while ago.
QImage templatePicture(const QSize &size, const QString &headline)
{
    // The clock is read once and serves both takenAt and paint, which makes the page's age exactly
    // 3000 ms however slow the code between them is.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    CgPage page = CgPage::fromTemplate(6).withFields(
        {{QStringLiteral("Headline"), headline}, {QStringLiteral("Subheadline"), QStringLiteral("-")}});
    page.takenAt = now - kAgeMs;
    QImage picture = canvas(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    page.paint(&painter, QRectF(picture.rect()), now);
    return picture;
}

// In the place of its layer.
QImage nameTitlePicture(const QSize &size, const QString &name, const QRectF &place)
{
    const TitleLook look = TitleLook::make(QStringLiteral("lt|0"), name, QColor());
    QImage picture = canvas(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The title is painted in the same whole-pixel rectangle that wordsRead later reads, at either
    // picture size.
    look.paint(painter, QRectF(boxIn(size, place)), kAgeMs, -1);
    return picture;
}

QImage captionPicture(const QSize &size, int design, const QString &text)
{
    // The design number fills %1. The green at the end is the ink wordsRead looks for in designs 0
    // to 3, so the two must change together.
    const SubtitleLook look = SubtitleLook::parse(QStringLiteral("sub|%1|8|bottom|10|#00ff00").arg(design));
    QImage picture = canvas(size);
    QPainter painter(&picture);
    paintSubtitle(painter, QRectF(picture.rect()), text, look);
    return picture;
}

} // namespace

class TestOnAirWords : public QObject
{
    Q_OBJECT
private slots:
    // QTest pairs this with wordsRead by the _data suffix and runs the test once for each row it
    // adds.
    void wordsRead_data();
    void wordsRead();
};

void TestOnAirWords::wordsRead_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("design");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");

    // words and more are what the painter is given; more is the intro's subtitle or the donation's
    // message and stays empty elsewhere. expected is what must be read back, which can be less
    // than words: the name title is given two lines and only the name is expected.
    struct Row
    {
        const char *name;
        Card card;
        int design;
        Words words;
        Words more;
        Words expected;
        QRectF box;
    };
    // The banner holds its words in capitals, "BREAKING NEWS" when the title is empty.
    const QRectF banner(0.1, 0.39, 0.8, 0.18);
    // The first intro is read over the full picture, with no box around its title.
    const QRectF whole(0, 0, 1, 1);
    const QList<Row> rows{
        {"breaking",
         Card::Breaking,
         0,
         {QString(), QStringLiteral("Срочные новости")},
         {},
         {QStringLiteral("BREAKING NEWS"), QStringLiteral("СРОЧНЫЕ НОВОСТИ")},
         banner},
        {"first intro",
         Card::FirstIntro,
         0,
         {QStringLiteral("We are live"), QStringLiteral("Мы в прямом эфире")},
         {QStringLiteral("The show starts now"), QStringLiteral("Программа начинается")},
         {QStringLiteral("We are live"), QStringLiteral("Мы в прямом эфире")},
         whole},
        {"weather city",
         Card::WeatherCity,
         0,
         {QStringLiteral("Yerevan Centre"), QStringLiteral("Ереван Центр")},
         {},
         {QStringLiteral("Yerevan Centre"), QStringLiteral("Ереван Центр")},
         QRectF(0.03, 0.15, 0.5, 0.115)},
        {"weather temperature",
         Card::WeatherTemperature,
         0,
         {QStringLiteral("Yerevan Centre"), QStringLiteral("Ереван Центр")},
         {},
         {QStringLiteral("31"), QStringLiteral("31")},
         QRectF(0.2, 0.31, 0.32, 0.2)},
        {"donation amount",
         Card::Donation,
         0,
         {QStringLiteral("Ann"), QStringLiteral("Ани")},
         {QStringLiteral("Thank you"), QStringLiteral("Спасибо")},
         {QStringLiteral("10"), QStringLiteral("10")},
         QRectF(0.33, 0.09, 0.34, 0.13)},
        {"template headline",
         Card::Template,
         0,
         {QStringLiteral("Evening news"), QStringLiteral("Вечерние новости")},
         {},
         {QStringLiteral("Evening news"), QStringLiteral("Вечерние новости")},
         QRectF(0.05, 0.3, 0.9, 0.25)},
        {"name title",
         Card::NameTitle,
         0,
         {QStringLiteral("Anna Petrosyan\nReporter"), QStringLiteral("Анна Петросян\nКорреспондент")},
         {},
         {QStringLiteral("Anna Petrosyan"), QStringLiteral("Анна Петросян")},
         kNameTitlePlace},
        // A layer made taller: its name is drawn in large letters.
        {"name title large",
         Card::NameTitle,
         0,
         {QStringLiteral("Anna Petrosyan\nReporter"), QStringLiteral("Анна Петросян\nКорреспондент")},
         {},
         {QStringLiteral("Anna Petrosyan"), QStringLiteral("Анна Петросян")},
         QRectF(0.05, 0.5, 0.9, 0.4)},
    };
    // rows is const, so the caption rows, one for each design, are appended to a copy.
    QList<Row> all = rows;
    for (int design = 0; design <= 4; ++design)
        all.append({"caption",
                    Card::Caption,
                    design,
                    {QStringLiteral("Good evening friends"), QStringLiteral("Добрый вечер друзья")},
                    {},
                    {QStringLiteral("Good evening friends"), QStringLiteral("Добрый вечер друзья")},
                    QRectF(0, 0.55, 1, 0.45)});
    const QList<QSize> sizes{QSize(1280, 720), QSize(1920, 1080)};
    const QStringList languages{QStringLiteral("eng"), QStringLiteral("rus")};
    // 8 rows and 5 caption designs make 13 cases; two sizes and two languages turn them into 52
    // data rows.
    for (const Row &r : all)
        for (const QSize &size : sizes)
            for (const QString &language : languages) {
                // The caption rows all carry the name "caption", so the design is added to tell
                // them apart, as in "caption 3 1080p rus". The first arg call fills %1 and %2
                // together, and the next two fill %3 and %4.
                const QString name = QStringLiteral("%1%2 %3p %4")
                                         .arg(QLatin1String(r.name),
                                              r.card == Card::Caption ? QStringLiteral(" %1").arg(r.design) : QString())
                                         .arg(size.height())
                                         .arg(language);
                // The values must follow the order and the types of the columns added above; the
                // card goes in as an int for that reason.
                QTest::newRow(qPrintable(name))
                    << int(r.card) << r.design << inLanguage(r.words, language) << inLanguage(r.more, language)
                    << inLanguage(r.expected, language) << r.box << size << language;
            }
}

void TestOnAirWords::wordsRead()
{
    QFETCH(int, card);
    QFETCH(int, design);
    QFETCH(QString, words);
    QFETCH(QString, more);
    QFETCH(QString, expected);
    QFETCH(QRectF, box);
    QFETCH(QSize, size);
    QFETCH(QString, language);
    QImage picture;
    // White unless the card says otherwise: the donation brings its accent and the captions their
    // own colour.
    QColor ink = kWhite;
    switch (Card(card)) {
    case Card::Breaking:
        // The English row gives an empty title here, so the words read back are the banner's own.
        picture = introPicture(size, 33, words, more, 2500);
        break;
    case Card::FirstIntro:
        picture = introPicture(size, 0, words, more, 2500);
        break;
    case Card::WeatherCity:
    case Card::WeatherTemperature:
        picture = weatherPicture(size, words);
        break;
    case Card::Donation:
        picture = donationPicture(size, words, more, &ink);
        break;
    case Card::Template:
        picture = templatePicture(size, words);
        break;
    case Card::NameTitle:
        picture = nameTitlePicture(size, words, box);
        break;
    case Card::Caption:
        picture = captionPicture(size, design, words);
        ink = design == 4 ? kCinemaYellow : QColor(0, 255, 0);
        break;
    }
    const QRect rect = boxIn(size, box);
    const QString reading = testsupport::readInk(picture, rect, ink, language);
    if (!testsupport::readsAs(reading, expected)) {
        // The picture is saved before QFAIL, which leaves the function. The data tag makes the
        // file name, such as onairwords-caption-3-1080p-rus.png, so failing rows do not overwrite
        // one another, while a later run replaces the file of the same row.
        const QString kept = QDir::temp().filePath(
            QStringLiteral("onairwords-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        picture.save(kept);
        QFAIL(qPrintable(
            QStringLiteral("read \"%1\" where \"%2\" stands (picture kept as %3)").arg(reading, expected, kept)));
    }
}

// QTEST_MAIN creates the application object that drawing text needs. The moc file has to be
// included below it because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestOnAirWords)
#include "tst_onairwords.moc"
