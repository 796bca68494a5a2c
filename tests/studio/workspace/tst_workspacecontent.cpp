// The kinds of panel content: the registered table, keys and names, the
// factory, the shared layout helpers, the empty content, and every kind made,
// activated, released and deleted in a panel.
#include "studio/workspace/emptycontent.h"
#include "studio/workspace/programcontent.h"
#include "studio/workspace/workspacecontent.h"
#include "studio/workspace/workspacepanel.h"
#include "studio/workspace/workspacestudio.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// The kind numbers run from 0 to 18 and are written out in these tests. A kind added, removed or
// moved in the table needs the rows, the counts and the grid positions below changed with it.
class TestWorkspaceContent : public QObject
{
    Q_OBJECT
private slots:
    void kindTable_data();
    void kindTable();
    void keysOutsideTheTable();
    void kindFromKey_data();
    void kindFromKey();
    void layoutHelpers();
    void emptyContentButtons();
    void everyKindBuiltAndReleased_data();
    void everyKindBuiltAndReleased();
    void otherProgramsOffX11();
};

void TestWorkspaceContent::kindTable_data()
{
    // The rows are in the order of the kind numbers: the loop below uses a row's index as its
    // kind, so "web" in second place is kind 1.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    const QList<std::pair<const char *, const char *>> rows = {
        {"empty", "Empty panel"},       {"web", "Web page"},
        {"html5", "HTML5 graphics"},    {"widget", "Web widget"},
        {"video", "Video player"},      {"audio", "Audio player"},
        {"stream", "Stream player"},    {"rtsp", "RTSP viewer"},
        {"srt", "SRT player"},          {"ndi", "NDI® viewer"},
        {"multiviewer", "Multiviewer"}, {"waveform", "Waveform"},
        {"vectorscope", "Vectorscope"}, {"prompter", "Teleprompter"},
        {"remote", "Remote control"},   {"dashboard", "Broadcast dashboard"},
        {"chart", "Data chart"},        {"studio-window", "Studio window"},
        {"program", "Other program"},
    };
    // The keys are plain ASCII, but a name can hold other characters, such as the sign in "NDI®",
    // so names are read as UTF-8.
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].first) << i << QString::fromLatin1(rows[i].first) << QString::fromUtf8(rows[i].second);
}

void TestWorkspaceContent::kindTable()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QCOMPARE(workspaceKinds().size(), 19);
    // Position and number have to agree, since a kind's number serves as an index into the table.
    QCOMPARE(workspaceKinds().at(kind).number, kind);
    QCOMPARE(kindKey(kind), key);
    // The leading colons are needed: this class has a slot of the same name, which would otherwise
    // hide the free function.
    QCOMPARE(::kindFromKey(key), kind);
    QCOMPARE(WorkspaceContent::kindName(kind), name);
}

void TestWorkspaceContent::keysOutsideTheTable()
{
    // 19 and -1 lie just outside the table at either end. Their key falls back to "empty", so a
    // panel can still be written, while their name is an empty string.
    QCOMPARE(kindKey(19), QStringLiteral("empty"));
    QCOMPARE(kindKey(-1), QStringLiteral("empty"));
    QCOMPARE(WorkspaceContent::kindName(19), QString());
    QCOMPARE(WorkspaceContent::kindName(-1), QString());
}

void TestWorkspaceContent::kindFromKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind");
    // Keys are matched exactly. A capital letter, a leading space or an unknown word gives 0, the
    // empty panel.
    QTest::newRow("program") << "program" << 18;
    QTest::newRow("capital first letter") << "Program" << 0;
    QTest::newRow("missing") << "" << 0;
    QTest::newRow("foreign") << "scoreboard" << 0;
    QTest::newRow("spaced") << " web" << 0;
    // A number is no key either: "10" gives 0, although kind 10 exists.
    QTest::newRow("number") << "10" << 0;
}

void TestWorkspaceContent::kindFromKey()
{
    QFETCH(QString, key);
    QFETCH(int, kind);
    QCOMPARE(::kindFromKey(key), kind);
}

