#include "editor/render/lut.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <sys/stat.h>

using namespace editor;

namespace {

// Rows of a table of size n whose entry at (r, g, b) is f(r, g, b) in 0..1 units.
QByteArray cube(int n, const std::function<QByteArray(double, double, double)> &f, const QByteArray &head = {})
{
    QByteArray text = head + "LUT_3D_SIZE " + QByteArray::number(n) + '\n';
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                text += f(r / double(n - 1), g / double(n - 1), b / double(n - 1)) + '\n';
    return text;
}

QByteArray identityRow(double r, double g, double b)
{
    return QByteArray::number(r, 'f', 6) + ' ' + QByteArray::number(g, 'f', 6) + ' ' + QByteArray::number(b, 'f', 6);
}

// A table of size n of entries mostly a little outside 0..1, one not a
// number and two infinite; on a narrower domain when asked.
Lut randomTable(int n, bool domain, QRandomGenerator &random)
{
    Lut t;
    t.size = n;
    t.data.resize(size_t(n) * n * n * 3);
    for (float &v : t.data)
        v = float(random.generateDouble() * 1.4 - 0.2);
    t.data[5] = std::numeric_limits<float>::quiet_NaN();
    t.data[t.data.size() - 2] = std::numeric_limits<float>::infinity();
    t.data[t.data.size() / 2] = -std::numeric_limits<float>::infinity();
    if (domain) {
        t.domainMin = {0.1f, -0.2f, 0.f};
        t.domainMax = {0.9f, 1.f, 0.6f};
    }
    return t;
}

// The .cube text of a table, each entry written so that it reads back as the same float.
QByteArray cubeText(const Lut &t)
{
    const auto triple = [](const float *v) {
        QByteArray row;
        for (int i = 0; i < 3; ++i)
            row += (i ? " " : "") + QByteArray::number(double(v[i]), 'g', 9);
        return row;
    };
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(t.size) + '\n';
    text += "DOMAIN_MIN " + triple(t.domainMin.data()) + "\nDOMAIN_MAX " + triple(t.domainMax.data()) + '\n';
    for (size_t i = 0; i < t.data.size(); i += 3)
        text += triple(t.data.data() + i) + '\n';
    return text;
}

QImage noise(int w, int h)
{
    QRandomGenerator random(21);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    return image;
}

// The table's trilinear mix of one pixel, written out plainly, channel by channel.
QRgb plainLut(QRgb pixel, const Lut &t, int s)
{
    const int n = t.size;
    const int in[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    int cell[3];
    float frac[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float x = lutCoordinate(t, axis, float(in[axis]) / 255.0f);
        cell[axis] = std::min(int(x), n - 2);
        frac[axis] = x - float(cell[axis]);
    }
    const auto at = [&](int r, int g, int b, int ch) {
        return t.data[size_t(((cell[2] + b) * n * n + (cell[1] + g) * n + cell[0] + r) * 3 + ch)];
    };
    int out[3];
    for (int ch = 0; ch < 3; ++ch) {
        const float c00 = at(0, 0, 0, ch) + (at(1, 0, 0, ch) - at(0, 0, 0, ch)) * frac[0];
        const float c10 = at(0, 1, 0, ch) + (at(1, 1, 0, ch) - at(0, 1, 0, ch)) * frac[0];
        const float c01 = at(0, 0, 1, ch) + (at(1, 0, 1, ch) - at(0, 0, 1, ch)) * frac[0];
        const float c11 = at(0, 1, 1, ch) + (at(1, 1, 1, ch) - at(0, 1, 1, ch)) * frac[0];
        const float c0 = c00 + (c10 - c00) * frac[1];
        const float c1 = c01 + (c11 - c01) * frac[1];
        const float q = (c0 + (c1 - c0) * frac[2]) * 255.0f + 0.5f;
        const int v = q >= 255.0f ? 255 : q > 0.0f ? int(q) : 0;
        out[ch] = in[ch] + ((s * (v - in[ch])) >> 8);
    }
    return qRgb(out[0], out[1], out[2]);
}

const QString notCube = QStringLiteral("This is not a 3D .cube look file.");
const QString cannotOpen = QStringLiteral("The look file cannot be opened.");
const QString tooLarge = QStringLiteral("The look file is too large.");

} // namespace

class TestLut : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text);
        return path;
    }

