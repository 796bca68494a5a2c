// The editor's main window on a 1366x768 laptop screen under a window manager
// (openbox on a private screen), in each language: made as small as a user
// can make it, it stops at its least size, and there every key and label of
// its bars and docks shows its whole text, also with the mixer opened, and
// every key of the timeline's tool rail stands whole; the render queue and
// the Export dialog opened over it, each made as small as it goes, show every
// text whole and none left in English; opened to the screen,
// the mixer's strips stand whole in it, and the rail's keys stand whole on
// it, also while a notice shows.
#include "common/look.h"
#include "common/translator.h"
#include "editor/app/languagechoice.h"
#include "editor/startup/shellwindow.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/editorwindow.h"
#include "tests/editor/ui/exportwindows.h"
#include "tests/editor/ui/mixerstrips.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/settled.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/windowmanager.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace editor;

namespace {

constexpr QSize kScreen(1366, 768);
QByteArray g_display; // empty: offscreen, no window manager

struct Language
{
    Translator translator;
    explicit Language(const QString &code) { installLanguage(qApp, code, &translator); }
    ~Language() { QCoreApplication::removeTranslator(&translator); }
};

// Each language, and where a column is named, without and with what it names (a row's name ends with it).
void addLanguagesWith(const char *column)
{
    QTest::addColumn<QString>("language");
    if (!column) {
        for (const char *code : {"en", "ru", "hy"})
            QTest::newRow(code) << QString::fromLatin1(code);
        return;
    }
    QTest::addColumn<bool>(column);
    for (const char *code : {"en", "ru", "hy"})
        for (const bool with : {false, true})
            QTest::addRow("%s%s%s", code, with ? " " : "", with ? column : "") << QString::fromLatin1(code) << with;
}

QString line(const testsupport::CutText &t)
{
    return QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
}

// The texts the part of the window cuts, at their end or in height.
QStringList cutLines(QWidget *part)
{
    QStringList cut;
    for (const testsupport::CutText &t : testsupport::cutTexts(part) + testsupport::cutInHeight(part))
        cut << line(t);
    cut.removeDuplicates();
    return cut;
}

// Opens over the window what a row names: the mixer dock, or the render
// queue or Export dialog, which it returns made as small as a user can make it.
QWidget *openOver(WindowFixture &f, const QString &what)
{
    if (what == QLatin1String("mixer")) {
        f.w().panels()->showDock(QStringLiteral("mixer"));
        return nullptr;
    }
    QWidget *window = openExportWindow(f, what);
    if (!window)
        return nullptr;
    // The window manager gives it its least size, which the settling below waits on.
    window->resize(1, 1);
    return window;
}

// A picture for a person to look at, where JORV_WINDOW_PICTURES names a folder.
void keepPicture(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES");
    if (!folder.isEmpty())
        w->grab().save(QStringLiteral("%1/editor-%2.png").arg(folder, name));
}

// The tool rail's keys that do not stand whole on the screen: hidden, beyond
// it, or cut by what holds them.
QStringList railFaults(EditorWindow &w)
{
    QStringList faults;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget *rail = w.findChild<QWidget *>(QStringLiteral("toolRail"));
    if (!rail || !rail->isVisible())
        return {QStringLiteral("no tool rail shown")};
    const QList<QToolButton *> keys = rail->findChildren<QToolButton *>();
    if (keys.size() < 10)
        faults << QStringLiteral("%1 keys on the rail").arg(keys.size());
    for (QToolButton *key : keys) {
        const QRect at(key->mapToGlobal(QPoint(0, 0)), key->size());
        if (!key->isVisible())
            faults << QStringLiteral("%1: hidden").arg(key->toolTip());
        else if (!screen.contains(at))
            faults << QStringLiteral("%1: at %2,%3 %4x%5, beyond the screen")
                          .arg(key->toolTip())
                          .arg(at.x())
                          .arg(at.y())
                          .arg(at.width())
                          .arg(at.height());
        else if (key->visibleRegion() != QRegion(key->rect()))
            faults << QStringLiteral("%1: cut to %2 of its %3 high")
                          .arg(key->toolTip())
                          .arg(key->visibleRegion().boundingRect().height())
                          .arg(key->height());
    }
    return faults;
}

} // namespace

