// The control window's hardware page: the tree, its find filter, the status
// of each line by its link, the detail text and the test verbs that read it.
#include "common/languageinstaller.h"
#include "common/translator.h"
#include "studio/ui/control/controlwindow.h"

#include "tests/support/loadbound.h"
#include "tests/support/soundcheck.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QComboBox>
#include <QGroupBox>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// A file that cannot be opened reads as an empty list, the same as an empty file, so a verb that
// wrote nothing shows as a wrong count or a missing line in the caller.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Blank parts are dropped, so a closing line break adds no entry: "a\nb\n" gives two lines,
    // not three, and the counts compared below rely on it.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Walks the groups and then their lines, and returns the first line whose maker and models both
// match in full. Both are needed because a maker has several lines. The item stays the tree's own,
// and null means no such line.
QTreeWidgetItem *lineOf(QTreeWidget *tree, const QString &maker, const QString &models)
{
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
            QTreeWidgetItem *line = tree->topLevelItem(g)->child(i);
            if (line->text(0) == maker && line->text(1) == models)
                return line;
        }
    return nullptr;
}
} // namespace

class TestControlWindowHardware : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstFillAfterConstruction();
    void find_data();
    void find();
    void statusByLink();
    void detailAndChoiceKept();
    void reportLines();
    void webcamFound();
    void pagesSpeak_data();
    void pagesSpeak();

private:
    // Each test writes its verbs' output files in here.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ControlWindow> m_window;
    // Borrowed from m_window, so it is usable only between init() and cleanup().
    QTreeWidget *m_tree = nullptr;
};

// Qt Test runs this before each test function and each data row, so no filter, choice or camera
// carries over from one row to the next.
void TestControlWindowHardware::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Built without a database, so the cameras these tests count come only from their own
    // commands.
    m_window = std::make_unique<ControlWindow>(nullptr);
    m_tree = m_window->findChild<QTreeWidget *>("hardware");
    // A check that fails in init() keeps the test function from running, which is why the tests
    // use m_tree without checking it.
    QVERIFY(m_tree);
}

void TestControlWindowHardware::cleanup()
{
    // Destroys the tree along with the window, so m_tree dangles until the next init() sets it.
    m_window.reset();
    m_dir.reset();
}

void TestControlWindowHardware::firstFillAfterConstruction()
{
    // Must come before anything that runs the event loop: the constructor leaves the tree empty,
    // and the fill comes with the events that the next line's waiting handles.
    QCOMPARE(m_tree->topLevelItemCount(), 0);
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    QCOMPARE(m_tree->topLevelItem(2)->text(0), QStringLiteral("MIDI controllers"));
    QVERIFY(m_tree->topLevelItem(0)->isExpanded());
    QCOMPARE(m_tree->topLevelItem(0)->font(0).weight(), QFont::Bold);
    QCOMPARE(m_window->findChild<QLabel *>("hardwareDetail")->text(),
             QStringLiteral("Choose a line to see how to connect it."));
}

// The column "first" holds the opening lines the verb must write, and "shown" how many lines must
// pass the filter, without the closing total.
void TestControlWindowHardware::find_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("shown");
    QTest::newRow("a7iv") << "a7iv" << QStringList{"Photo cameras | Sony | Alpha 7 IV"} << 1;
    // Words match across columns and in either case: "Sony" is in the maker's column while "PTZ"
    // is in the group's name.
    QTest::newRow("sony ptz") << "Sony PTZ" << QStringList{"PTZ cameras | Sony | BRC-AM7"} << 17;
    QTest::newRow("blanks") << ""
                            << QStringList{"Video input and output cards | Blackmagic Design | DeckLink 8K Pro, "
                                           "DeckLink 4K Extreme 12G, DeckLink Duo/Quad, UltraStudio, Intensity"}
                            << 1105;
    // With no expected lines, the comparison of the opening lines is empty against empty, so the
    // count alone decides this row.
    QTest::newRow("nothing") << "zzzz" << QStringList{} << 0;
}

void TestControlWindowHardware::find()
{
    QFETCH(QString, words);
    QFETCH(QStringList, first);
    QFETCH(int, shown);
    // Without this wait the verb would search a tree that has no lines yet.
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    const QString path = m_dir->filePath("find.txt");
    // The path goes last, after words that may hold blanks themselves. The empty row sends two
    // blanks in a row and must still be read as no words plus a path.
    m_window->testCommand("hwfind " + words + " " + path);
    const QStringList lines = readLines(path);
    // The extra one is the closing total: one match gives two lines, and no match still gives one.
    QCOMPARE(lines.size(), shown + 1);
    QCOMPARE(lines.mid(0, first.size()), first);
    // The total counts the whole guide, not the matches, so it is the same in every row.
    QCOMPARE(lines.last(), QStringLiteral("lines 1105"));
    // Hidden groups stay hidden, and clearing the field shows every line again.
    if (shown == 1)
        QVERIFY(m_tree->topLevelItem(0)->isHidden());
    // The verb's filter is still on the tree at this point, as the hidden group above shows, so it
    // has to be lifted before the next check.
    m_window->findChild<QLineEdit *>("hardwareFind")->clear();
    QVERIFY(!m_tree->topLevelItem(0)->isHidden());
    // A refill keeps the lines the user narrowed to.
    m_window->findChild<QLineEdit *>("hardwareFind")->setText("sony ptz");
    // The refill has to apply the field's words again: the first group holds no match and stays
    // hidden, while a line that matches stays in view.
    m_window->fillHardwareGuide();
    QVERIFY(m_tree->topLevelItem(0)->isHidden());
    QVERIFY(!lineOf(m_tree, "Sony", "SRG-HD1")->isHidden());
}

