// The studio's windows at their longest, as a window manager shows them
// (openbox on a private 1280x800 screen), in each language: every tool
// window and dialog the studio makes, filled with long scene, device and
// station names, a full list of long alerts, long log lines and the Live
// window's health on air, stands within the work area with its title bar,
// and on each of its pages no text is cut, wrapped inside a word or left
// in an English unit.
#include "studio/app/eventlog.h"
#include "common/look.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/soundcheck.h"
#include "tests/support/studiowindow.h"
#include "tests/support/settled.h"
#include "tests/support/windowmanager.h"
#include "tests/support/xvfbserver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr QSize kScreen(1280, 800);
QByteArray g_display;

// Names as long as a desk calls its scenes, devices and guests.
const QString kLongScene = QStringLiteral("Morning show, studio A, presenter and two guests at the desk");
const QString kLongSource = QStringLiteral("Second presenter's name card over the wide shot of the desk");
const QString kLongDevice = QStringLiteral("Headset_microphone_of_the_second_control_room");
const QString kLongAlert =
    QStringList(6, QStringLiteral("the recording folder refuses its files")).join(QStringLiteral(", "));
const QString kLongLogLine =
    QStringList(8, QStringLiteral("the encoder answered late to the second destination")).join(QStringLiteral("; "));

// A name this long is short: a strip or a key shows it whole.
constexpr int kShortName = 24;

// Units a window writes in English where the language has its own.
// A figure stands alone: not the end of a word or key ("…Vy4s").
const QRegularExpression kEnglishUnit(QStringLiteral(
    "(?<![\\p{L}\\d.,_])\\d+(?:[.,]\\d+)? ?(kbps|Mbps|fps|kHz|Hz|ms|s|MB|GB|dB)\\b|\\b(kbps|Mbps|fps|dB)\\b"));

// A figure with a decimal point before a unit of the language: Russian and
// Armenian write a decimal comma.
const QRegularExpression kEnglishDecimal(
    QStringLiteral("\\b\\d+\\.\\d+ ?(%|с|мс|дБ|ГБ|МБ|кадр|кбит|Мбит|Гц|кГц|վ|մվ|դԲ|ԳԲ|ՄԲ|կադր|կբիթ|Մբիթ|Հց|կՀց)(?!\\p{L})"));

