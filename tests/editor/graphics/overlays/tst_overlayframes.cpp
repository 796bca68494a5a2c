// Every overlay kind keeps the very frames it drew before its hot paths were
// reworked: each kind is drawn at 960 x 540 (the heaviest also at 1920 x 1080) at four moments of a five
// second clip over a picture, and the digest of the four
// frames must equal the one recorded from the plain drawing. The digests
// were taken with Debian 12's FreeType and the fonts whose sorted families
// hash to kRecordedFonts; elsewhere only a second drawing must agree.
// JORV_PRINT_DIGESTS=1 prints the table instead of comparing.
#include "editor/graphics/overlays/overlays.h"
#include "editor/model/project.h"
#include "tests/support/framedigest.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>
#include <QtTest>

#include <cmath>
#include <cstdio>

using namespace editor;

class TestOverlayFrames : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
};

namespace {

constexpr char kRecordedFonts[] = "ed027a6ea4b7c0f6";

// Kinds also drawn at full size.
constexpr int kFullSize[] = {0, 11};

struct Recorded
{
    const char *row;
    const char *digest;
};

const Recorded kRecorded[] = {
#include "overlayframes_digests.inc"
};

QByteArray framesDigest(int kind, QSize size)
{
    static thread_local QHash<int, QImage> grounds;
    if (!grounds.contains(size.width()))
        grounds.insert(size.width(), framedigest::patterned(size));
    const QImage &under = grounds[size.width()];
    Clip clip;
    clip.length = 125;
    clip.fx->overlay = kind;
    const double length = 5;
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (double t : {0.3, 1.0, 0.5 * length, length - 0.1}) {
        QImage picture = under.copy();
        Overlays::paint(picture, clip, t * 25, 25, 0);
        framedigest::add(h, picture);
    }
    return h.result().toHex().left(16);
}

} // namespace

void TestOverlayFrames::frames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    for (int kind = 0; kind < Overlays::count(); ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind << QSize(960, 540);
    for (int kind : kFullSize)
        QTest::newRow(qPrintable(QStringLiteral("%1 hd").arg(kind))) << kind << QSize(1920, 1080);
}

void TestOverlayFrames::frames()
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

QTEST_MAIN(TestOverlayFrames)
#include "tst_overlayframes.moc"