// Takes one line for each of several kinds of link, since the status wording depends on how a
// device is reached: through a page of this window, through this computer or through the newsroom.
void TestControlWindowHardware::statusByLink()
{
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    QTreeWidgetItem *ptz = lineOf(m_tree, "Sony", "BRC-AM7");
    QCOMPARE(ptz->text(2), QStringLiteral("Off: add a camera on the PTZ cameras page"));
    // Only "not green" is asked for, which leaves the colour of an idle link free to change.
    QVERIFY(ptz->foreground(2).color() != QColor("#14c85a"));
    QCOMPARE(lineOf(m_tree, "Leica", "Q")->text(2), QStringLiteral("Not connected to this computer"));
    QCOMPARE(lineOf(m_tree, "Roland", "V-160HD, V-80HD, VR-120HD, VR-6HD, V-1-4K")->text(2),
             QStringLiteral("Off: turn it on on the Switchers and panels page"));
    QCOMPARE(lineOf(m_tree, "Vizrt, Chyron, Ross XPression, Aston", "Viz Engine, Viz Trio, PRIME, LyricX, XPression")
                 ->text(2),
             QStringLiteral("Newsroom, MOS link"));
    m_window->testCommand("camera 127.0.0.1 52381 0");
    // Refilled by hand, so the test does not depend on the command refreshing the tree. No peer is
    // opened here, so green stands for a camera that is set up, not for one that has answered.
    m_window->fillHardwareGuide();
    // Looked up afresh, because a pointer taken before a refill may no longer be the line on show.
    ptz = lineOf(m_tree, "Sony", "BRC-AM7");
    QCOMPARE(ptz->text(2), QStringLiteral("1 camera(s) set up"));
    QCOMPARE(ptz->foreground(2).color(), QColor("#14c85a"));
    QCOMPARE(ptz->toolTip(2), ptz->text(2));
}

void TestControlWindowHardware::detailAndChoiceKept()
{
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    auto *detail = m_window->findChild<QLabel *>("hardwareDetail");
    m_tree->setCurrentItem(
        lineOf(m_tree, "EVS, Grass Valley, Simplylive, R&S", "XT-VIA, XT-GO, LSM-VIA, K2 Dyno, ViBox, Clipster"));
    // The label takes rich text, so the "&" of the maker's name has to arrive escaped: "R&S" is
    // written "R&amp;S".
    QVERIFY(detail->text().startsWith(QStringLiteral("<b>EVS, Grass Valley, Simplylive, R&amp;S</b> \u2014 Their "
                                                     "outputs come in through a capture card;")));
    m_window->fillHardwareGuide();
    // The choice is compared by its text and not by its pointer, since a refill may put new items
    // in the tree.
    QVERIFY(m_tree->currentItem());
    QCOMPARE(m_tree->currentItem()->text(1), QStringLiteral("XT-VIA, XT-GO, LSM-VIA, K2 Dyno, ViBox, Clipster"));
    QVERIFY(detail->text().contains("R&amp;S"));
    // A group is not a device, so choosing one must bring the prompt back instead of leaving the
    // last device's text.
    m_tree->setCurrentItem(m_tree->topLevelItem(1));
    QCOMPARE(detail->text(), QStringLiteral("Choose a line to see how to connect it."));
}

void TestControlWindowHardware::reportLines()
{
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    const QString path = m_dir->filePath("report.txt");
    m_window->testCommand("report " + path);
    // The report is filtered down to the lines of this page by their "hw " prefix.
    QStringList hw;
    for (const QString &line : readLines(path))
        if (line.startsWith("hw "))
            hw << line;
    QCOMPARE(hw.size(), 1105);
    QCOMPARE(hw.first(), QStringLiteral("hw Blackmagic Design : Not connected to this computer"));
    // A report line gives the maker and the status without the models, so many lines read alike
    // and the test asks only that one is there.
    QVERIFY(hw.contains("hw Sony : Off: add a camera on the PTZ cameras page"));
}