void addLanguages()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// The frame the manager gives a window, title bar included, once it stands still.
std::optional<QRect> managedFrame(const QWidget *window)
{
    const auto look = [window]() -> std::optional<QRect> {
        for (const testsupport::ManagedWindow &m : testsupport::managedWindows(g_display))
            if (m.id == window->winId() && m.viewable)
                return m.outer();
        return std::nullopt;
    };
    QDeadlineTimer wait(10000);
    while (!look() && !wait.hasExpired())
        QTest::qWait(50);
    return testsupport::settled(look, 150, 5000);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with the part of a window as shown.
QStringList partFaults(QWidget *part, bool english)
{
    QStringList out;
    for (const testsupport::CutText &t : testsupport::cutTexts(part) + testsupport::cutComboTexts(part))
        out << QStringLiteral("cut: %1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
    for (const testsupport::CutText &t : testsupport::wrappedInsideWords(part))
        out << QStringLiteral("wrapped inside: %1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
    // A table of many measures scrolls sideways to its last columns, each whole once there.
    out += testsupport::cutColumns(part, true);
    // A short name the program draws shortened: its own words (the headphones, the buses)
    // read whole; a long one a user gave may be shortened with its tip telling it whole.
    for (QWidget *w : testsupport::partWidgets(part))
        if (w->window() == part->window() && w->isVisible() && w->property("shownText").isValid()
            && w->property("shownText").toString().contains(QChar(0x2026))
            && w->toolTip().section(u'\n', 0, 0).size() <= kShortName)
            out << QStringLiteral("shortened: %1 of %2  [%3]")
                       .arg(w->property("shownText").toString(), w->toolTip(), testsupport::widgetPath(w));
    // A name shortened in its middle reads as neither of its ends: only its end may go.
    for (QWidget *w : testsupport::partWidgets(part))
        if (w->window() == part->window() && w->isVisible() && w->property("shownText").isValid()) {
            const QString shown = w->property("shownText").toString();
            if (shown.contains(QChar(0x2026)) && !shown.endsWith(QChar(0x2026)))
                out << QStringLiteral("cut in its middle: %1 of %2  [%3]").arg(shown, w->toolTip(), testsupport::widgetPath(w));
        }
    if (!english) {
        QList<testsupport::ShownText> shown = testsupport::shownTexts(part);
        for (QAbstractSpinBox *box : part->findChildren<QAbstractSpinBox *>())
            if (box->isVisible() && box->window() == part->window())
                shown.append({box->text(), testsupport::widgetPath(box)});
        for (const testsupport::ShownText &t : std::as_const(shown))
            if (kEnglishUnit.match(t.text).hasMatch())
                out << QStringLiteral("English unit: %1  [%2]").arg(t.text, t.where);
            else if (kEnglishDecimal.match(t.text).hasMatch())
                out << QStringLiteral("English decimal point: %1  [%2]").arg(t.text, t.where);
    }
    return out;
}

// The studio of long names: scenes named long before its window is made.
struct LongStudio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> window;
    // A microphone of the long scene on that sound input, when there is one.
    explicit LongStudio(const QString &input)
    {
        context.setClock(std::make_shared<ManualClock>());
        if (!db.open(dir.path(), nullptr))
            return;
        const qint64 scene = db.addScene(kLongScene);
        for (SourceKind kind : {SourceKind::TestPattern, SourceKind::Text, SourceKind::Clock}) {
            Source layer;
            layer.kind = int(kind);
            layer.name = kLongSource;
            layer.text = kLongSource;
            db.addSource(scene, layer);
        }
        if (!input.isEmpty()) {
            Source microphone;
            microphone.kind = int(SourceKind::SceneMicrophone);
            microphone.name = kLongSource;
            microphone.path = input;
            db.addSource(scene, microphone);
        }
        db.addScene(QStringLiteral("Weather"));
        window = std::make_unique<MainWindow>(&db, &context);
    }
};

// The windows the studio has made that a user can open: its tool windows
// and dialogs, but menus, tips and popups.
QList<QWidget *> studioWindows(MainWindow *main)
{
    QList<QWidget *> out;
    for (QWidget *w : main->findChildren<QWidget *>()) {
        if (!w->isWindow() || qobject_cast<QMenu *>(w) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip || w->windowType() == Qt::SplashScreen
            || w->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        out << w;
    }
    return out;
}

// Fills the windows with their longest content.
void fillLongest(MainWindow &main)
{
    for (DiagnosticsWindow *d : main.findChildren<DiagnosticsWindow *>()) {
        for (int kind = 0; kind < 12; ++kind)
            d->addAlert(kind, QStringLiteral("%1 %2").arg(kLongAlert).arg(kind), QStringLiteral("long%1").arg(kind));
        for (int i = 0; i < 40; ++i)
            for (bool system : {false, true})
                d->addLogRow({QDateTime::currentDateTime(), LogLevel::Warning, QStringLiteral("Stream"),
                              QStringLiteral("%1 (%2)").arg(kLongLogLine).arg(i)},
                             system);
    }
    for (StationsWindow *stations : main.findChildren<StationsWindow *>())
        for (int i = 0; i < 20; ++i)
            stations->addTalkLine(QStringLiteral("Second control room, graphics station %1").arg(i),
                                  QStringLiteral("Graphics operator"), kLongAlert);
    if (LiveWindow *live = main.onAir()->liveWindow()) {
        BroadcastStatistics stats;
        stats.encoders = {QStringLiteral("NVIDIA NVENC H.264"), QStringLiteral("x264 (processor)")};
        stats.frames = 1800000;
        stats.dropped = 12345;
        stats.bytes = 25LL * 1024 * 1024 * 1024;
        stats.currentKbps = 6000;
        stats.startKbps = 6000;
        stats.sentKbps = 6123;
        stats.fps = 60;
        stats.onAirMs = 10LL * 3600 * 1000;
        stats.reconnects = 12;
        for (int i = 0; i < 8; ++i)
            stats.destinations.append({i, i % 2 ? int(StreamEncoder::Connecting) : int(StreamEncoder::Live), i > 5});
        live->refreshStatus(broadcastStatisticsText(stats));
    }
}

// Texts a user reads while the studio runs, each by its window and object
// name: each stands whole in view, no scrolling needed.
const QList<std::pair<const char *, const char *>> kInView{{"LiveWindow", "streamHealth"}};

QStringList outOfView(QWidget *window)
{
    QStringList out;
    for (const auto &[windowClass, name] : kInView) {
        if (!window->inherits(windowClass))
            continue;
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(name));
        if (!w || !w->isVisible()) {
            out << QStringLiteral("%1 not shown").arg(QString::fromLatin1(name));
            continue;
        }
        const QRect seen = w->visibleRegion().boundingRect();
        const int need = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        if (seen.size() != w->size() || need > w->height())
            out << QStringLiteral("%1 out of view: %2x%3 of %4x%5 seen, %6 px needed")
                       .arg(QString::fromLatin1(name))
                       .arg(seen.width())
                       .arg(seen.height())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need);
    }
    return out;
}

// Pictures of the windows for a person to look at, where JORV_WINDOW_PICTURES names a folder.
void keepPicture(QWidget *window, const QString &language, const QString &name)
{
    const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES");
    if (!folder.isEmpty())
        window->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, language, name));
}

