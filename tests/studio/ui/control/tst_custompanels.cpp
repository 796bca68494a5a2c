// Key panels: the stored document, the starting panel, the window's grid,
// key styles, the key editor and the panels' own windows.
#include "studio/ui/control/custompanels.h"
#include "studio/ui/control/ownwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Panels on a stored text of their own, the runner's calls recorded.
struct Panels
{
    // Stands in for the setting in the database; a second Panels built on this text acts as the
    // next start of the program.
    QString stored;
    int saves = 0;
    QStringList ran;
    // Declared last, so it is destroyed first: the callbacks write to the members above, which
    // must still exist while the windows close.
    CustomPanels panels;
    // The text is only kept here. A test calls restore() or load() itself, so it can look at the
    // state before and after. The callbacks hold this, so the object must stay where it was made.
    explicit Panels(const QString &text = {})
        : stored(text)
    {
        panels.loader = [this] { return stored; };
        panels.saver = [this](const QString &text) {
            stored = text;
            ++saves;
        };
        panels.runner = [this](const QString &action) { ran.append(action); };
        // Id, name and group. "ftb", "record" and "air:3" are left out on purpose of this list, so
        // tests that use them show how an action that is not offered is treated.
        panels.actions = [] {
            return QList<CustomPanels::Action>{{"cut", "Cut", "On air"},
                                               {"fade", "Fade", "On air"},
                                               {"preview:0", "A into Preview", "Scenes"}};
        };
    }
    QJsonObject document() const { return QJsonDocument::fromJson(stored.toUtf8()).object(); }
    // An index past the end gives an empty object, so its values read as empty or 0.
    QJsonObject panel(int n) const { return document().value("panels").toArray().at(n).toObject(); }
};

// Compact, because startingPanel() compares the stored text exactly. QJsonObject sorts its keys,
// so the order in which a test writes them does not matter.
QString panelsText(const QJsonArray &panels)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"panels", panels}}).toJson(QJsonDocument::Compact));
}

// The keys a window shows once the replaced ones are gone.
QList<QPushButton *> keysOf(QWidget *w)
{
    // A button given to deleteLater() stays a child until its event is delivered, and
    // findChildren() would count it. The type is named because ordinary event processing can leave
    // these events waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w->findChildren<QPushButton *>(QStringLiteral("panelKey"));
}

// Passes over buttons that were hidden explicitly, but finds those in a window that was never
// shown. Returns null when there is none, which plusKeyUpTo48() uses as its answer.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text && !b->isHidden())
            return b;
    return nullptr;
}

// The next modal dialog, once it opens, is handed to answer.
void whenModal(std::function<void(QWidget *)> answer)
{
    // A modal dialog blocks the call that opens it, so the answer has to come from a timer running
    // in the dialog's own event loop. This must therefore be set up before the click that opens
    // the dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the answer, which may run events itself, so that it is given only
            // once. The timer is inside its own signal here, hence deleteLater().
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start(10);
}

// A geometry whose frame stands at topLeft, on no screen when it is far away.
QByteArray geometryAt(const QPoint &topLeft)
{
    QWidget w;
    w.resize(400, 300);
    // Starts from bytes Qt itself wrote, so the header and the fields after the rectangles are
    // ones restoreGeometry() accepts.
    QByteArray bytes = w.saveGeometry();
    QDataStream in(bytes);
    quint32 magic;
    quint16 major, minor;
    in >> magic >> major >> minor;
    const QRect frame(topLeft, QSize(400, 300));
    QByteArray out;
    QDataStream write(&out, QIODevice::WriteOnly);
    // Writes the header back and puts the wanted frame in place of the two rectangles that follow
    // it. That is 4 + 2 + 2 + 16 + 16 = 40 bytes, and the rest is taken over from byte 40 on.
    write << magic << major << minor << frame << frame;
    return out + bytes.mid(out.size());
}

} // namespace

