#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/webpageinput.h"

#include "studio/sources/sourcesound.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QJsonDocument>
#include <QUrl>
#include <QSignalSpy>
#include <QMutex>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

QString writePage(const QString &path, const QString &color)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("<html><body style='margin:0;background:%1'></body></html>").arg(color).toUtf8());
    return path;
}

// Asks for the picture as the engine does until its centre has the colour.
bool waitForColor(CaptureHub &hub, const QString &id, QColor color, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QImage p = hub.sourcePicture(id);
        if (!p.isNull()) {
            const QColor c = p.pixelColor(p.width() / 2, p.height() / 2);
            if (qAbs(c.red() - color.red()) < 8 && qAbs(c.green() - color.green()) < 8
                && qAbs(c.blue() - color.blue()) < 8)
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

class PageSoundPeak : public SourceSound
{
public:
    void feed(const QString &id, const float *s, int frames) override
    {
        QMutexLocker g(&lock);
        if (id != QLatin1String("pagesound"))
            return;
        for (int i = 0; i < frames * 2; ++i)
            peak = qMax(peak, std::fabs(s[i]));
    }
    void remove(const QString &) override {}
    float peakNow()
    {
        QMutexLocker g(&lock);
        return peak;
    }
    QMutex lock;
    float peak = 0;
};

} // namespace

class TestWebPageInput : public QObject
{
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void initTestCase() { installWebPageInputs(); }

    void drawsAndFollowsThePage()
    {
        testsupport::TempDataDir dir;
        const QString red = writePage(dir.filePath(QStringLiteral("red.html")), QStringLiteral("#ff0000"));
        const QString blue = writePage(dir.filePath(QStringLiteral("blue.html")), QStringLiteral("#0000ff"));
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(320, 180));
        hub.setBrowserFolder(dir.subdir(QStringLiteral("browser")));
        const QString id = QStringLiteral("browser:") + red;
        hub.setPageDemand({id}, {});
        hub.setWanted({id});
        QVERIFY(hub.browserInput(id));
        QVERIFY(waitForColor(hub, id, Qt::red));
        QCOMPARE(hub.sourcePicture(id).size(), QSize(320, 180));

        // The page changes: so does the picture.
        hub.pageCommand(id, blue);
        QVERIFY(waitForColor(hub, id, Qt::blue));
        QFile states(dir.filePath(QStringLiteral("browser/pages.json")));
        QVERIFY(states.open(QIODevice::ReadOnly));
        QVERIFY(!QJsonDocument::fromJson(states.readAll()).object().contains(id));

        // A script changes the page in place.
        auto *page = qobject_cast<WebPageInput *>(hub.browserInput(id));
        QVERIFY(page);
        page->view()->page()->runJavaScript(QStringLiteral("document.body.style.background='#00ff00'"));
        QVERIFY(waitForColor(hub, id, Qt::green));

        BrowserControlWindow window(&hub);
        window.openFor(id, QStringLiteral("Scores"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Control page: Scores"));
        QCOMPARE(window.sourceId(), id);
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QString error;
        QVERIFY2(window.runPageCommand(QStringLiteral("picture ") + shot, &error), qPrintable(error));
        QCOMPARE(QImage(shot).size(), QSize(320, 180));
        QVERIFY(!window.runPageCommand(QStringLiteral("picture relative.png"), &error));
        QVERIFY(!window.runPageCommand(QStringLiteral("fly away"), &error));
        QVERIFY(error.contains(QStringLiteral("fly")));

        hub.setWanted({});
        QVERIFY(!hub.browserInput(id));
        QVERIFY(!window.runPageCommand(QStringLiteral("back"), &error));
    }

    void windowsThePageOpens()
    {
        testsupport::TempDataDir dir;
        const QString other = writePage(dir.filePath(QStringLiteral("other.html")), QStringLiteral("#00ff00"));
        const QString opener = dir.filePath(QStringLiteral("opener.html"));
        QFile f(opener);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>Opener</title></head><body style='margin:0'>"
                               "<a href='%1' target='_blank' style='display:block;width:100%;height:100%'>x</a>"
                               "</body></html>").arg(QUrl::fromLocalFile(other).toString()).toUtf8());
        f.close();
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(320, 180));
        const QString id = QStringLiteral("browser:") + opener;
        hub.setPageDemand({id}, {});
        hub.setWanted({id});
        auto *page = qobject_cast<WebPageInput *>(hub.browserInput(id));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->view()->title(), QStringLiteral("Opener"), 15000);
        BrowserControlWindow window(&hub);
        window.openFor(id, QStringLiteral("Opener"));
        QString error;
        QVERIFY(!window.runPageCommand(QStringLiteral("popup state ") + dir.filePath(QStringLiteral("none.json")), &error));
        // Clicked again only after a pause: each click that lands opens one more window.
        QElapsedTimer sinceClick;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            if (!page->popups().isEmpty())
                return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 3000) {
                window.runPageCommand(QStringLiteral("click 100 90"));
                sinceClick.start();
            }
            return false;
        }(), 15000);
        const QString report = dir.filePath(QStringLiteral("windows.txt"));
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            window.runPageCommand(QStringLiteral("windows ") + report);
            QFile r(report);
            return r.open(QIODevice::ReadOnly) && r.readAll().contains("other.html");
        }(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(page->popups().last()->url().toString().endsWith(QStringLiteral("other.html")), 15000);
        const QString state = dir.filePath(QStringLiteral("popup.json"));
        QVERIFY2(window.runPageCommand(QStringLiteral("popup state ") + state, &error), qPrintable(error));
        QFile s(state);
        QVERIFY(s.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(s.readAll()).object().value(QStringLiteral("address")).toString().endsWith(
            QStringLiteral("other.html")));
        const QPointer<QWebEngineView> closing = page->popups().last();
        QVERIFY(window.runPageCommand(QStringLiteral("popup close")));
        QTRY_VERIFY(closing.isNull());
    }

    void pageSoundIsHeard()
    {
        if (qEnvironmentVariableIsEmpty("JORV_TEST_PULSE"))
            QSKIP("JORV_TEST_PULSE is not set: no sound server (run through scripts/test)");
        testsupport::TempDataDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.html"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body><script>const c = new AudioContext(); const o = c.createOscillator();"
                "const g = c.createGain(); g.gain.value = 0.5; o.connect(g); g.connect(c.destination);"
                "o.start();</script></body></html>");
        f.close();
        PageSoundPeak sound;
        CaptureHub hub(nullptr);
        hub.setSoundSink(&sound);
        const QString id = QStringLiteral("browser:") + path;
        hub.setPageDemand({id}, {});
        hub.setPageSoundSources({id});
        hub.setWanted({id});
        QTRY_VERIFY_WITH_TIMEOUT(sound.peakNow() > 0.2f, 15000);
        hub.setWanted({});
    }

    // A clear page is see-through where it draws nothing; a page that cannot
    // load gives no picture at all, told once, never the view's empty colour.
    void clearAndFailedPages()
    {
        testsupport::TempDataDir dir;
        const QString box = dir.filePath(QStringLiteral("box.html"));
        QFile f(box);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='margin:0'><div style='position:fixed;left:0;top:0;width:40px;height:40px;"
                "background:#00ff00'></div></body></html>");
        f.close();
        quint16 closed = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closed = probe.serverPort();
        }
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(320, 180));
        QSignalSpy errors(&hub, &CaptureHub::captureError);
        const QString clear = QStringLiteral("browserclear:") + box;
        const QString failing = QStringLiteral("browser:http://127.0.0.1:%1/none.html").arg(closed);
        hub.setPageDemand({clear, failing}, {});
        hub.setWanted({clear, failing});
        QTRY_VERIFY_WITH_TIMEOUT(!hub.sourcePicture(clear).isNull()
                                     && hub.sourcePicture(clear).pixelColor(20, 20) == QColor(0, 255, 0),
                                 20000);
        QCOMPARE(hub.sourcePicture(clear).pixelColor(200, 120).alpha(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0, 20000);
        QTest::qWait(1500);
        QVERIFY(hub.sourcePicture(failing).isNull());
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().contains(QStringLiteral("did not load")),
                 qPrintable(errors.first().first().toString()));
        hub.setWanted({});
    }

    // A page whose document is in but one of whose requests never ends is shown.
    void pageThatKeepsLoadingIsShown()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> hanging;
        connect(&server, &QTcpServer::newConnection, &server, [&server, &hanging] {
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [s, &hanging] {
                    const QByteArray request = s->readAll();
                    if (!request.startsWith("GET / ")) {
                        hanging.append(s); // answered never
                        return;
                    }
                    const QByteArray body = "<html><body style='margin:0;background:#00ff00'>"
                                            "<img src='/never.png'></body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
        });
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(160, 90));
        const QString id = QStringLiteral("browser:http://127.0.0.1:%1/").arg(server.serverPort());
        hub.setPageDemand({id}, {});
        hub.setWanted({id});
        QVERIFY(waitForColor(hub, id, Qt::green, 30000));
        QVERIFY(!hanging.isEmpty()); // the picture came while the page was still loading
        hub.setWanted({});
    }

    void storedPageStateIsUsed()
    {
        testsupport::TempDataDir dir;
        const QString red = writePage(dir.filePath(QStringLiteral("red.html")), QStringLiteral("#ff0000"));
        const QString blue = writePage(dir.filePath(QStringLiteral("blue.html")), QStringLiteral("#0000ff"));
        const QString id = QStringLiteral("browser:") + red;
        const QString folder = dir.subdir(QStringLiteral("browser"));
        QFile f(QDir(folder).filePath(QStringLiteral("pages.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QJsonObject state;
        state.insert(QStringLiteral("address"), QUrl::fromLocalFile(blue).toString());
        QJsonObject all;
        all.insert(id, state);
        f.write(QJsonDocument(all).toJson());
        f.close();
        CaptureHub hub(nullptr);
        hub.setCanvasSize(QSize(160, 90));
        hub.setBrowserFolder(folder);
        hub.setWanted({id});
        QVERIFY(waitForColor(hub, id, Qt::blue)); // where the page was left, not where it began
    }
};

QTEST_MAIN(TestWebPageInput)
#include "tst_webpageinput.moc"
