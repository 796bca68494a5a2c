// The drawn keyboard and the settings dialog's Shortcuts page.
#include "studio/ui/workspace/keyboardmap.h"
#include "studio/ui/workspace/settingsdialog.h"

#include <QAbstractButton>
#include <QKeySequenceEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Several caps can share one key code, such as the two Ctrl keys, and nth picks among them from
// zero. The counter falls only on a match, since && skips the second test otherwise. With nth 1
// the first Ctrl sees 1 and lowers it to 0, and the second Ctrl is returned.
const KeyboardMap::Key *findKey(const KeyboardMap &map, int key, int nth = 0)
{
    for (const KeyboardMap::Key &k : map.keys())
        if (k.key == key && nth-- == 0)
            return &k;
    return nullptr;
}

// Presses the middle of the cap through a real mouse event, so the map's own hit test and signal
// are exercised. A failed QVERIFY here leaves only this helper; the calling test goes on and is
// still marked as failed.
void clickKey(KeyboardMap *map, int key)
{
    const KeyboardMap::Key *k = findKey(*map, key);
    QVERIFY(k);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->keyRect(*k).center().toPoint());
}

// A point of the cap below its texts.
QColor capColor(KeyboardMap &map, int key, int nth = 0)
{
    // grab() paints the widget into a picture even if it was never shown, so the colour tests need
    // no window on screen.
    const QImage picture = map.grab().toImage();
    const QRectF r = map.keyRect(*findKey(map, key, nth));
    return picture.pixelColor(QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.93).toPoint());
}

QAbstractButton *buttonWithText(QWidget *within, const QString &text)
{
    for (QAbstractButton *b : within->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Finds a function's row by the id kept in column 1 under Qt::UserRole, as shown names may be
// translated or repeated. Rows of keys kept by the program carry an empty id and so never match a
// function.
int rowOf(QTableWidget *table, const QString &id)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1) && table->item(r, 1)->data(Qt::UserRole).toString() == id)
            return r;
    return -1;
}

// PortableText gives the same spelling on each platform and in each language, which the expected
// strings rely on.
QString boxText(SettingsDialog &d, const QString &id)
{
    return d.keyBox(id)->keySequence().toString(QKeySequence::PortableText);
}

// A dialog that is really on screen at the Shortcuts page. The page is chosen and the size set
// before show(), and the wait lets the layout settle, so that keyRect() and the mouse clicks refer
// to the final positions.
struct ShownDialog
{
    SettingsDialog dialog;
    explicit ShownDialog(const BroadcastSettings &s = {})
        : dialog(s, {}, false)
    {
        dialog.setPage(SettingsDialog::Shortcuts);
        dialog.resize(1200, 800);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
};

} // namespace

// The first tests use a bare KeyboardMap: geometry, presses, colours and texts. The later ones use
// the whole dialog, where the map, the modifier buttons, the table of functions and the key boxes
// must stay in step, and where saving checks for a key given twice.
class TestSettingsDialogKeys : public QObject
{
    Q_OBJECT
private slots:
    void mapGeometry();
    void mapCentresAndTopAligns_data();
    void mapCentresAndTopAligns();
    void mapPresses();
    void mapColours_data();
    void mapColours();
    void mapTipsAndCapLines();
    void reservedKeys();
    void clickOnTheMap_data();
    void clickOnTheMap();
    void modifierButtonsFollowTheMap();
    void saveRefusesAKeyGivenTwice_data();
    void saveRefusesAKeyGivenTwice();
    void readBackStoresOnlyChanges();
};

