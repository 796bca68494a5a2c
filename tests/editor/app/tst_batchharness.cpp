// The line functions every batch mode prints through.
#include "editor/app/batchmodes.h"

#include <QTest>

#include <cstdio>
#include <unistd.h>

class TstBatchHarness : public QObject
{
    Q_OBJECT
private slots:
    void checkLines_data();
    void checkLines();
};

namespace {

// What the calls wrote to standard output, read back through a pipe.
template <typename F>
QByteArray captureStdout(F write)
{
    std::fflush(stdout);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const int saved = dup(STDOUT_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[1]);
    write();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, int(n));
    close(pipeEnds[0]);
    return out;
}

} // namespace

void TstBatchHarness::checkLines_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("failures");
    QTest::newRow("empty ok") << true << QString() << QByteArray("ok   \n") << 0;
    QTest::newRow("empty fail") << false << QString() << QByteArray("FAIL \n") << 1;
    QTest::newRow("outside ascii") << true << QStringLiteral("1920 \u00d7 1080 \u2192 960")
                                   << QByteArray("ok   1920 \xc3\x97 1080 \xe2\x86\x92 960\n") << 0;
}

void TstBatchHarness::checkLines()
{
    QFETCH(bool, ok);
    QFETCH(QString, label);
    QFETCH(QByteArray, line);
    QFETCH(int, failures);
    int count = 0;
    const QByteArray out = captureStdout([&] { editor::checkLine(count, ok, label); });
    QCOMPARE(out, line);
    QCOMPARE(count, failures);
}

QTEST_GUILESS_MAIN(TstBatchHarness)
#include "tst_batchharness.moc"
