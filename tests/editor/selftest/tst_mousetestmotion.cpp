// The later stretches of the scripted walk-through, run by the real editor
// program offscreen on a project of two films back to back: design from
// words, design files, motion looks, advanced tools, GIF export and the
// marketplace collections. The user's own files and packs come through it.
#include "editor/library/effectpack.h"
#include "editor/model/project.h"
#include "tests/editor/selftest/walkwaiting.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>

using namespace editor;

namespace {

// Seven minutes, in milliseconds. walk() passes it as the time limit of one editor run, and both
// tests make a run of their own.
constexpr int kRunMs = 420000;

// Registers a film with the project's own frame size, so p.size has to be set before this is
// called. At 25 frames a second one frame lasts 1000000 / 25 = 40000 microseconds, so 250 frames
// give 10000000, or ten seconds. The product is worked out in int, which holds up to 53687 frames.
int32_t addFilm(Project &p, const QString &path, int frames)
{
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.hasAudio = true;
    m.size = p.size;
    m.fps = 25;
    m.durationUs = frames * 40000;
    return p.addMedia(m);
}

// Puts the picture on V1 and the sound on A1 over the same span, both carrying one link id freshly
// taken from the project. The id of the video clip is returned, as that is the one the caller sets
// a transition on; the audio clip's id is dropped.
int32_t putLinked(Project &p, int32_t media, int64_t start, int64_t length, int64_t in)
{
    const int32_t link = p.takeId();
    const int32_t video = testsupport::put(p, media, testsupport::V1, start, length, in, link);
    testsupport::put(p, media, testsupport::A1, start, length, in, link);
    return video;
}

// A file that can't be opened reads as empty bytes, the same as an empty file. The comparisons
// further down still catch a lost file, because the bytes they expect are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a GIF file says of itself, read block by block: its screen size, the
// frames (image descriptors), whether it carries the looping block and the
// delay of its first frame in hundredths.
struct GifFacts
{
    bool valid = false;
    int width = 0;
    int height = 0;
    int frames = 0;
    bool loops = false;
    // Stays -1 until a graphic control block has been read, which keeps "no delay given" apart
    // from a real delay of 0.
    int delay = -1;
};

// Steps from block to block without decoding any picture data. valid is set only on reaching the
// closing byte 0x3b, so a file cut short or holding an unknown block comes back with valid false
// and whatever was counted up to there.
GifFacts readGif(const QByteArray &b)
{
    GifFacts g;
    // Gives -1 past the end, so a truncated file can be read without a bounds check at each use.
    // The cast through quint8 keeps bytes above 127 from turning negative and being taken for the
    // end. Only the upper end is checked: i must not be negative.
    const auto u8 = [&](qsizetype i) { return i < b.size() ? int(quint8(b.at(i))) : -1; };
    // GIF stores its numbers low byte first: the bytes 0x78 0x00 make 120. If either byte lies
    // past the end the result is -1.
    const auto u16 = [&](qsizetype i) { return u8(i) < 0 || u8(i + 1) < 0 ? -1 : u8(i) | (u8(i + 1) << 8); };
    if (!b.startsWith("GIF89a") && !b.startsWith("GIF87a"))
        return g;
    g.width = u16(6);
    g.height = u16(8);
    // Six bytes of signature and seven of screen description come before the first thing that may
    // vary in length.
    qsizetype at = 13;
    // The top bit of byte 10 says a global colour table follows, and its low three bits n give
    // 2^(n+1) colours of three bytes. With n = 7 that is 256 colours, 768 bytes, and the first
    // block starts at 13 + 768 = 781.
    if (u8(10) & 0x80)
        at += 3 * (1 << ((u8(10) & 7) + 1));
    // Data in a GIF comes as runs of a length byte and that many bytes, ended by a length of 0.
    // The result is the index just past that 0, or -1 if the file ends first, which also ends the
    // main loop.
    const auto skipSubBlocks = [&](qsizetype i) {
        while (u8(i) > 0)
            i += u8(i) + 1;
        return u8(i) == 0 ? i + 1 : qsizetype(-1);
    };
    while (at >= 0 && at < b.size()) {
        const int kind = u8(at);
        if (kind == 0x3b) {
            g.valid = true;
            break;
        }
        // An extension: its label is at +1 and its first length byte at +2, so the data starts at
        // +3. The graphic control block (0xf9) holds one byte of flags and then the delay, which
        // puts the delay at +4. The test on g.delay keeps the first frame's value when later
        // frames bring their own.
        if (kind == 0x21) {
            const int label = u8(at + 1);
            if (label == 0xf9 && g.delay < 0)
                g.delay = u16(at + 4);
            // The looping block is an application extension whose first run is the
            // eleven-character name, right after the length byte at +2.
            if (label == 0xff && b.mid(at + 3, 11) == "NETSCAPE2.0")
                g.loops = true;
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2c) {
            ++g.frames;
            const int flags = u8(at + 9);
            // The image descriptor takes ten bytes with its flags in the last. A local colour
            // table may follow, sized by the same rule as the global one. After it comes a single
            // byte, the starting code size of the compressed data, which is why the runs are
            // skipped from at + 1.
            at += 10;
            if (flags & 0x80)
                at += 3 * (1 << ((flags & 7) + 1));
            at = skipSubBlocks(at + 1);
        } else {
            // With an unknown kind of block there is no telling where the next one starts, so the
            // walk ends here and valid stays false.
            break;
        }
    }
    return g;
}

// A picture that is not one flat colour.
bool hasDetail(const QImage &p)
{
    // Looks at every fourth pixel of every fourth row and stops at the first that differs from the
    // top left corner, so detail falling between those points goes unseen. A picture that failed
    // to load has no rows and gives false.
    for (int y = 0; y < p.height(); y += 4)
        for (int x = 0; x < p.width(); x += 4)
            if (p.pixel(x, y) != p.pixel(0, 0))
                return true;
    return false;
}

// Two seconds of a picture whose left half is red and right half see-through.
bool makeSeeThrough(const QString &path, const QStringList &codec)
{
    // The alpha formula gives 255 for X below 80 and 0 from there on, half of the 160 pixels.
    // format=rgba comes before geq so that there is an alpha plane to write to.
    QProcess ffmpeg;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=red:s=160x90:r=25:d=2,format=rgba,"
                                    "geq=r='255':g='40':b='60':a='if(lt(X,80),255,0)'")};
    // ffmpeg applies options to the file named after them, so the codec settings have to stand
    // after the input and before the output path.
    args += codec;
    args.append(path);
    ffmpeg.start(testsupport::findProgram(QStringLiteral("ffmpeg")), args);
    // False if ffmpeg doesn't start, runs over a minute, ends with an error or leaves an empty
    // file. waitForFinished comes first because the exit code means nothing until the program has
    // ended.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// Checks that wait for the parts of the editor they look at: the library's
