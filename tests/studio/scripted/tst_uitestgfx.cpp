// The scripted commands of the GFX and intro windows on a real main window,
// and the pictures of graphics drawn off screen: what each leaves in the
// windows, and which pictures it writes, of what size and look.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/graphics/introwindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "tests/support/wordreader.h"

#include <QImage>

// Runs scripted commands on a studio built anew for each case, then looks either at the windows'
// state or at the pictures written. For the state, a probe turns the part of interest into one
// text, so that a data row can name the commands, the probe and the expected text. Files are named
// with %d in the commands and looked up in the studio's own folder afterwards. Pictures drawn off
// screen are there as soon as the commands have run, while those of windows come after a delay
// that the test has to wait out. The later tests compare whole pictures, single pixels or the
// words read from them.
class TestUiTestGfx : public QObject
{
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void pictures_data();
    void pictures();
    void gfxLeavesAfterItsDuration();
    void chartPages();
    void templateAge();
    void introWordsRead_data();
    void introWordsRead();
};

namespace {

// A type whose items leave by themselves after their duration.
int timedType()
{
    // Takes the first type of section 1 in the catalogue's order, so the tests name no fixed
    // number that a changed catalogue could turn into something else.
    for (int type = 0; type < kGfxBasicCount; ++type)
        if (gfxSectionOf(type) == 1)
            return type;
    // No type fits; state() checks for this before it puts the number into a command.
    return -1;
}

struct Studio : UiTestStudio
{
    // A file that isn't there gives a null image, whose size of 0 by 0 fails the comparisons of
    // size.
    QImage picture(const QString &file) const { return QImage(dir.filePath(file)); }

    QString probe(const QString &what)
    {
        GfxWindow &gfx = *main->graphics()->gfxWindow();
        if (what == QLatin1String("on air")) {
            QStringList on;
            // Goes through the sections in ascending order, so the text does not depend on what
            // was taken first. Type 7 on air in section 1 reads "1:7", and nothing on air reads as
            // an empty text.
            for (int s = 0; s < kGfxSectionCount; ++s)
                if (gfx.isOnAir(s))
                    on.append(QStringLiteral("%1:%2").arg(s).arg(gfx.onAirItem(s).type));
            return on.join(QLatin1Char(' '));
        }
        if (what == QLatin1String("type"))
            return QString::number(gfx.currentType());
        if (what == QLatin1String("texts")) {
            // Reads the stored item of the type selected at the moment, so a row has to select its
            // type before it changes or probes the texts.
            const GfxItem &item = gfx.storedItem(gfx.currentType());
            return item.text1 + QLatin1Char('|') + item.text2 + QLatin1Char('|') + item.text3;
        }
        if (what == QLatin1String("intros")) {
            QStringList intros;
            for (const IntroItem &i : main->intros()->introItems())
                intros.append(QStringLiteral("%1 %2/%3").arg(i.style).arg(i.title, i.subtitle));
            return intros.join(QLatin1Char(';')) +
                   QStringLiteral(" selected=%1").arg(main->intros()->introWindow()->selected());
        }
        // No row expects this text, so a misspelt probe name fails instead of comparing as empty.
        return QStringLiteral("(no such probe)");
    }
};

} // namespace

