// The step of a long task's progress dialog, as the window's tasks run it:
// a click on the window that comes while the task runs never reaches the
// window (it could start the same task again inside this one), before the
// dialog shows as after, while a click on the dialog's Cancel stops the task.
#include "editor/ui/shell/progresscallbacks.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace editor;

namespace {

// A click as the window system hands it over: queued, seen when events are handled.
void queueClick(QWidget *target)
{
    QWindow *window = target->window()->windowHandle();
    const QPointF at = target->mapTo(target->window(), target->rect().center());
    const QPointF global = target->mapToGlobal(target->rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, at, global, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
            type);
}

} // namespace

class TestProgressCallbacks : public QObject
{
    Q_OBJECT
private slots:
    void clicksWhileATaskRuns_data();
    void clicksWhileATaskRuns();
};

void TestProgressCallbacks::clicksWhileATaskRuns_data()
{
    QTest::addColumn<bool>("shown");  // the dialog stands over the window
    QTest::addColumn<bool>("cancel"); // the click is on the dialog's Cancel
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("the window's key, before the dialog shows") << false << false << true;
    QTest::newRow("the window's key, under the dialog") << true << false << true;
    QTest::newRow("the dialog's Cancel") << true << true << false;
}

void TestProgressCallbacks::clicksWhileATaskRuns()
{
    QFETCH(bool, shown);
    QFETCH(bool, cancel);
    QWidget window;
    window.resize(400, 300);
    auto *key = new QPushButton(QStringLiteral("Measure"), &window);
    key->setGeometry(20, 20, 160, 40);
    int started = 0;
    connect(key, &QPushButton::clicked, [&started] { ++started; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QProgressDialog dialog(QStringLiteral("Working"), QStringLiteral("Cancel"), 0, 1000, &window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(shown ? 0 : 60000);
    QPushButton *stop = dialog.findChild<QPushButton *>();
    QVERIFY(stop);
    if (shown) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    queueClick(cancel ? static_cast<QWidget *>(stop) : key);
    bool goesOn = true;
    for (int value = 1; value <= 20; ++value)
        goesOn = progressGoesOn(&dialog, value) && goesOn;
    QCOMPARE(started, 0);
    QTEST(goesOn, "goesOn");
    QCOMPARE(dialog.isVisible(), shown);
}

QTEST_MAIN(TestProgressCallbacks)
#include "tst_progresscallbacks.moc"
