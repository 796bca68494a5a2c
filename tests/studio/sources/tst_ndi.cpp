#include "studio/sources/ndi.h"

#include "tests/support/tempdatadir.h"

#include <QMutex>
#include <QTest>

// Without an NDI runtime every NDI operation says why and does nothing.
class TestNdi : public QObject
{
    Q_OBJECT
private:
    testsupport::TempDataDir m_dir;

private slots:
    void initTestCase()
    {
        // Point every runtime folder at an empty one; the library is not on the
        // loader's path in the test machines either.
        for (const char *var : {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5", "NDI_RUNTIME_DIR_V4"})
            qputenv(var, m_dir.path().toLocal8Bit());
        if (ndiAvailable())
            QSKIP("an NDI runtime is installed on this machine");
    }

    void reason()
    {
        QString why;
        QVERIFY(!ndiAvailable(&why));
        QVERIFY(why.startsWith(QStringLiteral("The NDI Runtime is not installed. Install it from: https://")));
        QVERIFY(!ndiAvailable(nullptr)); // loaded once; asking again is cheap and safe
    }

    void finderIsEmpty()
    {
        QVERIFY(findNdiSources(100).isEmpty());
    }

    void senderKeepsTheReason()
    {
        NdiSender sender(QStringLiteral("JORV Tremola Scene 1"));
        QString error;
        QVERIFY(!sender.isOpen(&error));
        QString why;
        ndiAvailable(&why);
        QCOMPARE(error, why);
        QVERIFY(!sender.isOpen(nullptr));
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(!sender.send(picture, 30));
        QVERIFY(!sender.send(QImage(), 30));
    }

    void receiverSaysNoSignalOnce()
    {
        QMutex lock;
        QList<bool> states;
        int pictures = 0;
        NdiReceiver::Handlers h;
        h.onPicture = [&](const QImage &) { ++pictures; };
        h.onState = [&](bool on) {
            QMutexLocker g(&lock);
            states.append(on);
        };
        NdiReceiver receiver(QStringLiteral("STUDIO (Camera 1)"), h);
        QTRY_VERIFY([&] { QMutexLocker g(&lock); return !states.isEmpty(); }());
        QTest::qWait(100);
        receiver.stop();
        QMutexLocker g(&lock);
        QCOMPARE(states, QList<bool> {false});
        QCOMPARE(pictures, 0);
    }
};

QTEST_GUILESS_MAIN(TestNdi)
#include "tst_ndi.moc"
