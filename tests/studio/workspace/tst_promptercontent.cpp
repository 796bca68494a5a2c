// The teleprompter panel over a real newsroom: its controls, settings clamped
// and written back, following the newsroom's shows, and stopping when hidden.
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/prompter.h"
#include "studio/workspace/promptercontent.h"
#include "studio/workspace/workspacestudio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

// Runs the teleprompter panel on a newsroom with two shows and compares three places that must
// agree: the prompter, the panel's controls and the saved settings. Input comes from given
// settings, from the controls, or from edits to the newsroom announced with touch(). A second
// thread through the tests is when the panel signals a change: for what the user sets, but not for
// running or for following the newsroom.
class TestPrompterContent : public QObject
{
    Q_OBJECT
private slots:
    void withoutANewsroom();
    void settings_data();
    void settings();
    void controlsDriveThePrompter();
    void followsTheNewsroom();
    void hidingStopsTheScroll();
};

namespace {

// The studio points at the newsroom beside it, so the object must stay in place and outlive the
// panel; the tests declare it first for that reason. Morning is at index 0 and Evening at index 1,
// which the tests rely on when they pick, rename or remove a show.
struct NewsStudio
{
    Newsroom newsroom{nullptr};
    WorkspaceStudio studio;
    QString morning;
    QString evening;
    NewsStudio()
    {
        morning = newsroom.addRundown("Morning", QDate(2026, 1, 2), QTime(7, 0), 1800)->id;
        evening = newsroom.addRundown("Evening", QDate(2026, 1, 2), QTime(19, 0), 1800)->id;
        studio.newsroom = &newsroom;
    }
};

} // namespace

void TestPrompterContent::withoutANewsroom()
{
    WorkspaceStudio studio;
    PrompterContent c(&studio, {{"speed", 5}}, nullptr);
    QCOMPARE(c.kind, 13);
    QVERIFY(!c.prompter());
    // The given speed is not handed back: without a prompter there is nothing to hold it.
    QCOMPARE(c.settings(), QJsonObject());
    QCOMPARE(c.title(), QStringLiteral("Teleprompter"));
    QCOMPARE(c.findChild<QLabel *>()->text(), QStringLiteral("The newsroom is not available"));
    QVERIFY(!c.findChild<QComboBox *>());
    // Hiding must also work when there is no prompter to stop.
    c.setActive(false);
}

void TestPrompterContent::settings_data()
{
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("font");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QString>("rundown");
    QTest::newRow("defaults") << QJsonObject() << 3 << 48 << false << "Morning";
    // Speed 15 comes down to 10 and font 10 goes up to 24; the next row brings 300 down to 200 and
    // keeps -4, as negative speeds scroll backwards.
    QTest::newRow("clamped") << QJsonObject{{"speed", 15}, {"font", 10}, {"mirror", true}} << 10 << 24 << true << "Morning";
    QTest::newRow("backwards, large") << QJsonObject{{"speed", -4}, {"font", 300}} << -4 << 200 << false << "Morning";
    QTest::newRow("a gone show reads the first") << QJsonObject{{"rundown", "gone"}} << 3 << 48 << false << "Morning";
    QTest::newRow("evening") << QJsonObject{{"rundown", "EVENING"}} << 3 << 48 << false << "Evening";
}

void TestPrompterContent::settings()
{
    QFETCH(QJsonObject, given);
    QFETCH(int, speed);
    QFETCH(int, font);
    QFETCH(bool, mirror);
    QFETCH(QString, rundown);
    NewsStudio news;
    // The id of a show exists only once the newsroom is made, so the row carries a placeholder
    // that is replaced here. Left in, it would name no show and fall back to the first.
    if (given.value("rundown").toString() == "EVENING")
        given.insert("rundown", news.evening);
    QSignalSpy noChange(&news.newsroom, &Newsroom::changed);
    PrompterContent c(&news.studio, given, nullptr);
    Prompter *p = c.prompter();
    QCOMPARE(p->speed(), speed);
    QCOMPARE(p->fontSize(), font);
    QCOMPARE(p->mirrored(), mirror);
    QCOMPARE(c.findChild<QSlider *>()->value(), speed);
    QCOMPARE(c.findChild<QSpinBox *>()->value(), font);
    QCOMPARE(c.findChild<QCheckBox *>()->isChecked(), mirror);
    QCOMPARE(c.rundownBox()->currentText(), rundown);
    QCOMPARE(p->rundownId(), rundown == "Morning" ? news.morning : news.evening);
    // What is saved is what is in force: limited numbers, and the id of the show really read, even
    // if the given one is gone.
    QCOMPARE(c.settings(), (QJsonObject{{"rundown", p->rundownId()}, {"speed", speed}, {"font", font}, {"mirror", mirror}}));
}

