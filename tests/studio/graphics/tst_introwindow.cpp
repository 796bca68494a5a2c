/*
 * Drives the real intro window, its gallery and its preview widget through their public methods
 * and named child widgets, then checks three views of the same state: the items in memory, the
 * visible widgets and the JSON kept in the database. Tests of the window build a Studio, which
 * pairs a fresh database with a window reading from it, so no state passes from one test to the
 * next. Signals that Qt sends for a user's action alone are emitted by hand after the widget is
 * set. Menus and the modal gallery block their caller, so a zero timer queued beforehand inspects
 * and closes them. The preview is stepped with tick() instead of waiting for real time.
 */
#include "studio/graphics/introwindow.h"

#include "studio/app/database.h"
#include "studio/graphics/introgallery.h"
#include "studio/graphics/intropreview.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// One window over its own database in a temporary folder. Members are destroyed in reverse order,
// so the window goes first, while the database it holds a pointer to is still alive, and the
// folder outlasts both.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<IntroWindow> window;

    // With keep false the stored list is ignored and the window meets an empty database, as on a
    // first start. With keep true the list is saved and marked as made, so even an empty list
    // stays empty instead of being filled with the two starting intros.
    explicit Studio(const QList<IntroItem> &stored = {}, bool keep = false)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        if (keep) {
            IntroItem::saveList(db, stored);
            db.setSetting("intro/made", true);
        }
        // Built last because the window loads its items while it is constructed; anything saved
        // after this point would not be in its list.
        window = std::make_unique<IntroWindow>(&db, nullptr);
    }
    // Finds a child by object name and type together; a wrong name or a wrong type both give null.
    // The object names set in the window are therefore part of what these tests depend on.
    template <class T>
    T *get(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QListWidget *list() const { return get<QListWidget>("introList"); }
    // Reads the list back from the database and not from the window, so a change that reached
    // memory but was not saved shows up. An absent or unparsable setting gives an empty array.
    QJsonArray stored() const { return QJsonDocument::fromJson(db.setting("intro/items").toByteArray()).array(); }
};

// Fields other than the name and style keep IntroItem's defaults.
IntroItem named(const QString &name, int style = 0)
{
    IntroItem item;
    item.name = name;
    item.style = style;
    return item;
}

QList<IntroItem> five()
{
    return {named("Opening"), named("Two"), named("Three"), named("Four"), named("Five")};
}

} // namespace

// QTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row.
class TestIntroWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstStart();
    void unchangedLengthKeepsItsMilliseconds();
    void emptyNameStoresIntro();
    void kindChosenByHand();
    void videoFileStyle();
    void removeKeyOnlyWithAFileChosen_data();
    void removeKeyOnlyWithAFileChosen();
    void duplicate();
    void deleteAroundTheOnAirRow();
    void onAirRow();
    void addIntroKeepsToTheStyles();
    void playAndStopAsked();
    void names();
    void contextMenu();
    void galleryOverAShortWindow();
    void gallery();
    void galleryLengths_data();
    void galleryLengths();
    void thumbnailTimes_data();
    void thumbnailTimes();
    void previewLoops_data();
    void previewLoops();
    void previewRestartsOnlyForTiming();
};

