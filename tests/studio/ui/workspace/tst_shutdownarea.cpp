// Closing on its own: stub steps that write themselves into the observer's
// log, an engine that never starts and encoders that never went live.
#include "studio/ui/workspace/shutdownarea.h"

#include "studio/engine/streamencoder.h"
#include "studio/sources/capturehub.h"
#include "tests/support/studioareaservices.h"

#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

// Checks the order in which ShutdownArea takes the studio down and the conditions under which it
// lets a close go on. Stub fills the Host with callbacks that read its flags or append a name to
// its log, and the area's observer appends to that same log, so one list comparison covers host
// calls and the area's own notes together. The flags are read at call time: a test builds a Stub,
// sets them, then asks the area.
MixSource silence()
{
    MixSource s;
    s.open = [] { return 1; };
    s.read = [](int, float *out, int frames) { std::fill(out, out + 2 * frames, 0.0f); };
    return s;
}

// The area holds pointers to the services, the hub and the main encoder, and its callbacks capture
// this. It is declared last so that it is destroyed first, while all of those still exist.
struct Stub
{
    testsupport::StudioAreaServices services;
    CaptureHub hub{nullptr};
    StreamEncoder mainEncoder{silence()};
    StreamEncoder extra{silence()};
    QStringList log;
    QStringList asked;
    bool live = false;
    bool recording = false;
    bool installKept = true; // the update question lets the close go on
    int offers = 0;
    int closeAnswer = QMessageBox::Yes;
    std::unique_ptr<ShutdownArea> area;

    Stub()
    {
        // The object name comes back in the log as "stop encoder extra", which tells this
        // encoder's stop from the main one's.
        extra.setObjectName(QStringLiteral("extra"));
        ShutdownArea::Host host;
        // The inner lambda keeps only the pointer to the name, which is enough because the names
        // passed are string literals.
        auto step = [this](const char *name) { return [this, name] { log << QString::fromLatin1(name); }; };
        host.live = [this] { return live; };
        // Derived from the same flag as live, so the two answers cannot contradict each other.
        host.airIdle = [this] { return !live; };
        host.recording = [this] { return recording; };
        host.isoRecording = [] { return false; };
        host.outputWindowRecording = [] { return false; };
        host.unattended = [] { return false; };
        host.offerInstallOnClose = [this](const UpdatesArea::CloseAnswer &) {
            ++offers;
            return installKept;
        };
        host.workspaceWindow = [] { return nullptr; };
        host.saveStores = step("save");
        host.closeExtraScreens = step("close screens");
        host.releaseWorkspace = step("release workspace");
        host.flushSourceEdits = step("flush edits");
        host.closeStudio3D = step("close 3D");
        host.waitForSample = [this] {
            log << QStringLiteral("wait sample");
            return true;
        };
        host.shutdownRecordings = step("recordings");
        host.extraEncoders = [this] { return QList<StreamEncoder *>{&extra}; };
        // The output encoders report through the note they are given instead of through step();
        // the text still has to reach the log, between the extra encoder and the sender.
        host.stopOutputEncoders = [](const std::function<void(const QString &)> &note) {
            note(QStringLiteral("stop encoder screen"));
        };
        host.deleteSceneSender = step("delete sender");
        host.closeScreen = step("close screen");
        host.releaseScreens = step("release screens");
        area = std::make_unique<ShutdownArea>(ShutdownArea::Services{&services.window, &services.db, &services.engine,
                                                                     &mainEncoder, &hub},
                                              std::move(host));
        area->setShutdownObserver([this](const QString &step) { log << step; });
        // Answers in place of a message box and keeps the title, so a test can tell whether a
        // question was asked at all.
        area->setCloseAnswers([this](const QString &title, const QString &) {
            asked << title;
            return closeAnswer;
        });
    }
};

} // namespace

class TestShutdownArea : public QObject
{
    Q_OBJECT
private slots:
    void stepsInTheirOrder();
    void closeQuestions_data();
    void closeQuestions();
};

void TestShutdownArea::stepsInTheirOrder()
{
    Stub s;
    s.area->shutDown();
    // Host steps and observer notes alternate here: "delete sender" is the host's call, "scene
    // sender deleted" the note after it. "save" and "close screens" are absent because shutDown()
    // alone does not run them.
    QCOMPARE(s.log,
             (QStringList{"release workspace", "flush edits", "close 3D", "wait sample", "resource sample waited",
                          "recordings", "stop encoder mainEncoder", "stop encoder extra", "stop encoder screen",
                          "delete sender", "scene sender deleted", "engine shut down", "close screen", "inputs closed",
                          "release screens"}));
    QCOMPARE(s.mainEncoder.state(), StreamEncoder::Idle);
}

void TestShutdownArea::closeQuestions_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("installKept");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("offers");
    QTest::newRow("idle") << false << false << int(QMessageBox::Yes) << true << true << 1;
    QTest::newRow("idle, the update question cancels")
        << false << false << int(QMessageBox::Yes) << false << false << 1;
    // While live or recording the broadcast question is asked and the update offer is not made,
    // hence 0 offers.
    QTest::newRow("live, ended") << true << false << int(QMessageBox::Yes) << true << true << 0;
    QTest::newRow("live, kept") << true << false << int(QMessageBox::No) << true << false << 0;
    QTest::newRow("recording, ended") << false << true << int(QMessageBox::Yes) << true << true << 0;
}

void TestShutdownArea::closeQuestions()
{
    QFETCH(bool, live);
    QFETCH(bool, recording);
    QFETCH(int, answer);
    QFETCH(bool, installKept);
    QFETCH(bool, closes);
    QFETCH(int, offers);
    Stub s;
    s.live = live;
    s.recording = recording;
    s.closeAnswer = answer;
    s.installKept = installKept;
    QCOMPARE(s.area->allowClose(), closes);
    // Asked a second time on purpose: the lists and the count below cover both calls, so a
    // repeated question, offer or save would fail the row.
    QCOMPARE(s.area->windowClosing(), closes);
    QCOMPARE(s.asked, live || recording ? QStringList{QStringLiteral("End the broadcast?")} : QStringList());
    QCOMPARE(s.offers, offers);
    // A close that goes on saves, then closes the extra screens.
    QCOMPARE(s.log, closes ? (QStringList{"save", "close screens"}) : QStringList());
}

QTEST_MAIN(TestShutdownArea)
#include "tst_shutdownarea.moc"
