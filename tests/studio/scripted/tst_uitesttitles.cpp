// The scripted commands of the titles window, the subtitles, the studio
// clock and the ticker on a real main window: what each leaves in the
// windows' state and the studio's settings, and the pictures they save.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/engine/compositorticker.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titleswindow.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/scenes/scenestatearea.h"

#include <QJsonDocument>
#include <QTabWidget>

// Feeds scripted commands to a real main window and compares what the studio holds afterwards with
// a table row. state() writes two small files, runs the row's commands and asks Studio::probe()
// for one value as text, so a row needs no code of its own. pictures() runs commands that save a
// window's picture, waits where it comes late, then checks the file and its size. Every row builds
// a new Studio on its own data folder, so no row sees what an earlier one left.
class TestUiTestTitles : public QObject
{
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void pictures_data();
    void pictures();
};

namespace {

// The lambda runs after the database opens and before MainWindow is built, so the window starts
// with the scene in place. The clip files themselves are not written.
struct Studio : UiTestStudio
{
    // One scene of two video files.
    Studio()
        : UiTestStudio([](Database &db, const testsupport::TempDataDir &dir) {
              const qint64 scene = db.addScene(QStringLiteral("One"));
              for (const QString &clip : {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}) {
                  Source s;
                  s.kind = int(SourceKind::VideoFile);
                  s.name = clip;
                  s.path = dir.filePath(clip);
                  db.addSource(scene, s);
              }
          })
    {
    }
    TitlesWindow &titles() { return *main->graphics()->titlesWindow(); }

    // What a probe reads of the studio, as one text.
    QString probe(const QString &what)
    {
        // All four are looked up for every probe, even where it reads just one, so the titles
        // window, its subtitles panel and the ticker window must exist from the start.
        TitlesWindow &t = titles();
        // The strap keeps its design and texts as JSON in its source's path, so parsing that
        // checks what is stored, not what the window's fields show.
        const NewsStrap strap = NewsStrap::fromJson(t.strapSource().path, QColor());
        SubtitlesPanel &sub = *t.subtitlesPanel();
        TickerWindow &ticker = *main->graphics()->tickerWindow();
        if (what == QLatin1String("page"))
            return QString::number(t.findChild<QTabWidget *>()->currentIndex());
        if (what == QLatin1String("people")) {
            QStringList people;
            for (const TitlesWindow::Person &p : t.people())
                people.append(p.name + QLatin1Char('/') + p.title + QLatin1Char('/') + p.tag);
            return people.join(QLatin1Char(';')) + QStringLiteral(" current=%1").arg(t.current());
        }
        if (what == QLatin1String("title"))
            return QStringLiteral("%1 on=%2 style=%3").arg(t.current()).arg(t.titleSource().visible).arg(t.style());
        if (what == QLatin1String("strap design"))
            return QString::number(strap.design);
        if (what == QLatin1String("strap texts"))
            return strap.label + QLatin1Char('|') + strap.lines.join(QLatin1Char('~')) + QLatin1Char('|') +
                   strap.ticker;
        if (what == QLatin1String("strap clock"))
            return QStringLiteral("%1,%2").arg(t.strapClock()).arg(t.strapDate());
        if (what == QLatin1String("strap on"))
            return QString::number(t.strapSource().visible);
        if (what == QLatin1String("sub state"))
            return QStringLiteral("on=%1 current=%2 cleared=%3 started=%4")
                .arg(sub.isOnAir())
                .arg(sub.current())
                .arg(sub.cleared())
                .arg(sub.started());
        if (what == QLatin1String("sub design"))
            return QString::number(sub.look().design);
        // This must stay below "sub state" and "sub design", which share the prefix. The rest of
        // the name is a key of the panel's JSON: "sub video" reads "video". A number 2 becomes
        // "2", and a key that is absent reads as an empty text, just like an empty value.
        if (what.startsWith(QLatin1String("sub ")))
            return sub.toJson().value(what.mid(4)).toVariant().toString();
        if (what == QLatin1String("layers"))
            return QString::number(main->sceneState()->scenes().value(0).sources.size());
        // The fallback tells a setting that was never stored from one stored as empty.
        if (what.startsWith(QLatin1String("setting ")))
            return db.setting(what.mid(8), QStringLiteral("(none)")).toString();
        if (what == QLatin1String("ticker design"))
            return QString::number(TickerLook::fromJson(ticker.source().path).design);
        if (what == QLatin1String("ticker"))
            return QStringLiteral("on=%1 design=%2 text=%3")
                .arg(ticker.source().visible)
                .arg(TickerLook::fromJson(ticker.source().path).design)
                .arg(ticker.source().text);
        // No row expects this text, so a misspelt probe name fails its row.
        return QStringLiteral("(no such probe)");
    }
};

} // namespace

