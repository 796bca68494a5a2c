// The scripted commands of the scenes' sources on a real main window: the
// layers they change in the studio's scenes and the pictures and reports
// they write.
#include "tests/studio/scripted/uiteststudio.h"

#include "common/colorwheel.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/workspace/settingsarea.h"

#include <QAudioDevice>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QScreen>

// Runs scripted commands about sources on a main window whose single scene has a red and a blue
// layer. The "file" column decides what is compared: empty for the visible flags of the layers, a
// few special words for the newest layer, the colour wheels or the sound inputs, and otherwise a
// file in the temporary folder. Commands of a row go to the window one straight after the other,
// and only then may a row wait for work that is done later. The microphone switch has its own data
// and begins from the opposite setting, so that a command without effect is noticed.
class TestUiTestSources : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void microphoneSwitch_data();
    void microphoneSwitch();
};

namespace {

// The scene is written to the database by a function handed to the base class, so the rows start
// from known layers: red is index 0, blue index 1.
struct Studio : UiTestStudio
{
    // One scene of a red and a blue layer.
    Studio()
        : UiTestStudio([](Database &db, const testsupport::TempDataDir &) {
              const qint64 scene = db.addScene(QStringLiteral("One"));
              for (const QColor &color : {QColor(Qt::red), QColor(Qt::blue)}) {
                  Source s;
                  s.kind = int(SourceKind::SolidColor);
                  s.name = color.name();
                  s.color = color;
                  // Both layers begin visible, which is why "1,1" means unchanged in the data.
                  s.visible = true;
                  db.addSource(scene, s);
              }
          })
    {
    }
    // The scenes as the window holds them; edits reach the database at the end of a burst.
    QList<Source> layers() const { return main->sceneState()->scenes().value(0).sources; }
};

// Gives the lines of a report without their line ends, or an empty list when it cannot be opened.
QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The split leaves an empty part behind the final line end: two lines give three parts. This
    // relies on reports ending with a line end; in one that did not, the last real line would be
    // dropped.
    lines.removeLast(); // after the last line end
    return lines;
}

} // namespace

