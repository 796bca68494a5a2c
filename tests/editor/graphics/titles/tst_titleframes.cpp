// The title, text-design and design-code painters draw the very frames they
// drew before their hot paths were reworked: every case below is drawn twice
// (the second time after other cases, so reused work is exercised) and each
// frame's digest must equal the one recorded from the plain drawing. The
// digests were taken with Debian 12's FreeType and the fonts listed in
// kRecordedFonts; where other fonts are installed a family may fall back to
// another face, so there only the two drawings of a case must agree.
#include "editor/graphics/titles/titles.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/animation.h"
#include "tests/support/framedigest.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

using namespace editor;

// Renders a fixed table of clips and compares short hashes of their pixels. frameCases builds the
// table, and each entry holds a closure that draws its frame afresh through Titles::render or
// DesignCode::paint. The data function builds the table for the row names and passes on only an
// index, and frames looks that index up in a table of its own, so both builds must give the same
// order. A separate test draws one text frame and one JSON frame on eight threads at once and
// compares whole images with those drawn beforehand on one thread.
class TestTitleFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void threadsDrawTheSameBytes();
};

namespace {

// The text of every clip that textClip makes, unless a case replaces it; a new wording would
// change the frames behind those digests.
const QString kWords = QStringLiteral("JORV TITLES!");

// Hashes row by row and only width * 4 bytes of each, because a scan line may end in padding that
// is not part of the picture. This holds for formats of 32 bits a pixel, such as those drawn here.
// Of the 40 hex characters of SHA-1 the first 16 are kept, so a recorded digest must be exactly
// that long to match.
QByteArray digest(const QImage &picture)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < picture.height(); ++y)
        h.addData(
            QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), qsizetype(picture.width()) * 4));
    return h.result().toHex().left(16);
}

// A design of 0 or more is an index into the built-in table and must lie inside it; the design is
// stored in the clip as JSON. A negative number leaves the design unset, so the look alone styles
// the text. The table is indexed by position, so moving its entries would pair the recorded
// digests with other designs.
Animation textClip(int design, int look, double size)
{
    Animation fx;
    fx.text = kWords;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.params[TextSize].value = size;
    fx.style = look;
    if (design >= 0)
        fx.design = TextDesign::toJson(TextDesign::builtInTable().at(design));
    return fx;
}

// The matrix calls act on a point in reverse order: the picture's middle is moved to the origin,
// the plane is turned about the vertical axis, and then it is pushed 1000 away. For 1280 x 720 the
// point (640, 360) ends at (0, 0, 1000) whatever the turn. At 28 degrees the left and right edges
// lie about 300 units before or behind that depth. Turning before centring would swing the picture
// about its left edge instead.
TitleView cameraOf(QSize size, float turn)
{
    TitleView view;
    view.matrix.translate(0, 0, 1000);
    view.matrix.rotate(turn, 0, 1, 0);
    view.matrix.translate(-size.width() / 2.0f, -size.height() / 2.0f, 0);
    view.focal = 1000;
    view.centreX = size.width() / 2.0;
    view.centreY = size.height() / 2.0;
    return view;
}

// Ten layers over eight tools, with entrances, loops, a repeat and a sweep given as a formula, so
// one frame passes through many drawing paths. The {title} and {sub} marks name entries under
// words. Six recorded digests and the thread test use this text, so an edit that changes the
// drawing calls for new digests. The length of 6 leaves the latest case, 5.9 s, just before the
// end.
const char kTenLayers[] = R"json({"font":"DejaVu Sans","length":6,
    "palette":{"accent":"#f0b030","accent2":"#3070f0","text":"#ffffff","bg":"#101018"},
    "words":{"title":"Design code","sub":"Ten layers"},
    "layers":[
      {"tool":"gradient","colour":"accent2"},
      {"tool":"dots","count":120,"size":4},
      {"tool":"rect","y":0.62,"w":900,"h":90,"radius":20,"colour2":"accent","in":{"move":"grow"}},
      {"tool":"line","y":0.7,"w":700,"in":{"move":"wipe"}},
      {"tool":"circle","x":0.2,"r":60,"loop":{"move":"pulse"}},
      {"tool":"ring","x":0.8,"r":80,"sweep":"0.5+0.5*sin(t)","colour2":"soft"},
      {"tool":"frame","w":1200,"h":600},
      {"tool":"text","text":"{title}","y":0.45,"size":120,"in":{"move":"letters"},"shadow":6,"outline":3,
       "colour2":"accent"},
      {"tool":"text","text":"{sub}","y":0.62,"size":48,"in":{"move":"fade","at":0.3},"upper":true},
      {"tool":"rect","x":0.5,"y":0.85,"w":200,"h":10,"repeat":5,"stepx":40,"loop":{"move":"shine"}}]})json";

