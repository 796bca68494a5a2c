// An NDI® viewer where no NDI runtime can be found: the runtime's reason is
// its message, at once and when it looks again, and Watch still waits.
#include "studio/sources/ndi.h"
#include "studio/workspace/pictureview.h"
#include "studio/workspace/receivercontent.h"

#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QTest>

class TestNdiViewerNoRuntime : public QObject
{
    Q_OBJECT
private slots:
    void reasonShown();

private:
    testsupport::TempDataDir m_dir;
};

void TestNdiViewerNoRuntime::reasonShown()
{
    for (const char *var : {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5", "NDI_RUNTIME_DIR_V4"})
        qputenv(var, m_dir.path().toLocal8Bit()); // an empty folder
    QString reason;
    QVERIFY(!ndiAvailable(&reason));
    QVERIFY(!reason.isEmpty());
    ReceiverContent c(9, {}, nullptr);
    QCOMPARE(c.view()->message, reason);
    c.findNdi();
    QCOMPARE(c.view()->message, reason);
    c.sourceBox()->setCurrentText("Camera 1");
    c.setActive(true);
    c.watch();
    QVERIFY(c.isReceiving());
    QTRY_COMPARE_WITH_TIMEOUT(c.view()->message, QStringLiteral("No signal yet. Waiting..."), 5000);
    c.release();
}

QTEST_MAIN(TestNdiViewerNoRuntime)
#include "tst_ndiviewernoruntime.moc"