void TestUiTestSources::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    // Besides file names it takes "layer:last", "wheels" and "inputs", which commands() handles
    // before it looks at the disk.
    QTest::addColumn<QString>("file");     // empty: the layers are checked
    QTest::addColumn<QString>("expected"); // a picture, the file's lines joined by "|", or the layers' visible flags
    // The first number is the layer, the second the flag, so blue goes off and red stays on.
    QTest::newRow("vis off") << QStringList{"vis=1,0"} << 0 << "" << "1,0";
    QTest::newRow("vis off and on") << QStringList{"vis=0,0", "vis=0,1"} << 0 << "" << "1,1";
    QTest::newRow("vis anything but 1") << QStringList{"vis=0,yes"} << 0 << "" << "0,1";
    // Indexes run from 0 to 1; 2 and -1 are the nearest ones outside.
    QTest::newRow("vis out of range") << QStringList{"vis=2,0", "vis=-1,0"} << 0 << "" << "1,1";
    // The added layer is the third one and visible at once.
    QTest::newRow("addkind") << QStringList{"addkind=1"} << 0 << "" << "1,1,1";
    // Running the command twice shows that it adds a line to the file and does not overwrite it.
    QTest::newRow("videostate appends") << QStringList{"videostate=%d/v.txt", "videostate=%d/v.txt"} << 0 << "v.txt"
                                        << "running=0 playing=0 loop=0 pos=0 dur=0|running=0 playing=0 loop=0 pos=0 dur=0";
    // The first report of the process; solid colours open no inputs.
    QTest::newRow("inputsreport") << QStringList{"inputsreport=%d/i.txt"} << 0 << "i.txt" << "seconds 0";
    QTest::newRow("mixer") << QStringList{"mixer=%d/m.png"} << 0 << "m.png" << "picture";
    QTest::newRow("videopage") << QStringList{"videopage=%d/vp.png"} << 0 << "vp.png" << "picture";
    // Only the first comma separates, so the rest, comma included, is the file name. The wait of
    // 1200 ms lies well past the 800 ms after which the picture is due; the next row looks after
    // 300 ms and must find nothing.
    QTest::newRow("srcwin after 800 ms") << QStringList{"srcwin=1,%d/s,1.png"} << 1200 << "s,1.png" << "picture";
    QTest::newRow("srcwin not yet") << QStringList{"srcwin=1,%d/s.png"} << 300 << "s.png" << "none";
    QTest::newRow("srcaudio") << QStringList{"srcaudio=%d/a.png"} << 1200 << "a.png" << "picture";
    QTest::newRow("gradewin") << QStringList{"gradewin=%d/g.png"} << 800 << "g.png" << "picture";
    // With "last:" only the start of the last line is compared, since what follows differs between
    // computers.
    QTest::newRow("devices") << QStringList{"devices=%d/d.txt"} << 0 << "d.txt" << "last:windows | ";
    QTest::newRow("devices unwritable") << QStringList{"devices=%d/no/d.txt"} << 0 << "no/d.txt" << "none";
    // Without a web page, a page-control window or that input nothing changes.
    QTest::newRow("control out of range") << QStringList{"control=99", "b:reload", "pagereset=-1", "micremove=42"}
                                          << 0 << "" << "1,1";
    QTest::newRow("gradeauto keeps the layers") << QStringList{"gradeauto"} << 0 << "" << "1,1";
    // The fields are split at bars, so a path may hold commas and spaces. The answer is the
    // layer's kind, name, path and text.
    QTest::newRow("testsrc with a path and text") << QStringList{"testsrc=1|/x/a, b.png|hello"} << 0 << "layer:last"
                                                  << "1|test 1|/x/a, b.png|hello";
    // The kind is read as the number 1, while the name keeps the text as typed, "01".
    QTest::newRow("testsrc kind as written") << QStringList{"testsrc=01||"} << 0 << "layer:last"
                                             << "1|test 01||";
    // The screen's id is known only at run time; commands() puts it in place of "%screen".
    QTest::newRow("testsrc screen of the primary screen") << QStringList{"testsrc=5"} << 0 << "layer:last"
                                                          << "5|test 5|%screen|";
    QTest::newRow("testsrc program window without windows") << QStringList{"testsrc=11"} << 0 << "layer:last"
                                                            << "11|test 11||";
    // A missing picture proves something only after a wait as long as that of the rows where one
    // appears.
    QTest::newRow("keywin on a layer without a key") << QStringList{"keywin=0,1,%d/k.png"} << 1200 << "k.png"
                                                     << "none";
    QTest::newRow("videowindow") << QStringList{"videowindow=%d/vw.png"} << 0 << "vw.png"
                                 << "picture";
    // Wheel 7 does not exist and falls to the third one, the gain. The untouched levels are 0.00,
    // 0.00 and 1.00, so only the last part differs.
    QTest::newRow("grade gain from any other wheel") << QStringList{"grade=7,0,0,1.4"} << 0 << "wheels"
                                                     << "0.00|0.00|1.40";
    QTest::newRow("grade lift") << QStringList{"grade=0,0,0,0.1"} << 0 << "wheels"
                                << "0.10|0.00|1.00";
    // The command wants exactly four fields; this row has one too few and the next one too many,
    // and neither may move a wheel.
    QTest::newRow("grade three fields do nothing") << QStringList{"grade=1,0,0"} << 0 << "wheels"
                                                   << "0.00|0.00|1.00";
    QTest::newRow("grade five fields do nothing") << QStringList{"grade=1,0,0,1.2,3"} << 0 << "wheels"
                                                  << "0.00|0.00|1.00";
    // The expected text is not compared here: the "inputs" branch works out for itself what this
    // computer should give.
    QTest::newRow("micadd the first sound input") << QStringList{"micadd="} << 0 << "inputs"
                                                  << "%inputs";
    QTest::newRow("unknown suffix") << QStringList{"mixer=%d/m.nothing"} << 0 << "m.nothing" << "none";
}