// A sound input named as a webcam names it: its line reads connected, in green.
void TestControlWindowHardware::webcamFound()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test command's sound server");
    QProcess load;
    load.start("pactl",
               {"load-module", "module-null-source", "source_name=c920", "description=\"HD Pro Webcam C920\""});
    // On success pactl prints the number of the module it loaded, which is needed below to unload
    // that one again.
    QVERIFY2(load.waitForFinished(5000) && load.exitCode() == 0, load.readAllStandardError().constData());
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    // A failed check returns from the function at once. The guard unloads the source on each way
    // out, so the false webcam does not linger for later tests.
    auto unload = qScopeGuard([&] { QProcess::execute("pactl", {"unload-module", module}); });
    const auto listed = [] {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        return std::any_of(inputs.begin(), inputs.end(),
                           [](const QAudioDevice &d) { return d.description() == "HD Pro Webcam C920"; });
    };
    // The sound server announces the new source in its own time, so the test polls until Qt lists
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(listed(), testsupport::boundUnderLoad(20000));
    QTRY_COMPARE(m_tree->topLevelItemCount(), 16);
    // The first fill may have run before the source was listed, so the status is worked out again.
    m_window->fillHardwareGuide();
    QTreeWidgetItem *c920 = lineOf(m_tree, "Logitech", "C920");
    QCOMPARE(c920->text(2), QStringLiteral("Connected: HD Pro Webcam C920"));
    QCOMPARE(c920->foreground(2).color(), QColor("#14c85a"));
    // Same maker, other model: the match has to go by the model, or one webcam would light up its
    // neighbours.
    QCOMPARE(lineOf(m_tree, "Logitech", "C922")->text(2), QStringLiteral("Not connected to this computer"));
    m_tree->setCurrentItem(c920);
    QVERIFY(m_window->findChild<QLabel *>("hardwareDetail")
                ->text()
                .endsWith("<br><span style='color:#14c85a'>Found on this computer: HD Pro Webcam C920</span>"));
    const QString path = m_dir->filePath("report.txt");
    m_window->testCommand("report " + path);
    QVERIFY(readLines(path).contains("hw Logitech : Connected: HD Pro Webcam C920"));
}

void TestControlWindowHardware::pagesSpeak_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("Armenian") << "hy";
    QTest::newRow("Russian") << "ru";
}

// Every text of the two pages and of the guide's tree, in the language.
void TestControlWindowHardware::pagesSpeak()
{
    QFETCH(QString, code);
    Translator translator;
    // Installed before the window is built, since a text is translated when it is set. The window
    // from init() already holds English texts, hence a second one here.
    QVERIFY(LanguageInstaller({}).install(qApp, code, &translator));
    ControlWindow window(nullptr);
    auto *tree = window.findChild<QTreeWidget *>("hardware");
    // The status texts exist only once the tree is filled.
    QTRY_COMPARE(tree->topLevelItemCount(), 16);
    QStringList texts;
    QWidget *pages[] = {window.findChild<QWidget *>("signalsPage"), tree->parentWidget()};
    for (QWidget *page : pages) {
        for (auto *l : page->findChildren<QLabel *>())
            texts << l->text() << l->toolTip();
        for (auto *b : page->findChildren<QAbstractButton *>())
            texts << b->text() << b->toolTip();
        for (auto *g : page->findChildren<QGroupBox *>())
            texts << g->title();
        for (auto *c : page->findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        for (auto *e : page->findChildren<QLineEdit *>())
            texts << e->placeholderText();
    }
    for (int c = 0; c < 3; ++c)
        texts << tree->headerItem()->text(c);
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        texts << tree->topLevelItem(g)->text(0);
        // Only the status is gathered from a line. Maker and models are names and stay as they are
        // in any language.
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            texts << tree->topLevelItem(g)->child(i)->text(2);
    }
    // Numbers, rates, times, addresses and the serial ports' names stay as they are.
    const QRegularExpression kept(QStringLiteral("^(|[0-9 .,:;-]+( DF)?|192\\.168\\.1\\.80|tty[A-Za-z]+\\d+)$"));
    // Covers the Cyrillic and Armenian letters. One such letter is enough for a text to pass, so a
    // translated sentence may keep a product name or "MIDI" in Latin letters.
    const QRegularExpression letters(QStringLiteral("[\\x{0400}-\\x{04ff}\\x{0530}-\\x{058f}]"));
    QStringList english;
    // The sound devices keep the names the sound server gives them.
    for (const QAudioDevice &d : QMediaDevices::audioInputs() + QMediaDevices::audioOutputs())
        texts.removeAll(d.description());
    for (const QString &t : std::as_const(texts))
        if (!kept.match(t).hasMatch() && !t.contains(letters))
            english << t;
    // Taken off before the last check, which returns at once when it fails.
    QCoreApplication::removeTranslator(&translator);
    english.removeDuplicates();
    // The failure message lists each untranslated text once, however many widgets show it.
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
}

QTEST_MAIN(TestControlWindowHardware)
#include "tst_controlwindowhardware.moc"
