// A painting thread whose owner still stands when the process ends through
// exit(), as Qt's X11 platform ends it when the display goes: the thread is
// stopped and waited first, and the program ends with the code exit gave.
#include "common/stopatexit.h"

#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kChild[] = "--paint-until-exit";
constexpr int kExitCode = 3;

// Paints until told to stop, then notes that it did in `marker`.
class Painter : public QThread
{
public:
    explicit Painter(const QString &marker)
        : m_marker(marker)
    {
    }
    ~Painter() override { stop(); }
    QSemaphore painting;

    void stop()
    {
        m_running = false;
        wait();
    }

protected:
    void run() override
    {
        QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
        bool first = true;
        while (m_running) {
            QPainter p(&image);
            p.fillRect(image.rect(), QBrush(Qt::red, Qt::Dense4Pattern));
            p.drawEllipse(image.rect());
            p.end();
            if (std::exchange(first, false))
                painting.release();
        }
        QFile f(m_marker);
        if (f.open(QIODevice::WriteOnly))
            f.write("stopped");
    }

private:
    QString m_marker;
    std::atomic<bool> m_running{true};
};

// The child: the painter's owner is left standing when exit() comes; an
// owner gone before then is not stopped again.
int paintUntilExit(const char *marker)
{
    const QString path = QString::fromLocal8Bit(marker);
    {
        StopAtExit gone([path] {
            QFile f(path + QStringLiteral(".gone"));
            if (f.open(QIODevice::WriteOnly))
                f.write("stopped after its owner went");
        });
    }
    auto *painter = new Painter(path);
    new StopAtExit([painter] { painter->stop(); });
    painter->start();
    painter->painting.acquire();
    std::exit(kExitCode);
}

} // namespace

class TestStopAtExit : public QObject
{
    Q_OBJECT
private slots:
    void exitStopsAStandingThread();
};

void TestStopAtExit::exitStopsAStandingThread()
{
    testsupport::TempDataDir dir;
    const QString marker = dir.filePath("marker");
    for (int run = 1; run <= 5; ++run) {
        QFile::remove(marker);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kChild, marker});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("run %1 crashed").arg(run)));
        QCOMPARE(child.exitCode(), kExitCode);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("stopped"));
        QVERIFY(!QFile::exists(marker + ".gone"));
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChild) == 0)
        return paintUntilExit(argv[2]);
    QCoreApplication app(argc, argv);
    TestStopAtExit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_stopatexit.moc"
