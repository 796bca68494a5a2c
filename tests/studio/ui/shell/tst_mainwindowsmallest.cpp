// The studio's main window made as narrow as a user can make it, under a
// window manager (openbox on a private 1280x800 screen), in each language,
// at its least height, a middle one and the screen's: it stops at its least
// width, and there every key, label and monitor line of the window shows its
// whole text on every page, neither cut at its end nor squeezed in height or
// cut at its foot.
#include "common/look.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/studiowindow.h"
#include "tests/support/windowmanager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <optional>

namespace {

QByteArray g_display; // empty: offscreen, no window manager

// The window's own area as the manager has it, once it stands still at `size`.
std::optional<QSize> managedSize(const QWidget *window, QSize size)
{
    QDeadlineTimer wait(15000);
    while (!wait.hasExpired()) {
        for (const testsupport::ManagedWindow &m : testsupport::managedWindows(g_display))
            if (m.id == window->winId() && m.viewable && m.area.size() == size)
                return m.area.size();
        QTest::qWait(50);
    }
    return std::nullopt;
}

} // namespace

class TestMainWindowSmallest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Studio);
        applyLook(qobject_cast<QApplication *>(qApp), false, false);
    }
    void smallestWindowReadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("height");
        for (const char *code : {"en", "ru", "hy"})
            for (const int height : {MainWindow::kMinimumSize.height(), 700, 770})
                QTest::addRow("%s %d", code, height) << QString::fromLatin1(code) << height;
    }
    void smallestWindowReadsWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, height);
        const QSize smallest(MainWindow::kMinimumSize.width(), height);
        testsupport::StudioLanguage installed(language);
        testsupport::StudioWindow studio;
        QVERIFY(studio.window);
        studio.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(studio.window.get()));
        // Narrower than the studio allows, as a user dragging its edge asks.
        studio.window->resize(1024, height > MainWindow::kMinimumSize.height() ? height : 600);
        QTRY_COMPARE_WITH_TIMEOUT(studio.window->size(), smallest, 10000);
        if (!g_display.isEmpty())
            QVERIFY(managedSize(studio.window.get(), smallest));
        // The splitters take their places once the window has settled.
        QTest::qWait(1500);
        QStringList cut;
        testsupport::forEachPage(studio.window.get(), [&cut, &studio](QWidget *part) {
            for (const testsupport::CutText &t : studio.cutTextsOf(part) + testsupport::cutInHeight(part))
                cut << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
        });
        cut.removeDuplicates();
        for (const QString &line : cut)
            qInfo().noquote() << line;
        QCOMPARE(cut.size(), 0);
    }
};

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(
        QSize(1280, 800),
        [&] {
            QApplication app(argc, argv);
            TestMainWindowSmallest test;
            return QTest::qExec(&test, argc, argv);
        },
        &g_display);
}

#include "tst_mainwindowsmallest.moc"
