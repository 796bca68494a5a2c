// The window pictures' job runs at the program's share, not at the raised
// frame thread's that starts it.
#include "platform/threadpriority.h"
#include "studio/engine/compositor.h"
#include "studio/engine/windowstage.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

class TestWindowStage : public QObject
{
    Q_OBJECT
private slots:
    void jobRunsFromTheProgramsNice_data();
    void jobRunsFromTheProgramsNice();
};

void TestWindowStage::jobRunsFromTheProgramsNice_data()
{
    QTest::addColumn<int>("starterOffset"); // the starting thread's nice value against the program's
    QTest::newRow("started at the program's") << 0;
    QTest::newRow("started by a raised thread") << -10;
}

void TestWindowStage::jobRunsFromTheProgramsNice()
{
    QFETCH(int, starterOffset);
    const int program = platform::programNice();
    Compositor preview(nullptr);
    std::atomic<bool> previewBusy{false};
    WindowStage::BusyFlags thumbnailBusy{};
    // Nice values run from -20 to 19, so -100 cannot pass for a measured one if the preview
    // handoff is never called.
    std::atomic<int> jobNice{-100};
    WindowStage::Handoff handoff;
    handoff.preview = [&](const QImage &) { jobNice = platform::currentThreadNice(); };
    handoff.thumbnail = [](int, const QImage &) {};
    handoff.grid = [](int, const QImage &) {};
    bool started = false;
    int starterAfter = -100;
    {
        WindowStage stage(nullptr, preview, previewBusy, thumbnailBusy, handoff);
        std::thread starter([&] {
            // Without the right to go below its own nice value the process fails here on the
            // raised row; no job is started and the flag stays false, which the main thread turns
            // into a skip.
            if (!platform::setCurrentThreadNice(program + starterOffset))
                return;
            started = true;
            stage.startJob(0);
            stage.waitForJobs();
            starterAfter = platform::currentThreadNice();
        });
        // The join orders the thread's writes before the reads below, so the flag and the
        // starter's value need no atomics.
        starter.join();
    }
    if (!started)
        QSKIP("this process may not raise a thread's priority");
    // Nice values end at 19, so the expected sum is capped there. The starter's offset takes no
    // part in it.
    QCOMPARE(jobNice.load(), std::min(19, program + WindowStage::kJobNiceSteps));
    QCOMPARE(starterAfter, program + starterOffset);
    QCOMPARE(platform::currentThreadNice(), program);
}

QTEST_MAIN(TestWindowStage)
#include "tst_windowstage.moc"