// The tests go through the buttons, tabs and dialogs as a user would and then compare the stored
// text, the count of saves or the actions run. Because saving is immediate, the results can be
// read straight after a click.
class TestCustomPanels : public QObject
{
    Q_OBJECT
private slots:
    void readsDocument_data();
    void readsDocument();
    void notADocument_data();
    void notADocument();
    void startingPanel();
    void addPanel();
    void roundTrip();
    void actionNames();
    void keyStyle_data();
    void keyStyle();
    void grid();
    void plusKeyUpTo48_data();
    void plusKeyUpTo48();
    void newPanelAsksItsName();
    void keyEditor();
    void ownWindowRunsAndKeepsGeometry();
    void deletingAPanelRenumbersOwnWindows();
    void ownWindowOnALostScreenOpensCentred();
    void ownWindowsMarks();
};

void TestCustomPanels::readsDocument_data()
{
    QTest::addColumn<QJsonObject>("panel");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("firstKey");
    // Numbers are held to 1..8, so 0 becomes 1 and 12 becomes 8.
    QTest::newRow("columns 0") << QJsonObject{{"columns", 0}} << 1 << 0 << "";
    QTest::newRow("columns 12") << QJsonObject{{"columns", 12}} << 8 << 0 << "";
    // Text, fractions and a missing value are not clamped; they fall back to the default of 4.
    QTest::newRow("columns as text") << QJsonObject{{"columns", "6"}} << 4 << 0 << "";
    QTest::newRow("columns not whole") << QJsonObject{{"columns", 2.5}} << 4 << 0 << "";
    QTest::newRow("columns missing") << QJsonObject{} << 4 << 0 << "";
    // A key without an action still takes its place in the grid. The expected string is the key's
    // text, a bar and its tooltip.
    QTest::newRow("key without action") << QJsonObject{{"columns", 3}, {"keys", QJsonArray{QJsonObject{}}}} << 3 << 1
                                        << "(nothing)|(nothing)";
    // The 7 is not an object, but it counts as an empty key, so "cut" stays the second key and
    // does not move up.
    QTest::newRow("key of another type") << QJsonObject{{"keys", QJsonArray{7, QJsonObject{{"action", "cut"}}}}} << 4
                                         << 2 << "(nothing)|(nothing)";
    // The label replaces the words on the key, while the tooltip still names the action.
    QTest::newRow("label over action") << QJsonObject{{"keys",
                                                       QJsonArray{QJsonObject{{"action", "fade"}, {"label", "Soft"}}}}}
                                       << 4 << 1 << "Soft|Fade";
}

void TestCustomPanels::readsDocument()
{
    QFETCH(QJsonObject, panel);
    QFETCH(int, columns);
    QFETCH(int, keys);
    QFETCH(QString, firstKey);
    Panels p(panelsText({panel}));
    p.panels.restore();
    QCOMPARE(p.panels.panelCount(), 1);
    QCOMPARE(p.panels.panels()[0].columns, columns);
    QCOMPARE(p.panels.panels()[0].keys.size(), keys);
    if (keys > 0) {
        QPushButton *first = keysOf(&p.panels).value(0);
        QVERIFY(first);
        QCOMPARE(first->text() + "|" + first->toolTip(), firstKey);
    }
}

void TestCustomPanels::notADocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("not JSON") << "{panels";
    QTest::newRow("an array") << "[{\"name\":\"A\"}]";
    QTest::newRow("no panels") << "{\"name\":\"A\"}";
}

void TestCustomPanels::notADocument()
{
    QFETCH(QString, text);
    Panels p(text);
    p.panels.restore();
    QCOMPARE(p.panels.panelCount(), 0);
    // Reading must not save: a text that cannot be understood stays stored as it was.
    QCOMPARE(p.saves, 0);
    QCOMPARE(p.panels.findChild<QLabel *>()->text(),
             QStringLiteral("Make a panel with \"New panel\", then add keys with \"Edit keys\"."));
    QVERIFY(keysOf(&p.panels).isEmpty());
}

void TestCustomPanels::startingPanel()
{
    Panels p;
    // With no panel yet, this makes the starting panel without asking for a name.
    p.panels.newPanel();
    QVERIFY(p.panels.isVisible());
    QCOMPARE(p.saves, 1);
    // Only "cut" is given a colour. "ftb" and "record" are stored although they are not among the
    // offered actions.
    QCOMPARE(p.stored,
             panelsText({QJsonObject{{"name", "Panel 1"},
                                     {"columns", 4},
                                     {"own", false},
                                     {"geometry", ""},
                                     {"keys",
                                      QJsonArray{QJsonObject{{"label", ""}, {"action", "cut"}, {"color", "#c62828"}},
                                                 QJsonObject{{"label", ""}, {"action", "fade"}, {"color", ""}},
                                                 QJsonObject{{"label", ""}, {"action", "ftb"}, {"color", ""}},
                                                 QJsonObject{{"label", ""}, {"action", "record"}, {"color", ""}}}}}}));
    // Hidden first, so that the last check proves the second call shows the window.
    p.panels.hide();
    p.panels.newPanel(); // panels there: only shown
    QCOMPARE(p.saves, 1);
    QCOMPARE(p.panels.panelCount(), 1);
    QVERIFY(p.panels.isVisible());
}

