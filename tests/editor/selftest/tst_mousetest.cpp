// The scripted walk-through run by the real editor program, offscreen, on a
// project of two films back to back with their sound and a dissolve.
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/effectpack.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/project.h"
#include "tests/editor/selftest/walkwaiting.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

using namespace editor;

namespace {

// Four minutes in milliseconds, the limit walk() gives to every run, whether the project is
// complete or refused early.
constexpr int kRunMs = 240000;

// Registers a film as media with picture and sound and returns its id. The file is not opened
// here, so the frame count must match what was really written to it. The project's size has to be
// set before the call, because the media takes it over.
int32_t addFilm(Project &p, const QString &path, int frames)
{
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.hasAudio = true;
    m.size = p.size;
    m.fps = 25;
    // A frame at 25 fps lasts 40000 µs, so 250 frames give 10,000,000 µs, which is 10 s, and 150
    // frames give 6 s. The factor belongs to the fps set above; change one and the other has to
    // follow.
    m.durationUs = frames * 40000;
    return p.addMedia(m);
}

// A picture clip and its sound, linked as one group.
int32_t putLinked(Project &p, int32_t media, int64_t start, int64_t length, int64_t in)
{
    // The link id is taken first because both clips carry it. The picture's id alone is returned,
    // which is the one initTestCase needs to set a transition.
    const int32_t link = p.takeId();
    const int32_t video = testsupport::put(p, media, testsupport::V1, start, length, in, link);
    testsupport::put(p, media, testsupport::A1, start, length, in, link);
    return video;
}

// The kind a dropped transition brings: the first in the catalogue other
// than the one the clip has.
QString firstKindOtherThan(const QString &had)
{
    // Goes through the catalogue in its own order and stops at the first kind unlike had. Called
    // with an empty string, as walksTheWindow does for a clip without a transition, it gives the
    // first kind that is not empty.
    for (const TransitionEntry &e : Transitions::catalogue())
        if (e.transition.kind != had)
            return e.transition.kind;
    // Reached when the catalogue is empty or holds no other kind.
    return {};
}

// A file that cannot be opened reads as empty, just like one with nothing in it. Seeded user files
// have content, so a deleted one still shows up as changed. Comparing two reads of the same file
// proves something only if it was there to begin with, which initTestCase makes sure of for the
// project.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole array was taken. Opening for writing empties an existing file, and
// QFile makes no folders, so the parent folder has to be there already.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Not one flat colour: some pixel differs from the first.
bool hasDetail(const QImage &picture)
{
    // One common format lets the pixels be compared as plain values, whatever format the picture
    // was loaded in. A picture that failed to load has no width or height, so the loops never run
    // and the answer is false.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != argb.pixel(0, 0))
                return true;
    return false;
}

// The user's own files under the names the walk-through writes, and a pack
// and a design of the user's named like those the walk-through makes.
struct UserFiles
{
    // Holds the exact bytes as they were handed to the disk. seed() fills it, and changed()
    // compares against it after a walk, so nothing may alter it in between.
    QMap<QString, QByteArray> files; // path -> bytes

