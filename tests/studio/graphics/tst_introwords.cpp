// Every intro style's large title is read back by tesseract from its frames at
// 1280 x 720 and 1920 x 1080, in English and Russian, and its pixels counted.
// The process keeps glyphs up to 256 pixels in Qt's glyph cache, as the studio
// once did: the raster engine then draws no glyph larger than 64 pixels at all,
// and the words must not depend on it.
#include "studio/graphics/intro.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

class TestIntroWords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void titleReadBack_data();
    void titleReadBack();
    void largeLineIsInked_data();
    void largeLineIsInked();
    void turnedLineIsInked_data();
    void turnedLineIsInked();
    void turnedLineInBandsAsWhole_data();
    void turnedLineInBandsAsWhole();

private:
    QTemporaryDir m_dir;
    QStringList m_languages;
};

namespace {

constexpr int kPlayMs = 6000;

struct Words
{
    const char *language; // tesseract's
    const char *title;
    QStringList read; // words the reading must hold
};

const Words &wordsOf(const QByteArray &language)
{
    static const Words english{"eng", "Evening News", {QStringLiteral("EVENING"), QStringLiteral("NEWS")}};
    static const Words russian{"rus", "Вечерние новости", {QStringLiteral("ВЕЧЕРНИЕ"), QStringLiteral("НОВОСТИ")}};
    return language == "ru" ? russian : english;
}

// A moment the style shows its title standing (the count of the countdown and the typing done).
int standingMs(int style)
{
    return style == 25 || style == 27 ? 4200 : 3000;
}

QImage frameOf(int style, const QString &title, const QSize &size, int ms)
{
    IntroItem item;
    item.style = style;
    item.title = title;
    item.ms = kPlayMs;
    const IntroPlay play = IntroPlay::fromItem(item);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(200, 30, 30));
    QPainter p(&frame);
    paintIntro(p, QRectF(QPointF(0, 0), QSizeF(size)), play, ms, QImage(), false);
    p.end();
    return frame;
}

// The words' own pixels (white, as the title's colour) black on white, so that busy backgrounds, banners and glows
// around them do not read as letters.
QImage inkOf(const QImage &frame)
{
    QImage ink(frame.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < frame.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        uchar *out = ink.scanLine(y);
        for (int x = 0; x < frame.width(); ++x)
            out[x] = std::min({qRed(in[x]), qGreen(in[x]), qBlue(in[x])}) > 190 ? 0 : 255;
    }
    return ink;
}

// The edits between two words (letters put in, left out or changed): a neon title's outlined letters may read a
// letter in four wrong.
int lettersApart(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

QTransform turnedAbout(const QPointF &centre, double angle, double scale)
{
    QTransform m;
    m.translate(centre.x(), centre.y());
    m.rotate(angle);
    m.scale(scale, scale);
    m.translate(-centre.x(), -centre.y());
    return m;
}

QFont boldFont(int height)
{
    QFont font;
    font.setWeight(QFont::Bold);
    font.setPixelSize(height);
    return font;
}

// The pixels over a share of the pen's alpha, and where they lie.
int inked(const QImage &picture, QRect *where = nullptr)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 96) {
                ++n;
                if (where)
                    *where |= QRect(x, y, 1, 1);
            }
    return n;
}

// text drawn by drawTextLine in box under m, in a white pen of alpha 200.
QImage lineDrawn(const QSize &size, const QFont &font, const QRectF &box, const QTransform &m, const QString &text)
{
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setTransform(m);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 200));
    drawTextLine(p, box, Qt::AlignCenter, text);
    return drawn;
}

// The same words' outline, centred in box as drawText centres them, filled under m.
QImage outlineFilled(const QSize &size, const QFont &font, const QRectF &box, const QTransform &m, const QString &text)
{
    QImage filled(size, QImage::Format_ARGB32_Premultiplied);
    filled.fill(Qt::transparent);
    QPainterPath outline;
    const QFontMetricsF metrics(font);
    outline.addText(QPointF(box.center().x() - metrics.horizontalAdvance(text) / 2,
                            box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent()),
                    font, text);
    QPainter p(&filled);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(m);
    p.fillPath(outline, QColor(255, 255, 255, 200));
    return filled;
}

} // namespace

void TestIntroWords::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        return;
    QProcess list;
    list.start(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
    QVERIFY(list.waitForFinished(30000));
    m_languages =
        QString::fromUtf8(list.readAllStandardOutput() + list.readAllStandardError()).split(QLatin1Char('\n'));
}

void TestIntroWords::titleReadBack_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("language");
    for (int style = 0; style < kIntroStyleCount; ++style) {
        if (style == IntroPlay::kVideoKind)
            continue; // a clip, no words of its own
        for (const QSize &size : {QSize(1280, 720), QSize(1920, 1080)})
            for (const QByteArray language : {"en", "ru"})
                QTest::addRow("%02d %dp %s", style, size.height(), language.constData()) << style << size << language;
    }
}

