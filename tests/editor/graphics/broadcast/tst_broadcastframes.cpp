// Every broadcast kind draws the very bytes it was recorded with: frames through
// each kind's length at 1920 x 1080, one at 1280 x 720 and one on the other
// ground (a picture under a full-frame kind, a clear one under the others), each
// drawn twice with another kind between; and the full-frame kinds drawn on eight
// threads at once as on one. Qt lays out large text a little differently after
// other text was drawn in the thread, so the digests hold for the whole table
// drawn in its order, and are compared only where the fonts they were recorded
// with are installed.
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/model/project.h"

#include "tests/support/framedigest.h"

#include <QDate>
#include <QHash>
#include <QTest>

#include <cmath>
#include <thread>
#include <vector>

using namespace editor;

// Checks drawBroadcast() against stored digests. frameCases() builds one flat list of cases,
// frames_data() makes a test row for each index in it, and frames() draws the case through
// drawn(), then a neighbour, then the case again. The two digests are joined and looked up in
// recorded() under the text that caseName() makes, so that text ties a drawing to its expected
// value. Since text layout depends on what the thread drew before, the order of the list and the
// step to the neighbour are as much part of the recording as the drawing. The thread test uses
// drawn() too, but no stored digest.
class TestBroadcastFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test finds this by its name, the test's name with _data added, so it and frames() must be
    // renamed together.
    void frames_data();
    void frames();
    // Qt Test runs the slots in the order they are declared, so this one draws only once the table
    // is done. Placed before frames(), any text it drew in the main thread would come ahead of the
    // recorded sequence.
    void threadsDrawTheSameBytes();
};

