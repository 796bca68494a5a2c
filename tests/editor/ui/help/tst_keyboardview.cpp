/*
 * Checks the on-screen keyboard: key geometry, the command a key shows under the held modifiers,
 * clicks, drops, tooltips, and the helpers that shorten titles and pick group colours. A test
 * sizes a view, hands it a command table and key map by address, finds keys by label, and drives
 * it with mouse events or direct handler calls, counting signals with spies. The table and map are
 * declared before the view, so they outlive it.
 */
#include "common/look.h"
#include "editor/ui/help/keyboardview.h"
#include "tests/editor/ui/keyfixtures.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using editor::KeyboardView;

namespace {

// Returns the index of the nth cell with this label, counting from zero, or -1. nth drops only on
// a label match, because && skips the decrement otherwise: for "Ctrl" with nth 1, the first match
// turns 1 into 0 and the second is returned.
int cellOf(const KeyboardView &v, const QString &label, int nth = 0)
{
    for (int i = 0; i < v.cells().size(); ++i)
        if (v.cells()[i].label == label && nth-- == 0)
            return i;
    return -1;
}

// Hands drag events straight to the view's handlers.
class DropProbe : public KeyboardView
{
public:
    using KeyboardView::dragMoveEvent;
    using KeyboardView::dropEvent;
};

// Key rectangles scale with the view, so resize it before asking. The point is rounded to whole
// pixels because QTest::mouseClick takes a QPoint.
QPoint centre(const KeyboardView &v, int cell)
{
    return v.keyRect(cell).center().toPoint();
}

} // namespace