void TestCustomPanels::addPanel()
{
    Panels p;
    p.panels.addPanel(QStringLiteral("One"), 3, {});
    // 0 columns go through the same limits as a stored value and become 1.
    p.panels.addPanel(QStringLiteral("Show"), 0, {"cut", "fade"});
    QCOMPARE(p.saves, 2);
    QCOMPARE(p.panel(1).value("columns").toInt(), 1);
    QCOMPARE(p.panel(1).value("keys").toArray().at(0).toObject().value("color").toString(), QStringLiteral("#c62828"));
    QCOMPARE(p.panel(1).value("keys").toArray().at(1).toObject().value("color").toString(), QString());
    QCOMPARE(p.panels.findChild<QTabBar *>()->currentIndex(), 1); // the new panel is shown
    QCOMPARE(keysOf(&p.panels).size(), 2);
    p.panels.runKey(1, 1);
    // Key 2 and, in the next call, panel 2 do not exist. Both calls are ignored, so only "fade"
    // has run.
    p.panels.runKey(1, 2);
    p.panels.runKey(2, 0);
    QCOMPARE(p.ran, QStringList{"fade"});
}

void TestCustomPanels::roundTrip()
{
    Panels first;
    first.panels.addPanel(QStringLiteral("Ники́та ✓"), 6, {"cut", "air:3", "editorRec"});
    first.panels.openOwnWindow(0);
    // Moved while open, so that there is a geometry to keep.
    first.panels.ownWindow(0)->move(40, 30);
    // Closes the window but leaves the panel marked as own, which is checked on the copy below.
    first.panels.closeOwnWindows();
    const QByteArray geometry = first.panels.panels()[0].geometry;
    QVERIFY(!geometry.isEmpty());
    QVERIFY(!first.stored.contains(QLatin1Char('\n'))); // compact
    Panels second(first.stored);
    second.panels.load();
    QCOMPARE(second.panels.panelCount(), 1);
    const CustomPanels::Panel back = second.panels.panels()[0];
    QCOMPARE(back.name, QStringLiteral("Ники́та ✓"));
    QCOMPARE(back.columns, 6);
    QVERIFY(back.own);
    QCOMPARE(back.geometry, geometry);
    QCOMPARE(back.keys.size(), 3);
    QCOMPARE(back.keys[2].action, QStringLiteral("editorRec"));
    // Saving what was just read must give the same text, so nothing is lost or rewritten on the
    // way.
    second.panels.save();
    QCOMPARE(second.stored, first.stored);
}

void TestCustomPanels::actionNames()
{
    Panels p;
    QCOMPARE(p.panels.actionName("preview:0"), QStringLiteral("A into Preview"));
    // An id that is not offered is shown as it stands.
    QCOMPARE(p.panels.actionName("ftb"), QStringLiteral("ftb"));
    QCOMPARE(p.panels.actionName(QString()), QStringLiteral("(nothing)"));
    // Without the callback there is no list to search, and the id is again the answer.
    p.panels.actions = nullptr;
    QCOMPARE(p.panels.actionName("cut"), QStringLiteral("cut"));
}

void TestCustomPanels::keyStyle_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("style");
    const QString style = "QPushButton { background-color: %1; color: %2; font-weight: bold; } "
                          "QPushButton:pressed { background-color: %3; }";
    // A light background gets dark words and a dark one white words. The pressed colour is the
    // background darkened by 140 percent.
    QTest::newRow("light") << "#ffeb3b" << style.arg("#ffeb3b", "#101010", QColor("#ffeb3b").darker(140).name());
    QTest::newRow("red") << "#c62828" << style.arg("#c62828", "#ffffff", QColor("#c62828").darker(140).name());
    // The name is turned into its hex form, and the pressed blue is 255 x 100 / 140 = 182, which
    // is b6.
    QTest::newRow("a name") << "blue" << style.arg("#0000ff", "#ffffff", "#0000b6");
    // Text that is no colour gives no style at all, so the key keeps its plain look.
    QTest::newRow("no colour") << "somewhat red"
                               << "";
    QTest::newRow("plain") << ""
                           << "";
}

