/*
 * Drives a SocialChatWindow over an AudienceHub of its own in each test: comments go in through
 * the hub, and the results are read back from the feed's rows, the count line, the queue and the
 * hub's air mode. After adding comments the tests run the event loop before they look at the list.
 * Rows are read by item role: UserRole + 2 holds the platform number, + 3 the author, + 4 the
 * text, and bit 8 of + 6 marks the comment on air. Where settings are used they are declared
 * before the hub and the window, so they outlive both. Time on air is tested partly in real
 * seconds and partly on a hand-moved clock.
 */
#include "studio/audience/socialchatwindow.h"

#include "studio/audience/audiencehub.h"
#include "studio/audience/feeddelegate.h"
#include "studio/model/studioclock.h"
#include "tests/support/englishforms.h"
#include "tests/support/memorysettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Finds a button by its exact text, the first match if several share it. The result is null when
// none matches, and most callers click it unchecked, so a changed label must be changed here too.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The filter box is known by its first entry. An empty combo box gives an empty text for item 0
// and is passed over.
QComboBox *filterOf(QWidget *w)
{
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->itemText(0) == "All")
            return c;
    return nullptr;
}

} // namespace

// Widgets are found by their English texts, so the English forms are a member and stay in force
// through all the tests. No test relies on what another left behind.
class TestSocialChatFeed : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void filters_data();
    void filters();
    void countLine();
    void selectionFollows();
    void queue();
    void keysWithNothingToActOnAreGreyed();
    void onScreenTime();
    void cycleOnTheClock();
    void hideToggles();
    void automaticQuestions();
    void rowHeights();
    void burstOfChat();
};

// The same five comments are sent for each row; the authors are those the filter should leave, in
// order of arrival. "live?" is the one question, so "tw" answers to both Questions and Twitch.
void TestSocialChatFeed::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("authors");
    QTest::newRow("all") << "All" << QStringList{"yt", "tw", "tg", "dc", "page"};
    QTest::newRow("questions") << "Questions" << QStringList{"tw"};
    QTest::newRow("messengers") << "Messengers" << QStringList{"tg", "dc"};
    QTest::newRow("twitch") << "Twitch" << QStringList{"tw"};
    QTest::newRow("audience page") << "Audience page" << QStringList{"page"};
}

void TestSocialChatFeed::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, authors);
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    hub.addComment(1, "yt", "hello");
    QCoreApplication::processEvents();
    hub.addComment(2, "tw", "live?");
    QCoreApplication::processEvents();
    hub.addComment(7, "tg", "from telegram");
    QCoreApplication::processEvents();
    hub.addComment(9, "dc", "from discord");
    QCoreApplication::processEvents();
    hub.addComment(0, "page", "from the page");
    QCoreApplication::processEvents();
    QComboBox *combo = filterOf(&window);
    QVERIFY(combo);
    combo->setCurrentIndex(combo->findText(filter));
    // No events are run after the filter changes: the list has to be refilled within the change
    // itself.
    auto *list = window.findChild<QListWidget *>("socialFeed");
    QStringList seen;
    for (int i = 0; i < list->count(); ++i)
        seen << list->item(i)->data(Qt::UserRole + 3).toString();
    QCOMPARE(seen, authors);
    // The row's text starts with the platform's name, up to the first " · ". Each filter here
    // leaves at least one row, so item 0 exists.
    QCOMPARE(list->item(0)->text().section(" · ", 0, 0), AudienceHub::platformName(list->item(0)->data(Qt::UserRole + 2).toInt()));
    // The count covers all the comments whatever the filter shows, so it is the same for each data
    // row.
    QCOMPARE(window.findChild<QLabel *>("socialCount")->text(), QStringLiteral("5 comments, 1 question"));
}