void TestIntroWindow::firstStart()
{
    Studio s;
    QCOMPARE(s.window->windowTitle(), QStringLiteral("Intro / Outro"));
    QCOMPARE(s.window->items().size(), 2);
    QCOMPARE(s.list()->count(), 2);
    QCOMPARE(s.list()->item(0)->text(), QStringLiteral("Opening\nIntro  \u00B7  Curtain"));
    QCOMPARE(s.list()->item(1)->text(), QStringLiteral("Closing\nOutro  \u00B7  Circle"));
    QCOMPARE(s.window->selected(), 0);
    QCOMPARE(s.get<QLineEdit>("introName")->text(), QStringLiteral("Opening"));
    QCOMPARE(s.get<QLineEdit>("introTitle")->text(), QStringLiteral("We are live"));
    // The flag is written together with the two starting intros, so a user who later deletes them
    // does not get them back at the next start.
    QVERIFY(s.db.setting("intro/made").toBool());
    QCOMPARE(s.stored().size(), 2);
    // The style box: 0-5, a separator, 7-12, a separator, 13-33, then the video.
    QComboBox *style = s.get<QComboBox>("introStyle");
    // 6 styles, a separator, 6 styles, a separator, 21 styles and the video make 36 entries. The
    // first separator sits at index 6, so index and style agree up to 12; from 13 on the index is
    // one ahead, and the style has to be read from the item data.
    QCOMPARE(style->count(), 36);
    QCOMPARE(style->itemData(6), QVariant());
    QCOMPARE(style->itemData(7).toInt(), 7);
    QCOMPARE(style->itemData(35).toInt(), 6);
    QCOMPARE(style->itemText(35), QStringLiteral("Video file"));
    // In a dialog, a default or auto-default button is pressed by Enter, so finishing a name with
    // Enter could set off an unrelated action.
    for (QPushButton *b : s.window->findChildren<QPushButton *>())
        QVERIFY(!b->isDefault() && !b->autoDefault());
}

// Selecting a row writes the editor back; the box's tenths must not round it.
void TestIntroWindow::unchangedLengthKeepsItsMilliseconds()
{
    IntroItem odd = named("Odd");
    // 6250 ms is 6.25 s, which a box with one decimal cannot show. Writing the box's value back
    // would store 6200 or 6300.
    odd.ms = 6250;
    Studio s({named("First"), odd}, true);
    s.list()->setCurrentRow(1);
    s.list()->setCurrentRow(0);
    s.list()->setCurrentRow(1);
    QCOMPARE(s.window->items()[1].ms, 6250);
    QCOMPARE(s.stored()[1].toObject().value("ms").toInt(), 6250);
    s.get<QLineEdit>("introTitle")->setText("x");
    // setText does not emit textEdited, which Qt keeps for typing, so the signal is sent by hand.
    // Editing another field must not write the rounded length back either.
    emit s.get<QLineEdit>("introTitle")->textEdited("x");
    QCOMPARE(s.window->items()[1].ms, 6250);
    // A real change of the box does count: 7.5 s becomes 7500 ms and survives the row changes
    // below.
    s.get<QDoubleSpinBox>("introLength")->setValue(7.5);
    QCOMPARE(s.window->items()[1].ms, 7500);
    s.list()->setCurrentRow(0);
    s.list()->setCurrentRow(1);
    QCOMPARE(s.window->items()[1].ms, 7500);
}

void TestIntroWindow::emptyNameStoresIntro()
{
    Studio s;
    QLineEdit *name = s.get<QLineEdit>("introName");
    name->clear();
    emit name->textEdited(QString());
    QCOMPARE(s.window->items()[0].name, QStringLiteral("Intro"));
    QVERIFY(s.list()->item(0)->text().startsWith("Intro\n"));
    // The stored name falls back to "Intro" at once, but the box stays empty so that the user can
    // go on typing. The fallback appears in it when the row is selected again.
    QVERIFY(name->text().isEmpty());
    s.list()->setCurrentRow(1);
    s.list()->setCurrentRow(0);
    QCOMPARE(name->text(), QStringLiteral("Intro"));
}

