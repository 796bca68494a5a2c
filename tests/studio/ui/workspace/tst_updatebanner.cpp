// The update banner and countdown on a manual clock, the outcome of the last
// installation, the close questions and the notes of what is new.
#include "studio/app/database.h"
#include "studio/app/helpwindow.h"
#include "studio/app/updater.h"
#include "studio/app/whatsnewwindow.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Runs the real main window over a throwaway database, a manual clock and an updater that has no
// server address, so the tests play the updater by emitting its signals and read the result from
// updates(). Members are destroyed in reverse order: the window goes first, then the updater, the
// context and the database it points to, and the folder last. Keep that order when adding members.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5000);
    std::unique_ptr<Updater> updater;
    std::unique_ptr<MainWindow> w;
    QStringList asked;
    // Read when a question is asked, not when the callback is set, so a test can change it between
    // two calls of close().
    int closeAnswer = QMessageBox::No;

    // The two arguments stage what an earlier run left behind: the version it was installing and
    // the installer's log. Both must be in place before the window and the updater meet, because
    // the banner already tells the outcome when the constructor returns.
    explicit Studio(const QString &installing = QString(), const QString &log = QString())
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 240);
        // Without a version neither setting is written, so a plain Studio starts with the banner
        // hidden.
        if (!installing.isEmpty()) {
            db.setSetting(QStringLiteral("update/installing"), installing);
            db.setSetting(QStringLiteral("update/notes"), QStringLiteral("Faster titles."));
        }
        const QString updates = dir.subdir(QStringLiteral("updates"));
        if (!log.isEmpty()) {
            QFile f(QDir(updates).filePath(QStringLiteral("install.log")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(log.toLocal8Bit());
        }
        // Set before the window is built, so its parts find the manual clock from the start.
        context.setClock(clock);
        updater = std::make_unique<Updater>(QString(), updates);
        w = std::make_unique<MainWindow>(&db, &context);
        // Answers the close questions in place of message boxes, which would block the run, and
        // notes their titles in the order asked.
        w->shutdown()->setCloseAnswers([this](const QString &title, const QString &) {
            asked << title;
            return closeAnswer;
        });
        // 3 is where the countdown starts, and where it returns whenever something holds it.
        w->updates()->attachUpdater(updater.get(), 3);
    }
    // Qt signals are public, so the test can emit this one itself; nothing is downloaded.
    void ready(const QString &notes = QString()) { emit updater->updateReady(QStringLiteral("0.2.0"), notes); }
    // Makes the studio busy with a recording into the temporary folder. The one scene is selected
    // first, so there is a picture to record.
    void record()
    {
        w->recordings()->configureTestRecording(dir.subdir(QStringLiteral("rec")), QStringLiteral("mkv"), 240, 800);
        w->sceneState()->selectRow(0);
        QVERIFY(w->recordings()->startRecording());
    }
    // Finds a banner button by its visible text and returns null if none has it. Hidden buttons
    // are found too, which lets a test check that one is there but not offered.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : w->updates()->banner()->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

} // namespace

// Each test builds its own Studio, so no setting, clock time or banner state passes from one to
// the next.
class TestUpdateBanner : public QObject
{
    Q_OBJECT
private slots:
    void bannerFollowsTheState();
    void countdownWaitsForACalmStudio();
    void installFailureReasons_data();
    void installFailureReasons();
    void lastInstallationOutcome();
    void closeQuestions();
    void whatsNewOncePerVersion();
};

// Takes one banner through download, countdown, recording, the quiet time, Later and a failed
// download. Each step starts from the state the last one left, so the order matters.
void TestUpdateBanner::bannerFollowsTheState()
{
    Studio s;
    // The window is never shown in this test, so isVisible() would be false for everything in it.
    // isVisibleTo() tells whether the banner would appear if the window did.
    QVERIFY(!s.w->updates()->banner()->isVisibleTo(s.w.get()));
    emit s.updater->downloadStarted(QStringLiteral("0.2.0"));
    emit s.updater->downloadProgress(40);
    QCOMPARE(s.w->updates()->bannerText(), QStringLiteral("Downloading update 0.2.0... 40%"));
    QVERIFY(!s.button("Update now")->isVisibleTo(s.w.get()));
    s.ready(QStringLiteral("New titles."));
    QCOMPARE(s.w->updates()->bannerText(),
             QStringLiteral("Updating to version 0.2.0 in 3 s. The program will restart.\n"
                            "New titles."));
    QVERIFY(s.button("Update now")->isVisibleTo(s.w.get()));
    s.record();
    // A recording alone is enough for the text about the broadcast, and the notes stay below it.
    QCOMPARE(s.w->updates()->bannerText(),
             QStringLiteral("Update 0.2.0 is ready. It will be installed after the broadcast "
                            "ends.\nNew titles."));
    s.w->recordings()->stopRecording();
    // The manual clock has not moved since the stop, so the quiet time is still whole here.
    QVERIFY(s.w->updates()->wasBusyRecently());
    QVERIFY(s.w->updates()->bannerText().startsWith(
        QStringLiteral("Update 0.2.0 is ready. It installs by itself 15 minutes "
                       "after the broadcast or recording")));
    // The quiet quarter of an hour is measured on the steady clock.
    s.clock->advance(UpdatesArea::kCalmAfterBusyMs - 1);
    QVERIFY(s.w->updates()->wasBusyRecently());
    s.clock->advance(1);
    QVERIFY(!s.w->updates()->wasBusyRecently());
    s.button("Later")->click();
    QVERIFY(!s.w->updates()->banner()->isVisibleTo(s.w.get()));
    // A failed download tells so until OK.
    emit s.updater->downloadFailed(QStringLiteral("0.2.1"));
    QCOMPARE(s.w->updates()->bannerText(),
             QStringLiteral("Update 0.2.1 could not be downloaded. The program will try again later."));
    s.button("OK")->click();
    QVERIFY(!s.w->updates()->banner()->isVisibleTo(s.w.get()));
}