// A comment with a blocked word is counted as kept back and not among the comments. That third
// part is absent while nothing has been kept back, and a count of one takes the singular.
void TestSocialChatFeed::countLine()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    QCOMPARE(window.findChild<QLabel *>("socialCount")->text(), QStringLiteral("0 comments, 0 questions"));
    hub.setBlockedWords({"spam"});
    QCoreApplication::processEvents();
    hub.addComment(1, "a", "spam here");
    QCoreApplication::processEvents();
    hub.addComment(1, "a", "fine");
    QCoreApplication::processEvents();
    QCOMPARE(window.findChild<QLabel *>("socialCount")->text(), QStringLiteral("1 comment, 0 questions, 1 kept back"));
}

// While the last row is current, the selection moves on to each new comment. Once an earlier row
// is chosen it stays on that comment, which is checked by text and not by row number.
void TestSocialChatFeed::selectionFollows()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    auto *list = window.findChild<QListWidget *>("socialFeed");
    hub.addComment(1, "a", "one");
    QCoreApplication::processEvents();
    hub.addComment(1, "b", "two");
    QCoreApplication::processEvents();
    QCOMPARE(list->currentRow(), 1);
    hub.addComment(1, "c", "three");
    QCoreApplication::processEvents();
    QCOMPARE(list->currentRow(), 2);
    list->setCurrentRow(0);
    hub.addComment(1, "d", "four");
    QCoreApplication::processEvents();
    QCOMPARE(list->currentItem()->data(Qt::UserRole + 4).toString(), QStringLiteral("one"));
}

void TestSocialChatFeed::queue()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    auto *list = window.findChild<QListWidget *>("socialFeed");
    hub.addComment(1, "a", "one");
    QCoreApplication::processEvents();
    hub.addComment(2, "b", "two");
    QCoreApplication::processEvents();
    hub.addComment(3, "c", "three");
    QCoreApplication::processEvents();
    list->setCurrentRow(0);
    window.queueSelected();
    // Queueing the same comment again adds nothing: four calls leave three entries.
    window.queueSelected();
    list->setCurrentRow(1);
    window.queueSelected();
    list->setCurrentRow(2);
    window.queueSelected();
    QCOMPARE(window.queue().size(), 3);
    // A hidden comment leaves the queue; one placed directly too.
    hub.setCommentHidden(hub.comments().at(1).id, true);
    QCoreApplication::processEvents();
    // Hiding keeps the comment in the hub's list, so "three" is still at index 2.
    QCOMPARE(window.queue(), (QList<quint64>{hub.comments().at(0).id, hub.comments().at(2).id}));
    window.placeOnAir(hub.comments().at(2).id);
    QCOMPARE(window.queue(), QList<quint64>{hub.comments().at(0).id});
    // Takes the head of the queue, "one", which is the last entry left.
    window.nextOnAir();
    QCOMPARE(hub.onAirIndex(), 0);
    QVERIFY(window.queue().isEmpty());
    list->setCurrentRow(0);
    QCOMPARE(list->currentItem()->data(Qt::UserRole + 6).toInt() & 8, 8);
    // The chat box on air clears the mark at once.
    button(&window, "Chat on screen")->click();
    QCOMPARE(hub.airMode(), int(AirMode::Chat));
    QCOMPARE(list->item(0)->data(Qt::UserRole + 6).toInt() & 8, 0);
    QVERIFY(button(&window, "Chat on screen")->isChecked());
    button(&window, "Chat on screen")->click();
    QCOMPARE(hub.airMode(), 0);
}