void TestIntroWindow::kindChosenByHand()
{
    Studio s;
    QComboBox *kind = s.get<QComboBox>("introKind");
    QCheckBox *hold = s.get<QCheckBox>("introHold");
    QComboBox *after = s.get<QComboBox>("introAfter");
    kind->setCurrentIndex(1);
    // activated is sent for a user's choice and not by setCurrentIndex. The window uses that
    // difference: a choice by hand resets hold and the after action to suit the kind, while
    // loading a row does not.
    emit kind->activated(1);
    QVERIFY(hold->isChecked());
    QCOMPARE(after->currentIndex(), 0);
    QCOMPARE(s.window->items()[0].kind, IntroItem::Kind::Outro);
    QVERIFY(s.window->items()[0].hold);
    QCOMPARE(s.window->items()[0].after, 0);
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    QVERIFY(!hold->isChecked());
    QCOMPARE(after->currentText(), QStringLiteral("Fade to Preview"));
    // Set by code (selecting a row) the box leaves the stored values alone.
    IntroItem odd = named("Odd outro");
    odd.kind = IntroItem::Kind::Outro;
    odd.hold = false;
    // Hold off and action 3 are both unlike what choosing Outro by hand sets (hold on, action 0),
    // so a reset during loading would be noticed.
    odd.after = 3;
    Studio t({named("a"), odd}, true);
    t.list()->setCurrentRow(1);
    QVERIFY(!t.get<QCheckBox>("introHold")->isChecked());
    QCOMPARE(t.window->items()[1].after, 3);
}

void TestIntroWindow::videoFileStyle()
{
    Studio s;
    QComboBox *style = s.get<QComboBox>("introStyle");
    // Looked up by data because the video, style 6, is the last entry; index 6 is a separator.
    style->setCurrentIndex(style->findData(6));
    QCOMPARE(s.window->items()[0].style, 6);
    QVERIFY(!s.get<QLineEdit>("introTitle")->isEnabled());
    QVERIFY(!s.get<QLineEdit>("introSubtitle")->isEnabled());
    QVERIFY(!s.get<QLineEdit>("introLogo")->isEnabled());
    QVERIFY(!s.get<QLineEdit>("introImage")->isEnabled());
    QVERIFY(s.get<QLineEdit>("introMedia")->isEnabled());
    QVERIFY(!s.get<QDoubleSpinBox>("introLength")->isEnabled());
    QCOMPARE(s.get<QDoubleSpinBox>("introLength")->toolTip(),
             QStringLiteral("A video intro lasts as long as its video"));
    QCOMPARE(s.get<QLabel>("introMediaCaption")->text(), QStringLiteral("Video"));
    for (QToolButton *b : s.window->findChildren<QToolButton *>())
        if (b->text() == "Accent")
            QVERIFY(!b->isEnabled());
    // Going back to a drawn style must undo the whole video state: the fields, the caption and the
    // tip.
    style->setCurrentIndex(style->findData(2));
    QVERIFY(s.get<QLineEdit>("introTitle")->isEnabled());
    QCOMPARE(s.get<QLabel>("introMediaCaption")->text(), QStringLiteral("Music"));
    QVERIFY(s.get<QDoubleSpinBox>("introLength")->toolTip().isEmpty());
}

void TestIntroWindow::removeKeyOnlyWithAFileChosen_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("logo") << "introLogo";
    QTest::newRow("picture behind") << "introImage";
    QTest::newRow("music") << "introMedia";
}

// A path row's "×" is greyed while the row holds no file, its tip saying
// why; with a file chosen it clears it, and is greyed again.
void TestIntroWindow::removeKeyOnlyWithAFileChosen()
{
    QFETCH(QString, field);
    IntroItem withFiles = named("Opening");
    IntroItem without = named("Plain");
    // The same path goes into all three fields, so one expected text serves every data row.
    withFiles.logo = withFiles.image = withFiles.media = QStringLiteral("/films/opening.png");
    // The intro without files comes first and is the one selected at the start, so the greyed
    // state is checked before the enabled one.
    Studio s({without, withFiles}, true);
    s.window->show();
    QLineEdit *edit = s.get<QLineEdit>(field.toLatin1().constData());
    QToolButton *remove = nullptr;
    // Each path row has a button with this same text, so the search is limited to the parent of
    // the field under test.
    for (QToolButton *b : edit->parentWidget()->findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("\u00D7"))
            remove = b;
    QVERIFY(remove);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Nothing to remove: no file is chosen"));

    s.list()->setCurrentRow(1);
    QCOMPARE(edit->text(), QStringLiteral("/films/opening.png"));
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("Remove"));
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(edit->text().isEmpty());
    const QJsonObject stored = s.stored().at(1).toObject();
    // The widget name and the JSON key differ; for example, "introImage" is stored under "image".
    const QString key = field == "introLogo" ? "logo" : field == "introImage" ? "image" : "media";
    QVERIFY2(stored.value(key).toString().isEmpty(), qPrintable(QJsonDocument(stored).toJson()));
    QVERIFY(!remove->isEnabled());
}