// Each updateTick() made by hand is one step of the countdown, so the test need not wait for real
// seconds. The count goes 3, 2, back to 3 for the dialog, stays 3 while recording, then 2, 1 and
// 0.
void TestUpdateBanner::countdownWaitsForACalmStudio()
{
    Studio s;
    s.ready();
    s.w->updates()->updateTick();
    QCOMPARE(s.w->updates()->countdown(), 2);
    {
        // A modal dialog holds the count at its start.
        QDialog modal;
        modal.setModal(true);
        // show() and not exec(), which would run a loop of its own and return only once the dialog
        // is closed.
        modal.show();
        QTRY_VERIFY(QApplication::activeModalWidget());
        s.w->updates()->updateTick();
        QCOMPARE(s.w->updates()->countdown(), 3);
    }
    // The dialog has to be gone first, or the count of 3 below could be its doing and not that of
    // the recording.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    s.record();
    s.w->updates()->updateTick();
    QCOMPARE(s.w->updates()->countdown(), 3);
    s.w->recordings()->stopRecording();
    // Passes the whole quiet time at once, so the very next tick counts again: 3 to 2, then to 1.
    s.clock->advance(UpdatesArea::kCalmAfterBusyMs);
    s.w->updates()->updateTick();
    s.w->updates()->updateTick();
    QCOMPARE(s.w->updates()->countdown(), 1);
    QCOMPARE(s.w->updates()->bannerText(),
             QStringLiteral("Updating to version 0.2.0 in 1 s. The program will restart."));
    // At 0 the installer is asked for; there is none, so the update waits for the version key.
    s.w->updates()->updateTick();
    QVERIFY(!s.w->updates()->installStarted());
    // A version left in this setting would be reported as a failed installation at the next start.
    QCOMPARE(s.db.setting(QStringLiteral("update/installing")).toString(), QString());
    QVERIFY(!s.w->updates()->banner()->isVisibleTo(s.w.get()));
    s.w->updates()->checkForUpdates(); // the version key: offered again with a fresh count
    QCOMPARE(s.w->updates()->countdown(), 3);
    QVERIFY(s.w->updates()->banner()->isVisibleTo(s.w.get()));
}

void TestUpdateBanner::installFailureReasons_data()
{
    // A reason is the text of a log line after its first two words, the date and time, trimmed at
    // the end. A log without a matching line gives an empty reason.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("reason");
    QTest::newRow("aborted") << QStringList{"2026-01-01 10:00:00 Started", "2026-01-01 10:00:02 Aborted by the user "}
                             << "Aborted by the user";
    // This word counts in capitals too, unlike those of the next row.
    QTest::newRow("unable in any case") << QStringList{"2026-01-01 10:00:00 UNABLE to replace the file"}
                                        << "UNABLE to replace the file";
    // Neither word counts when written wholly in capitals, so no reason is found.
    QTest::newRow("upper case only") << QStringList{"2026-01-01 10:00:00 ERROR", "2026-01-01 10:00:01 FAILED"} << "";
    // The last matching line wins, not the last line: "done" is passed over. The leading "d t"
    // shows that the two words are cut off without being read as a date.
    QTest::newRow("last wins") << QStringList{"d t Copy failed", "d t An error here", "d t done"} << "An error here";
    QTest::newRow("no log") << QStringList{} << "";
}

// The function works on the lines alone, so no Studio is needed.
void TestUpdateBanner::installFailureReasons()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, reason);
    QCOMPARE(UpdatesArea::installFailureReason(lines), reason);
}