const char kTyped[] = R"json({"font":"DejaVu Sans","length":4,
    "words":{"title":"Typed words"},
    "layers":[
      {"tool":"text","text":"{title}","size":90,"in":{"move":"type","dur":2},"tracking":4,"maxw":500},
      {"tool":"text","text":"{title}","y":0.7,"size":60,"align":"left","x":0.1,"out":{"move":"letters"}}]})json";

using Draw = std::function<QImage()>;

// Parses the JSON anew on each call, so repeated drawings share no parsed object through this
// function. A slip in the JSON raises no error here: QJsonDocument then yields an empty object,
// and the slip shows only as a different frame.
QImage designCodeFrame(const char *json, double time, QSize size)
{
    const DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson(json).object());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the digest could change from run to
    // run.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    DesignCode::paint(p, code, time, code.length, QSizeF(size));
    // The painter has to let go of the picture before it is handed back.
    p.end();
    return picture;
}

// Draws one moment of a five-second clip at 25 frames a second, with text size 110. All the clock
// fields come from seconds: 1.0 gives frame 25 and progress 0.2, 4.8 gives frame 120 and progress
// 0.96, and 0.3 gives the fractional frame 7.5. The frame passed to render and the one in
// DesignTime must agree, so change them together.
QImage textFrame(int design, int look, QSize size, double seconds, bool camera, double scale = 1)
{
    const Animation fx = textClip(design, look, 110);
    DesignTime time;
    time.seconds = seconds;
    time.frame = 25 * seconds;
    time.progress = seconds / 5;
    time.length = 5;
    const TitleView view = cameraOf(size, 28);
    // A null view means no camera. Otherwise the pointer refers to the local view above, which
    // lives until this call has returned.
    return Titles::render(fx, 25 * seconds, size, scale, camera ? &view : nullptr, &time);
}

// One text clip input changed from the plain design-01 (or look 30) frame.
QImage changedFrame(int design, const std::function<void(Animation &)> &change)
{
    // The base clip uses look 30 even when a design is given, while the plain design cases use
    // look 0. The change runs last, so it can replace anything textClip has set, the look
    // included.
    Animation fx = textClip(design, 30, 110);
    change(fx);
    // The same clock as textFrame at 1.0 s, written out: frame 25, a fifth of the way through five
    // seconds.
    DesignTime time;
    time.seconds = 1;
    time.frame = 25;
    time.progress = 0.2;
    time.length = 5;
    return Titles::render(fx, 25, QSize(1280, 720), 1, nullptr, &time);
}

// The name labels the test row, draw makes a new picture each time it is called, and expected is
// the 16-character digest recorded for it.
struct FrameCase
{
    QByteArray name;
    Draw draw;
    QByteArray expected;
};

// Declared ahead of the tests that call it, so the long table can stand at the end. The unnamed
// namespace reopened there is the same one, which makes this the same function.
std::vector<FrameCase> frameCases();

} // namespace

// The digest of the sorted font families of the machine the digests were recorded on.
constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";

bool sameFontsAsRecorded()
{
    // Static, so the fonts are listed and hashed once and later calls reuse the answer; frames
    // asks again for each row.
    static const bool same = framedigest::fonts() == kRecordedFonts;
    return same;
}

// Qt Test runs this slot before all others, and a skip here skips every test in the class. Other
// fonts are a milder matter: the message is printed and the tests still run, with the recorded
// digests left out of the comparison.
void TestTitleFrames::initTestCase()
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans is not installed");
    if (!sameFontsAsRecorded())
        qInfo("Other fonts than those the digests were recorded with (%s): only repeated drawings are compared",
              framedigest::fonts().constData());
}

void TestTitleFrames::frames_data()
{
    QTest::addColumn<int>("index");
    // Building the table draws nothing, since each entry only stores its closure. The list is
    // needed here for its names and is dropped when this function ends.
    const std::vector<FrameCase> cases = frameCases();
    for (int k = 0; k < int(cases.size()); ++k)
        QTest::newRow(cases[size_t(k)].name.constData()) << k;
}