void TestIntroWindow::duplicate()
{
    Studio s(five(), true);
    QSignalSpy changed(s.window.get(), &IntroWindow::changed);
    // Copies the selected row, here 0. The copy goes to the end, index 5, and becomes the
    // selection, so the existing rows keep their indices.
    s.window->duplicateIntro();
    QCOMPARE(s.window->items().size(), 6);
    QCOMPARE(s.window->items()[5].name, QStringLiteral("Opening (copy)"));
    QCOMPARE(s.window->items()[1].name, QStringLiteral("Two")); // nothing moved
    QCOMPARE(s.window->selected(), 5);
    QCOMPARE(s.list()->currentRow(), 5);
    // At least one signal is asked for, leaving the window free to send more while it adds and
    // selects the row.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(s.stored().size(), 6);
}

void TestIntroWindow::deleteAroundTheOnAirRow()
{
    Studio s(five(), true);
    // The playing index is a position in the list, so deleting a row above it must lower it.
    // "Three" plays at 2; once row 0 is gone it plays at 1.
    s.window->setPlayingIndex(2);
    s.window->deleteIntro(2); // on air: refused
    QCOMPARE(s.window->items().size(), 5);
    s.window->deleteIntro(0); // above it: the highlight follows its intro
    QCOMPARE(s.window->items().size(), 4);
    QCOMPARE(s.window->playingIndex(), 1);
    QCOMPARE(s.list()->item(1)->background().color(), QColor(150, 30, 30));
    QCOMPARE(s.window->items()[1].name, QStringLiteral("Three"));
    s.window->deleteIntro(3); // the last: the new last is selected
    QCOMPARE(s.window->selected(), 2);
    // Index 7 is beyond the three rows left, and the call changes nothing.
    s.window->deleteIntro(7);
    QCOMPARE(s.window->items().size(), 3);
    Studio one({named("Only")}, true);
    one.window->deleteIntro(0);
    QVERIFY(one.window->items().isEmpty());
    // With no intro left the selection is -1, and the editor and Play are disabled since there is
    // no item for them to act on.
    QCOMPARE(one.window->selected(), -1);
    QVERIFY(!one.get<QLineEdit>("introName")->isEnabled());
    QVERIFY(!one.get<QPushButton>("introPlay")->isEnabled());
    QCOMPARE(one.stored().size(), 0);
}

void TestIntroWindow::onAirRow()
{
    Studio s;
    QPushButton *stop = s.get<QPushButton>("introStop");
    QLabel *status = s.get<QLabel>("introStatus");
    QVERIFY(!stop->isEnabled());
    s.window->setPlayingIndex(1);
    QVERIFY(stop->isEnabled());
    QVERIFY(stop->styleSheet().contains("#1f8a4c"));
    QCOMPARE(status->text(), QStringLiteral("ON AIR  Closing"));
    QCOMPARE(status->styleSheet(), QStringLiteral("color: #ff6b6b; font-weight: bold;"));
    QCOMPARE(s.list()->item(1)->foreground().color(), QColor(Qt::white));
    // Something is still on air, so the status keeps its on-air colour, but with no row to name it
    // shows the usual hint.
    s.window->setPlayingIndex(9); // a card that is not in the list
    QCOMPARE(status->text(), QStringLiteral("Double-click an intro, or press Play on air."));
    QCOMPARE(status->styleSheet(), QStringLiteral("color: #ff6b6b; font-weight: bold;"));
    s.window->setPlayingIndex(-1);
    QVERIFY(!stop->isEnabled());
    QVERIFY(stop->styleSheet().isEmpty());
    QCOMPARE(status->styleSheet(), QStringLiteral("color: #9aa0a6;"));
    // A default brush, not a dark colour, shows that the highlight was taken off and the list's
    // own background is back.
    QCOMPARE(s.list()->item(1)->background(), QBrush());
}