void TestSettingsDialogKeys::mapGeometry()
{
    KeyboardMap map;
    QCOMPARE(map.keys().size(), 84);
    QCOMPARE(map.sizeHint(), QSize(923, 318));
    QCOMPARE(map.minimumSizeHint(), QSize(701, 241));
    // Key rectangles are in units of one key, not pixels. F1 to F4 fill 2.0 to 6.0, and a gap of
    // 0.5 puts F5 at 6.5; four more keys and the same gap put F9 at 11.0.
    QCOMPARE(findKey(map, Qt::Key_F1)->rect.x(), 2.0);
    QCOMPARE(findKey(map, Qt::Key_F5)->rect.x(), 6.5);
    QCOMPARE(findKey(map, Qt::Key_F9)->rect.x(), 11.0);
    QCOMPARE(findKey(map, Qt::Key_Up)->rect.x(), 16.45);
    // Page Up and the right arrow end at the same 18.45, which makes the right edge of the
    // keyboard straight.
    QCOMPARE(findKey(map, Qt::Key_PageUp)->rect.right(), 18.45);
    QCOMPARE(findKey(map, Qt::Key_Right)->rect.right(), 18.45);
    QCOMPARE(findKey(map, Qt::Key_Space)->rect.width(), 6.25);
    // Both Meta caps share one code; index 1 is the second of them.
    QCOMPARE(findKey(map, Qt::Key_Meta, 1)->label, QStringLiteral("Win"));
}

void TestSettingsDialogKeys::mapCentresAndTopAligns_data()
{
    QTest::addColumn<QSize>("size");
    // 1000 by 250 is wider in shape than the size hint of 923 by 318, and 700 by 900 is taller.
    // Spare room thus appears at the sides in one case and below in the other.
    QTest::newRow("wide") << QSize(1000, 250);
    QTest::newRow("tall") << QSize(700, 900);
}

void TestSettingsDialogKeys::mapCentresAndTopAligns()
{
    QFETCH(QSize, size);
    KeyboardMap map;
    map.resize(size);
    const QRectF esc = map.keyRect(*findKey(map, Qt::Key_Escape));
    const QRectF right = map.keyRect(*findKey(map, Qt::Key_Right));
    // A cap is drawn 2 pixels inside its cell, so 2 is added back on both sides before the margins
    // are compared.
    const double leftMargin = esc.left() - 2;
    const double rightMargin = size.width() - (right.right() + 2);
    QVERIFY(qAbs(leftMargin - rightMargin) < 0.01);
    // Only the cap's own inset remains at the top, so spare height stays below the keyboard.
    QCOMPARE(esc.top(), 2.0);
    QCOMPARE(map.keyAt(esc.center()), int(Qt::Key_Escape));
    // The bottom left corner lies outside the caps, and 0 means no key.
    QCOMPARE(map.keyAt(QPointF(1, size.height() - 1)), 0);
}

void TestSettingsDialogKeys::mapPresses()
{
    KeyboardMap map;
    map.resize(923, 318);
    QSignalSpy clicked(&map, &KeyboardMap::keyClicked);
    clickKey(&map, Qt::Key_J);
    QCOMPARE(map.selectedKey(), int(Qt::Key_J));
    // Meta is neither selectable nor a modifier here: the click changes nothing in the map, yet it
    // is still signalled, as the count below shows.
    clickKey(&map, Qt::Key_Meta);
    QCOMPARE(map.selectedKey(), int(Qt::Key_J));
    QCOMPARE(map.modifiers(), 0);
    // A modifier key switches on and off with each click and leaves the selected key alone.
    clickKey(&map, Qt::Key_Control);
    QCOMPARE(map.modifiers(), int(Qt::ControlModifier));
    QCOMPARE(map.selectedKey(), int(Qt::Key_J));
    // Both Ctrl keys are amber.
    QCOMPARE(capColor(map, Qt::Key_Control, 0), QColor(242, 183, 5));
    QCOMPARE(capColor(map, Qt::Key_Control, 1), QColor(242, 183, 5));
    clickKey(&map, Qt::Key_Control);
    QCOMPARE(map.modifiers(), 0);
    // The four clicks are J, Meta, Ctrl and Ctrl again, one signal for each.
    QCOMPARE(clicked.size(), 4);
    QCOMPARE(clicked[1][0].toInt(), int(Qt::Key_Meta));
    QCOMPARE(clicked[2][0].toInt(), int(Qt::Key_Control));
}

