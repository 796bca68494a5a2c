// The main window and its tool windows as a user meets them in each
// language: every visible text translated but the few that stay as they are,
// and every key and label showing its whole text at the usual window sizes.
#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/translator.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/engine/livedestination.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include "tests/support/shownwidgets.h"
#include "tests/support/studiowindow.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDialog>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

class TestMainWindowTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void walkTurnsEveryPage();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void everyTextWhole_data();
    void everyTextWhole();
};

namespace {

// Texts that stay as they are in every language, and why.
struct Kept
{
    const char *pattern; // a whole-text regular expression
    const char *where;   // a regular expression the widget's path matches; null: anywhere
    const char *why;
};
const Kept kKept[] = {
    {"v\\d+(\\.\\d+)*", nullptr, "the version"},
    {"JORV|TREMOLA|JORV Tremola.*|JORV .*", nullptr, "the brand and the product names"},
    {"CPU|GPU|RAM", nullptr, "the gauge captions"},
    {"(\\S+ )?\\d+p( \\(\\dK\\))? \\d+ fps, .* kbps", nullptr, "the quality labels"},
    {"\\d+x\\d+ \\x{00b7} .*", "destinationFormat", "the destination's format line"},
    {"NVIDIA \\(NVENC\\)|Intel \\(Quick Sync\\)|AMD \\(AMF\\)|Linux \\(VA-API\\)", nullptr,
     "the makers' encoder names"},
    {"RTSP|RTMP|SRT|HTTP", nullptr, "protocol names"},
    {"Facebook|VK|Discord|WhatsApp|Viber|Facebook Messenger", "socialChatWindow", "the chat services' names"},
    {"(EBU R128|ATSC A/85|ARIB TR-B32) \\(\\x{2212}\\d+ (LUFS|LKFS)\\)", "loudnessStandard",
     "the loudness standards, named by their numbers"},
    {"Panasonic \\(HTTP\\)|Roland .*|Panasonic AV-.*", "controlwindow", "the camera protocols and switcher models, as their makers name them"},
    {"PIN", "controlwindow", "the web remote's PIN, an abbreviation phones show too"},
    {"tty\\S+", "gpioCom", "the serial ports, named as the system names them"},
    {"jorv\\.studio\\.mos", "mosId", "the studio's MOS ID, an identifier the newsroom system is given"},
    {"\\S+ \\([a-z]{2,3}\\)", "captionswindow", "the caption languages, each in its own words with its code"},
    {"[a-z]+://.*(\\n[a-z]+://.*)*|/.*", nullptr, "addresses, one a line, and folders"},
    {"#[0-9A-Fa-f]{6}", nullptr, "colour values"},
    {".+ \\(\\d+ ch\\)", "surroundDevice", "the sound devices, named as the sound server names them"},
    {"M|H|FX|EQ|REC", "audioconsole|mixerPanel", "the sound desk's strip letters, its FX and EQ keys and the console's REC key"},
};

// The platform names but "Custom server" are shown as the platforms write them.
bool platformName(const QString &text)
{
    for (const PlatformPreset &p : platformPresets)
        if (p.id != 1 && text == QLatin1String(p.name))
            return true;
    return false;
}

// The sound devices are shown as the sound server names them.
bool soundDeviceName(const QString &text)
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const QAudioDevice &d : QMediaDevices::audioInputs() + QMediaDevices::audioOutputs())
            all.insert(d.description());
        return all;
    }();
    return names.contains(text);
}

bool kept(const testsupport::ShownText &t)
{
    if (platformName(t.text) || soundDeviceName(t.text))
        return true;
    for (const Kept &k : kKept)
        if (QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(k.pattern))).match(t.text).hasMatch()
            && (!k.where || QRegularExpression(QString::fromLatin1(k.where)).match(t.where).hasMatch()))
            return true;
    return false;
}

bool hasLatinWord(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

// One studio of its own, its window built in the language installed at the time.
struct Studio : testsupport::StudioWindow
{
    // The main window and every tool window, each registered one made.
    QList<QWidget *> windows() const
    {
        for (const ToolWindowInfo *info : ToolWindows::all())
            window->toolWindows()->window(info->name);
        QList<QWidget *> out{window.get()};
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isWindow() && !qobject_cast<QMenu *>(w)
                && !w->inherits("QComboBoxPrivateContainer") && !w->inherits("QTipLabel"))
                out.append(w);
        return out;
    }
    // What each window shows while it is open, on each of its pages.
    QList<testsupport::ShownText> shownTexts() const
    {
        QList<testsupport::ShownText> out;
        for (QWidget *w : windows()) {
            w->show();
            QCoreApplication::processEvents();
            testsupport::forEachPage(w, [&out](QWidget *part) { out += testsupport::shownTexts(part); });
            if (w != window.get())
                w->hide();
        }
        return out;
    }
};

using Language = testsupport::StudioLanguage;

// Each line in the log, for the message is cut short.
int logged(const QStringList &lines)
{
    for (const QString &line : lines)
        qInfo().noquote() << line;
    return int(lines.size());
}

} // namespace

