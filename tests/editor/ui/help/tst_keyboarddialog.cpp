/*
 * Drives the keyboard shortcut dialog through its own methods, its child widgets and the signals
 * of the drawn keyboard, and reads the result from its keys, status line and selection. Each test
 * starts from the sample commands and a key table, so the changes stay inside one dialog. The file
 * choosers are the exception: they are set on the class and stay in force until they are set
 * again. Where a message box is expected, a timer is started beforehand to close it, because the
 * call that opens the box does not return until then.
 */
#include "common/look.h"
#include "editor/ui/help/keyboarddialog.h"
#include "editor/ui/help/keyboardview.h"
#include "tests/editor/ui/keyfixtures.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using editor::KeyboardDialog;

namespace {

// Short form for expected keys: a bar separates the keys of one command, so "Ctrl+S|K" is a list
// of two.
QList<QKeySequence> k(const char *text)
{
    return editor::parseKeys(QString::fromLatin1(text));
}

} // namespace

class TestKeyboardDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
    }

    void listGroups()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        QCOMPARE(d.windowTitle(), QStringLiteral("Keyboard shortcuts"));
        QTreeWidget *list = d.list();
        QCOMPARE(list->topLevelItemCount(), 5);
        QVERIFY(list->topLevelItem(2)->isExpanded());
        QVERIFY(!list->topLevelItem(3)->isExpanded());
        // A group row is enabled but cannot be selected, so it never counts as a command.
        QCOMPARE(list->topLevelItem(0)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(list->topLevelItem(2)->child(0)->text(1), QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)
                                                               + QStringLiteral("  \u00B7  L"));
        d.search()->setText(QStringLiteral("zoom"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(list->topLevelItem(0)->isExpanded());
        // The search also looks at the keys, whatever their case: "ctrl+s" finds Save by its
        // shortcut.
        d.search()->setText(QStringLiteral("ctrl+s"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("save"));
    }

    void assignMovesKeys()
    {
        const auto commands = sampleCommands();
        auto keys = defaultKeysOf(commands);
        // K now belongs to two commands, Cut here by default and Spare by this line, so the
        // assignment has to take it from both.
        keys["spare"] = k("K");
        KeyboardDialog d(commands, keys);
        // With true the key is added after those the command has; with false, as in
        // setKeepsOneKey, it replaces them.
        d.assignKey(QStringLiteral("save"), QKeySequence(Qt::Key_K), true);
        QCOMPARE(d.keys().value("save"), k("Ctrl+S|K"));
        QVERIFY(d.keys().value("cut").isEmpty());
        QVERIFY(d.keys().value("spare").isEmpty());
        QCOMPARE(d.status()->text(), QStringLiteral("K now runs \"Save\". It was taken from: Cut here, Spare."));
        // Doing it again adds no second K, and as no other command holds the key, the message
        // names none.
        d.assignKey(QStringLiteral("save"), QKeySequence(Qt::Key_K), true);
        QCOMPARE(d.keys().value("save"), k("Ctrl+S|K"));
        QCOMPARE(d.status()->text(), QStringLiteral("K now runs \"Save\"."));
    }

    void dropOfUnknownCommandIsIgnored()
    {
        const auto commands = sampleCommands();
        const auto keys = defaultKeysOf(commands);
        KeyboardDialog d(commands, keys);
        // The signal is emitted in place of a real drag. Ctrl+S belongs to Save, so taking the key
        // away before checking the id would leave it with no command at all.
        emit d.view()->commandDropped(QStringLiteral("no-such-command"), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(d.keys(), keys);
        QVERIFY(d.status()->text().isEmpty());
        emit d.view()->commandDropped(QStringLiteral("cut"), QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY(d.keys().value("cut").contains(QKeySequence(QStringLiteral("Ctrl+S"))));
        QVERIFY(!d.keys().value("save").contains(QKeySequence(QStringLiteral("Ctrl+S"))));
        // A valid drop also selects the command that received the key.
        QCOMPARE(d.currentCommand(), QStringLiteral("cut"));
    }

    void setKeepsOneKey()
    {
        const auto commands = sampleCommands();
        auto keys = defaultKeysOf(commands);
        // L is already one of the three keys. Setting it must still drop Space and P.
        keys["play"] = k("Space|L|P");
        KeyboardDialog d(commands, keys);
        d.selectCommand(QStringLiteral("play"));
        QCOMPARE(d.currentCommand(), QStringLiteral("play"));
        QCOMPARE(d.view()->selectedCommand(), QStringLiteral("play"));
        d.assignKey(d.currentCommand(), QKeySequence(Qt::Key_L), false);
        QCOMPARE(d.keys().value("play"), k("L"));
        QCOMPARE(d.currentCommand(), QStringLiteral("play"));
    }

    void defaultsAndRemoval()
    {
        const auto commands = sampleCommands();
        auto keys = defaultKeysOf(commands);
        keys["play"] = k("L|Space"); // the defaults in another order
        keys["save"] = k("Ctrl+S|F9");
        KeyboardDialog d(commands, keys);
        d.selectCommand(QStringLiteral("play"));
        QCOMPARE(d.list()->currentItem()->foreground(1).color(), LookColors::brass);
        d.removeKeys();
        QVERIFY(d.keys().value("play").isEmpty());
        QCOMPARE(d.status()->text(), QStringLiteral("\"Play\" has no keys now."));
        // Works on the selected command alone: Play gets Space and L back in their default order,
        // while Save keeps its extra F9 until all defaults are restored.
        d.restoreDefault();
        QCOMPARE(d.keys().value("play"), k("Space|L"));
        d.restoreAllDefaults();
        QCOMPARE(d.keys().value("save"), k("Ctrl+S"));
        QCOMPARE(d.status()->text(), QStringLiteral("Every command has its default keys again."));
    }

    void keyInfo()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        // This filter leaves out the command that uses K. Showing the key has to clear the search,
        // or there would be no row to select.
        d.search()->setText(QStringLiteral("zoom"));
        d.showKeyInfo(QKeySequence(Qt::Key_K));
        QVERIFY(d.search()->text().isEmpty());
        QCOMPARE(d.currentCommand(), QStringLiteral("cut"));
        QCOMPARE(d.status()->text(), QStringLiteral("<b>K</b>: Cut here"));
        d.showKeyInfo(QKeySequence(Qt::Key_F4));
        // A key that nothing uses is put into the field for a new key, ready to be assigned.
        QCOMPARE(d.newKey()->keySequence(), QKeySequence(Qt::Key_F4));
        QVERIFY(d.status()->text().startsWith(QStringLiteral("Nothing uses F4 yet.")));
    }

    void modifiersFollowEachOther()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        QToolButton *ctrl = d.modifierButtons().at(0);
        ctrl->setChecked(true);
        QCOMPARE(d.view()->heldModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
        // The held keys are replaced and not added to, so Ctrl goes up as Shift goes down. Buttons
        // 0 and 1 stand for these two.
        d.view()->setHeldModifiers(Qt::ShiftModifier);
        QVERIFY(!ctrl->isChecked());
        QVERIFY(d.modifierButtons().at(1)->isChecked());
    }

    void drawnCtrlReleasesButton()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        d.resize(1180, 820);
        // Shown at a fixed size, so that the drawn keys have their places when the click is aimed
        // at one.
        d.show();
        QToolButton *ctrl = d.modifierButtons().at(0);
        ctrl->setChecked(true);
        int cell = -1;
        for (int i = 0; i < d.view()->cells().size() && cell < 0; ++i)
            if (d.view()->cells()[i].label == QLatin1String("Ctrl"))
                cell = i;
        // Ctrl is held already, so clicking the drawn key lets it go, and the button has to
        // follow.
        QTest::mouseClick(d.view(), Qt::LeftButton, {}, d.view()->keyRect(cell).center().toPoint());
        QCOMPARE(d.view()->heldModifiers(), Qt::KeyboardModifiers());
        QVERIFY(!ctrl->isChecked());
    }

    void unusedKeyThenSet()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        d.selectCommand(QStringLiteral("zoom"));
        QCOMPARE(d.currentCommand(), QStringLiteral("zoom")); // its group opens when selected
        // Fills in F7 but must leave Zoom selected, since Set acts on the selected command.
        d.showKeyInfo(QKeySequence(Qt::Key_F7));
        QPushButton *set = nullptr;
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Set"))
                set = b;
        set->click();
        QCOMPARE(d.keys().value("zoom"), k("F7"));
    }

    void newKeyTakesOneChord()
    {
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        d.show();
        d.newKey()->setFocus();
        QTest::keyClick(d.newKey(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(d.newKey()->keySequence(), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_K)));
        // A key sequence can hold several chords, and by default the field would add this one to
        // Ctrl+K. The dialog has to keep it at one.
        QTest::keyClick(d.newKey(), Qt::Key_X);
        QCOMPARE(d.newKey()->keySequence().count(), 1);
    }

    void exportFailureWarns()
    {
        QTemporaryDir dir;
        // The folder "missing" is never made, so opening the file for writing fails.
        const QString path = dir.path() + QStringLiteral("/missing/keys.json");
        KeyboardDialog::setFileChoosers([path](QWidget *, const QString &, const QString &, const QString &) { return path; }, {});
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        d.status()->setText(QStringLiteral("before"));
        QString warning;
        // exportKeys() blocks in its message box, so this is queued first and runs in the box's
        // own event loop. It keeps the title and text, then closes the box.
        QTimer::singleShot(0, [&warning] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    warning = box->windowTitle() + QLatin1Char('|') + box->text();
                    box->accept();
                }
        });
        d.exportKeys();
        QCOMPARE(warning, QStringLiteral("Keyboard shortcuts|The file could not be written."));
        // A failed export leaves the status line alone, so nothing there can pass for success.
        QCOMPARE(d.status()->text(), QStringLiteral("before"));
        QVERIFY(!QFile::exists(path));
    }

    void hugeFileIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/big.json");
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("{\"keys\": {\"save\": \"F2\"}}");
        // Adds 2 << 20 = 2,097,152 spaces. JSON allows white space at the end, so the file would
        // still parse and set Save to F2; only its size can be the reason to refuse it.
        big.write(QByteArray(2 << 20, ' '));
        big.close();
        KeyboardDialog::setFileChoosers({}, [path](QWidget *, const QString &, const QString &) { return path; });
        const auto commands = sampleCommands();
        KeyboardDialog d(commands, defaultKeysOf(commands));
        bool warned = false;
        QTimer::singleShot(0, [&warned] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    warned = true;
                    box->accept();
                }
        });
        d.importKeys();
        QVERIFY(warned);
        QCOMPARE(d.keys().value("save"), k("Ctrl+S"));
    }

    void exportAndImport()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/keys.json");
        const auto commands = sampleCommands();
        auto keys = defaultKeysOf(commands);
        keys["save"] = k("F2");
        KeyboardDialog::setFileChoosers([path](QWidget *, const QString &, const QString &, const QString &) { return path; },
                                        [path](QWidget *, const QString &, const QString &) { return path; });
        KeyboardDialog d(commands, keys);
        d.exportKeys();
        QCOMPARE(d.status()->text(), QStringLiteral("Saved to %1.").arg(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(saved.value("keys").toObject().value("save").toString(), QStringLiteral("F2"));
        QCOMPARE(saved.value("keys").toObject().value("spare").toString(), QString());

        // Starts from the defaults, where Save has Ctrl+S, so F2 can only come from the file.
        KeyboardDialog other(commands, defaultKeysOf(commands));
        other.importKeys();
        QCOMPARE(other.keys().value("save"), k("F2"));
        QCOMPARE(other.status()->text(), QStringLiteral("Keys of 8 command(s) read."));

        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Correct JSON in the right shape but without a single key: it is refused, and the keys
        // already held stay as they are.
        bad.write("{\"keys\": {}}");
        bad.close();
        bool warned = false;
        QTimer::singleShot(0, [&warned] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    // True only for this exact message, so another warning would fail the check
                    // below.
                    warned = box->text() == QLatin1String("This is not a file of JORV Editor keyboard shortcuts.");
                    box->accept();
                }
        });
        other.importKeys();
        QVERIFY(warned);
        QCOMPARE(other.keys().value("save"), k("F2"));

        // An empty path means the user cancelled. No timer waits here to close a box, so the
        // import has to end quietly.
        KeyboardDialog::setFileChoosers([](QWidget *, const QString &, const QString &, const QString &) { return QString(); },
                                        [](QWidget *, const QString &, const QString &) { return QString(); });
        other.importKeys();
        QCOMPARE(other.keys().value("save"), k("F2"));
    }
};

QTEST_MAIN(TestKeyboardDialog)
#include "tst_keyboarddialog.moc"
