// The scripted commands of the newsroom, the prompter, the character
// generator, the playout and the sport scoreboard on a real main window: the
// rundowns, stories, staff and links they leave, the pages and blocks they
// add, the pictures they write, and the handler that answers each.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/graphics/cgdesk.h"
#include "studio/graphics/cgwindow.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/playout/playoutplayer.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "tests/support/mospeer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

// Runs scripted commands on a real main window and compares a one-line text of the state they
// leave with an expected pattern. Each row of the first table gives the commands, a wait, the name
// of a check and the expected text; commands() fills in the placeholders, runs the row and lets
// state() turn the named check into text. The second table pairs a command with the number of the
// handler that answers it, 0 standing for text that none takes. Every row builds its own
// UiTestStudio, so rows don't build on each other.
class TestUiTestNewsroom : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void handlers_data();
    void handlers();
};

namespace {

// Story checks look at the newest rundown only, which is how a row with Morning and then Evening
// shows where its second story went. The pointer leads into the newsroom's own list, so use it
// before anything changes that list. It is null while there is no rundown.
const News::Rundown *lastRundown(MainWindow &w)
{
    const QList<News::Rundown> &all = w.newsroomLink()->newsroom()->rundowns();
    return all.isEmpty() ? nullptr : &all.last();
}

// A story's fields joined by "|", its script's lines by "/".
QString storyText(const News::Story &story)
{
    // The order is part of every expected text, and empty fields keep their place: a story with a
    // title alone reads "Fire|reader||||||Studio|1", with five empty fields between the kind and
    // the last editor. The number of versions is added at the end.
    QStringList out{story.slug,       story.kind,       story.reporter, story.script,
                    story.lowerName,  story.lowerTitle, story.headline, story.modifiedBy};
    // Index 3 is the script, so this number has to move with the list above if a field is put in
    // front of it.
    out[3].replace(QLatin1Char('\n'), QLatin1String("/"));
    out.append(QString::number(story.versions.size()));
    return out.join(QLatin1Char('|'));
}

// Tries the named checks in turn and takes any other text as a file name, so a row can check a
// picture by writing just "n.png". The rows expect a size such as 1280x720 for a picture and "(no
// file)" when nothing was written.
QString state(UiTestStudio &s, const QString &check)
{
    MainWindow &w = *s.main;
    Newsroom *news = w.newsroomLink()->newsroom();
    // The prefix is 8 characters long. The default "(none)" tells a setting that was never stored
    // from one stored empty.
    if (check.startsWith(QLatin1String("setting:")))
        return s.db.setting(check.mid(8), QStringLiteral("(none)")).toString();
    if (check == QLatin1String("rundowns")) {
        QStringList out;
        for (const News::Rundown &r : std::as_const(news->rundowns()))
            out.append(QStringLiteral("%1 %2 %3").arg(r.name, r.start.toString(QStringLiteral("HH:mm:ss")),
                                                      QString::number(r.length)));
        return out.join(QLatin1Char('|'));
    }
    const News::Rundown *last = lastRundown(w);
    // Stories are joined by "#" because "|" already parts the fields inside a story. No rundown
    // and a rundown without stories both give an empty text.
    if (check == QLatin1String("stories")) {
        QStringList out;
        if (last)
            for (const News::Story &story : last->stories)
                out.append(storyText(story));
        return out.join(QLatin1Char('#'));
    }
    if (check == QLatin1String("onAir")) {
        // Gives the position, counted from 0, of the story whose id is the rundown's current one.
        // Without a rundown the loop doesn't run, and with no matching id it runs out; both end in
        // "none".
        for (qsizetype i = 0; last && i < last->stories.size(); ++i)
            if (last->stories.at(i).id == last->current)
                return QString::number(i);
        return QStringLiteral("none");
    }
    if (check == QLatin1String("staff")) {
        QStringList out;
        for (const News::Person &p : std::as_const(news->staff()))
            out.append(p.name + QLatin1Char(' ') + p.role);
        return out.join(QLatin1Char('|'));
    }
    // The third value comes from the server itself, so a link that is switched on but failed to
    // open its port would read "1 <port> 0" and not pass.
    if (check == QLatin1String("mos"))
        return QStringLiteral("%1 %2 %3")
            .arg(news->mosOn())
            .arg(news->mosPort())
            .arg(w.newsroomLink()->mosServer()->isListening());
    if (check == QLatin1String("page"))
        return QString::number(w.newsroomLink()->newsroomWindow()->currentPage());
    if (check == QLatin1String("cgPages"))
        return QString::number(w.graphics()->cgWindow()->desk().pages().size());
    // Items that aren't blocks are left out, so only the times of the blocks are compared.
    if (check == QLatin1String("blocks")) {
        QStringList out;
        for (const Rundown::Item &item : w.playoutWindow()->player().rundown().items())
            if (item.block)
                out.append(item.at.toString(QStringLiteral("HH:mm:ss")));
        return out.join(QLatin1Char('|'));
    }
    // Reads the stored item of the type selected now, which is why the rows send gfxsel before
    // sportlogo. Only file names are given, the home team's before the "|", so the studio's
    // directory doesn't matter.
    if (check == QLatin1String("logos")) {
        GfxWindow &gfx = *w.graphics()->gfxWindow();
        const GfxItem &item = gfx.storedItem(gfx.currentType());
        return QFileInfo(item.homeLogo).fileName() + QLatin1Char('|') + QFileInfo(item.awayLogo).fileName();
    }
    // Has to come before the fallback below, which would take "alpha:" as part of the file name. A
    // picture that can't be loaded has no alpha channel either and reads "opaque".
    if (check.endsWith(QLatin1String(".png")) && check.startsWith(QLatin1String("alpha:")))
        return QImage(s.dir.filePath(check.mid(6))).hasAlphaChannel() ? QStringLiteral("alpha")
                                                                       : QStringLiteral("opaque");
    return s.file(check);
}


} // namespace