class TestKeyboardView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the other slots, so the look is in place before any view
        // is built or any font measured.
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
    }

    void layout()
    {
        KeyboardView v;
        QCOMPARE(v.cells().size(), 87);
        QCOMPARE(v.sizeHint(), QSize(1000, 330));
        QVERIFY(v.acceptDrops());
        QVERIFY(v.hasMouseTracking());
        // Every main-block row is 15 units wide.
        for (double y : {1.3, 2.3, 3.3, 4.3}) {
            // The x < 15 test leaves out the keys that stand to the right of the main block on the
            // same row.
            double right = 0;
            for (const auto &c : v.cells())
                if (qFuzzyCompare(c.rect.y(), y) && c.rect.x() < 15)
                    right = std::max(right, c.rect.right());
            QCOMPARE(right, 15.0);
        }
        v.resize(720, 250);
        // The tighter direction sets the unit: 242 / 6.3 is about 38.41 and 712 / 18.4 about
        // 38.70, so height wins here. The board is then centred, and each side of a key is inset
        // by 2, which makes the key u - 4 wide and leaves a gap of 4 between neighbours. Escape
        // therefore starts at about x = 8.6, y = 6.
        const double u = std::min(242 / 6.3, 712 / 18.4);
        const QRectF esc = v.keyRect(0);
        QCOMPARE(esc.width(), u - 4);
        QCOMPARE(esc.left(), (720 - 18.4 * u) / 2 + 2);
        QCOMPARE(esc.top(), (250 - 6.3 * u) / 2 + 2);
        QCOMPARE(v.keyAt(esc.center()), 0);
        QCOMPARE(v.keyAt(QPointF(esc.right() + 1, esc.center().y())), -1); // the gap belongs to no key
    }

    void commandsWithHeldModifiers()
    {
        const auto commands = sampleCommands();
        const auto keys = defaultKeysOf(commands);
        KeyboardView v;
        v.resize(1000, 330);
        v.setCommands(&commands, &keys);
        const int k = cellOf(v, "K");
        // Starts at a value the check does not expect, so a commandAt() that left group untouched
        // would fail.
        int group = -2;
        QCOMPARE(v.commandAt(k, &group), QStringLiteral("cut"));
        QCOMPARE(group, 1);
        QSignalSpy mods(&v, &KeyboardView::modifiersChanged);
        QTest::mouseClick(&v, Qt::LeftButton, {}, centre(v, cellOf(v, "Ctrl")));
        QCOMPARE(mods.size(), 1);
        QCOMPARE(v.heldModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(v.commandAt(k), QStringLiteral("copy")); // not the two-chord command
        QCOMPARE(v.commandAt(cellOf(v, "C")), QString());
        // Both Ctrl keys share one held state: a click on the second releases what the first one
        // set.
        QTest::mouseClick(&v, Qt::LeftButton, {}, centre(v, cellOf(v, "Ctrl", 1)));
        QCOMPARE(v.heldModifiers(), Qt::KeyboardModifiers());
        QCOMPARE(v.commandAt(cellOf(v, "Ctrl")), QString());
        v.grab(); // paints every state without failing
    }

    void firstInTableOrderWins()
    {
        auto commands = sampleCommands();
        auto keys = defaultKeysOf(commands);
        // Gives a second command the plain K that "cut" already holds; the lookup must settle on
        // one of them the same way each time.
        keys["spare"] = editor::parseKeys(QStringLiteral("K"));
        KeyboardView v;
        v.setCommands(&commands, &keys);
        QCOMPARE(v.commandAt(cellOf(v, "K")), QStringLiteral("cut"));
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("emits");
        for (const char *dead : {"Win", "Menu", "Caps", "PrtSc", "ScrLk"})
            QTest::newRow(dead) << QString::fromLatin1(dead) << false;
        QTest::newRow("F5") << "F5" << true;
        QTest::newRow("Space") << "Space" << true;
    }
    void clicks()
    {
        QFETCH(QString, label);
        QFETCH(bool, emits);
        KeyboardView v;
        v.resize(1000, 330);
        QSignalSpy clicked(&v, &KeyboardView::keyClicked);
        QSignalSpy mods(&v, &KeyboardView::modifiersChanged);
        // Sets a modifier in code, which emits once. The count must still be 1 after the click, so
        // pressing an ordinary or dead key neither releases Shift nor announces it again.
        v.setHeldModifiers(Qt::ShiftModifier);
        QCOMPARE(mods.size(), 1);
        QTest::mouseClick(&v, Qt::LeftButton, {}, centre(v, cellOf(v, label)));
        QCOMPARE(clicked.size(), emits ? 1 : 0);
        if (emits)
            QCOMPARE(clicked.first().first().value<QKeySequence>().count(), 1);
        QCOMPARE(mods.size(), 1);
    }

    void drops()
    {
        DropProbe v;
        v.resize(1000, 330);
        QSignalSpy dropped(&v, &KeyboardView::commandDropped);
        // Sends a move and then a drop at one point, and reports true only if both were taken. The
        // accepted flags are cleared first, so a true can come only from the handlers. The mime
        // data lives on the stack and covers both calls.
        auto dropAt = [&v](QPointF pos) {
            QMimeData data;
            data.setData(QStringLiteral("application/x-jorv-command"), "save");
            QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
            move.setAccepted(false);
            v.dragMoveEvent(&move);
            QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
            drop.setAccepted(false);
            v.dropEvent(&drop);
            return move.isAccepted() && drop.isAccepted();
        };
        QVERIFY(!dropAt(v.keyRect(cellOf(v, "Shift")).center()));
        QVERIFY(!dropAt(v.keyRect(cellOf(v, "Win")).center()));
        QRectF q = v.keyRect(cellOf(v, "Q"));
        // The move event rounds its position by up to half a pixel. An offset of 1.5 stays 1 to 2
        // pixels past the key, inside the gap of 4, for both events.
        QVERIFY(!dropAt(QPointF(q.right() + 1.5, q.center().y())));
        QCOMPARE(dropped.size(), 0);
        QVERIFY(dropAt(q.center()));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().at(0).toString(), QStringLiteral("save"));
        QCOMPARE(dropped.first().at(1).value<QKeySequence>(), QKeySequence(Qt::Key_Q));
    }

    void titlesFit()
    {
        const QFont f = uiFont(10, 500);
        const QString longTitle = QStringLiteral("Zoom in on the timeline a long way");
        // Nothing fits in 4 by 4, so this shows the floor: at most three letters plus the
        // ellipsis. The two-letter title below gets the ellipsis too, although no letter was cut.
        const QString tiny = editor::fitKeyTitle(longTitle, f, QRectF(0, 0, 4, 4));
        QCOMPARE(tiny, QStringLiteral("Zoo\u2026"));
        QCOMPARE(editor::fitKeyTitle(QStringLiteral("Ab"), f, QRectF(0, 0, 4, 4)), QStringLiteral("Ab\u2026"));
        QCOMPARE(editor::fitKeyTitle(QStringLiteral("Play"), f, QRectF(0, 0, 200, 100)), QStringLiteral("Play"));
        const QString mid = editor::fitKeyTitle(longTitle, f, QRectF(0, 0, 60, 14));
        QVERIFY(mid.endsWith(QChar(0x2026)));
        // Longer than the four-character floor and shorter than the whole title, so the length
        // came from measuring.
        QVERIFY(mid.size() > 4 && mid.size() < longTitle.size());
        // A word wider than the key is shortened, not clipped at the key's edge.
        const QRectF key(0, 0, 44, 28);
        const QString word = editor::fitKeyTitle(QStringLiteral("Օգտագործողի ուղեցույց"), f, key);
        QVERIFY2(word.endsWith(QChar(0x2026)), qPrintable(word));
        // Word wrap cannot break inside a word, so one that is too long would push the measured
        // width past the key.
        QVERIFY(QFontMetricsF(f).boundingRect(key, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, word).width()
                <= key.width());
    }

    void toolTips()
    {
        const auto commands = sampleCommands();
        const auto keys = defaultKeysOf(commands);
        KeyboardView v;
        v.resize(1000, 330);
        v.setCommands(&commands, &keys);
        v.show();
        // The placeholder tip goes up first, otherwise text left from the previous key could pass
        // for this one's. sendEvent() runs the handler before it returns, so the tip can be read
        // at once.
        auto tipAt = [&v](int cell) {
            const QPoint pos = v.keyRect(cell).center().toPoint();
            QToolTip::showText(v.mapToGlobal(pos), QStringLiteral("-"), &v);
            QHelpEvent help(QEvent::ToolTip, pos, v.mapToGlobal(pos));
            QApplication::sendEvent(&v, &help);
            return QToolTip::text(); // "-" stays when no tip of the key is shown
        };
        QCOMPARE(tipAt(cellOf(v, "K")), QStringLiteral("<b>K</b>: Cut here  (Edit)"));
        QCOMPARE(tipAt(cellOf(v, "F4")), QStringLiteral("<b>F4</b>: nothing yet"));
        QCOMPARE(tipAt(cellOf(v, "Win")), QStringLiteral("-"));
        QCOMPARE(tipAt(cellOf(v, "Shift")), QStringLiteral("-"));
    }

    void groupColors()
    {
        QCOMPARE(editor::groupColor(0), QColor(74, 144, 226));
        // Indexes outside the table are clamped, not wrapped: -3 takes the first colour, and 10
        // takes that of 9 and not that of 0.
        QCOMPARE(editor::groupColor(-3), QColor(74, 144, 226));
        QCOMPARE(editor::groupColor(9), QColor(110, 130, 240));
        QCOMPARE(editor::groupColor(10), QColor(110, 130, 240));
        QCOMPARE(editor::groupColor(2), QColor(245, 166, 35));
    }
};

QTEST_MAIN(TestKeyboardView)
#include "tst_keyboardview.moc"
