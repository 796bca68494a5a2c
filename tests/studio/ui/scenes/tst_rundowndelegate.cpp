// Rundown rows and tiles drawn by their delegate, probed by pixel.
#include "studio/ui/scenes/rundowndelegate.h"

#include <QListWidget>
#include <QPainter>
#include <QTest>

namespace {

// Paints one list item through RundownDelegate into an image and compares chosen pixels with the
// colours its state should give. Fixture::paint() turns a Mark into what the delegate reads: the
// item's on-air flag, the list's current row and the selected state in the option. The data tables
// pair each Mark with expected colours, once for rows and once for tiles. The probe points follow
// the delegate's layout, so a change of its geometry has to move them too.
const QColor kRed(232, 32, 46);
const QColor kGreen(20, 200, 90);
const QColor kBrass(245, 166, 35);
const QColor kLine(70, 70, 76);

// Compares channel by channel and ignores alpha. The default of 6 is small beside the gaps between
// the colours told apart here: the Program and Preview fills differ by 60 in red alone.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// ProgramAndCurrent is on air and current at once, where red has to win over green. SelectedOnly
// is selected while another row is current, which ExtendedSelection allows.
enum class Mark { None, Program, Preview, ProgramAndCurrent, SelectedOnly };

struct Fixture
{
    QListWidget list;
    // The list is the delegate's parent and deletes it. list has to be declared first, as this
    // initialiser takes its address.
    RundownDelegate *delegate = new RundownDelegate(&list);
    Fixture()
    {
        list.setItemDelegate(delegate);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const char *name : {"One", "Two", "Three"})
            new QListWidgetItem(QString::fromLatin1(name), &list);
    }
    // Paints row 1 in the given state into an image of the item's size.
    QImage paint(Mark mark, bool tiles, const QSize &size)
    {
        delegate->tiles = tiles;
        QListWidgetItem *item = list.item(1);
        item->setData(RundownDelegate::kOnAirRole, mark == Mark::Program || mark == Mark::ProgramAndCurrent);
        // Row 1 is the one painted, so current row 0 means that another row is in Preview.
        list.setCurrentRow(mark == Mark::Preview || mark == Mark::ProgramAndCurrent ? 1 : 0);
        if (mark == Mark::SelectedOnly || mark == Mark::Program)
            list.setCurrentRow(0);
        // Filled by hand, as the list is never shown: the rect starts at the origin to fit the
        // image, and the state holds no focus or hover.
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.widget = &list;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = QStyle::State_Enabled;
        // Program is left out, so its look has to come from the on-air flag alone.
        if (mark == Mark::Preview || mark == Mark::ProgramAndCurrent || mark == Mark::SelectedOnly)
            option.state |= QStyle::State_Selected;
        QImage image(size, QImage::Format_ARGB32);
        // A plain row paints no fill of its own, so this black is what its "plain" entry expects
        // to find.
        image.fill(Qt::black);
        QPainter p(&image);
        delegate->paint(&p, option, list.model()->index(1, 0));
        return image;
    }
};

} // namespace

class TestRundownDelegate : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void tiles_data();
    void tiles();
    void pictureAndEmptyBox();
    void sizes();
};

void TestRundownDelegate::rows_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<QColor>("tag");
    QTest::newRow("program") << int(Mark::Program) << QColor(70, 14, 20) << kRed << kRed;
    QTest::newRow("preview") << int(Mark::Preview) << QColor(10, 62, 34) << kGreen << kGreen;
    QTest::newRow("program and current") << int(Mark::ProgramAndCurrent) << QColor(70, 14, 20) << kRed << kRed;
    // The invalid QColor() stands for no tag; rows() then expects the fill at the tag's place.
    QTest::newRow("selected only") << int(Mark::SelectedOnly) << QColor(64, 50, 18) << kBrass << QColor();
    QTest::newRow("plain") << int(Mark::None) << QColor(Qt::black) << QColor(Qt::black) << QColor();
}