void TestIntroWindow::addIntroKeepsToTheStyles()
{
    Studio s;
    // Style 40 is clamped to the last one, 33, yet the name is the plain "Intro" and not that
    // style's "Breaking news".
    s.window->addIntro(40, QStringLiteral("Big show"));
    const IntroItem &added = s.window->items().last();
    QCOMPARE(added.style, 33);
    QCOMPARE(added.name, QStringLiteral("Intro"));
    QCOMPARE(added.title, QStringLiteral("Big show"));
    QCOMPARE(added.subtitle, QStringLiteral("Subtitle"));
    s.window->addIntro(25, QStringLiteral("Count"));
    QCOMPARE(s.window->items().last().name, QStringLiteral("Film countdown 3-2-1"));
    // Two starting intros and two added ones make four, and the newest, index 3, is selected.
    QCOMPARE(s.window->selected(), 3);
}

void TestIntroWindow::playAndStopAsked()
{
    Studio s;
    QSignalSpy play(s.window.get(), &IntroWindow::playRequested);
    QSignalSpy stop(s.window.get(), &IntroWindow::stopRequested);
    s.list()->setCurrentRow(1);
    s.get<QPushButton>("introPlay")->click();
    QCOMPARE(play.count(), 1);
    QCOMPARE(play.first().first().toInt(), 1);
    // The window just asks. Its on-air state changes when its owner answers through
    // setPlayingIndex, so a refused request leaves no false highlight.
    QCOMPARE(s.window->playingIndex(), -1); // asking changes nothing here
    // Stop is disabled while nothing plays, and click() on a disabled button does nothing, so a
    // row has to be on air first.
    s.window->setPlayingIndex(1);
    s.get<QPushButton>("introStop")->click();
    QCOMPARE(stop.count(), 1);
}

void TestIntroWindow::names()
{
    QCOMPARE(IntroWindow::animationName(6), QStringLiteral("Video file"));
    QCOMPARE(IntroWindow::animationName(33), QStringLiteral("Breaking news"));
    QVERIFY(IntroWindow::animationName(34).isEmpty());
    QVERIFY(IntroWindow::animationName(-1).isEmpty());
    // Values on either side of the known actions, and 0 itself, give the same text.
    for (int action : {0, 6, -3})
        QCOMPARE(IntroWindow::afterText(action), QStringLiteral("Stay on the same scene"));
    QCOMPARE(IntroWindow::afterText(5), QStringLiteral("Stinger 2 to Preview"));
}

namespace {

// The entries of the menu the list pops up at a point, each as its text and
// a "-" when disabled, answered as soon as it shows.
QStringList menuAt(const Studio &s)
{
    QStringList entries;
    // Queued before the signal is emitted because the emit does not return while the menu is open;
    // the timer then fires inside the menu's own event loop.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                entries << a->text() + (a->isEnabled() ? "" : "-");
        // Closing the menu ends its event loop, which lets the emit below return with the entries
        // filled in.
        menu->close();
    });
    emit s.list()->customContextMenuRequested(QPoint(5, 5));
    return entries;
}

} // namespace

void TestIntroWindow::contextMenu()
{
    Studio s;
    s.window->show();
    QCOMPARE(menuAt(s), (QStringList{"Play on air", "Duplicate", "Delete", "New"}));
    s.window->setPlayingIndex(0);
    // Stop appears while an intro is on air, and Delete is greyed for the playing row, matching
    // deleteIntro's refusal.
    QCOMPARE(menuAt(s), (QStringList{"Play on air", "Stop", "Duplicate", "Delete-", "New"}));
    Studio empty({}, true);
    empty.window->show();
    // With no row under the point, the entries that need an intro are left out.
    QCOMPARE(menuAt(empty), QStringList{"New"});
}

