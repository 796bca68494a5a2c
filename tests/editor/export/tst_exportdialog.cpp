// "Send to Tremola": the film and its sidecar reach the inbox only whole.
#include "editor/export/exportdialog.h"
#include "studio/app/editorlink.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace editor;

// Sends films from the export dialog into a private inbox folder and checks what stands there
// afterwards: a film with its sidecar after success, nothing after a refusal or a stop. One
// 50-frame clip and one project, made once, serve all cases, while init() names a new inbox in the
// environment before each case, ahead of any dialog. A send runs on after send() returns, so the
// cases wait on a spy of ExportDialog::finished before they look at the folder.
class TestExportDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sendsAWholeFilm();
    void studioSeesTheFilmOnceWhole();
    void blankTitleIsRefused();
    void stopLeavesNothing();

private:
    QStringList inboxFiles() const { return QDir(m_inbox).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    QString m_inbox;
    Project m_project;
};

void TestExportDialog::initTestCase()
{
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 50;
    spec.withTone = true;
    QVERIFY(testsupport::makeVideo(m_dir.filePath("clip.mkv"), spec));
    m_project = testsupport::filmProject(m_dir.filePath("clip.mkv"), QSize(160, 90), 50, true);
}

void TestExportDialog::init()
{
    static int n = 0;
    // The counter gives inbox1, inbox2 and so on, so files from one case cannot count in the next.
    // Only the name is made here, not the folder.
    m_inbox = m_dir.filePath(QStringLiteral("inbox%1").arg(++n));
    qputenv("JORV_STUDIO_INBOX", m_inbox.toUtf8());
}

void TestExportDialog::sendsAWholeFilm()
{
    ExportDialog d(m_project, QStringLiteral("Evening news"));
    QSignalSpy finished(&d, &ExportDialog::finished);
    QVERIFY(d.send());
    QVERIFY(!d.sendButton()->isEnabled());
    QVERIFY(d.stopButton()->isEnabled());
    // A second send() during a running one is refused by its return value, not queued.
    QVERIFY(!d.send());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    QCOMPARE(d.statusLabel()->text(), QStringLiteral("Sent to JORV Tremola: Evening news.mp4"));
    QCOMPARE(inboxFiles(), QStringList({"Evening news.json", "Evening news.mp4"}));
    QVERIFY(d.sendButton()->isEnabled());
    // The same title again is a second film, never a replacement.
    QVERIFY(d.send());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
    // Each film is two files, so two sends make 2 + 2 = 4; a replacement would leave 2.
    QCOMPARE(inboxFiles().size(), 4);
}

// The studio's own link, looking at the inbox at every step of the send,
// finds nothing until the film is whole and then announces it once.
void TestExportDialog::studioSeesTheFilmOnceWhole()
{
    EditorLink link(nullptr);
    link.attach(m_inbox);
    QSignalSpy arrived(&link, &EditorLink::montageArrived);
    ExportDialog d(m_project, QStringLiteral("Late show"));
    QSignalSpy finished(&d, &ExportDialog::finished);
    int looks = 0;
    // Atomic because the export's thread and this thread both add to it.
    std::atomic<int> early{0};
    Exporter *exporter = d.findChild<Exporter *>();
    // Until it is whole the film keeps its ".part" name: seen at each step
    // itself, in the export's thread, however late a busy machine runs the
    // link's look.
    connect(
        exporter, &Exporter::progress, &link,
        [&] { early += int(QFileInfo::exists(QDir(m_inbox).filePath("Late show.mp4"))); }, Qt::DirectConnection);
    // With no connection type given, this look runs in the link's thread, from the event loop that
    // the wait below keeps turning. Any arrival already seen at a look makes the sum nonzero.
    connect(exporter, &Exporter::progress, &link, [&] {
        link.scan();
        ++looks;
        early += int(arrived.size());
    });
    QVERIFY(d.send());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    // Without at least one look, the zero below would prove nothing.
    QVERIFY(looks > 0);
    QCOMPARE(early.load(), 0);
    link.scan();
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
    QCOMPARE(arrived.first().at(0).toString(), QStringLiteral("Late show"));
    QCOMPARE(arrived.first().at(1).toString(), QFileInfo(QDir(m_inbox).filePath("Late show.mp4")).canonicalFilePath());
    // A repeated scan and a short wait give a second announcement the time to show up.
    link.scan();
    QTest::qWait(200);
    QCOMPARE(arrived.size(), 1);
}

void TestExportDialog::blankTitleIsRefused()
{
    // A title of blanks alone counts as no title.
    ExportDialog d(m_project, QStringLiteral("  "));
    QVERIFY(!d.send());
    QCOMPARE(d.statusLabel()->text(), QStringLiteral("Give the film a title."));
    QVERIFY(inboxFiles().isEmpty());
}

void TestExportDialog::stopLeavesNothing()
{
    ExportDialog d(m_project, QStringLiteral("Stopped"));
    QSignalSpy finished(&d, &ExportDialog::finished);
    QVERIFY(d.send());
    // The stop follows at once, before this thread's event loop has turned; finished must still
    // come once, with false and the reason.
    d.stop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Export was stopped."));
    QVERIFY(inboxFiles().isEmpty());
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