void TestCustomPanels::keyStyle()
{
    QFETCH(QString, color);
    QFETCH(QString, style);
    QCOMPARE(CustomPanels::keyStyle(color), style);
}

void TestCustomPanels::grid()
{
    Panels p(panelsText({QJsonObject{{"name", "A"},
                                     {"columns", 2},
                                     {"keys",
                                      QJsonArray{QJsonObject{{"action", "cut"}, {"color", "#c62828"}},
                                                 QJsonObject{{"action", "fade"}, {"label", "Soft"}},
                                                 QJsonObject{{"action", "preview:0"}}}}}}));
    p.panels.restore();
    auto *grid = p.panels.findChildren<QGridLayout *>().value(0);
    const QList<QPushButton *> keys = keysOf(&p.panels);
    QCOMPARE(keys.size(), 3);
    int row, column, span;
    // Neither span matters here, so both go into one variable. With two columns, key index 2 falls
    // in row 1, column 0.
    grid->getItemPosition(grid->indexOf(keys[2]), &row, &column, &span, &span);
    QCOMPARE(QPoint(column, row), QPoint(0, 1));
    QCOMPARE(keys[0]->styleSheet(), CustomPanels::keyStyle("#c62828"));
    // A click must not take the keyboard focus away from where it is.
    QCOMPARE(keys[0]->focusPolicy(), Qt::NoFocus);
    QCOMPARE(keys[0]->minimumHeight(), 64);
    QCOMPARE(grid->columnStretch(1), 1);
    keys[2]->click();
    QCOMPARE(p.ran, QStringList{"preview:0"});
    QCOMPARE(p.panels.findChild<QLabel *>()->text(),
             QStringLiteral("Each key does what its keyboard key does. \"Own window\" puts the panel on any screen."));
}

void TestCustomPanels::plusKeyUpTo48_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("plus");
    // 47 keys leave room for one more, so "+" is there as a 48th button; at 48 it goes.
    QTest::newRow("47") << 47 << true;
    QTest::newRow("48") << 48 << false;
    QTest::newRow("none") << 0 << true;
}

void TestCustomPanels::plusKeyUpTo48()
{
    QFETCH(int, keys);
    QFETCH(bool, plus);
    Panels p;
    p.panels.addPanel(QStringLiteral("Many"), 8, QStringList(keys, QStringLiteral("cut")));
    button(&p.panels, "Edit keys")->click();
    // "+" is built as a panel key too, so it is part of the count.
    QCOMPARE(keysOf(&p.panels).size(), keys + (plus ? 1 : 0));
    QCOMPARE(bool(button(&p.panels, "+")), plus);
    QCOMPARE(p.panels.findChild<QLabel *>()->text(),
             QStringLiteral("Press a key to change what it does, its words and its colour; \"+\" adds a key."));
    p.panels.openOwnWindow(0);
    QCOMPARE(keysOf(p.panels.ownWindow(0)).size(), keys); // an own window never adds keys
}

void TestCustomPanels::newPanelAsksItsName()
{
    Panels p;
    p.panels.addPanel(QStringLiteral("First"), 2, {"cut"});
    // Prepared before the click below, which returns only after the dialog has closed.
    whenModal([](QWidget *modal) {
        auto *ask = qobject_cast<QInputDialog *>(modal);
        QVERIFY(ask);
        // The name offered counts the panels: one exists, so this is "Panel 2". The spaces typed
        // around the new name are trimmed.
        QCOMPARE(ask->textValue(), QStringLiteral("Panel 2"));
        ask->setTextValue(QStringLiteral("  Guests  "));
        ask->accept();
    });
    button(&p.panels, "New panel")->click();
    QCOMPARE(p.panels.panelCount(), 2);
    QCOMPARE(p.panel(1).value("name").toString(), QStringLiteral("Guests"));
    QCOMPARE(p.panels.findChild<QTabBar *>()->tabText(1), QStringLiteral("Guests"));
    // A new panel starts empty and in edit mode, ready for its first key.
    QVERIFY(button(&p.panels, "Edit keys")->isChecked());
    QCOMPARE(keysOf(&p.panels).size(), 1); // only "+"
    // Cancelling must leave the name as it was.
    whenModal([](QWidget *modal) { qobject_cast<QInputDialog *>(modal)->reject(); });
    button(&p.panels, "Rename")->click();
    QCOMPARE(p.panel(1).value("name").toString(), QStringLiteral("Guests"));
}