namespace {

// Turns a kind's seconds into frames and is passed on to the drawing. Another rate gives other
// clip lengths and so other positions for the same fraction, and the recorded digests would no
// longer apply.
constexpr int kFps = 25;
// The digest of the sorted font families of the machine the digests were recorded on.
constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";

// One drawing to check. frameCases() and the thread test fill it with braces in the order of the
// fields, so a field added or moved here has to be followed there. All four fields go into the
// name made by caseName(), which must stay different for different cases.
struct FrameCase
{
    // Row of the kind catalogue, from 0 to broadcastKindCount() - 1.
    int kind = 0;
    double at = 0; // of the length, 1 for the last frame
    QSize size;
    // Swaps the ground that drawn() would otherwise choose for the kind.
    bool otherGround = false;
};

// The day the digests were drawn on: the slate shows the date and the credits
// the year, which the sample words otherwise take from the clock.
const QDate kDrawnOn(2026, 12, 30);

// Builds the least clip that drawn() needs: the kind, its default length in frames and its sample
// words. Both the length and the words follow from the kind alone, with the day held fixed, so two
// calls for one kind give the same input to the drawing.
Clip kindClip(int kind)
{
    Clip clip;
    clip.fx->overlay = kind;
    // 6.0 seconds at 25 frames a second give 150 frames. The lower bound of 1 keeps length - 1,
    // the last frame's position in drawn(), from going below zero for a very short kind. The type
    // is spelled out for std::max because llround() and the literal 1 have different types.
    clip.length = std::max<qint64>(std::llround(broadcastSeconds(kind) * kFps), 1);
    // The sample words want whole seconds, which are taken back from the rounded length: 250
    // frames / 25 = 10. Words that show a duration therefore agree with the clip and not with an
    // unrounded catalogue value.
    clip.fx->text = broadcastSampleText(kind, int(std::lround(double(clip.length) / kFps)), kDrawnOn);
    return clip;
}

// A picture with detail in every channel and in alpha, as under a graphic on the timeline.
QImage patterned(QSize size)
{
    // The constructor leaves the pixels unset; the loops below write every one of them. The format
    // wants colours already multiplied by alpha, hence qPremultiply() on each value.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // Red climbs by 7 a pixel and green by 5 a row, blue runs along the diagonal, each
        // wrapping at 256. Alpha is a checkerboard of 64-pixel squares, 255 and 191 in turn. At x
        // = 64, y = 0 the colour is red 192, green 0, blue 64 with alpha 191, stored premultiplied
        // as 144, 0, 48. It is all integer arithmetic, so the ground brings no rounding
        // differences of its own into a digest.
        for (int x = 0; x < size.width(); ++x)
            row[x] =
                qPremultiply(qRgba((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 255 - ((x / 64 + y / 64) & 1) * 64));
    }
    return picture;
}

// Draws one case on a fresh picture and returns it. Clip and ground are made anew on each call, so
// when two drawings of a case differ, the cause lies in something kept outside this function, such
// as the text layout state of the thread.
QImage drawn(const FrameCase &c)
{
    const Clip clip = kindClip(c.kind);
    // The pixels are unset here, so both branches below must cover the whole picture. Otherwise
    // chance memory would show wherever the graphic does not paint, and the digest would change
    // from run to run.
    QImage picture(c.size, QImage::Format_ARGB32_Premultiplied);
    // The comparison works as an exclusive or. A full-frame kind gets a clear ground and another
    // kind the pattern, and otherGround turns either choice round: kind 0 is true != false, so
    // clear; kind 0 on the other ground is true != true, so patterned; kind 3 on the other ground
    // is false != true, so clear.
    if (broadcastFullFrame(c.kind) != c.otherGround)
        picture.fill(Qt::transparent);
    else
        picture = patterned(c.size);
    // Positions count from 0, so the last frame is length - 1: with 150 frames, 1.0 gives 149. The
    // product is passed unrounded, and 0.5 gives 74.5, so the drawing is also tested between whole
    // frames.
    drawBroadcast(picture, clip, c.at * double(clip.length - 1), kFps, 0);
    return picture;
}

// Makes the text that names the test row and also keys recorded(). Kind 0 at 0.5 in the small size
// gives "00 0.50 1280x720", and the other ground adds " other". Any change to the format makes
// every lookup miss. The position keeps two decimals, so two positions of one kind that round to
// the same hundredth would share a key.
QByteArray caseName(const FrameCase &c)
{
    return QStringLiteral("%1 %2 %3x%4%5")
        .arg(c.kind, 2, 10, QLatin1Char('0'))
        .arg(c.at, 0, 'f', 2)
        .arg(c.size.width())
        .arg(c.size.height())
        .arg(c.otherGround ? QStringLiteral(" other") : QString())
        .toUtf8();
}

// Lists the cases kind by kind, ten for each, so that with 24 kinds there are 240 and case n
// belongs to kind n / 10. The order is part of the recording: a case inserted or moved changes
// what was drawn before the later ones, and also which neighbour frames() picks.
std::vector<FrameCase> frameCases()
{
    std::vector<FrameCase> out;
    const QSize hd(1920, 1080);
    // A kind added at the end of the catalogue appends ten cases, yet it reaches back as well: the
    // last eleven old cases, 229 to 239, took their neighbours from the start of the list by
    // wrapping round, and would now meet others. Their second digests may change with that.
    for (int k = 0; k < broadcastKindCount(); ++k) {
        // For a clip of 150 frames these are the positions 0, 5.96, 17.88, 44.7, 74.5, 111.75,
        // 138.57 and 149, closer together near both ends than in the middle.
        for (double at : {0.0, 0.04, 0.12, 0.3, 0.5, 0.75, 0.93, 1.0})
            out.push_back({k, at, hd, false});
        // Same moment as the 0.5 case above, so the two differ in picture size alone.
        out.push_back({k, 0.5, QSize(1280, 720), false});
        // Same moment as the 0.3 case above, so a digest equal to that one means the ground does
        // not show through. Kind 7 is such a case, while kind 3 has different digests for the two.
        out.push_back({k, 0.3, hd, true});
    }
    return out;
}

// Declared here so that frames() can use it while the long table stays at the end. The definition
// sits in a second unnamed namespace block of the same source, which is the same namespace, so
// both name one function.
const QHash<QByteArray, QByteArray> &recorded();

bool sameFontsAsRecorded()
{
    // Worked out on the first call and then kept, as frames() asks for it in every row. It also
    // means that the answer cannot change halfway through the table.
    static const bool same = framedigest::fonts() == kRecordedFonts;
    return same;
}

} // namespace

// Qt Test calls this once before the test functions. It fails nothing: with other fonts the rows
// of frames() still draw but pass without a comparison, and this message is what tells such a run
// from one that really compared. The digest it prints is that of the fonts found on this machine,
// not the recorded one.
void TestBroadcastFrames::initTestCase()
{
    if (!sameFontsAsRecorded())
        qInfo("Other fonts than those the digests were recorded with (%s): the digests are not compared",
              framedigest::fonts().constData());
}

void TestBroadcastFrames::frames_data()
{
    // A row carries only its place in the list; frames() builds the same list and takes the case
    // from there. The readable name is the key of the recorded table, so a failing row points
    // straight at its entry.
    QTest::addColumn<int>("index");
    const std::vector<FrameCase> cases = frameCases();
    for (int k = 0; k < int(cases.size()); ++k)
        QTest::newRow(caseName(cases[size_t(k)]).constData()) << k;
}