int logged(const QStringList &lines)
{
    for (const QString &line : lines)
        qInfo().noquote() << line;
    return int(lines.size());
}

} // namespace

class TstStudioWindowsWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWindowReadsWhole_data() { addLanguages(); }
    void everyWindowReadsWhole();
    void checksSeeWhatTheyLookFor_data();
    void checksSeeWhatTheyLookFor();
};

void TstStudioWindowsWhole::initTestCase()
{
    if (g_display.isEmpty())
        QSKIP("needs Xvfb and openbox");
    QCOMPARE(QGuiApplication::primaryScreen()->size(), kScreen);
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
}

void TstStudioWindowsWhole::everyWindowReadsWhole()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en");
    // Devices of long names on the test's own sound server.
    std::unique_ptr<testsupport::NullSource> longInput;
    std::unique_ptr<testsupport::NullSink> longOutput;
    if (testsupport::testSoundServer()) {
        longInput = std::make_unique<testsupport::NullSource>(kLongDevice + QLatin1Char('_') + language);
        longOutput = std::make_unique<testsupport::NullSink>(kLongDevice + QStringLiteral("_speakers_") + language, 2);
        QVERIFY(longInput->loaded() && longOutput->loaded());
    }
    testsupport::StudioLanguage installed(language);
    LongStudio studio(longInput ? longInput->name() : QString());
    QVERIFY(studio.window);
    MainWindow &main = *studio.window;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Every tool window made, as its key makes it.
    for (const ToolWindowInfo *info : ToolWindows::all())
        main.toolWindows()->window(info->name);
    fillLongest(main);
    QStringList wrong;
    int walked = 0;
    for (QWidget *w : QList<QWidget *>{&main} + studioWindows(&main)) {
        const QString name = w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
        if (w != &main)
            main.openToolWindow(w);
        if (!w->isVisible())
            w->show();
        if (!QTest::qWaitForWindowExposed(w)) {
            wrong << QStringLiteral("%1: not shown").arg(name);
            continue;
        }
        ++walked;
        const std::optional<QRect> frame = managedFrame(w);
        const QRect area = w->screen()->availableGeometry();
        if (!frame)
            wrong << QStringLiteral("%1: never framed").arg(name);
        else if (!area.contains(*frame))
            wrong << QStringLiteral("%1: frame %2 beyond the work area %3").arg(name, rectText(*frame), rectText(area));
        qInfo().noquote() << language << name << (frame ? rectText(*frame) : QStringLiteral("-"));
        keepPicture(w, language, name);
        for (const QString &fault : outOfView(w))
            wrong << QStringLiteral("%1: %2").arg(name, fault);
        testsupport::forEachPage(w, [&](QWidget *part) {
            for (const QString &fault : partFaults(part, english))
                wrong << QStringLiteral("%1: %2").arg(name, fault);
            if (!area.contains(w->frameGeometry()))
                wrong << QStringLiteral("%1: beyond the work area on a page (%2)").arg(name, rectText(w->frameGeometry()));
        });
        if (w != &main)
            w->hide();
        QCoreApplication::processEvents();
    }
    wrong.removeDuplicates();
    QVERIFY2(walked >= 20, qPrintable(QString::number(walked)));
    QCOMPARE(logged(wrong), 0);
}

