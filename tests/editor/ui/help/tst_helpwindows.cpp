// The guide, feature list, about box and system requirements: where the guide
// is read from, the window kept once, the scroll to a section and the levels.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/help/featurelist.h"
#include "editor/ui/help/helpwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

using namespace editor;

namespace {

// The word becomes the first heading, which lets a test tell which guide was read. The 200 lines
// push the "sound" heading far below the first screen, so that reaching it needs a scroll.
QString guide(const QString &word)
{
    QString html = QStringLiteral("<h2 id=\"start\">%1</h2><ul><li>Open a file</li></ul>").arg(word);
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<p>Line %1</p>").arg(i);
    return html + QStringLiteral("<h2 id=\"sound\">Sound</h2><ul><li>Mixer</li></ul>");
}

// Makes the folder first, as QFile would not. The code names the language and becomes the file
// name, such as en.html.
void writeGuide(const QString &folder, const QString &code, const QString &word)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + code + QStringLiteral(".html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(guide(word).toUtf8());
}

// Runs work and answers the first modal dialog it opens with check, then closes it.
void whileModal(const std::function<void()> &work, const std::function<void(QDialog *)> &check)
{
    bool seen = false;
    QTimer poll;
    // A modal dialog keeps work() from returning but runs an event loop of its own, and that loop
    // is where this timer fires. The captured locals stay valid because work() runs inside this
    // function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Stopped before the check, which may itself process events and would otherwise be
            // entered a second time.
            poll.stop();
            seen = true;
            check(d);
            // Ends the dialog's loop, so that work() can return.
            d->reject();
        }
    });
    poll.start(10);
    work();
    // Without a modal dialog work() just returns and the check never ran; this turns that into a
    // failure.
    QVERIFY(seen);
}

MachineFigures machine(int cores, qint64 memoryMb, bool hardware, qint64 videoMb, qint64 diskMb)
{
    MachineFigures m;
    m.processor = QStringLiteral("Test CPU");
    m.cores = cores;
    m.memoryMb = memoryMb;
    m.hardwareGraphics = hardware;
    m.graphics = QStringLiteral("Card");
    m.videoMemoryMb = videoMb;
    m.freeDiskMb = diskMb;
    return m;
}

using Fits = QList<RequirementFit>;

} // namespace

// Lets the struct be used as a column type in the test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(MachineFigures)

class TstHelpWindows : public QObject
{
    Q_OBJECT
private slots:
    void requirementLevels_data();
    void requirementLevels();
    void guideLanguage_data();
    void guideLanguage();
    void featureListKeptOnce();
    void guideOpensAtSection();
    void aboutShowsVersion();
    void exportEntriesNeedAnEdit_data();
    void exportEntriesNeedAnEdit();
};

void TstHelpWindows::requirementLevels_data()
{
    // The fits follow the order of the rows: processor, memory, graphics, free disk space.
    QTest::addColumn<MachineFigures>("figures");
    QTest::addColumn<Fits>("fits");
    using F = RequirementFit;
    QTest::newRow("strong") << machine(16, 32768, true, 8192, 500000)
                            << Fits{F::Recommended, F::Recommended, F::Recommended, F::Recommended};
    // 15.6 GB reported for a 16 GB machine still counts as 16.
    QTest::newRow("middle") << machine(4, 15974, true, 1024, 50000)
                            << Fits{F::Minimum, F::Recommended, F::Minimum, F::Minimum};
    QTest::newRow("weak") << machine(2, 4096, false, 0, 1000) << Fits{F::Below, F::Below, F::Below, F::Below};
    // Zero cores, zero memory and a disk figure of -1 mean that nothing could be read. Missing
    // hardware graphics is a finding in itself, so that row is Below and not Unknown.
    QTest::newRow("unknown") << machine(0, 0, false, 0, -1) << Fits{F::Unknown, F::Unknown, F::Below, F::Unknown};
}

void TstHelpWindows::requirementLevels()
{
    QFETCH(MachineFigures, figures);
    QFETCH(Fits, fits);
    const QList<RequirementRow> rows = requirementRows(figures);
    // Has to hold before the loop, which uses one index for both lists.
    QCOMPARE(rows.size(), fits.size());
    for (int i = 0; i < rows.size(); ++i) {
        // The row's own name goes into the message, as an index alone would not tell which
        // requirement failed.
        QVERIFY2(rows.at(i).fit == fits.at(i), qPrintable(rows.at(i).what));
        QVERIFY(!rows.at(i).minimum.isEmpty() && !rows.at(i).recommended.isEmpty());
    }
    SystemRequirementsDialog dialog(figures);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("System requirements"));
    // Each row's level label is named "fit" and a digit, so four matches mean one for each
    // requirement.
    QCOMPARE(dialog.findChildren<QLabel *>(QRegularExpression(QStringLiteral("^fit\\d$"))).size(), 4);
}

void TstHelpWindows::guideLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("files"); // folder/code
    QTest::addColumn<QString>("read");      // the word of the guide read, empty for none
    QTest::newRow("own language") << "ru" << QStringList{"manual/ru", "manual/en"} << "manual/ru";
    // There is no guide in this language, so the English one is read.
    QTest::newRow("English when missing") << "hy" << QStringList{"manual/en"} << "manual/en";
    // The language goes before the folder: a Russian guide in the docs folder wins over an English
    // one in the nearer manual folder.
    QTest::newRow("docs folder next") << "ru" << QStringList{"../docs/manual/ru", "manual/en"}
                                      << "../docs/manual/ru";
    QTest::newRow("none") << "ru" << QStringList{} << "";
}

