/*
 * Feeds small HTML guides to the feature list and checks what it makes of them: topics from the
 * headings, features from list items and table rows. The tests reach the widgets by object name or
 * by their visible text, so those names and texts are part of what is fixed here. Searching,
 * clicking a topic and asking for the guide are each driven on a new list. The guide is passed in
 * as text, so no file is read.
 */
#include "common/look.h"
#include "editor/ui/help/featurelist.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

namespace {

// The headings stand in another order than the one shown: "start" comes last here and first in the
// list, while "odd" belongs to no known group and ends up under MORE. Editing counts four
// features, three list items and one table row, which makes 1 + 4 + 1 = 6 in all.
const char *kGuide =
    "<h2 id=\"odd\">Odd corner</h2><ul><li>Hidden thing</li></ul>"
    "<h2 id=\"editing\">Editing</h2><ul><li><b>Masks.</b> Draw a shape.</li><li>Ripple moves</li>"
    "<li>Snap to grid.</li></ul><table><tr><td>Ctrl+K</td><td>Cuts the clip</td></tr></table>"
    "<h2 id=\"start\">First steps</h2><ul><li>Open a file</li></ul>";

// Returns the text of each row from top to bottom, group headings included.
QStringList rows(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

class TestFeatureList : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so every list is built under the editor's
    // look.
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
    }

    void emptySearchShowsAll()
    {
        editor::FeatureList list(QString::fromLatin1(kGuide));
        QCOMPARE(list.objectName(), QStringLiteral("featureList"));
        QCOMPARE(list.featureCount(), 6);
        QCOMPARE(list.shownCount(), 6);
        auto *topics = list.findChild<QListWidget *>(QStringLiteral("featureTopics"));
        QCOMPARE(rows(topics), QStringList({"GETTING STARTED", "First steps  (1)", "MONTAGE", "Editing  (4)", "MORE",
                                            "Odd corner  (1)"}));
        // A group heading has no flags at all, so it can be neither selected nor clicked by the
        // user.
        QCOMPARE(topics->item(0)->flags(), Qt::NoItemFlags);
        // The number stored in a row counts topics and leaves out headings: Editing is row 3 but
        // topic 1.
        QCOMPARE(topics->item(3)->data(Qt::UserRole).toInt(), 1);
        const auto labels = list.findChildren<QLabel *>();
        bool countShown = false;
        // The label is looked up by its text, so the wording and both numbers are checked
        // together.
        for (QLabel *l : labels)
            countShown |= l->text() == QLatin1String("6 features in 3 topics");
        QVERIFY(countShown);
        QCOMPARE(list.findChildren<QFrame *>(QStringLiteral("featureCard")).size(), 6);
    }

    void topicTitleKeepsPercentSigns()
    {
        // The "%2" in the title is a trap for chained arg() calls: with the title put in first,
        // the count would replace it too and give "Up to 501  (1)".
        editor::FeatureList list(QStringLiteral("<h2 id=\"x\">Up to 50%2</h2><ul><li>Faster</li></ul>"));
        auto *topics = list.findChild<QListWidget *>(QStringLiteral("featureTopics"));
        QCOMPARE(rows(topics), QStringList({"MORE", "Up to 50%2  (1)"}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("shown");
        QTest::newRow("key lower case") << "ctrl+k" << 1;
        QTest::newRow("text") << "shape" << 1;
        // A match in the topic's title shows all of its features, here four, even those whose own
        // text lacks the word.
        QTest::newRow("topic title") << "Editing" << 4;
        QTest::newRow("nothing") << "zebra" << 0;
        QTest::newRow("id not searched") << "odd corner" << 1;
        QTest::newRow("spaces") << "  masks  " << 1;
    }
    void search()
    {
        QFETCH(QString, filter);
        QFETCH(int, shown);
        editor::FeatureList list(QString::fromLatin1(kGuide));
        list.setSearch(filter);
        QCOMPARE(list.shownCount(), shown);
        auto *topics = list.findChild<QListWidget *>(QStringLiteral("featureTopics"));
        const auto labels = list.findChildren<QLabel *>();
        bool nothing = false, count = false;
        for (QLabel *l : labels) {
            nothing |= l->text() == QLatin1String("Nothing found. Try another word.");
            count |= l->text() == QStringLiteral("%1 of 6 features").arg(shown);
        }
        QCOMPARE(nothing, shown == 0);
        QVERIFY(count);
        // Without a match the group headings go as well, so no row is left.
        if (shown == 0)
            QCOMPARE(topics->count(), 0);
    }

    void guideButton()
    {
        editor::FeatureList list(QString::fromLatin1(kGuide));
        QSignalSpy spy(&list, &editor::FeatureList::guideRequested);
        // The first such button belongs to the topic shown first, First steps, although its
        // heading is the last one in the guide. The signal carries the heading's id and not its
        // title.
        QPushButton *first = nullptr;
        for (QPushButton *b : list.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("In the guide") && !first)
                first = b;
        QVERIFY(first);
        first->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("start"));
    }

    void topicRowScrolls()
    {
        // Six topics of twelve features are far taller than the 400 pixel window set below, so
        // there is room to scroll.
        QString guide;
        for (int t = 0; t < 6; ++t) {
            guide += QStringLiteral("<h2 id=\"t%1\">Topic %1</h2><ul>").arg(t);
            for (int i = 0; i < 12; ++i)
                guide += QStringLiteral("<li>Feature %1 of %2</li>").arg(i).arg(t);
            guide += QStringLiteral("</ul>");
        }
        editor::FeatureList list(guide);
        list.resize(1180, 400);
        list.show();
        // The layout has to be done before the click, or the scroll bar has no range yet.
        QCoreApplication::processEvents();
        auto *topics = list.findChild<QListWidget *>(QStringLiteral("featureTopics"));
        auto *scroll = list.findChild<QScrollArea *>();
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QListWidgetItem *last = topics->item(topics->count() - 1);
        QCOMPARE(last->data(Qt::UserRole).toInt(), 5);
        emit topics->itemClicked(last);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        const int before = scroll->verticalScrollBar()->value();
        emit topics->itemClicked(topics->item(0)); // the heading row: nothing happens
        QCOMPARE(scroll->verticalScrollBar()->value(), before);
    }

    void noGuide()
    {
        // A guide without headings gives an empty list that still shows its count.
        editor::FeatureList list(QStringLiteral("<p>nothing</p>"));
        QCOMPARE(list.featureCount(), 0);
        bool count = false;
        for (QLabel *l : list.findChildren<QLabel *>())
            count |= l->text() == QLatin1String("0 features in 0 topics");
        QVERIFY(count);
    }
};

QTEST_MAIN(TestFeatureList)
#include "tst_featurelist.moc"