void TestSettingsDialogKeys::mapColours_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QColor>("colour");
    const QColor freeKey(36, 39, 44);
    QTest::newRow("given") << 0 << int(Qt::Key_J) << QColor(31, 138, 76);
    QTest::newRow("kept") << 0 << int(Qt::Key_1) << QColor(43, 90, 138);
    QTest::newRow("free") << 0 << int(Qt::Key_H) << freeKey;
    // An entry colours its cap only when the map's modifiers equal the entry's exactly. Ctrl alone
    // is a part of Ctrl+Shift and does not count.
    QTest::newRow("Ctrl+Shift+K not under Ctrl") << int(Qt::ControlModifier) << int(Qt::Key_K) << freeKey;
    QTest::newRow("Ctrl+Shift+K under Ctrl+Shift")
        << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_K) << QColor(31, 138, 76);
    QTest::newRow("Ctrl+1 kept") << int(Qt::ControlModifier) << int(Qt::Key_1) << QColor(43, 90, 138);
}

void TestSettingsDialogKeys::mapColours()
{
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(QColor, colour);
    KeyboardMap map;
    map.resize(923, 318);
    QList<KeyMapEntry> entries = reservedStudioKeys();
    entries.append({Qt::Key_J, QStringLiteral("Fade"), false});
    // A combination is one integer holding the modifier bits and the key code, the form Qt uses
    // for key combinations. The last field tells whether the program keeps the key for itself.
    entries.append({int(Qt::ControlModifier | Qt::ShiftModifier) | Qt::Key_K, QStringLiteral("Breaking news"), false});
    map.setEntries(entries);
    map.setModifiers(modifiers);
    QCOMPARE(capColor(map, key), colour);
}

void TestSettingsDialogKeys::mapTipsAndCapLines()
{
    KeyboardMap map;
    map.setEntries(
        {{Qt::Key_K, QStringLiteral("Ticker on air / off"), false},
         {int(Qt::ControlModifier | Qt::ShiftModifier) | Qt::Key_K, QStringLiteral("Breaking news"), false}});
    // The tip covers every combination on the key, whatever modifiers are switched on, with one
    // line for each. The colour, in contrast, follows the current modifiers.
    QCOMPARE(map.keyTip(Qt::Key_K), QStringLiteral("K: Ticker on air / off\nCtrl+Shift+K: Breaking news"));
    QCOMPARE(map.keyTip(Qt::Key_J), QString());

    const QFontMetrics m(map.font());
    QCOMPARE(KeyboardMap::capLines(QStringLiteral("Fade"), m, 200), QStringList{"Fade"});
    const int story = m.horizontalAdvance(QStringLiteral("Next story")) + 2;
    QCOMPARE(KeyboardMap::capLines(QStringLiteral("Next story of it"), m, story),
             (QStringList{"Next story", m.elidedText("of it", Qt::ElideRight, story)}));
    // A word that does not fit line 1 takes every later word along, short or not.
    const int width = m.horizontalAdvance(QStringLiteral("Chosen on")) + 2;
    const QStringList lines = KeyboardMap::capLines(QStringLiteral("Chosen GFXGFXGFX on"), m, width);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Chosen"));
    QCOMPARE(lines[1], m.elidedText(QStringLiteral("GFXGFXGFX on"), Qt::ElideRight, width));
}

void TestSettingsDialogKeys::reservedKeys()
{
    const QList<KeyMapEntry> kept = reservedStudioKeys();
    // Nine scenes with two combinations each make 18, and F1 is the last. Scene n has its Preview
    // key at index 2(n-1) and its on air key one further, so scene 9 on air is at 17.
    QCOMPARE(kept.size(), 19);
    QCOMPARE(kept[0].combination, int(Qt::Key_1));
    QCOMPARE(kept[0].text, QStringLiteral("Scene 1 into Preview"));
    QCOMPARE(kept[1].combination, int(Qt::ControlModifier) | Qt::Key_1);
    QCOMPARE(kept[1].text, QStringLiteral("Scene 1 on air"));
    QCOMPARE(kept[17].text, QStringLiteral("Scene 9 on air"));
    QCOMPARE(kept[18].combination, int(Qt::Key_F1));
    for (const KeyMapEntry &e : kept)
        QVERIFY(e.kept);
}