void TestUiTestGfx::state_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected"); // "%t": the timed type's section and type
    QTest::newRow("gfxtake") << QStringList{"gfxtake=%t"} << "on air" << "%t";
    QTest::newRow("gfxtake not a type") << QStringList{"gfxtake=9999"} << "on air" << "";
    QTest::newRow("gfxoff") << QStringList{"gfxtake=%t", "gfxoff=1"} << "on air" << "";
    // The number is a section, not a type. The timed type lies in section 1, so switching section
    // 0 off leaves it on air.
    QTest::newRow("gfxoff another section") << QStringList{"gfxtake=%t", "gfxoff=0"} << "on air" << "%t";
    QTest::newRow("gfxalloff") << QStringList{"gfxtake=%t", "gfxalloff"} << "on air" << "";
    QTest::newRow("gfxsel") << QStringList{"gfxsel=3"} << "type" << "3";
    // Fields count from 0, so 1 is the second text. Only the first comma separates; the one inside
    // the text is kept.
    QTest::newRow("gfxtext") << QStringList{"gfxsel=3", "gfxtext=1,Two, with a comma"} << "texts" << "*|Two, with a comma|*";
    // The valid fields are 0 to 2. Both 3 and -1 lie outside and must leave all three texts as
    // they were.
    QTest::newRow("gfxtext field 3") << QStringList{"gfxsel=3", "gfxtext=3,nothing", "gfxtext=-1,nothing"} << "texts"
                                     << "*|*|*";
    // A fresh studio already holds two intros, at 0 and 1. The new one is appended at 2 and
    // becomes the selected one.
    QTest::newRow("introadd") << QStringList{"introadd=4,Hello, world"} << "intros"
                              << "0 We are live/The show starts now;2 Thank you for watching/See you next time;4 "
                                 "Hello, world/Subtitle selected=2";
    // The kind is clamped to 0 to 33, so 99 becomes 33 and -2 becomes 0. The second of the two
    // added intros is the last in the list, which makes the selection 3.
    QTest::newRow("introadd kind kept") << QStringList{"introadd=99,A", "introadd=-2,B"} << "intros"
                                        << "0 We are live/The show starts now;2 Thank you for watching/See you next "
                                           "time;33 A/Subtitle;0 B/Subtitle selected=3";
}

void TestUiTestGfx::state()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    const int timed = timedType();
    QVERIFY(timed >= 0);
    // The mark is a plain type number in a command but section and type in the expected text, so
    // the two are replaced separately.
    for (QString &c : commands)
        c.replace(QStringLiteral("%t"), QString::number(timed));
    expected.replace(QStringLiteral("%t"), QStringLiteral("1:%1").arg(timed));
    Studio s;
    s.run(commands);
    // "*": the type's own text, unchanged.
    if (probe == QLatin1String("texts")) {
        // Reads the type's own texts from a second, untouched studio, so the rows need not repeat
        // wording from the catalogue. It selects type 3, as each row with this probe does.
        const QStringList own = [&] {
            Studio fresh;
            fresh.run({QStringLiteral("gfxsel=3")});
            return fresh.probe(QStringLiteral("texts")).split(QLatin1Char('|'));
        }();
        QStringList want = expected.split(QLatin1Char('|'));
        // Fills in only the fields marked *: from "*|Two, with a comma|*" the first and third
        // become the type's own texts and the second stays as the row has it.
        for (int i = 0; i < want.size(); ++i)
            if (want[i] == QLatin1String("*"))
                want[i] = own.value(i);
        expected = want.join(QLatin1Char('|'));
    }
    QCOMPARE(s.probe(probe), expected);
}