// For the last case the neighbour is the first one, because the index wraps round. When the rows
// run in order, each case after the first has already been drawn once as the neighbour of the row
// before, so even its first drawing may meet kept work. The recorded digest is therefore needed to
// catch a fault that repeats in both drawings.
void TestTitleFrames::frames()
{
    QFETCH(int, index);
    // Kept for all rows, so the table is built once here and not once a row.
    static const std::vector<FrameCase> cases = frameCases();
    const FrameCase &c = cases[size_t(index)];
    const QByteArray first = digest(c.draw());
    // Draw a neighbour in between so that anything kept from the first drawing is tried against other input.
    digest(cases[size_t((index + 1) % int(cases.size()))].draw());
    const QByteArray again = digest(c.draw());
    // Checked before the recorded digest: a failed QCOMPARE leaves the function, so a frame that
    // varies between drawings is reported as that and not as a mismatch with the record.
    QCOMPARE(again, first);
    if (sameFontsAsRecorded())
        QCOMPARE(first, c.expected);
}

void TestTitleFrames::threadsDrawTheSameBytes()
{
    // Both reference pictures are finished on this thread before any other starts, so they are
    // drawn without competition.
    const QImage alone = textFrame(25, 0, QSize(1280, 720), 1.0, false);
    const QImage code = designCodeFrame(kTenLayers, 1.5, QSize(1280, 720));
    // Sized up front so that each thread assigns to its own element. The vectors never grow while
    // threads run, so no element moves and no lock is needed here.
    std::vector<QImage> pictures(8);
    std::vector<QImage> codes(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k) {
        // k is captured by value because the loop goes on changing it while the thread runs. The
        // vectors are captured by reference and outlive the threads, which are joined before this
        // function ends.
        threads.emplace_back([&, k] {
            pictures[size_t(k)] = textFrame(25, 0, QSize(1280, 720), 1.0, false);
            codes[size_t(k)] = designCodeFrame(kTenLayers, 1.5, QSize(1280, 720));
        });
    }
    // All threads are joined before the first comparison. QCOMPARE returns from the function when
    // it fails, and destroying a std::thread that is still joinable would end the whole program;
    // the pictures are also complete only after the join.
    for (std::thread &t : threads)
        t.join();
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(pictures[size_t(k)], alone);
        QCOMPARE(codes[size_t(k)], code);
    }
}

