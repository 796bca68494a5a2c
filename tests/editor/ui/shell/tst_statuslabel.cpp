// The status line keeps the start of a long notice and the whole of it in
// its tool tip.
#include "editor/ui/shell/statuslabel.h"

#include <QTest>

using namespace editor;

class TstStatusLabel : public QObject
{
    Q_OBJECT
private slots:
    void longTextKeepsItsStart_data();
    void longTextKeepsItsStart();
};

void TstStatusLabel::longTextKeepsItsStart_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("narrow") << 120 << false;
    QTest::newRow("wide") << 2000 << true;
}

void TstStatusLabel::longTextKeepsItsStart()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    StatusLabel label;
    // Aligned right, a notice wider than the label would lose its start, which is the part to
    // keep.
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString text = QStringLiteral("Imported: clipA.mp4, clipB.mp4, clipC.mp4, clipD.mp4");
    label.showText(text);
    // The width changes after the text is set, so the cut has to follow the label's present size.
    label.resize(width, 24);
    // text() and the tool tip hold the whole notice at both widths; the cut shows in shownText()
    // alone.
    QCOMPARE(label.text(), text);
    QCOMPARE(label.toolTip(), text);
    const QString shown = label.shownText();
    if (whole) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.startsWith(QStringLiteral("Impo")), qPrintable(shown));
    // U+2026 is the ellipsis, and the width check below counts it in.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= width);
    // What is painted: ink from the left edge, where the notice starts.
    const QImage picture = label.grab().toImage();
    // The picture's width stands for "no ink found", which keeps the outer loop going and fails
    // the last check if the label is blank.
    int leftmost = picture.width();
    // Scans column by column from the left. The top right pixel is taken as the background, so any
    // pixel of another grey counts as ink.
    for (int x = 0; x < picture.width() && leftmost == picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qGray(picture.pixel(x, y)) != qGray(picture.pixel(picture.width() - 1, 0))) {
                leftmost = x;
                break;
            }
    QVERIFY2(leftmost < 8, qPrintable(QString::number(leftmost)));
}

QTEST_MAIN(TstStatusLabel)
#include "tst_statuslabel.moc"
