#include "editor/render/soundanalysis/syncbysound.h"
#include "editor/audio/wavfile.h"
#include "editor/model/project.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace editor;

namespace {

// Mono sound as 16-bit stereo samples.
QByteArray stereoPcm(const std::vector<float> &mono, size_t from = 0)
{
    std::vector<float> s;
    s.reserve((mono.size() - from) * 2);
    for (size_t i = from; i < mono.size(); ++i) {
        s.push_back(mono[i]);
        s.push_back(mono[i]);
    }
    return toPcm16(QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size() * 4)), QAudioFormat::Float);
}

// Short decaying noise bursts at the given times over a faint noise floor.
std::vector<float> clicks(double seconds, const std::vector<double> &times, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float> s(size_t(seconds * 48000));
    for (float &v : s)
        v = 0.001f * noise(random);
    for (double t : times) {
        const size_t at = size_t(t * 48000);
        for (size_t j = 0; j < 960 && at + j < s.size(); ++j)
            s[at + j] += 0.7f * noise(random) * std::exp(-float(j) / 200.0f);
    }
    return s;
}

std::vector<double> randomTimes(double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(0.12, 0.7);
    std::vector<double> out;
    for (double t = 0.1; t < seconds; t += gap(random))
        out.push_back(t);
    return out;
}

struct Fixture
{
    QTemporaryDir dir;
    Project project;

    int32_t addSound(const QString &name, const QByteArray &pcm)
    {
        const QString path = dir.filePath(name);
        if (!writeWavFile(path, pcm, 48000, 2))
            return 0;
        Media m;
        m.path = path;
        m.hasAudio = true;
        m.durationUs = qint64(pcm.size()) / 4 * 1000000 / 48000;
        return project.addMedia(m);
    }

    Clip clip(int32_t media, int64_t start, int64_t length, int trackIndex)
    {
        Clip c;
        c.id = project.takeId();
        c.media = media;
        c.track = project.trackIds(1).at(trackIndex);
        c.start = start;
        c.length = length;
        project.clips.append(c);
        return c;
    }
};

} // namespace

class TstSyncBySound : public QObject
{
    Q_OBJECT

private slots:
    void knownOffset()
    {
        // B's sound is A's from 1.32 s on; both sit at the same frame at 25 fps.
        Fixture f;
        f.project.fps = 25;
        const std::vector<float> a = clicks(30, randomTimes(30, 3), 11);
        const int32_t ma = f.addSound("a.wav", stereoPcm(a));
        const int32_t mb = f.addSound("b.wav", stereoPcm(a, size_t(1.32 * 48000)));
        const Clip ca = f.clip(ma, 100, 25 * 30, 0);
        const Clip cb = f.clip(mb, 100, 25 * 28, 1);
        const SyncResult r = syncBySound(f.project, ca, cb, 10.0);
        QVERIFY(r.found);
        QVERIFY2(std::abs(r.offset - 33) <= 1, qPrintable(QString::number(r.offset)));

        // Once moved, B is in sync: no further move.
        Clip moved = cb;
        moved.start += r.offset;
        const SyncResult again = syncBySound(f.project, ca, moved, 10.0);
        QVERIFY(again.found);
        QVERIFY(std::abs(again.offset) <= 1);

        // A clip against itself at the same place.
        const SyncResult self = syncBySound(f.project, ca, ca, 10.0);
        QVERIFY(self.found);
        QCOMPARE(self.offset, 0);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("miss");
        QTest::newRow("silent") << "silent" << int(SyncMiss::NoMatch);
        QTest::newRow("faster") << "faster" << int(SyncMiss::Retimed);
        QTest::newRow("reversed") << "reversed" << int(SyncMiss::Retimed);
        QTest::newRow("ramp") << "ramp" << int(SyncMiss::Retimed);
        QTest::newRow("short") << "short" << int(SyncMiss::NoSound);
        QTest::newRow("metronome") << "metronome" << int(SyncMiss::Repeats);
        QTest::newRow("missing media") << "missing" << int(SyncMiss::NoSound);
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(int, miss);
        Fixture f;
        f.project.fps = 25;
        const std::vector<float> a = kind == "metronome" ? clicks(
                                         20,
                                         [] {
                                             std::vector<double> t;
                                             for (double s = 0.25; s < 20; s += 0.5)
                                                 t.push_back(s);
                                             return t;
                                         }(),
                                         5)
                                                         : clicks(20, randomTimes(20, 4), 5);
        const int32_t ma = f.addSound("a.wav", stereoPcm(a));
        int32_t mb = ma;
        if (kind == "silent")
            mb = f.addSound("b.wav", stereoPcm(std::vector<float>(48000 * 10, 0.0f)));
        else if (kind == "metronome")
            mb = f.addSound("b.wav", stereoPcm(a, 48000 * 2 + 4800));
        else if (kind == "missing")
            mb = 999;
        const Clip ca = f.clip(ma, 0, 25 * 20, 0);
        Clip cb = f.clip(mb, 0, kind == "short" ? 20 : 25 * 10, 1);
        if (kind == "faster")
            cb.speed = 1.5;
        if (kind == "reversed")
            cb.reverse = true;
        if (kind == "ramp")
            cb.ramp = {QPointF(0, 1), QPointF(1, 2)};
        const SyncResult r = syncBySound(f.project, ca, cb, 10.0);
        QVERIFY(!r.found);
        QCOMPARE(int(r.miss), miss);
        // Either side retimed is refused alike.
        if (kind == "faster")
            QVERIFY(!syncBySound(f.project, cb, ca, 10.0).found);
    }

    void envelope()
    {
        Fixture f;
        f.project.fps = 25;
        const int32_t m = f.addSound("a.wav", stereoPcm(clicks(3, {0.5, 1.5}, 2)));
        const Clip c = f.clip(m, 0, 50, 0); // 2 s used
        const std::vector<float> e = onsetEnvelope(f.project, c, 600);
        QCOMPARE(e.size(), size_t(400));
        // Centred and scaled to unit spread, strongest at the clicks.
        double mean = 0, sq = 0;
        for (float v : e) {
            mean += v;
            sq += double(v) * v;
        }
        QVERIFY(std::fabs(mean / 400) < 1e-4);
        QVERIFY(std::fabs(sq / 400 - 1) < 1e-3);
        const auto peak = std::max_element(e.begin(), e.end()) - e.begin();
        QVERIFY(std::abs(peak - 100) <= 1 || std::abs(peak - 300) <= 1);
        // Limited by maxSeconds, and empty for missing media.
        QCOMPARE(onsetEnvelope(f.project, c, 1.0).size(), size_t(200));
        Clip none = c;
        none.media = 77;
        QVERIFY(onsetEnvelope(f.project, none, 600).empty());
    }
};

QTEST_GUILESS_MAIN(TstSyncBySound)
#include "tst_syncbysound.moc"
