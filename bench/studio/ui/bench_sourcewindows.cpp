// The sources window's live helpers: one repaint of the chroma key window's
// picture (ten a second while it is open) from a 1080p camera, and one frame
// of the transition picker's 640 x 360 preview.
#include "bench/support/benchsupport.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/ui/content/chromakeywindow.h"
#include "studio/ui/scenes/transitionpicker.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Two benchmarks draw into images in memory: one renders the key window's picture widget from a
// still camera frame, the other blends two sample pictures half way through a transition. The
// camera frame is an ellipse on a plain green ground, built once outside the timed part and handed
// to the widget by a callback. Both draw into a target allocated beforehand, so allocating it
// isn't timed.
QImage cameraPicture()
{
    QImage f(1920, 1080, QImage::Format_RGB32);
    f.fill(QColor(0, 177, 64));
    QPainter p(&f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 120));
    p.drawEllipse(QRect(700, 200, 520, 800));
    return f;
}

void BM_KeyWindowRepaint(benchmark::State &state)
{
    const QImage camera = cameraPicture();
    KeyPicture picture(nullptr);
    // The callback holds a reference to camera, which is declared first and so outlives picture;
    // the QImage it returns shares its pixels rather than copying them.
    picture.setPictureSource([&camera] { return camera; });
    ColorKey key;
    key.enabled = true;
    picture.setKey(key);
    picture.setView(int(state.range(0)));
    picture.resize(720, 405);
    QImage target(picture.size(), QImage::Format_ARGB32_Premultiplied);
    state.SetLabel(state.range(0) == KeyPicture::Mask ? "mask" : "result");
    benchsupport::medianOfRuns(state, 8, [&] { picture.render(&target); });
}

void BM_TransitionPreview(benchmark::State &state)
{
    const QSize size(640, 360);
    const QImage a = TransitionPicker::samplePicture(QColor(20, 60, 160), QColor(10, 150, 200), "A", size);
    const QImage b = TransitionPicker::samplePicture(QColor(190, 70, 20), QColor(230, 170, 40), "B", size);
    QImage out(size, QImage::Format_RGB32);
    const int styles = int(transitionRegistry().size());
    int n = 0;
    benchsupport::medianOfRuns(state, 3, [&] {
        TransitionLibrary::renderTransition(n % styles, out, a, b, 0.5);
        // Steps of 7 spread the calls over the styles: with 10 of them the order is 0, 7, 4, 1, 8.
        // A count divisible by 7 would be visited only in part.
        n += 7;
    });
}

} // namespace

BENCHMARK(BM_KeyWindowRepaint)
    ->Arg(KeyPicture::Result)
    ->Arg(KeyPicture::Mask)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TransitionPreview)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
