// How long the clip effects document takes to write and read for 10,000 animated
// clips, and how long evaluating every fixed parameter of one clip at a frame takes.
#include "editor/model/animation.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int ClipCount = 10000;

editor::Animation animatedClip(int seed)
{
    editor::Animation a;
    for (int id : {editor::PosX, editor::PosY, editor::Scale, editor::Opacity, editor::Volume}) {
        editor::Param& p = a.params[id];
        for (int k = 0; k < 4; ++k) {
            editor::Keyframe key;
            key.frame = k * 25 + seed % 7;
            key.value = editor::paramInfo(id).minimum * 0.5 + k;
            key.ease = (seed + k) % 9;
            p.keys.append(key);
        }
    }
    a.params[editor::Brightness].value = seed % 50;
    editor::Mask m;
    editor::ShapeKey s;
    s.points = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
    m.shapes = {s};
    a.masks = {m};
    return a;
}

QJsonArray writeAll(const QList<editor::Animation>& clips)
{
    QJsonArray out;
    for (const editor::Animation& a : clips)
        out.append(editor::writeAnimation(a));
    return out;
}

} // namespace

static void BM_WriteClipEffects(benchmark::State& state)
{
    QList<editor::Animation> clips;
    for (int i = 0; i < ClipCount; ++i)
        clips.append(animatedClip(i));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray text = QJsonDocument(writeAll(clips)).toJson(QJsonDocument::Compact);
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetLabel(std::to_string(ClipCount) + " clips, " + std::to_string(size / 1024) + " KiB");
}
BENCHMARK(BM_WriteClipEffects)->Unit(benchmark::kMillisecond);

static void BM_ReadClipEffects(benchmark::State& state)
{
    QList<editor::Animation> clips;
    for (int i = 0; i < ClipCount; ++i)
        clips.append(animatedClip(i));
    const QByteArray text = QJsonDocument(writeAll(clips)).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QJsonArray docs = QJsonDocument::fromJson(text).array();
        QList<editor::Animation> back;
        back.reserve(docs.size());
        for (const QJsonValue& v : docs)
            back.append(editor::readAnimation(v.toObject()));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetLabel(std::to_string(ClipCount) + " clips");
}
BENCHMARK(BM_ReadClipEffects)->Unit(benchmark::kMillisecond);

static void BM_EvaluateAllParameters(benchmark::State& state)
{
    const editor::Animation a = animatedClip(3);
    double frame = 0;
    for (auto _ : state) {
        double sum = 0;
        for (int id = 0; id < editor::ParamCount; ++id)
            sum += a.params.at(id).valueAt(frame);
        benchmark::DoNotOptimize(sum);
        frame += 0.37;
        if (frame > 120)
            frame = 0;
    }
}
BENCHMARK(BM_EvaluateAllParameters);

BENCHMARK_MAIN();
