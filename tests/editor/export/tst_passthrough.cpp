// Frames that show one clip untouched go from the decoder to the encoder
// without the rendered picture: the film stays the one the renderer makes.
#include "editor/export/exporter.h"
#include "tests/support/mediafixtures.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <sched.h>

using namespace editor;

namespace {

constexpr int kSourceFrames = 32;

struct Cut
{
    int file; // 0: numbered up, 1: numbered down
    int in;
    int length;
};

// Three cuts, the second back into an earlier part of the other file.
const Cut kCuts[] = {{0, 20, 6}, {1, 4, 7}, {0, 2, 6}};

// The frame number each film frame shows.
QList<int> expectedNumbers(const QList<Cut> &cuts = {std::cbegin(kCuts), std::cend(kCuts)})
{
    QList<int> out;
    for (const Cut &c : cuts)
        for (int k = 0; k < c.length; ++k)
            out.append(c.file == 0 ? c.in + k : kSourceFrames - 1 - (c.in + k));
    return out;
}

// The film frames that show a key frame of their file (one every 25 frames).
QList<int> sourceKeyFrames()
{
    QList<int> out;
    int at = 0;
    for (const Cut &c : kCuts)
        for (int k = 0; k < c.length; ++k, ++at)
            if ((c.in + k) % 25 == 0)
                out.append(at);
    return out;
}

// Every frame of a film as RGB pictures.
QList<QImage> framesOf(const QString &film, QSize size)
{
    QProcess p;
    p.start(testsupport::findProgram("ffmpeg"),
            {"-v", "error", "-i", film, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(120000);
    const QByteArray all = p.readAllStandardOutput();
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> out;
    for (qsizetype at = 0; at + bytes <= all.size(); at += bytes)
        out.append(QImage(reinterpret_cast<const uchar *>(all.constData() + at), size.width(), size.height(),
                          size.width() * 3, QImage::Format_RGB888)
                       .copy());
    return out;
}

// The first of a film's frames that does not show its number, said; empty
// when every frame does and none is missing.
QString wrongFrame(const QList<QImage> &frames, const QList<int> &numbers)
{
    if (frames.size() != numbers.size())
        return QStringLiteral("%1 frames, not %2").arg(frames.size()).arg(numbers.size());
    for (int i = 0; i < frames.size(); ++i) {
        const int shown = testsupport::frameNumberOf(frames.at(i));
        if (shown != numbers.at(i))
            return QStringLiteral("frame %1 shows %2, not %3").arg(i).arg(shown).arg(numbers.at(i));
    }
    return {};
}

// The frames a film's encoder chose to make whole pictures (I frames).
QList<int> intraFrames(const QString &film)
{
    QList<int> out;
    const QJsonArray frames =
        testsupport::probe(film, {"-show_frames", "-select_streams", "v:0"}).value("frames").toArray();
    for (int i = 0; i < frames.size(); ++i)
        if (frames.at(i).toObject().value("pict_type").toString() == QLatin1String("I"))
            out.append(i);
    return out;
}

double meanDifference(const QImage &a, const QImage &b, double *psnr)
{
    double sum = 0;
    double squares = 0;
    const qsizetype n = qsizetype(a.width()) * 3;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (qsizetype i = 0; i < n; ++i) {
            const int d = int(p[i]) - int(q[i]);
            sum += std::abs(d);
            squares += d * d;
        }
    }
    const double count = double(n) * a.height();
    *psnr = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (squares / count));
    return sum / count;
}

// Up to four of the processors this thread may use, for it and the threads
// it makes from now on; the old set comes back when it goes.
class FewProcessors
{
public:
    FewProcessors()
    {
        sched_getaffinity(0, sizeof m_old, &m_old);
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0; cpu < CPU_SETSIZE && m_count < 4; ++cpu)
            if (CPU_ISSET(cpu, &m_old)) {
                CPU_SET(cpu, &few);
                ++m_count;
            }
        sched_setaffinity(0, sizeof few, &few);
    }
    ~FewProcessors() { sched_setaffinity(0, sizeof m_old, &m_old); }
    int count() const { return m_count; }

private:
    cpu_set_t m_old;
    int m_count = 0;
};

