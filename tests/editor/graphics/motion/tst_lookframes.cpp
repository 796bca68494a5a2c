// Every look of the motion-graphic categories drawn here keeps the very
// frames it drew before its hot paths were reworked: each kind is drawn at
// 960 x 540 (the heaviest also at 1920 x 1080) at four moments over a picture, and the digest of the four
// frames must equal the one recorded from the plain drawing. The digests
// were taken with Debian 12's FreeType and the fonts whose sorted families
// hash to kRecordedFonts; elsewhere only a second drawing must agree.
// JORV_PRINT_DIGESTS=1 prints the table instead of comparing.
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "tests/support/framedigest.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>
#include <QtTest>

#include <cmath>
#include <cstdio>

using namespace editor;

class TestLookFrames : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
};

namespace {

constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";
constexpr int kCategories[] = {0, 1, 2, 4, 5, 6, 9, 13, 10, 11, 14, 17, 18, 19, 20, 22, 23, 3, 7, 8, 12, 15, 16, 21};

// Kinds also drawn at full size.
constexpr int kFullSize[] = {0, 6, 7, 15, 21, 22, 27, 28, 29, 83, 275, 240, 245, 246, 248, 257, 344, 346, 347};

struct Recorded
{
    const char *row;
    const char *digest;
};

const Recorded kRecorded[] = {
#include "lookframes_digests.inc"
};

QByteArray framesDigest(int kind, QSize size)
{
    static thread_local QHash<int, QImage> grounds;
    if (!grounds.contains(size.width()))
        grounds.insert(size.width(), framedigest::patterned(size));
    const QImage &under = grounds[size.width()];
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (double t : {0.3, 1.0, 0.5 * length, length - 0.1}) {
        QImage picture = under.copy();
        MotionGraphics::paint(picture, clip, t * 25, 25, 0);
        framedigest::add(h, picture);
    }
    return h.result().toHex().left(16);
}

} // namespace

void TestLookFrames::frames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    for (int category : kCategories) {
        int first = 0;
        const int n = MotionGraphics::kindsIn(category, &first);
        for (int kind = first; kind < first + n; ++kind)
            QTest::newRow(qPrintable(QString::number(kind))) << kind << QSize(960, 540);
    }
    int maps = 0;
    const int journeys = MotionGraphics::kindsIn(18, &maps);
    QList<int> full(std::begin(kFullSize), std::end(kFullSize));
    for (int kind = maps; kind < maps + journeys; ++kind)
        full.append(kind);
    for (int kind : full)
        QTest::newRow(qPrintable(QStringLiteral("%1 hd").arg(kind))) << kind << QSize(1920, 1080);
}

void TestLookFrames::frames()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QByteArray first = framesDigest(kind, size);
    const QByteArray row = QTest::currentDataTag();
    if (qEnvironmentVariableIsSet("JORV_PRINT_DIGESTS")) {
        std::printf("    {\"%s\", \"%s\"},\n", row.constData(), first.constData());
        return;
    }
    static const bool sameFonts = framedigest::fonts() == kRecordedFonts;
    if (!sameFonts) {
        QCOMPARE(framesDigest(kind, size), first);
        return;
    }
    static const QHash<QByteArray, QByteArray> recorded = [] {
        QHash<QByteArray, QByteArray> out;
        for (const Recorded &r : kRecorded)
            out.insert(QByteArray(r.row), QByteArray(r.digest));
        return out;
    }();
    QVERIFY2(recorded.contains(row), "no digest recorded");
    QCOMPARE(first, recorded.value(row));
}

QTEST_MAIN(TestLookFrames)
#include "tst_lookframes.moc"