// In the commands %d is the studio's directory, while the check names the same file without it; %p
// and %t are filled in by commands(). A "*" in the expected text leaves room for parts a row
// doesn't fix, such as the size in "*x*".
void TestUiTestNewsroom::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nrshow") << QStringList{"nrshow=Evening"} << 0 << "rundowns" << "Evening 19:00:00 600";
    QTest::newRow("nrstory four fields with slashes")
        << QStringList{"nrshow=Evening", "nrstory=Fire|package|Ani|First line/Second line"} << 0 << "stories"
        << "Fire|package|Ani|First line/Second line||||Studio|1";
    QTest::newRow("nrstory title alone reads") << QStringList{"nrshow=Evening", "nrstory=Fire"} << 0 << "stories"
                                               << "Fire|reader||||||Studio|1";
    // A field written empty stays empty, while one left off gets its default: "Fire||Ani" has no
    // kind, but "Fire" alone becomes a reader.
    QTest::newRow("nrstory keeps empty fields")
        << QStringList{"nrshow=Evening", "nrstory=Fire||Ani||Anna|Mayor|Hot"} << 0 << "stories"
        << "Fire||Ani||Anna|Mayor|Hot|Studio|1";
    QTest::newRow("nrstory to the last rundown")
        << QStringList{"nrshow=Morning", "nrstory=One", "nrshow=Evening", "nrstory=Two"} << 0 << "stories"
        << "Two|reader||||||Studio|1";
    // The story is dropped and no rundown is made to hold it.
    QTest::newRow("nrstory without a rundown") << QStringList{"nrstory=Fire"} << 0 << "rundowns" << "";
    QTest::newRow("nrstaff name alone") << QStringList{"nrstaff=Anna"} << 0 << "staff" << "Anna reporter";
    QTest::newRow("nrstaff with a role") << QStringList{"nrstaff=Anna|editor"} << 0 << "staff" << "Anna editor";
    // The wait gives the delayed save time to reach the settings; the nrsave row below reads the
    // same setting with no wait.
    QTest::newRow("nrstaff saved later") << QStringList{"nrstaff=Anna"} << 1200 << "setting:news/data" << "*Anna*";
    QTest::newRow("nrtake") << QStringList{"nrshow=E", "nrstory=A", "nrstory=B", "nrtake=1"} << 0 << "onAir" << "1";
    // With one story only position 0 exists, so both takes must leave nothing on air.
    QTest::newRow("nrtake outside the stories") << QStringList{"nrshow=E", "nrstory=A", "nrtake=1", "nrtake=-1"} << 0
                                                << "onAir" << "none";
    QTest::newRow("nrsave at once") << QStringList{"nrshow=Evening", "nrsave"} << 0 << "setting:news/data"
                                    << "*Evening*";
    QTest::newRow("nrmos listens") << QStringList{"nrmos=%p"} << 0 << "mos" << "1 %p 1";
    QTest::newRow("nrpage") << QStringList{"nrpage=3"} << 0 << "page" << "3";
    QTest::newRow("nrpic") << QStringList{"nrpic=%d/n.png"} << 0 << "n.png" << "*x*";
    // Together with the next row this brackets the delay of 600 ms: the picture is there after 900
    // ms and not yet after 200.
    QTest::newRow("newspic after 600 ms") << QStringList{"newspic=%d/n.png"} << 900 << "n.png" << "*x*";
    QTest::newRow("newspic not yet") << QStringList{"newspic=%d/n.png"} << 200 << "n.png" << "(no file)";
    QTest::newRow("prompterpic") << QStringList{"nrshow=E", "prompterpic=%d/p.png"} << 0 << "p.png" << "1280x720";
    QTest::newRow("prompterpic keeps alpha") << QStringList{"prompterpic=%d/p.png"} << 0 << "alpha:p.png" << "alpha";
    QTest::newRow("cgnew") << QStringList{"cgnew=0", "cgnew=1"} << 0 << "cgPages" << "*";
    QTest::newRow("cgpic") << QStringList{"cgpic=%d/c.png"} << 0 << "c.png" << "*x*";
    QTest::newRow("poblock minutes and seconds") << QStringList{"poblock=19:30", "poblock=19:30:15"} << 0 << "blocks"
                                                 << "*19:30:00*19:30:15*";
    // Only the first comma parts the team from the path, so a file name with a comma in it
    // survives. Team 1 is the away side and 0 the home side.
    QTest::newRow("sportlogo second team") << QStringList{"gfxsel=%t", "sportlogo=1,%d/b, c.png"} << 0 << "logos"
                                           << "|b, c.png";
    QTest::newRow("sportlogo first team") << QStringList{"gfxsel=%t", "sportlogo=0,%d/a.png"} << 0 << "logos"
                                          << "a.png|";
    QTest::newRow("popic") << QStringList{"popic=%d/o.png"} << 0 << "o.png" << "*x*";
}