void TestCustomPanels::keyEditor()
{
    // Opens the editor on an action that is not in the list of three.
    Panels p(panelsText({QJsonObject{{"name", "A"}, {"keys", QJsonArray{QJsonObject{{"action", "gone"}}}}}}));
    p.panels.restore();
    // An action not offered any more: the first entry, stored on OK.
    whenModal([](QWidget *modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("Key"));
        auto *command = modal->findChild<QComboBox *>(QStringLiteral("keyCommand"));
        QCOMPARE(command->currentIndex(), 0);
        QCOMPARE(command->itemText(0), QStringLiteral("On air \u2014 Cut"));
        // Three actions and one separator between the two groups make 4 entries.
        QCOMPARE(command->count(), 4); // a separator before "Scenes"
        modal->findChild<QLineEdit *>(QStringLiteral("keyWords"))->setText(QStringLiteral("  Go  "));
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    p.panels.editKey(0, 0);
    // The colour stays empty: a key changed to "cut" does not get the red that addPanel() gives.
    QCOMPARE(p.panel(0).value("keys").toArray().at(0).toObject(),
             (QJsonObject{{"label", "Go"}, {"action", "cut"}, {"color", ""}}));
    // "+" makes a new key at the end.
    button(&p.panels, "Edit keys")->click();
    whenModal([](QWidget *modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("New key"));
        // There is nothing to remove while the key does not exist yet.
        QVERIFY(!modal->findChild<QPushButton *>(QStringLiteral("keyRemove")));
        auto *command = modal->findChild<QComboBox *>(QStringLiteral("keyCommand"));
        // Looked up by its id, because the separator shifts the row numbers.
        command->setCurrentIndex(command->findData(QStringLiteral("preview:0")));
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    button(&p.panels, "+")->click();
    QCOMPARE(p.panels.panels()[0].keys.size(), 2);
    QCOMPARE(p.panels.panels()[0].keys[1].action, QStringLiteral("preview:0"));
    // Cancel changes nothing, "Remove the key" takes it out.
    const int saves = p.saves;
    whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    keysOf(&p.panels)[0]->click();
    QCOMPARE(p.saves, saves);
    whenModal([](QWidget *modal) {
        // Removing closes the dialog by itself, and it wins over the colour change made just
        // before it.
        modal->findChild<QPushButton *>(QStringLiteral("keyPlain"))->click();
        modal->findChild<QPushButton *>(QStringLiteral("keyRemove"))->click();
    });
    keysOf(&p.panels)[0]->click();
    QCOMPARE(p.panels.panels()[0].keys.size(), 1);
    // The second key has moved up into the place of the removed one.
    QCOMPARE(p.panels.panels()[0].keys[0].action, QStringLiteral("preview:0"));
    QVERIFY(p.ran.isEmpty()); // edit mode never runs a key
}

void TestCustomPanels::ownWindowRunsAndKeepsGeometry()
{
    Panels p;
    p.panels.addPanel(QStringLiteral("Wide"), 3, {"cut", "fade"});
    p.panels.showOwnWindow(0);
    // The window belongs to the panels, and the test only looks at it through this pointer.
    OwnWindow *own = p.panels.ownWindow(0);
    QVERIFY(own && own->isVisible());
    QCOMPARE(own->windowTitle(), QStringLiteral("Wide"));
    // The size a window opens with when no geometry is stored.
    QCOMPARE(own->size(), QSize(450, 300));
    QVERIFY(p.panel(0).value("own").toBool());
    keysOf(own)[1]->click();
    QCOMPARE(p.ran, QStringList{"fade"});
    const int saves = p.saves;
    // The resize reaches the window at once, so the save can be checked without waiting for
    // events.
    own->resize(500, 320);
    QVERIFY(p.saves > saves); // every resize is stored
    QVERIFY(!p.panel(0).value("geometry").toString().isEmpty());
    p.panels.openOwnWindow(0); // only brought forward
    // The same object, so a second call does not build a second window for the panel.
    QCOMPARE(p.panels.ownWindow(0), own);
}

void TestCustomPanels::deletingAPanelRenumbersOwnWindows()
{
    Panels p;
    p.panels.addPanel(QStringLiteral("One"), 2, {"cut"});
    p.panels.addPanel(QStringLiteral("Two"), 2, {"fade"});
    p.panels.addPanel(QStringLiteral("Three"), 2, {"ftb", "record"});
    p.panels.openOwnWindow(0);
    p.panels.openOwnWindow(2);
    // QPointer turns null when its window is deleted, so the checks below can tell a deleted
    // window from one that was kept.
    QPointer<OwnWindow> first = p.panels.ownWindow(0);
    QPointer<OwnWindow> third = p.panels.ownWindow(2);
    // "Delete" works on the panel whose tab is current.
    p.panels.findChild<QTabBar *>()->setCurrentIndex(0);
    whenModal([](QWidget *modal) {
        auto *ask = qobject_cast<QMessageBox *>(modal);
        QCOMPARE(ask->text(), QStringLiteral("Delete the panel \"One\"?"));
        ask->button(QMessageBox::Yes)->click();
    });
    button(&p.panels, "Delete")->click();
    QCOMPARE(p.panels.panelCount(), 2);
    QVERIFY(!first);
    QVERIFY(third);
    // Panel 2 is now panel 1, and its window goes with it under the new number without being
    // rebuilt.
    QCOMPARE(p.panels.ownWindow(1), third.data());
    QCOMPARE(third->windowTitle(), QStringLiteral("Three"));
    // A window still holding the old number 2 would run nothing, as only panels 0 and 1 are left.
    keysOf(third)[1]->click();
    QCOMPARE(p.ran, QStringList{"record"});
    third->close(); // the closed mark lands on the panel it now shows
    QVERIFY(!p.panel(1).value("own").toBool());
    QCOMPARE(p.panels.findChild<QTabBar *>()->tabText(0), QStringLiteral("Two"));
}

void TestCustomPanels::ownWindowOnALostScreenOpensCentred()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame lies at 9000, 7000, meant to be off any screen, and the mark "own" makes restore()
    // open the window.
    Panels p(panelsText({QJsonObject{{"name", "Far"},
                                     {"own", true},
                                     {"geometry", QString::fromLatin1(geometryAt({9000, 7000}).toBase64())},
                                     {"keys", QJsonArray{QJsonObject{{"action", "cut"}}}}}}));
    p.panels.restore();
    OwnWindow *own = p.panels.ownWindow(0);
    QVERIFY(own && own->isVisible());
    const QPoint off = own->frameGeometry().center() - screen.center();
    // A few pixels are allowed for rounding and for the window frame.
    QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
}

void TestCustomPanels::ownWindowsMarks()
{
    Panels p;
    p.panels.addPanel(QStringLiteral("Kept"), 2, {"cut"});
    p.panels.addPanel(QStringLiteral("Closed"), 2, {"fade"});
    p.panels.openOwnWindow(0);
    p.panels.openOwnWindow(1);
    // Closing by hand clears the mark, while closeOwnWindows() closes the other window and leaves
    // its mark set. The order matters, since window 1 must still be open to be closed by hand.
    p.panels.ownWindow(1)->close(); // by hand: not again at the next start
    p.panels.closeOwnWindows();     // as the studio closes: marks kept
    QVERIFY(!p.panels.ownWindow(0));
    QVERIFY(p.panel(0).value("own").toBool());
    QVERIFY(!p.panel(1).value("own").toBool());
    // Acts as the next start: only the panel that kept its mark gets its window back.
    Panels next(p.stored);
    next.panels.restore();
    QVERIFY(next.panels.ownWindow(0) && next.panels.ownWindow(0)->isVisible());
    QVERIFY(!next.panels.ownWindow(1));
}

QTEST_MAIN(TestCustomPanels)
#include "tst_custompanels.moc"
