// The shortcuts area on its own: a bare window, a settings record with the
// user's keys and stub host callbacks for the rundown.
#include "studio/ui/control/shortcutsarea.h"

#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The area is declared last, so it is destroyed first, while the window, button and settings it
// refers to still exist. The callbacks capture this, so the struct has to stay where it was built.
struct Area
{
    QWidget window;
    QPushButton cut;
    BroadcastSettings settings;
    int scenes = 3;
    int preview = 2;
    QStringList calls;
    std::unique_ptr<ShortcutsArea> area;

    Area()
    {
        settings.shortcuts.insert(QStringLiteral("cut"), QStringLiteral("J"));
        // An entry that is present but empty leaves the command without a key. An entry that is
        // absent brings back the table's key, as the first test shows for cut.
        settings.shortcuts.insert(QStringLiteral("fade"), QString()); // taken away
        ShortcutsArea::Host host;
        host.settings = [this]() -> const BroadcastSettings & { return settings; };
        host.sceneCount = [this] { return scenes; };
        host.rundownCount = [this] { return scenes; };
        host.previewRow = [this] { return preview; };
        host.selectRow = [this](int row) { calls << QStringLiteral("preview %1").arg(row); };
        host.cutToRow = [this](int row) { calls << QStringLiteral("air %1").arg(row); };
        host.editorRecording = [this] { calls << QStringLiteral("montage"); };
        area = std::make_unique<ShortcutsArea>(ShortcutsArea::Services{&window}, std::move(host));
        // With no button for fade, the command still gets a shortcut object but is missing from
        // commandButtons().
        area->build({{"cut", &cut}, {"fade", nullptr}});
    }
};

} // namespace

class TestShortcutsArea : public QObject
{
    Q_OBJECT
private slots:
    void keysFollowTheUserAndClickEnabledButtons();
    void commandsByIdAndRow();
};

void TestShortcutsArea::keysFollowTheUserAndClickEnabledButtons()
{
    Area a;
    QCOMPARE(a.area->commandShortcut(QStringLiteral("cut"))->key(), QKeySequence(Qt::Key_J));
    QVERIFY(a.area->commandShortcut(QStringLiteral("fade"))->key().isEmpty());
    QCOMPARE(a.area->commandButtons().keys(), QList<QString>{QStringLiteral("cut")}); // a missing key is left out
    // The settings callback returns a reference to this record, so applyShortcuts() sees the
    // removal without a second build().
    a.settings.shortcuts.remove(QStringLiteral("cut"));
    a.area->applyShortcuts();
    QCOMPARE(a.area->commandShortcut(QStringLiteral("cut"))->key(), QKeySequence(Qt::Key_Space)); // the table's

    QSignalSpy clicked(&a.cut, &QPushButton::clicked);
    QVERIFY(a.area->runCommand(QStringLiteral("cut")));
    // The command is still known, so runCommand returns true, but a disabled button sends no click
    // and the count stays at 1.
    a.cut.setEnabled(false);
    QVERIFY(a.area->runCommand(QStringLiteral("cut")));
    QCOMPARE(clicked.size(), 1);
}

void TestShortcutsArea::commandsByIdAndRow()
{
    Area a;
    QVERIFY(a.area->runCommand(QStringLiteral("preview:1")));
    // With three scenes the rows are 0 to 2. The result tells whether the id could be read, not
    // whether anything happened: 3 is a number and gives true, x is not and gives false.
    QVERIFY(a.area->runCommand(QStringLiteral("air:3"))); // a row number, beyond the scenes: nothing
    QVERIFY(!a.area->runCommand(QStringLiteral("air:x")));
    QVERIFY(a.area->runCommand(QStringLiteral("editorRec")));
    QVERIFY(!a.area->runCommand(QStringLiteral("noSuchCommand")));
    QCOMPARE(a.calls, (QStringList{QStringLiteral("preview 1"), QStringLiteral("montage")}));
    QCOMPARE(a.area->steppedPreviewRow(1), 0); // wraps both ways
    // From row 2 of 3, a step of 1 gives 3, which wraps to 0, and a step of -4 gives -2, which
    // wraps to 1.
    QCOMPARE(a.area->steppedPreviewRow(-4), 1);
    // Without scenes there is no row to wrap to, and the answer is -1.
    a.scenes = 0;
    QCOMPARE(a.area->steppedPreviewRow(1), -1);
}

QTEST_MAIN(TestShortcutsArea)
#include "tst_shortcutsarea.moc"
