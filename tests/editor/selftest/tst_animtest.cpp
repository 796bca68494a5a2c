/*
 * Runs the animation self-test inside this process, first on a nested folder that does not exist
 * yet and then on one that already holds files. Each pass captures standard output and takes it
 * apart by line, checking the count, the order and the summary, and then reads back the picture
 * that the run saved.
 */
#include "editor/selftest/animtest.h"
#include "tests/support/streamcapture.h"

#include <QtTest>

class TstAnimTest : public QObject
{
    Q_OBJECT
private slots:
    void everyCheckHolds();
};

void TstAnimTest::everyCheckHolds()
{
    QTemporaryDir dir;
    // An older square is overwritten, a foreign file stays.
    QFile old(dir.filePath(QStringLiteral("square.png")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // These bytes are no image, and an unreadable picture loads as a null QImage of size 0 x 0, so
    // the size check below holds only if the run replaced the file.
    old.write("not a picture");
    old.close();
    QFile foreign(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();

    const QString folder = dir.filePath(QStringLiteral("made/here"));
    for (const QString &where : {folder, dir.path()}) {
        testsupport::StreamCapture out(stdout);
        const int code = editor::animTest(where);
        const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Fifteen passed checks, the grey line and the summary make 17.
        QCOMPARE(lines.size(), 17);
        int ok = 0;
        for (const QString &line : lines)
            ok += line.startsWith(QLatin1String("ok   "));
        QCOMPARE(ok, 15);
        // The grey line stands between the saving check and the blur check.
        QVERIFY(lines[12].startsWith(QLatin1String("ok   handles, loops")));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^     grey pixels across the middle: (\\d+) sharp, (\\d+) blurred$"))
                .match(lines[13]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[13]));
        QVERIFY(m.captured(2).toInt() > m.captured(1).toInt() + 10);
        QCOMPARE(lines.last(), QStringLiteral("animation: all ok"));
        QCOMPARE(code, 0);
        QCOMPARE(QImage(QDir(where).filePath(QStringLiteral("square.png"))).size(), QSize(200, 200));
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
}

QTEST_MAIN(TstAnimTest)
#include "tst_animtest.moc"
