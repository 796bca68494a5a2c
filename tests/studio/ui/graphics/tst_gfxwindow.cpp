// The GFX window: navigation, the on-air sections, the editor, the sport
// controls and the stored items, on a real studio database.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/gfxpreview.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// One studio for each test. The folder is declared before the database, so the database goes first
// and its folder after it. Windows keep a pointer to the database and have to be gone before the
// studio: the tests declare them after it.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    std::shared_ptr<StudioContext> context = std::make_shared<StudioContext>();

    Studio()
    {
        QString why;
        QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
        context->setClock(clock);
    }
    // The context brings the manual clock, so time in this window moves when the test advances it.
    // A window built without a context runs on the system clock, as in introLeavesOnTheTimer.
    std::unique_ptr<GfxWindow> window()
    {
        auto w = std::make_unique<GfxWindow>(&db);
        w->setContext(context);
        return w;
    }
    // The raw bytes as saved, so that a test can tell whether a write took place at all.
    QByteArray stored() const { return db.setting(QStringLiteral("gfx/items")).toByteArray(); }
};

// Searches the whole widget tree for an object with this name and this type. A miss gives null,
// and many callers use the result at once, so the warning is what tells which name was not found.
template <typename T>
T *child(QWidget &w, const QString &name)
{
    T *found = w.findChild<T *>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// A tab's index is not its section's number: the first tab holds section 2, and the table
// translates.
int currentSection(GfxWindow &w)
{
    return kGfxSectionTabOrder[size_t(child<QTabWidget>(w, QStringLiteral("gfxTabs"))->currentIndex())];
}

// Each list entry carries its type number in Qt::UserRole. A list without a current entry gives
// -1.
int selectedType(GfxWindow &w, int section)
{
    QListWidgetItem *item = child<QListWidget>(w, QStringLiteral("gfxList%1").arg(section))->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

} // namespace

class TestGfxWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTitles()
    {
        Studio studio;
        auto w = studio.window();
        QCOMPARE(w->currentType(), 17);
        QCOMPARE(currentSection(*w), 2);
        QCOMPARE(selectedType(*w, 2), 17);
        QVERIFY(w->iconsDone(2));
        // Thumbnails are made when a section's tab is first shown, so the others have none yet.
        for (int s : {0, 1, 3, 8, 10})
            QVERIFY(!w->iconsDone(s));
        QCOMPARE(child<QLabel>(*w, QStringLiteral("gfxTitle"))->text(), gfxTemplateName(17));
        QCOMPARE(child<QPushButton>(*w, QStringLiteral("gfxOnAir"))->text(), QStringLiteral("On air"));
        QVERIFY(!w->anyOnAir());
        // The thumbnails put the defaults of every Titles design in the table.
        for (int t : gfxTypesOfSection(2))
            QVERIFY(w->items().contains(t));
        // This design belongs to a tab not opened yet, so nothing has put its defaults in the
        // table.
        QVERIFY(!w->items().contains(1300));
    }

    void doubleClickShowsThenTakes()
    {
        Studio studio;
        auto w = studio.window();
        auto *list = child<QListWidget>(*w, QStringLiteral("gfxList2"));
        QListWidgetItem *entry = list->item(12);
        // The signal is sent by hand and selects nothing by itself, so the entry is made current
        // first, as the first press of a real double click would do.
        list->setCurrentItem(entry);
        emit list->itemDoubleClicked(entry);
        QCOMPARE(w->currentType(), entry->data(Qt::UserRole).toInt());
        QVERIFY(w->isOnAir(2));
        QCOMPARE(w->onAirItem(2).type, w->currentType());
        QCOMPARE(child<QPushButton>(*w, QStringLiteral("gfxOnAir"))->text(), QStringLiteral("Take off air"));
    }

    void sectionArrowsWrap()
    {
        Studio studio;
        auto w = studio.window();
        auto *previous = child<QPushButton>(*w, QStringLiteral("gfxPreviousSection"));
        auto *next = child<QPushButton>(*w, QStringLiteral("gfxNextSection"));
        // Section 2 stands on the first tab and section 10 on the last, so a single step back goes
        // round the end.
        previous->click();
        QCOMPARE(currentSection(*w), 10);
        QCOMPARE(w->currentType(), 2000); // the first design of a list never shown
        QVERIFY(w->iconsDone(10));
        next->click();
        QCOMPARE(currentSection(*w), 2);
        QCOMPARE(w->currentType(), 17); // the design chosen there before
        next->click();
        QCOMPARE(currentSection(*w), 3);
        // Choosing a row is enough to change the current design; row 4 of a list that starts at
        // 1300 is 1304.
        child<QListWidget>(*w, QStringLiteral("gfxList3"))->setCurrentRow(4);
        QCOMPARE(w->currentType(), 1304);
        previous->click();
        // Leaving the tab and coming back must keep the chosen design and not fall back to the
        // list's first.
        next->click();
        QCOMPARE(w->currentType(), 1304);
    }

    void selectTypeClamps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("section");
        QTest::newRow("-5") << -5 << 0 << 0;
        // A number below zero becomes 0. One that is no design becomes 26, whether it lies past
        // the plain numbers, as 40 does, or in a gap of the extended ones, as 1056 does.
        QTest::newRow("40") << 40 << 26 << 2;
        QTest::newRow("invalid extended") << 1056 << 26 << 2;
        QTest::newRow("extended") << 1412 << 1412 << 4;
        QTest::newRow("intro") << 13 << 13 << 1;
    }
    void selectTypeClamps()
    {
        QFETCH(int, type);
        QFETCH(int, shown);
        QFETCH(int, section);
        Studio studio;
        auto w = studio.window();
        // The current type, the tab and the list's selection must agree afterwards, so all three
        // are checked.
        w->selectType(type);
        QCOMPARE(w->currentType(), shown);
        QCOMPARE(currentSection(*w), section);
        QCOMPARE(selectedType(*w, section), shown);
    }

    // A tab whose list already has a choice still shows the type asked for.
    void selectTypeOverAnEarlierChoice()
    {
        Studio studio;
        auto w = studio.window();
        w->selectType(1400);
        w->selectType(17);
        // Changing to this tab brings up the list's remembered choice, 1400. The type asked for
        // has to win over it in the list, the title and the current type alike.
        w->selectType(1412);
        QCOMPARE(w->currentType(), 1412);
        QCOMPARE(selectedType(*w, 4), 1412);
        QCOMPARE(child<QLabel>(*w, QStringLiteral("gfxTitle"))->text(), gfxTemplateName(1412));
    }

    // Steady time from the context's clock: 4000 ms intro.
    void introTimings()
    {
        Studio studio;
        auto w = studio.window();
        // storedItem gives a reference into the table, so the value is set without passing through
        // the editor.
        w->storedItem(12).durationMs = 4000;
        QSignalSpy changed(w.get(), &GfxWindow::changed);
        w->takeItem(12);
        // One take is one change; the automatic leave further down is the second.
        QCOMPARE(changed.size(), 1);
        studio.clock->advance(3999);
        // The manual clock does not drive the window's timer, so the test asks for the due check
        // itself. At 3999 ms the intro still stands, at 4000 it goes.
        w->leaveDue();
        QVERIFY(w->isOnAir(1));
        studio.clock->advance(1);
        w->leaveDue();
        QVERIFY(!w->isOnAir(1));
        QCOMPARE(changed.size(), 2);

        w->takeItem(12);
        studio.clock->advance(3000);
        // A second take restarts the stay. The first would have ended at 4000 ms; now the graphic
        // is still on at 3000 + 3999 = 6999 and leaves at 7000.
        w->takeItem(12);
        studio.clock->advance(3999);
        w->leaveDue();
        QVERIFY(w->isOnAir(1));
        studio.clock->advance(1);
        w->leaveDue();
        QVERIFY(!w->isOnAir(1)); // 7000 ms after the first take

        changed.clear();
        // Nothing is on air and 11 is no section, so none of these calls may announce a change.
        w->takeOff(1);
        w->takeOff(3);
        w->takeOff(11);
        w->allOff();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(child<QLabel>(*w, QStringLiteral("gfxStatus1"))->text(), QStringLiteral("Nothing"));
    }

    // The real timer, on the system clock, also takes an intro off.
    void introLeavesOnTheTimer()
    {
        Studio studio;
        // Built without setContext, so both the stay and the timer run in real time; the waiting
        // check below runs the event loop that the timer needs.
        GfxWindow w(&studio.db);
        w.storedItem(12).durationMs = 1000;
        w.takeItem(12);
        QVERIFY(w.isOnAir(1));
        QTRY_VERIFY_WITH_TIMEOUT(!w.isOnAir(1), 3000);
    }

    void takesAndToggles()
    {
        Studio studio;
        auto w = studio.window();
        QSignalSpy changed(w.get(), &GfxWindow::changed);
        w->takeItem(1205);
        // Both belong to section 2, which holds one graphic at a time. The second replaces the
        // first in a single change, with no separate one for the graphic that goes.
        w->takeItem(1206);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(w->onAirItem(2).type, 1206);
        QVERIFY(child<QLabel>(*w, QStringLiteral("gfxStatus2"))->text().endsWith(gfxTemplateName(1206)));
        QVERIFY(child<QPushButton>(*w, QStringLiteral("gfxTakeOff2"))->isEnabled());
        QVERIFY(!child<QPushButton>(*w, QStringLiteral("gfxTakeOff3"))->isEnabled());

        w->selectType(1205);
        w->toggleCurrent(); // another type of the section is on air: take this one
        QCOMPARE(w->onAirItem(2).type, 1205);
        QCOMPARE(child<QPushButton>(*w, QStringLiteral("gfxOnAir"))->text(), QStringLiteral("Take off air"));
        // The key's words depend on whether the shown design is the one on air. Here the section
        // is on air with 1205, so for 1206 the key still offers to put it on.
        w->selectType(1206);
        QCOMPARE(child<QPushButton>(*w, QStringLiteral("gfxOnAir"))->text(), QStringLiteral("On air"));
        w->selectType(1205);
        w->toggleCurrent();
        QVERIFY(!w->isOnAir(2));

        // A section that never had a graphic still gives a source: hidden, with a plain item. The
        // path field holds the item as JSON and not a file's name, so it can be read back even
        // then.
        const Source never = w->overlaySource(4);
        QCOMPARE(never.id, -10);
        QVERIFY(!never.visible);
        QCOMPARE(never.path, GfxItem().toJson());
        const Source title = w->overlaySource(2);
        QCOMPARE(title.kind, int(SourceKind::Gfx));
        QCOMPARE(title.name, gfxSectionSourceName(2));
        QCOMPARE(GfxItem::fromJson(title.path).type, 1205); // kept for the exit

        const QByteArray before = studio.stored();
        // selectType moves a wrong number to a valid one, but takeItem ignores it: putting some
        // other graphic on air would be worse than doing nothing. Section numbers out of range are
        // ignored too, and the flush finds nothing new to write.
        w->takeItem(99);
        w->takeOff(-1);
        w->takeOff(11);
        QVERIFY(!w->anyOnAir());
        w->flushItems();
        QCOMPARE(studio.stored(), before);
    }

    void takeWithTextsKeepsTheStoredItem()
    {
        Studio studio;
        auto w = studio.window();
        const GfxItem stored = w->storedItem(2003);
        QSignalSpy changed(w.get(), &GfxWindow::changed);
        // An empty text means that the stored one stays, so text2 is unchanged. The new words go
        // on air without entering the table, and the one call announces two changes.
        w->takeItemWithTexts(2003, QStringLiteral("Ana"), QString(), QString());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(w->onAirItem(10).text1, QStringLiteral("Ana"));
        QCOMPARE(w->onAirItem(10).text2, stored.text2);
        QCOMPARE(w->storedItem(2003), stored);
    }

    void editsReachTheAir()
    {
        Studio studio;
        auto w = studio.window();
        w->takeItem(1205);
        w->takeItem(1105);
        QSignalSpy changed(w.get(), &GfxWindow::changed);
        w->selectType(1205);
        // The spaces at both ends must survive: the text is kept as typed.
        w->setFieldText(0, QStringLiteral(" Jane Roe "));
        QCOMPARE(w->onAirItem(2).text1, QStringLiteral(" Jane Roe "));
        QCOMPARE(changed.size(), 1);
        w->selectType(1105);
        // An intro on air keeps the words it was taken with. The edit reaches the stored item, and
        // no change is announced for it.
        w->setFieldText(0, QStringLiteral("CHANGED"));
        QVERIFY(w->onAirItem(1).text1 != QStringLiteral("CHANGED"));
        QCOMPARE(w->storedItem(1105).text1, QStringLiteral("CHANGED"));
        w->selectType(1207);
        // This design is not on air, so the count of changes stays at 1.
        w->setFieldText(0, QStringLiteral("elsewhere"));
        QCOMPARE(changed.size(), 1);
        // The text fields are 0 to 2; any other number is ignored. Overlong text is cut at the
        // limit and not refused, as the 900 letters on the next line show.
        w->setFieldText(3, QStringLiteral("ignored"));
        w->setFieldText(1, QString(900, QLatin1Char('x')));
        QCOMPARE(w->storedItem(1207).text2.size(), GfxItem::kMaxText);
    }

    // A burst of edits is written once, 400 ms after the last; closing writes at once.
    void savesOnceAfterABurst()
    {
        Studio studio;
        auto w = studio.window();
        // Writes whatever opening the window left waiting, so the bytes compared below are a
        // settled starting point.
        w->flushItems();
        const QByteArray before = studio.stored();
        w->selectType(1205);
        for (int i = 0; i < 30; ++i)
            w->setFieldText(0, QStringLiteral("name %1").arg(i));
        // The loop never returned to the event loop, so the delayed save could not run in between:
        // it is still waiting and the stored bytes are the old ones.
        QVERIFY(w->savePending());
        QCOMPARE(studio.stored(), before);
        QTRY_VERIFY_WITH_TIMEOUT(!w->savePending(), 2000);
        const QJsonObject doc = QJsonDocument::fromJson(studio.stored()).object();
        QCOMPARE(doc.value(QStringLiteral("1205")).toObject().value(QStringLiteral("t1")).toString(),
                 QStringLiteral("name 29"));

        w->setFieldText(0, QStringLiteral("at close"));
        // Closing saves within the call itself; no event loop runs before the checks.
        w->close();
        QVERIFY(!w->savePending());
        QVERIFY(studio.stored().contains("at close"));

        // A new window reads it back; nothing is on air after the start.
        w.reset();
        auto again = studio.window();
        QCOMPARE(again->storedItem(1205).text1, QStringLiteral("at close"));
        QVERIFY(!again->anyOnAir());
    }

    void partsAndTables()
    {
        Studio studio;
        auto w = studio.window();
        w->selectType(1800);
        // This design has two parts, so the third field stays hidden and its x is lost with the
        // first edit: typing 3 over the 2 stores "3 | 1", with the separator written evenly.
        w->setFieldText(1, QStringLiteral("2|1|x"));
        auto *part0 = child<QLineEdit>(*w, QStringLiteral("gfxPart1_0"));
        auto *part2 = child<QLineEdit>(*w, QStringLiteral("gfxPart1_2"));
        QCOMPARE(part0->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(*w, QStringLiteral("gfxPart1_1"))->text(), QStringLiteral("1"));
        QVERIFY(part2->isHidden());
        part0->selectAll();
        // Typed through the keyboard, so that the field reports an edit by the user and not a text
        // set by the program.
        QTest::keyClicks(part0, QStringLiteral("3"));
        QCOMPARE(w->storedItem(1800).text2, QStringLiteral("3 | 1"));
        auto *part1 = child<QLineEdit>(*w, QStringLiteral("gfxPart1_1"));
        part1->selectAll();
        QTest::keyClick(part1, Qt::Key_Backspace);
        // An empty part at the end takes its separator with it, which leaves "3" and not "3 | ".
        QCOMPARE(w->storedItem(1800).text2, QStringLiteral("3"));

        w->selectType(1804); // a table with the separator ";"
        // The bar separates rows and the semicolon cells, so this makes two rows of three; row 1,
        // column 2 is the 4.
        w->setFieldText(1, QStringLiteral("Shots;5;3 | Corners;2;4"));
        auto *grid = child<QTableWidget>(*w, QStringLiteral("gfxGrid1"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("4"));
        // The new row is empty and empty rows are not stored, so the text stays as it was until
        // something is typed.
        child<QPushButton>(*w, QStringLiteral("gfxAddRow1"))->click();
        QCOMPARE(w->storedItem(1804).text2, QStringLiteral("Shots;5;3 | Corners;2;4"));
        // Once all three cells of a row are empty, the row drops out of the text. With one cell
        // still filled it would stay.
        for (int c = 0; c < 3; ++c)
            grid->item(0, c)->setText(QString());
        QCOMPARE(w->storedItem(1804).text2, QStringLiteral("Corners;2;4"));

        w->selectType(1802); // lines
        // The blank entry in the middle is dropped on reading, which gives two lines, not three.
        w->setFieldText(1, QStringLiteral("a | | b"));
        auto *lines = child<QTableWidget>(*w, QStringLiteral("gfxGrid1"));
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->columnCount(), 1);
        // Cell -1, -1 means that no cell is current. Removing then falls back to the last row, b.
        lines->setCurrentCell(-1, -1);
        child<QPushButton>(*w, QStringLiteral("gfxRemoveRow1"))->click(); // the last row without a current one
        QCOMPARE(w->storedItem(1802).text2, QStringLiteral("a"));
    }

    void editorRules()
    {
        Studio studio;
        auto w = studio.window();
        // These values go straight into the table, past the limits of the form, which has to cope
        // with them: 4500 ms shows as 4 whole seconds, and entrance 99 as the last motion in the
        // list.
        w->storedItem(13).durationMs = 4500;
        w->storedItem(13).entrance = 99;
        // Two greys on either side of the limit for readable lettering: a lightness of 140 still
        // gets white, 141 gets black.
        w->storedItem(13).accent = QColor::fromHsl(0, 0, 140);
        w->storedItem(13).color2 = QColor::fromHsl(0, 0, 141);
        w->selectType(13);
        QCOMPARE(child<QSpinBox>(*w, QStringLiteral("gfxStays"))->value(), 4);
        QCOMPARE(child<QComboBox>(*w, QStringLiteral("gfxEntrance"))->currentIndex(), kGfxMotionCount - 1);
        QVERIFY(child<QPushButton>(*w, QStringLiteral("gfxAccent"))->styleSheet().contains(QLatin1String("#ffffff")));
        QVERIFY(child<QPushButton>(*w, QStringLiteral("gfxColor2"))->styleSheet().contains(QLatin1String("#000000")));
        // Any edit writes the whole form back, not just the changed field. The rounded 4000 ms and
        // the limited entrance therefore replace the stored 4500 and 99.
        w->setFieldText(0, QStringLiteral("SOON"));
        QCOMPARE(w->storedItem(13).durationMs, 4000);
        QCOMPARE(w->storedItem(13).entrance, kGfxMotionCount - 1);
        // Greyed while the graphic is as it comes, and only then.
        auto *defaults = child<QPushButton>(*w, QStringLiteral("gfxDefaults"));
        QVERIFY(defaults->isEnabled());
        defaults->click();
        // The reset gives exactly the defaults again, words, colours and times, and that equality
        // is what greys the key.
        QCOMPARE(w->storedItem(13), GfxItem::defaults(13));
        QVERIFY(!defaults->isEnabled());
        w->setFieldText(0, QStringLiteral("LATER"));
        QVERIFY(defaults->isEnabled());
    }

    // "Default words and colours" stands on the colours' row, after the two colour keys.
    void defaultsBesideTheColours()
    {
        Studio studio;
        auto w = studio.window();
        w->resize(1100, 700);
        w->show();
        // Positions are settled once the window is laid out and shown, so the test waits for that
        // before it measures.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->selectType(1205);
        auto *accent = child<QPushButton>(*w, QStringLiteral("gfxAccent"));
        auto *second = child<QPushButton>(*w, QStringLiteral("gfxColor2"));
        auto *defaults = child<QPushButton>(*w, QStringLiteral("gfxDefaults"));
        QVERIFY(accent && second && defaults && defaults->isVisible());
        // geometry() is relative to a widget's parent, so these comparisons hold as long as the
        // three keys share one.
        QCOMPARE(defaults->geometry().center().y(), accent->geometry().center().y());
        QVERIFY(accent->geometry().right() < second->geometry().left());
        QVERIFY(second->geometry().right() < defaults->geometry().left());
        const QFontMetrics fm(defaults->font());
        // The key must be at least as wide as its words, or the label would be cut.
        QVERIFY(defaults->width() >= fm.horizontalAdvance(defaults->text()));
    }

    // A text longer than the graphic keeps is cut to the limit, and the form says so
    // with the limit; a text within it says nothing.
    void cutTextsAreSaid_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::newRow("a title's name") << 1205 << 0 << 900 << int(GfxItem::kMaxText);
        // Running text has a limit of its own, apart from the one for titles, so the note must
        // name the limit that applies to the field.
        QTest::newRow("a ticker's running text") << 1300 << 0 << 5000 << int(GfxItem::kMaxRunningText);
        // A text of exactly the limit loses nothing, and the note must stay hidden.
        QTest::newRow("at the limit") << 1205 << 0 << int(GfxItem::kMaxText) << int(GfxItem::kMaxText);
    }
    void cutTextsAreSaid()
    {
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(int, length);
        QFETCH(int, kept);
        Studio studio;
        auto w = studio.window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->selectType(type);
        auto *note = child<QLabel>(*w, QStringLiteral("gfxCutNote"));
        QVERIFY(note);
        QVERIFY(!note->isVisible());
        auto *edit = child<QLineEdit>(*w, QStringLiteral("gfxText%1").arg(field));
        // Pasted over what it held, as a user does.
        edit->selectAll();
        edit->insert(QString(length, QLatin1Char('y')));
        // A reference into the table, so it shows the edit just made.
        const GfxItem &item = w->storedItem(type);
        QCOMPARE((field == 0 ? item.text1 : item.text2).size(), kept);
        // The field itself is shortened as well, so the user sees what is stored.
        QCOMPARE(edit->text().size(), kept);
        QCOMPARE(note->isVisible(), length > kept);
        if (length > kept)
            QVERIFY2(note->text().contains(QString::number(kept)), qPrintable(note->text()));
        // Another design starts without the word.
        w->selectType(1105);
        QVERIFY(!note->isVisible());
    }

    void sportControls_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("score");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("logos");
        // The digit is the place in a family of five: fights start at 1825, so fights 3 is 1828.
        // The controls depend on the design and not just on the family: 1826 has none of those its
        // neighbour 1825 has.
        QTest::newRow("fights 0") << 1825 << true << true << true;
        QTest::newRow("fights 3") << 1828 << true << true << false;
        QTest::newRow("fights 1") << 1826 << false << false << false;
        QTest::newRow("more sports 0") << 1830 << false << false << false;
        QTest::newRow("tennis 0") << 1810 << true << false << true;
        QTest::newRow("tennis 1") << 1811 << false << false << true;
        QTest::newRow("a title") << 17 << false << false << false;
    }
    void sportControls()
    {
        QFETCH(int, type);
        Studio studio;
        auto w = studio.window();
        w->selectType(type);
        // The window is never shown here, so isVisible() would be false throughout; isVisibleTo
        // tells whether the control would show together with the window.
        QTEST(child<QWidget>(*w, QStringLiteral("gfxScoreBox"))->isVisibleTo(w.get()), "score");
        QTEST(child<QWidget>(*w, QStringLiteral("gfxClockStart"))->isVisibleTo(w.get()), "clock");
        QTEST(child<QWidget>(*w, QStringLiteral("gfxLogoBox"))->isVisibleTo(w.get()), "logos");
    }

    void scoreButtons()
    {
        Studio studio;
        auto w = studio.window();
        w->selectType(1800);
        w->setFieldText(1, QStringLiteral("2 | 1"));
        w->takeItem(1800);
        // The score lives in the second text. The key changes the stored item and, as the same
        // design is on air, the graphic there too.
        child<QPushButton>(*w, QStringLiteral("gfxHomePlus"))->click();
        QCOMPARE(w->storedItem(1800).text2, QStringLiteral("3 | 1"));
        QCOMPARE(w->onAirItem(8).text2, QStringLiteral("3 | 1"));
        child<QPushButton>(*w, QStringLiteral("gfxAwayMinus"))->click();
        // The first press takes 1 to 0; the second has to stop there and not go below zero.
        child<QPushButton>(*w, QStringLiteral("gfxAwayMinus"))->click();
        QCOMPARE(w->storedItem(1800).text2, QStringLiteral("3 | 0"));
        // Sides are 0 for home and 1 for away; any other number leaves the score alone.
        w->addScore(2, 1);
        w->addScore(-1, 1);
        QCOMPARE(w->storedItem(1800).text2, QStringLiteral("3 | 0"));
    }

    void clockButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("reset");
        // A clock that runs down: 10:00 less 75 seconds is 08:45. The period's name before the bar
        // is untouched.
        QTest::newRow("basketball") << 1805 << "Q1 | 10:00" << 75 << "Q1 | 08:45"
                                    << "Q1 | 10:00";
        // A clock that runs up, with minutes that go on past 60: 3725 seconds are 62 minutes and 5
        // seconds, not an hour and something.
        QTest::newRow("football") << 1800 << "1st | 00:00" << 3725 << "1st | 62:05"
                                  << "1st | 00:00";
        // 1300 seconds are more than the 20 minutes on the clock, so it stops at zero.
        QTest::newRow("ice hockey") << 1820 << "P1 | 20:00" << 1300 << "P1 | 00:00"
                                    << "P1 | 20:00";
    }
    void clockButtons()
    {
        QFETCH(int, type);
        QFETCH(QString, text3);
        QFETCH(int, seconds);
        Studio studio;
        auto w = studio.window();
        w->selectType(type);
        w->setFieldText(2, text3);
        child<QPushButton>(*w, QStringLiteral("gfxClockStart"))->click();
        // A running clock is stored as the moment it was started, so the table need not change
        // every second. Stopping turns the time since then into text and sets the moment to 0,
        // which means not running.
        QCOMPARE(w->storedItem(type).clockStartMs, studio.clock->localNow().toMSecsSinceEpoch());
        studio.clock->advance(qint64(seconds) * 1000);
        child<QPushButton>(*w, QStringLiteral("gfxClockStop"))->click();
        QTEST(w->storedItem(type).text3, "stopped");
        QCOMPARE(w->storedItem(type).clockStartMs, 0);
        child<QPushButton>(*w, QStringLiteral("gfxClockReset"))->click();
        QTEST(w->storedItem(type).text3, "reset");
        // The number stands for no clock command, so the text must stay as the reset left it.
        w->sportClock(7);
        QTEST(w->storedItem(type).text3, "reset");
    }

    void logosGoOnTheWholeFamily()
    {
        Studio studio;
        auto w = studio.window();
        // Fills two families of five, 1800 to 1804 and 1805 to 1809, to show that clearing one
        // leaves the other alone.
        for (int t = 1800; t < 1810; ++t)
            w->storedItem(t).homeLogo = w->storedItem(t).awayLogo = QStringLiteral("/logos/x.png");
        // On air is 1806, while the editor shows 1805: the logos belong to the family, so the
        // graphic on air must lose them although it is not the one shown.
        w->takeItem(1806);
        w->selectType(1805);
        QSignalSpy changed(w.get(), &GfxWindow::changed);
        child<QPushButton>(*w, QStringLiteral("gfxNoLogos"))->click();
        for (int t = 1805; t < 1810; ++t)
            QVERIFY(w->storedItem(t).homeLogo.isEmpty() && w->storedItem(t).awayLogo.isEmpty());
        QCOMPARE(w->storedItem(1800).homeLogo, QStringLiteral("/logos/x.png"));
        QVERIFY(w->onAirItem(8).homeLogo.isEmpty());
        // One press of the key announces two changes.
        QCOMPARE(changed.size(), 2);
        w->selectType(1205);
        w->setSportLogo(0, QStringLiteral("/logos/y.png")); // no sport shown: nothing to give it to
        QCOMPARE(w->storedItem(1805).homeLogo, QString());
    }

    void familyFollowsTheShownDesign()
    {
        Studio studio;
        auto w = studio.window();
        QCOMPARE(w->sportFamily(), 0);
        w->selectType(1815);
        // Families are five designs apart from 1800 on, so 1815 gives (1815 - 1800) / 5 = 3.
        QCOMPARE(w->sportFamily(), 3);
        QVERIFY(child<QPushButton>(*w, QStringLiteral("gfxFamily3"))->isChecked());
        QVERIFY(!child<QPushButton>(*w, QStringLiteral("gfxFamily0"))->isChecked());
        auto *sport = child<QListWidget>(*w, QStringLiteral("gfxList8"));
        int shown = 0;
        for (int r = 0; r < sport->count(); ++r)
            if (!sport->item(r)->isHidden()) {
                const int t = sport->item(r)->data(Qt::UserRole).toInt();
                QVERIFY(t >= 1815 && t <= 1819);
                ++shown;
            }
        QCOMPARE(shown, 5);
        // The choice of sport is kept in the database as well.
        QCOMPARE(studio.db.setting(QStringLiteral("gfx/sport")).toInt(), 3);
        // Choosing a family also shows its first design: family 1 starts at 1800 + 5.
        child<QPushButton>(*w, QStringLiteral("gfxFamily1"))->click();
        QCOMPARE(w->currentType(), 1805);
    }

    void previewLoopsOnTheSteadyClock()
    {
        // Starts away from zero, so a preview that read the clock itself and not the time since
        // setItem would give 2500 below.
        auto clock = std::make_shared<ManualClock>(500);
        GfxPreview preview;
        preview.setClock(clock);
        preview.setItem(GfxItem::defaults(1205));
        clock->advance(2000);
        QCOMPARE(preview.elapsedMs(), 2000.0);
        GfxItem edited = preview.item();
        edited.text1 = QStringLiteral("edit");
        preview.setItem(edited);
        QCOMPARE(preview.elapsedMs(), 2000.0); // the same type keeps its place
        // Another type starts its animation from the beginning.
        preview.setItem(GfxItem::defaults(1206));
        QCOMPARE(preview.elapsedMs(), 0.0);
        // The shape is 16:9: 100 * 9 / 16 is 56.25, given as 56.
        QCOMPARE(preview.heightForWidth(100), 56);
        QCOMPARE(preview.heightForWidth(0), 0);
        preview.resize(800, 300);
        // The height is the limit here: 300 * 16 / 9 is 533.33 wide, centred in 800, so the left
        // edge lies at about 133.
        QCOMPARE(preview.area(), QRectF(400 - 266.6666666666667, 0, 533.3333333333334, 300));
        QImage shot(preview.size(), QImage::Format_ARGB32_Premultiplied);
        preview.render(&shot);
        // Column 5 is left of that edge, so it shows the colour of the bars and nothing of the
        // graphic.
        QCOMPARE(QColor(shot.pixel(5, 150)), QColor(8, 9, 11)); // bars beside the 16:9 area
    }
};

QTEST_MAIN(TestGfxWindow)
#include "tst_gfxwindow.moc"
