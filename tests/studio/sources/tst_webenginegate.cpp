// The web engine's gate: the engine's sandbox switch, a check program that
// refuses or crashes leaving web-page sources empty with the reason told
// (no page of this process starts the engine), and a held engine brought back.
#include "studio/sources/capturehub.h"
#include "studio/sources/webenginegate.h"
#include "studio/sources/webpageinput.h"

#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

QString writePage(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<html><body style='margin:0;background:#00ff00'></body></html>");
    return path;
}

} // namespace

class TestWebEngineGate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sandboxSwitch_data();
    void sandboxSwitch();
    void refusedCheck_data();
    void refusedCheck();
    void heldEngineComesBack();

private:
    testsupport::TempDataDir m_dir;
};

void TestWebEngineGate::init()
{
    WebEngineGate::instance().reset();
    installWebPageInputs();
}

void TestWebEngineGate::sandboxSwitch_data()
{
    QTest::addColumn<QByteArray>("disableSandbox");
    QTest::addColumn<QByteArray>("chromiumFlags");
    QTest::addColumn<bool>("off");
    QTest::newRow("nothing") << QByteArray() << QByteArray() << false;
    QTest::newRow("disabled") << QByteArray("1") << QByteArray() << true;
    QTest::newRow("zero") << QByteArray("0") << QByteArray() << false;
    QTest::newRow("flag") << QByteArray() << QByteArray("--no-sandbox") << true;
    QTest::newRow("among flags") << QByteArray() << QByteArray("--a --no-sandbox --b") << true;
    QTest::newRow("another flag") << QByteArray() << QByteArray("--no-sandboxes") << false;
}

void TestWebEngineGate::sandboxSwitch()
{
    QFETCH(QByteArray, disableSandbox);
    QFETCH(QByteArray, chromiumFlags);
    QFETCH(bool, off);
    QCOMPARE(WebEngineGate::sandboxSwitchedOff(disableSandbox, chromiumFlags), off);
}

void TestWebEngineGate::refusedCheck_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("why");
    QTest::newRow("refused") << QStringLiteral(
        "echo 'starting' >&2; echo '[7:7:0101/000000.000000:ERROR:zygote_host_impl_linux.cc(90)] Running as root "
        "without --no-sandbox is not supported. See https://crbug.com/638180.' >&2; exit 1")
                             << QStringLiteral("Running as root without --no-sandbox is not supported. See "
                                               "https://crbug.com/638180.");
    QTest::newRow("aborted") << QStringLiteral("kill -ABRT $$")
                             << QStringLiteral("the engine stopped before it loaded a page");
    QTest::newRow("silent success") << QStringLiteral("exit 0")
                                    << QStringLiteral("the engine stopped before it loaded a page");
    // 200 MB of output before its reason: only the end is kept, and read.
    QTest::newRow("endless output") << QStringLiteral(
        "head -c 200000000 /dev/zero | tr '\\0' 'a'; echo; echo '[7:7:0101/000000.000000:ERROR:gpu_init.cc(1)] No "
        "GPU here.' >&2; exit 1")
                                    << QStringLiteral("No GPU here.");
}

void TestWebEngineGate::refusedCheck()
{
    QFETCH(QString, script);
    QFETCH(QString, why);
    WebEngineGate &gate = WebEngineGate::instance();
    gate.setCheckProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    int started = 0;
    gate.setBeforeFirstStart([&started] { ++started; });
    const QString page = writePage(m_dir.filePath(QStringLiteral("refused.html")));
    CaptureHub hub(nullptr);
    QSignalSpy errors(&hub, &CaptureHub::captureError);
    const QString id = QStringLiteral("browser:") + page;
    const qint64 before = testsupport::residentKib();
    qint64 peak = before;
    hub.setWanted({id});
    QCOMPARE(gate.state(), WebEngineGate::State::Checking);
    QTRY_COMPARE_WITH_TIMEOUT((peak = std::max(peak, testsupport::residentKib()), errors.count()), 1, 20000);
    QVERIFY2(peak - before < 300 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peak - before)));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("The web page %1 cannot be shown: %2").arg(page, why));
    QCOMPARE(gate.state(), WebEngineGate::State::Failed);
    QCOMPARE(gate.error(), why);
    // Nothing of the engine was made in this process, and the source stays open, empty.
    auto *input = qobject_cast<WebPageInput *>(hub.browserInput(id));
    QVERIFY(input);
    QVERIFY(!input->view());
    QVERIFY(input->grabPicture().isNull());
    QCOMPARE(started, 0);
    QVERIFY(hub.openIds().contains(id));
    // A page opened later is told at once.
    const QString later = QStringLiteral("browserclear:") + page;
    hub.setWanted({id, later});
    QTRY_COMPARE(errors.count(), 2);
}

void TestWebEngineGate::heldEngineComesBack()
{
    WebEngineGate &gate = WebEngineGate::instance();
    int started = 0;
    gate.setBeforeFirstStart([&started] { ++started; });
    gate.hold(QStringLiteral("held back for the test"));
    const QString page = writePage(m_dir.filePath(QStringLiteral("held.html")));
    CaptureHub hub(nullptr);
    QSignalSpy errors(&hub, &CaptureHub::captureError);
    const QString id = QStringLiteral("browser:") + page;
    hub.setWanted({id});
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("The web page %1 cannot be shown: held back for the test").arg(page));
    QCOMPARE(started, 0);

    // Brought back (no check program: the engine is trusted), the page starts and draws.
    QSignalSpy released(&gate, &WebEngineGate::released);
    gate.release();
    QCOMPARE(released.count(), 1);
    gate.release(); // no longer held: nothing
    QCOMPARE(released.count(), 1);
    QCOMPARE(gate.state(), WebEngineGate::State::Ready);
    QCOMPARE(started, 1);
    auto *input = qobject_cast<WebPageInput *>(hub.browserInput(id));
    QVERIFY(input && input->view());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage p = hub.sourcePicture(id);
            const QColor c = p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
            return c.isValid() && c.red() < 8 && c.green() > 247 && c.blue() < 8;
        }(),
        20000);
    // A second page starts the engine without telling the guard again.
    hub.setWanted({id, QStringLiteral("browserclear:") + page});
    QCOMPARE(started, 1);
    QCOMPARE(errors.count(), 1);
}

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebEngineGate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webenginegate.moc"
