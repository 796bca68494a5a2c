#include "editor/render/mediareader.h"
#include "editor/render/sharedpictures.h"
#include "editor/render/sourceframes.h"
#include "platform/threadpriority.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <sched.h>

#include <thread>

using namespace editor;

class TestSharedPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_film;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        testsupport::VideoSpec spec;
        spec.width = 160;
        spec.height = 96;
        spec.frames = 60;
        m_film = m_dir.filePath(QStringLiteral("film.mp4"));
        QVERIFY(testsupport::makeVideo(m_film, spec));
    }

    // Several threads drawing nearby frames in any order, at two places of
    // the film at once, its readers decoding on a few frame threads or on as
    // many as the settings allow: each picture is the one a reader of its
    // own gives.
    void sameAsAReaderOfItsOwn_data()
    {
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<bool>("onThreads");
        for (const bool threads : {false, true}) {
            const char *const how = threads ? "the settings' threads" : "a few threads";
            QTest::addRow("in order, %s", how) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << threads;
            QTest::addRow("workers apart, %s", how) << QList<int>{3, 0, 2, 1, 7, 4, 6, 5, 8} << threads;
            QTest::addRow("two places, %s", how) << QList<int>{30, 2, 31, 3, 32, 4, 33, 5} << threads;
            QTest::addRow("back and far, %s", how) << QList<int>{40, 41, 10, 11, 50, 12} << threads;
        }
    }

    void sameAsAReaderOfItsOwn()
    {
        QFETCH(QList<int>, frames);
        QFETCH(bool, onThreads);
        const QSize size(160, 96);
        SharedPictures shared({}, 9, 18);
        const QList<QImage> got = QtConcurrent::blockingMapped(
            frames, [&](int frame) { return shared.picture(m_film, frame, 25, size, onThreads); });
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QImage want = decodeVideoFrame(m_film, frameToUs(frames[i], 25), size);
            QVERIFY(!want.isNull());
            QVERIFY2(got[i] == want, qPrintable(QStringLiteral("frame %1").arg(frames[i])));
        }
    }

    // Reads told beforehand, as an export tells its own: a frame read again
    // later (the next piece cut from the same take, the incoming side of a
    // dissolve) comes from what was decoded for its first read, and the
    // reader that stands where they end goes on from there, in order, or
    // read backwards and out of order. Every picture is still the one a
    // reader of its own gives, and nothing stays held once read. The last
    // read of a frame holds its picture alone, and a renderer drawing on it
    // where it lies changes no other read.
    void framesReadAgainAreDecodedOnce_data()
    {
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<int>("decodes"); // at most; -1: not counted
        const auto run = [](int from, int to) {
            QList<int> out;
            for (int f = from; f < to; ++f)
                out.append(f);
            return out;
        };
        // The film's one key frame is its first: a seek back decodes from there.
        QTest::addRow("pieces overlapping") << run(0, 21) + run(5, 31) << 31 + 1;
        QTest::addRow("one take cut three times") << run(0, 25) + run(10, 40) + run(20, 50) << 50 + 1;
        QTest::addRow("the same piece twice") << run(5, 15) + run(5, 15) << 15 + 1;
        // Reading on past frames nobody reads costs less than the seek back
        // to the key frame before (the film has one every 25 frames).
        QTest::addRow("a piece a little after where one stopped") << run(0, 12) + run(23, 40) << 40 + 1;
        QTest::addRow("backwards") << run(30, 40) + run(10, 35) << -1;
        QTest::addRow("reversed") << QList<int>{20, 19, 18, 17, 16, 15, 14, 13, 12} + run(12, 21) << -1;
    }

    void framesReadAgainAreDecodedOnce()
    {
        QFETCH(QList<int>, frames);
        QFETCH(int, decodes);
        const QSize size(160, 96);
        SharedPictures shared({}, 9, 18);
        for (const int f : std::as_const(frames))
            shared.expectRead(m_film, f);
        QHash<int, int> left;
        for (const int f : std::as_const(frames))
            ++left[f];
        QList<QImage> wanted;
        for (const int f : std::as_const(frames))
            wanted.append(decodeVideoFrame(m_film, frameToUs(f, 25), size));
        const int64_t before = decodedVideoFrames();
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const int f = frames[i];
            QImage got = shared.picture(m_film, f, 25, size);
            QVERIFY2(!wanted[i].isNull() && got == wanted[i], qPrintable(QStringLiteral("read %1, frame %2").arg(i).arg(f)));
            if (--left[f] == 0)
                QVERIFY2(got.isDetached(), qPrintable(QStringLiteral("frame %1's last read shares its picture").arg(f)));
            got.fill(Qt::magenta);
        }
        const int64_t decoded = decodedVideoFrames() - before;
        QCOMPARE(shared.heldFrames(), 0);
        QCOMPARE(shared.heldBytes(), 0);
        if (decodes >= 0)
            QVERIFY2(decoded <= decodes, qPrintable(QStringLiteral("%1 decoded").arg(decoded)));
    }

    // The same reads untold decode the overlap again: what the count above
    // stands against.
    void untoldReadsDecodeAgain()
    {
        QList<int> frames;
        for (int f = 0; f < 21; ++f)
            frames.append(f);
        for (int f = 5; f < 31; ++f)
            frames.append(f);
        SharedPictures shared({}, 9, 18);
        const int64_t before = decodedVideoFrames();
        for (const int f : std::as_const(frames))
            QVERIFY(!shared.picture(m_film, f, 25, QSize(160, 96)).isNull());
        QVERIFY(decodedVideoFrames() - before > 31 + 1);
    }

    // Pictures asked for by a thread in the idle share decode in it, those
    // of a thread at the normal share at that share, and the decoders go
    // back to the normal share when told (an encoder waiting on them); every
    // picture is the reader's own.
    void decodersTakeTheAskersShare()
    {
        const QSize size(160, 96);
        SharedPictures shared({}, 9, 18);
        const auto idleThreads = [] {
            int n = 0;
            for (const int id : platform::programThreadIds())
                n += ::sched_getscheduler(pid_t(id)) == SCHED_IDLE ? 1 : 0;
            return n;
        };
        const auto askedFrom = [&](bool idle, int frame) {
            QImage got;
            std::thread asker([&] {
                platform::setCurrentThreadIdle(idle);
                got = shared.picture(m_film, frame, 25, size);
            });
            asker.join();
            QCOMPARE(got, decodeVideoFrame(m_film, frameToUs(frame, 25), size));
        };
        QCOMPARE(idleThreads(), 0);
        askedFrom(true, 0);
        QVERIFY(idleThreads() > 0);
        shared.decodeAtNormalShare();
        QCOMPARE(idleThreads(), 0);
        askedFrom(true, 1);
        QVERIFY(idleThreads() > 0);
        askedFrom(false, 2);
        QCOMPARE(idleThreads(), 0);
    }

    void unreadableFileGivesNothing()
    {
        SharedPictures shared({}, 4, 8);
        QVERIFY(shared.picture(m_dir.filePath(QStringLiteral("missing.mp4")), 0, 25, QSize(16, 16)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestSharedPictures)
#include "tst_sharedpictures.moc"