void TestUiTestGfx::pictures_data()
{
    QTest::addColumn<QStringList>("commands");
    // 0 means that the file has to exist as soon as the commands have run; any other value is how
    // long to wait for a window's delayed picture.
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size"); // empty: no file; (0, 0): the window's own size
    const QSize drawn(1280, 720);
    QTest::newRow("gfxwin") << QStringList{"gfxwin=%d/g.png"} << 1100 << "g.png" << QSize(0, 0);
    // The close command runs before the picture's time has come, so no file may appear even after
    // the full wait.
    QTest::newRow("gfxwin closed before its time") << QStringList{"gfxwin=%d/g.png", "closeall"} << 1100 << "g.png"
                                                   << QSize();
    QTest::newRow("gfxpic") << QStringList{"gfxpic=0:0:0,500,%d/a,b.png"} << 0 << "a,b.png" << drawn;
    QTest::newRow("gfxpic unknown suffix") << QStringList{"gfxpic=0,500,%d/a.what"} << 0 << "a.what" << QSize();
    QTest::newRow("introwindow") << QStringList{"introwindow=%d/i.png"} << 900 << "i.png" << QSize(0, 0);
    QTest::newRow("introgallery") << QStringList{"introgallery=%d/gal.png"} << 1700 << "gal.png" << QSize(1040, 640);
    // The intro added here gets index 2, after the two a fresh studio has; the command draws index
    // 0. The path is the last field and keeps its comma.
    QTest::newRow("intropic") << QStringList{"introadd=2,T", "intropic=0,1000,%d/p,1.png"} << 0 << "p,1.png" << drawn;
    // With one intro added the valid indexes are 0 to 2, so 3 is the first one past the end.
    QTest::newRow("intropic out of range")
        << QStringList{"introadd=2,T", "intropic=3,1000,%d/p.png"} << 0 << "p.png" << QSize();
    // The path stands where the time belongs and no path follows, so nothing is written.
    QTest::newRow("intropic two fields") << QStringList{"introadd=2,T", "intropic=0,%d/p.png"} << 0 << "p.png" << QSize();
    QTest::newRow("breakingpic") << QStringList{"breakingpic=0,%d/b.png"} << 0 << "b.png" << drawn;
    QTest::newRow("tplpic") << QStringList{"tplpic=0,0,%d/t.png"} << 0 << "t.png" << drawn;
    // Unlike an intro index out of range, an unknown template number still gives a picture of full
    // size.
    QTest::newRow("tplpic unknown template") << QStringList{"tplpic=999,0,%d/t.png"} << 0 << "t.png" << drawn;
    QTest::newRow("chartpic") << QStringList{"chartpic=2,500,%d/c.png"} << 0 << "c.png" << drawn;
}

void TestUiTestGfx::pictures()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    Studio s;
    s.run(commands);
    const QString path = s.dir.filePath(file);
    if (waitMs > 0) {
        QVERIFY(!QFile::exists(path)); // not before its time
        QTest::qWait(waitMs);
    }
    // A default QSize is invalid and stands for no file. QSize(0, 0) is valid, so the file must
    // exist, but it is empty, which further down calls for the window's own size.
    QCOMPARE(QFile::exists(path), size.isValid());
    if (!size.isValid())
        return;
    if (size.isEmpty()) {
        // The first letter of the file chooses the window: g.png is the GFX window's and i.png the
        // intro window's. The gallery's file also begins with g but has a fixed size in its row
        // and never gets here.
        QWidget *window = file.startsWith(QLatin1Char('g')) ? static_cast<QWidget *>(s.main->graphics()->gfxWindow())
                                                            : s.main->intros()->introWindow();
        size = window->size() * window->devicePixelRatio();
    }
    QCOMPARE(s.picture(file).size(), size);
    // The gallery must not stay behind in the intro window once its picture is taken. The check is
    // repeated for a while because the widget may go only after the file was written.
    if (file.startsWith(QLatin1String("gal")))
        QTRY_VERIFY(!s.main->intros()->introWindow()->findChild<QWidget *>(QStringLiteral("introgallery")));
}

void TestUiTestGfx::gfxLeavesAfterItsDuration()
{
    const int type = timedType();
    Studio s;
    const QString t = QString::number(type);
    // In the part before the first comma, a fourth number of 1000 asks for the item 1000 ms into
    // leaving, -1 keeps it on, and without one its own duration decides. That the first two
    // pictures are equal at 5000 ms puts the start of leaving at 4000, so 3000 still lies before
    // it.
    s.run({QStringLiteral("gfxpic=%1:0:0,5000,%d/auto.png").arg(t), QStringLiteral("gfxpic=%1:0:0:1000,5000,%d/out.png").arg(t),
           QStringLiteral("gfxpic=%1:0:0:-1,5000,%d/on.png").arg(t), QStringLiteral("gfxpic=%1:0:0,3000,%d/early.png").arg(t),
           QStringLiteral("gfxpic=%1:0:0:-1,3000,%d/early-on.png").arg(t)});
    QCOMPARE(s.picture("auto.png"), s.picture("out.png")); // 1000 ms into leaving
    // Shows that leaving changes the picture at all; otherwise the equality above would prove
    // nothing. It also fails if neither file was written, as two null images are equal.
    QVERIFY(s.picture("auto.png") != s.picture("on.png"));
    QCOMPARE(s.picture("early.png"), s.picture("early-on.png")); // still on before its duration
}

