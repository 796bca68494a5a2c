#include "editor/render/heldframes.h"

#include <QtTest>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

using namespace editor;

namespace {

// A decoded-like 4:2:0 frame of the size, every byte `shade`.
av::Frame madeFrame(int width, int height, int shade)
{
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    for (int plane = 0; plane < 3; ++plane)
        memset(f->data[plane], shade, size_t(f->linesize[plane]) * size_t(plane ? height / 2 : height));
    return f;
}

} // namespace

class TestHeldFrames : public QObject
{
    Q_OBJECT

private slots:
    // A frame is held while reads of it remain, as the decoder gave it, and
    // let go at its last read; one no later read wants is never held.
    void heldUntilItsLastRead_data()
    {
        QTest::addColumn<int>("reads");  // expected of the frame
        QTest::addColumn<int>("before"); // made before it is offered
        QTest::newRow("read once, when decoded") << 1 << 1;
        QTest::newRow("read twice") << 2 << 1;
        QTest::newRow("read three times") << 3 << 1;
        QTest::newRow("never told") << 0 << 0;
    }

    void heldUntilItsLastRead()
    {
        QFETCH(int, reads);
        QFETCH(int, before);
        auto budget = std::make_shared<HeldFrameBudget>();
        HeldFrames held(budget);
        for (int i = 0; i < reads; ++i)
            held.expect(40000);
        for (int i = 0; i < before; ++i)
            held.read(40000);
        const av::Frame decoded = madeFrame(64, 32, 77);
        QVERIFY(decoded);
        held.offer(40000, decoded.get());
        const int left = reads - before;
        QCOMPARE(held.holds(40000), left > 0);
        QCOMPARE(budget->frames.load(), left > 0 ? 1 : 0);
        for (int i = 0; i < left; ++i) {
            const AVFrame *f = held.find(40000);
            QVERIFY(f);
            // The decoder's own bytes, not a copy.
            QCOMPARE(f->data[0], decoded->data[0]);
            held.read(40000);
        }
        QVERIFY(!held.holds(40000));
        QCOMPARE(budget->frames.load(), 0);
        QCOMPARE(budget->bytes.load(), 0);
    }

    // Frames of several files share one bound: past it nothing more is held,
    // what is held stays whole after its decoder's frame goes, and a file's
    // frames are let go with it.
    void filesShareOneBound()
    {
        const av::Frame probe = madeFrame(64, 32, 0);
        int64_t frameBytes = 0;
        for (const AVBufferRef *b : probe->buf)
            if (b)
                frameBytes += int64_t(b->size);
        auto budget = std::make_shared<HeldFrameBudget>(3 * frameBytes);
        HeldFrames a(budget);
        {
            HeldFrames b(budget);
            for (int k = 0; k < 4; ++k) {
                a.expect(k);
                a.expect(k);
                b.expect(k);
                b.expect(k);
            }
            for (int k = 0; k < 2; ++k) {
                av::Frame f = madeFrame(64, 32, 10 + k);
                a.read(k);
                a.offer(k, f.get());
                f = madeFrame(64, 32, 20 + k);
                b.read(k);
                b.offer(k, f.get());
            }
            QCOMPARE(budget->frames.load(), 3);
            QVERIFY(budget->bytes.load() <= 3 * frameBytes);
            QVERIFY(a.holds(0) && b.holds(0) && a.holds(1) && !b.holds(1));
            QCOMPARE(int(a.find(1)->data[0][0]), 11);
        }
        QCOMPARE(budget->frames.load(), 2);
        QCOMPARE(int(a.find(0)->data[0][0]), 10);
    }
};

QTEST_GUILESS_MAIN(TestHeldFrames)
#include "tst_heldframes.moc"