// A click on the map depends on two things: who owns the combination, and whether the current row
// is a function or a key kept by the program. In the "current" column the word "kept" is not an id
// but stands for the last row of the table.
void TestSettingsDialogKeys::clickOnTheMap_data()
{
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("currentAfter"); // the current row's id after the click
    QTest::addColumn<QString>("keyAfter");     // that row's key after the click
    QTest::newRow("kept 1") << "No modifier"
                            << "cut" << int(Qt::Key_1) << "1 is kept by the program: Scene 1 into Preview."
                            << "cut"
                            << "Space";
    QTest::newRow("kept Ctrl+1") << "Ctrl"
                                 << "cut" << int(Qt::Key_1) << "Ctrl+1 is kept by the program: Scene 1 on air."
                                 << "cut"
                                 << "Space";
    // The key of another function is not taken away. The current row and its key stay as they
    // were, and the hint names the owner.
    QTest::newRow("taken K") << "No modifier"
                             << "cut" << int(Qt::Key_K)
                             << "K already does \"Ticker on air / off\". Clear it there first, or choose another key."
                             << "cut"
                             << "Space";
    // A free key goes to the current function at once and replaces its old key.
    QTest::newRow("free J to Fade") << "No modifier"
                                    << "fade" << int(Qt::Key_J) << "J now does \"Fade\"."
                                    << "fade"
                                    << "J";
    QTest::newRow("own key") << "No modifier"
                             << "fade" << int(Qt::Key_F) << "F: Fade"
                             << "fade"
                             << "F";
    // A kept row has no function to give the key to, so only the hint changes. The row's id is
    // empty, and the last column is then not compared.
    QTest::newRow("free J on a kept row")
        << "No modifier"
        << "kept" << int(Qt::Key_J) << "J is free. Choose a function in the list, then click the key."
        << ""
        << "";
    // The same kind of taken key that is refused on a function's row leads to its owner here, as
    // there is nothing to assign.
    QTest::newRow("F on a kept row selects Fade") << "No modifier"
                                                  << "kept" << int(Qt::Key_F) << "F: Fade"
                                                  << "fade"
                                                  << "F";
}

void TestSettingsDialogKeys::clickOnTheMap()
{
    QFETCH(QString, modifier);
    QFETCH(QString, current);
    QFETCH(int, key);
    QFETCH(QString, hint);
    QFETCH(QString, currentAfter);
    QFETCH(QString, keyAfter);
    ShownDialog shown;
    SettingsDialog &d = shown.dialog;
    QTableWidget *table = d.shortcutTable();
    const int keptRow = table->rowCount() - 1;
    // The row is selected before the modifier button is pressed, because selecting a row sets the
    // map's modifiers to those of its key. In the other order the button's choice would be lost.
    table->setCurrentCell(current == QLatin1String("kept") ? keptRow : rowOf(table, current), 1);
    buttonWithText(&d, modifier)->click();
    clickKey(d.keyboardMap(), key);
    QCOMPARE(d.keyHint(), hint);
    // The current row is read again after the click, since the click can move it.
    const QTableWidgetItem *function = table->item(table->currentRow(), 1);
    const QString id = function->data(Qt::UserRole).toString();
    QCOMPARE(id, currentAfter);
    if (!id.isEmpty())
        QCOMPARE(boxText(d, id), keyAfter);
    // No case may take K away from the ticker, whichever row was current.
    QCOMPARE(boxText(d, QStringLiteral("tickerOnAir")), QStringLiteral("K"));
}

