// The virtual camera's reads on the frame thread: currentView of a scene in
// the middle of a move (two logarithms and an exponential under the lock),
// with the allocations made during the reads counted.
#include "studio/engine/virtualcamera.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

void currentViewDuringAMove(benchmark::State &state)
{
    VirtualCamera camera; // the machine's clock: the move advances as in the studio
    for (qint64 scene = 1; scene <= 24; ++scene)
        camera.moveTo(scene, CameraView{3, 0.3, 0.6}, 1000 * 1000 * 1000);
    double sink = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        const CameraView v = camera.currentView(7);
        sink += v.zoom;
        benchmark::DoNotOptimize(sink);
    }
    state.counters["allocations"] = double(g_allocations.load() - before);
}
BENCHMARK(currentViewDuringAMove);

void onlySetMoves(benchmark::State &state)
{
    VirtualCamera camera;
    for (qint64 scene = 1; scene <= 24; ++scene)
        camera.setOnlySetMoves(scene, scene % 2);
    const long before = g_allocations.load();
    bool any = false;
    for (auto _ : state) {
        any ^= camera.onlySetMoves(7);
        benchmark::DoNotOptimize(any);
    }
    state.counters["allocations"] = double(g_allocations.load() - before);
}
BENCHMARK(onlySetMoves);

} // namespace

BENCHMARK_MAIN();
