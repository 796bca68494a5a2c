// A check box whose words wrap: the words tick the box, the box keeps its
// name and tip, and a narrow column takes the words onto more lines.
#include "editor/ui/widgets/wrappingcheckbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace editor;

class TstWrappingCheckBox : public QObject
{
    Q_OBJECT
private slots:
    void namesAndTip();
    void wordsTickTheBox_data();
    void wordsTickTheBox();
    void wordsWrapInANarrowColumn();
};

void TstWrappingCheckBox::namesAndTip()
{
    WrappingCheckBox row(QStringLiteral("Show on the program monitor"), QStringLiteral("preview"));
    QCOMPARE(row.box()->objectName(), QStringLiteral("preview"));
    QCOMPARE(row.words()->objectName(), QStringLiteral("previewWords"));
    QCOMPARE(row.box()->accessibleName(), QStringLiteral("Show on the program monitor"));
    // The box itself carries no text, as a check box cannot wrap it. The accessible name checked
    // above is what tells a screen reader what the box is for.
    QVERIFY(row.box()->text().isEmpty());
    QCOMPARE(row.words()->text(), QStringLiteral("Show on the program monitor"));
    // The label and the box are separate widgets, and the buddy link is what ties them together
    // for the keyboard.
    QCOMPARE(row.words()->buddy(), row.box());
    row.setTip(QStringLiteral("Drawn over the program"));
    QCOMPARE(row.box()->toolTip(), QStringLiteral("Drawn over the program"));
    QCOMPARE(row.words()->toolTip(), QStringLiteral("Drawn over the program"));
}

void TstWrappingCheckBox::wordsTickTheBox_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("left click") << true << int(Qt::LeftButton) << true;
    QTest::newRow("right click") << true << int(Qt::RightButton) << false;
    // Only the box is disabled here, not the row, so the label still receives the click and the
    // row has to respect the state of the box.
    QTest::newRow("box disabled") << false << int(Qt::LeftButton) << false;
}

void TstWrappingCheckBox::wordsTickTheBox()
{
    QFETCH(bool, enabled);
    QFETCH(int, button);
    QFETCH(bool, ticked);
    WrappingCheckBox row(QStringLiteral("Broadcast-safe colours"), QStringLiteral("safe"));
    row.box()->setEnabled(enabled);
    row.show();
    // The click needs a laid-out label to land on, so the test waits until the window is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QSignalSpy toggled(row.box(), &QCheckBox::toggled);
    QTest::mouseClick(row.words(), Qt::MouseButton(button));
    QCOMPARE(row.box()->isChecked(), ticked);
    // The count catches what the final state would hide: a click that toggled the box twice would
    // leave it unticked, just like a click that was ignored.
    QCOMPARE(toggled.count(), ticked ? 1 : 0);
    // A second click takes the tick off again.
    QTest::mouseClick(row.words(), Qt::MouseButton(button));
    QVERIFY(!row.box()->isChecked());
}

void TstWrappingCheckBox::wordsWrapInANarrowColumn()
{
    const QString words = QStringLiteral("Show on the program monitor");
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new WrappingCheckBox(words, QStringLiteral("preview"), &column);
    layout->addWidget(row);
    // The stretch takes the spare height of the column. Without it the row could be pulled taller,
    // and the height of the words would no longer prove that they wrapped.
    layout->addStretch(1);
    // Measured with the label's own font, so the test holds whatever font the platform uses.
    const int oneLine = row->words()->fontMetrics().horizontalAdvance(words);
    // The row asks less than its words on one line beside the box.
    QVERIFY(row->minimumSizeHint().width() < oneLine);
    // Beside the box there is room for only about half of the words, so they cannot stay on one
    // line, while a height of 200 leaves space for more lines.
    column.resize(row->box()->sizeHint().width() + oneLine / 2 + 12, 200);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    // The layout may settle some time after the window appears, so the height is polled and not
    // read once.
    QTRY_VERIFY(row->words()->height() >= 2 * row->words()->fontMetrics().height());
    // Wrapping must also keep the row inside the column. right() is the last pixel within the row,
    // hence the strict comparison.
    QVERIFY(row->geometry().right() < column.width());
}

QTEST_MAIN(TstWrappingCheckBox)
#include "tst_wrappingcheckbox.moc"