    // Gathers all the contents first, then makes the folders, then writes. The data argument must
    // be the folder that walk() passes as --data-dir, or the program would never meet these files.
    // The first failed write ends it with false, and the QVERIFY in initTestCase then keeps the
    // tests from running on half a set.
    bool seed(const QString &data)
    {
        // Plain text is enough here, as these files only have to come through unchanged. Each one
        // contains its own name, so two files swapped with each other would be noticed too.
        for (const char *name : {"test pack.jvpxf", "title tool.jvpxf", "my design.jvbps"})
            files.insert(QDir(data).filePath(QLatin1String(name)), QByteArrayLiteral("the user's own ") + name);
        // The three files above clash with the walk-through by file name. This pack and the design
        // below are real ones in files called "users own", and they clash by the name stored
        // inside.
        EffectPack pack;
        pack.id = QStringLiteral("pack-users-own");
        pack.name = QStringLiteral("Title tool");
        pack.video = true;
        pack.anim.params[Opacity].value = 50;
        files.insert(QDir(data).filePath(QStringLiteral("effects/users own.jvpxf")), pack.toBytes());
        TextDesign design;
        design.name = QStringLiteral("Mine");
        design.layers = {TextDesign::newLayer(QStringLiteral("fill"))};
        files.insert(QDir(data).filePath(QStringLiteral("designs/users own.jvbps")), TextDesign::toBytes(design));
        // Both folders have to exist before the loop below, since writeBytes() cannot create them.
        // mkpath() also succeeds when a folder is already there.
        QDir().mkpath(QDir(data).filePath(QStringLiteral("effects")));
        QDir().mkpath(QDir(data).filePath(QStringLiteral("designs")));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (!writeBytes(it.key(), it.value()))
                return false;
        return true;
    }
    // Reads every seeded file back and returns the paths whose bytes differ, so an empty list
    // means that all is well. An edited, shortened or deleted file is listed; a new file beside
    // them is not, which is why checkPacksAndDesigns looks for leftovers separately.
    QStringList changed() const
    {
        QStringList out;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (fileBytes(it.key()) != it.value())
                out.append(it.key());
        return out;
    }
};

// The checks of the packs, designs, transitions, Presets page and layouts,
// in the order they run, with this project's numbers.
const QStringList kPackAndDesignChecks{
    QStringLiteral("ok   an effect pack is saved sealed: no readable text inside"),
    QStringLiteral("ok   the pack opens again with its name"),
    QStringLiteral("ok   a changed pack is refused"),
    QStringLiteral("ok   a file that is not a pack is refused"),
    QStringLiteral("ok   the saved pack is in My effects"),
    QStringLiteral("ok   the same pack opened twice is kept once"),
    QStringLiteral("ok   applied to another clip: the keyframes keep to its start and end"),
    QStringLiteral("ok   applying a pack is undone in one step"),
    QStringLiteral("ok   a title is added to save as a tool"),
    QStringLiteral("ok   a title is saved as a whole tool (.jvpxf)"),
    QStringLiteral("ok   a tool pack can be dropped on an empty place; an effects pack needs a clip"),
    QStringLiteral("ok   with nothing selected the tool is added as a new title with every setting"),
    QStringLiteral("ok   on footage the tool adds a title and leaves the picture alone"),
    QStringLiteral("ok   35 JORV presets: 10 particles, 10 overlays, 10 VFX, 5 cameras; titles are text designs (35)"),
    QStringLiteral("ok   every JORV preset has a name of its own"),
    QStringLiteral("ok   every JORV preset adds its own tool with its settings"),
    QStringLiteral("ok   JORV presets cannot be deleted"),
    QStringLiteral("ok   JORV text designs, each with a name of its own ("),
    QStringLiteral("ok   a design formula is worked out"),
    QStringLiteral("ok   formula variables, powers and rand(seed) are steady"),
    QStringLiteral("ok   anything but arithmetic is refused in a formula"),
    QStringLiteral("ok   dividing by nothing gives 0; formulas with time move"),
    QStringLiteral("ok   some JORV designs move by formulas"),
    QStringLiteral("ok   a design is sealed (.jvbps) and opens again the same"),
    QStringLiteral("ok   an effect pack or a changed file is not opened as a design"),
    QStringLiteral("ok   a title with a design is drawn in it instead of its look"),
    QStringLiteral("ok   a design with formulas moves with the time"),
    QStringLiteral("ok   the one text is JORV's first design and has a motion layer"),
    QStringLiteral("ok   the text comes in word by word and goes out before its end ("),
    QStringLiteral("ok   a slow zoom makes the words bigger through the title"),
    QStringLiteral("ok   a title's soft wipe comes in from the left and goes out from the left ("),
    QStringLiteral("ok   the motion layer: in and out ways, by letters, words or line, length, one after another, "
                   "slow zoom"),
    QStringLiteral("ok   in 3D the extrude depth gives the letters solid sides ("),
    QStringLiteral("ok   a title's design is kept with the project"),
    QStringLiteral("ok   a design can be dropped on an empty place"),
    QStringLiteral("ok   the Presets page: the one text first, then whole tools, JORV's and the user's; the "
                   "transitions have their own page designs,create,jorv:"),
    QStringLiteral("ok   the Transitions page keeps the Kosmos pack apart, under a heading of its own"),
    QStringLiteral("ok   the Transitions page: all of them, then each style "),
    QStringLiteral("ok   presets are no longer mixed into the Effects library"),
    QStringLiteral("ok   a design dropped on an empty place adds a title with it"),
    QStringLiteral("ok   a design dropped on a title keeps its words"),
    QStringLiteral("ok   the Design list shows the layers of the title's design"),
    QStringLiteral("ok   a title's Look list has every design and shows its own ("),
    QStringLiteral("ok   a look chosen in the list keeps the words and how they come in"),
    QStringLiteral("ok   a design saved as .jvbps is kept under My designs"),
    QStringLiteral("ok   the same design opened twice is kept once"),
    QStringLiteral("ok   a design of My designs can be deleted"),
    QStringLiteral("ok   shake, film strip, glass, lens distortion and kaleidoscope go from one picture to the next: "),
    QStringLiteral("ok   the Kosmos transitions go from one picture to the next, their colour echoes running ahead: "),
    QStringLiteral("ok   the Kosmos pack has its own "),
    QStringLiteral("ok   Through the window flies into the window drawn on the clip ("),
    QStringLiteral("ok   the new transitions are among the presets (32)"),
    QStringLiteral("ok   the transition list: a heading per style ("),
    QStringLiteral("ok   many titles with designs on one video (13)"),
    QStringLiteral("ok   the top bar has a Presets key"),
    QStringLiteral("ok   the Presets page takes the place of the media and the source deck; the monitor and the "
                   "timeline stay"),
    QStringLiteral("ok   the Presets page is where the decks were, left of the Program monitor"),
    QStringLiteral("ok   the Presets page runs from the top to the bottom, the timeline beside it"),
    QStringLiteral("ok   with the Presets page open the monitor and the inspector keep their widths ("),
    QStringLiteral("ok   presets are names in a list, by group, not a page of mixed cards"),
    QStringLiteral("ok   one text card, not a card per design ("),
    QStringLiteral("ok   no black card among the text designs: "),
    QStringLiteral("ok   the Transitions key opens the transitions on a page of their own"),
    QStringLiteral("ok   every transition is listed under its style ("),
    QStringLiteral("ok   a style shows just its own transitions ("),
    QStringLiteral("ok   the Presets key turns the same page back to the presets"),
    QStringLiteral("ok   no picture for no card"),
    QStringLiteral("ok   a card carries its design when dragged"),
    QStringLiteral("ok   a card dragged from the Presets page onto a title gives it that design, its words kept "
                   "(move 1, words 1, "),
    QStringLiteral("ok   Esc leaves the Presets page and every window is back at its size"),
    QStringLiteral("ok   the saved layout is the same after the Presets page"),
    QStringLiteral("ok   the Presets key opens and closes the page"),
    QStringLiteral("ok   a click on a name uses it and the page closes ("),
    QStringLiteral("ok   a transition clicked goes onto the selected clip, the page closes and its settings open"),
    QStringLiteral("ok   the Montage menu is in short groups ("),
    QStringLiteral("ok   the Layouts key holds Standard, Colour and Sound"),
    QStringLiteral("ok   the Marketplace key is in plain view in the top bar, beside Layouts"),
    QStringLiteral("ok   the Standard key puts every window back in its place"),
    QStringLiteral("ok   the colour nodes wait closed in the Standard layout"),
    QStringLiteral("ok   the Colour layout: stills, picture and nodes, the timeline, wheels and scopes"),
    QStringLiteral("ok   the colour nodes show the selected clip"),
    QStringLiteral("ok   a node added in the Colour layout goes onto the clip"),
    QStringLiteral("ok   undo takes the node back in the Colour layout too"),
    QStringLiteral("ok   the Sound layout: the picture and the timeline, the mixer as a console under them"),
    QStringLiteral("ok   the Sound layout shows the mixer as a console"),
    QStringLiteral("ok   every console strip has its knobs and pan field, the master too"),
    QStringLiteral("ok   the console's knobs and pan field set the track's own sound"),
    QStringLiteral("ok   each console change is one step back with Ctrl+Z, and the knobs follow"),
    QStringLiteral("ok   the console's equaliser curve draws its bands and the low cut"),
    QStringLiteral("ok   Standard comes back after Colour and Sound, with the plain mixer strips"),
    QStringLiteral("ok   every design step is undone"),
};


} // namespace