void TestUiTestGfx::chartPages()
{
    Studio s;
    // All three use 2000 as the second number, so any difference between them comes from the page
    // number alone.
    s.run({QStringLiteral("chartpic=102,2000,%d/ar.png"), QStringLiteral("chartpic=2,2000,%d/flat.png"),
           QStringLiteral("chartpic=0,2000,%d/own.png")});
    const QImage ar = s.picture("ar.png");
    const QImage flat = s.picture("flat.png");
    QCOMPARE(flat.pixelColor(2, 2), QColor(30, 40, 56));
    QCOMPARE(ar.pixelColor(2, 2), QColor(46, 58, 80)); // the upper band of the floor backdrop
    // The last row of the 720 high picture. Only red is compared here, so the other two channels
    // are left open.
    QCOMPARE(ar.pixelColor(2, 719).red(), 28);
    QVERIFY(flat != s.picture("own.png")); // the weekday values, not the chart's own
}

void TestUiTestGfx::templateAge()
{
    Studio s;
    // The same template twice, with 0 and 3000 as the only difference, so unequal pictures can
    // only come from its age.
    s.run({QStringLiteral("tplpic=1,0,%d/a.png"), QStringLiteral("tplpic=1,3000,%d/late.png")});
    QCOMPARE(s.picture("a.png").pixelColor(2, 2), QColor(70, 90, 110));
    QVERIFY(s.picture("a.png") != s.picture("late.png"));
}

void TestUiTestGfx::introWordsRead_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    // The part of the picture that is read, in pixels of the 1280 by 720 canvas, and with the next
    // column the colour that counts as text.
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QString>("words");
    const QRect whole(0, 0, 1280, 720);
    const QColor white(255, 255, 255);
    // The box is centred across the picture, 128 + 1024 + 128 = 1280, and limited to a band of 130
    // rows, so nothing outside the banner is read.
    QTest::newRow("breaking banner") << QStringList{"breakingpic=2500,%d/b.png"} << "b.png"
                                     << QRect(128, 280, 1024, 130) << white << "BREAKING NEWS";
    // Index 0 is the first intro of a fresh studio, the same "We are live" that the rows of
    // state_data list.
    QTest::newRow("first intro") << QStringList{"intropic=0,2500,%d/i.png"} << "i.png" << whole << white
                                 << "We are live";
    // A video file intro without its video: the preview's placeholder, not the backdrop.
    QTest::newRow("video file placeholder") << QStringList{"introadd=6,Clip", "intropic=2,1500,%d/v.png"} << "v.png"
                                            << whole << QColor(200, 204, 212) << "Choose a video file";
}

void TestUiTestGfx::introWordsRead()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(QRect, box);
    QFETCH(QColor, ink);
    QFETCH(QString, words);
    Studio s;
    s.run(commands);
    const QImage picture = s.picture(file);
    // The box is given in canvas pixels, so with another size the reading would look in the wrong
    // place.
    QCOMPARE(picture.size(), QSize(1280, 720));
    const QString reading = testsupport::readInk(picture, box, ink, QStringLiteral("eng"));
    // Prints what was read when the words don't agree, as the rows alone would not tell what the
    // picture showed.
    QVERIFY2(testsupport::readsAs(reading, words), qPrintable(reading));
}

QTEST_MAIN(TestUiTestGfx)
#include "tst_uitestgfx.moc"