// design cards, video tools folder and effect folders by kind, motion looks
// of the kinds still without a painter, the skin tone tool, the video tool
// effect's player, video effects on this fixture's plain films, packs that
// restyle a graphic or carry a motion look, and the camera override while
// REC runs. Each fails until that part is built; the test then reports it
// as passing unexpectedly, to be taken off this list.

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared.
// Both walks use the same project and data folder, so the second one finds there what the first
// has left.
class TstMouseTestMotion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void laterStretches();
    void catalogueAddressKeepsOffTheNetwork();

private:
    testsupport::ProgramRun walk(const QProcessEnvironment &extra);

    // The films, the project and the folders named by the members below all lie inside this one.
    testsupport::TempDataDir m_dir;
    QString m_project;
    // Given to the editor as its TMPDIR. Nothing else is meant to write here, so laterStretches()
    // can demand that it is empty after the run.
    QString m_tmp;
    QString m_data;
    QString m_mov;
    QString m_webm;
};

// Makes what both walks need: two films with sound, a project that cuts them together, and two
// clips with an alpha channel. Qt Test skips the tests if a check in here fails.
void TstMouseTestMotion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::VideoSpec film;
    film.width = 1280;
    film.height = 720;
    film.withTone = true;
    const QString first = m_dir.filePath(QStringLiteral("first.mp4"));
    const QString second = m_dir.filePath(QStringLiteral("second.mp4"));
    QString why;
    // The frame counts, 250 and 150, have to agree with those given to addFilm() below, which
    // writes the length into the project without looking at the file.
    film.frames = 250;
    QVERIFY2(testsupport::makeVideo(first, film, &why), qPrintable(why));
    film.frames = 150;
    QVERIFY2(testsupport::makeVideo(second, film, &why), qPrintable(why));

    Project p;
    p.size = QSize(1280, 720);
    p.fps = 25;
    // The first film fills frames 0 to 150 and the second 150 to 250, beginning at its own frame
    // 10. The first has 100 unused frames after the cut and the second 10 before it, so both sides
    // have picture to spare for the ten-frame dissolve.
    putLinked(p, addFilm(p, first, 250), 0, 150, 0);
    const int32_t later = putLinked(p, addFilm(p, second, 150), 150, 100, 10);
    p.clip(later)->transition.kind = QStringLiteral("dissolve");
    p.clip(later)->transition.length = 10;
    m_project = m_dir.filePath(QStringLiteral("walk.jorvedit"));
    QFile out(m_project);
    // QVERIFY leaves the function on failure, so an empty document stops the test here and not in
    // the middle of a long run.
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(p.writeDocument()) > 0);
    // Closing flushes the buffered bytes to disk, where the editor, a separate process, will read
    // them.
    out.close();
    m_tmp = m_dir.subdir(QStringLiteral("tmp"));
    m_data = m_dir.subdir(QStringLiteral("data"));
    QVERIFY(!testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty());
    m_mov = m_dir.filePath(QStringLiteral("alpha.mov"));
    m_webm = m_dir.filePath(QStringLiteral("alpha.webm"));
    QVERIFY(makeSeeThrough(m_mov, {QStringLiteral("-c:v"), QStringLiteral("qtrle"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("argb")}));
    // Both codecs are picked with a pixel format that has an alpha channel. For VP9 the alternate
    // reference frames must be off, as ffmpeg's libvpx encoder refuses to write transparency with
    // them on.
    QVERIFY(makeSeeThrough(m_webm, {QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-pix_fmt"),
                                    QStringLiteral("yuva420p"), QStringLiteral("-auto-alt-ref"), QStringLiteral("0")}));
}