// Starts the editor as a separate process and judges it by what it prints, its exit code and the
// files it leaves. initTestCase makes the films, the main project and the user's files once, and
// the later tests build on them: the two small projects use the same films again. All walks share
// one data folder, so each meets what the one before it left there.
class TstMouseTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void walksTheWindow_data();
    void walksTheWindow();
    void unreadableProject();
    void projectWithoutPicture();
    void tooFewPictureClips();

private:
    testsupport::ProgramRun walk(const QString &project, const QString &shots, const QString &samples = {});
    void checkPacksAndDesigns(const QStringList &lines, const QString &samples);
    bool writeProject(const Project &p, const QString &path);

    testsupport::TempDataDir m_dir;
    QString m_project;
    // The program's TMPDIR. It holds nothing but what a walk puts there, so it can be expected to
    // be empty afterwards.
    QString m_tmp;
    UserFiles m_userFiles;
};

// write() gives -1 on an error and 0 for an empty document, and both count as failure. The file is
// closed on return, so a program started next reads it whole.
bool TstMouseTest::writeProject(const Project &p, const QString &path)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(p.writeDocument()) > 0;
}

void TstMouseTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A frame as large as the soft radius of the lattice steps expects.
    testsupport::VideoSpec spec;
    // One spec serves both films and only the frame count changes between them. The tone matters
    // because addFilm() declares sound for each film, and the clips on the sound track need it.
    spec.width = 1280;
    spec.height = 720;
    spec.withTone = true;
    const QString first = m_dir.filePath(QStringLiteral("first.mp4"));
    const QString second = m_dir.filePath(QStringLiteral("second.mp4"));
    QString why;
    // Both films are longer than the clips cut from them. The first clip shows file frames 0 to
    // 150 of 250, which leaves 100 after the cut; the second shows 10 to 110 of 150, which leaves
    // 10 before the cut and 40 behind its end. The ten-frame dissolve thus has real frames on both
    // sides.
    spec.frames = 250;
    QVERIFY2(testsupport::makeVideo(first, spec, &why), qPrintable(why));
    spec.frames = 150;
    QVERIFY2(testsupport::makeVideo(second, spec, &why), qPrintable(why));

    Project p;
    p.size = QSize(1280, 720);
    p.fps = 25;
    // The timeline becomes 0 to 150 for the first film and 150 to 250 for the second. These
    // numbers return in the expected output, as in "the clip moved right: 150 -> " and "at 150
    // (100 frames)", so a change here has to be carried over to the lists in walksTheWindow.
    putLinked(p, addFilm(p, first, 250), 0, 150, 0);
    const int32_t later = putLinked(p, addFilm(p, second, 150), 150, 100, 10);
    // The kind and length set here are what the walk-through finds at its start: ten frames is the
    // figure in "the transition got longer: 10 -> ".
    p.clip(later)->transition.kind = QStringLiteral("dissolve");
    p.clip(later)->transition.length = 10;
    m_project = m_dir.filePath(QStringLiteral("walk.jorvedit"));
    QVERIFY(writeProject(p, m_project));
    m_tmp = m_dir.subdir(QStringLiteral("tmp"));
    // The user's files go in before the first walk, so the program finds them in its data folder
    // from the moment it starts.
    QVERIFY(m_userFiles.seed(m_dir.subdir(QStringLiteral("data"))));
}