void TestUiTestTitles::state_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("titleqr") << QStringList{"titleqr"} << "page" << "3";
    QTest::newRow("titleqr and more") << QStringList{"titleqr", "titleqr2"} << "page" << "3";
    // Index 0 is the entry the window starts with, so the two new people get 1 and 2 and the last
    // one added is current. The same name twice makes two entries, and a missing third field
    // leaves the tag empty.
    QTest::newRow("titleperson appends") << QStringList{"titleperson=Ann|Host|a", "titleperson=Ann|Guest"}
                                         << "people" << "Name Surname/Title or position/;Ann/Host/a;Ann/Guest/ current=2";
    QTest::newRow("titleon person") << QStringList{"titleperson=Ann|Host|a", "titleon=1"} << "title" << "1 on=1 style=0";
    QTest::newRow("titleon -1") << QStringList{"titleon=0", "titleon=-1"} << "title" << "0 on=0 style=0";
    QTest::newRow("titleon out of range") << QStringList{"titleon=7"} << "title" << "0 on=0 style=0";
    QTest::newRow("titlestyle") << QStringList{"titlestyle=4"} << "title" << "0 on=0 style=4";
    QTest::newRow("strapstyle") << QStringList{"strapstyle=3"} << "strap design" << "3";
    QTest::newRow("strapstyle 9") << QStringList{"strapstyle=9"} << "strap design" << "7";
    // Setting 5 first shows that 0 comes from limiting -3 to the range, not from the value the
    // strap started with; 9 above ends at 7 in the same way.
    QTest::newRow("strapstyle -3") << QStringList{"strapstyle=5", "strapstyle=-3"} << "strap design" << "0";
    QTest::newRow("strapon") << QStringList{"strapon=1"} << "strap on" << "1";
    QTest::newRow("strapon anything but 1") << QStringList{"strapon=1", "strapon=yes"} << "strap on" << "0";
    QTest::newRow("straptext") << QStringList{"straptext=LIVE|One~Two|Crawl, on"} << "strap texts"
                               << "LIVE|One~Two|Crawl, on";
    // The strap shows no empty headline.
    QTest::newRow("straptext empty headline") << QStringList{"straptext=L|One~~Three|R"} << "strap texts"
                                              << "L|One~Three|R";
    // A field left out is cleared, not kept: B and C are gone, and the two bars stand beside empty
    // parts.
    QTest::newRow("straptext label only") << QStringList{"straptext=A|B|C", "straptext=ONLY"} << "strap texts"
                                          << "ONLY||";
    QTest::newRow("strapclock clock only") << QStringList{"strapclock=1,0"} << "strap clock" << "1,0";
    QTest::newRow("strapclock date only") << QStringList{"strapclock=0,1"} << "strap clock" << "0,1";
    QTest::newRow("clock") << QStringList{"clock=1,0"} << "setting clock/onAir" << "1";
    QTest::newRow("clock date") << QStringList{"clock=0,1"} << "setting clock/date" << "1";
    QTest::newRow("subload") << QStringList{"subload=%d/in.srt"} << "sub file" << "test.srt";
    QTest::newRow("subload text") << QStringList{"subload=%d/in.srt"} << "sub text" << "1\n00:00:01,000 --> 00:00:02,000\nHé\n";
    QTest::newRow("subload missing") << QStringList{"subload=%d/none.srt"} << "sub file" << "";
    // The id of the second source is known once the studio runs, so "%v1" marks its place until
    // state() replaces it.
    QTest::newRow("submode video 1") << QStringList{"submode=1,1"} << "sub video" << "%v1";
    QTest::newRow("submode mode") << QStringList{"submode=2,0"} << "sub mode" << "2";
    // With two sources, index 5 points at none; the video chosen by the first command is dropped
    // rather than kept.
    QTest::newRow("submode out of range") << QStringList{"submode=1,0", "submode=1,5"} << "sub video" << "";
    QTest::newRow("subon") << QStringList{"subon=1"} << "sub state" << "on=1 current=-1 cleared=0 started=0";
    // current starts at -1, so two steps reach 1. subclear sets the cleared flag without moving
    // current back.
    QTest::newRow("subnext subclear") << QStringList{"subload=%d/three.txt", "subnext", "subnext", "subclear"} << "sub state"
                                      << "on=0 current=1 cleared=1 started=0";
    QTest::newRow("substart") << QStringList{"substart"} << "sub state" << "on=0 current=-1 cleared=0 started=1";
    QTest::newRow("sublook") << QStringList{"sublook=4"} << "sub design" << "4";
    // Numbers outside the range are ignored here, so 2 survives both, unlike strapstyle, which
    // moves them to the nearest end.
    QTest::newRow("sublook out of range") << QStringList{"sublook=2", "sublook=5", "sublook=-1"} << "sub design" << "2";
    QTest::newRow("addsubtitle") << QStringList{"addsubtitle"} << "layers" << "3";
    QTest::newRow("ticker") << QStringList{"ticker=1", "tickerdesign=2", "tickertext=One\nTwo"} << "ticker"
                            << "on=1 design=2 text=One\nTwo";
    QTest::newRow("tickerdesign outside") << QStringList{"tickerdesign=1", "tickerdesign=999"} << "ticker design" << "1";
}

