// The scripted window commands' interpreter: the list split into timed
// entries, one start for every delay, names tried in their order (a prefix
// name against the start of the text, a whole name against all of it), the
// last rule's layout number, the value terms, the pictures and the reports.
#include "studio/scripted/uitestcommands.h"

#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTest>

// Exercises the command interpreter piece by piece: text to entries, entries to timed calls, a
// command's name to its table row, its value to fields, and the pictures and reports a command
// leaves on disk. Slots with a _data partner run once for each row and share no members, so each
// run builds its own receiver, table, folder or report. The scheduling and delayed picture tests
// depend on an event loop, which the waiting calls turn; nothing timed can happen between them.
// The frame test is about the order in which nested commands unwind, so its inner blocks are part
// of what it checks.
class TestUiTestCommands : public QObject
{
    Q_OBJECT
private slots:
    void splitting_data();
    void splitting();
    void schedule_data();
    void schedule();
    void delaysCountFromOneStart();
    void matching_data();
    void matching();
    void builtinOrder();
    void layoutNumber_data();
    void layoutNumber();
    void fields_data();
    void fields();
    void pictures_data();
    void pictures();
    void hiddenWidgetGrabbed();
    void delayedPictureOfAClosedWindow();
    void reports();
    void frameDefersUntilOutermostReturns();
};

namespace {

// Folds the list into one text, so a single comparison covers commands, delays and their order.
// The brackets make blanks and empty commands visible: " bg=red " at 10 ms reads "[ bg=red ]10".
QString entriesText(const QList<UiTestEntry> &entries)
{
    QStringList parts;
    for (const UiTestEntry &e : entries)
        parts.append(QStringLiteral("[%1]%2").arg(e.command).arg(e.delayMs));
    return parts.join(QLatin1Char(' '));
}

// Gives a null string when the file can't be opened, which then differs from any expected report
// text. The bytes are decoded as UTF-8 without line end translation.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void TestUiTestCommands::splitting_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entries");
    QTest::newRow("one") << "mainpic=/tmp/a.png@2000" << "[mainpic=/tmp/a.png]2000";
    QTest::newRow("no @ runs at once") << "titleqr" << "[titleqr]0";
    // An empty text still splits into one part, so the interpreter gets an empty command rather
    // than nothing to do.
    QTest::newRow("empty list is one empty entry") << "" << "[]0";
    // A stray ; has an effect: the empty command it leaves matches no name and ends at the last
    // rule, which reads it as layout 0.
    QTest::newRow("trailing ; keeps an empty entry") << "a@5;" << "[a]5 []0";
    QTest::newRow("two ; in a row") << "a@1;;b@2" << "[a]1 []0 [b]2";
    // The delay is the text between the first and the second @, so 30 is read and "junk" is
    // dropped.
    QTest::newRow("second @ ends the delay") << "x@30@junk" << "[x]30";
    QTest::newRow("unreadable delay") << "x@soon" << "[x]0";
    // Parsing keeps the sign; it is the scheduling that leaves such entries out, as the rows of
    // schedule_data show.
    QTest::newRow("negative delay kept") << "x@-5" << "[x]-5";
    QTest::newRow("spaces belong to the command") << " bg=red @10" << "[ bg=red ]10";
    // Only ; and @ have a meaning at this level. Commas stay in the command for its own value to
    // split.
    QTest::newRow("value with commas") << "framepic=rundown,/tmp/a,b.png@7" << "[framepic=rundown,/tmp/a,b.png]7";
}

void TestUiTestCommands::splitting()
{
    QFETCH(QString, list);
    QFETCH(QString, entries);
    QCOMPARE(entriesText(parseUiTestCommands(list)), entries);
}