// Runs the editor on the project from start to end and returns its output, exit code and peak
// memory. The environment is built in layers, the caller's values last, so that extra wins over
// everything set before it.
testsupport::ProgramRun TstMouseTestMotion::walk(const QProcessEnvironment &extra)
{
    QProcess p;
    QProcessEnvironment env = testsupport::programEnvironment(m_dir);
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    const QString runtime = m_dir.subdir(QStringLiteral("runtime"));
    // The runtime directory has to belong to the user alone, mode 0700; Qt complains about one
    // with wider permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Clears these switches in case the base environment holds them, since a stray one would
    // change what the walk does. It must come before extra is added: laterStretches() sets
    // JORV_SAMPLE_OUT and the catalogue test sets JORV_MARKETPLACE_URL, and both would be lost the
    // other way round.
    for (const char *name : {"JORV_SHOT_DIR", "JORV_SAMPLE_OUT", "JORV_MARKETPLACE_URL", "JORV_MARKETPLACE_INPROCESS"})
        env.remove(QString::fromLatin1(name));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    const testsupport::ProgramRun run =
        testsupport::runToEndMeasured(p, QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                                      {QStringLiteral("--data-dir"), m_data, QStringLiteral("--mousetest"), m_project},
                                      kRunMs);
    // Noted for the record, never asserted.
    qInfo("walk-through: %lld ms, peak %lld KiB", qint64(clock.elapsed()), run.peakKib);
    return run;
}