// Threads of the normal share that keep every processor busy, as another
// program can.
class BusyMachine
{
public:
    explicit BusyMachine(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

Q_DECLARE_METATYPE(QList<Cut>)

class TestPassThrough : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!testsupport::findProgram("ffmpeg").isEmpty(), "ffmpeg is needed");
        // 720 lines: unlabelled pictures are read as BT.709, as the film is written.
        for (int file : {0, 1}) {
            testsupport::VideoSpec spec;
            spec.width = 1280;
            spec.height = 720;
            spec.frames = kSourceFrames;
            spec.painter = [file](int i) {
                return testsupport::frameNumberPicture(1280, 720, file == 0 ? i : kSourceFrames - 1 - i);
            };
            QVERIFY(testsupport::makeVideo(m_dir.filePath(QStringLiteral("source%1.mp4").arg(file)), spec));
        }
        testsupport::VideoSpec small;
        small.width = 640;
        small.height = 360;
        small.frames = kSourceFrames;
        QVERIFY(testsupport::makeVideo(m_dir.filePath("small.mp4"), small));
    }

    // Through the decoded frames or through the rendered pictures, the same
    // film: every frame, in order, cut where the edit cuts, nearly the same
    // pictures; only the first way skips the renderer.
    void matchesRenderedFilm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as decoded") << QSize(1280, 720);
        QTest::newRow("scaled") << QSize(640, 360);
    }

    void matchesRenderedFilm()
    {
        QFETCH(QSize, size);
        const Project project = cutsProject();
        const QList<int> numbers = expectedNumbers();
        QList<QImage> films[2];
        QList<int> intra[2];
        for (bool passThrough : {true, false}) {
            ExportCounts counts;
            const QString path = exportFilm(project, size, passThrough, &counts);
            QVERIFY(!path.isEmpty());
            QCOMPARE(counts.passedFrames, passThrough ? numbers.size() : 0);
            QCOMPARE(counts.renderedFrames, passThrough ? 0 : numbers.size());
            // The source's own frame types do not steer the encoder.
            intra[passThrough ? 0 : 1] = intraFrames(path);
            QList<QImage> &frames = films[passThrough ? 0 : 1];
            frames = framesOf(path, size);
            const QString wrong = wrongFrame(frames, numbers);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // A frame showing a key frame of its file is whole only where the rendered film has it whole.
        for (int i : std::as_const(intra[0]))
            QVERIFY2(!sourceKeyFrames().contains(i) || intra[1].contains(i), qPrintable(QString::number(i)));
        for (int i = 0; i < numbers.size(); ++i) {
            double psnr = 0;
            const double mean = meanDifference(films[0].at(i), films[1].at(i), &psnr);
            QVERIFY2(mean < 2.5 && psnr > 36,
                     qPrintable(QStringLiteral("frame %1: mean difference %2, PSNR %3 dB").arg(i).arg(mean).arg(psnr)));
        }
    }

    // Only frames of an untouched clip from a fitting file pass; the others
    // are rendered, and the film keeps every frame.
    void onlyUntouchedFramesPass_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rendered");
        const int middle = kCuts[1].length;
        QTest::newRow("none") << "" << 0;
        QTest::newRow("opacity") << "opacity" << middle;
        QTest::newRow("moved") << "moved" << middle;
        QTest::newRow("graded") << "graded" << middle;
        QTest::newRow("faster") << "faster" << middle;
        QTest::newRow("dissolve") << "dissolve" << 3;
        QTest::newRow("title above") << "title above" << middle;
        QTest::newRow("muted track above") << "muted track above" << 0;
        QTest::newRow("disabled clip above") << "disabled clip above" << 0;
        QTest::newRow("unlabelled small file") << "small file" << middle;
        QTest::newRow("file turned upside down") << "turned file" << middle;
        QTest::newRow("PQ file into an SDR film") << "pq file" << middle;
        QTest::newRow("broadcast safe") << "broadcast safe" << int(expectedNumbers().size());
    }

    void onlyUntouchedFramesPass()
    {
        QFETCH(QString, change);
        QFETCH(int, rendered);
        Project project = cutsProject();
        Clip &c = project.clips[1];
        auto above = [&](bool muted, bool enabled) {
            Media title;
            title.generator = QStringLiteral("text");
            title.hasVideo = true;
            title.size = project.size;
            title.durationUs = 3600LL * 1000000;
            Clip words;
            words.id = project.takeId();
            words.media = project.addMedia(title);
            words.track = project.trackIds(0).at(1);
            words.start = project.clips[1].start;
            words.length = project.clips[1].length;
            words.fx->text = QStringLiteral("Over");
            words.enabled = enabled;
            project.track(words.track)->muted = muted;
            project.clips.append(words);
        };
        if (change == "opacity")
            c.fx->params[Opacity].value = 50;
        else if (change == "moved")
            c.fx->params[PosX].value += 40;
        else if (change == "graded")
            c.fx->params[Contrast].value = 20;
        else if (change == "faster")
            c.speed = 2;
        else if (change == "dissolve") {
            c.transition.kind = QStringLiteral("dissolve");
            c.transition.length = 3;
        } else if (change == "title above")
            above(false, true);
        else if (change == "muted track above")
            above(true, true);
        else if (change == "disabled clip above")
            above(false, false);
        else if (change == "small file") {
            for (Media &m : project.media)
                if (m.id == c.media)
                    m.path = m_dir.filePath("small.mp4");
        } else if (change == "turned file") {
            const QString turned = m_dir.filePath("turned.mp4");
            QString error;
            QVERIFY2(testsupport::remuxWithDisplayMatrix(m_dir.filePath("source0.mp4"), turned, 180, false, false, &error),
                     qPrintable(error));
            for (Media &m : project.media)
                if (m.id == c.media)
                    m.path = turned;
        } else if (change == "pq file") {
            // The same pictures labelled PQ: the renderer maps them down, so they are not passed on.
            const QString pq = m_dir.filePath("pq.mp4");
            QVERIFY(testsupport::runFfmpeg({"-i", m_dir.filePath("source0.mp4"), "-c", "copy", "-bsf:v",
                                            "h264_metadata=colour_primaries=9:transfer_characteristics=16:"
                                            "matrix_coefficients=1",
                                            pq}));
            QCOMPARE(testsupport::probe(pq, {"-show_streams"}).value("streams").toArray().at(0).toObject().value(
                         "color_transfer"),
                     QJsonValue("smpte2084"));
            for (Media &m : project.media)
                if (m.id == c.media)
                    m.path = pq;
        } else if (change == "broadcast safe")
            project.broadcastSafe = true;
        ExportCounts counts;
        QVERIFY(!exportFilm(project, QSize(640, 360), true, &counts).isEmpty());
        QCOMPARE(counts.renderedFrames, rendered);
        QCOMPARE(counts.passedFrames + counts.renderedFrames, project.endFrame());
    }

    // A take cut again before where it was left, or the same cut twice: each
    // frame is decoded once, the second cut taking what the first decoded
    // and the reader going on from where it stands; read backwards, the film
    // is still whole and right.
    void takesCutAgainAreDecodedOnce_data()
    {
        QTest::addColumn<QList<Cut>>("cuts");
        QTest::addColumn<int>("decodes"); // at most; -1: not counted
        // Each file's first cut starts at its first frame, a key frame: the
        // frames shown, and one a reader decodes past where it stops.
        QTest::newRow("cut again before where it was left")
            << QList<Cut>{{0, 0, 10}, {1, 0, 6}, {0, 6, 10}, {1, 3, 8}} << 16 + 11 + 2;
        QTest::newRow("the same cut twice") << QList<Cut>{{0, 0, 8}, {1, 0, 4}, {0, 0, 8}} << 8 + 4 + 2;
        QTest::newRow("backwards") << QList<Cut>{{0, 20, 6}, {0, 2, 6}, {1, 10, 4}, {1, 0, 12}} << -1;
    }

    void takesCutAgainAreDecodedOnce()
    {
        QFETCH(QList<Cut>, cuts);
        QFETCH(int, decodes);
        const QList<int> numbers = expectedNumbers(cuts);
        ExportCounts counts;
        const QString path = exportFilm(cutsProject(cuts), QSize(1280, 720), true, &counts);
        QVERIFY(!path.isEmpty());
        QCOMPARE(counts.passedFrames, numbers.size());
        const QList<QImage> frames = framesOf(path, QSize(1280, 720));
        const QString wrong = wrongFrame(frames, numbers);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        if (decodes >= 0)
            QVERIFY2(counts.decodedFrames <= decodes, qPrintable(QStringLiteral("%1 decoded").arg(counts.decodedFrames)));
    }

    // Frames made ahead of the encoder in processor time nothing else wants
    // are made at the normal share as soon as the encoder would wait: beside
    // a program that keeps every processor busy the film still comes, with
    // every frame.
    void aBusyMachineDoesNotStarveTheFilm_data()
    {
        QTest::addColumn<bool>("rendered");
        QTest::newRow("decoded frames passed on") << false;
        QTest::newRow("rendered frames") << true;
    }

    void aBusyMachineDoesNotStarveTheFilm()
    {
        QFETCH(bool, rendered);
        Project project = cutsProject();
        const int64_t frames = 150;
        project.clips.clear();
        for (int64_t start = 0; start < frames; start += kSourceFrames) {
            Clip c;
            c.id = project.takeId();
            c.media = project.media.constFirst().id;
            c.track = project.trackIds(0).constFirst();
            c.start = start;
            c.length = std::min<int64_t>(kSourceFrames, frames - start);
            if (rendered)
                c.fx->params[Contrast].value = 15;
            project.clips.append(c);
        }
        const FewProcessors few;
        const BusyMachine busy(2 * few.count());
        QElapsedTimer clock;
        clock.start();
        ExportCounts counts;
        const QString path = exportFilm(project, project.size, true, &counts);
        const qint64 ms = clock.elapsed();
        QVERIFY(!path.isEmpty());
        QCOMPARE(counts.passedFrames + counts.renderedFrames, frames);
        QCOMPARE(counts.renderedFrames, rendered ? frames : 0);
        // Starved, the frames made in the idle share would take minutes.
        QVERIFY2(ms < 60000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(testsupport::probe(path, {"-count_frames", "-show_streams"})
                     .value("streams")
                     .toArray()
                     .first()
                     .toObject()
                     .value("nb_read_frames")
                     .toString()
                     .toLongLong(),
                 frames);
    }

private:
    Project cutsProject(const QList<Cut> &cuts = {std::cbegin(kCuts), std::cend(kCuts)}) const
    {
        Project p;
        p.size = QSize(1280, 720);
        p.fps = 25;
        int ids[2];
        for (int file : {0, 1}) {
            Media m;
            m.path = m_dir.filePath(QStringLiteral("source%1.mp4").arg(file));
            m.hasVideo = true;
            m.size = p.size;
            m.fps = 25;
            m.durationUs = kSourceFrames * 40000;
            ids[file] = p.addMedia(m);
        }
        int64_t start = 0;
        for (const Cut &cut : cuts) {
            Clip c;
            c.id = p.takeId();
            c.media = ids[cut.file];
            c.track = p.trackIds(0).constFirst();
            c.start = start;
            c.in = cut.in;
            c.length = cut.length;
            start += cut.length;
            p.clips.append(c);
        }
        return p;
    }

    // The film's path; empty on failure.
    QString exportFilm(const Project &project, QSize size, bool passThrough, ExportCounts *counts)
    {
        EncodeSettings s;
        s.path = m_dir.filePath(QStringLiteral("film%1.mp4").arg(++m_films));
        s.size = size;
        s.fps = 25;
        s.codec = QStringLiteral("h264");
        s.audioCodec = QStringLiteral("none");
        s.encoder = QStringLiteral("software");
        s.rateMode = QStringLiteral("quality");
        s.quality = 90;
        ExportServices services;
        services.passThrough = passThrough;
        services.counts = counts;
        QString message;
        if (!exportRun(project, s, nullptr, {}, &message, services)) {
            qWarning("%s", qPrintable(message));
            return {};
        }
        return s.path;
    }

    QTemporaryDir m_dir;
    int m_films = 0;
};

QTEST_MAIN(TestPassThrough)
#include "tst_passthrough.moc"
