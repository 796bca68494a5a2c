#include "editor/render/mediareader.h"
#include "editor/render/sharedpictures.h"
#include "editor/render/sourceframes.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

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
    // the film at once, its readers decoding on one thread or on frame
    // threads: each picture is the one a reader of its own gives.
    void sameAsAReaderOfItsOwn_data()
    {
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<bool>("onThreads");
        for (const bool threads : {false, true}) {
            const char *const how = threads ? "frame threads" : "one thread";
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

    void unreadableFileGivesNothing()
    {
        SharedPictures shared({}, 4, 8);
        QVERIFY(shared.picture(m_dir.filePath(QStringLiteral("missing.mp4")), 0, 25, QSize(16, 16)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestSharedPictures)
#include "tst_sharedpictures.moc"