// Runs the program to its end on one project and returns its output, exit code and peak memory.
// Nothing is asserted here, so the same method serves the projects that must pass and those that
// must be refused. The environment starts from programEnvironment() and is then narrowed to
// folders inside m_dir.
testsupport::ProgramRun TstMouseTest::walk(const QString &project, const QString &shots, const QString &samples)
{
    QProcess p;
    QProcessEnvironment env = testsupport::programEnvironment(m_dir);
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    // Qt's own runtime folder would otherwise land in the watched temporary folder.
    const QString runtime = m_dir.subdir(QStringLiteral("runtime"));
    // The XDG rules want a runtime folder that its owner alone can enter, and Qt prints a warning
    // about other permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Both variables are taken out first and put back only when asked for. Values set in the shell
    // that started the tests therefore cannot turn the run without pictures into one with them.
    env.remove(QStringLiteral("JORV_SHOT_DIR"));
    env.remove(QStringLiteral("JORV_SAMPLE_OUT"));
    if (!shots.isEmpty())
        env.insert(QStringLiteral("JORV_SHOT_DIR"), shots);
    if (!samples.isEmpty())
        env.insert(QStringLiteral("JORV_SAMPLE_OUT"), samples);
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    // JORV_BIN_DIR has to be a macro holding a string literal, because it is joined to the
    // program's name at compile time. The project path comes last, after the --mousetest switch,
    // and the data folder is the one seeded in initTestCase.
    const testsupport::ProgramRun run =
        testsupport::runToEndMeasured(p, QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                                      {QStringLiteral("--data-dir"), m_dir.subdir(QStringLiteral("data")),
                                       QStringLiteral("--mousetest"), project},
                                      kRunMs);
    // Noted for the record, never asserted.
    qInfo("walk-through: %lld ms, peak %lld KiB", qint64(clock.elapsed()), run.peakKib);
    // The program's own figures for its later stretches, noted beside the whole run's.
    for (const QString &line : run.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("later stretches")))
            qInfo("%s", qPrintable(line));
    return run;
}

void TstMouseTest::walksTheWindow_data()
{
    // Both rows walk the same project and data folder, one after the other. The text checks hold
    // for both; the picture files are looked at in the first row only.
    QTest::addColumn<bool>("pictures");
    QTest::newRow("with pictures") << true;
    QTest::newRow("without pictures") << false;
}