void TestIntroWords::titleReadBack()
{
    QFETCH(int, style);
    QFETCH(QSize, size);
    QFETCH(QByteArray, language);
    const Words &words = wordsOf(language);
    const QImage ink = inkOf(frameOf(style, QString::fromUtf8(words.title), size, standingMs(style)));
    // The words' pixels cover a line's width and a share of the frame that no other white in any style reaches
    // (a banner's edge, a bar, a caret), whatever reads them.
    QRect inked;
    int count = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.constScanLine(y)[x] == 0) {
                inked |= QRect(x, y, 1, 1);
                ++count;
            }
    QVERIFY2(count > 0.006 * size.width() * size.height() && inked.width() > 0.3 * size.width()
                 && inked.height() > 0.05 * size.height(),
             qPrintable(QStringLiteral("%1 pixels in %2 x %3").arg(count).arg(inked.width()).arg(inked.height())));
    if (!m_languages.contains(QLatin1String(words.language)))
        QSKIP("tesseract or its language data is not installed: the words' pixels were counted, not read");
    const QString file = m_dir.filePath(QStringLiteral("%1-%2-%3.png").arg(style).arg(size.height()).arg(language));
    QVERIFY(ink.save(file));
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"),
              {file, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("6"), QStringLiteral("-l"),
               QLatin1String(words.language)});
    QVERIFY(ocr.waitForFinished(120000));
    const QString read = QString::fromUtf8(ocr.readAllStandardOutput()).simplified().toUpper();
    const QStringList readWords = read.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words.read)
        QVERIFY2(std::any_of(readWords.begin(), readWords.end(),
                             [&](const QString &w) { return lettersApart(w, word) <= word.size() / 4; }),
                 qPrintable(QStringLiteral("read \"%1\"").arg(read)));
}

void TestIntroWords::largeLineIsInked_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    for (int height : {68, 103, 230})
        for (const char *text : {"Evening News", "Вечерние новости"})
            QTest::addRow("%d %s", height, text) << height << QString::fromUtf8(text);
}

// A line larger than the glyph cache keeps, upright, moved by a fraction and at an opacity, inks its box as an
// outline fill of the same words does.
void TestIntroWords::largeLineIsInked()
{
    QFETCH(int, height);
    QFETCH(QString, text);
    const QFont font = boldFont(height);
    const QRectF box(10.4, 20.6, 2900, 1.6 * height);
    const QSize size(2940, int(2 * height) + 40);
    const int want = inked(outlineFilled(size, font, box, QTransform(), text));
    const int got = inked(lineDrawn(size, font, box, QTransform(), text));
    QVERIFY2(want > 1000, qPrintable(QString::number(want)));
    QVERIFY2(std::abs(got - want) < want / 20, qPrintable(QStringLiteral("%1 of %2").arg(got).arg(want)));
}

void TestIntroWords::turnedLineIsInked_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    for (const char *text : {"Evening News", "Вечерние новости"}) {
        QTest::addRow("103 scaled down %s", text) << 103 << 0.0 << 0.45 << QString::fromUtf8(text);
        QTest::addRow("103 scaled up %s", text) << 103 << 0.0 << 1.7 << QString::fromUtf8(text);
        QTest::addRow("103 turned %s", text) << 103 << 12.0 << 1.0 << QString::fromUtf8(text);
        QTest::addRow("103 turned back, overshooting %s", text) << 103 << -3.0 << 1.06 << QString::fromUtf8(text);
        QTest::addRow("230 turned and small %s", text) << 230 << -25.0 << 0.4 << QString::fromUtf8(text);
    }
}

// A large line turned or scaled, at an opacity, inks the pixels an outline fill of the same words under the same
// transform does, in the same place.
void TestIntroWords::turnedLineIsInked()
{
    QFETCH(int, height);
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(QString, text);
    const QFont font = boldFont(height);
    const QSize size(2400, 1400);
    const QRectF box(-300.4, 600.6, 3000, 1.6 * height); // wider than the words, which drawText would clip
    const QTransform m = turnedAbout(QPointF(1200.3, 700.2), angle, scale);
    QRect wantRect, gotRect;
    const int want = inked(outlineFilled(size, font, box, m, text), &wantRect);
    const int got = inked(lineDrawn(size, font, box, m, text), &gotRect);
    QVERIFY2(want > 1000, qPrintable(QString::number(want)));
    QVERIFY2(std::abs(got - want) < want / 20, qPrintable(QStringLiteral("%1 of %2").arg(got).arg(want)));
    const auto where = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const int apart : {gotRect.left() - wantRect.left(), gotRect.top() - wantRect.top(),
                            gotRect.right() - wantRect.right(), gotRect.bottom() - wantRect.bottom()})
        QVERIFY2(std::abs(apart) <= 2,
                 qPrintable(QStringLiteral("ink at %1, outline at %2").arg(where(gotRect), where(wantRect))));
}

void TestIntroWords::turnedLineInBandsAsWhole_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("bands");
    for (int bands : {3, 8, 13}) {
        QTest::addRow("turned, %d bands", bands) << 7.5 << 0.93 << bands;
        QTest::addRow("scaled, %d bands", bands) << 0.0 << 0.61 << bands;
    }
}

// A turned line drawn band by band, each painter clipped to its rows, gives the whole painter's bytes whatever the
// cuts.
void TestIntroWords::turnedLineInBandsAsWhole()
{
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(int, bands);
    const QSize size(1920, 1080);
    const QRectF box(0, 480.3, 1920, 160);
    const QTransform m = turnedAbout(QPointF(960, 540), angle, scale);
    const auto draw = [&](QImage &picture, const QRect &rows) {
        QPainter p(&picture);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipRect(rows);
        p.setTransform(m);
        p.setFont(boldFont(103));
        p.setPen(QColor(250, 250, 240, 230));
        drawTextLine(p, box, Qt::AlignCenter, QStringLiteral("Evening News"));
    };
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(QColor(200, 30, 30));
    const QImage red = whole;
    QImage banded = whole;
    draw(whole, whole.rect());
    for (int band = 0; band < bands; ++band) {
        const int first = band * size.height() / bands, end = (band + 1) * size.height() / bands;
        draw(banded, QRect(0, first, size.width(), end - first));
    }
    QVERIFY(whole != red);
    QCOMPARE(banded, whole);
}

int main(int argc, char **argv)
{
    // Before the application, which reads it once.
    qputenv("QT_MAX_CACHED_GLYPH_SIZE", "256");
    QGuiApplication app(argc, argv);
    TestIntroWords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_introwords.moc"
