// The scripted commands of the rundown, the layout keys, the quick keys, the
// menus and the modal boxes on a real main window: the rows, selection and
// keys they leave behind, the settings they store and the files they write.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/engine/builtinstingers.h"
#include "studio/ui/graphics/videolayoutsarea.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Runs scripted commands against a real main window and compares one named piece of the state they
// leave with an expected text. Each data row holds a list of commands, a wait, the name of a check
// and the wanted answer; the test builds a new Studio for the row, runs the list and has
// Studio::state() turn the check into text. Key presses sent to the window go through a filter
// that notes and swallows them, so a row can look at the keys and the untouched rundown. The modal
// box has a test of its own, because its commands must arrive while another command is still
// waiting inside the box.
class TestUiTestRundown : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void dialogYesAnswersTheAskedBox();
};

namespace {

// Swallows the key presses sent to the window and notes them as "key+modifiers".
class KeyNotes : public QObject
{
public:
    // One entry for each key press, in the order of arrival. A key other than Delete is noted as
    // "other", and of the modifiers only Shift leaves a trace.
    QStringList keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Everything but key presses must pass, or the window would no longer show, paint or
        // resize.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        keys.append(QStringLiteral("%1%2").arg(key->key() == Qt::Key_Delete ? "Delete" : "other",
                                               key->modifiers() & Qt::ShiftModifier ? "+Shift" : ""));
        // Stops the press here: a Delete is noted but never reaches the window, so the rundown
        // keeps its rows for the checks on order and selection.
        return true;
    }
};

// A studio of six scenes, "A" on row 0 to "F" on row 5, which is how the row numbers in the data
// turn into letters.
struct Studio : UiTestStudio
{
    KeyNotes notes;

    Studio()
        : UiTestStudio({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E"), QStringLiteral("F")})
    {
        // The filter sits on the native window, not on the widget, so it sees presses sent to the
        // QWindow before widgets get them. The handle is null until the native window exists;
        // without it no key would be noted.
        if (main->windowHandle())
            main->windowHandle()->installEventFilter(&notes);
    }
    // Each command runs on its own turn of the loop, as its timer would.
    void run(const QStringList &commands) { UiTestStudio::run(commands, 1); }
    // What a check names: the scenes' order, the current and selected rows,
    // the keys sent, a setting, or a file (its lines, or a picture's size).
    QString state(const QString &check)
    {
        QListWidget *list = main->rundown();
        if (check == QLatin1String("order")) {
            QStringList names;
            for (const Scene &s : main->sceneState()->scenes())
                names.append(s.name);
            return names.join(QLatin1Char(','));
        }
        if (check == QLatin1String("current"))
            return QString::number(list->currentRow());
        if (check == QLatin1String("selected")) {
            QStringList rows;
            // Walks the rows from the top, so the answer is in ascending order however the
            // selection was made: selecting from 5 back to 2 reads "2,3,4,5".
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->isSelected())
                    rows.append(QString::number(r));
            return rows.join(QLatin1Char(','));
        }
        if (check == QLatin1String("keys"))
            return notes.keys.join(QLatin1Char(','));
        // With no scene on program the answer is an empty text, not a failure.
        if (check == QLatin1String("program"))
            return main->sceneState()->programScene() ? main->sceneState()->programScene()->name : QString();
        if (check == QLatin1String("selectedScene"))
            return main->sceneState()->selectedScene() ? main->sceneState()->selectedScene()->name : QString();
        // The 8 is the length of "setting:". The default "(none)" tells a key that was never
        // stored from one stored with an empty value.
        if (check.startsWith(QLatin1String("setting:")))
            return db.setting(check.mid(8), QStringLiteral("(none)")).toString();
        const QString path = dir.filePath(check);
        // Asked before anything is read, so a file that was never written differs from one that is
        // there but empty.
        if (!QFile::exists(path))
            return QStringLiteral("(no file)");
        // Decoding as a picture comes first; a text report gives a null image and falls through to
        // the reading of lines below.
        const QImage picture(path);
        if (!picture.isNull())
            return QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Trimming drops the last line end, so a file of "a" and "b" on two lines becomes "a|b"
        // with no bar at the end.
        return QString::fromUtf8(f.readAll()).trimmed().replace(QLatin1Char('\n'), QLatin1Char('|'));
    }
};

} // namespace

