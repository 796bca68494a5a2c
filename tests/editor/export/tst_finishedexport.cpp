// A finished edit (pieces of three clips with dissolves between them, a look
// file on each and a translucent picture over all) exported losslessly: every
// frame of the film is the renderer's own picture of that frame, converted,
// however its pieces read their takes (again, backwards, reversed, faster,
// slower, around a freeze frame), and a frame two pieces read is decoded once.
#include "editor/effects/transitioninstall.h"
#include "editor/export/exporter.h"
#include "editor/export/pictureconvert.h"
#include "editor/model/editorcontext.h"
#include "editor/render/renderer.h"
#include "tests/support/fileopens.h"
#include "tests/support/mediafixtures.h"

#include <QSet>

#include <sched.h>

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
}

using namespace editor;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kSourceFrames = 40;
constexpr int kPieceFrames = 10;
constexpr int kDissolveFrames = 4;

// The film's frames as yuv420p bytes, one after another.
QByteArray rawFrames(const QString &file)
{
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// The picture as the exporter converts it, in yuv420p bytes.
QByteArray converted(const QImage &picture)
{
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0 || !bgraToYuv420(picture, frame.get()))
        return {};
    QByteArray out;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? kWidth / 2 : kWidth;
        const int h = plane ? kHeight / 2 : kHeight;
        for (int y = 0; y < h; ++y)
            out.append(reinterpret_cast<const char *>(frame->data[plane] + y * frame->linesize[plane]), w);
    }
    return out;
}

// One piece of an edit: a take (0-2, or -1 for the freeze picture), its
// first source frame, its length, its speed and direction.
struct Piece
{
    int take = 0;
    int in = 0;
    int length = kPieceFrames;
    double speed = 1.0;
    bool reverse = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Piece>)

class TestFinishedExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Project m_project;
    QList<int> m_takes; // media ids
    int m_freeze = 0;   // the freeze frame's media id
    QString m_look;
    std::shared_ptr<EditorContext> m_context = std::make_shared<EditorContext>();

    // The film at its own size and rate, without sound, in ffv1.
    EncodeSettings lossless(const QString &name) const
    {
        EncodeSettings s;
        s.path = m_dir.filePath(name);
        s.size = m_project.size;
        s.fps = 25;
        s.codec = QStringLiteral("ffv1");
        s.audioCodec = QStringLiteral("none");
        return s;
    }

    // The pieces in turn on the first track, a dissolve before each but the
    // first (and those around the freeze frame, cut to it), the look on
    // each, the title over all.
    Project edit(const QList<Piece> &pieces) const
    {
        Project p = m_project;
        p.clips.clear();
        int64_t start = 0;
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const Piece &piece = pieces[k];
            Clip c;
            c.id = p.takeId();
            c.media = piece.take < 0 ? m_freeze : m_takes.at(piece.take);
            c.track = p.trackIds(0).constFirst();
            c.start = start;
            c.in = piece.in;
            c.length = piece.length;
            c.speed = piece.speed;
            c.reverse = piece.reverse;
            c.fx->lut = m_look;
            if (k > 0 && piece.take >= 0 && pieces[k - 1].take >= 0) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = kDissolveFrames;
            }
            p.clips.append(c);
            start += piece.length;
        }
        Clip over = m_project.clips.constLast();
        over.id = p.takeId();
        over.length = start;
        p.clips.append(over);
        return p;
    }

    // The source frames of each take the film shows: a piece's own, and
    // those it shows past its end under the next piece's dissolve.
    static int64_t framesShown(const Project &p)
    {
        QHash<int, QSet<int64_t>> shown;
        const QList<Clip> clips(p.clips.cbegin(), p.clips.cend());
        for (qsizetype k = 0; k < clips.size(); ++k) {
            const Clip &c = clips[k];
            const Media *m = p.mediaById(c.media);
            if (!m || m->still || c.track != p.trackIds(0).constFirst())
                continue;
            int64_t tail = 0;
            for (const Clip &next : clips)
                if (next.track == c.track && next.start == c.start + c.length && next.transition.isSet())
                    tail = next.transition.length;
            for (int64_t f = 0; f < c.length + tail; ++f)
                shown[c.media].insert(std::clamp<int64_t>(c.in + f, 0, kSourceFrames - 1));
        }
        int64_t total = 0;
        for (const QSet<int64_t> &frames : std::as_const(shown))
            total += frames.size();
        return total;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!testsupport::findProgram("ffmpeg").isEmpty(), "ffmpeg is needed");
        installTransitions(*m_context, QString());
        m_project.size = QSize(kWidth, kHeight);
        m_project.fps = 25;
        QList<int> clips;
        for (int i = 0; i < 3; ++i) {
            testsupport::VideoSpec spec;
            spec.width = kWidth;
            spec.height = kHeight;
            spec.frames = kSourceFrames;
            spec.painter = [i](int frame) {
                return testsupport::movingTexturePicture(kWidth, kHeight, frame + 50 * i);
            };
            const QString path = m_dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
            QVERIFY(testsupport::makeVideo(path, spec));
            Media m;
            m.path = path;
            m.hasVideo = true;
            m.size = m_project.size;
            m.fps = 25;
            m.durationUs = kSourceFrames * 40000;
            clips.append(m_project.addMedia(m));
        }
        m_takes = clips;
        Media freeze;
        freeze.path = m_dir.filePath(QStringLiteral("freeze.png"));
        freeze.hasVideo = true;
        freeze.still = true;
        freeze.size = m_project.size;
        QVERIFY(testsupport::makePicture(freeze.path, testsupport::movingTexturePicture(kWidth, kHeight, 17)));
        m_freeze = m_project.addMedia(freeze);
        // A look that moves every channel, on a lattice of five points.
        QByteArray cube = "LUT_3D_SIZE 5\n";
        for (int b = 0; b < 5; ++b)
            for (int g = 0; g < 5; ++g)
                for (int r = 0; r < 5; ++r)
                    cube += QByteArray::number(std::min(1.0, r / 4.0 * 0.8 + 0.15)) + ' '
                        + QByteArray::number(g / 4.0 * g / 4.0) + ' ' + QByteArray::number(1.0 - b / 4.0 * 0.7) + '\n';
        const QString look = m_dir.filePath(QStringLiteral("look.cube"));
        QFile f(look);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cube);
        f.close();
        m_look = look;
        QImage title(m_project.size, QImage::Format_ARGB32_Premultiplied);
        title.fill(Qt::transparent);
        QPainter p(&title);
        p.fillRect(QRect(20, 120, 200, 40), QColor(20, 40, 120, 160));
        p.end();
        Media still;
        still.path = m_dir.filePath(QStringLiteral("title.png"));
        still.hasVideo = true;
        still.still = true;
        still.size = m_project.size;
        QVERIFY(testsupport::makePicture(still.path, title));
        for (int k = 0; k < 6; ++k) {
            Clip c;
            c.id = m_project.takeId();
            c.media = clips.at(k % 3);
            c.track = m_project.trackIds(0).constFirst();
            c.start = k * kPieceFrames;
            c.in = (k / 3) * 12;
            c.length = kPieceFrames;
            c.fx->lut = look;
            if (k > 0) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = kDissolveFrames;
            }
            m_project.clips.append(c);
        }
        Clip over;
        over.id = m_project.takeId();
        over.media = m_project.addMedia(still);
        over.track = m_project.trackIds(0).at(1);
        over.length = m_project.endFrame();
        m_project.clips.append(over);
    }

    void everyFrameIsTheRenderersPicture_data()
    {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<bool>("once"); // every frame shown decoded once
        QTest::newRow("pieces of three takes") << QList<Piece>() << true;
        // Each piece starts 4 frames into the one before, past the pictures
        // a reader keeps at hand.
        QList<Piece> again;
        for (int k = 0; k < 4; ++k)
            again.append(Piece{0, k * 4, 10});
        QTest::newRow("one take cut again") << again << true;
        QList<Piece> between;
        for (int k = 0; k < 6; ++k)
            between.append(Piece{k % 2, (k / 2) * 6, 14});
        QTest::newRow("two takes in turn, overlapping") << between << true;
        QTest::newRow("the same piece twice") << QList<Piece>{{0, 0, 12}, {1, 0}, {0, 0, 12}} << true;
        QTest::newRow("backwards") << QList<Piece>{{0, 24}, {0, 4}, {1, 20}, {0, 14}} << false;
        QTest::newRow("reversed") << QList<Piece>{{0, 0}, {0, 10, 10, 1.0, true}, {0, 8}} << false;
        QTest::newRow("faster and slower")
            << QList<Piece>{{0, 0}, {0, 10, 10, 2.0}, {1, 4, 12, 0.5}, {0, 6}} << false;
        QTest::newRow("around a freeze frame") << QList<Piece>{{0, 0}, {-1, 0, 6}, {0, 10}, {1, 0}} << true;
    }

    void everyFrameIsTheRenderersPicture()
    {
        QFETCH(QList<Piece>, pieces);
        QFETCH(bool, once);
        const Project film = pieces.isEmpty() ? m_project : edit(pieces);
        const EncodeSettings s = lossless(QStringLiteral("finished.mkv"));
        QFile::remove(s.path);
        ExportServices services;
        services.context = m_context;
        ExportCounts counts;
        services.counts = &counts;
        QString message;
        QVERIFY2(exportRun(film, s, nullptr, {}, &message, services), qPrintable(message));
        const QByteArray pictures = rawFrames(s.path);
        const int frameBytes = kWidth * kHeight * 3 / 2;
        QCOMPARE(pictures.size(), frameBytes * film.endFrame());

        Renderer renderer(film.size, m_context);
        renderer.setProject(film);
        for (int i = 0; i < film.endFrame(); ++i) {
            const QByteArray want = converted(renderer.renderFrame(i));
            QVERIFY2(want == pictures.mid(i * frameBytes, frameBytes), qPrintable(QStringLiteral("frame %1").arg(i)));
        }
        // The workers share what is decoded where the machine gives them
        // two processors each at least.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        if (!once || sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) < 4)
            return;
        // Beside each take's frames shown, a reader decodes one frame past
        // where it stops.
        const int64_t shown = framesShown(film);
        QVERIFY2(counts.decodedFrames <= shown + 3,
                 qPrintable(QStringLiteral("%1 decoded for %2 shown").arg(counts.decodedFrames).arg(shown)));
    }

    // The workers all start at the film's first frames at once: its file is
    // opened once and read from there, not opened and sought again for each
    // frame the first reader had gone past before another asked for it.
    void theFirstFileIsOpenedOnce()
    {
        Project film = m_project;
        film.clips.removeIf([&](const Clip &c) { return c.start > 0 || c.track != film.trackIds(0).constFirst(); });
        QCOMPARE(film.clips.size(), 1);
        const QString clip = film.mediaById(film.clips.constFirst().media)->path;
        const EncodeSettings s = lossless(QStringLiteral("first.mkv"));
        ExportServices services;
        services.context = m_context;
        ExportCounts counts;
        services.counts = &counts;
        for (int round = 0; round < 8; ++round) {
            QFile::remove(s.path);
            testsupport::FileOpens opens(clip);
            QVERIFY(opens.isWatching());
            QString message;
            QVERIFY2(exportRun(film, s, nullptr, {}, &message, services), qPrintable(message));
            QCOMPARE(counts.renderedFrames, film.endFrame());
            QCOMPARE(opens.count(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestFinishedExport)
#include "tst_finishedexport.moc"