// Records the user's files, makes one full walk, then checks three things in turn: the printed
// lines and exit code, the files left on disk, and the pictures and GIFs the run made. The output
// comes first because its failure messages say the most about what went wrong.
void TstMouseTestMotion::laterStretches()
{
    const QByteArray projectBefore = fileBytes(m_project);
    // The user's own pack and design file of the same name as the run's.
    const QString effects = QDir(m_data).filePath(QStringLiteral("effects"));
    // mkpath also succeeds when the folder is already there.
    QVERIFY(QDir().mkpath(effects));
    EffectPack own;
    own.id = QStringLiteral("users-own-look");
    own.name = QStringLiteral("My own look");
    QString why;
    QVERIFY2(own.write(EffectPack::fileNameFor(own.id, effects), nullptr, &why), qPrintable(why));
    // Taken after the user's own pack is written, so that pack must be in the list afterwards too.
    // Sorting by name gives both listings one order; names are compared here, not contents.
    const QStringList packsBefore = QDir(effects).entryList(QDir::Files, QDir::Name);
    const QString design = QDir(m_data).filePath(QStringLiteral("my design.jvcode"));
    const QByteArray usersDesign("{\"format\": \"jorv-design-code\", \"version\": 1, \"name\": \"Mine\"}");
    const QString usersPack = QDir(m_data).filePath(QStringLiteral("test pack.jvpxf"));
    // Both files get the same bytes. What they hold doesn't matter to the checks below, which only
    // ask that the bytes are unchanged.
    for (const QString &path : {design, usersPack}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(usersDesign) == usersDesign.size());
    }

    const QString samples = m_dir.subdir(QStringLiteral("samples"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("JORV_SAMPLE_OUT"), samples);
    extra.insert(QStringLiteral("JORV_TEST_ALPHA_MOV"), m_mov);
    extra.insert(QStringLiteral("JORV_TEST_ALPHA_WEBM"), m_webm);
    const testsupport::ProgramRun run = walk(extra);
    // Dropping empty parts removes the piece after the final line break, so the last entry is the
    // closing summary, which is compared further down.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() > 3, qPrintable(run.err));
    // Marks where the later stretches begin. The whole line has to match; -1 means the run never
    // got that far.
    const qsizetype start = lines.indexOf(QStringLiteral("ok   the Keys button closes the lanes"));
    QVERIFY2(start > 0, qPrintable(run.out));
    const QStringList mine = lines.mid(start + 1);
    // Figures noted for the record, never asserted.
    for (const QString &line : mine)
        if (line.startsWith(QLatin1String("later stretches: ")) || line.contains(QLatin1String("slowest tool sample"))
            || line.contains(QLatin1String("motion graphics draw fast"))
            || line.startsWith(QLatin1String("JavaScript tools: ")))
            qInfo("%s", qPrintable(line));
    QStringList failed;
    int waitingFailed = 0;
    // Goes through all lines, the earlier stretches included, and not just those in mine. "FAIL "
    // is five characters, so mid(5) leaves the bare text of the check to look up in the waiting
    // list. The cast to void lets the two branches of ?: have the same type, as append returns
    // nothing.
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("FAIL ")))
            walkwaiting::waiting(line.mid(5)) ? void(++waitingFailed) : failed.append(line.mid(5));
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    // Failures on the waiting list still count for the editor, so the exit code and the last line
    // must agree with the number found here: with three of them, code 1 and "3 failed".
    if (waitingFailed > 0) {
        QCOMPARE(run.code, 1);
        QCOMPARE(lines.constLast(), QStringLiteral("%1 failed").arg(waitingFailed));
    } else {
        QCOMPARE(run.code, 0);
        QCOMPARE(lines.constLast(), QStringLiteral("all passed"));
    }

    // Beginnings of lines, in the order the editor prints them. Many stop short of a figure or a
    // file detail that may differ from run to run; where a number is written out, it is part of
    // what is checked.
    const QStringList expected{
        QStringLiteral("ok   English keywords and quoted words are read (JORV NEWS | intro | energetic)"),
        QStringLiteral("ok   Russian keywords with their endings are read, the rest is shown: Добро пожаловать"),
        QStringLiteral("ok   Armenian keywords and words in «quotes» are read: "),
        QStringLiteral("ok   a style word after words to show stays with them; commas split the lines: GOAL / Final "
                       "match"),
        QStringLiteral("ok   names are not mistaken for keywords"),
        QStringLiteral("ok   what was understood is said under the box"),
        QStringLiteral("ok   eight different designs follow the rules (8): "),
        QStringLiteral("ok   the same seed makes the same design"),
        QStringLiteral("ok   another seed makes others"),
        QStringLiteral("ok   a kind asked for is kept by every design: "),
        QStringLiteral("ok   designs draw, fit the frame and come and go: "),
        QStringLiteral("ok   More like this keeps the kind, the style and the words, and changes the rest"),
        QStringLiteral("ok   an .jvcode is readable JSON and opens again the same "),
        QStringLiteral("ok   an .jvcode file is written and read "),
        QStringLiteral("ok   a recipe written by hand opens "),
        QStringLiteral("ok   formulas move it; a formula that is not arithmetic and an unknown tool are reported"),
        QStringLiteral("ok   other files and newer versions are refused with a reason"),
        QStringLiteral("ok   Create design is in the Presets page, after Text"),
        QStringLiteral("ok   before anything is typed it shows eight designs to start from (8)"),
        QStringLiteral("ok   Create makes eight cards from the words typed: "),
        QStringLiteral("ok   a design card shows its design"),
        QStringLiteral("ok   More like this: the chosen card first, seven like it after"),
        QStringLiteral("ok   a design card can be dropped on an empty place"),
        QStringLiteral("ok   a card dropped on the Program monitor adds a design clip at the playhead"),
        QStringLiteral("ok   the design is drawn into the film ("),
        QStringLiteral("ok   a design clip shows its words to type over"),
        QStringLiteral("ok   the words typed go into the design"),
        QStringLiteral("ok   a card dropped on a design clip changes its design and keeps its words"),
        QStringLiteral("ok   a design clip is saved with the project "),
        QStringLiteral("ok   an .jvcode file opened from disk goes onto the timeline"),
        QStringLiteral("ok   every Create design step is undone"),
        QStringLiteral("ok   the Create design box is only over its own cards"),
        QStringLiteral("ok   368 motion graphic looks (368)"),
        QStringLiteral("ok   each kind of motion graphic has twenty looks"),
        QStringLiteral("ok   camera animation has twenty moves ("),
        QStringLiteral("ok   every motion graphic look draws at every moment"),
        QStringLiteral("ok   motion graphics draw fast ("),
        QStringLiteral("ok   a motion graphic is added at the playhead with its sample words"),
        QStringLiteral("ok   another look changes the selected motion graphic"),
        QStringLiteral("ok   51 advanced tools: 20 colour, 31 VFX (51)"),
        QStringLiteral("ok   every advanced tool changes its sample picture"),
        QStringLiteral("ok   every tool setting has a name"),
        QStringLiteral("ok   the slowest tool sample takes "),
        QStringLiteral("ok   the simulations move on with time"),
        QStringLiteral("ok   a simulation gives the same frame when time goes back"),
        QStringLiteral("ok   path pull changes the picture near its path and leaves the far side alone"),
        QStringLiteral("ok   path pull: its four looks differ"),
        QStringLiteral("ok   path pull: its four ways of travel differ"),
        QStringLiteral("ok   path pull flows on with time and gives the same frame again"),
        QStringLiteral("ok   path pull follows its path when the path moves"),
        QStringLiteral("ok   path pull: several paths pull together"),
        QStringLiteral("ok   path pull without a path pulls along an S of its own"),
        QStringLiteral("ok   a Path mask cuts nothing"),
        QStringLiteral("ok   a Path mask is saved and opened again"),
        QStringLiteral("ok   a path is an open curve from its first point to its last"),
        QStringLiteral("ok   flex warp: at rest the lattice is the plain grid"),
        QStringLiteral("ok   flex warp leaves the picture alone while no point has moved"),
        QStringLiteral("ok   flex warp: the surface goes through the moved point and the far corners stay"),
        QStringLiteral("ok   flex warp carries the picture with the point, smoothly, and nothing outside the lattice "
                       "changes"),
        QStringLiteral("ok   flex warp: straight lines between the points, or smooth curves through them"),
        QStringLiteral("ok   flex warp's cage: the border bends and the inside follows evenly, not its own points"),
        QStringLiteral("ok   flex warp's soft radius: full at the point, less further out, nothing past it"),
        QStringLiteral("ok   flex warp is saved and opened again, with its keys"),
        QStringLiteral("ok   resetting the picture takes the flex warp away"),
        QStringLiteral("ok   flex warp fits its lattice round what the layer shows"),
        QStringLiteral("~ video effects in "),
        QStringLiteral("ok   chroma key finds the screen by itself and keeps the person"),
        QStringLiteral("ok   video effects are saved with their keyframes and switches"),
        QStringLiteral("ok   video effect keyframes move with a pasted clip; a reset takes them away"),
        QStringLiteral(
            "ok   video effects from the library go onto the selected clip, each a section in Effect controls"),
        QStringLiteral("ok   the program picture shows the clip's video effects"),
        QStringLiteral("ok   putting video effects on is undone step by step"),
        QStringLiteral("ok   the effects are folders that open and shut; opened, the first kind shows its cards in a "
                       "grid (8)"),
        QStringLiteral("ok   a starred effect is in Favourites; Radial blur has its two kinds as variants"),
        QStringLiteral("ok   See them all shows the variants as cards (4)"),
        QStringLiteral("ok   a heading in Effect controls folds its group away (rows and keyframe lanes) and opens it "
                       "again; it is remembered"),
        QStringLiteral("ok   a variant goes onto the clip with its own setting"),
        QStringLiteral(
            "ok   used from the library, the clip's controls come up at the effect, its settings open (110)"),
        QStringLiteral("ok   a JavaScript tool's text setting changes what it draws"),
        QStringLiteral("~ JavaScript tools in "),
        QStringLiteral("ok   a JavaScript tool goes onto a clip from the library, its settings in Effect controls, and "
                       "moves the picture (11)"),
        QStringLiteral("ok   a video tool is in the exported film: "),
        QStringLiteral("ok   Export > Video tool makes a see-through video tool of the edit: "),
        QStringLiteral("ok   3 videos become video tools that keep their see-through parts and go onto a clip (1 1) "),
        QStringLiteral("ok   each kind opens to its effects by name; 3D and Tracking folders ("),
        QStringLiteral(
            "ok   3D: a clip made a 3D layer; the 3D workspace; the virtual camera records its movement with REC "
            "as keyframes (11111"),
        QStringLiteral(
            "ok   3D: the virtual camera switches off and on; ready camera animations (push in, orbit, handheld "
            "shake) start at the playhead; Still camera takes them off (111111)"),
        QStringLiteral(
            "ok   3D again puts the windows back; Undo takes the recording, the camera and the 3D layer back "
            "(0000)"),
        QStringLiteral("ok   a GIF is written with its frames and colours (6 read) "),
        QStringLiteral("ok   Make a GIF writes a part of the sequence "),
        QStringLiteral("ok   tools from the library go onto the selected clip, one after another, with their default "
                       "settings"),
        QStringLiteral("ok   a tool's settings are changed from its rows"),
        QStringLiteral("ok   the tools and their settings are saved with the project"),
        QStringLiteral("ok   the program picture shows the clip's tools"),
        QStringLiteral("ok   putting tools on is undone step by step"),
        QStringLiteral("ok   the Marketplace opens in test mode"),
        QStringLiteral("ok   the Corvale collection is one pack (12 effects)"),
        QStringLiteral("ok   a pack opens to show its 12 effects, and closes again"),
        QStringLiteral("ok   Quennic's packs are in their collections"),
        QStringLiteral(
            "ok   weather maps are for the live studio, motion packs for montage, the on-air collections for "
            "both"),
        QStringLiteral("ok   the Montage tab shows "),
        QStringLiteral("ok   a DESK 9 graphic pack applied over footage adds its graphic and leaves the footage alone"),
        QStringLiteral("ok   a DESK 9 pack on a selected graphic restyles it and keeps its words"),
        QStringLiteral("ok   Saltory has 16 packs of 20 looks (16 packs)"),
        QStringLiteral("ok   a motion look applied over footage adds its motion graphic and leaves the footage alone"),
        QStringLiteral("ok   the whole showcase pack comes at once: its 9 scenes (9)"),
        QStringLiteral("ok   a pack is deleted from My effects"),
        QStringLiteral("later stretches: "),
    };
    // Runs forward only, through both loops. Lines not listed may stand between two expected ones,
    // but an expected line printed too early is not found, and one printed line can't serve for
    // two entries.
    qsizetype at = 0;
    for (const QString &want : expected) {
        // A check on the waiting list is not looked for, as it may have printed FAIL in place of
        // ok. The position stays where it is for the next entry.
        if (walkwaiting::waiting(want.mid(5)))
            continue;
        // A leading "~" matches a check whose text begins with a count.
        const auto matches = [&want](const QString &line) {
            // mid(1) takes off the "~" but keeps the space after it: "~ JavaScript tools in "
            // finds any ok line with " JavaScript tools in " somewhere in it, whatever count comes
            // before.
            return want.startsWith(QLatin1Char('~')) ? line.startsWith(QLatin1String("ok   ")) && line.contains(want.mid(1))
                                                     : line.startsWith(want);
        };
        while (at < mine.size() && !matches(mine.at(at)))
            ++at;
        // On a miss the search has run to the end of the output, so the message gives the line
        // wanted and then everything printed, to show what came in its place.
        QVERIFY2(at < mine.size(), qPrintable(want + QStringLiteral("\n") + mine.join(QLatin1Char('\n'))));
        ++at;
    }

    walkwaiting::expectFailures(mine);

    // The user's pack and design file are back as they were; nothing else of the run is left.
    QCOMPARE(QDir(effects).entryList(QDir::Files, QDir::Name), packsBefore);
    QCOMPARE(fileBytes(design), usersDesign);
    QCOMPARE(fileBytes(usersPack), usersDesign);
    QCOMPARE(QDir(m_data).entryList({QStringLiteral("*.kept-*")}, QDir::Files), QStringList());
    // Hidden brings in names that begin with a dot, which a plain listing leaves out. Without
    // NoDotAndDotDot the folder's own "." and ".." would be listed and the result could never be
    // empty.
    QCOMPARE(QDir(m_tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(fileBytes(m_project), projectBefore);

    // The GIFs stay: six frames of 120 x 68 that loop, 7 hundredths each.
    const QString gif = QDir(m_data).filePath(QStringLiteral("test.gif"));
    // The file is examined twice: by the block reader above, for the looping and the delay, and
    // then by ffprobe, which has to decode the frames and so shows that the picture data can be
    // read as well.
    const GifFacts facts = readGif(fileBytes(gif));
    QVERIFY(facts.valid);
    QCOMPARE(facts.frames, 6);
    QCOMPARE(QSize(facts.width, facts.height), QSize(120, 68));
    QVERIFY(facts.loops);
    QCOMPARE(facts.delay, 7);
    // -count_frames makes ffprobe decode the stream and report nb_read_frames, which it writes as
    // a string; that is why the count is compared with "6" as text.
    const QJsonObject probed = testsupport::probe(gif, {QStringLiteral("-count_frames")});
    const QJsonObject stream = probed.value(QStringLiteral("streams")).toArray().first().toObject();
    QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("gif"));
    QCOMPARE(stream.value(QStringLiteral("width")).toInt(), 120);
    QCOMPARE(stream.value(QStringLiteral("height")).toInt(), 68);
    QCOMPARE(stream.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("6"));
    // Only the format is checked for this one; its size and number of frames are left open.
    const QJsonObject sequence = testsupport::probe(QDir(m_data).filePath(QStringLiteral("sequence.gif")));
    QCOMPARE(sequence.value(QStringLiteral("streams"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("codec_name"))
                 .toString(),
             QStringLiteral("gif"));

    // The sample pictures, at their sizes and not one flat colour.
    QList<std::pair<QString, QSize>> sheets{{QStringLiteral("threed-workspace.png"), QSize(1600, 900)},
                                            {QStringLiteral("threed-camera-animation.png"), QSize(420, 900)},
                                            {QStringLiteral("effects-panel.png"), QSize(760, 520)},
                                            {QStringLiteral("js-tools.png"), QSize(1920, 2080)}};
    // One picture for each of path pull's four looks, pathpull-0.png to pathpull-3.png.
    for (int look = 0; look < 4; ++look)
        sheets.append({QStringLiteral("pathpull-%1.png").arg(look), QSize(640, 360)});
    // Eight effects to a row of 132 pixels.
    const QImage effectSheet(QDir(samples).filePath(QStringLiteral("video-effects-sheet.png")));
    QCOMPARE(effectSheet.width(), 1600);
    QVERIFY(effectSheet.height() >= 7 * 132 && effectSheet.height() % 132 == 0);
    QVERIFY(hasDetail(effectSheet));
    for (const auto &[name, size] : sheets) {
        const QImage sheet(QDir(samples).filePath(name));
        // A missing or unreadable file loads as a null image of size 0 x 0, so it already fails
        // here.
        QCOMPARE(sheet.size(), size);
        QVERIFY2(hasDetail(sheet), qPrintable(name));
    }
}

// Runs the same walk with a catalogue address set. The marketplace checks must then fail by name,
// the rest of the walk must carry on, and no connection may be made to the address.
void TstMouseTestMotion::catalogueAddressKeepsOffTheNetwork()
{
    // A catalogue that listens but is never to be asked: the marketplace checks fail without it.
    QTcpServer catalogue;
    // No port is given, so the system picks a free one. serverPort() knows it only once listen()
    // has succeeded, so the address is put together after this.
    QVERIFY(catalogue.listen(QHostAddress::LocalHost));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("JORV_MARKETPLACE_URL"),
                 QStringLiteral("http://127.0.0.1:%1/catalog.json").arg(catalogue.serverPort()));
    const testsupport::ProgramRun run = walk(extra);
    // walk() blocks without running an event loop, but the system queues connections for a
    // listening socket by itself. One made at any time during the run would still be waiting here,
    // so a short wait of 200 ms is enough to find it.
    QVERIFY(!catalogue.waitForNewConnection(200));
    QCOMPARE(run.code, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Counts whole lines equal to this text, so a failure with anything added to it would not be
    // included. The exit code of 1 above goes with these failures.
    QCOMPARE(lines.count(QStringLiteral("FAIL a catalogue address is set")), 2);
    QVERIFY(!run.out.contains(QLatin1String("the Marketplace opens in test mode")));
    // In laterStretches() this check comes after the marketplace ones, so finding it here shows
    // the walk went on past the failures.
    QVERIFY(lines.contains(QStringLiteral("ok   a pack is deleted from My effects")));
}

// The moc file is included below because a class with Q_OBJECT is declared in this .cpp and not in
// a header; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TstMouseTestMotion)
#include "tst_mousetestmotion.moc"
