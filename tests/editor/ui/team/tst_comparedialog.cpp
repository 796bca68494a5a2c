// The version comparison dialog and the wrapping button, unshown.
#include "editor/ui/team/comparedialog.h"
#include "tests/support/projectbuilder.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Lays count clips of one shared file end to end on V1. clips(2, 50) fills frames 0 to 49 and 50
// to 99, which is why 99 is the last frame in the tests below.
Project clips(int count, int64_t length)
{
    Project p;
    const int32_t m = addFile(p, 1000);
    for (int i = 0; i < count; ++i)
        put(p, m, V1, i * length, length);
    return p;
}

void clickRow(CompareDialog &d, int row)
{
    auto *list = d.findChild<QListWidget *>();
    // Emitted by hand because the dialog is never shown and so gets no mouse clicks.
    emit list->itemClicked(list->item(row));
}

} // namespace

class TstCompareDialog : public QObject
{
    Q_OBJECT
private slots:
    void renderSizes_data();
    void renderSizes();
    void identicalVersions();
    void linesMoveTheSlider();
    void startFrames_data();
    void startFrames();
    void emptyVersions();
    void wrapButtonSizes();
    void wrapButtonColours();
};

void TstCompareDialog::renderSizes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(480, 270);
    // Scaling to a height of 270 gives a width of 151.875, which comes out as the even number 150.
    QTest::newRow("1080 x 1920") << QSize(1080, 1920) << QSize(150, 270);
    // The exact width would be 0.27; it is raised to 2 so that the picture does not vanish.
    QTest::newRow("a sliver") << QSize(1, 1000) << QSize(2, 270);
}

void TstCompareDialog::renderSizes()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, drawn);
    QCOMPARE(CompareDialog::renderSize(frame), drawn);
}

void TstCompareDialog::identicalVersions()
{
    const Project p = clips(2, 50);
    CompareDialog d(p, QStringLiteral("v1"), p, QStringLiteral("draft"), 40, nullptr);
    auto *list = d.findChild<QListWidget *>();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("No differences"));
    auto *slider = d.findChild<QSlider *>();
    QCOMPARE(slider->value(), 40);
    // The "No differences" line leads to frame 0, unlike the length line in linesMoveTheSlider,
    // which leaves the slider where it is.
    clickRow(d, 0);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Compare versions"));
    QStringList captions;
    for (QLabel *l : d.findChildren<QLabel *>())
        captions << l->text();
    QVERIFY(captions.contains(QStringLiteral("v1")));
    QVERIFY(captions.contains(QStringLiteral("draft")));
}

void TstCompareDialog::linesMoveTheSlider()
{
    const Project older = clips(2, 50);
    Project newer = older;
    newer.clips.last().length = 30; // trimmed, and the sequence is shorter
    newer.addMarker(5, QStringLiteral("m"));
    CompareDialog d(older, QStringLiteral("v4"), newer, QStringLiteral("draft"), 10, nullptr);
    auto *list = d.findChild<QListWidget *>();
    auto *slider = d.findChild<QSlider *>();
    QCOMPARE(slider->maximum(), 99); // the longer version
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Length: ")));
    clickRow(d, 0); // no place on the timeline
    QCOMPARE(slider->value(), 10);
    clickRow(d, 1);
    QCOMPARE(slider->value(), 50);
    // Past the end of the shorter version its picture is black.
    slider->setValue(90);
    const QList<QLabel *> labels = d.findChildren<QLabel *>();
    int empty = 0;
    // The size tells the two pictures from the captions. Frame 90 lies within the older version's
    // 0 to 99 but beyond the newer one's 0 to 79, so exactly one pixmap is missing.
    for (QLabel *l : labels)
        empty += l->size() == QSize(480, 270) && l->pixmap().isNull() ? 1 : 0;
    QCOMPARE(empty, 1);
}

void TstCompareDialog::startFrames_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("value");
    // A start frame outside the versions is brought to the nearest end of the slider's range, 0 to
    // 99.
    QTest::newRow("past the end") << qint64(1000) << 99;
    QTest::newRow("negative") << qint64(-5) << 0;
}

void TstCompareDialog::startFrames()
{
    QFETCH(qint64, frame);
    QFETCH(int, value);
    const Project p = clips(2, 50);
    CompareDialog d(p, QStringLiteral("a"), p, QStringLiteral("b"), frame, nullptr);
    QCOMPARE(d.findChild<QSlider *>()->value(), value);
}

void TstCompareDialog::emptyVersions()
{
    CompareDialog d(Project(), QStringLiteral("a"), Project(), QStringLiteral("b"), 3, nullptr);
    auto *slider = d.findChild<QSlider *>();
    QCOMPARE(slider->minimum(), 0);
    // With no frames at all the range must be 0 to 0; a length of 0 minus one would give -1.
    QCOMPARE(slider->maximum(), 0);
}

void TstCompareDialog::wrapButtonSizes()
{
    WrapButton short_(QIcon(), QStringLiteral("Go"));
    QVERIFY(short_.heightForWidth(300) >= 30);
    QCOMPARE(short_.minimumSizeHint().width(), 90);
    WrapButton long_(QIcon(), QString(QStringLiteral("Start team work on this project ")).repeated(6));
    // The long text does not push the preferred width past 420. It wraps instead, so a narrower
    // button asks for more height.
    QCOMPARE(long_.sizeHint().width(), 420);
    QVERIFY(long_.heightForWidth(120) > long_.heightForWidth(400));
    QVERIFY(long_.hasHeightForWidth());
    // The caption is held by the button's textLabel, so text() is empty and a search by button
    // text will not find it.
    QVERIFY(long_.text().isEmpty());
}

void TstCompareDialog::wrapButtonColours()
{
    WrapButton b(QIcon(), QStringLiteral("Start team work on this project"));
    QVERIFY(b.textLabel()->styleSheet().contains(QStringLiteral("#1a1206")));
    // The colour is written into the label's own style sheet, so it has to be replaced at each
    // change of state, and put back on enabling.
    b.setEnabled(false);
    QVERIFY(b.textLabel()->styleSheet().contains(QStringLiteral("#4f525a")));
    b.setEnabled(true);
    QVERIFY(b.textLabel()->styleSheet().contains(QStringLiteral("#1a1206")));
}

QTEST_MAIN(TstCompareDialog)
#include "tst_comparedialog.moc"