// Draws the case, a neighbour and the case again, and compares the pair of digests with the
// recorded pair. Running a single row by name skips the drawings that came before it in the
// recording, so its text may be laid out differently and the digests may not match.
void TestBroadcastFrames::frames()
{
    QFETCH(int, index);
    // Built once for all rows. The index from frames_data() fits because frameCases() depends on
    // nothing but the catalogue and gives the same list each time.
    static const std::vector<FrameCase> cases = frameCases();
    const FrameCase &c = cases[size_t(index)];
    // Taken before the neighbour is drawn. The neighbour is 11 places on, one kind and one
    // position further: case 0 is followed by case 11, kind 1 at 0.04. With ten cases a kind, a
    // step of 11 always lands on another kind, and the remainder wraps the end, 239 + 11 giving
    // case 10.
    const QByteArray first = framedigest::of(drawn(c));
    // A neighbour in between, so that anything kept from the first drawing meets other input.
    drawn(cases[size_t((index + 11) % int(cases.size()))]);
    // The two digests need not be equal. Some recorded pairs differ, such as "00 0.50 1280x720",
    // because the neighbour's text affects the layout of the second drawing. What is checked is
    // that each of the two is as recorded.
    const QByteArray digests = first + ' ' + framedigest::of(drawn(c));
    // A case with no entry in the table gets an empty value, which can never equal two digests
    // with a space between, so a forgotten entry fails here and does not pass unnoticed.
    if (sameFontsAsRecorded())
        QCOMPARE(digests, recorded().value(caseName(c)));
}

// Compares drawings with each other and not with the table, so it has the same force whatever
// fonts are installed.
void TestBroadcastFrames::threadsDrawTheSameBytes()
{
    // Holds the middle frame of each full-frame kind on a clear ground, twelve cases with the
    // present catalogue. At 4 bytes a pixel one list of results takes about 100 MB, which matters
    // when kinds or sizes are added.
    std::vector<FrameCase> heavy;
    for (int k = 0; k < broadcastKindCount(); ++k)
        if (broadcastFullFrame(k))
            heavy.push_back({k, 0.5, QSize(1920, 1080), false});
    // May run on several threads at once, as it only reads the shared list and writes to the
    // vector its caller hands in. The pictures come out in the order of the list, so results of
    // two runs can be matched by position.
    const auto drawAll = [&heavy](std::vector<QImage> *out) {
        for (const FrameCase &c : heavy)
            out->push_back(drawn(c));
    };
    QVERIFY(framedigest::sameOnThreads(drawAll));
}