void TstMouseTest::walksTheWindow()
{
    QFETCH(bool, pictures);
    // Taken before the program starts and compared after it: the walk-through edits a great deal
    // but must never save over the project it was given.
    const QByteArray before = fileBytes(m_project);
    // An empty string does two jobs: walk() then leaves the variable unset, and
    // checkPacksAndDesigns() returns before it looks for the sample sheets.
    const QString shots = pictures ? m_dir.subdir(QStringLiteral("shots")) : QString();
    const QString samples = pictures ? m_dir.subdir(QStringLiteral("samples")) : QString();
    const testsupport::ProgramRun run = walk(m_project, shots, samples);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The features window reads the user guide the build puts beside the program.
    QVERIFY(QFile::exists(QStringLiteral(JORV_BIN_DIR "/manual/en.html")));
    QStringList failed;
    int waitingFailed = 0;
    // "FAIL " is five characters long, so mid(5) leaves the bare name of the check. Names that
    // walkwaiting::waiting() knows are counted, the rest are kept for the message below. The cast
    // to void gives both branches of the conditional the same type, as append() returns nothing.
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("FAIL ")))
            walkwaiting::waiting(line.mid(5)) ? void(++waitingFailed) : failed.append(line.mid(5));
    // Has to come before the look at the failures. A program that dies at its start prints no FAIL
    // line at all, so the list would be empty and say nothing; its error output is shown instead.
    QVERIFY2(lines.size() > 3, qPrintable(run.err));
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral(" / "))));
    // By now every failure left is a waiting one, since any other has ended the test above. Two of
    // them, for example, must give exit code 1 and the last line "2 failed"; with none, the code
    // is 0 and the last line "all passed".
    if (waitingFailed > 0) {
        QCOMPARE(run.code, 1);
        QCOMPARE(lines.constLast(), QStringLiteral("%1 failed").arg(waitingFailed));
    } else {
        QCOMPARE(run.code, 0);
        QCOMPARE(lines.constLast(), QStringLiteral("all passed"));
    }

    // The checks in the order they run, with this project's numbers.
    const QStringList expected{
        QStringLiteral("ok   the timeline is shown"),
        QStringLiteral("ok   a video clip"),
        QStringLiteral("clip "),
        QStringLiteral("ok   the clip moved right: 150 -> "),
        QStringLiteral("ok   the clip's end trimmed: "),
        QStringLiteral("ok   the clip has a transition"),
        QStringLiteral("ok   the transition got longer: 10 -> "),
        QStringLiteral("ok   the track got taller: "),
        QStringLiteral("ok   a right-click on a track's name opens the track menu: "),
        QStringLiteral("ok   a right-click on an empty place of a track opens the track menu too"),
        QStringLiteral("ok   the track and its 2 clips are removed"),
        QStringLiteral("ok   Ctrl+Z brings the track and its clips back"),
        QStringLiteral("ok   one click on the track's cross removes it"),
        QStringLiteral("ok   Ctrl+Z brings it back"),
    };
    // Entries in these lists are beginnings of lines. Where one stops after a colon or an opening
    // bracket, the figures behind it are left free, and some of them are read by regular
    // expressions further down.
    const QStringList features{
        QStringLiteral("ok   Shift+F1 opens the window of all features"),
        QStringLiteral("ok   it lists every feature: "),
        QStringLiteral("ok   with no search, all of them are shown"),
        QStringLiteral("ok   a search keeps only what matches: "),
        QStringLiteral("ok   a search with nothing found shows nothing"),
        QStringLiteral("ok   every topic has an \"In the guide\" key"),
        QStringLiteral("ok   \"In the guide\" asks for that topic of the guide: "),
    };
    // Figures written out in full are tied to the project. The speed ramp is one: from 0.5x to
    // 1.5x the speed half way is 1.0x, so the first 50 of 100 frames run at 0.75x on average and
    // cover 37.5 file frames. Counted from file frame 10, that is 47.5. A different in point or
    // length for the second clip would change it.
    const QStringList later{
        QStringLiteral("ok   Ctrl+, opens Settings"),
        QStringLiteral("ok   Settings has its groups: general, editing, performance, sound, windows, updates"),
        QStringLiteral("ok   a setting is used at once, without Apply (the frames strip shows)"),
        QStringLiteral("ok   every tool leads to a command, window, setting or effect: "),
        QStringLiteral("ok   Shift+F2 lists the tools: 6 groups, "),
        QStringLiteral("ok   the search finds Glow: 1"),
        QStringLiteral("ok   choosing Glow opens the clip's Effect controls"),
        QStringLiteral("ok   Cross dissolve goes onto the clip"),
        QStringLiteral("ok   Add a video track from the Tools adds one"),
        QStringLiteral("ok   the Tools menu at the top has its groups"),
        QStringLiteral(
            "ok   a speed ramp from 0.5x to 1.5x is slow first: half way it shows file frame 47.5 of 10..110"),
        QStringLiteral("ok   and finds the timeline frame of a file frame back: "),
        QStringLiteral("ok   optical flow measures the motion: "),
        QStringLiteral("ok   the frame made by optical flow is nearer the real one than a blend: "),
        QStringLiteral("ok   a node with saturation -100 leaves the picture grey"),
        QStringLiteral("ok   a node qualified to red greys the red and leaves the blue"),
        QStringLiteral("ok   a node turned off changes nothing"),
        QStringLiteral("ok   the chain is kept in the project with its parallel node"),
        QStringLiteral("ok   the test project has a picture clip of a file to work on"),
        QStringLiteral("ok   the clip is cut in two at the playhead"),
        QStringLiteral("ok   Trim editor opens on the cut nearest the playhead, rolling"),
        QStringLiteral("ok   a roll of +3 frames moves the cut 3 frames later"),
        QStringLiteral("ok   it shows the outgoing and incoming frames"),
        QStringLiteral("ok   a ripple of the outgoing end pulls what follows with it"),
        QStringLiteral("ok   Speed ramp opens on the clip"),
        QStringLiteral("ok   slow in the middle: length "),
        QStringLiteral("ok   dragging a point down slows the clip there, at once"),
        QStringLiteral("ok   Optical flow is set on the slowed clip"),
        QStringLiteral("ok   a slowed clip with optical flow renders"),
        QStringLiteral("ok   Node colour grading opens on the clip"),
        QStringLiteral("ok   a node with its setting goes onto the clip at once"),
        QStringLiteral("ok   a parallel node is drawn beside the first, on the same picture"),
        QStringLiteral("ok   a click on a node's dot turns it off"),
        QStringLiteral("ok   Custom transition editor opens on the clip"),
        QStringLiteral("ok   its transition goes onto the clip"),
        QStringLiteral("ok   JORV Motion Kit opens with its seven pages"),
        QStringLiteral("ok   the movement settings are kept as set"),
        QStringLiteral("ok   a movement goes on in and out at once, with bounce and fade"),
        QStringLiteral("ok   it rises from below to where the clip was and fades in: "),
        QStringLiteral("ok   a curve goes on every keyframe of the clip"),
        QStringLiteral("ok   the curve is copied from the clip"),
        QStringLiteral("ok   the anchor goes to the corner and the picture stays: moved "),
        QStringLiteral("ok   a colour label goes on the clip"),
        QStringLiteral("ok   the label is saved with the project"),
        QStringLiteral("ok   the clips of a label are selected in one click"),
        QStringLiteral("ok   a gradient layer comes in the colours chosen"),
        QStringLiteral("ok   the gradient layer runs from one colour to the other: #"),
        QStringLiteral("ok   the clip hangs on the null"),
        QStringLiteral("ok   and is let go again"),
        QStringLiteral("ok   clips laid out one after another, ten frames apart"),
        QStringLiteral("ok   the frame turns vertical: 720x1280"),
        QStringLiteral("ok   frame shapes keep the short side"),
        QStringLiteral("ok   every tool in the Tools is in the program: "),
        QStringLiteral("ok   the menu at the top has its groups: File | "),
        QStringLiteral("ok   every group holds its commands: "),
        QStringLiteral("ok   closing every window leaves the Program monitor and the timeline: program, timeline"),
        QStringLiteral("ok   Colour from the menu opens the Colour window"),
        QStringLiteral("ok   its × closes it again"),
        QStringLiteral("ok   a dragged transition is taken over a picture clip"),
        // The earliest picture clip by then is the first half of the cut film, with no transition.
        QStringLiteral("ok   the transition is dropped onto the cut: %1, 12 frames").arg(firstKindOtherThan(QString())),
        QStringLiteral("ok   a transition is not taken over sound"),
        QStringLiteral("ok   a 3D animation dragged onto a clip goes on it, with nothing chosen before"),
        QStringLiteral("ok   an animation is not taken over sound"),
        QStringLiteral("ok   an animation is not taken over an empty place"),
        QStringLiteral("ok   a 3D title is taken over an empty place"),
        QStringLiteral("ok   the dropped 3D title is added where it was dropped (at "),
        QStringLiteral("ok   a 3D animation dropped on the program monitor goes on the clip seen there"),
        QStringLiteral("ok   a stroke on the program monitor makes a drawing clip at the playhead with it"),
        QStringLiteral("ok   the next stroke goes into the same drawing"),
        QStringLiteral("ok   a drawing is kept in the project file as it was"),
        QStringLiteral("ok   the drawing is drawn on the picture"),
        QStringLiteral("ok   the eraser takes the arrow away"),
        QStringLiteral("ok   undo brings the erased arrow back"),
        QStringLiteral("ok   Esc ends drawing"),
        QStringLiteral("ok   undo takes the drawing away"),
        QStringLiteral("ok   the chosen clip has a frame of handles on the program monitor"),
        QStringLiteral("ok   a drag inside moves it ("),
        QStringLiteral("ok   undo puts it back"),
        QStringLiteral("ok   a corner scales it ("),
        QStringLiteral("ok   the knob turns it ("),
        QStringLiteral("ok   the middle of a side crops it ("),
        QStringLiteral("ok   after the undos it is as it was"),
        QStringLiteral("ok   a brush mask keeps its strokes and dabs only (255 255 0 0)"),
        QStringLiteral("ok   a straight fade goes from whole to gone ("),
        QStringLiteral("ok   a round fade is whole inside its inner ring and gone outside ("),
        QStringLiteral("ok   a colour mask keeps that colour only ("),
        QStringLiteral("ok   the soft edge goes outwards or inwards on its own (out "),
        QStringLiteral("ok   difference keeps where only one of them is (255 0 255)"),
        QStringLiteral("ok   blur inside softens only what is inside and cuts nothing ("),
        QStringLiteral("ok   black and white inside leaves the outside in colour"),
        QStringLiteral("ok   pixelate inside turns only the inside into blocks"),
        QStringLiteral("ok   a point's own Bezier handle bends its side"),
        QStringLiteral("ok   sharp corners stay sharp on a curved mask"),
        QStringLiteral("ok   every kind of mask is saved and read back as it was"),
        QStringLiteral("ok   flex warp turns on from its panel, lays its lattice on the clip and shows it to edit"),
        QStringLiteral("ok   Flex warp has its own panel, opened from its row in the Effect controls"),
        QStringLiteral("ok   a dragged lattice point moves alone while the soft radius is off"),
        QStringLiteral("ok   within the soft radius the neighbours follow, less the further they are"),
        QStringLiteral("ok   a box drawn on the monitor takes the lattice points inside it"),
        QStringLiteral("ok   a double-click puts a lattice point back"),
        QStringLiteral("ok   in cage mode the inside points cannot be taken"),
        QStringLiteral("ok   in cage mode the border's points move"),
        QStringLiteral("ok   every flex warp change is one step back with Ctrl+Z"),
        QStringLiteral("ok   the pen sets points with a click and pulls a curve with a drag"),
        QStringLiteral("ok   Alt-click makes a point sharp"),
        QStringLiteral("ok   a rectangle mask is drawn with a drag"),
        QStringLiteral("ok   a double-click on its side adds a point (5)"),
        QStringLiteral("ok   Ctrl-click on a point takes it away"),
        QStringLiteral("ok   the brush paints strokes onto one mask and stays in hand"),
        QStringLiteral("ok   with Alt the brush takes away"),
        QStringLiteral("ok   a straight fade is drawn with a drag"),
        QStringLiteral("ok   a round fade is drawn with a drag"),
        QStringLiteral("ok   a ready star is picked from the list and drawn with a drag"),
        QStringLiteral("ok   the colour picker takes the colour under the mouse (#"),
        QStringLiteral("ok   the inspector turns a mask into blur inside it"),
        QStringLiteral("ok   the soft edge outwards is set in the inspector"),
        QStringLiteral("ok   one undo takes the whole soft-edge change back ("),
        QStringLiteral("ok   the film strip shows the clip's frames one by one around the playhead ("),
        QStringLiteral("ok   the strip reads the clip's pictures in the background"),
        QStringLiteral("ok   a click on a frame in the strip goes there"),
        QStringLiteral("ok   the wheel steps one frame on"),
        QStringLiteral("ok   the strip can show every second frame"),
        QStringLiteral("ok   every frame in the strip gets its picture ("),
        QStringLiteral("ok   undo takes all the new masks away"),
        QStringLiteral("ok   60 motion effects, each moves something and comes off cleanly (60 move, 60 clean)"),
        QStringLiteral("ok   a motion effect is put on from the inspector in one click (scale at the start "),
        QStringLiteral("ok   its strength is changed in place"),
        QStringLiteral("ok   a second one goes on beside it"),
        QStringLiteral("ok   taking one off puts its settings back and leaves the other"),
        QStringLiteral("ok   undo takes the motion effects away"),
        QStringLiteral("ok   Export's Video tool tab chooses the see-through WebM and the Film tab goes back: "),
        QStringLiteral("ok   9:16 makes a tall frame as sharp as the project (720 x 1280, blur)"),
        QStringLiteral("ok   16:9 brings back the wide frame"),
        QStringLiteral("ok   1:1 makes a square frame, cropped to fill"),
        QStringLiteral("ok   a click on the Subtitles bar opens it and folds the inspector"),
        QStringLiteral("ok   bringing up the review opens it in the column"),
        QStringLiteral("ok   a locked timeline does not move"),
        QStringLiteral("ok   unlocked, it moves again"),
        QStringLiteral("ok   a gap was left by the moves"),
        QStringLiteral("ok   magnetic: the gap is closed"),
        QStringLiteral("ok   magnetic: a move leaves no gap"),
        QStringLiteral("ok   the Keys button opens the track's keyframe lanes"),
        QStringLiteral("ok   a click in a lane moves the playhead there ("),
        QStringLiteral("ok   the lane's diamond adds a Position X keyframe at the playhead"),
        QStringLiteral("ok   dragging the lane's value keys a new position at the playhead (2 keys)"),
        QStringLiteral("ok   a keyframe is dragged along its lane: "),
        QStringLiteral("ok   Shift+drag changes its value: "),
        QStringLiteral("ok   a double-click in the 3D Y lane keys it and makes a 3D layer"),
        QStringLiteral("ok   the back arrow goes to the keyframe before ("),
        QStringLiteral("ok   a click chooses a keyframe"),
        QStringLiteral("ok   Delete removes the chosen keyframe only"),
        QStringLiteral("ok   the Keys button closes the lanes"),
        QStringLiteral("ok   Ctrl+Alt+M opens the mixer page"),
        QStringLiteral("ok   settings turned on the mixer page reach the track"),
        QStringLiteral("ok   choosing the master shows its own effects"),
        QStringLiteral("ok   undo is shown on the page too"),
    };
    // The three lists are searched for in one pass that never goes back, so the order of the
    // checks counts as well as their presence. Lines in between that no list names are skipped.
    int at = 0;
    for (const QString &want : expected + features + later) {
        // The bound is tested before the line is read, so a missing entry runs to the end of the
        // output and stops there.
        while (at < lines.size() && !lines.at(at).startsWith(want))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(want + QStringLiteral("\n") + run.out));
        // Steps past the match, so that one printed line cannot answer for two entries that begin
        // alike.
        ++at;
    }
    // Searched in the raw output, because the line breaks on both sides make sure that it is a
    // whole line. 150 and 100 are the start and length given to the second clip; the point is left
    // open, since it is a place in the window.
    QVERIFY(QRegularExpression(QStringLiteral("\\nclip 12 at 150 \\(100 frames\\), point \\d+,\\d+\\n"))
                .match(run.out)
                .hasMatch());

    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("lists every feature: (\\d+) in (\\d+) topics")).match(run.out);
    QVERIFY(counts.hasMatch());
    // Lower limits, so new features and topics can be added without touching this test, while a
    // guide that lost many of them fails.
    QVERIFY(counts.captured(1).toInt() >= 140 && counts.captured(2).toInt() >= 18);
    const QRegularExpressionMatch tools =
        QRegularExpression(QStringLiteral("6 groups, (\\d+) tools, (\\d+) in the program")).match(run.out);
    QVERIFY(tools.hasMatch());
    QVERIFY(tools.captured(1).toInt() >= 90);
    // Both numbers come from the same line, and every tool listed has to be in the program: 95
    // tools with 95 in the program would pass, 95 with 94 would not.
    QCOMPARE(tools.captured(2), tools.captured(1));

    QCOMPARE(fileBytes(m_project), before);
    // Hidden entries are included, so a leftover with a leading dot counts too. The folder is
    // shared by all walks, and anything one leaves behind would be found here.
    QCOMPARE(QDir(m_tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Called before the return below, so that both rows go through it. A failed check inside ends
    // the helper and marks the test as failed, but the lines after this call still run.
    checkPacksAndDesigns(lines, samples);
    if (!pictures)
        return;
    const QStringList written{QStringLiteral("export-shape.png"), QStringLiteral("export-video-tool.png"),
                              QStringLiteral("features.png"), QStringLiteral("mask-rows.png"),
                              QStringLiteral("masks.png")};
    // Compares the whole folder in name order, so a picture too many fails just like one that is
    // missing. A new screenshot in the walk-through has to be added to the list at its
    // alphabetical place.
    QCOMPARE(QDir(shots).entryList(QDir::Files, QDir::Name), written);
    const QImage masks(QDir(shots).filePath(QStringLiteral("masks.png")));
    // A file that is missing or cannot be read gives a null picture of size 0 × 0, so this
    // comparison covers loading as well.
    QCOMPARE(masks.size(), QSize(1600, 900));
    QVERIFY(!QImage(QDir(shots).filePath(QStringLiteral("mask-rows.png"))).isNull());
    QVERIFY(!QImage(QDir(shots).filePath(QStringLiteral("features.png"))).isNull());
}

// Searches the output again from its first line, apart from the lists in walksTheWindow, but in
// the same forward way: each entry must be found after the one before it. The user's files are
// checked for every walk, the sample sheets only when a folder for them was named.
void TstMouseTest::checkPacksAndDesigns(const QStringList &lines, const QString &samples)
{
    int at = 0;
    for (const QString &want : kPackAndDesignChecks) {
        while (at < lines.size() && !lines.at(at).startsWith(want))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(want));
        ++at;
    }
    walkwaiting::expectFailures(lines);

    // The user's files, packs and designs are as they were; nothing is left set aside.
    QCOMPARE(m_userFiles.changed(), QStringList());
    const QDir data(m_dir.subdir(QStringLiteral("data")));
    // The names begin with a dot, so without the Hidden filter such entries would not be listed on
    // Unix and the comparison would pass whatever was there.
    QCOMPARE(data.entryList({QStringLiteral(".walk-aside-*")}, QDir::AllEntries | QDir::Hidden), QStringList());

    if (samples.isEmpty())
        return;
    struct Sheet
    {
        const char *name;
        QSize size;
    };
    // The first sheet must be 780 × 1848, as 168 × 11 is 1848. The size alone would also fit a
    // sheet of one flat colour, so hasDetail() asks for at least one pixel that differs from the
    // first.
    for (const Sheet &sheet :
         {Sheet{"kosmos-sheet.png", QSize(780, 168 * 11)}, Sheet{"portal-sheet.png", QSize(1300, 672)}}) {
        const QImage picture(QDir(samples).filePath(QLatin1String(sheet.name)));
        QCOMPARE(picture.size(), sheet.size);
        QVERIFY2(hasDetail(picture), sheet.name);
    }
}

