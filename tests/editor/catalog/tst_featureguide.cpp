/*
 * Checks how the feature guide's HTML is read into topics with titled features. Small pieces of
 * HTML go through parseFeatureGuide, and the tests look at how a title is drawn from an item, how
 * long it may grow, and in which order features and topics come out. Items without a usable
 * heading are left out.
 */
#include "editor/catalog/featureguide.h"

#include <QTest>

using editor::FeatureTopic;

namespace {

// Wraps one list item in a topic with an id, since items outside such a topic are ignored.
// value(0) gives an empty topic when nothing was read, so titles() fails on its count instead of
// reading past the list.
FeatureTopic single(const QString &item)
{
    const auto topics = editor::parseFeatureGuide(QStringLiteral("<h2 id=\"editing\">Editing</h2><ul><li>") + item
                                                  + QStringLiteral("</li></ul>"));
    return topics.value(0);
}

} // namespace

class TestFeatureGuide : public QObject
{
    Q_OBJECT
private slots:
    void titles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // A bold lead that ends in a stop or colon becomes the title and leaves the text. Without
        // one, the whole item is both title and text, and only the title loses its tags.
        QTest::newRow("bold lead") << "<b>Masks.</b> Draw a shape over the picture." << "Masks"
                                   << "Draw a shape over the picture.";
        QTest::newRow("bold lead colon") << "<b>Keys:</b> press K." << "Keys" << "press K.";
        QTest::newRow("bold without stop") << "<b>Ripple</b> moves what follows" << "Ripple moves what follows"
                                           << "<b>Ripple</b> moves what follows";
        QTest::newRow("final stop") << "Snap to grid." << "Snap to grid." << "Snap to grid.";
        QTest::newRow("one word") << "Markers" << "Markers" << "Markers";
        // A break inside a plain sentence ends the title, but the text keeps the whole sentence.
        // The span's tags go while its words stay.
        QTest::newRow("sentence") << "Scopes: waveform and vectorscope <span>now</span>" << "Scopes"
                                  << "Scopes: waveform and vectorscope now";
        // Three dots are not a sentence break; in the title alone they become a single ellipsis
        // character.
        QTest::newRow("dots") << "Wait... then go" << QString::fromUtf8("Wait\u2026 then go") << "Wait... then go";
        // The Armenian full stop is a character of its own, not a colon, and must end a bold lead
        // as well.
        QTest::newRow("armenian stop") << QString::fromUtf8("<b>Դիմակներ։</b> Նկարեք") << QString::fromUtf8("Դիմակներ")
                                       << QString::fromUtf8("Նկարեք");
    }
    void titles()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const FeatureTopic t = single(item);
        QCOMPARE(t.features.size(), 1);
        QCOMPARE(t.features[0].title, title);
        QCOMPARE(t.features[0].text, text);
    }

    void longTitleIsCut()
    {
        const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi");
        const FeatureTopic t = single(words);
        const QString title = t.features[0].title;
        QVERIFY(title.endsWith(QChar(0x2026)));
        // 60 characters and the ellipsis.
        QVERIFY(title.size() <= 61);
        QVERIFY(words.startsWith(title.chopped(1)));
        QVERIFY(!title.contains(QStringLiteral(" \u2026")));
    }

    void lateSentenceBreakIsNotUsed()
    {
        // The sentence ends after 75 letters, beyond the room for a title, so the title is cut
        // with an ellipsis instead.
        const QString item = QString(75, QLatin1Char('a')) + QStringLiteral(". More");
        const FeatureTopic t = single(item);
        QVERIFY(t.features[0].title.endsWith(QChar(0x2026)));
    }

    void tableRowsAfterItems()
    {
        const auto topics = editor::parseFeatureGuide(QStringLiteral(
            "<h2 id=\"keys\">Keys</h2><table><tr><td>Ctrl+K</td><td>Cuts <i>here</i></td></tr></table>"
            "<ul><li>Later item</li></ul>"));
        QCOMPARE(topics.size(), 1);
        QCOMPARE(topics[0].features.size(), 2);
        // List items come before table rows even though the table stands first in the page. A
        // row's first cell is its title and the second its text.
        QCOMPARE(topics[0].features[0].title, QStringLiteral("Later item"));
        QCOMPARE(topics[0].features[1].title, QStringLiteral("Ctrl+K"));
        QCOMPARE(topics[0].features[1].text, QStringLiteral("Cuts <i>here</i>"));
    }

    void orderAndGroups()
    {
        const auto topics = editor::parseFeatureGuide(QStringLiteral(
            "intro text<li>ignored</li>"
            "<h2 id=\"odd\">Odd</h2><li>One</li>"
            "<h2 id=\"audio\">Sound</h2><li>Two</li>"
            "<h2 id=\"empty\">Empty</h2><p>nothing</p>"
            "<h2 id=\"start\">First &amp; <b>steps</b></h2><li>Three</li>\r\n"));
        // Five headings' worth of text gives three topics: the item before the first heading is
        // ignored, and "empty" is dropped because it has no items.
        QCOMPARE(topics.size(), 3);
        // Topics follow their group, not the page: "start" is last in the HTML and first here,
        // while the unknown "odd" goes to the end.
        QCOMPARE(topics[0].id, QStringLiteral("start"));
        QCOMPARE(topics[0].title, QStringLiteral("First & steps"));
        QCOMPARE(topics[1].id, QStringLiteral("audio"));
        QCOMPARE(topics[2].id, QStringLiteral("odd"));
        QCOMPARE(editor::featureGroupOf(QStringLiteral("odd")), 6);
        // Ids are matched with regard to case, so "Start" falls into the group for unknown ids.
        QCOMPARE(editor::featureGroupOf(QStringLiteral("Start")), 6);
        QCOMPARE(editor::featureGroupOf(QStringLiteral("keys")), 5);
        QCOMPARE(editor::featureCount(topics), 3);
    }

    void nothingToRead()
    {
        // A heading without an id opens no topic, so its item is lost with it.
        QVERIFY(editor::parseFeatureGuide(QStringLiteral("<h2>No id</h2><li>x</li>")).isEmpty());
        QVERIFY(editor::parseFeatureGuide(QString()).isEmpty());
    }
};

QTEST_MAIN(TestFeatureGuide)
#include "tst_featureguide.moc"