void TestUiTestCommands::schedule_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("by delay, not by place") << "a@120;b@40;c@0" << QStringList{"c", "b", "a"};
    // Ties keep the written order within each delay: d and e share 0 and go first, then a, b and c
    // at 50.
    QTest::newRow("equal delays in written order") << "a@50;b@50;c@50;d@0;e@0" << QStringList{"d", "e", "a", "b", "c"};
    QTest::newRow("negative never runs") << "a@-1;b@10;c@-100" << QStringList{"b"};
    QTest::newRow("no @ runs at 0") << "x@30;y" << QStringList{"y", "x"};
    // The list splits into an empty entry at 0, a at 20 and another empty entry at 0, so both
    // empty ones come before a.
    QTest::newRow("empty entries run") << ";a@20;" << QStringList{"", "", "a"};
}

void TestUiTestCommands::schedule()
{
    QFETCH(QString, list);
    QFETCH(QStringList, ran);
    QObject receiver;
    QStringList seen;
    scheduleUiTestEntries(receiver, list, [&seen](const QString &command) { seen.append(command); });
    QVERIFY(seen.isEmpty()); // nothing runs before the event loop
    // Has to outlast the longest delay in the rows, 120 ms, and gives an entry with a negative
    // delay the time to show up if it were run after all.
    QTest::qWait(300);
    QCOMPARE(seen, ran);
}

// Tells one common start from a chain of delays. Chained, the second command would come at about
// 200 + 400 = 600 ms, past the upper bound of 550.
void TestUiTestCommands::delaysCountFromOneStart()
{
    QObject receiver;
    QElapsedTimer clock;
    QHash<QString, qint64> at;
    // Started before the scheduling, so the time spent on setting up the entries can only lengthen
    // the readings. The bounds allow 5 ms for a timer firing early and 150 ms for a busy machine.
    clock.start();
    scheduleUiTestEntries(receiver, QStringLiteral("first@200;second@400"),
                          [&](const QString &command) { at.insert(command, clock.elapsed()); });
    QTRY_COMPARE_WITH_TIMEOUT(at.size(), 2, 2000);
    QVERIFY2(at.value("first") >= 195 && at.value("first") < 350, qPrintable(QString::number(at.value("first"))));
    // 400 ms after the start, not after the first command.
    QVERIFY2(at.value("second") >= 395 && at.value("second") < 550, qPrintable(QString::number(at.value("second"))));
}

void TestUiTestCommands::matching_data()
{
    QTest::addColumn<QString>("text");
    // An empty row name means that no name may match; the value is then expected to stay empty
    // too.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::newRow("prefix name") << "bg=#ff0000" << "bg=" << "#ff0000";
    QTest::newRow("prefix name, empty value") << "bg=" << "bg=" << "";
    QTest::newRow("colon name") << "b:click(1)" << "b:" << "click(1)";
    QTest::newRow("whole name") << "titleqr" << "titleqr" << "";
    QTest::newRow("whole name and more") << "titleqr2" << "" << "";
    QTest::newRow("whole name with a space") << "titleqr " << "" << "";
    QTest::newRow("case counts") << "BG=red" << "" << "";
    QTest::newRow("prefix without its =") << "bg" << "" << "";
    QTest::newRow("the earlier name wins") << "bgvideo=a.mp4" << "bgvideo=" << "a.mp4";
    // A bare number has no row of its own. It is left for the last rule, tested in layoutNumber.
    QTest::newRow("number") << "12" << "" << "";
}

void TestUiTestCommands::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, row);
    QFETCH(QString, value);
    UiTestCommands table;
    using G = UiTestCommands::Group;
    // Added out of order: the group's order list decides.
    table.add(G::Second, QStringLiteral("b:"), {});
    // The handlers are left empty because match only looks a row up; nothing here runs one.
    table.add(G::Second, QStringLiteral("bgvideo="), {});
    table.add(G::Second, QStringLiteral("titleqr"), {});
    table.add(G::Second, QStringLiteral("bg="), {});
    QString got;
    // The result is a null pointer when no name fits, hence the guard before its name is read.
    const UiTestCommands::Row *r = table.match(G::Second, text, &got);
    QCOMPARE(r ? r->name : QString(), row);
    QCOMPARE(got, value);
}