// A text drawn shortened by the widget itself, with the whole one as its tip.
class ShortenedName : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
public:
    QString shownText() const { return QStringLiteral("Head\u2026nes"); }
};

void TstStudioWindowsWhole::checksSeeWhatTheyLookFor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("found");
    QTest::newRow("a word wider than its wrapped label") << "wrapped" << "wrapped inside";
    QTest::newRow("a name drawn shortened") << "shortened" << "shortened";
    QTest::newRow("a long name cut in its middle") << "middle" << "cut in its middle";
    QTest::newRow("an English unit") << "unit" << "English unit";
    QTest::newRow("an English decimal point") << "decimal" << "English decimal point";
    QTest::newRow("a figure box with a decimal point") << "box" << "English decimal point";
    QTest::newRow("a whole text") << "whole" << "";
}

// Each check of the walk finds the fault it looks for in a window made for it, and none in a whole one.
void TstStudioWindowsWhole::checksSeeWhatTheyLookFor()
{
    QFETCH(QString, kind);
    QFETCH(QString, found);
    QWidget window;
    window.resize(200, 120);
    auto *box = new QVBoxLayout(&window);
    if (kind == QLatin1String("wrapped")) {
        auto *label = new QLabel(QStringLiteral("Headset_microphone_of_the_second_control_room"));
        label->setWordWrap(true);
        label->setFixedWidth(150);
        box->addWidget(label);
    } else if (kind == QLatin1String("shortened")) {
        auto *name = new ShortenedName;
        name->setToolTip(QStringLiteral("Headphones"));
        box->addWidget(name);
    } else if (kind == QLatin1String("middle")) {
        auto *name = new ShortenedName;
        name->setToolTip(kLongScene + QStringLiteral(": Headphones"));
        box->addWidget(name);
    } else if (kind == QLatin1String("box")) {
        auto *figure = new QDoubleSpinBox;
        figure->setLocale(QLocale::c());
        figure->setDecimals(1);
        figure->setValue(1);
        figure->setSuffix(QString::fromUtf8(" % за 10 с"));
        box->addWidget(figure);
    } else if (kind == QLatin1String("unit")) {
        box->addWidget(new QLabel(QStringLiteral("6 Mbps")));
    } else if (kind == QLatin1String("decimal")) {
        box->addWidget(new QLabel(QString::fromUtf8("0.5 с")));
    } else {
        auto *label = new QLabel(QString::fromUtf8("Наушники 0,5 с"));
        label->setWordWrap(true);
        box->addWidget(label);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = partFaults(&window, false);
    if (found.isEmpty())
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    else
        QVERIFY2(std::any_of(faults.cbegin(), faults.cend(), [&found](const QString &f) { return f.startsWith(found); }),
                 qPrintable(faults.join(u'\n')));
}

// The test's windows go to a private screen of the size a user's laptop
// has, under openbox.
int main(int argc, char **argv)
{
    testsupport::XvfbServer xvfb(kScreen);
    testsupport::WindowManager manager;
    if (testsupport::XvfbServer::installed() && testsupport::WindowManager::installed()) {
        QString why;
        if (!xvfb.start(&why) || !manager.start(xvfb.display(), &why)) {
            std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(why));
            return 1;
        }
        g_display = xvfb.display();
        qputenv("DISPLAY", g_display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TstStudioWindowsWhole test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_studiowindowswhole.moc"
