// The studio on a real screen whose X server goes away while its engines
// run: Qt ends the program then, and it must end as a program ends, with
// Qt's own exit code, not by a crash of a thread that was still drawing.
#include "tests/support/childdies.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <optional>

namespace {

constexpr int kRuns = 3;                // before the fix most runs ended in a crash
constexpr int kDisplayGoneExitCode = 1; // Qt's, when the X11 connection breaks

bool shown(const QByteArray &display, qint64 pid)
{
    for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
        if (w.pid == pid && w.viewable)
            return true;
    return false;
}

} // namespace

class TestProgramDisplayGone : public QObject
{
    Q_OBJECT
private slots:
    void studioEndsWhenItsDisplayGoes();
};

void TestProgramDisplayGone::studioEndsWhenItsDisplayGoes()
{
    if (!testsupport::ManagedScreen::installed())
        QSKIP("Xvfb and openbox are needed");
    for (int run = 1; run <= kRuns; ++run) {
        std::optional<testsupport::ManagedScreen> screen;
        screen.emplace(QSize(1280, 800));
        QString why;
        QVERIFY2(screen->start(&why), qPrintable(why));
        testsupport::TempDataDir home;
        QProcessEnvironment env = testsupport::programEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(screen->display()));
        QProcess studio;
        testsupport::endWithTheTest(studio);
        studio.setProcessEnvironment(env);
        studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                     {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))});
        QVERIFY(studio.waitForStarted(10000));
        // Its window is up: the engine started with it and draws. Once seen is
        // enough: a window the manager maps again may read hidden a moment later.
        QVERIFY(QTest::qWaitFor([&] { return shown(screen->display(), studio.processId()); }, 60000));
        screen.reset();
        QVERIFY(studio.waitForFinished(60000));
        const QByteArray err = studio.readAllStandardError().right(3000);
        QVERIFY2(studio.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("run %1 crashed: %2").arg(run).arg(QString::fromUtf8(err))));
        QCOMPARE(studio.exitCode(), kDisplayGoneExitCode);
    }
}

QTEST_GUILESS_MAIN(TestProgramDisplayGone)
#include "tst_programdisplaygone.moc"
