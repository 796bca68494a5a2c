// A studio window in a panel: taken, given back, another chosen, let go when
// the studio moves it, and a stored key at construction.
#include "studio/workspace/studiowindowcontent.h"
#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Checks how StudioWindowContent borrows a widget from the studio and hands it back. FakeStudio
// plays the studio: it owns two labels, offers three windows and logs each take and return, so the
// tests can compare the exact order of calls as well as the parent of each label. Choosing an
// item, pressing the button, release() and letGo() each end the holding of a window in a different
// way, and the tests tell them apart by the log, the stored key, the title and the hint.
class TestStudioWindowContent : public QObject
{
    Q_OBJECT
private slots:
    void chooserAndHint();
    void takesTheStoredWindow();
    void chooseAnotherGivesTheFirstBack();
    void firstItemGivesBackAndClearsTheKey();
    void giveBackKeepsTheKey();
    void letGo();
    void refusedAndUnknownWindows();
    void withoutWindowServices();
};

namespace {

// The lambdas of the record capture this object, so it must stay where it was made and outlive the
// contents that use its record.
struct FakeStudio
{
    QWidget home;
    // The label belongs to whatever widget is its parent at the time. QPointer turns null if that
    // parent deletes it, so no test is left with a dangling pointer.
    QPointer<QLabel> gfx = new QLabel("gfx", &home);
    QPointer<QLabel> mixer = new QLabel("mixer", &home);
    QStringList log;
    WorkspaceStudio record;

    FakeStudio()
    {
        // "refused" is offered here, but widget() knows no such key, so taking it gives null: a
        // window that is listed and still cannot be had.
        record.windows = [] {
            return QList<QPair<QString, QString>>{{"gfx", "GFX"}, {"mixer", "Audio mixer"}, {"refused", "Refused"}};
        };
        // The request is logged before the widget is looked up, so refused requests count too. The
        // label leaves its home first and arrives without a parent.
        record.takeWindow = [this](const QString &key) -> QWidget * {
            log.append("take " + key);
            QWidget *w = widget(key);
            if (w)
                w->setParent(nullptr);
            return w;
        };
        record.returnWindow = [this](const QString &key) {
            log.append("return " + key);
            if (QWidget *w = widget(key))
                w->setParent(&home);
        };
    }
    QWidget *widget(const QString &key) { return key == "gfx" ? gfx.data() : key == "mixer" ? mixer.data() : nullptr; }
};

// The hint label is known only by its style sheet, so a change of that colour breaks this helper.
// isHidden() is used because these panels are never shown, and isVisible() would be false for
// every label in them.
QString hint(const StudioWindowContent &c)
{
    for (QLabel *l : c.findChildren<QLabel *>())
        if (l->styleSheet() == QLatin1String("color: #8a96a8;"))
            return l->isHidden() ? QString() : l->text();
    return QStringLiteral("(no hint)");
}

QComboBox *box(const StudioWindowContent &c)
{
    return c.findChild<QComboBox *>();
}

// setCurrentIndex() does not send activated, which Qt keeps for a user's choice, so it is emitted
// by hand. The index is set first, so a handler that reads the current item finds the new one.
void choose(StudioWindowContent &c, int index)
{
    box(c)->setCurrentIndex(index);
    emit box(c)->activated(index);
}

const QString kGeneralHint =
    QStringLiteral("A window of the studio, such as GFX, the mixer or the sources, works here as in its own place");

} // namespace

void TestStudioWindowContent::chooserAndHint()
{
    FakeStudio s;
    StudioWindowContent c(&s.record, {}, nullptr);
    QCOMPARE(c.kind, 17);
    QComboBox *b = box(c);
    // The prompt and the three windows offered.
    QCOMPARE(b->count(), 4);
    QCOMPARE(b->itemText(0), QStringLiteral("Choose a window of the studio"));
    QCOMPARE(b->itemData(0).toString(), QString());
    QCOMPARE(b->itemText(2), QStringLiteral("Audio mixer"));
    QCOMPARE(b->itemData(2).toString(), QStringLiteral("mixer"));
    QCOMPARE(hint(c), kGeneralHint);
    QCOMPARE(c.title(), QStringLiteral("Studio window"));
    QCOMPARE(c.settings(), (QJsonObject{{"window", ""}}));
    // Making a panel without a stored key asks the studio for nothing.
    QVERIFY(s.log.isEmpty());
    auto *back = c.findChild<QPushButton *>();
    QCOMPARE(back->text(), QStringLiteral("Give back"));
    QCOMPARE(back->toolTip(), QStringLiteral("The window goes back to its own place"));
}

void TestStudioWindowContent::takesTheStoredWindow()
{
    FakeStudio s;
    StudioWindowContent c(&s.record, {{"window", "mixer"}}, nullptr);
    // The constructor takes the stored window itself, without waiting for activation.
    QCOMPARE(s.log, QStringList{"take mixer"});
    QCOMPARE(c.held(), s.mixer.data());
    QVERIFY(c.isAncestorOf(s.mixer));
    QCOMPARE(hint(c), QString());
    QCOMPARE(c.title(), QStringLiteral("Audio mixer"));
    QCOMPARE(c.settings(), (QJsonObject{{"window", "mixer"}}));
    c.release();
    QCOMPARE(s.log, (QStringList{"take mixer", "return mixer"}));
    QCOMPARE(s.mixer->parentWidget(), &s.home);
    QCOMPARE(hint(c), kGeneralHint);
    QCOMPARE(c.settings(), (QJsonObject{{"window", "mixer"}})); // the key stays
    c.release();
    // Nothing is held after the first release(), so the second must not return the window again.
    QCOMPARE(s.log.size(), 2);
}