void TestRundownDelegate::rows()
{
    QFETCH(int, mark);
    QFETCH(QColor, fill);
    QFETCH(QColor, bar);
    QFETCH(QColor, tag);
    Fixture f;
    const QImage image = f.paint(Mark(mark), false, QSize(400, 40));
    QVERIFY2(near(image.pixelColor(1, 20), bar), qPrintable(image.pixelColor(1, 20).name()));
    // Between the number and the picture frame (x 30).
    QVERIFY2(near(image.pixelColor(31, 20), fill), qPrintable(image.pixelColor(31, 20).name()));
    // The tag's left edge, (R.right - 43, centre - 8) sized 40 x 17.
    const QColor tagPixel = image.pixelColor(399 - 43 + 1, 20 - 8 + 1);
    // In an image 400 px wide R.right is 399, so the probe is at (357, 13), one pixel inside the
    // tag's corner.
    if (tag.isValid())
        QVERIFY2(near(tagPixel, tag), qPrintable(tagPixel.name()));
    else
        QVERIFY(near(tagPixel, fill));
    // The picture frame's outline: red on Program, green in Preview.
    const QColor frame = image.pixelColor(34, 20);
    // SelectedOnly and None share the grey outline: a mere selection shows in the fill and the
    // bar, not in the frame.
    const QColor expectedFrame = Mark(mark) == Mark::Program || Mark(mark) == Mark::ProgramAndCurrent ? kRed
                                 : Mark(mark) == Mark::Preview                                         ? kGreen
                                                                                                       : kLine;
    QVERIFY2(near(frame, expectedFrame), qPrintable(frame.name()));
}

void TestRundownDelegate::tiles_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<int>("thickness");
    QTest::newRow("program") << int(Mark::Program) << kRed << 3;
    QTest::newRow("preview") << int(Mark::Preview) << kGreen << 3;
    QTest::newRow("program and current") << int(Mark::ProgramAndCurrent) << kRed << 3;
    QTest::newRow("selected only") << int(Mark::SelectedOnly) << kBrass << 3;
    QTest::newRow("plain") << int(Mark::None) << kLine << 1;
}

void TestRundownDelegate::tiles()
{
    QFETCH(int, mark);
    QFETCH(QColor, border);
    QFETCH(int, thickness);
    Fixture f;
    const QImage image = f.paint(Mark(mark), true, QSize(160, 116));
    // T starts 3 px in; the border is drawn as bars of its thickness.
    QVERIFY2(near(image.pixelColor(3 + thickness - 1, 60), border),
             qPrintable(image.pixelColor(3 + thickness - 1, 60).name()));
    // Together with the check above this pins the thickness: at 3 the border covers x = 3 to 5 and
    // x = 6 must differ, at 1 it is x = 3 alone and x = 4 must differ.
    QVERIFY(!near(image.pixelColor(3 + thickness, 60), border));
    QVERIFY(near(image.pixelColor(80, 3), border));
    // Tag at (B.right - 40, B.top + 3): B = (7, 7, 146, 77).
    const QColor tagPixel = image.pixelColor(152 - 40 + 1, 10 + 1);
    // B's right edge is 7 + 146 - 1 = 152, so the probe is at (113, 11). Without a tag the empty
    // picture box shows there.
    if (Mark(mark) == Mark::Program || Mark(mark) == Mark::ProgramAndCurrent)
        QVERIFY(near(tagPixel, kRed));
    else if (Mark(mark) == Mark::Preview)
        QVERIFY(near(tagPixel, kGreen));
    else
        QVERIFY(near(tagPixel, QColor(4, 4, 5)));
}

void TestRundownDelegate::pictureAndEmptyBox()
{
    Fixture f;
    QImage image = f.paint(Mark::None, true, QSize(160, 116));
    QVERIFY(near(image.pixelColor(80, 40), QColor(4, 4, 5)));
    QPixmap yellow(192, 108);
    yellow.fill(Qt::yellow);
    f.list.item(1)->setData(RundownDelegate::kPictureRole, yellow);
    image = f.paint(Mark::None, true, QSize(160, 116));
    QVERIFY(near(image.pixelColor(80, 40), Qt::yellow));
    // Rows and tiles read the same kPictureRole; in a row x = 50 lies inside the frame whose
    // outline was probed at x = 34.
    image = f.paint(Mark::None, false, QSize(400, 40));
    QVERIFY(near(image.pixelColor(50, 20), Qt::yellow));
}

void TestRundownDelegate::sizes()
{
    RundownDelegate d;
    // An empty option and an invalid index show that the size hangs on the tiles flag alone.
    QCOMPARE(d.sizeHint({}, {}), QSize(100, 40));
    d.tiles = true;
    QCOMPARE(d.sizeHint({}, {}), QSize(160, 116));
}

QTEST_MAIN(TestRundownDelegate)
#include "tst_rundowndelegate.moc"