void TestUiTestRundown::commands_data()
{
    // The column names and types must agree with the QFETCH lines in commands(), which look them
    // up by name.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::newRow("air") << QStringList{"air=2"} << 0 << "program" << "C";
    // Rows count from 0, so air=1 puts B on program; the 9 that follows has no row and must leave
    // B there.
    QTest::newRow("air out of range") << QStringList{"air=1", "air=9"} << 0 << "program" << "B";
    QTest::newRow("addscene last") << QStringList{"addscene=News"} << 0 << "order" << "A,B,C,D,E,F,News";
    QTest::newRow("addscene selected") << QStringList{"addscene=News"} << 0 << "selectedScene" << "News";
    // The second number is the row where the scene ends up: A goes from row 0 to row 2, behind B
    // and C.
    QTest::newRow("scenemove down") << QStringList{"scenemove=0,2"} << 50 << "order" << "B,C,A,D,E,F";
    QTest::newRow("scenemove up") << QStringList{"scenemove=2,0"} << 50 << "order" << "C,A,B,D,E,F";
    QTest::newRow("rundowngrid") << QStringList{"rundowngrid=1"} << 0 << "setting:layout/rundownGrid" << "1";
    QTest::newRow("scenerows") << QStringList{"scenerows=1"} << 0 << "setting:layout/sceneRows" << "1";
    // Tiles count from 1, unlike the rows of air: tilecut=2 gives B where air=2 gives C. In the
    // next row both 99 and 0 must leave the C of tile 3 alone.
    QTest::newRow("tilecut") << QStringList{"tilecut=2"} << 0 << "program" << "B";
    QTest::newRow("tilecut out of the tiles") << QStringList{"tilecut=3", "tilecut=99", "tilecut=0"} << 0 << "program"
                                              << "C";
    // The quick key holds another command, air:3, so running key 1 puts row 3, which is D, on
    // program.
    QTest::newRow("quickrun") << QStringList{"quickadd=1|air:3|Fourth", "quickrun=1"} << 0 << "program" << "D";
    // A row of -1 means the last one, here row 5.
    QTest::newRow("rundowndel last with shift") << QStringList{"rundowndel=-1,shift"} << 0 << "current" << "5";
    QTest::newRow("rundowndel sends shift") << QStringList{"rundowndel=-1,shift"} << 0 << "keys" << "Delete+Shift";
    QTest::newRow("rundowndel plain") << QStringList{"rundowndel=1"} << 0 << "keys" << "Delete";
    QTest::newRow("rundowndel out of range") << QStringList{"rundowndel=9"} << 0 << "order" << "A,B,C,D,E,F";
    // Row 9 does not exist, yet the Delete press is still expected; only the choice of a row is
    // skipped.
    QTest::newRow("rundowndel out of range keys") << QStringList{"rundowndel=9"} << 0 << "keys" << "Delete";
    QTest::newRow("rundownsel backwards") << QStringList{"rundownsel=5,2,del"} << 0 << "selected" << "2,3,4,5";
    QTest::newRow("rundownsel del keys") << QStringList{"rundownsel=5,2,del"} << 0 << "keys" << "Delete";
    QTest::newRow("rundownsel only selects") << QStringList{"rundownsel=5,2"} << 0 << "keys" << "";
    // The first number becomes the current row, even when the selection runs upwards from it.
    QTest::newRow("rundownsel current") << QStringList{"rundownsel=5,2"} << 0 << "current" << "5";
    QTest::newRow("rundownpic") << QStringList{"rundownpic=%d/r.png"} << 0 << "r.png" << "*";
    QTest::newRow("rundownlist") << QStringList{"rundownlist=%d/r.txt"} << 0 << "r.txt"
                                 << "A | page 1|B | page 1|C | page 1|D | page 1|E | page 1|F | page 1";
    // The folder "no" is never made, so the report cannot be opened for writing.
    QTest::newRow("rundownlist unwritable") << QStringList{"rundownlist=%d/no/r.txt"} << 0 << "no/r.txt"
                                            << "(no file)";
    // The stored number is one less than the key: 4 is kept as 3. The next row shows the upper
    // end, where 40 is held at 13.
    QTest::newRow("layoutkey") << QStringList{"layoutkey=4"} << 0 << "setting:layout/video" << "3";
    QTest::newRow("layoutkey kept to 13") << QStringList{"layoutkey=40"} << 0 << "setting:layout/video" << "13";
    QTest::newRow("quickadd") << QStringList{"quickadd=3|cg.take|Title|on"} << 0 << "setting:quick/keys" << "*cg.take*";
    // Only the first two bars separate fields; the rest belongs to the label, which is stored as
    // "Title|on".
    QTest::newRow("quickadd label keeps bars") << QStringList{"quickadd=3|cg.take|Title|on"} << 0
                                               << "setting:quick/keys" << "*Title|on*";
    QTest::newRow("quickadd slot 11") << QStringList{"quickadd=11|cg.take|Title"} << 0 << "setting:quick/keys"
                                      << "(none)";
    // The closing "save" field makes the difference: without it, as in the row after, the setting
    // stays unwritten.
    QTest::newRow("shapes saved") << QStringList{"shapes=2|2|0,1,0.9,0.9|save"} << 0 << "setting:layout/shapes"
                                  << "*0.9*";
    QTest::newRow("shapes unsaved") << QStringList{"shapes=2|2|0,1,0.9,0.9"} << 0 << "setting:layout/shapes"
                                    << "(none)";
    QTest::newRow("shapespic before the editor") << QStringList{"shapespic=%d/s.png"} << 0 << "s.png" << "(no file)";
    QTest::newRow("shapespic") << QStringList{"shapes=2|1", "shapespic=%d/s.png"} << 0 << "s.png" << "*";
    // The height follows the number of built-in stingers at 180 pixels each, so adding one needs
    // no change here.
    QTest::newRow("stingerpic") << QStringList{"stingerpic=%d/st.png"} << 0 << "st.png"
                                << QStringLiteral("2240x%1").arg(180 * stingerCount());
    QTest::newRow("stingerpic unknown suffix") << QStringList{"stingerpic=%d/st.what"} << 0 << "st.what"
                                               << "(no file)";
    QTest::newRow("studiomenu") << QStringList{"studiomenu=%d/menu.png"} << 1200 << "menu.png" << "*";
    // The same command also writes a second picture, named with "_sub" before the suffix.
    QTest::newRow("studiomenu submenu") << QStringList{"studiomenu=%d/menu.png"} << 1200 << "menu_sub.png" << "*";
    QTest::newRow("specialmenu") << QStringList{"specialmenu=%d/sp.png"} << 900 << "sp.png" << "*";
    QTest::newRow("modalpic without a modal box") << QStringList{"modalpic=%d/m.png"} << 0 << "m.png" << "(no file)";
}