void TestIntroWindow::galleryOverAShortWindow()
{
    Studio s;
    s.window->resize(1120, 300);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    // Starting values that cannot match: if the timer finds no gallery, the size stays invalid and
    // the comparison after openGallery fails.
    QPoint at(-1, -1);
    QSize size;
    QTimer::singleShot(0, [&] {
        auto *g = s.window->findChild<IntroGallery *>();
        if (!g)
            return;
        at = s.window->mapFromGlobal(g->frameGeometry().topLeft());
        size = g->size();
        // openGallery blocks until the dialog is finished, so the timer has to reject it for the
        // test to go on.
        g->reject();
    });
    s.window->openGallery();
    // The height is that of the window less 60, at most 640: a window 300 high gives 240. The
    // window's actual height is used in case it did not take the size asked for.
    QCOMPARE(size, QSize(1040, std::min(s.window->height() - 60, 640)));
    // Centred across, and at y 10 over the button (within the platform's frame margin).
    const QPoint expected((s.window->width() - 1040) / 2, 10);
    QVERIFY2((at - expected).manhattanLength() <= 4, qPrintable(QStringLiteral("%1 %2").arg(at.x()).arg(at.y())));
    QCOMPARE(s.window->items()[0].style, 0); // rejected: nothing chosen
}

void TestIntroWindow::gallery()
{
    Studio s;
    s.list()->setCurrentRow(1); // the Circle outro
    // Unlike openGallery, showGallery returns while the gallery is open, so it can be examined
    // directly. The QPointer turns null if the dialog is deleted.
    QPointer<IntroGallery> shown = s.window->showGallery();
    QListWidget *list = shown->list();
    // The 34 styles, 0 to 33, without the video.
    QCOMPARE(list->count(), 33);
    for (int i = 0; i < list->count(); ++i) {
        QVERIFY(list->item(i)->text() != QStringLiteral("Video file"));
        QVERIFY(!list->item(i)->icon().isNull()); // every entry has a picture at once
    }
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toInt(), 2);
    QCOMPARE(shown->chosenStyle(), -1);
    QCOMPARE(shown->size(), QSize(1040, 640));
    // Rows 0 to 5 match their styles; from row 6 on the style is one higher, as style 6 has no
    // row. Taking the row number as the style would give 10 here.
    emit list->itemClicked(list->item(10)); // style 11: past the missing video
    QCOMPARE(shown->chosenStyle(), 11);
    QCOMPARE(shown->result(), int(QDialog::Accepted));

    IntroItem video = named("Film", 6);
    IntroGallery forVideo(video);
    // The video style has no row, so nothing is marked as current.
    QVERIFY(!forVideo.list()->currentItem());
    forVideo.reject();
    QCOMPARE(forVideo.chosenStyle(), -1);
}

void TestIntroWindow::galleryLengths_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("length");
    // The item's own length is kept within bounds for the thumbnails: 120000 ms comes down to
    // 4000, and 2000 ms goes up to 2050.
    QTest::newRow("long cut to 4 s") << 120000 << 4000;
    QTest::newRow("short raised to the shortest") << 2000 << 2050;
}

void TestIntroWindow::galleryLengths()
{
    QFETCH(int, ms);
    QFETCH(int, length);
    IntroItem item = named("x", 3);
    item.ms = ms;
    item.hold = true;
    item.media = QStringLiteral("/music.mp3");
    IntroGallery g(item);
    QCOMPARE(g.plays().size(), 33);
    // Thumbnails show the item's settings in every style, but without its hold, which would stop
    // the loop, and without its music.
    for (const IntroPlay &play : g.plays()) {
        QCOMPARE(play.length, length);
        QVERIFY(!play.hold);
        QVERIFY(play.media.isEmpty());
    }
}

void TestIntroWindow::thumbnailTimes_data()
{
    QTest::addColumn<double>("loop");
    QTest::addColumn<double>("t");
    QTest::newRow("slowed start") << 900.0 << 500.0;
    QTest::newRow("half speed") << 1820.0 << 1000.0;
    // In the 500 ms of loop since the row above, the card's time goes from 1000 to 3250, so the
    // still middle of the play is passed over quickly.
    QTest::newRow("closing") << 2320.0 << 3250.0;
    QTest::newRow("resting") << 4000.0 << 4000.0;
}