void TestMainWindowTexts::initTestCase()
{
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
}

void TestMainWindowTexts::walkTurnsEveryPage()
{
    // Tabs holding a stack within a tab, a hidden tab, and a tool box.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("first tab")), QStringLiteral("A"));
    auto *stack = new QStackedWidget;
    stack->addWidget(new QLabel(QStringLiteral("shown page")));
    stack->addWidget(new QLabel(QStringLiteral("other page")));
    tabs->addTab(stack, QStringLiteral("B"));
    tabs->addTab(new QLabel(QStringLiteral("hidden tab")), QStringLiteral("C"));
    tabs->setTabVisible(2, false);
    layout->addWidget(tabs);
    auto *box = new QToolBox;
    box->addItem(new QLabel(QStringLiteral("open item")), QStringLiteral("D"));
    box->addItem(new QLabel(QStringLiteral("closed item")), QStringLiteral("E"));
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSet<QString> seen;
    testsupport::forEachPage(&window, [&seen](QWidget *part) {
        for (const testsupport::ShownText &t : testsupport::shownTexts(part))
            seen.insert(t.text);
    });
    for (const char *text : {"first tab", "shown page", "other page", "open item", "closed item"})
        QVERIFY2(seen.contains(QString::fromLatin1(text)), text);
    QVERIFY(!seen.contains(QStringLiteral("hidden tab")));
    // Each is left on the page it showed.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(box->currentIndex(), 0);
}

void TestMainWindowTexts::everyTextTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Armenian") << "hy";
    QTest::newRow("Russian") << "ru";
}

void TestMainWindowTexts::everyTextTranslated()
{
    QFETCH(QString, language);
    QSet<QString> english;
    {
        Studio studio;
        QVERIFY(studio.window);
        for (const testsupport::ShownText &t : studio.shownTexts())
            english.insert(t.text);
    }
    Language installed(language);
    QVERIFY(!installed.translator.isEmpty());
    Studio studio;
    QVERIFY(studio.window);
    QStringList left;
    for (const testsupport::ShownText &t : studio.shownTexts())
        if (english.contains(t.text) && hasLatinWord(t.text) && !kept(t))
            left << QStringLiteral("%1  [%2]").arg(t.text, t.where);
    left.removeDuplicates();
    QCOMPARE(logged(left), 0); // the texts still in English
}

void TestMainWindowTexts::everyTextWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    for (const char *code : {"en", "hy", "ru"}) {
        QTest::addRow("%s smallest", code) << QString::fromLatin1(code) << MainWindow::kMinimumSize;
        QTest::addRow("%s 1280x800", code) << QString::fromLatin1(code) << QSize(1280, 800);
        QTest::addRow("%s 1920x1080", code) << QString::fromLatin1(code) << QSize(1920, 1080);
    }
}

void TestMainWindowTexts::everyTextWhole()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    Language installed(language);
    Studio studio;
    QVERIFY(studio.window);
    studio.window->resize(size);
    studio.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(studio.window.get()));
    QCOMPARE(studio.window->size(), size); // the keys fit without widening the window
    // The splitters take their places once the window has settled.
    QTest::qWait(1500);
    // With a scene in the rundown, its pages count their scenes.
    studio.window->content()->addWeatherScene(QStringLiteral("Forecast"));
    QCoreApplication::processEvents();
    // The version stays in the header, the last of what gives way.
    auto *version = studio.window->findChild<QToolButton *>(QStringLiteral("versionKey"));
    QVERIFY(version);
    QVERIFY(version->isVisible());
    QStringList cut;
    const auto check = [&cut, &studio](QWidget *w) {
        for (const testsupport::CutText &t : studio.cutTextsOf(w))
            cut << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
    };
    const auto checkPages = [&check](QWidget *w) { testsupport::forEachPage(w, check); };
    checkPages(studio.window.get());
    // The Record key while it records keeps its running time whole.
    QPushButton *record = studio.window->header()->recordKey();
    const QString idle = record->text();
    record->setText(QCoreApplication::translate("HeaderArea", "Stop %1").arg(QStringLiteral("00:00:12")));
    check(studio.window.get());
    record->setText(idle);
    // The AI Audio key shows its state whole: as the window opened, then on and off.
    auto *aiAudio = studio.window->findChild<QPushButton *>(QStringLiteral("aiAudioKey"));
    QVERIFY(aiAudio);
    QCOMPARE(aiAudio->text(), studio.window->soundDesk()->aiAudioText());
    for (bool on : {true, false}) {
        aiAudio->setChecked(on);
        QCOMPARE(aiAudio->text(), studio.window->soundDesk()->aiAudioText());
        check(studio.window.get());
    }
    for (QWidget *w : studio.windows()) {
        if (w == studio.window.get())
            continue;
        w->show();
        QCoreApplication::processEvents();
        checkPages(w);
        w->hide();
    }
    cut.removeDuplicates();
    QCOMPARE(logged(cut), 0); // the texts cut off
}

QTEST_MAIN(TestMainWindowTexts)
#include "tst_mainwindowtexts.moc"