void TstMouseTest::unreadableProject()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.jorvedit"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ not a project");
    // Closed by hand because f lives until the end of the function, and the text might otherwise
    // still be in its buffer when the program opens the file.
    f.close();
    const testsupport::ProgramRun run = walk(path, QString());
    QCOMPARE(run.code, 1);
    // Compares the complete output: the one line with the path, and neither a check nor a summary
    // around it.
    QCOMPARE(run.out, QStringLiteral("FAIL open ") + path + QLatin1Char('\n'));
}

// The media has a picture, but its one clip lies on the sound track, so the project opens and the
// walk-through then finds nothing to work on. It uses the film from initTestCase, as all the
// projects here do.
void TstMouseTest::projectWithoutPicture()
{
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    const int32_t media = addFilm(p, m_dir.filePath(QStringLiteral("first.mp4")), 250);
    testsupport::put(p, media, testsupport::A1, 0, 100);
    const QString path = m_dir.filePath(QStringLiteral("sound.jorvedit"));
    QVERIFY(writeProject(p, path));
    const testsupport::ProgramRun run = walk(path, QString());
    QCOMPARE(run.code, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(run.err));
    QCOMPARE(lines.constLast(), QStringLiteral("FAIL a video clip"));
    // This end comes without a summary, unlike the one in tooFewPictureClips, where a line with
    // the number of failures follows.
    QVERIFY(!run.out.contains(QLatin1String("passed")) && !run.out.contains(QLatin1String("failed")));
}

