// The wrapping row: keys side by side while they fit, on new rows where they
// do not, never over one another, and as tall as its rows.
#include "common/flowlayout.h"

#include <QPushButton>
#include <QTest>

class TestFlowLayout : public QObject
{
    Q_OBJECT
private slots:
    void wrapsWhereTheNextDoesNotFit_data();
    void wrapsWhereTheNextDoesNotFit();
};

void TestFlowLayout::wrapsWhereTheNextDoesNotFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("rows"); // the row of each key
    // Three keys of 100 px with 6 px between them.
    QTest::newRow("all in one row") << 312 << QList<int>{0, 0, 0};
    QTest::newRow("one px short") << 311 << QList<int>{0, 0, 1};
    QTest::newRow("one a row") << 150 << QList<int>{0, 1, 2};
    QTest::newRow("narrower than a key") << 60 << QList<int>{0, 1, 2};
}

void TestFlowLayout::wrapsWhereTheNextDoesNotFit()
{
    QFETCH(int, width);
    QFETCH(QList<int>, rows);
    QWidget window;
    auto *flow = new FlowLayout(&window);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(6);
    QList<QPushButton *> keys;
    for (int i = 0; i < 3; ++i) {
        auto *key = new QPushButton(QStringLiteral("Key %1").arg(i));
        key->setFixedSize(100, i == 1 ? 40 : 30); // the middle one taller
        flow->addWidget(key);
        keys << key;
    }
    QCOMPARE(flow->sizeHint(), QSize(312, 40));
    QCOMPARE(flow->minimumSize(), QSize(100, 40));
    const int rowCount = rows.last() + 1;
    flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
    QList<int> tops;
    for (int i = 0; i < keys.size(); ++i) {
        const QRect r = keys[i]->geometry();
        for (int j = 0; j < i; ++j)
            QVERIFY(!r.intersects(keys[j]->geometry()));
        if (i > 0 && rows[i] == rows[i - 1])
            QCOMPARE(r.left(), keys[i - 1]->geometry().right() + 1 + 6);
        else
            QCOMPARE(r.left(), 0);
        tops << r.center().y();
    }
    // The keys of a row share its middle; the rows stack with the gap between them.
    for (int i = 1; i < keys.size(); ++i)
        QCOMPARE(tops[i] == tops[i - 1], rows[i] == rows[i - 1]);
    int expected = 0;
    for (int r = 0; r < rowCount; ++r) {
        int h = 0;
        for (int i = 0; i < keys.size(); ++i)
            if (rows[i] == r)
                h = std::max(h, keys[i]->height());
        expected += h + (r > 0 ? 6 : 0);
    }
    QCOMPARE(flow->heightForWidth(width), expected);
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