// With no comment chosen, no queue and nothing on air, the feed's keys are
// greyed; each comes alive with what it acts on.
void TestSocialChatFeed::keysWithNothingToActOnAreGreyed()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    const QStringList names{"On air", "To the queue", "Hide", "Off air", "Next on air", "Remove", "Clear the list"};
    // Lists the enabled keys in the order of names, so the expected lists must keep that order. A
    // key that isn't found is left out just as a greyed one is.
    const auto enabled = [&window, &names] {
        QStringList out;
        for (const QString &name : names)
            if (QPushButton *b = button(&window, name); b && b->isEnabled())
                out << name;
        return out;
    };
    QCOMPARE(enabled(), QStringList());
    auto *list = window.findChild<QListWidget *>("socialFeed");
    hub.addComment(1, "a", "one");
    QCoreApplication::processEvents();
    list->setCurrentRow(0);
    QCOMPARE(enabled(), (QStringList{"On air", "To the queue", "Hide", "Clear the list"}));
    button(&window, "To the queue")->click();
    // "Next on air" needs only a filled queue, while "Remove" also needs a row chosen in it.
    QVERIFY(enabled().contains("Next on air"));
    QVERIFY(!enabled().contains("Remove"));
    // The queue's list is taken as the last list widget among the window's children; another one
    // built after it would be picked up instead.
    auto *queue = window.findChildren<QListWidget *>().last();
    queue->setCurrentRow(0);
    QVERIFY(enabled().contains("Remove"));
    button(&window, "Next on air")->click();
    QCOMPARE(hub.onAirIndex(), 0);
    QVERIFY(enabled().contains("Off air"));
    // The only entry has gone on air, so the queue is empty and both of its keys are grey again.
    QVERIFY(!enabled().contains("Next on air") && !enabled().contains("Remove"));
    button(&window, "Off air")->click();
    QVERIFY(!enabled().contains("Off air"));
    button(&window, "Clear the list")->click();
    QCoreApplication::processEvents();
    QCOMPARE(enabled(), QStringList());
}

void TestSocialChatFeed::onScreenTime()
{
    testsupport::MemorySettings settings;
    // One second on screen, stored before the window is built.
    settings.values.insert("social/onScreen", 1);
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, &settings);
    hub.addComment(1, "a", "one");
    QCoreApplication::processEvents();
    // No row is chosen by hand: the new comment has become the current one by itself.
    window.placeSelected();
    QCOMPARE(hub.airMode(), int(AirMode::Comment));
    QTRY_COMPARE_WITH_TIMEOUT(hub.airMode(), 0, 2500);
    // The spin box is known by the text it shows at its lowest value. Setting 0 means no time
    // limit, and it is stored at once.
    for (QSpinBox *spin : window.findChildren<QSpinBox *>())
        if (spin->specialValueText() == "until taken off")
            spin->setValue(0);
    QCOMPARE(settings.values.value("social/onScreen").toInt(), 0);
    window.placeSelected();
    // Longer than the earlier one-second limit, so a comment still under that limit would be gone
    // by now.
    QTest::qWait(1300);
    QCOMPARE(hub.airMode(), int(AirMode::Comment));
}