namespace {

// Each entry ties a name, a drawing and its digest together, so entries can be added without
// touching the tests. The order matters a little: the next entry is the one frames draws in
// between, so similar cases side by side make the stricter check.
std::vector<FrameCase> frameCases()
{
    const QSize hd(1920, 1080);
    const QSize small(1280, 720);
    std::vector<FrameCase> out;
    const auto add = [&](const QByteArray &name, Draw draw, const char *expected) {
        // The closure is moved into the entry, and the digest text is copied into a QByteArray of
        // its own.
        out.push_back(FrameCase{name, std::move(draw), QByteArray(expected)});
    };
    // Designs 0 to 40, each at one second, with look 0 and no camera. The closures capture by copy
    // because they run long after this function has returned; a reference to small or hd would
    // then point at nothing.
    add(
        "design-00 1.0s", [=] { return textFrame(0, 0, small, 1.0, false); }, "91454fd62c272575");
    add(
        "design-01 1.0s", [=] { return textFrame(1, 0, small, 1.0, false); }, "e67296aedb81cc08");
    add(
        "design-02 1.0s", [=] { return textFrame(2, 0, small, 1.0, false); }, "19d06bd97f422d36");
    add(
        "design-03 1.0s", [=] { return textFrame(3, 0, small, 1.0, false); }, "2d18d188c91a2bbd");
    add(
        "design-04 1.0s", [=] { return textFrame(4, 0, small, 1.0, false); }, "363f5c98965ba0d5");
    add(
        "design-05 1.0s", [=] { return textFrame(5, 0, small, 1.0, false); }, "7b98413d93410faf");
    add(
        "design-06 1.0s", [=] { return textFrame(6, 0, small, 1.0, false); }, "180c8ce39d72e114");
    add(
        "design-07 1.0s", [=] { return textFrame(7, 0, small, 1.0, false); }, "e0c0b53bd07f67f2");
    add(
        "design-08 1.0s", [=] { return textFrame(8, 0, small, 1.0, false); }, "aaaaf1afbd24aa67");
    add(
        "design-09 1.0s", [=] { return textFrame(9, 0, small, 1.0, false); }, "7000047e6e148480");
    add(
        "design-10 1.0s", [=] { return textFrame(10, 0, small, 1.0, false); }, "54db588be3ccd9f0");
    add(
        "design-11 1.0s", [=] { return textFrame(11, 0, small, 1.0, false); }, "7172e6881ae3ae17");
    add(
        "design-12 1.0s", [=] { return textFrame(12, 0, small, 1.0, false); }, "39fc394b37cba92d");
    add(
        "design-13 1.0s", [=] { return textFrame(13, 0, small, 1.0, false); }, "2e80aa9a2d428305");
    add(
        "design-14 1.0s", [=] { return textFrame(14, 0, small, 1.0, false); }, "c22a8b4436bb7d3c");
    add(
        "design-15 1.0s", [=] { return textFrame(15, 0, small, 1.0, false); }, "5db29422137bb6af");
    add(
        "design-16 1.0s", [=] { return textFrame(16, 0, small, 1.0, false); }, "69db24b95d9766a5");
    add(
        "design-17 1.0s", [=] { return textFrame(17, 0, small, 1.0, false); }, "01fd2ad521930f3f");
    add(
        "design-18 1.0s", [=] { return textFrame(18, 0, small, 1.0, false); }, "c827749a57115886");
    add(
        "design-19 1.0s", [=] { return textFrame(19, 0, small, 1.0, false); }, "8c60b7f6b353fea6");
    add(
        "design-20 1.0s", [=] { return textFrame(20, 0, small, 1.0, false); }, "44c7eebff99269c1");
    add(
        "design-21 1.0s", [=] { return textFrame(21, 0, small, 1.0, false); }, "ad13803889e0d472");
    add(
        "design-22 1.0s", [=] { return textFrame(22, 0, small, 1.0, false); }, "5e9637b9c6f6fb81");
    add(
        "design-23 1.0s", [=] { return textFrame(23, 0, small, 1.0, false); }, "6376e6758681fbcb");
    add(
        "design-24 1.0s", [=] { return textFrame(24, 0, small, 1.0, false); }, "145b60f84dcd267a");
    add(
        "design-25 1.0s", [=] { return textFrame(25, 0, small, 1.0, false); }, "58bfefa7a45a0cf1");
    add(
        "design-26 1.0s", [=] { return textFrame(26, 0, small, 1.0, false); }, "88efba3a1cd3e653");
    add(
        "design-27 1.0s", [=] { return textFrame(27, 0, small, 1.0, false); }, "8f6f5f9ad24c0f44");
    add(
        "design-28 1.0s", [=] { return textFrame(28, 0, small, 1.0, false); }, "415f81d222d8a0c3");
    add(
        "design-29 1.0s", [=] { return textFrame(29, 0, small, 1.0, false); }, "2fe91e2b06bea8a9");
    add(
        "design-30 1.0s", [=] { return textFrame(30, 0, small, 1.0, false); }, "239555440ef6f7c7");
    add(
        "design-31 1.0s", [=] { return textFrame(31, 0, small, 1.0, false); }, "c8a95008d36f9fcc");
    add(
        "design-32 1.0s", [=] { return textFrame(32, 0, small, 1.0, false); }, "72ec51b68ec301db");
    add(
        "design-33 1.0s", [=] { return textFrame(33, 0, small, 1.0, false); }, "8ec6b38c1806b161");
    add(
        "design-34 1.0s", [=] { return textFrame(34, 0, small, 1.0, false); }, "61b752399cf5bdeb");
    add(
        "design-35 1.0s", [=] { return textFrame(35, 0, small, 1.0, false); }, "49a7feb124fd25f3");
    add(
        "design-36 1.0s", [=] { return textFrame(36, 0, small, 1.0, false); }, "e6419083186cabb3");
    add(
        "design-37 1.0s", [=] { return textFrame(37, 0, small, 1.0, false); }, "301d658c17eb6d5e");
    add(
        "design-38 1.0s", [=] { return textFrame(38, 0, small, 1.0, false); }, "b208964f7ad64ffd");
    add(
        "design-39 1.0s", [=] { return textFrame(39, 0, small, 1.0, false); }, "52af97beb1b8fa7e");
    add(
        "design-40 1.0s", [=] { return textFrame(40, 0, small, 1.0, false); }, "d71ba269255a4709");
    // Chosen designs again near the start and the end of the clip: 0.3 s is progress 0.06 and 4.8
    // s is progress 0.96. They cover entrances and exits that the cases at one second may miss.
    add(
        "design-00 0.3s", [=] { return textFrame(0, 0, small, 0.3, false); }, "597a34564480b911");
    add(
        "design-00 4.8s", [=] { return textFrame(0, 0, small, 4.8, false); }, "807bd4fdc778b845");
    // Design 3 has the same digest at 0.3, 1.0 and 4.8 s, so its picture is expected to stand
    // still. Design 25 below is the same. A difference in just one of these rows means that time
    // has begun to affect the drawing.
    add(
        "design-03 0.3s", [=] { return textFrame(3, 0, small, 0.3, false); }, "2d18d188c91a2bbd");
    add(
        "design-03 4.8s", [=] { return textFrame(3, 0, small, 4.8, false); }, "2d18d188c91a2bbd");
    add(
        "design-10 0.3s", [=] { return textFrame(10, 0, small, 0.3, false); }, "d05b5b189bb153b2");
    add(
        "design-10 4.8s", [=] { return textFrame(10, 0, small, 4.8, false); }, "85b09daf2b1b8efb");
    add(
        "design-11 0.3s", [=] { return textFrame(11, 0, small, 0.3, false); }, "8878f644e94a3a51");
    add(
        "design-11 4.8s", [=] { return textFrame(11, 0, small, 4.8, false); }, "a1bd8f14e0cfdb9a");
    add(
        "design-12 0.3s", [=] { return textFrame(12, 0, small, 0.3, false); }, "84a2055de48b63e4");
    add(
        "design-12 4.8s", [=] { return textFrame(12, 0, small, 4.8, false); }, "d0b24dc7cb227e22");
    add(
        "design-13 0.3s", [=] { return textFrame(13, 0, small, 0.3, false); }, "480ee7eadbd2f9b8");
    // Equal to the digest at 1.0 s but not to the one at 0.3 s: this design is expected to change
    // early and then to look the same at both later moments.
    add(
        "design-13 4.8s", [=] { return textFrame(13, 0, small, 4.8, false); }, "2e80aa9a2d428305");
    add(
        "design-17 0.3s", [=] { return textFrame(17, 0, small, 0.3, false); }, "a922e9c828b9138d");
    add(
        "design-17 4.8s", [=] { return textFrame(17, 0, small, 4.8, false); }, "5e97ab8ac3355696");
    add(
        "design-25 0.3s", [=] { return textFrame(25, 0, small, 0.3, false); }, "58bfefa7a45a0cf1");
    add(
        "design-25 4.8s", [=] { return textFrame(25, 0, small, 4.8, false); }, "58bfefa7a45a0cf1");
    add(
        "design-29 0.3s", [=] { return textFrame(29, 0, small, 0.3, false); }, "6e3e9b5657847269");
    add(
        "design-29 4.8s", [=] { return textFrame(29, 0, small, 4.8, false); }, "c077303658fce6b2");
    add(
        "design-31 0.3s", [=] { return textFrame(31, 0, small, 0.3, false); }, "d42aff106b83a337");
    add(
        "design-31 4.8s", [=] { return textFrame(31, 0, small, 4.8, false); }, "35700e5e81a76cc6");
    add(
        "design-33 0.3s", [=] { return textFrame(33, 0, small, 0.3, false); }, "f377b132a32eda1c");
    add(
        "design-33 4.8s", [=] { return textFrame(33, 0, small, 4.8, false); }, "3042bb181d013a0f");
    // Only the canvas grows, to 1920 x 1080; the text size passed in stays 110.
    add(
        "design-01 1080p", [=] { return textFrame(1, 0, hd, 1.0, false); }, "d65d637ca19e5030");
    add(
        "design-25 1080p", [=] { return textFrame(25, 0, hd, 1.0, false); }, "7724a827fbb5f3d8");
    // The canvas stays 1280 x 720 and only the scale argument changes, so this frame differs from
    // the plain one by that argument alone.
    add(
        "design-01 scale 2", [=] { return textFrame(1, 0, small, 1.0, false, 2); }, "c322c7e0b48ea088");
    // From here each case changes a single input of one base clip. Neighbouring cases are thus
    // nearly alike, and frames draws them in turn, so work kept for one and reused for the next
    // without regard to the changed input would give a wrong digest.
    add(
        "design-01 italic", [] { return changedFrame(1, [](Animation &fx) { fx.italic = true; }); },
        "1a7135ef6c3b17da");
    add(
        "design-01 light", [] { return changedFrame(1, [](Animation &fx) { fx.bold = false; }); }, "f839865bb09a0a0c");
    add(
        "design-01 spacing", [] { return changedFrame(1, [](Animation &fx) { fx.params[TextSpacing].value = 12; }); },
        "2a8e02672cb3994b");
    add(
        "design-01 reveal", [] { return changedFrame(1, [](Animation &fx) { fx.params[TextReveal].value = 50; }); },
        "bf5db3e79d9d5331");
    // The line break makes this a text of two lines.
    add(
        "design-01 words", [] { return changedFrame(1, [](Animation &fx) { fx.text = QStringLiteral("JORV\nTWO"); }); },
        "158e53fbb1d527d0");
    // One unit more than the 110 of the base clip, a change small enough to be lost if sizes were
    // compared loosely.
    add(
        "design-01 size", [] { return changedFrame(1, [](Animation &fx) { fx.params[TextSize].value = 111; }); },
        "eebe61579dce9369");
    add(
        "design-01 font",
        [] { return changedFrame(1, [](Animation &fx) { fx.font = QStringLiteral("DejaVu Serif"); }); },
        "19940acd2b4e84b9");
    // With -1 there is no design, so look 30 draws the text and the depth applies to that look.
    add(
        "look 30 depth", [] { return changedFrame(-1, [](Animation &fx) { fx.params[TextDepth].value = 40; }); },
        "1018bcc64587ddfa");
    // Replaces the 30 that textClip has already stored in style.
    add(
        "look 31", [] { return changedFrame(-1, [](Animation &fx) { fx.style = 31; }); }, "14a8f83ee96efed9");
    add(
        "design-01 stroke off",
        [] {
            return changedFrame(1, [](Animation &fx) {
                // The clip holds its design as JSON, so it is read into a TextDesign, edited and
                // written back; changing d alone would leave the clip as it was. last() needs at
                // least one layer, which design 1 must therefore keep, and the digest depends on
                // which layer stands last.
                TextDesign d = TextDesign::fromJson(fx.design);
                d.layers.last().on = false;
                fx.design = TextDesign::toJson(d);
            });
        },
        "882f5e7d72aa3176");
    // Four designs seen through the view turned by 28 degrees, at the same second as their flat
    // cases above, so the camera is the only difference.
    add(
        "design-01 camera", [=] { return textFrame(1, 0, small, 1.0, true); }, "7a10d9e3c89c911c");
    add(
        "design-25 camera", [=] { return textFrame(25, 0, small, 1.0, true); }, "acffaa5e8f44da51");
    add(
        "design-36 camera", [=] { return textFrame(36, 0, small, 1.0, true); }, "b88f837df327898b");
    add(
        "design-00 camera", [=] { return textFrame(0, 0, small, 1.0, true); }, "ad810dd5bbec9d82");
    // Every seventh look from 0 to 147, without a design: a sample spread over the range, not a
    // full run through it.
    add(
        "look 0", [=] { return textFrame(-1, 0, small, 1.0, false); }, "3b69fb4ef807f414");
    add(
        "look 7", [=] { return textFrame(-1, 7, small, 1.0, false); }, "79df89f111d8144c");
    add(
        "look 14", [=] { return textFrame(-1, 14, small, 1.0, false); }, "cabedccad64916e9");
    add(
        "look 21", [=] { return textFrame(-1, 21, small, 1.0, false); }, "d18d4669451998c8");
    add(
        "look 28", [=] { return textFrame(-1, 28, small, 1.0, false); }, "c385615242f71a26");
    add(
        "look 35", [=] { return textFrame(-1, 35, small, 1.0, false); }, "f2aa66ffd82a8318");
    add(
        "look 42", [=] { return textFrame(-1, 42, small, 1.0, false); }, "c12603b832f67b55");
    add(
        "look 49", [=] { return textFrame(-1, 49, small, 1.0, false); }, "0afbdb7f64549168");
    add(
        "look 56", [=] { return textFrame(-1, 56, small, 1.0, false); }, "d90380702b0c780f");
    add(
        "look 63", [=] { return textFrame(-1, 63, small, 1.0, false); }, "e309fc3eb30137f3");
    add(
        "look 70", [=] { return textFrame(-1, 70, small, 1.0, false); }, "6b3cc82744b7f493");
    add(
        "look 77", [=] { return textFrame(-1, 77, small, 1.0, false); }, "fb52e9c5c2929b66");
    add(
        "look 84", [=] { return textFrame(-1, 84, small, 1.0, false); }, "374872431344cb84");
    add(
        "look 91", [=] { return textFrame(-1, 91, small, 1.0, false); }, "9c197d1c0307bf21");
    add(
        "look 98", [=] { return textFrame(-1, 98, small, 1.0, false); }, "ce9851d62ab93810");
    add(
        "look 105", [=] { return textFrame(-1, 105, small, 1.0, false); }, "2f8dd61b561d1eab");
    add(
        "look 112", [=] { return textFrame(-1, 112, small, 1.0, false); }, "946b427f5818da6c");
    add(
        "look 119", [=] { return textFrame(-1, 119, small, 1.0, false); }, "c3f691989dddd1c7");
    add(
        "look 126", [=] { return textFrame(-1, 126, small, 1.0, false); }, "a1b50d07e6421570");
    add(
        "look 133", [=] { return textFrame(-1, 133, small, 1.0, false); }, "cf6a4e572e2b6294");
    add(
        "look 140", [=] { return textFrame(-1, 140, small, 1.0, false); }, "b7d724aaeabef4d4");
    add(
        "look 147", [=] { return textFrame(-1, 147, small, 1.0, false); }, "dec83344135809d0");
    // Looks under the turned camera. 0 and 49 also appear flat above, which helps to tell a fault
    // in the look from one in the camera path.
    add(
        "look 0 camera", [=] { return textFrame(-1, 0, small, 1.0, true); }, "9bb4724befb301b8");
    add(
        "look 25 camera", [=] { return textFrame(-1, 25, small, 1.0, true); }, "6ee45da0e0a8600a");
    add(
        "look 49 camera", [=] { return textFrame(-1, 49, small, 1.0, true); }, "e9bd93beaf302d53");
    add(
        "look 95 camera", [=] { return textFrame(-1, 95, small, 1.0, true); }, "b2fdd6a74808ddfd");
    add(
        "look 149 camera", [=] { return textFrame(-1, 149, small, 1.0, true); }, "0b2635e9aa16f6e3");
    // Five moments of the same JSON at 1920 x 1080, from 0.2 s to just before its length of 6.
    add(
        "ten layers 0.2s", [=] { return designCodeFrame(kTenLayers, 0.2, hd); }, "12ba22c22ec98c00");
    add(
        "ten layers 0.8s", [=] { return designCodeFrame(kTenLayers, 0.8, hd); }, "b2384d22ab2ef6ee");
    add(
        "ten layers 1.5s", [=] { return designCodeFrame(kTenLayers, 1.5, hd); }, "29d5d2663e9cd70b");
    add(
        "ten layers 3.0s", [=] { return designCodeFrame(kTenLayers, 3.0, hd); }, "9a60bde7cbe2ae77");
    add(
        "ten layers 5.9s", [=] { return designCodeFrame(kTenLayers, 5.9, hd); }, "463f09467800f990");
    // The same moment as the 1.5 s case on a smaller canvas, and the very frame that the thread
    // test draws.
    add(
        "ten layers 720p", [=] { return designCodeFrame(kTenLayers, 1.5, small); }, "31437bde4615625f");
    add(
        "typed 0.5s", [=] { return designCodeFrame(kTyped, 0.5, small); }, "49a89ea908de98b3");
    add(
        "typed 1.5s", [=] { return designCodeFrame(kTyped, 1.5, small); }, "fa5d75ab1e57783b");
    add(
        "typed 3.9s", [=] { return designCodeFrame(kTyped, 3.9, small); }, "db902cf530ac2270");
    return out;
}

} // namespace

// Creates the application object before the slots run, which QFont and QFontDatabase need. The moc
// include that follows is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTitleFrames)
#include "tst_titleframes.moc"