void TestUpdateBanner::lastInstallationOutcome()
{
    {
        Studio s(QStringLiteral("0.1.190"),
                 QStringLiteral("2026-01-01 10:00:00 Start\n\n2026-01-01 10:00:05 Setup "
                                "failed: file in use\n"));
        QCOMPARE(s.w->updates()->bannerText(),
                 QStringLiteral("Update 0.1.190 could not be installed, so this is still version 0.1.200. It will be "
                                "offered again; if it keeps failing, close JORV Editor and other JORV windows and "
                                "press the version key.\nSetup failed: file in use"));
        // Cleared once reported, so the next start does not tell the same outcome again.
        QCOMPARE(s.db.setting(QStringLiteral("update/installing")).toString(), QString());
        // Lets the event loop run, so that a timer set to hide the banner soon would have its
        // chance.
        QTest::qWait(50);
        QVERIFY(s.w->updates()->banner()->isVisibleTo(s.w.get())); // no timer takes it away
        s.button("OK")->click();
        QVERIFY(!s.w->updates()->banner()->isVisibleTo(s.w.get()));
    }
    // The stored version is the running one, so the notes kept in update/notes are shown in place
    // of a reason.
    Studio s(QStringLiteral("0.1.200"));
    QCOMPARE(s.w->updates()->bannerText(), QStringLiteral("Updated to version 0.1.200.\nFaster titles."));
}

// A close() that returns false has kept the window open. The three blocks cover a recording, a
// ready update, and both at once without anybody there to ask.
void TestUpdateBanner::closeQuestions()
{
    {
        Studio s;
        s.record();
        s.closeAnswer = QMessageBox::No;
        QVERIFY(!s.w->close());
        QCOMPARE(s.asked, QStringList{"End the broadcast?"});
        QVERIFY(s.w->recordings()->recording());
        // The refused close left the recording running, so it is ended before the Studio goes.
        s.w->recordings()->stopRecording();
    }
    {
        Studio s;
        s.ready();
        s.button("Later")->click(); // Later does not spare the question
        s.closeAnswer = QMessageBox::Cancel;
        QVERIFY(!s.w->close());
        QCOMPARE(s.asked, QStringList{"Install the update?"});
        // No closes without installing, while Cancel above kept the window open. Both come from
        // the same question, asked again at the second close.
        s.closeAnswer = QMessageBox::No;
        QVERIFY(s.w->close());
        QCOMPARE(s.db.setting(QStringLiteral("update/installing")).toString(), QString());
    }
    {
        // Unattended: no question is shown, the broadcast ends and nothing installs.
        Studio s;
        // Takes away the callback of the constructor, so no prepared answer can hide a question
        // that should not be asked.
        s.w->shutdown()->setCloseAnswers({});
        s.w->restartArea()->setUnattended(true);
        // An update is ready and a recording runs, so attended this close would have a reason for
        // either question.
        s.ready();
        s.record();
        QVERIFY(s.w->close());
        QVERIFY(!s.w->updates()->installStarted());
    }
}

// The notes are offered once the window is on screen and only if whatsNew/seen is older than the
// running version, 0.1.200.
void TestUpdateBanner::whatsNewOncePerVersion()
{
    {
        Studio s;
        s.db.setSetting(QStringLiteral("whatsNew/seen"), QStringLiteral("0.1.200"));
        s.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.w.get()));
        s.w->updates()->showWhatsNew(true);
        // The version seen is the running one, so the notes window is not even made.
        QVERIFY(!s.w->updates()->whatsNewWindow());
    }
    Studio s;
    s.db.setSetting(QStringLiteral("whatsNew/seen"), QStringLiteral("0.1.100"));
    s.w->updates()->showWhatsNew(true); // not shown yet: it waits for the window
    QVERIFY(!s.w->updates()->whatsNewWindow());
    s.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.w.get()));
    s.w->updates()->showWhatsNew(true);
    QVERIFY(s.w->updates()->whatsNewWindow());
    if (!s.w->updates()->whatsNewWindow()->isVisible()) { // no notes after 0.1.100: seen at once
        QCOMPARE(s.db.setting(QStringLiteral("whatsNew/seen")).toString(), QStringLiteral("0.1.200"));
        return;
    }
    QCOMPARE(s.w->updates()->whatsNewWindow()->windowModality(), Qt::WindowModal);
    // Closing the notes in whatever way reject() stands for marks the running version as seen. The
    // window object is kept and loses its modality, ready for opening by hand.
    s.w->updates()->whatsNewWindow()->reject();
    QCOMPARE(s.db.setting(QStringLiteral("whatsNew/seen")).toString(), QStringLiteral("0.1.200"));
    QCOMPARE(s.w->updates()->whatsNewWindow()->windowModality(), Qt::NonModal);
    // By hand (the help window's key) it shows every note, not modal.
    s.w->updates()->whatsNewWindow()->hide();
    // whatsNew/seen is already 0.1.200 here, and the request by hand still opens the notes.
    emit s.w->findChild<HelpWindow *>()->whatsNewRequested();
    QVERIFY(s.w->updates()->whatsNewWindow()->isVisible());
    QCOMPARE(s.w->updates()->whatsNewWindow()->windowModality(), Qt::NonModal);
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestUpdateBanner)
#include "tst_updatebanner.moc"
