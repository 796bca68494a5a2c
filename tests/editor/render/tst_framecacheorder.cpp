/*
 * Feeds shuffled lists to three sort functions that work in place and compares each result with a
 * fixed order. Two tests use plain values whose ties show which key decides next. The trim test
 * writes real files, because its order comes from their modification times.
 */
#include "editor/render/framecacheorder.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QTest>

#include <algorithm>

class TstFrameCacheOrder : public QObject
{
    Q_OBJECT
private slots:
    void eviction();
    void clipOrderIgnoresListing();
    void trimOldestFirst();
};

void TstFrameCacheOrder::eviction()
{
    // The number decides first, then the bytes: the three entries with 3 come out as "ab", "abc",
    // "b", a prefix before the longer key.
    QList<editor::EvictionEntry> e{{5, "z"}, {3, "abc"}, {3, "ab"}, {-1, "q"}, {3, "b"}};
    editor::sortForEviction(e);
    const QList<editor::EvictionEntry> want{{-1, "q"}, {3, "ab"}, {3, "abc"}, {3, "b"}, {5, "z"}};
    QCOMPARE(e, want);
    // Bytes must compare unsigned: as a signed char 0xff would be -1 and come before 0x01.
    QList<editor::EvictionEntry> bytes{{1, QByteArray("\xff", 1)}, {1, QByteArray("\x01", 1)}};
    editor::sortForEviction(bytes);
    QCOMPARE(bytes.first().second, QByteArray("\x01", 1));
}

void TstFrameCacheOrder::clipOrderIgnoresListing()
{
    QList<editor::ClipSignatureRecord> a{{7, 1, 100, "g"}, {3, 0, 50, "b"}, {9, 0, 50, "c"}, {1, 0, 200, "d"},
                                         {2, 1, 0, "f"}};
    QList<editor::ClipSignatureRecord> b = a;
    // Reversing and rotating by two gives c, b, g, f, d, so the tied b and c arrive swapped and
    // only the first field (3 before 9) can settle them.
    std::reverse(b.begin(), b.end());
    std::rotate(b.begin(), b.begin() + 2, b.end());
    editor::sortClipRecords(a);
    editor::sortClipRecords(b);
    QByteArray sa;
    QByteArray sb;
    for (int i = 0; i < a.size(); ++i) {
        sa += a.at(i).signature;
        sb += b.at(i).signature;
    }
    QCOMPARE(sa, QByteArray("bcdfg"));
    QCOMPARE(sb, sa);
}

void TstFrameCacheOrder::trimOldestFirst()
{
    testsupport::TempDataDir dir;
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    const QList<int> ages{30, 10, 50, 20, 40};
    QList<QFileInfo> files;
    for (int age : ages) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(age));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Flushed before the time is set, since a buffered write reaching the file later would
        // renew its modification time.
        f.flush();
        QVERIFY(f.setFileTime(base.addSecs(-age), QFileDevice::FileModificationTime));
        f.close();
        files.append(QFileInfo(path));
    }
    editor::sortForTrim(files);
    QStringList names;
    for (const QFileInfo &f : std::as_const(files))
        names.append(f.fileName());
    QCOMPARE(names, (QStringList{"f50", "f40", "f30", "f20", "f10"}));
}

QTEST_GUILESS_MAIN(TstFrameCacheOrder)
#include "tst_framecacheorder.moc"
