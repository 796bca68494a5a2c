// JORV_VECTORS caps the vector forms of the whole process, and every form
// gives the same bytes: the test runs itself again under each setting and
// reads back which form it took and what it made.
#include "common/smoothscale.h"
#include "common/truepeakmeter.h"
#include "common/vectorforms.h"
#include "tests/support/loadbound.h"
#include "tests/support/programrun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// main looks for this word before it starts QtTest, so the child prints its report alone, with no
// test output mixed in.
const char *const kReport = "--report-forms";

// What the loops with several forms made here, one "name value" a line,
// after the form this process takes.
QByteArray report()
{
    // This line has to come first: settingCapsEveryForm checks it by itself, since it differs
    // between settings, and compares the lines after it as a block.
    QByteArray out = QByteArray("widest ") + vectorforms::name(vectorforms::widest()) + '\n';
    QImage picture(301, 157, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
            // The OR keeps alpha between 64 and 255. With alpha 0, premultiplying would wipe the
            // colour and the scaler would have less to get wrong.
            const uint32_t a = (h >> 24) | 0x40;
            row[x] = qPremultiply(qRgba(int(h & 255), int((h >> 8) & 255), int((h >> 16) & 255), int(a)));
        }
    }
    // From 301 x 157, the first size enlarges both ways and the second shrinks both ways.
    for (QSize size : {QSize(640, 360), QSize(97, 61)}) {
        const QImage scaled = SmoothScale::scaled(picture, size);
        out += "smoothscale " + QByteArray::number(size.width()) + ' '
            + QCryptographicHash::hash(QByteArrayView(scaled.constBits(), scaled.sizeInBytes()),
                                       QCryptographicHash::Sha256)
                  .toHex()
            + '\n';
    }
    TruePeakMeter meter(2, 48000, true);
    // 4801 stereo frames are one more than a multiple of 16, so a loop that takes 2, 4, 8 or 16
    // frames at a time has a remainder to handle.
    std::vector<float> frames(2 * 4801);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(0.9 * std::sin(double(i) * 0.7377) * std::cos(double(i) * 0.0131));
    // push counts frames, not samples: 9602 / 2 = 4801.
    meter.push(frames.data(), int(frames.size() / 2));
    meter.flush();
    const float peak = meter.finePeak();
    uint32_t bits = 0;
    // The peak is printed as its bit pattern, so a difference in the last bit shows; decimal text
    // could round it away.
    std::memcpy(&bits, &peak, sizeof bits);
    out += "truepeak " + QByteArray::number(bits, 16) + '\n';
    return out;
}

vectorforms::Width processorWidest()
{
    // All four AVX-512 parts are needed. A processor that has avx512f but lacks one of the others
    // is tested for AVX2 next.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl"))
        return vectorforms::Width::Avx512;
    return __builtin_cpu_supports("avx2") ? vectorforms::Width::Avx2 : vectorforms::Width::Baseline;
}

} // namespace

class TestVectorForms : public QObject
{
    Q_OBJECT

private slots:
    void settingCapsEveryForm_data();
    void settingCapsEveryForm();
};

void TestVectorForms::settingCapsEveryForm_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("cap");
    using W = vectorforms::Width;
    // A cap of Avx512 is no cap at all, as it is the widest form processorWidest can return. The
    // unknown word below expects the same.
    QTest::newRow("unset") << QString() << int(W::Avx512);
    QTest::newRow("avx2") << QStringLiteral("avx2") << int(W::Avx2);
    // Neither case nor spaces around the word matter.
    QTest::newRow("AVX2 spaced") << QStringLiteral(" AVX2 ") << int(W::Avx2);
    QTest::newRow("sse") << QStringLiteral("sse") << int(W::Baseline);
    QTest::newRow("baseline") << QStringLiteral("baseline") << int(W::Baseline);
    QTest::newRow("unknown word") << QStringLiteral("avx1024") << int(W::Avx512);
}

void TestVectorForms::settingCapsEveryForm()
{
    QFETCH(QString, setting);
    QFETCH(int, cap);
    // std::min compares the enum values, so Width must rise from Baseline to Avx512. On an AVX2
    // processor, "unset" gives min(Avx2, Avx512) = Avx2 and "sse" gives Baseline.
    const auto expected = std::min(processorWidest(), vectorforms::Width(cap));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's environment would otherwise reach the child in the
    // "unset" row.
    env.remove(QStringLiteral("JORV_VECTORS"));
    // Null, not empty, marks the unset row: QString() is null, while the other rows hold text.
    if (!setting.isNull())
        env.insert(QStringLiteral("JORV_VECTORS"), setting);
    child.setProcessEnvironment(env);
    const testsupport::ProgramRun run = testsupport::runToEnd(child, QCoreApplication::applicationFilePath(),
                                                              {QString::fromLatin1(kReport)},
                                                              testsupport::boundUnderLoad(30000));
    QCOMPARE(run.code, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("widest ") + QLatin1String(vectorforms::name(expected)));
    // This process takes every form the processor has: the capped ones make
    // the same bytes.
    const QStringList here = QString::fromLatin1(report()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // This holds if the test itself was started without a JORV_VECTORS that caps it below the
    // processor.
    QCOMPARE(here.first(), QStringLiteral("widest ") + QLatin1String(vectorforms::name(processorWidest())));
    // Without the first line, two smoothscale lines and one truepeak line are left to match.
    QCOMPARE(lines.mid(1), here.mid(1));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], kReport) == 0) {
        const QByteArray out = report();
        // A short write gives exit code 1, which the parent sees in run.code before it reads the
        // lines.
        return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) ? 0 : 1;
    }
    TestVectorForms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vectorforms.moc"