void TstMouseTest::tooFewPictureClips()
{
    Project p;
    p.size = QSize(1280, 720);
    p.fps = 25;
    // Two clips of 20 frames: neither, nor any piece cut from them, is long enough.
    putLinked(p, addFilm(p, m_dir.filePath(QStringLiteral("first.mp4")), 250), 0, 20, 0);
    putLinked(p, addFilm(p, m_dir.filePath(QStringLiteral("second.mp4")), 150), 20, 20, 0);
    const QString path = m_dir.filePath(QStringLiteral("short.jorvedit"));
    QVERIFY(writeProject(p, path));
    const testsupport::ProgramRun run = walk(path, QString());
    QCOMPARE(run.code, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // indexOf() compares whole lines and gives -1 when there is none. Asking for more than 0 also
    // means that something was printed before it, so the walk-through had really begun.
    const qsizetype gate =
        lines.indexOf(QStringLiteral("FAIL the test project has two picture clips for the effect pack"));
    QVERIFY2(gate > 0, qPrintable(run.out));
    // The summary follows at once: no stretch after the gate runs.
    QCOMPARE(lines.size(), gate + 2);
    // The number is left open, because on clips this short other checks before the gate may fail
    // as well.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+ failed$")).match(lines.constLast()).hasMatch());
    // Stopping early must not cost the user anything either: the seeded files have to be back as
    // they were, just as after a full walk.
    QCOMPARE(m_userFiles.changed(), QStringList());
}

QTEST_MAIN(TstMouseTest)
#include "tst_mousetest.moc"