void TestUiTestCommands::builtinOrder()
{
    using G = UiTestCommands::Group;
    const UiTestCommands &table = UiTestCommands::builtin();
    QStringList second;
    for (const UiTestCommands::Row *r : table.rows(G::Second))
        second.append(r->name);
    // The order of the second group, whatever order the files add them in.
    QCOMPARE(second.indexOf("winshot=") < second.indexOf("bg="), true);
    QCOMPARE(second.indexOf("bg=") < second.indexOf("vlayout="), true);
    QCOMPARE(second.indexOf("closeall") < second.indexOf("place="), true);
    // Its place at the end is part of the order, so a name added to this group has to go before
    // it.
    QCOMPARE(second.last(), QStringLiteral("second="));
    // The chain is tried before the second group: these are the third handler's.
    QVERIFY(table.match(G::Chained3, QStringLiteral("quit")));
    QVERIFY(table.match(G::Chained3, QStringLiteral("asktest")));
    // A name belongs to one group only here: found in the chain, it must not be found again in the
    // second group.
    QVERIFY(!table.match(G::Second, QStringLiteral("quit")));
    // "quit" ends in neither = nor :, so it is compared with the whole text and a longer word is
    // not taken for it.
    QVERIFY(!table.match(G::Chained3, QStringLiteral("quitnow")));
}

// The last rule takes whatever no name matched and always has to answer with a layout from 0 to
// 13: numbers are clamped to that range, and text that isn't wholly a number counts as 0.
void TestUiTestCommands::layoutNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("layout");
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("99 kept to 13") << "99" << 13;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("20") << "20" << 13;
    QTest::newRow("negative") << "-1" << 0;
    // The leading 3 is not picked out; one letter makes the whole text unreadable as a number.
    QTest::newRow("digits and letters") << "3abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // So a mistyped command is not ignored: it selects layout 0.
    QTest::newRow("a name that matched nothing") << "titleqrmore" << 0;
}

void TestUiTestCommands::layoutNumber()
{
    QFETCH(QString, text);
    QFETCH(int, layout);
    QCOMPARE(uiTestLayoutNumber(text), layout);
}

// f0 is field 0 as text, n1 field 1 as a number, and rest2 everything from field 2 on with its
// separators put back. The last one is what lets a path at the end of a value contain commas.
void TestUiTestCommands::fields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("f0");
    QTest::addColumn<int>("n1");
    QTest::addColumn<QString>("rest2");
    // The four commas make five fields: the three the value is meant to have and two more from the
    // commas inside the path. Taking the rest from field 2 joins "/a", "b" and "c.wav" again.
    QTest::newRow("path with commas") << "1,mic,/a,b,c.wav" << "," << 3 + 2 << "1" << 0 << "/a,b,c.wav";
    QTest::newRow("missing fields") << "rundown" << "," << 1 << "rundown" << 0 << "";
    // Empty fields keep their place, so the 7 stays field 2 instead of moving up to field 0.
    QTest::newRow("empty fields count") << ",,7" << "," << 3 << "" << 0 << "7";
    QTest::newRow("numbers") << "4,25,x" << "," << 3 << "4" << 25 << "x";
    QTest::newRow("no number reads 0") << "a,b3" << "," << 2 << "a" << 0 << "";
    QTest::newRow("vertical bar") << "Ann|Host|t1|t2" << "|" << 4 << "Ann" << 0 << "t1|t2";
    // Even an empty value has one field, an empty one, so reading field 0 needs no check first.
    QTest::newRow("empty value") << "" << "," << 1 << "" << 0 << "";
}

void TestUiTestCommands::fields()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(int, count);
    QFETCH(QString, f0);
    QFETCH(int, n1);
    QFETCH(QString, rest2);
    // Takes the first character of the column, so a row's separator must not be empty.
    const UiFields f(value, separator.at(0));
    QCOMPARE(f.count(), count);
    QCOMPARE(f.text(0), f0);
    QCOMPARE(f.number(1), n1);
    QCOMPARE(f.rest(2), rest2);
    // Index 9 lies past the last field in every row. Reading there gives an empty text and 0, so a
    // command may read optional fields without counting them.
    QCOMPARE(f.text(9), QString());
    QCOMPARE(f.number(9), 0);
    // Only the exact text "1" switches a flag on; blanks are not trimmed and words are not
    // understood.
    QVERIFY(uiFlag("1"));
    QVERIFY(!uiFlag("1 "));
    QVERIFY(!uiFlag("true"));
    QVERIFY(!uiFlag(""));
    QCOMPARE(uiNumber("42"), 42);
    QCOMPARE(uiNumber("4x"), 0);
    QCOMPARE(uiNumber("0x10"), 0); // decimal only
}