class TstEditorWindowSmallest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        editorStyleSheet(qApp);
    }
    void smallestWindowReadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("opened");
        for (const char *code : {"en", "ru", "hy"})
            for (const char *opened : {"", "mixer", "render queue", "export"})
                QTest::addRow("%s%s%s", code, *opened ? " " : "", opened)
                    << QString::fromLatin1(code) << QString::fromLatin1(opened);
    }
    void smallestWindowReadsWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, opened);
        const bool mixer = opened == QLatin1String("mixer");
        Language installed(language);
        WindowFixture f;
        openMainWindow(f.w());
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        // Smaller than the editor allows, as a user dragging its corner asks.
        f.w().showNormal();
        f.w().resize(160, 120);
        QTRY_COMPARE_WITH_TIMEOUT(f.w().size(), EditorWindow::kMinimumSize, 10000);
        // The mixer opened there, as its key on the timeline bar opens it, or a window over it.
        QWidget *over = opened.isEmpty() ? nullptr : openOver(f, opened);
        QVERIFY(mixer || opened.isEmpty() || over);
        testsupport::settledWindow(f.w());
        if (over) {
            QStringList faults;
            onEachPage(over, [&](int page) {
                keepPicture(over, QStringLiteral("%1-smallest-%2-%3").arg(language, opened).arg(page));
                faults << cutLines(over)
                       << (language == QLatin1String("en") ? QStringList() : testsupport::englishLeft(over));
                for (const testsupport::CutText &t : testsupport::cutComboTexts(over))
                    faults << line(t);
            });
            faults.removeDuplicates();
            for (const QString &l : std::as_const(faults))
                qInfo().noquote() << language << opened << l;
            QCOMPARE(faults.size(), 0);
            return;
        }
        if (mixer)
            QVERIFY(!f.w().findChildren<QWidget *>(QStringLiteral("mixerStrip")).isEmpty());
        keepPicture(&f.w(), language + (mixer ? QStringLiteral("-smallest-mixer") : QStringLiteral("-smallest")));
        const QStringList cut = faultsBesideScrolledStrips(&f.w(), cutLines);
        for (const QString &l : std::as_const(cut))
            qInfo().noquote() << language << l;
        QCOMPARE(cut.size(), 0);
        const QStringList rail = railFaults(f.w());
        QVERIFY2(rail.isEmpty(), qPrintable(rail.join(u'\n')));
    }
    void mixerStripsWholeOnTheScreen_data() { addLanguagesWith(nullptr); }
    // Opened to the screen, the mixer shows each strip in its row's view whole, its lower keys too.
    void mixerStripsWholeOnTheScreen()
    {
        QFETCH(QString, language);
        Language installed(language);
        WindowFixture f;
        openMainWindow(f.w());
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        f.w().panels()->showDock(QStringLiteral("mixer"));
        testsupport::settledWindow(f.w());
        keepPicture(&f.w(), language + QStringLiteral("-laptop-mixer"));
        const QList<QWidget *> aside = stripsScrolledAside(&f.w());
        int whole = 0;
        for (QWidget *strip : f.w().findChildren<QWidget *>(QStringLiteral("mixerStrip"))) {
            if (!strip->isVisible() || aside.contains(strip))
                continue;
            QVERIFY2(strip->visibleRegion() == QRegion(strip->rect()),
                     qPrintable(QStringLiteral("a strip shows %1 of its %2 high")
                                    .arg(strip->visibleRegion().boundingRect().height())
                                    .arg(strip->height())));
            ++whole;
        }
        // A track's and the master's.
        QVERIFY(whole >= 2);
    }
    void toolRailOnTheScreen_data() { addLanguagesWith("notice"); }
    void toolRailOnTheScreen()
    {
        QFETCH(QString, language);
        QFETCH(bool, notice);
        Language installed(language);
        WindowFixture f;
        openMainWindow(f.w());
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        // A notice too long for the status line stands whole under the timeline bar.
        if (notice)
            f.w().bars()->showStatus(
                QStringList(4, QStringLiteral("camera_C_close_up_of_the_guest_second_take.png")).join(QStringLiteral(", ")));
        testsupport::settledWindow(f.w());
        keepPicture(&f.w(), language + (notice ? QStringLiteral("-laptop-notice") : QStringLiteral("-laptop")));
        const QStringList faults = railFaults(f.w());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(
        kScreen,
        [&] {
            QApplication app(argc, argv);
            app.setAttribute(Qt::AA_Use96Dpi, true);
            TstEditorWindowSmallest test;
            return QTest::qExec(&test, argc, argv);
        },
        &g_display);
}

#include "tst_editorwindowsmallest.moc"