// The manual clock decides when a turn is due, but the window looks at it in real time. Checks
// that nothing happens therefore wait the full kLook, and checks for a turn poll for up to as
// long.
void TestSocialChatFeed::cycleOnTheClock()
{
    // Longer than the cycle's longest look at the clock: a turn that is due has been taken.
    constexpr int kLook = 700;
    testsupport::MemorySettings settings;
    settings.values.insert("social/onScreen", 0); // placed comments stay until the next
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, &settings);
    auto clock = std::make_shared<ManualClock>();
    window.setClock(clock);
    auto *list = window.findChild<QListWidget *>("socialFeed");
    for (const char *text : {"one", "two", "three"}) {
        hub.addComment(1, "a", text);
        QCoreApplication::processEvents();
        list->setCurrentRow(list->count() - 1);
        window.queueSelected();
    }
    QCOMPARE(window.queue().size(), 3);
    QCheckBox *cycle = nullptr;
    for (QCheckBox *c : window.findChildren<QCheckBox *>())
        if (c->text() == "By itself every")
            cycle = c;
    QSpinBox *every = nullptr;
    // The cycle's spin box is known by its minimum of 4; it starts at 12 as no value is stored.
    for (QSpinBox *spin : window.findChildren<QSpinBox *>())
        if (spin->minimum() == 4)
            every = spin;
    QVERIFY(cycle && every);
    QCOMPARE(every->value(), 12);
    // The index is used only while a comment is on air; otherwise the text is empty.
    const auto onAir = [&] {
        return hub.airMode() == int(AirMode::Comment) ? hub.comments().at(hub.onAirIndex()).text : QString();
    };

    // The wait starts when the box is checked: nothing at 11999 ms, the first turn at 12000.
    cycle->setChecked(true);
    clock->advance(11999);
    QTest::qWait(kLook);
    QCOMPARE(onAir(), QString());
    clock->advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(onAir(), QStringLiteral("one"), kLook);
    // The next turn is 12 s after the first.
    clock->advance(11000);
    QTest::qWait(kLook);
    QCOMPARE(onAir(), QStringLiteral("one"));
    clock->advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(onAir(), QStringLiteral("two"), kLook);
    // New seconds while it runs restart the wait, from the change.
    clock->advance(5000);
    every->setValue(20);
    QCOMPARE(settings.values.value("social/cycleEvery").toInt(), 20);
    // By now 24999 ms have passed since "two" went on air, but only 19999 since the change. Had
    // the wait kept its old start, the 20 s would already be over.
    clock->advance(19999);
    QTest::qWait(kLook);
    QCOMPARE(onAir(), QStringLiteral("two"));
    clock->advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(onAir(), QStringLiteral("three"), kLook);
    QVERIFY(window.queue().isEmpty());
    // An empty queue leaves the air alone; unchecked, nothing turns any more.
    hub.addComment(1, "a", "four");
    QCoreApplication::processEvents();
    clock->advance(20000);
    QTest::qWait(kLook);
    QCOMPARE(onAir(), QStringLiteral("three"));
    cycle->setChecked(false);
    list->setCurrentRow(list->count() - 1);
    window.queueSelected();
    // Time for three turns of 20 s, yet the queued comment stays where it is.
    clock->advance(60000);
    QTest::qWait(kLook);
    QCOMPARE(onAir(), QStringLiteral("three"));
    QCOMPARE(window.queue().size(), 1);
}

// "Hide" acts on the current comment and keeps its text, so the same key brings the comment back.
// A hidden comment can't be placed: the air mode stays 0.
void TestSocialChatFeed::hideToggles()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    hub.addComment(1, "a", "one");
    QCoreApplication::processEvents();
    button(&window, "Hide")->click();
    QVERIFY(hub.comments().first().hidden);
    button(&window, "Hide")->click();
    QVERIFY(!hub.comments().first().hidden);
    hub.setCommentHidden(hub.comments().first().id, true);
    QCoreApplication::processEvents();
    window.placeSelected();
    QCOMPARE(hub.airMode(), 0);
}

// Only questions that arrive after the box is checked join the queue. "before?" is not fetched
// afterwards, and "plain" is no question.
void TestSocialChatFeed::automaticQuestions()
{
    testsupport::MemorySettings settings;
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, &settings);
    hub.addComment(1, "a", "before?");
    QCoreApplication::processEvents();
    QCheckBox *automatic = nullptr;
    for (QCheckBox *c : window.findChildren<QCheckBox *>())
        if (c->text() == "Questions join the queue by themselves")
            automatic = c;
    QVERIFY(automatic);
    automatic->setChecked(true);
    QCOMPARE(settings.values.value("social/autoQuestions").toBool(), true);
    hub.addComment(1, "b", "after?");
    QCoreApplication::processEvents();
    hub.addComment(1, "c", "plain");
    QCoreApplication::processEvents();
    QCOMPARE(window.queue(), QList<quint64>{hub.comments().at(1).id});
}