void TestUiTestNewsroom::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    UiTestStudio s({QStringLiteral("Wide")});
    // Counted before the commands run, because the desk may hold pages from the start; two cgnew
    // commands must then give this number plus 2.
    const int before = int(s.main->graphics()->cgWindow()->desk().pages().size());
    // The same free port has to go into the commands and the expected text, or the two would not
    // agree.
    if (expected.contains(QLatin1String("%p"))) {
        const QString port = QString::number(testsupport::freeMosPortPair());
        expected.replace(QLatin1String("%p"), port);
        commands.replaceInStrings(QStringLiteral("%p"), port);
    }
    commands.replaceInStrings(QStringLiteral("%t"), QString::number(gfxExtendedType(8, 0)));
    s.run(commands);
    // qWait keeps the event loop running, so delayed pictures and saves can happen; a plain sleep
    // would hold them back.
    if (waitMs > 0)
        QTest::qWait(waitMs);
    if (check == QLatin1String("cgPages"))
        expected = QString::number(before + 2);
    const QString got = state(s, check);
    // The text found is printed on failure, since the failed match alone would not show it.
    QVERIFY2(uiStateMatches(got, expected), qPrintable(got));
}

void TestUiTestNewsroom::handlers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("handler");
    for (const char *c : {"nrshow=x", "nrstory=x", "nrstaff=x", "nrrow=0", "nrtake=0", "nrbreaking=Storm", "nrpage=0",
                          "nrpic=", "nrsave", "prompterpic=", "cgnew=0", "cgfield=a,b", "cgtake", "cgoff", "cgpic=",
                          "poadd=/none", "poblock=19:30", "poplay", "postop", "popad=0,/none", "popic="})
        QTest::newRow(c) << QString::fromLatin1(c) << 2;
    for (const char *c : {"newspic=", "sportpoint=0,1", "sportlogo=1,/none.png", "sportclock=1"})
        QTest::newRow(c) << QString::fromLatin1(c) << 3;
    // Commands without a value must match to the last character: one more letter, or the space
    // after cgtake in the next row, and no handler takes them.
    QTest::newRow("nrsave is whole") << "nrsave2" << 0;
    QTest::newRow("cgtake is whole") << "cgtake " << 0;
}

void TestUiTestNewsroom::handlers()
{
    QFETCH(QString, command);
    QFETCH(int, handler);
    UiTestStudio s;
    QCOMPARE(s.handler(command), handler);
}

// The Q_OBJECT class is declared in a source file, so its moc code has to be included after it, or
// the test won't link.
QTEST_MAIN(TestUiTestNewsroom)
#include "tst_uitestnewsroom.moc"