void TestStudioWindowContent::chooseAnotherGivesTheFirstBack()
{
    FakeStudio s;
    StudioWindowContent c(&s.record, {}, nullptr);
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    choose(c, 1);
    QCOMPARE(c.held(), s.gfx.data());
    choose(c, 2);
    // The first window goes back before the next is taken, so the panel does not hold two at once.
    QCOMPARE(s.log, (QStringList{"take gfx", "return gfx", "take mixer"}));
    QCOMPARE(c.held(), s.mixer.data());
    QCOMPARE(s.gfx->parentWidget(), &s.home);
    QCOMPARE(changed.size(), 2);
    c.release();
}

// Choosing the prompt means "no window": the held one goes back and the key is emptied, unlike the
// button in giveBackKeepsTheKey(), which leaves the key in place.
void TestStudioWindowContent::firstItemGivesBackAndClearsTheKey()
{
    FakeStudio s;
    StudioWindowContent c(&s.record, {{"window", "gfx"}}, nullptr);
    choose(c, 0);
    QCOMPARE(s.log, (QStringList{"take gfx", "return gfx"}));
    QVERIFY(!c.held());
    QCOMPARE(c.title(), QStringLiteral("Studio window"));
    QCOMPARE(c.settings(), (QJsonObject{{"window", ""}}));
}

void TestStudioWindowContent::giveBackKeepsTheKey()
{
    FakeStudio s;
    QJsonObject saved;
    {
        StudioWindowContent c(&s.record, {{"window", "gfx"}}, nullptr);
        QSignalSpy changed(&c, &WorkspaceContent::changed);
        c.findChild<QPushButton *>()->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(s.gfx->parentWidget(), &s.home);
        QCOMPARE(box(c)->currentIndex(), 0);
        // The list stands on the prompt while the key is still "gfx", and the title takes the text
        // of the current item, hence the prompt here and not "Studio window".
        QCOMPARE(c.title(), QStringLiteral("Choose a window of the studio"));
        saved = c.settings();
    }
    QCOMPARE(saved, (QJsonObject{{"window", "gfx"}}));
    // Made again from them, it takes the window again.
    StudioWindowContent again(&s.record, saved, nullptr);
    // The first panel is gone by now and its window was back home, so the second can take it from
    // the saved key.
    QCOMPARE(again.held(), s.gfx.data());
    again.release();
}

// letGo() answers true only for the widget held at that moment. It drops the widget without
// calling returnWindow, because the studio is about to place it elsewhere.
void TestStudioWindowContent::letGo()
{
    FakeStudio s;
    StudioWindowContent c(&s.record, {{"window", "mixer"}}, nullptr);
    QLabel other;
    QVERIFY(!c.letGo(&other));
    // Even another window of the studio is turned down, and the held one stays.
    QVERIFY(!c.letGo(s.gfx));
    QCOMPARE(c.held(), s.mixer.data());
    QVERIFY(c.letGo(s.mixer));
    QVERIFY(!c.held());
    QVERIFY(!s.mixer->parentWidget());          // the studio places it itself
    QCOMPARE(s.log, QStringList{"take mixer"}); // not returned
    QCOMPARE(hint(c), QStringLiteral("«Audio mixer» was moved to another place."));
    c.release(); // nothing is held any more
    QCOMPARE(s.log.size(), 1);
    // Without a parent nothing would delete the label, so it goes back under its home, which does.
    s.mixer->setParent(&s.home);
}

void TestStudioWindowContent::refusedAndUnknownWindows()
{
    FakeStudio s;
    StudioWindowContent refused(&s.record, {{"window", "refused"}}, nullptr);
    // The studio is asked once, and its null answer leads to a hint of its own.
    QCOMPARE(s.log, QStringList{"take refused"});
    QCOMPARE(hint(refused), QStringLiteral("This window cannot be shown here"));
    QVERIFY(!refused.held());
    // A key no offered window bears: nothing is taken, the key stays.
    StudioWindowContent unknown(&s.record, {{"window", "scoreboard"}}, nullptr);
    // The log has not grown: a key missing from the offered list is never passed to takeWindow.
    QCOMPARE(s.log.size(), 1);
    QCOMPARE(hint(unknown), kGeneralHint);
    QCOMPARE(unknown.settings(), (QJsonObject{{"window", "scoreboard"}}));
    // The comparison is exact.
    StudioWindowContent capital(&s.record, {{"window", "Mixer"}}, nullptr);
    QCOMPARE(s.log.size(), 1);
}

// A record with empty functions and a null record both leave only the prompt in the list, and a
// stored key takes nothing.
void TestStudioWindowContent::withoutWindowServices()
{
    WorkspaceStudio bare;
    StudioWindowContent c(&bare, {{"window", "mixer"}}, nullptr);
    QCOMPARE(box(c)->count(), 1);
    QVERIFY(!c.held());
    StudioWindowContent none(nullptr, {}, nullptr);
    QCOMPARE(box(none)->count(), 1);
}

QTEST_MAIN(TestStudioWindowContent)
#include "tst_studiowindowcontent.moc"