namespace {

// The expected pairs by case name: the digest before the neighbour was drawn, a space, and the
// digest after it. Kind 21 at 0.30 has the same two digests on both grounds but in swapped order,
// so there the difference comes from what was drawn earlier and not from the ground. The entries
// are found by name, so their order here has no effect, but their text must match caseName() to
// the letter.
const QHash<QByteArray, QByteArray> &recorded()
{
    // Built on the first call and shared after that, so the reference returned stays valid between
    // rows.
    static const QHash<QByteArray, QByteArray> digests = {
        {"00 0.00 1920x1080", "ddebcf03fd25372f ddebcf03fd25372f"},
        {"00 0.04 1920x1080", "509919cf799fa2b8 509919cf799fa2b8"},
        {"00 0.12 1920x1080", "cb021205203add3d cb021205203add3d"},
        {"00 0.30 1920x1080", "24f9e4c4252e7662 24f9e4c4252e7662"},
        {"00 0.50 1920x1080", "faa7937d85496e57 faa7937d85496e57"},
        {"00 0.75 1920x1080", "f19ada16dd17c3fa f19ada16dd17c3fa"},
        {"00 0.93 1920x1080", "1571ad5001070530 1571ad5001070530"},
        {"00 1.00 1920x1080", "84aa3a7d0ee1edf2 84aa3a7d0ee1edf2"},
        {"00 0.50 1280x720", "8efdcd2c52257efb aa7a13175eb1a407"},
        {"00 0.30 1920x1080 other", "24f9e4c4252e7662 c4ea58dd49d60afe"},
        {"01 0.00 1920x1080", "ddebcf03fd25372f ddebcf03fd25372f"},
        {"01 0.04 1920x1080", "c371b4690e838faf d1add2d4b60987e2"},
        {"01 0.12 1920x1080", "093489decd06675d 093489decd06675d"},
        {"01 0.30 1920x1080", "531c306f3882a062 531c306f3882a062"},
        {"01 0.50 1920x1080", "4012684613ff6103 4012684613ff6103"},
        {"01 0.75 1920x1080", "8cbbb5bb72153c44 4def4b9fc1262b70"},
        {"01 0.93 1920x1080", "a7104fa6cb0e7894 cee5627fd9648f97"},
        {"01 1.00 1920x1080", "cdedec18bd10bb9a 4d9e3bb84486569b"},
        {"01 0.50 1280x720", "89b1fa88dfbe5f6b 89b1fa88dfbe5f6b"},
        {"01 0.30 1920x1080 other", "9b2667e41a2397d2 9b2667e41a2397d2"},
        {"02 0.00 1920x1080", "3d0881aa440d216f 3d0881aa440d216f"},
        {"02 0.04 1920x1080", "17ac01b7ac83fe4c 17ac01b7ac83fe4c"},
        {"02 0.12 1920x1080", "cb07413ec0155b28 cb07413ec0155b28"},
        {"02 0.30 1920x1080", "2e9e3d918ecefe2b 2e9e3d918ecefe2b"},
        {"02 0.50 1920x1080", "2e9e3d918ecefe2b 2e9e3d918ecefe2b"},
        {"02 0.75 1920x1080", "2e9e3d918ecefe2b 09d457dab5cce6d3"},
        {"02 0.93 1920x1080", "6fb4f9a64ca75791 6fb4f9a64ca75791"},
        {"02 1.00 1920x1080", "d207c722cec90af3 d207c722cec90af3"},
        {"02 0.50 1280x720", "0dc282d5e4b5f2dd 0dc282d5e4b5f2dd"},
        {"02 0.30 1920x1080 other", "96868ca744254ab8 8583fed044b86584"},
        {"03 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"03 0.04 1920x1080", "5d736905d661c56c 5d736905d661c56c"},
        {"03 0.12 1920x1080", "40d2a1af1c5bb471 40d2a1af1c5bb471"},
        {"03 0.30 1920x1080", "552dc3f1535fc59c 552dc3f1535fc59c"},
        {"03 0.50 1920x1080", "398d5a0c59ccbbcb 398d5a0c59ccbbcb"},
        {"03 0.75 1920x1080", "19d93095e4a4df10 19d93095e4a4df10"},
        {"03 0.93 1920x1080", "319607f47053c1b3 319607f47053c1b3"},
        {"03 1.00 1920x1080", "933d754e6a1b3a5a 933d754e6a1b3a5a"},
        {"03 0.50 1280x720", "36603324e123b19d 36603324e123b19d"},
        {"03 0.30 1920x1080 other", "421494451896770f 421494451896770f"},
        {"04 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"04 0.04 1920x1080", "2a41627fe6e7826f 2a41627fe6e7826f"},
        {"04 0.12 1920x1080", "8a9d1595db0e0561 8a9d1595db0e0561"},
        {"04 0.30 1920x1080", "8a9d1595db0e0561 8a9d1595db0e0561"},
        {"04 0.50 1920x1080", "8a9d1595db0e0561 8a9d1595db0e0561"},
        {"04 0.75 1920x1080", "8a9d1595db0e0561 8a9d1595db0e0561"},
        {"04 0.93 1920x1080", "8a9d1595db0e0561 8a9d1595db0e0561"},
        {"04 1.00 1920x1080", "af7b79302f752a99 af7b79302f752a99"},
        {"04 0.50 1280x720", "793228a549e98abc 793228a549e98abc"},
        {"04 0.30 1920x1080 other", "f1dc8447eb8a097f f1dc8447eb8a097f"},
        {"05 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"05 0.04 1920x1080", "e31e0c1954ac26bc e31e0c1954ac26bc"},
        {"05 0.12 1920x1080", "6ab9bf950b0e6677 6ab9bf950b0e6677"},
        {"05 0.30 1920x1080", "226a7685e46d6cf5 226a7685e46d6cf5"},
        {"05 0.50 1920x1080", "7248d0a5073b6760 7248d0a5073b6760"},
        {"05 0.75 1920x1080", "f018085fb874e9f5 f018085fb874e9f5"},
        {"05 0.93 1920x1080", "df8e8e251c5bdae1 df8e8e251c5bdae1"},
        {"05 1.00 1920x1080", "6f2c1424186630b5 6f2c1424186630b5"},
        {"05 0.50 1280x720", "365589d9f5397c97 365589d9f5397c97"},
        {"05 0.30 1920x1080 other", "cbd15f0d1b9144bc cbd15f0d1b9144bc"},
        {"06 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"06 0.04 1920x1080", "0d0b6d893d63d841 0d0b6d893d63d841"},
        {"06 0.12 1920x1080", "85deaa82208fae95 85deaa82208fae95"},
        {"06 0.30 1920x1080", "2a09d07636757f39 2a09d07636757f39"},
        {"06 0.50 1920x1080", "62f5f813a60c1b0f 62f5f813a60c1b0f"},
        {"06 0.75 1920x1080", "322b374e06ac8a4b 322b374e06ac8a4b"},
        {"06 0.93 1920x1080", "698719660a4db6bb 698719660a4db6bb"},
        {"06 1.00 1920x1080", "308145ed0dc167d1 308145ed0dc167d1"},
        {"06 0.50 1280x720", "a4743e6d1f82ad79 a4743e6d1f82ad79"},
        {"06 0.30 1920x1080 other", "e8b52941cad03bab e8b52941cad03bab"},
        {"07 0.00 1920x1080", "e08349f9157f2b0c e08349f9157f2b0c"},
        {"07 0.04 1920x1080", "c88f9dc99b866b26 c88f9dc99b866b26"},
        {"07 0.12 1920x1080", "4ef68b9f295d8942 4ef68b9f295d8942"},
        {"07 0.30 1920x1080", "9a62a13367d3ed1c 9a62a13367d3ed1c"},
        {"07 0.50 1920x1080", "2970ad842b5ca66d 2970ad842b5ca66d"},
        {"07 0.75 1920x1080", "5ef211566f855a81 5ef211566f855a81"},
        {"07 0.93 1920x1080", "c5866346d347b23d c5866346d347b23d"},
        {"07 1.00 1920x1080", "c5866346d347b23d c5866346d347b23d"},
        {"07 0.50 1280x720", "1fecf39e707d5a0b 1fecf39e707d5a0b"},
        {"07 0.30 1920x1080 other", "9a62a13367d3ed1c 9a62a13367d3ed1c"},
        {"08 0.00 1920x1080", "e0c4a9e1ac20723b 1dadf9e0a503978e"},
        {"08 0.04 1920x1080", "767879e36c66da2f 767879e36c66da2f"},
        {"08 0.12 1920x1080", "4a800b6b15e45540 4a800b6b15e45540"},
        {"08 0.30 1920x1080", "190f162403728f61 190f162403728f61"},
        {"08 0.50 1920x1080", "a1016300c9c35f32 a1016300c9c35f32"},
        {"08 0.75 1920x1080", "8cd7356f3c07f6da 8cd7356f3c07f6da"},
        {"08 0.93 1920x1080", "d091e970e5e4eb18 d091e970e5e4eb18"},
        {"08 1.00 1920x1080", "7d392124f29cdceb fec507ff8b76bdf7"},
        {"08 0.50 1280x720", "64cf43fa1eb4092f 64cf43fa1eb4092f"},
        {"08 0.30 1920x1080 other", "d2b772143e277811 d2b772143e277811"},
        {"09 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"09 0.04 1920x1080", "e7c5d5458c4a816e e7c5d5458c4a816e"},
        {"09 0.12 1920x1080", "2f02771b4d59fafc 2f02771b4d59fafc"},
        {"09 0.30 1920x1080", "3cd3adb3deccb20d 3cd3adb3deccb20d"},
        {"09 0.50 1920x1080", "5dc9f39a2b38c4bb 5dc9f39a2b38c4bb"},
        {"09 0.75 1920x1080", "ba7e21683ba51c48 ba7e21683ba51c48"},
        {"09 0.93 1920x1080", "df77c9799ea400e1 df77c9799ea400e1"},
        {"09 1.00 1920x1080", "605c38678e06171f 605c38678e06171f"},
        {"09 0.50 1280x720", "abd267be4806db29 abd267be4806db29"},
        {"09 0.30 1920x1080 other", "673b7ffdc91beca4 673b7ffdc91beca4"},
        {"10 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"10 0.04 1920x1080", "bf30cc01e003ee9b bf30cc01e003ee9b"},
        {"10 0.12 1920x1080", "2d61628ee0a07e74 2d61628ee0a07e74"},
        {"10 0.30 1920x1080", "98a85d451c90c461 98a85d451c90c461"},
        {"10 0.50 1920x1080", "98a85d451c90c461 98a85d451c90c461"},
        {"10 0.75 1920x1080", "98a85d451c90c461 98a85d451c90c461"},
        {"10 0.93 1920x1080", "7a920a8faf5def77 7a920a8faf5def77"},
        {"10 1.00 1920x1080", "a74e7c043f155bd4 a74e7c043f155bd4"},
        {"10 0.50 1280x720", "d85fd12a288ec1ce d85fd12a288ec1ce"},
        {"10 0.30 1920x1080 other", "149611f42f58deaa 1555bdd47369ab1f"},
        {"11 0.00 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.04 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.12 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.30 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.50 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.75 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.93 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 1.00 1920x1080", "9147d9363ab743b0 9147d9363ab743b0"},
        {"11 0.50 1280x720", "3abfe6e56c541554 3abfe6e56c541554"},
        {"11 0.30 1920x1080 other", "9147d9363ab743b0 9147d9363ab743b0"},
        {"12 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"12 0.04 1920x1080", "3f17cd062d3dea67 3f17cd062d3dea67"},
        {"12 0.12 1920x1080", "924ac73a4fa826c2 924ac73a4fa826c2"},
        {"12 0.30 1920x1080", "ba747096acbf92aa ba747096acbf92aa"},
        {"12 0.50 1920x1080", "ba747096acbf92aa ba747096acbf92aa"},
        {"12 0.75 1920x1080", "ba747096acbf92aa ba747096acbf92aa"},
        {"12 0.93 1920x1080", "ba747096acbf92aa ba747096acbf92aa"},
        {"12 1.00 1920x1080", "8d7016733d5d2ebb bcf9045b9d3473de"},
        {"12 0.50 1280x720", "d5f10386c1fbcce1 d5f10386c1fbcce1"},
        {"12 0.30 1920x1080 other", "30271b7a8e666552 707db0a11014d0fd"},
        {"13 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"13 0.04 1920x1080", "9f5fb1606782b0b7 9f5fb1606782b0b7"},
        {"13 0.12 1920x1080", "650cf49c569a2976 650cf49c569a2976"},
        {"13 0.30 1920x1080", "d4f768998c1ffe7b d4f768998c1ffe7b"},
        {"13 0.50 1920x1080", "d4f768998c1ffe7b d4f768998c1ffe7b"},
        {"13 0.75 1920x1080", "d4f768998c1ffe7b d4f768998c1ffe7b"},
        {"13 0.93 1920x1080", "aa77cb6e51f9ca51 aa77cb6e51f9ca51"},
        {"13 1.00 1920x1080", "ab59ac9778c8ef22 c44871fa6396ea84"},
        {"13 0.50 1280x720", "b7346b9e6e2a610c b7346b9e6e2a610c"},
        {"13 0.30 1920x1080 other", "c890b35707f11d44 906a0101f7eec778"},
        {"14 0.00 1920x1080", "b4efb0cf0e02d38c b4efb0cf0e02d38c"},
        {"14 0.04 1920x1080", "b4efb0cf0e02d38c 21b9c65cf0307070"},
        {"14 0.12 1920x1080", "f008a5b1239039f4 f008a5b1239039f4"},
        {"14 0.30 1920x1080", "e32e755031756355 e32e755031756355"},
        {"14 0.50 1920x1080", "bc7a74822db3797d bc7a74822db3797d"},
        {"14 0.75 1920x1080", "58bbd05867a91c3c 58bbd05867a91c3c"},
        {"14 0.93 1920x1080", "dde311e91785f222 dde311e91785f222"},
        {"14 1.00 1920x1080", "dde311e91785f222 758615aca83d6b49"},
        {"14 0.50 1280x720", "4ff48d5958c8b06e 4ff48d5958c8b06e"},
        {"14 0.30 1920x1080 other", "bbfb056baf4beae2 bbfb056baf4beae2"},
        {"15 0.00 1920x1080", "285d2ccfea9266c8 285d2ccfea9266c8"},
        {"15 0.04 1920x1080", "87ed5846c26a823f 837530df17f7310b"},
        {"15 0.12 1920x1080", "fe3d1dbbd75e271d fe3d1dbbd75e271d"},
        {"15 0.30 1920x1080", "f166cd9b9bab2618 f166cd9b9bab2618"},
        {"15 0.50 1920x1080", "668398246092096c 668398246092096c"},
        {"15 0.75 1920x1080", "34a7c6c8c02c6c56 34a7c6c8c02c6c56"},
        {"15 0.93 1920x1080", "fc8f0e8df7bb7635 fc8f0e8df7bb7635"},
        {"15 1.00 1920x1080", "758285b847055024 b790c7c57f41a6de"},
        {"15 0.50 1280x720", "e6308a6c01355c4c e6308a6c01355c4c"},
        {"15 0.30 1920x1080 other", "6ee0bc8c0e3ab21b 5871f120fc09456c"},
        {"16 0.00 1920x1080", "ddebcf03fd25372f ddebcf03fd25372f"},
        {"16 0.04 1920x1080", "044758e730f8a732 1caa3ffc145206d2"},
        {"16 0.12 1920x1080", "758509ac428f199d 2aff7cc8632812a3"},
        {"16 0.30 1920x1080", "713652070ac7d04e c45df3288a69f5ad"},
        {"16 0.50 1920x1080", "d6e5314e8180b374 e18d60d314be0bcf"},
        {"16 0.75 1920x1080", "7e2e6036ef806d0a 7e2e6036ef806d0a"},
        {"16 0.93 1920x1080", "5b562538aa429625 5b562538aa429625"},
        {"16 1.00 1920x1080", "44ccbbbddf6015dc 44ccbbbddf6015dc"},
        {"16 0.50 1280x720", "8aff8b79f3271c47 8aff8b79f3271c47"},
        {"16 0.30 1920x1080 other", "ffe69965c5be991b f86058f61bce4c60"},
        {"17 0.00 1920x1080", "399e708a5cca1788 399e708a5cca1788"},
        {"17 0.04 1920x1080", "7afd6e2f47f11b4f 7afd6e2f47f11b4f"},
        {"17 0.12 1920x1080", "4d0da8ddb5b197f5 4d0da8ddb5b197f5"},
        {"17 0.30 1920x1080", "9e1f5ae998271ea1 d851885b45129c72"},
        {"17 0.50 1920x1080", "02b7c3de4e35e293 3e2cf0681f2c239f"},
        {"17 0.75 1920x1080", "1bc234b795c2d9c2 1bc234b795c2d9c2"},
        {"17 0.93 1920x1080", "14b257c3da96ca1d 14b257c3da96ca1d"},
        {"17 1.00 1920x1080", "cfbe62f88dd86595 42588c897c469ae7"},
        {"17 0.50 1280x720", "fdb81b9974f92886 fdb81b9974f92886"},
        {"17 0.30 1920x1080 other", "d2b97e55fbb9cbb5 9e1f5ae998271ea1"},
        {"18 0.00 1920x1080", "9472d19bfbddc828 9472d19bfbddc828"},
        {"18 0.04 1920x1080", "ea1735c23679f367 ea1735c23679f367"},
        {"18 0.12 1920x1080", "9c6dfabe4bd3f2f0 9c6dfabe4bd3f2f0"},
        {"18 0.30 1920x1080", "81976c7171d90154 81976c7171d90154"},
        {"18 0.50 1920x1080", "b0f1ff97efe65e94 b0f1ff97efe65e94"},
        {"18 0.75 1920x1080", "2fbd551962fb0b99 2fbd551962fb0b99"},
        {"18 0.93 1920x1080", "2fbd551962fb0b99 2fbd551962fb0b99"},
        {"18 1.00 1920x1080", "b1bc61a3332b0098 b1bc61a3332b0098"},
        {"18 0.50 1280x720", "9a34fb3984c65ded 9a34fb3984c65ded"},
        {"18 0.30 1920x1080 other", "e1cc011e6f982195 e1cc011e6f982195"},
        {"19 0.00 1920x1080", "22e28cd2dbd20e1d 22e28cd2dbd20e1d"},
        {"19 0.04 1920x1080", "340c15680ad3e9f1 340c15680ad3e9f1"},
        {"19 0.12 1920x1080", "bb9ab35f28d5d239 bb9ab35f28d5d239"},
        {"19 0.30 1920x1080", "9efd4a44ab4a2aab 9efd4a44ab4a2aab"},
        {"19 0.50 1920x1080", "562f4e547dff7096 562f4e547dff7096"},
        {"19 0.75 1920x1080", "39a55d9cf8fc2875 39a55d9cf8fc2875"},
        {"19 0.93 1920x1080", "65244dd354d6ed29 65244dd354d6ed29"},
        {"19 1.00 1920x1080", "751eca9dd1b4d40c b1cc26a2fe65444f"},
        {"19 0.50 1280x720", "1ec533978b764a51 1ec533978b764a51"},
        {"19 0.30 1920x1080 other", "60fa0bffcde647a0 9efd4a44ab4a2aab"},
        {"20 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"20 0.04 1920x1080", "d0117494b8725243 d0117494b8725243"},
        {"20 0.12 1920x1080", "e8ac21997e762846 e8ac21997e762846"},
        {"20 0.30 1920x1080", "e8ac21997e762846 e8ac21997e762846"},
        {"20 0.50 1920x1080", "e8ac21997e762846 e8ac21997e762846"},
        {"20 0.75 1920x1080", "e8ac21997e762846 e8ac21997e762846"},
        {"20 0.93 1920x1080", "e8ac21997e762846 e8ac21997e762846"},
        {"20 1.00 1920x1080", "8a1210081e7c0e2c 8a1210081e7c0e2c"},
        {"20 0.50 1280x720", "105abe987085956d 105abe987085956d"},
        {"20 0.30 1920x1080 other", "f4fca52071685814 f4fca52071685814"},
        {"21 0.00 1920x1080", "ba95eca80a2d9a4c ba95eca80a2d9a4c"},
        {"21 0.04 1920x1080", "00ccaba23a73ca6a 00ccaba23a73ca6a"},
        {"21 0.12 1920x1080", "637b6685b0a832bb 637b6685b0a832bb"},
        {"21 0.30 1920x1080", "4f9b0db32d109722 b4893b96915ac962"},
        {"21 0.50 1920x1080", "7a815becebb04ccb 7a815becebb04ccb"},
        {"21 0.75 1920x1080", "eb9ccf9cca3e58b4 eb9ccf9cca3e58b4"},
        {"21 0.93 1920x1080", "b3730becbf1f3f0f b3730becbf1f3f0f"},
        {"21 1.00 1920x1080", "9401f569b7b6cb77 9401f569b7b6cb77"},
        {"21 0.50 1280x720", "ca1d8eeeb1583797 ca1d8eeeb1583797"},
        {"21 0.30 1920x1080 other", "b4893b96915ac962 4f9b0db32d109722"},
        {"22 0.00 1920x1080", "2c6059fe826ef7b6 2c6059fe826ef7b6"},
        {"22 0.04 1920x1080", "1e589d12495fc19d 1e589d12495fc19d"},
        {"22 0.12 1920x1080", "e6d84862dc1bbded e6d84862dc1bbded"},
        {"22 0.30 1920x1080", "f4c518ea268b602e f4c518ea268b602e"},
        {"22 0.50 1920x1080", "5d42107941d62dc4 5d42107941d62dc4"},
        {"22 0.75 1920x1080", "f32740baf2a90c1f f32740baf2a90c1f"},
        {"22 0.93 1920x1080", "16f1196d26d76544 16f1196d26d76544"},
        {"22 1.00 1920x1080", "2c6059fe826ef7b6 2c6059fe826ef7b6"},
        {"22 0.50 1280x720", "b9b3db935da1c445 b9b3db935da1c445"},
        {"22 0.30 1920x1080 other", "f4c518ea268b602e f4c518ea268b602e"},
        {"23 0.00 1920x1080", "5b5f9750edce6ead 5b5f9750edce6ead"},
        {"23 0.04 1920x1080", "b2959b183f84cf45 b2959b183f84cf45"},
        {"23 0.12 1920x1080", "f4f2ac1025c7df46 f4f2ac1025c7df46"},
        {"23 0.30 1920x1080", "f082a1b3a96c8676 f082a1b3a96c8676"},
        {"23 0.50 1920x1080", "d13521e62fd9a252 d13521e62fd9a252"},
        {"23 0.75 1920x1080", "e10ecdf43396d2ad e10ecdf43396d2ad"},
        {"23 0.93 1920x1080", "36cfb933b498cacc 36cfb933b498cacc"},
        {"23 1.00 1920x1080", "fbb1b565fbbebaf5 fbb1b565fbbebaf5"},
        {"23 0.50 1280x720", "ac440c83e34afc41 ac440c83e34afc41"},
        {"23 0.30 1920x1080 other", "2f054fdc640b9ed0 2f054fdc640b9ed0"},
    };
    return digests;
}

} // namespace

// Gives the test a GUI application object, which Qt needs for fonts and for drawing text. The moc
// output is included after it because the class with Q_OBJECT is defined in this source and not in
// a header.
QTEST_MAIN(TestBroadcastFrames)
#include "tst_broadcastframes.moc"