void TestUiTestRundown::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    // Lets the event loop run for commands whose files or changes come only after the command has
    // returned.
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString state = s.state(check);
    // An expected text with a star is a wildcard that may match anywhere in the state. The two
    // "missing" answers are ruled out first, since a lone "*" would match them as well.
    if (expected.contains(QLatin1Char('*')))
        QVERIFY2(state != QLatin1String("(no file)") && state != QLatin1String("(none)")
                     && QRegularExpression::fromWildcard(expected, Qt::CaseSensitive,
                                                         QRegularExpression::UnanchoredWildcardConversion)
                            .match(state)
                            .hasMatch(),
                 qPrintable(state));
    else
        QCOMPARE(state, expected);
}

void TestUiTestRundown::dialogYesAnswersTheAskedBox()
{
    Studio s;
    // The later commands run inside the box's own loop, as their timers do.
    QTimer::singleShot(100, s.main.get(), [&s] { s.run({QStringLiteral("modalpic=%d/ask.png")}); });
    // Comes after the picture at 100 ms, because the box is gone once it has been answered.
    QTimer::singleShot(200, s.main.get(), [&s] { s.run({QStringLiteral("dialogyes")}); });
    // All these timers have the main window as context, so those still pending when the test ends
    // are dropped with it and never use the destroyed studio.
    QTimer::singleShot(3000, s.main.get(), [] { closeUiTestModalWindows(); }); // never hang
    QElapsedTimer clock;
    clock.start();
    // Returns only when the box has closed, so the timers have to be set before this call.
    s.run({QStringLiteral("asktest")});
    // The limit lies below the 3000 ms of the fallback: a box closed by the fallback instead of by
    // "dialogyes" fails here.
    QVERIFY(clock.elapsed() < 2500);
    QVERIFY(!QImage(s.dir.filePath(QStringLiteral("ask.png"))).isNull());
}

QTEST_MAIN(TestUiTestRundown)
#include "tst_uitestrundown.moc"