void TstHelpWindows::guideLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, files);
    QFETCH(QString, read);
    WindowFixture f;
    // Two levels deep, so that "../docs" stays inside the test's own folder.
    const QString program = f.dir.subdir(QStringLiteral("program/bin"));
    for (const QString &file : std::as_const(files)) {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        // Splits at the last slash: "../docs/manual/ru" is written to the folder "../docs/manual"
        // as ru.html. The whole entry is also its heading, which the check looks for.
        writeGuide(program + QLatin1Char('/') + file.left(slash), file.mid(slash + 1), file);
    }
    f.w().helpArea()->setProgramFolder(program);
    qApp->setProperty("uiLanguage", language);
    // What comes back is searched for the heading, so it is the guide's HTML and not the name of
    // its file.
    const QString text = f.w().helpArea()->manualPath();
    QCOMPARE(text.isEmpty(), read.isEmpty());
    if (!read.isEmpty())
        QVERIFY(text.contains(QStringLiteral(">%1</h2>").arg(read)));
    // The property belongs to the application and outlives this row, so it is cleared for the
    // tests that follow.
    qApp->setProperty("uiLanguage", QString());
}

void TstHelpWindows::featureListKeptOnce()
{
    WindowFixture f;
    const QString program = f.dir.subdir(QStringLiteral("bin"));
    f.w().helpArea()->setProgramFolder(program);
    f.w().runCommand(QStringLiteral("features"));
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("The user guide is not beside the program; it comes with the installed editor"));
    // A failed attempt leaves no list behind, so the command can be tried again.
    QVERIFY(!f.w().helpArea()->featureList());
    f.w().runCommand(QStringLiteral("guide"));
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("The user guide is not beside the program; it comes with the installed editor"));

    // Written while the window is already open: the next command has to look again and may not
    // remember that the guide was missing.
    writeGuide(program + QStringLiteral("/manual"), QStringLiteral("en"), QStringLiteral("First steps"));
    f.w().runCommand(QStringLiteral("features"));
    FeatureList *list = f.w().helpArea()->featureList();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->parent(), &f.w());
    list->close();
    f.w().runCommand(QStringLiteral("features"));
    // Closing only hid the list; the same object is shown again.
    QCOMPARE(f.w().helpArea()->featureList(), list);
    QVERIFY(list->isVisible());
    list->close();
}

void TstHelpWindows::guideOpensAtSection()
{
    WindowFixture f;
    const QString program = f.dir.subdir(QStringLiteral("bin"));
    writeGuide(program + QStringLiteral("/manual"), QStringLiteral("en"), QStringLiteral("First steps"));
    f.w().helpArea()->setProgramFolder(program);
    // The values are taken inside the dialog and compared after it has closed. A QVERIFY that
    // fails in there leaves only the lambda, and the -1 then fails the checks at the end too.
    int atTop = -1;
    int atSound = -1;
    whileModal([&] { f.w().helpArea()->openUserGuide(QString()); },
               [&](QDialog *d) {
                   auto *guideWindow = qobject_cast<UserGuideWindow *>(d);
                   QVERIFY(guideWindow);
                   atTop = guideWindow->browser()->verticalScrollBar()->value();
               });
    FeatureList *list = nullptr;
    f.w().runCommand(QStringLiteral("features"));
    list = f.w().helpArea()->featureList();
    QVERIFY(list);
    // The list's "In the guide" button reaches the guide at that heading.
    whileModal([&] { emit list->guideRequested(QStringLiteral("sound")); },
               [&](QDialog *d) {
                   auto *guideWindow = qobject_cast<UserGuideWindow *>(d);
                   QVERIFY(guideWindow);
                   atSound = guideWindow->browser()->verticalScrollBar()->value();
               });
    QCOMPARE(atTop, 0);
    QVERIFY2(atSound > 0, qPrintable(QString::number(atSound)));
    list->close();
}

void TstHelpWindows::aboutShowsVersion()
{
    WindowFixture f;
    // Set before the window opens, and the about box has to show this text.
    f.context->setProgramVersion(QStringLiteral("0.2.0"));
    f.open();
    QString version;
    whileModal([&] { f.w().helpArea()->showAbout(); },
               [&](QDialog *d) {
                   QVERIFY(qobject_cast<AboutDialog *>(d));
                   if (auto *label = d->findChild<QLabel *>(QStringLiteral("version")))
                       version = label->text();
               });
    QCOMPARE(version, QStringLiteral("Version 0.2.0"));
}

void TstHelpWindows::exportEntriesNeedAnEdit_data()
{
    QTest::addColumn<QString>("id");
    // The command id doubles as the row's name, so a failure names the command.
    for (const char *id : {"export", "exportVideoTool", "makeGif", "sendToStudio"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TstHelpWindows::exportEntriesNeedAnEdit()
{
    QFETCH(QString, id);
    WindowFixture f;
    f.w().runCommand(id);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is empty"));
    // The refusal is a line in the status bar. A modal dialog would hold up runCommand(), with
    // nobody here to close it.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TstHelpWindows)
#include "tst_helpwindows.moc"
