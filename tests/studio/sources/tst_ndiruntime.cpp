#include "studio/sources/ndi.h"

#include "platform/ndiruntime.h"

#include <QMutex>
#include <QTest>

#include <cstdint>

namespace {

// Laid over the record that fake_last_sent returns, so field order and types must match it; the
// cast checks neither.
struct SentFrame {
    int xres, yres;
    uint32_t fourCC;
    int rateN, rateD;
    float aspect;
    int frameFormat;
    int64_t timecode;
    uint8_t *data;
    int lineStride;
};

// F must be the function's exact signature, since the cast takes any pointer type.
template <class F>
F fake(const char *name)
{
    return reinterpret_cast<F>(platform::ndiFunction(name));
}

} // namespace

// NDI through a stand-in runtime found in the folder NDI_RUNTIME_DIR_V6 names.
class TestNdiRuntime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR);
        QString why;
        QVERIFY2(ndiAvailable(&why), qPrintable(why));
        QVERIFY(why.isEmpty());
    }

    void findsSortedNames()
    {
        QCOMPARE(findNdiSources(60), (QStringList {QStringLiteral("A-cam"), QStringLiteral("b-cam"), QStringLiteral("c-cam")}));
    }

    void receives()
    {
        QMutex lock;
        QList<bool> states;
        QImage last;
        qint64 frames = 0;
        float level = 0;
        NdiReceiver::Handlers h;
        h.onPicture = [&](const QImage &p) {
            QMutexLocker g(&lock);
            last = p;
        };
        h.onSound = [&](const float *s, int n, const float *) {
            QMutexLocker g(&lock);
            frames += n;
            level = s[1]; // the right side of a mono source
        };
        h.onState = [&](bool on) {
            QMutexLocker g(&lock);
            states.append(on);
        };
        NdiReceiver receiver(QStringLiteral("A-cam"), h);
        QTRY_VERIFY([&] { QMutexLocker g(&lock); return frames >= 960 && !last.isNull(); }());
        receiver.stop();
        // Locked only after stop(), so a callback still running can take the mutex and finish.
        QMutexLocker g(&lock);
        QCOMPARE(states, (QList<bool> {false, true}));
        QCOMPARE(last.size(), QSize(4, 4));
        QCOMPARE(last.pixel(1, 1), qRgb(0, 0, 255)); // a BGRX picture is opaque
        QCOMPARE(frames % 960, 0); // 480 frames at 24 kHz become 960 at 48 kHz
        QVERIFY(qAbs(level - 0.25f) < 1e-6f);
    }

    void sends()
    {
        NdiSender sender(QStringLiteral("JORV Tremola Scene 2"));
        QString error;
        QVERIFY2(sender.isOpen(&error), qPrintable(error));
        QCOMPARE(QString::fromUtf8(fake<const char *(*)()>("fake_sender_name")()), QStringLiteral("JORV Tremola Scene 2"));
        QImage picture(64, 32, QImage::Format_RGB888);
        picture.fill(Qt::green);
        QVERIFY(sender.send(picture, 0));
        const auto *f = reinterpret_cast<const SentFrame *>(fake<const void *(*)()>("fake_last_sent")());
        QCOMPARE(f->xres, 64);
        QCOMPARE(f->yres, 32);
        // Blue sits in the lowest byte, giving 0x41524742; the three-byte RGB picture must arrive
        // as four bytes per pixel.
        QCOMPARE(f->fourCC, uint32_t('B') | uint32_t('G') << 8 | uint32_t('R') << 16 | uint32_t('A') << 24);
        QCOMPARE(f->rateN, 30000);
        QCOMPARE(f->rateD, 1000);
        QCOMPARE(f->aspect, 2.0f);
        QCOMPARE(f->frameFormat, 1);
        QCOMPARE(f->timecode, INT64_MAX);
        QCOMPARE(f->lineStride, 64 * 4);
        // f still points at the library's record, so the second send shows through it: 50 becomes
        // 50000 over 1000.
        QVERIFY(sender.send(picture, 50));
        QCOMPARE(f->rateN, 50000);
        QVERIFY(!sender.send(QImage(), 50));
        // The refused null picture must not add to the two that were sent.
        QCOMPARE(fake<int (*)()>("fake_sent_count")(), 2);
    }
};

QTEST_GUILESS_MAIN(TestNdiRuntime)
#include "tst_ndiruntime.moc"
