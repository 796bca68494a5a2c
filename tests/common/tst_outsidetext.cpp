// Text from outside as the user meets it in a label, a message box and a
// tool tip: markup that would draw a picture from the local disk, a red
// notice, a link or a table shows as its own characters, and nothing of it
// is drawn.
#include "common/outsidetext.h"
#include "tests/support/wordreader.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// What reads the characters back: the picture of the whole widget.
QImage pictureOf(QWidget *widget)
{
    return widget->grab().toImage();
}

int redPixels(const QImage &picture)
{
    return testsupport::inkPixels(picture, picture.rect(), Qt::red, 60);
}

// The characters of the picture as tesseract reads them, the small print
// of a label made large enough for it.
QString readCharacters(const QImage &picture)
{
    const QImage large = picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QColor ink = picture.pixelColor(0, 0).lightness() > 128 ? Qt::black : Qt::white;
    return testsupport::readInk(large, large.rect(), ink, QStringLiteral("eng"), large.height(), 110);
}

} // namespace

class TestOutsideText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shownAsCharacters_data();
    void shownAsCharacters();

private:
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestOutsideText::initTestCase()
{
    // A picture on the local disk that markup could draw: all red.
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    m_picture = m_dir.filePath(QStringLiteral("local.png"));
    QVERIFY(red.save(m_picture));
}

void TestOutsideText::shownAsCharacters_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words"); // read back from the picture
    const QString picture = QDir(m_dir.path()).filePath(QStringLiteral("local.png"));
    struct Text
    {
        const char *name;
        QString text;
        QString words;
    };
    const QList<Text> texts{
        {"a local picture and a red notice",
         "<img src=\"" + picture
             + "\" width=300><br><font color=red size=6>Your licence expired: visit "
               "http://licence.example</font>",
         "img src|width=300"},
        {"a picture by its file address", "<img src=\"file://" + picture + "\"> Pack", "img src|file"},
        {"a link and bold", "<b>Donor</b> <a href=\"http://example.com\">thanks</a>", "a href|b Donor"},
        {"a red table", "<table><tr><td bgcolor=red>Guest</td></tr></table>", "td bgcolor|table"},
    };
    for (const QString &where : {QStringLiteral("label"), QStringLiteral("message box"), QStringLiteral("tool tip")})
        for (const Text &t : texts)
            QTest::addRow("%s, %s", qPrintable(where), t.name) << where << t.text << t.words;
}

void TestOutsideText::shownAsCharacters()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QString, words);
    QImage picture;
    QString shown;  // the characters the widget draws
    int boxRed = 0; // of a message box, the whole of it
    if (where == QLatin1String("label")) {
        QLabel label;
        label.setText(QStringLiteral("Before"));
        setOutsideText(&label, text);
        label.adjustSize();
        picture = pictureOf(&label);
        shown = label.textFormat() == Qt::PlainText ? label.text() : QString();
    } else if (where == QLatin1String("message box")) {
        // The box is modal: it is pictured and closed from the loop it runs.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            boxRed = redPixels(pictureOf(box));
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->text() == text && label->textFormat() == Qt::PlainText) {
                    shown = label->text();
                    picture = pictureOf(label);
                }
            box->accept();
        });
        poll.start();
        outsideTextMessage(nullptr, QMessageBox::Information, QStringLiteral("Marketplace"), text);
    } else {
        // A tool tip is drawn by a label in the automatic format, as Qt's own does.
        QLabel tip;
        tip.setText(outsideToolTip(text));
        tip.adjustSize();
        picture = pictureOf(&tip);
        QTextDocument document;
        document.setHtml(tip.text());
        shown = document.toPlainText();
    }
    QVERIFY(!picture.isNull());
    QCOMPARE(shown, text);
    // Neither the picture from the disk nor the red of the markup is drawn.
    QCOMPARE(redPixels(picture), 0);
    QCOMPARE(boxRed, 0);
    // The markup is there to read as characters.
    const QString reading = readCharacters(picture);
    // Any of the tag's words read shows the markup drawn as characters.
    const QStringList any = words.split(QLatin1Char('|'));
    QVERIFY2(std::any_of(any.cbegin(), any.cend(),
                         [&reading](const QString &w) { return testsupport::readsAs(reading, w); }),
             qPrintable(reading));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