void TestPrompterContent::controlsDriveThePrompter()
{
    NewsStudio news;
    PrompterContent c(&news.studio, {}, nullptr);
    Prompter *p = c.prompter();
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    QCOMPARE(c.runButton()->text(), QStringLiteral("▶"));
    QCOMPARE(c.runButton()->toolTip(), QStringLiteral("Scroll or stop (Space)"));
    c.runButton()->click();
    QVERIFY(p->running());
    QCOMPARE(c.runButton()->text(), QStringLiteral("⏸"));
    c.runButton()->click();
    QVERIFY(!p->running());
    QCOMPARE(c.runButton()->text(), QStringLiteral("▶"));
    QCOMPARE(changed.size(), 0); // running is no setting
    c.findChild<QSlider *>()->setValue(-6);
    QCOMPARE(p->speed(), -6);
    c.findChild<QSpinBox *>()->setValue(18); // below the prompter's smallest
    // The box accepts 18 and keeps showing it, but the prompter stops at 24, and the settings at
    // the end take the prompter's value.
    QCOMPARE(p->fontSize(), 24);
    QCOMPARE(c.findChild<QSpinBox *>()->value(), 18);
    c.findChild<QCheckBox *>()->setChecked(true);
    QVERIFY(p->mirrored());
    c.rundownBox()->setCurrentIndex(1);
    // QComboBox sends activated() only for a user's choice, so setting the index from code has to
    // be followed by the signal.
    emit c.rundownBox()->activated(1);
    QCOMPARE(p->rundownId(), news.evening);
    // One change each for speed, font size, mirror and show.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(c.settings().value("font").toInt(), 24);
}

void TestPrompterContent::followsTheNewsroom()
{
    NewsStudio news;
    PrompterContent c(&news.studio, {{"rundown", news.evening}}, nullptr);
    Prompter *p = c.prompter();
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    p->setPosition(120);
    // Read back instead of assuming 120, so the later comparison is with the position the prompter
    // really took.
    const double kept = p->position();
    // A rename keeps the show and the reader's place.
    news.newsroom.rundowns()[1].name = "Late evening";
    news.newsroom.touch();
    QCOMPARE(c.rundownBox()->currentText(), QStringLiteral("Late evening"));
    QCOMPARE(p->rundownId(), news.evening);
    QCOMPARE(p->position(), kept);
    // Deleting the chosen show moves to the first, from the top.
    news.newsroom.rundowns().removeAt(1);
    news.newsroom.touch();
    QCOMPARE(c.rundownBox()->count(), 1);
    QCOMPARE(p->rundownId(), news.morning);
    QCOMPARE(p->position(), 0.0);
    // No shows at all: an empty box and an empty script.
    news.newsroom.rundowns().clear();
    news.newsroom.touch();
    QCOMPARE(c.rundownBox()->count(), 0);
    QCOMPARE(p->rundownId(), QString());
    // The show was renamed, replaced and emptied from outside, and none of this counts as a change
    // of the panel's settings.
    QCOMPARE(changed.size(), 0);
}

void TestPrompterContent::hidingStopsTheScroll()
{
    NewsStudio news;
    PrompterContent c(&news.studio, {}, nullptr);
    c.runButton()->click();
    QVERIFY(c.prompter()->running());
    c.setActive(true); // showing starts nothing and stops nothing
    QVERIFY(c.prompter()->running());
    c.setActive(false);
    QVERIFY(!c.prompter()->running());
    QCOMPARE(c.runButton()->text(), QStringLiteral("▶"));
    // Being shown again does not resume the scroll that hiding stopped.
    c.setActive(true);
    QVERIFY(!c.prompter()->running());
}

QTEST_MAIN(TestPrompterContent)
#include "tst_promptercontent.moc"