void TestSocialChatFeed::rowHeights()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    window.resize(1080, 700);
    // Shown so that the layout gives the list's viewport the width the rows are measured against.
    window.show();
    hub.addComment(1, "a", "short");
    hub.addComment(1, "b", QStringLiteral("a long comment that wraps over several lines ").repeated(6));
    hub.addComment(1, "c", "short?");
    QCoreApplication::processEvents();
    auto *list = window.findChild<QListWidget *>("socialFeed");
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    const int width = feedTextWidth(option);
    // The text gets the viewport's width less 20, but at least 120: a viewport of 400 gives 380,
    // one of 100 gives 120.
    QCOMPARE(width, std::max(120, list->viewport()->width() - 20));
    const auto height = [&](int row) { return list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).height(); };
    const QFontMetrics regular(option.font);
    // A row is its wrapped text plus 37 pixels, so text 15 high makes a row of 52. The 4000 only
    // leaves room for wrapping.
    QCOMPARE(height(0), regular.boundingRect(QRect(0, 0, width, 4000), Qt::TextWordWrap, "short").height() + 37);
    QVERIFY(height(1) > height(0) + regular.height());
    // Questions are measured in bold, since bold text is wider and may wrap sooner.
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    QCOMPARE(height(2), QFontMetrics(bold).boundingRect(QRect(0, 0, width, 4000), Qt::TextWordWrap, "short?").height() + 37);
    QImage row(width + 20, height(0), QImage::Format_ARGB32);
    QPainter painter(&row);
    option.rect = row.rect();
    list->itemDelegate()->paint(&painter, option, list->model()->index(0, 0));
    // Ends the drawing before the pixels are read.
    painter.end();
    // The YouTube badge at the row's top left.
    QCOMPARE(row.pixelColor(14, 16), QColor(230, 33, 23));
}

void TestSocialChatFeed::burstOfChat()
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    window.resize(1000, 700);
    window.show();
    auto *list = window.findChild<QListWidget *>("socialFeed");
    // Both counters are read before the first line, so only the work the burst causes is compared.
    const int refills = window.feedRefills();
    const int rows = window.feedRowsMade();
    // Each line in a turn of the event loop of its own, as lines read from
    // the network arrive.
    constexpr int kLines = 5000;
    int sent = 0;
    // Each call adds one line and schedules the next until kLines are sent. It refers to itself
    // and to locals, so it must not run after the test; with the hub as context, a pending call is
    // dropped when the hub is destroyed.
    std::function<void()> next = [&] {
        hub.addComment(1, QStringLiteral("viewer"), QStringLiteral("line %1").arg(sent));
        if (++sent < kLines)
            QTimer::singleShot(0, &hub, next);
    };
    QTimer::singleShot(0, &hub, next);
    QTRY_COMPARE_WITH_TIMEOUT(sent, kLines, 120000);
    QCoreApplication::processEvents();
    // No line filled the list again; each was made into a row once.
    QCOMPARE(window.feedRefills(), refills);
    QVERIFY2(window.feedRowsMade() - rows <= kLines, qPrintable(QString::number(window.feedRowsMade() - rows)));
    // The list keeps the hub's cap: the newest lines, in order, the last one current.
    QCOMPARE(list->count(), AudienceHub::kMaxComments);
    QCOMPARE(list->item(0)->data(Qt::UserRole + 4).toString(),
             QStringLiteral("line %1").arg(kLines - AudienceHub::kMaxComments));
    QCOMPARE(list->item(list->count() - 1)->data(Qt::UserRole + 4).toString(),
             QStringLiteral("line %1").arg(kLines - 1));
    QCOMPARE(list->currentRow(), list->count() - 1);
    // The count is of the comments kept, not of the 5000 sent.
    QCOMPARE(window.findChild<QLabel *>("socialCount")->text(), QStringLiteral("300 comments, 0 questions"));
}

QTEST_MAIN(TestSocialChatFeed)
#include "tst_socialchatfeed.moc"
