/*
 * Checks a guard that closes modal windows left open too long, reports them on stderr and turns a
 * passing exit code into a failing one. The tests shorten its limit to 150 ms and block in exec(),
 * so the guard must act from inside the dialog's own event loop. Dialogs answered in time and
 * windows that are not modal must go unreported.
 */
#include "editor/selftest/modalguard.h"
#include "tests/support/streamcapture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

class TstModalGuard : public QObject
{
    Q_OBJECT
private slots:
    void aRunWaitsTenSeconds();
    void aMissedDialogIsRejected_data();
    void aMissedDialogIsRejected();
    void anAnsweredDialogIsNotReported();
    void aWindowThatIsNotModalIsLeftOpen();
    void theVerdictFailsAPassingRun_data();
    void theVerdictFailsAPassingRun();
};

namespace {

constexpr int kShortMs = 150;

// What a single shot meant to answer the next modal window does when it
// fires before that window opens: nothing.
void missTheWindow()
{
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    // The zero timer fires during this wait, while no modal window is open, so its answer is spent
    // before the dialog appears.
    QTest::qWait(20);
}

} // namespace

void TstModalGuard::aRunWaitsTenSeconds()
{
    QCOMPARE(editor::ModalGuard::kTimeoutMs, 10000);
}

void TstModalGuard::aMissedDialogIsRejected_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("dialog") << false;
    QTest::newRow("message box") << true;
}

void TstModalGuard::aMissedDialogIsRejected()
{
    QFETCH(bool, messageBox);
    editor::ModalGuard guard(kShortMs);
    QSignalSpy closed(&guard, &editor::ModalGuard::windowClosed);
    missTheWindow();
    std::unique_ptr<QDialog> dialog;
    if (messageBox)
        dialog = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Save changes?"),
                                               QStringLiteral("Keep them?"), QMessageBox::Yes | QMessageBox::No);
    else
        dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Save changes?"));
    testsupport::StreamCapture err(stderr);
    QElapsedTimer clock;
    clock.start();
    // Nothing else answers the dialog, so exec() returns only once the guard closes it.
    const int result = dialog->exec();
    const qint64 waited = clock.elapsed();
    const QString said = QString::fromUtf8(err.take());
    // Rejected: neither accepted nor any of the box's answers.
    QCOMPARE(result, int(QDialog::Rejected));
    // The lower bound shows that the guard did not close early; the 5 s on top leave room for a
    // slow machine.
    QVERIFY2(waited >= kShortMs && waited < kShortMs + 5000, qPrintable(QString::number(waited)));
    QCOMPARE(guard.closed(), QStringList{QStringLiteral("Save changes?")});
    QCOMPARE(closed.count(), 1);
    // 0.15 s is kShortMs, 150 ms, written in seconds.
    QVERIFY2(said.contains(QStringLiteral("\"Save changes?\" was still open after 0.15 s and was closed")),
             qPrintable(said));
}

void TstModalGuard::anAnsweredDialogIsNotReported()
{
    editor::ModalGuard guard(kShortMs);
    QDialog dialog;
    QTimer::singleShot(20, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // The dialog was answered after about 20 ms. Waiting past the full limit gives a late report
    // the chance to show up.
    QTest::qWait(kShortMs + 100);
    QVERIFY(guard.closed().isEmpty());
}

void TstModalGuard::aWindowThatIsNotModalIsLeftOpen()
{
    editor::ModalGuard guard(kShortMs);
    QDialog dialog;
    dialog.show();
    QTest::qWait(kShortMs + 100);
    QVERIFY(dialog.isVisible());
    QVERIFY(guard.closed().isEmpty());
}

void TstModalGuard::theVerdictFailsAPassingRun_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("verdict");
    QTest::newRow("clean pass") << false << 0 << 0;
    QTest::newRow("clean failure") << false << 4 << 4;
    // A window left open changes only a code of 0, which becomes 1; a failure such as 2 keeps its
    // own number.
    QTest::newRow("pass with a window left") << true << 0 << 1;
    QTest::newRow("failure with a window left") << true << 2 << 2;
}

void TstModalGuard::theVerdictFailsAPassingRun()
{
    QFETCH(bool, leftOpen);
    QFETCH(int, code);
    QFETCH(int, verdict);
    editor::ModalGuard guard(kShortMs);
    if (leftOpen) {
        // Catches the guard's message so that it stays out of this test's own output.
        testsupport::StreamCapture err(stderr);
        QDialog dialog;
        dialog.exec();
    }
    QCOMPARE(guard.exitCode(code), verdict);
}

QTEST_MAIN(TstModalGuard)
#include "tst_modalguard.moc"