void TestUiTestTitles::state()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    Studio s;
    QFile srt(s.dir.filePath(QStringLiteral("in.srt")));
    QVERIFY(srt.open(QIODevice::WriteOnly));
    // toUtf8() writes the é as two bytes, so "subload text" fails if the file is read in another
    // encoding.
    srt.write(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nHé\n").toUtf8());
    srt.close();
    QFile three(s.dir.filePath(QStringLiteral("three.txt")));
    QVERIFY(three.open(QIODevice::WriteOnly));
    three.write("a\nb\nc\n");
    three.close();
    s.run(commands);
    if (expected == QLatin1String("%v1"))
        expected = sourceCaptureId(s.main->sceneState()->scenes().value(0).sources.value(1));
    QCOMPARE(s.probe(probe), expected);
}

void TestUiTestTitles::pictures_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("page"); // the titles window's page when grabbed; -1 for the ticker
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("written");
    QTest::newRow("titlewin") << QStringList{"titleqr", "titlewin=%d/p.png"} << 3 << "p.png" << true;
    // titleqr moves the window to page 3 first, so page 0 must come from strapwin itself.
    QTest::newRow("strapwin") << QStringList{"titleqr", "strapwin=%d/p.png"} << 0 << "p.png" << true;
    QTest::newRow("subwin") << QStringList{"subwin=%d/p.png"} << 2 << "p.png" << true;
    // closeall comes before the delayed grab, and a closed window leaves no picture.
    QTest::newRow("subwin closed before") << QStringList{"subwin=%d/p.png", "closeall"} << 2 << "p.png" << false;
    QTest::newRow("subwin unknown suffix") << QStringList{"subwin=%d/p.what"} << 2 << "p.what" << false;
    QTest::newRow("tickerwindow") << QStringList{"tickerwindow=%d/t,1.png"} << -1 << "t,1.png" << true;
}

void TestUiTestTitles::pictures()
{
    QFETCH(QStringList, commands);
    QFETCH(int, page);
    QFETCH(QString, file);
    QFETCH(bool, written);
    Studio s;
    s.run(commands);
    const QString path = s.dir.filePath(file);
    QWidget *window = page < 0 ? static_cast<QWidget *>(s.main->graphics()->tickerWindow()) : &s.titles();
    // The titles window's pictures come on a timer, so none may be there before the loop runs, and
    // 900 ms must be enough. The ticker's picture gets no wait and has to be there when run()
    // returns.
    if (page >= 0) {
        QVERIFY(!QFile::exists(path)); // not before its time
        QTest::qWait(900);
        QCOMPARE(s.probe(QStringLiteral("page")), QString::number(page));
    }
    QCOMPARE(QFile::exists(path), written);
    // The picture counts device pixels and the window logical ones: 400x300 at a ratio of 2 must
    // give 800x600. The size is read after the wait, so the window must not resize after the grab.
    if (written)
        QCOMPARE(QImage(path).size(), window->size() * window->devicePixelRatio());
}

QTEST_MAIN(TestUiTestTitles)
#include "tst_uitesttitles.moc"