void TestSettingsDialogKeys::modifierButtonsFollowTheMap()
{
    ShownDialog shown;
    SettingsDialog &d = shown.dialog;
    clickKey(d.keyboardMap(), Qt::Key_Control);
    QVERIFY(buttonWithText(&d, QStringLiteral("Ctrl"))->isChecked());
    clickKey(d.keyboardMap(), Qt::Key_Alt); // Ctrl+Alt has no button
    QCOMPARE(d.keyboardMap()->modifiers(), int(Qt::ControlModifier | Qt::AltModifier));
    // The map holds Ctrl and Alt while the button for Ctrl stays checked, so the buttons cannot be
    // used to read the modifiers; the map is the place to ask.
    QVERIFY(buttonWithText(&d, QStringLiteral("Ctrl"))->isChecked());
    // Selecting a row shows its key's modifiers.
    d.shortcutTable()->setCurrentCell(rowOf(d.shortcutTable(), QStringLiteral("live")), 1);
    QCOMPARE(d.keyboardMap()->modifiers(), int(Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(d.keyboardMap()->selectedKey(), int(Qt::Key_L));
    QVERIFY(buttonWithText(&d, QStringLiteral("Ctrl+Shift"))->isChecked());
    d.shortcutTable()->setCurrentCell(rowOf(d.shortcutTable(), QStringLiteral("donationsWindow")), 1);
    // This function has no key by default. Its row must replace the L selected just before, or the
    // map would show a key that is not its own.
    QCOMPARE(d.keyboardMap()->selectedKey(), 0x1FFFFFF);
}

void TestSettingsDialogKeys::saveRefusesAKeyGivenTwice_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning"); // empty: accepted
    // "cut" gets F, which "fade" already has by default, so a clash with an untouched function is
    // found too.
    QTest::newRow("F twice") << "cut"
                             << "F"
                             << "F is assigned to both \"Cut\" and \"Fade\".";
    // Keys kept by the program take part in the check, so a function cannot be saved on one of
    // them.
    QTest::newRow("a kept key") << "titleOnAir"
                                << "5"
                                << "5 is assigned to both \"Scene 5 into Preview\" and \"Name title on air / off\".";
    QTest::newRow("free") << "fade"
                          << "J"
                          << "";
}

void TestSettingsDialogKeys::saveRefusesAKeyGivenTwice()
{
    QFETCH(QString, id);
    QFETCH(QString, key);
    QFETCH(QString, warning);
    SettingsDialog d(BroadcastSettings{}, {}, false);
    QStringList warnings;
    // Collects the warning texts in place of a message box that would block the test.
    d.setWarningSink([&warnings](const QString &text) { warnings << text; });
    // Saving starts from another page, so that the jump to Shortcuts at the end is really caused
    // by the refusal.
    d.setPage(SettingsDialog::Video);
    d.show();
    d.keyBox(id)->setKeySequence(QKeySequence(key, QKeySequence::PortableText));
    // The ampersand marks the mnemonic and is part of a button's text. Whether it is there can
    // differ between platforms, so both spellings are tried.
    auto *save = buttonWithText(&d, QStringLiteral("&Save"));
    if (!save)
        save = buttonWithText(&d, QStringLiteral("Save"));
    QVERIFY(save);
    save->click();
    if (warning.isEmpty()) {
        QVERIFY(warnings.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        return;
    }
    // One clash gives one warning. The dialog then stays open with the edits in place, on the page
    // where they can be put right.
    QCOMPARE(warnings, QStringList{warning});
    QVERIFY(d.isVisible());
    QCOMPARE(d.page(), int(SettingsDialog::Shortcuts));
}

void TestSettingsDialogKeys::readBackStoresOnlyChanges()
{
    BroadcastSettings s;
    // F is already the default of "fade", so only the entry for "move" is a real change.
    s.shortcuts = {{QStringLiteral("fade"), QStringLiteral("F")}, {QStringLiteral("move"), QStringLiteral("J")}};
    SettingsDialog d(s, {}, false);
    QCOMPARE(boxText(d, QStringLiteral("move")), QStringLiteral("J"));
    // A custom key equal to its default drops out.
    QCOMPARE(d.collect().shortcuts, (QMap<QString, QString>{{QStringLiteral("move"), QStringLiteral("J")}}));
    d.keyBox(QStringLiteral("cut"))->clear();
    d.keyBox(QStringLiteral("donationsWindow"))->clear();
    // The cleared "cut" is stored as an empty string, because its default is Space and the missing
    // key has to be remembered. The cleared "donationsWindow" had no key to begin with, so nothing
    // is stored for it.
    QCOMPARE(d.collect().shortcuts,
             (QMap<QString, QString>{{QStringLiteral("cut"), QString()},
                                     {QStringLiteral("move"), QStringLiteral("J")}}));
    // The defaults go into the boxes, and as collect() stores only differences, the map comes out
    // empty.
    buttonWithText(&d, QStringLiteral("Default keys"))->click();
    QVERIFY(d.collect().shortcuts.isEmpty());
    QCOMPARE(boxText(d, QStringLiteral("cut")), QStringLiteral("Space"));
}

QTEST_MAIN(TestSettingsDialogKeys)
#include "tst_settingsdialogkeys.moc"