void TestUiTestCommands::pictures_data()
{
    QTest::addColumn<QString>("name");
    // The format expected from the name alone; an empty one means the suffix is refused and no
    // file may appear.
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "a.png" << QByteArray("png");
    QTest::newRow("upper-case suffix") << "a.PNG" << QByteArray("png");
    QTest::newRow("jpg") << "a.jpg" << QByteArray("jpg");
    QTest::newRow("bmp") << "a.bmp" << QByteArray("bmp");
    QTest::newRow("unknown suffix") << "a.txt" << QByteArray();
    QTest::newRow("no suffix") << "picture" << QByteArray();
    // The format is still png because it is read off the name. It is the writing that fails, as
    // the folders do not exist and are not created.
    QTest::newRow("unwritable folder") << "missing/folder/a.png" << QByteArray("png");
}

void TestUiTestCommands::pictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(name);
    QCOMPARE(uiPictureFormat(path), format);
    const QImage canvas = uiDrawnCanvas(QColor(200, 60, 60));
    QCOMPARE(canvas.size(), QSize(1280, 720));
    QCOMPARE(canvas.format(), QImage::Format_ARGB32_Premultiplied);
    const bool written = saveUiPicture(canvas, path);
    // Two things are needed for a file: a known suffix and a folder that exists. The one row with
    // a slash in its name points into folders that don't.
    const bool expected = !format.isEmpty() && !name.contains(QLatin1Char('/'));
    QCOMPARE(written, expected);
    QCOMPARE(QFile::exists(path), expected);
    if (expected) {
        // The suffix decided the format the file holds.
        QImageReader reader(path);
        // The reader calls the format jpeg while the suffix says jpg, so that row's name is mapped
        // before the comparison.
        QCOMPARE(reader.format(), format == "jpg" ? QByteArray("jpeg") : format);
        QCOMPARE(reader.size(), QSize(1280, 720));
    }
    // Counts what lies in the folder itself, so a refused picture must leave nothing at all and a
    // written one no second file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), expected ? 1 : 0);
}

// The window is never shown, so the picture depends on the layout being applied for the grab: only
// then does the label cover the 240 by 120 window and its colour reach the probed pixel.
void TestUiTestCommands::hiddenWidgetGrabbed()
{
    testsupport::TempDataDir dir;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Without margins the label reaches the window's edge, where the pixel 2 from the right is
    // probed, away from the short text at the left.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("child"));
    // A label does not paint its background by itself; without this the colour set below would not
    // show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(10, 200, 30));
    label->setPalette(p);
    layout->addWidget(label);
    window.resize(240, 120);
    QVERIFY(!window.isVisible());
    const QString path = dir.filePath(QStringLiteral("hidden.png"));
    QVERIFY(saveUiWindowPicture(&window, path));
    const QImage picture(path);
    // A grab is measured in device pixels, so at a ratio of 2 the file holds 480 by 240.
    QCOMPARE(picture.size(), QSize(240, 120) * window.devicePixelRatio());
    // The child is painted in its place.
    QCOMPARE(picture.pixelColor(picture.width() - 2, picture.height() / 2), QColor(10, 200, 30));
    QVERIFY(!saveUiWindowPicture(nullptr, path + QStringLiteral(".png")));
    QVERIFY(!saveUiWindowPicture(&window, dir.filePath(QStringLiteral("hidden.unknown"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("hidden.unknown"))));
}

void TestUiTestCommands::delayedPictureOfAClosedWindow()
{
    testsupport::TempDataDir dir;
    QObject clock;
    // On the heap, unlike the other window, so that it can be deleted while its picture is still
    // pending.
    auto *gone = new QWidget;
    gone->resize(50, 40);
    QWidget kept;
    kept.resize(60, 30);
    saveUiWindowPictureAfter(clock, gone, 100, dir.filePath(QStringLiteral("gone.png")));
    saveUiWindowPictureAfter(clock, &kept, 100, dir.filePath(QStringLiteral("kept.png")));
    // The pending picture must notice that its window is gone; going on with the old pointer would
    // read freed memory.
    delete gone; // closed meanwhile
    QTest::qWait(50);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kept.png")))); // not yet
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("kept.png"))));
    // Both pictures were asked for with 100 ms, so once the kept one exists the other's time has
    // come as well. The extra wait covers a file that is written a little later.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.png"))));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("kept.png"))).size(), QSize(60, 30) * kept.devicePixelRatio());
}