void TestWorkspaceContent::layoutHelpers()
{
    QWidget parent;
    // The helper installs the layout on the parent by itself, so the caller only adds to it.
    QVBoxLayout *column = flatColumn(&parent);
    QCOMPARE(parent.layout(), column);
    QCOMPARE(column->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(column->spacing(), 0);
    // The row gets a widget of its own inside the column. That lets the head have margins while
    // the column around it stays at zero.
    QHBoxLayout *head = headRow(&parent, column);
    QCOMPARE(head->contentsMargins(), QMargins(4, 3, 4, 3));
    QCOMPARE(head->spacing(), 4);
    QCOMPARE(column->count(), 1);
    QCOMPARE(column->itemAt(0)->widget()->parentWidget(), &parent);
    QCOMPARE(column->itemAt(0)->widget()->layout(), head);
    // The button comes without a parent, so it belongs to the caller until a layout or a parent
    // takes it. Here the unique_ptr deletes it.
    std::unique_ptr<QToolButton> button(smallToolButton("+", "Add one"));
    QVERIFY(!button->parent());
    QCOMPARE(button->text(), QStringLiteral("+"));
    QCOMPARE(button->toolTip(), QStringLiteral("Add one"));
    QVERIFY(button->autoRaise());
}

void TestWorkspaceContent::emptyContentButtons()
{
    QWidget panel;
    // The empty content needs no studio, so null is passed. The panel widget becomes its parent
    // and deletes it at the end of the test.
    WorkspaceContent *content = makeContent(0, nullptr, {}, &panel);
    QVERIFY(qobject_cast<EmptyContent *>(content));
    QCOMPARE(content->parentWidget(), &panel);
    QCOMPARE(content->title(), QStringLiteral("Empty panel"));
    QCOMPARE(content->settings(), QJsonObject());
    auto *prompt = content->findChild<QLabel *>();
    QCOMPARE(prompt->text(), QStringLiteral("Choose what this panel shows"));
    auto *grid = content->findChild<QGridLayout *>();
    QVERIFY(grid);
    // There are 19 kinds, and the empty one is not offered, which leaves 18 buttons in six rows of
    // three. Kind k stands at row (k - 1) / 3 and column (k - 1) % 3: kind 18 at row 5, column 2.
    QCOMPARE(grid->count(), 18);
    auto textAt = [grid](int row, int column) {
        return qobject_cast<QPushButton *>(grid->itemAtPosition(row, column)->widget())->text();
    };
    QCOMPARE((QStringList{textAt(0, 0), textAt(0, 1), textAt(0, 2)}),
             (QStringList{"Web page", "HTML5 graphics", "Web widget"}));
    QCOMPARE((QStringList{textAt(5, 0), textAt(5, 1), textAt(5, 2)}),
             (QStringList{"Data chart", "Studio window", "Other program"}));
    // Without replaceWith a click does nothing; with it the kind is asked for.
    qobject_cast<QPushButton *>(grid->itemAtPosition(5, 2)->widget())->click();
    // Declared after the first click, so the list holds the last two clicks only: 18 from row 5,
    // column 2, and 2 from row 0, column 1.
    QList<int> asked;
    content->replaceWith = [&asked](int kind) { asked.append(kind); };
    qobject_cast<QPushButton *>(grid->itemAtPosition(5, 2)->widget())->click();
    qobject_cast<QPushButton *>(grid->itemAtPosition(0, 1)->widget())->click();
    QCOMPARE(asked, (QList<int>{18, 2}));
}

void TestWorkspaceContent::everyKindBuiltAndReleased_data()
{
    QTest::addColumn<int>("kind");
    // Goes one past the table at both ends, so the fallback to the empty panel is built as well.
    for (int k = -1; k <= 19; ++k)
        QTest::newRow(qPrintable(QString::number(k))) << k;
}

void TestWorkspaceContent::everyKindBuiltAndReleased()
{
    QFETCH(int, kind);
    // A studio that offers nothing: every content shows its empty state.
    WorkspaceStudio studio;
    // Held by pointer so that the panel can be deleted in the middle of the test, before the last
    // check.
    auto panel = std::make_unique<WorkspacePanel>(&studio);
    panel->resize(480, 320);
    panel->show();
    panel->build(kind, {});
    // A QPointer turns null when its object is deleted, which the last line relies on.
    QPointer<WorkspaceContent> content = panel->content();
    QVERIFY(content);
    // The kind really made: -1 and 19 give 0, and the numbers between them stay as they are.
    const int made = kind < 0 || kind > 18 ? 0 : kind;
    QCOMPARE(content->kind, made);
    QCOMPARE(content->parentWidget(), panel.get());
    QVERIFY(!content->title().isEmpty());
    panel->setActive(true);
    // Gives timers and queued calls started by the activation a chance to run before the panel is
    // made inactive again.
    QTest::qWait(20);
    panel->setActive(false);
    // letGo gives back a widget the content has taken in. The panel is no such widget, so the
    // answer is false for each kind.
    QVERIFY(!content->letGo(panel.get()));
    // Saved and made again, a content keeps its kind and settings.
    const QJsonObject saved = panel->panelJson();
    // The saved object goes through the key and back to a number, as it would through the
    // workspaces file. Saving the second panel must give the same object, so settings already
    // normalised do not change again.
    WorkspacePanel again(&studio);
    again.build(::kindFromKey(saved.value("kind").toString()), saved.value("settings").toObject());
    QCOMPARE(again.panelJson(), saved);
    content->release();
    content->release(); // a second release does nothing
    panel.reset();
    // The content goes with its panel, also after it has been released by hand.
    QVERIFY(!content);
}

void TestWorkspaceContent::otherProgramsOffX11()
{
    // Without the X11 platform nothing is listed, and the menu says why.
    QVERIFY(QGuiApplication::platformName() != QLatin1String("xcb"));
    // Made with empty settings and no parent: even here the object can be built, and only its
    // window functions have nothing to work with.
    ProgramContent c({}, nullptr);
    QVERIFY(ProgramContent::candidates().isEmpty());
    QMenu menu;
    // The reason is put in as the single entry, and it is disabled so that it cannot be chosen.
    c.fillWindowMenu(&menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions().first()->text(),
             QStringLiteral("Other programs' windows can be shown only on an X11 desktop"));
    QVERIFY(!menu.actions().first()->isEnabled());
    // Giving an id directly, without the menu, must have no effect either.
    c.embed(0x200003);
    QVERIFY(!c.windowHandle());
}

int main(int argc, char **argv)
{
    // The web panels' engine refuses to run as root inside its sandbox.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The variable is settled before this point, so the web engine finds it when the first web
    // panel starts it. A value that was already set from outside is kept.
    QApplication app(argc, argv);
    TestWorkspaceContent test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_workspacecontent.moc"