void TestIntroWindow::thumbnailTimes()
{
    QFETCH(double, loop);
    // Turns a time in the thumbnail's loop into a time in a 4000 ms play. QTEST compares the
    // result with the data column named "t".
    QTEST(IntroGallery::thumbnailTime(loop, 4000), "t");
}

void TestIntroWindow::previewLoops_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("hold");
    // Positions move in steps of 33 ms. The hold of style 2 is met at 69 x 33 = 2277, and the
    // video, 3000 ms long, stops at the first step past its end, 91 x 33 = 3003.
    QTest::addColumn<double>("firstWait"); // where the clock first stands still
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("waits"); // ticks standing still before it loops
    // 2600 ms of rest after the end; a hold waits 1600 ms of it at its point.
    QTest::newRow("leaves by itself") << 0 << false << 3000.0 << 3000.0 << 78;
    // The two waits are counted together: 49 ticks at the hold point (1600 / 33, rounded up) and
    // 29 after the end.
    QTest::newRow("holds before its closing") << 2 << true << 2277.0 << 3000.0 << 49 + 29;
    QTest::newRow("video holds at its end") << 6 << true << 3003.0 << 3300.0 << 49 + 29;
}

// Driven tick by tick: the card plays, waits at its hold point when it holds,
// rests after its end and starts again.
void TestIntroWindow::previewLoops()
{
    QFETCH(int, style);
    QFETCH(bool, hold);
    QFETCH(double, firstWait);
    QFETCH(double, end);
    QFETCH(int, waits);
    IntroPreview preview;
    preview.tick();
    QCOMPARE(preview.position(), 0.0); // nothing before an item
    IntroItem item = named("x", style);
    item.ms = 3000;
    item.hold = hold;
    preview.showItem(item);
    double last = 0, stood = -1, furthest = 0;
    int still = 0;
    // The limit ends the test if the card does not loop; a full round here takes about 170 ticks.
    for (int i = 0; i < 400; ++i) {
        preview.tick();
        // A position lower than the last one means that the card has started again, so the round
        // is complete.
        if (preview.position() < last)
            break;
        if (preview.position() == last) {
            ++still;
            // Keeps the first standstill alone; a card that holds stands still a second time after
            // its end.
            if (stood < 0)
                stood = last;
        }
        last = furthest = preview.position();
    }
    QCOMPARE(preview.position(), 0.0);
    QCOMPARE(stood, firstWait);
    QCOMPARE(furthest, end);
    QCOMPARE(still, waits);
}

void TestIntroWindow::previewRestartsOnlyForTiming()
{
    IntroPreview preview;
    preview.resize(960, 300);
    IntroItem item = named("x", 1);
    preview.showItem(item);
    for (int i = 0; i < 10; ++i)
        preview.tick();
    // Ten ticks of 33 ms.
    QCOMPARE(preview.position(), 330.0);
    item.title = QStringLiteral("New words");
    preview.showItem(item);
    // New words reach the running play without moving its clock, so the preview does not jump back
    // at each letter typed. A new length makes the old position meaningless and starts it over.
    QCOMPARE(preview.position(), 330.0);
    QCOMPARE(preview.play().title, QStringLiteral("New words"));
    item.ms = 9000;
    preview.showItem(item);
    QCOMPARE(preview.position(), 0.0);
    QCOMPARE(preview.play().length, 9000);
    // Much wider than 16:9: full height, dark bars at the sides.
    const QImage shot = preview.grab().toImage();
    // At 300 high a 16:9 picture is about 533 wide, leaving bars of about 213 on each side of the
    // 960. So x 10 lies in a bar and x 480 in the middle of the picture.
    QCOMPARE(shot.pixelColor(10, 150), QColor(13, 15, 18));
    QVERIFY(shot.pixelColor(480, 150) != QColor(13, 15, 18));
}

QTEST_MAIN(TestIntroWindow)
#include "tst_introwindow.moc"