void TestUiTestCommands::reports()
{
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    {
        // The block closes the file, and so writes it out, before the report opens the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer report that must go\n");
    }
    {
        // The report goes out of scope before the file is read, so no text can still be sitting in
        // its buffer.
        UiReport report(path);
        QVERIFY(report.isOpen());
        // Covers the types a report takes: booleans come out as 1 and 0, and the é has to survive
        // as UTF-8.
        report << "on=" << true << " off=" << false << " n=" << 42 << " big=" << qint64(1) << QStringLiteral(" é");
        report.end();
        // Doubles are written with up to six significant digits: 1.0 / 3.0 gives 0.333333,
        // 1234567.0 needs an exponent and gives 1.23457e+06, and 0.0 is a plain 0.
        report << 12.5 << " " << 0.0 << " " << 1.0 / 3.0 << " " << 1234567.0 << " " << -2.25;
        report.end();
    }
    // The exact match also shows that the longer old text was cut off and that line breaks come
    // from end() alone.
    QCOMPARE(readAll(path), QStringLiteral("on=1 off=0 n=42 big=1 é\n12.5 0 0.333333 1.23457e+06 -2.25\n"));
    {
        // The second argument keeps the text already in the file and adds to it.
        UiReport more(path, true);
        more << "more";
        more.end();
    }
    QVERIFY(readAll(path).endsWith(QStringLiteral("-2.25\nmore\n")));
    UiReport nowhere(dir.filePath(QStringLiteral("missing/report.txt")));
    QVERIFY(!nowhere.isOpen());
    // A report that could not be opened takes text and line ends without effect, so a command need
    // not check before writing.
    nowhere << "text" << 1;
    nowhere.end();
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/report.txt"))));
}

void TestUiTestCommands::frameDefersUntilOutermostReturns()
{
    QStringList steps;
    {
        // One live frame does not count as nested; from the second on it does.
        const UiTestFrame outer;
        QVERIFY(!UiTestFrame::nested());
        {
            const UiTestFrame inner; // a command run inside the outer one's modal loop
            QVERIFY(UiTestFrame::nested());
            // Handed over while two frames are alive, so the step is kept until the outer one has
            // ended too.
            UiTestFrame::whenSettled([&] { steps.append(QStringLiteral("deferred")); });
            steps.append(QStringLiteral("inner"));
        }
        // The inner frame's end brings the state back to a single frame but does not release the
        // step, which is why "outer" comes before "deferred" in the list.
        QVERIFY(!UiTestFrame::nested());
        steps.append(QStringLiteral("outer"));
    }
    QCOMPARE(steps, (QStringList{"inner", "outer", "deferred"}));
    {
        const UiTestFrame only;
        // With only one frame alive there is nothing to wait for, so the step runs within this
        // call. The check stands inside the block to prove that it did not wait for the frame to
        // end.
        UiTestFrame::whenSettled([&] { steps.append(QStringLiteral("at once")); });
        QCOMPARE(steps.last(), QStringLiteral("at once"));
    }
}

QTEST_MAIN(TestUiTestCommands)
#include "tst_uitestcommands.moc"