private slots:
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("usable");
        const QByteArray two = cube(2, identityRow);
        QTest::newRow("size 2 with 8 rows") << two << 2 << true;
        QTest::newRow("comments, title, domain, blank lines")
            << cube(2, identityRow, "# made by hand\nTITLE \"x\"\n\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n") << 2 << true;
        QTest::newRow("Windows line ends") << QByteArray(two).replace("\n", "\r\n") << 2 << true;
        QTest::newRow("a ninth row") << two + "0 0 0\n" << 2 << false;
        QTest::newRow("tab separated rows") << QByteArray(two).replace(' ', '\t') << 2 << true;
        QTest::newRow("domain 0..2") << cube(2, identityRow, "DOMAIN_MAX 2 2 2\n") << 2 << true;
        QTest::newRow("empty domain") << cube(2, identityRow, "DOMAIN_MIN 1 0 0\n") << 2 << false;
        QTest::newRow("domain of two numbers") << cube(2, identityRow, "DOMAIN_MAX 2 2\n") << 2 << false;
        QTest::newRow("row starting with +") << QByteArray(two).replace("\n1.000000 1.000000 1.000000", "\n+1 1 1") << 2 << false;
        QTest::newRow("rows of four values") << QByteArray(two).replace("\n0.000000 0.000000 0.000000", "\n0 0 0 0") << 2 << false;
        QTest::newRow("size 1") << QByteArray("LUT_3D_SIZE 1\n0 0 0\n") << 1 << false;
        QTest::newRow("size not a number") << QByteArray("LUT_3D_SIZE two\n") << 0 << false;
        QTest::newRow("lattice beyond the cap") << QByteArray("LUT_3D_SIZE 300\n0 0 0\n") << 0 << false;
        // Whole lattices either side of the 129 cap (a 256 cap would take both).
        QTest::newRow("whole lattice of 129")
            << QByteArray("LUT_3D_SIZE 129\n") + QByteArray("0 0 0\n").repeated(129 * 129 * 129) << 129 << true;
        QTest::newRow("whole lattice of 130")
            << QByteArray("LUT_3D_SIZE 130\n") + QByteArray("0 0 0\n").repeated(130 * 130 * 130) << 0 << false;
        QTest::newRow("empty") << QByteArray() << 0 << false;
    }

    void parsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, size);
        QFETCH(bool, usable);
        const Lut table = parseCubeLut(text);
        QCOMPARE(table.error.isEmpty(), usable);
        if (!usable)
            QVERIFY(table.data.empty());
        if (!usable)
            QCOMPARE(table.error, notCube);
        else
            QCOMPARE(table.size, size);
    }

    void oneDimensionalTablesAreRefusedWithAReason()
    {
        const Lut table = parseCubeLut("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
        QVERIFY(!table.error.isEmpty());
        QVERIFY(table.error != notCube);
        QVERIFY(table.error.contains(QStringLiteral("1D")));
    }

    void domainScalesTheInput()
    {
        // An inverting table on a 0..2 domain: input v reads the lattice at v / 2.
        const Lut table = parseCubeLut(
            cube(2, [](double r, double g, double b) { return identityRow(1 - r, 1 - g, 1 - b); }, "DOMAIN_MAX 2 2 2\n"));
        QVERIFY(table.error.isEmpty());
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 102));
        picture.setPixel(1, 0, qRgb(0, 0, 0));
        applyLut(picture, table, 1);
        QCOMPARE(picture.pixel(0, 0), qRgb(128, 255, 204));
        QCOMPARE(picture.pixel(1, 0), qRgb(255, 255, 255));
    }

    void entriesInFileOrder()
    {
        const Lut table = parseCubeLut(cube(2, identityRow));
        // Red changes fastest: the entry of (r, g, b) = (1, 0, 1) starts at ((1 x 2 + 0) x 2 + 1) x 3.
        QCOMPARE(table.data.size(), size_t(24));
        QCOMPARE(table.data[15], 1.0f);
        QCOMPARE(table.data[16], 0.0f);
        QCOMPARE(table.data[17], 1.0f);
    }

    void identityLeavesPicture_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("2") << 2;
        QTest::newRow("17") << 17;
        QTest::newRow("33") << 33;
    }

    void identityLeavesPicture()
    {
        QFETCH(int, size);
        const Lut table = parseCubeLut(cube(size, identityRow));
        QVERIFY(table.error.isEmpty());
        const QImage source = noise(90, 70);
        QImage picture = source;
        applyLut(picture, table, 1);
        QCOMPARE(picture, source);
    }

    void sameAsThePlainMix_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("domain");
        // Runs of one colour, as in graphics: 1 short, 2 long, 3 a run of each
        // pixel's mixed colour after a run of its own.
        QTest::addColumn<int>("flat");
        QTest::addColumn<bool>("file"); // written out and read back through the look cache, as a clip's look is
        QTest::newRow("2 whole") << 2 << 1.0 << false << 0 << false;
        QTest::newRow("17 whole") << 17 << 1.0 << false << 0 << false;
        QTest::newRow("17 whole, flat") << 17 << 1.0 << false << 1 << false;
        QTest::newRow("17 whole, long runs") << 17 << 1.0 << false << 2 << false;
        QTest::newRow("17 part, long runs") << 17 << 0.6 << false << 2 << false;
        QTest::newRow("17 part, domain") << 17 << 0.37 << true << 0 << false;
        QTest::newRow("33 whole, domain") << 33 << 1.0 << true << 0 << false;
        QTest::newRow("40 part, domain") << 40 << 0.6 << true << 0 << false;
        QTest::newRow("40 whole") << 40 << 1.0 << false << 0 << false;
        QTest::newRow("17 whole, file") << 17 << 1.0 << false << 0 << true;
        QTest::newRow("17 whole, flat, file") << 17 << 1.0 << false << 1 << true;
        QTest::newRow("17 whole, domain, file") << 17 << 1.0 << true << 0 << true;
        QTest::newRow("2 whole, file") << 2 << 1.0 << false << 0 << true;
        QTest::newRow("9 whole, long runs, file") << 9 << 1.0 << false << 2 << true;
        QTest::newRow("17 whole, runs of mixed colours, file") << 17 << 1.0 << false << 3 << true;
        QTest::newRow("17 whole, runs of mixed colours") << 17 << 1.0 << false << 3 << false;
        QTest::newRow("33 part, domain, file") << 33 << 0.37 << true << 0 << true;
        QTest::newRow("48 whole, domain, file") << 48 << 1.0 << true << 0 << true;
        QTest::newRow("48 part, file") << 48 << 0.6 << false << 0 << true;
        QTest::newRow("65 whole, file") << 65 << 1.0 << false << 0 << true;
        QTest::newRow("65 whole, flat, file") << 65 << 1.0 << false << 1 << true;
        QTest::newRow("65 whole, long runs, file") << 65 << 1.0 << false << 2 << true;
        QTest::newRow("65 part, domain, file") << 65 << 0.37 << true << 0 << true;
        QTest::newRow("65 whole") << 65 << 1.0 << false << 0 << false;
    }

    // To the bit, also for entries outside 0..1, infinite or not a number.
    void sameAsThePlainMix()
    {
        QFETCH(int, size);
        QFETCH(double, amount);
        QFETCH(bool, domain);
        QFETCH(int, flat);
        QFETCH(bool, file);
        QRandomGenerator random(size);
        const Lut made = randomTable(size, domain, random);
        std::shared_ptr<const Lut> read;
        if (file) {
            read = readCubeLut(write(QStringLiteral("mix %1.cube").arg(QTest::currentDataTag()), cubeText(made)));
            QVERIFY(read->error.isEmpty());
            QCOMPARE(read->size, size);
            QVERIFY(std::isnan(read->data[5]));
            QCOMPARE(read->data[read->data.size() / 2], -std::numeric_limits<float>::infinity());
        }
        const Lut &table = file ? *read : made;
        QImage source = noise(65, 66);
        source.detach();
        // Every value of every channel, each in a pixel of its own.
        for (int v = 0; v < 256; ++v)
            source.setPixel(v % source.width(), v / source.width(), qRgb(v, 255 - v, (v * 7) & 255));
        for (int y = 0; (flat == 1 || flat == 2) && y < source.height(); ++y)
            for (int x = 1; x < source.width(); ++x)
                if (flat == 1 ? random.bounded(4) != 0 : random.bounded(32) != 0)
                    source.setPixel(x, y, source.pixel(x - 1, y));
        // A mix made in place must not take a run for the mix of the run
        // before it, whose result it repeats.
        for (int y = 0; flat == 3 && y < source.height(); ++y)
            for (int x = 0; x + 1 < source.width(); x += 2 * 16) {
                const QRgb own = source.pixel(x, y);
                const QRgb mixed = plainLut(own, table, 256);
                for (int k = 0; k < 32 && x + k < source.width(); ++k)
                    source.setPixel(x + k, y, k < 16 ? own : mixed);
            }
        const QImage original = source.copy();
        QImage picture = source.copy();
        applyLut(picture, table, amount);
        // A picture shared with another holder: the holder's stays as it was.
        QImage shared = source;
        applyLut(shared, table, amount);
        QCOMPARE(shared, picture);
        QCOMPARE(source, original);
        const int s = int(std::lround(amount * 256));
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QCOMPARE(picture.pixel(x, y), plainLut(source.pixel(x, y), table, s));
    }

    // Every colour there is, once, through a look file of each common size:
    // to the bit the plain mix, however the processor mixes it, and picture
    // after picture, as a film graded with one look sends hundreds of
    // millions of pixels through it.
    void everyColourToTheBit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pictures");
        QTest::newRow("17") << 17 << 1;
        QTest::newRow("33") << 33 << 1;
        QTest::newRow("17, picture after picture") << 17 << 8;
        QTest::newRow("33, picture after picture") << 33 << 8;
    }

    void everyColourToTheBit()
    {
        QFETCH(int, size);
        QFETCH(int, pictures);
        QRandomGenerator random(size + 100);
        const Lut made = randomTable(size, false, random);
        const auto read =
            readCubeLut(write(QStringLiteral("every %1 %2.cube").arg(size).arg(pictures), cubeText(made)));
        QVERIFY(read->error.isEmpty());
        QImage colours(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(colours.scanLine(y));
            for (int x = 0; x < colours.width(); ++x)
                row[x] = 0xFF000000u | uint32_t(y * 4096 + x);
        }
        QImage plain(colours.size(), QImage::Format_RGB32);
        for (int y = 0; y < plain.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(plain.scanLine(y));
            for (int x = 0; x < plain.width(); ++x)
                row[x] = plainLut(0xFF000000u | uint32_t(y * 4096 + x), *read, 256);
        }
        // A graded picture's pixels in a shuffled order, as a picture of flat
        // areas and noise has them, beside the ordered ones.
        std::vector<uint32_t> order(size_t(1) << 24);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), std::mt19937(uint32_t(size)));
        QImage shuffled(colours.size(), QImage::Format_RGB32);
        auto *to = reinterpret_cast<QRgb *>(shuffled.bits());
        for (size_t i = 0; i < order.size(); ++i)
            to[i] = 0xFF000000u | order[i];
        for (int k = 0; k < pictures; ++k) {
            QImage picture = (k % 2 ? shuffled : colours).copy();
            applyLut(picture, *read, 1.0);
            int wrong = 0;
            QRgb first = 0;
            const auto *in = reinterpret_cast<const QRgb *>(k % 2 ? shuffled.constBits() : colours.constBits());
            const auto *out = reinterpret_cast<const QRgb *>(picture.constBits());
            const auto *want = reinterpret_cast<const QRgb *>(plain.constBits());
            for (size_t i = 0; i < order.size(); ++i)
                if (out[i] != want[in[i] & 0xFFFFFFu] && wrong++ == 0)
                    first = in[i];
            QVERIFY2(wrong == 0,
                     qPrintable(QStringLiteral("picture %1: %2 colours mixed otherwise, the first #%3")
                                    .arg(k)
                                    .arg(wrong)
                                    .arg(first & 0xFFFFFFu, 6, 16, QLatin1Char('0'))));
        }
    }

    // Pictures of one newly read look mixed on several threads at once, at
    // full amount and in part: each is the plain mix.
    void oneLookOnManyThreads()
    {
        QRandomGenerator random(65);
        const auto table = readCubeLut(write(QStringLiteral("threads.cube"), cubeText(randomTable(65, true, random))));
        QVERIFY(table->error.isEmpty());
        const QImage source = noise(70, 40);
        QList<int> runs(16);
        std::iota(runs.begin(), runs.end(), 0);
        const QList<QImage> mixed = QtConcurrent::blockingMapped(runs, [&](int k) {
            QImage picture = source.copy();
            applyLut(picture, *table, k % 2 ? 0.5 : 1);
            return picture;
        });
        for (int k = 0; k < int(mixed.size()); ++k)
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x)
                    QCOMPARE(mixed.at(k).pixel(x, y), plainLut(source.pixel(x, y), *table, k % 2 ? 128 : 256));
    }

    void changedTableIsMixedAgain_data()
    {
        QTest::addColumn<int>("change"); // 0 an entry, 1 the domain's start, 2 its end, 3 the lattice size
        QTest::newRow("entry") << 0;
        QTest::newRow("domain start") << 1;
        QTest::newRow("domain end") << 2;
        QTest::newRow("lattice") << 3;
    }

    // One table object, changed in place between two pictures on one thread:
    // the second picture is mixed from the table as it is then.
    void changedTableIsMixedAgain()
    {
        QFETCH(int, change);
        QRandomGenerator random(uint(7 + change));
        Lut table;
        const auto fill = [&](int size) {
            table.size = size;
            table.data.resize(size_t(size) * size * size * 3);
            for (float &v : table.data)
                v = float(random.generateDouble());
        };
        fill(17);
        const QImage source = noise(40, 8);
        QImage first = source.copy();
        applyLut(first, table, 1);
        if (change == 0)
            table.data[size_t(random.bounded(int(table.data.size())))] += 0.5f;
        else if (change == 1)
            table.domainMin[1] = 0.25f;
        else if (change == 2)
            table.domainMax[2] = 0.5f;
        else
            fill(9);
        QImage second = source.copy();
        applyLut(second, table, 1);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QCOMPARE(second.pixel(x, y), plainLut(source.pixel(x, y), table, 256));
        QVERIFY(second != first);
    }

    void amountAndClamping()
    {
        // Every entry outside 0..1: red 2.0, green -1, blue 0.5.
        const Lut table = parseCubeLut(cube(2, [](double, double, double) { return QByteArray("2.0 -1 0.5"); }));
        QVERIFY(table.error.isEmpty());
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(qRgb(100, 100, 100));
        QImage half = picture;
        applyLut(picture, table, 1);
        QCOMPARE(picture.pixel(1, 1), qRgb(255, 0, 128));
        applyLut(half, table, 0.5);
        // o + ((128 x (q - o)) >> 8), the shift rounding towards minus infinity.
        QCOMPARE(half.pixel(1, 1), qRgb(100 + ((128 * 155) >> 8), 100 + ((128 * -100) >> 8), 100 + ((128 * 28) >> 8)));
    }

    void failuresAreNotKeptAndChangesAreSeen()
    {
        const QString path = dir.filePath(QStringLiteral("later.cube"));
        QCOMPARE(cubeLutError(path), cannotOpen);
        write(QStringLiteral("later.cube"), cube(2, identityRow));
        // A file made or mended after a failure works at once.
        QVERIFY(cubeLutError(path).isEmpty());

        const QString broken = write(QStringLiteral("broken.cube"), cube(2, identityRow).chopped(27));
        QCOMPARE(cubeLutError(broken), notCube);
        write(QStringLiteral("broken.cube"), cube(2, identityRow));
        QVERIFY(cubeLutError(broken).isEmpty());

        const QString good = write(QStringLiteral("good.cube"), cube(2, identityRow));
        const auto first = readCubeLut(good);
        QVERIFY(first->error.isEmpty());
        QCOMPARE(readCubeLut(good).get(), first.get());
        // Another text for the same file is the same file.
        QCOMPARE(readCubeLut(dir.path() + QStringLiteral("/./good.cube")).get(), first.get());
        // A new version on disk (another size) is read again.
        write(QStringLiteral("good.cube"), cube(3, identityRow));
        const auto second = readCubeLut(good);
        QVERIFY(second->error.isEmpty());
        QCOMPARE(second->size, 3);
    }

    void onlyRegularFilesOfSaneSize()
    {
        QCOMPARE(cubeLutError(dir.path()), cannotOpen);
        QCOMPARE(cubeLutError(QStringLiteral("/dev/zero")), cannotOpen);
        // A pipe would block a reader that opened it; it is refused without opening.
        const QString fifo = dir.filePath(QStringLiteral("pipe.cube"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(cubeLutError(fifo), cannotOpen);
        // A sparse file just over the cap is refused before it is read.
        const QString big = dir.filePath(QStringLiteral("big.cube"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(MaxLutFileBytes + 1));
        }
        QCOMPARE(cubeLutError(big), tooLarge);
    }

    void manyThreadsOneFile()
    {
        const QString path = write(QStringLiteral("shared.cube"), cube(33, identityRow));
        QList<int> runs(32);
        std::iota(runs.begin(), runs.end(), 0);
        const QList<const Lut *> tables =
            QtConcurrent::blockingMapped(runs, [&](int) { return readCubeLut(path).get(); });
        for (const Lut *t : tables)
            QCOMPARE(t, tables.first());
        QVERIFY(tables.first()->error.isEmpty());
        QCOMPARE(tables.first()->size, 33);
    }
};

QTEST_GUILESS_MAIN(TestLut)
#include "tst_lut.moc"