void TestUiTestSources::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    Studio s;
    // The replacement is made on a copy, as the fetched command is const. No event loop runs
    // between two commands, so the second sees only what the first did directly.
    for (const QString &c : commands)
        runUiTestCommand(*s.main, QString(c).replace(QStringLiteral("%d"), s.dir.path()));
    if (waitMs > 0)
        QTest::qWait(waitMs);
    if (file.isEmpty()) {
        QStringList visible;
        for (const Source &layer : s.layers())
            visible.append(QString::number(int(layer.visible)));
        QCOMPARE(visible.join(QLatin1Char(',')), expected);
        return;
    }
    if (file == QLatin1String("layer:last")) {
        // An empty list gives a default layer here, which then fails the comparison instead of
        // reading past the end.
        const Source last = s.layers().value(s.layers().size() - 1);
        QCOMPARE(QStringList({QString::number(last.kind), last.name, last.path, last.text}).join(QLatin1Char('|')),
                 QString(expected).replace(QStringLiteral("%screen"), screenId(QGuiApplication::primaryScreen())));
        return;
    }
    // Two fixed decimals keep rounding noise of the wheel positions out of the comparison. The
    // wheels are taken in the order in which the dialog holds them as children, and the expected
    // texts depend on it.
    if (file == QLatin1String("wheels")) {
        QStringList levels;
        for (const ColorWheel *wheel : s.main->findChild<EffectsDialog *>()->findChildren<ColorWheel *>())
            levels.append(QString::number(ColorWheel::levelOf(wheel->value), 'f', 2));
        QCOMPARE(levels.join(QLatin1Char('|')), expected);
        return;
    }
    if (file == QLatin1String("inputs")) {
        // Only where the computer has a sound input (the test command's sound server gives one).
        const int wanted = QMediaDevices::audioInputs().isEmpty() ? 0 : 1;
        QCOMPARE(int(s.main->controlWindow()->audioInputs().size()), wanted);
        // first() must not be called on an empty list, so the device is compared only where one is
        // expected.
        if (wanted)
            QCOMPARE(s.main->controlWindow()->audioInputs().first().toObject().value("device").toString(),
                     QString::fromUtf8(QMediaDevices::audioInputs().first().id()));
        return;
    }
    const QString path = s.dir.filePath(file);
    // From here on the check is a file. "none", "picture" and "last:" are ways to compare; any
    // other text is matched against all lines joined by bars.
    if (expected == QLatin1String("none"))
        QVERIFY(!QFile::exists(path));
    else if (expected == QLatin1String("picture"))
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    else if (expected.startsWith(QLatin1String("last:")))
        QVERIFY2(linesOf(path).value(linesOf(path).size() - 1).startsWith(expected.mid(5)),
                 qPrintable(linesOf(path).join(QLatin1Char('\n'))));
    else
        QCOMPARE(linesOf(path).join(QLatin1Char('|')), expected);
}

void TestUiTestSources::microphoneSwitch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << "mic=1" << true;
    QTest::newRow("off") << "mic=0" << false;
    QTest::newRow("anything else is off") << "mic=on" << false;
}

void TestUiTestSources::microphoneSwitch()
{
    QFETCH(QString, command);
    QFETCH(bool, on);
    Studio s;
    // Starts from the opposite of the wanted state, so the comparison below cannot pass on a
    // command that does nothing.
    s.main->settingsArea()->record().micOn = !on;
    runUiTestCommand(*s.main, command);
    QCOMPARE(s.main->settingsArea()->settings().micOn, on);
    // Switching off must also take the microphone from the mixer; for the on row only the setting
    // is compared.
    if (!on)
        QVERIFY(!s.main->audioInputs()->microphoneOnMixer());
}

QTEST_MAIN(TestUiTestSources)
#include "tst_uitestsources.moc"
