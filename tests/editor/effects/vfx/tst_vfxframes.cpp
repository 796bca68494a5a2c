// Every VFX tool and simulation at its defaults on fixed pictures, compared
// byte for byte with digests of frames made before the tools were made faster:
// speed work must not move a single level.
#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/simulation.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

class TestVfxFrames : public QObject
{
    Q_OBJECT

private slots:
    void sameBytes_data();
    void sameBytes();
};

namespace {

// A ramp with fine noise and a bright, a dark and a skin-toned shape, so sky,
// keys, grain and edges all have something to find.
QImage scene(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(p.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t n = afx::hash32(uint32_t(y * 7919 + x)) & 31;
            const int r = std::min(255, x * 200 / size.width() + int(n));
            const int g = std::min(255, 40 + y * 180 / size.height() + int(n));
            const int b = std::min(255, 255 - y * 200 / size.height() + int(n) / 2);
            row[x] = qRgb(r, g, b);
        }
    }
    QPainter painter(&p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 248, 240));
    painter.drawEllipse(QRectF(size.width() * 0.1, size.height() * 0.1, size.width() * 0.15, size.height() * 0.2));
    painter.setBrush(QColor(20, 18, 30));
    painter.drawRect(QRectF(size.width() * 0.6, size.height() * 0.55, size.width() * 0.3, size.height() * 0.4));
    painter.setBrush(QColor(204, 178, 127));
    painter.drawEllipse(QRectF(size.width() * 0.4, size.height() * 0.3, size.width() * 0.18, size.height() * 0.36));
    return p;
}

QImage screen(QSize size, QRgb backing)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(backing);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(204, 150, 120));
    painter.drawEllipse(QRectF(size.width() * 0.4, size.height() * 0.2, size.width() * 0.2, size.height() * 0.45));
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(QRectF(size.width() * 0.35, size.height() * 0.6, size.width() * 0.3, size.height() * 0.4));
    return p;
}

// The scene cut out to a soft oval, for the tools that work on a subject's alpha.
QImage cutOut(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scene(size));
    painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.15, size.width() * 0.4, size.height() * 0.8));
    return p;
}

QString digest(const QImage &picture)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *row = picture.constScanLine(y);
        for (int i = 0; i < picture.width() * 4; ++i) {
            h ^= row[i];
            h *= 1099511628211ull;
        }
    }
    return QString::number(qulonglong(h), 16);
}

struct Expected
{
    const char *id;
    int param; // -1: every value at its default
    double value;
    const char *digests[4]; // 480 × 270 at 0.4 s and 2.2 s, 333 × 187 at the same
};

// clang-format off
const Expected kExpected[] = {
#include "vfxframes_digests.inc"
};
// The tools that take a cut-out, on the whole opaque scene, as a shot with
// no alpha of its own comes to them.
const Expected kOnWholeScene[] = {
    {"composite3d", -1, 0, {"823697e16b246d9b", "823697e16b246d9b", "d26d610ef790c36b", "d26d610ef790c36b"}},
    {"composite3d", 2, 100, {"6ffc2cde8ddb54bc", "6ffc2cde8ddb54bc", "d26d610ef790c36b", "d26d610ef790c36b"}},
};
// clang-format on

} // namespace

void TestVfxFrames::sameBytes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("wholeScene");
    const QSize sizes[] = {QSize(480, 270), QSize(333, 187)};
    const double times[] = {0.4, 2.2};
    const auto add = [&](const Expected &row, bool wholeScene) {
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
                QTest::addRow("%s%s %d=%g %dx%d %.1f", row.id, wholeScene ? " whole scene" : "", row.param, row.value,
                              sizes[s].width(), sizes[s].height(), times[k])
                    << QString::fromLatin1(row.id) << row.param << row.value << sizes[s] << times[k]
                    << QString::fromLatin1(row.digests[s * 2 + k]) << wholeScene;
    };
    for (const Expected &row : kExpected)
        add(row, false);
    for (const Expected &row : kOnWholeScene)
        add(row, true);
}

void TestVfxFrames::sameBytes()
{
    QFETCH(QString, id);
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(QSize, size);
    QFETCH(double, t);
    QFETCH(QString, expected);
    QFETCH(bool, wholeScene);
    const int row = afx::toolIndex(id);
    QVERIFY(row >= 0);
    FxTool tool = afx::defaultTool(row);
    if (param >= 0)
        tool.v[size_t(param)] = value;
    QImage picture;
    if (afx::toolIsGenerator(row)) {
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    } else if (id == QLatin1String("greenScreen")) {
        picture = screen(size, qRgb(30, 190, 70));
    } else if (id == QLatin1String("blueScreen")) {
        picture = screen(size, qRgb(25, 60, 200));
    } else if (wholeScene) {
        picture = scene(size);
    } else if (id == QLatin1String("rotoscoping") || id == QLatin1String("digitalDouble")
               || id == QLatin1String("composite3d")) {
        picture = cutOut(size);
    } else {
        picture = scene(size);
    }
    static int clip = 7000;
    const auto run = [&](QImage picture) {
        afx::Ctx c;
        c.img = &picture;
        c.tool = &tool;
        c.t = t;
        c.scale = double(size.width()) / 480;
        c.clipId = ++clip;
        if (!afx::runVfx(c) && !afx::runSimulation(c))
            return QString();
        return digest(picture);
    };
    QCOMPARE(run(picture), expected);
    // The bands a picture is split into never show.
    const afx::ScopedBandCount bands(3);
    QCOMPARE(run(picture), expected);
}

QTEST_MAIN(TestVfxFrames)
#include "tst_vfxframes.moc"
