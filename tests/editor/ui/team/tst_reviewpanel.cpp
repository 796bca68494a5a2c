// The review panel on real team folders, unshown: its two pages, the
// editing line and the take-over question, the comment filter, the version
// choices and the permission grid.
#include "common/languageinstaller.h"
#include "common/translator.h"
#include "editor/team/team.h"
#include "editor/ui/team/comparedialog.h"
#include "editor/ui/team/reviewpanel.h"
#include "tests/support/fileopens.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace editor;
using namespace testsupport;

namespace {

// A team folder on disk, a team opened on it as Aram, and a panel over that team. Questions the
// panel would put to the user land in asked and get answer back, so no message box stops a test.
struct Panel
{
    // The order of the members matters: film is built from dir, so dir comes first, and the panel
    // holds a pointer to team, so it stands after it and is destroyed before it.
    TempDataDir dir;
    QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    QString folder;
    Team team;
    std::unique_ptr<ReviewPanel> panel;
    QStringList asked;
    // Read at the moment of asking, so a test can refuse one question and accept the next.
    bool answer = true;

    // The role is Aram's; Lilit is an editor in any case. With bind false the team folder is still
    // written, but the team is never pointed at the project.
    explicit Panel(const QString &role = QStringLiteral("owner"), bool bind = true)
    {
        // The list is flat, name and role by turns: "Aram", "owner", "Lilit", "editor".
        folder = writeTeam(film, {QStringLiteral("Aram"), role, QStringLiteral("Lilit"), QStringLiteral("editor")});
        team.setUser(QStringLiteral("Aram"));
        if (bind)
            team.setProject(film);
        panel = std::make_unique<ReviewPanel>(&team);
        // The hook's first argument is dropped; tests compare the text alone.
        panel->setQuestion([this](const QString &, const QString &text) {
            asked.append(text);
            return answer;
        });
    }
    // Index 0 is the comments tree; any other index gives the versions tree.
    QTreeWidget *tree(int index) const
    {
        return panel->findChild<QTreeWidget *>(index == 0 ? QStringLiteral("reviewComments") : QStringLiteral("reviewVersions"));
    }
    // Writes a version straight into the folder as two files named by its id, the JSON record and
    // the project copy. The record has no status and no note. The panel shows it after a
    // refresh().
    void version(const QString &id, int secondsAgo)
    {
        writeTeamJson(folder + QStringLiteral("/versions/") + id + QStringLiteral(".json"),
                      QJsonObject{{QStringLiteral("author"), QStringLiteral("Aram")},
                                  {QStringLiteral("time"), isoTime(secondsAgo)}});
        // The copy is an empty project's document, enough for tests that list, choose and decide
        // on versions without looking inside one.
        QFile copy(folder + QStringLiteral("/versions/") + id + QStringLiteral(".jorvedit"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(Project().writeDocument());
    }
};

// Answers the next input dialog the panel opens: types the text and accepts,
// or cancels it.
void answerInputDialog(const QString &text, bool accept)
{
    // The timer fires once events run again, which is when the dialog is already up and waiting.
    // So this is called before the click that opens the dialog; called after it, the click would
    // not return.
    QTimer::singleShot(0, [text, accept] {
        // The dialog may not be the active modal window yet at the first firing, so this polls for
        // it instead of casting a null pointer below.
        QTRY_VERIFY(qobject_cast<QInputDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        dialog->setTextValue(text);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// A panel on the Team tab whose team keeps time by a clock the test moves.
struct Beating : Panel
{
    // Milliseconds on the team's clock: adding 50000 makes fifty seconds pass at once.
    qint64 now = 0;
    QTableWidget *members = nullptr;
    QTableWidget *grid = nullptr;
    QLineEdit *media = nullptr;

    Beating()
    {
        // The lambda reads now at each call, so changing the field is enough to move time.
        team.setClock([this] { return now; });
        panel->resize(480, 640);
        panel->show();
        panel->showPage(3);
        // The tables are told apart by their order among the panel's children: members first,
        // permission grid second. A table added ahead of either shifts both lookups here and those
        // in the tests below.
        members = panel->findChildren<QTableWidget *>().value(0);
        grid = panel->findChildren<QTableWidget *>().value(1);
        // The media field is known by its English placeholder. It stays null if no field matches,
        // which the heartbeat test checks before using it.
        for (QLineEdit *field : panel->findChildren<QLineEdit *>())
            media = field->placeholderText().startsWith(QStringLiteral("Shared media")) ? field : media;
    }
    // Thirty seconds on the team's clock: one beat, and so one refresh.
    void beat()
    {
        QSignalSpy changed(&team, &Team::changed);
        // With the clock where it stood a pulse must stay silent. That shows the one change
        // counted after the second pulse comes from the time added between them.
        team.pulse();
        QCOMPARE(changed.size(), 0);
        now += Team::kBeatMs;
        team.pulse();
        QCOMPARE(changed.size(), 1);
    }
    // The members table as the user sees it, one "name:role" string a row, such as "Lilit:Editor".
    // The role sits in a combo box laid over column 1, not in a table item, so it is read from the
    // box.
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < members->rowCount(); ++row) {
            const auto *box = qobject_cast<QComboBox *>(members->cellWidget(row, 1));
            out.append(QStringLiteral("%1:%2").arg(members->item(row, 0) ? members->item(row, 0)->text() : QString(),
                                                   box ? box->currentText() : QString()));
        }
        return out;
    }
    // The team's own members in the same form as rows(), so that one comparison tells whether the
    // table and the team agree. It relies on roleName() giving the same words as the combo box.
    QStringList stored() const
    {
        QStringList out;
        for (const Team::Member &m : team.members())
            out.append(QStringLiteral("%1:%2").arg(m.name, Team::roleName(m.role)));
        return out;
    }
    // An item view makes its open cell editor a child of the viewport, so a line edit found there
    // is the name field being typed in. Null when no cell is being edited.
    QLineEdit *openEditor() const { return members->viewport()->findChild<QLineEdit *>(); }
    // Return in the name field: the table takes the name once the field closes.
    void commit(QLineEdit *editor) const
    {
        // The view closes and deletes the editor later, from the event loop, so the raw pointer
        // can't be trusted after the key. The wait ends when the field is either gone or hidden.
        QPointer<QLineEdit> field(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!field || !field->isVisible());
    }
    // This button shows no text, so buttonOf() can't find it and the tool tip is matched instead.
    QPushButton *removeButton() const
    {
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->toolTip() == QLatin1String("Remove the chosen person"))
                return b;
        return nullptr;
    }
};

// The editor's words in a language while it lives.
struct InLanguage
{
    // The application keeps only a pointer to an installed translator, so this member has to
    // outlive its use. Widgets take their words while being built: make the panel after this
    // object and let it go before it.
    Translator translator;
    explicit InLanguage(const QString &language)
    {
        LanguagePolicy policy;
        policy.program = QStringLiteral("editor");
        policy.publishWithoutCatalogue = true;
        LanguageInstaller(policy).install(qApp, language, &translator);
    }
    // Undoes the change for the tests that follow, which look for English words. Setting an
    // invalid QVariant removes the dynamic property altogether.
    ~InLanguage()
    {
        QCoreApplication::removeTranslator(&translator);
        qApp->setProperty("uiLanguage", QVariant());
    }
};

// The first button whose text matches exactly, trailing dots included, or null. Since it goes by
// the words shown, it is used where no other language is installed.
QPushButton *buttonOf(const ReviewPanel &panel, const QString &text)
{
    for (QPushButton *b : panel.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Qt Test runs a slot once for each row that its "_data" twin adds. The tests build their own team
// folder, team and panel, so one leaves nothing in a folder for the next.
class TstReviewPanel : public QObject
{
    Q_OBJECT
private slots:
    void withoutTeamWorkTheStartPage();
    void startKeyWrapsOnlyWhereItMust_data();
    void startKeyWrapsOnlyWhereItMust();
    void editingLines_data();
    void editingLines();
    void takeOverAsksFirst();
    void mineIsCaseBlindAndTextsArePlain();
    void versionChoices();
    void permissionGrid();
    void aTeamNeedsAnOwner();
    void inputDialogs_data();
    void inputDialogs();
    void theHeartbeatKeepsWhatIsNotSaved_data();
    void theHeartbeatKeepsWhatIsNotSaved();
    void aRowTakenBackShowsTheTeamAgain();
    void keysGreyWithNothingToActOn();
    void anotherOwnersChangeIsNotWrittenOver_data();
    void anotherOwnersChangeIsNotWrittenOver();
    void aVersionsOutsideMediaIsNeverOpened_data();
    void aVersionsOutsideMediaIsNeverOpened();
    void theTabsStandWhole_data();
    void theTabsStandWhole();
    void aSilentHolderIsCountedEachSecond();
};

void TstReviewPanel::withoutTeamWorkTheStartPage()
{
    // The team folder exists, but the team has no project, so the panel must stand on its start
    // page.
    Panel p(QStringLiteral("owner"), false);
    WrapButton *start = nullptr;
    // Keeps the first WrapButton met. Its words live in an inner label, which is why textLabel()
    // is read below and not the button's own text.
    for (QPushButton *b : p.panel->findChildren<QPushButton *>())
        start = start ? start : dynamic_cast<WrapButton *>(b);
    QVERIFY(start);
    QCOMPARE(start->textLabel()->text(), QStringLiteral("Save the project, then start team work"));
    // Now the project has a path, so the key stops asking for a save first.
    p.panel->setProject(Project(), p.film);
    QCOMPARE(start->textLabel()->text(), QStringLiteral("Start team work on this project"));
    QSignalSpy share(p.panel.get(), &ReviewPanel::shareRequested);
    start->click();
    QCOMPARE(share.size(), 1);
    // Without team work the other pages can't be reached: the call is ignored and page 0 stays.
    p.panel->showPage(2);
    QCOMPARE(p.panel->page(), 0);
}

void TstReviewPanel::startKeyWrapsOnlyWhereItMust_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // Six rows, "en 300" to "hy 700": a narrow and a wide panel in each language.
    for (const char *code : {"en", "ru", "hy"})
        for (int width : {300, 700})
            QTest::addRow("%s %d", code, width) << QString::fromLatin1(code) << width;
}

// The start key's words stand on one line where the key is wide enough for
// them, and wrap over the key's whole width where it is not, in each language.
void TstReviewPanel::startKeyWrapsOnlyWhereItMust()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    InLanguage in(language);
    {
        // Built inside this inner block so that the panel is gone before the destructor of "in"
        // takes the translator away.
        Panel p(QStringLiteral("owner"), false);
        p.panel->setProject(Project(), p.film);
        p.panel->resize(width, 600);
        p.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.panel.get()));
        WrapButton *start = nullptr;
        for (QPushButton *b : p.panel->findChildren<QPushButton *>())
            start = start ? start : dynamic_cast<WrapButton *>(b);
        QVERIFY(start);
        QLabel *words = start->textLabel();
        // The layout gives the label its size as events run; measured earlier, the width could
        // still be zero.
        QTRY_VERIFY(words->width() > 0);
        // What the words may take of the key's width: a 300 px key leaves 252 px.
        const int room = start->width() - 48;
        // The width the text would need on a single line, to be set against room.
        const int whole = words->fontMetrics().horizontalAdvance(words->text());
        // Whole line heights that fit in the label; the division rounds down, so a 17 px label
        // with 16 px spacing counts as one line.
        const int lines = words->height() / words->fontMetrics().lineSpacing();
        const QString seen = QStringLiteral("%1: %2 lines in %3 px of a %4 px key (%5 px whole)")
                                 .arg(words->text())
                                 .arg(lines)
                                 .arg(words->width())
                                 .arg(start->width())
                                 .arg(whole);
        // Below room, one line is required. Otherwise the label must use the room to within 2 px
        // and keep its lines few: 400 px of words in 252 px of room gives 400 / 252 = 1, so at
        // most 3 lines, the extra ones allowing for uneven breaks between words.
        if (whole < room)
            QVERIFY2(lines == 1, qPrintable(seen));
        else
            QVERIFY2(words->width() >= room - 2 && lines <= whole / room + 2, qPrintable(seen));
        // The label must be as tall as its wrapped text needs, or the last line would be cut off.
        QVERIFY2(words->height() >= words->heightForWidth(words->width()), qPrintable(seen));
    }
}

void TstReviewPanel::editingLines_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("holder");
    // The part of the line after its last " · " separator.
    QTest::addColumn<QString>("ending");
    QTest::newRow("editing") << "owner" << "" << "you are editing";
    QTest::newRow("someone else") << "editor"
                                  << "Lilit"
                                  << "Lilit is editing this project. Press Edit to take over";
    // No lock stands in the way here; it is the role alone that keeps a reviewer from editing.
    QTest::newRow("a reviewer, nobody editing") << "reviewer" << "" << "watching, playing and commenting";
}

void TstReviewPanel::editingLines()
{
    QFETCH(QString, role);
    QFETCH(QString, holder);
    QFETCH(QString, ending);
    // The Panel fixture is not used, because it opens the project in its constructor and the lock
    // has to be in the folder before that.
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), role, QStringLiteral("Lilit"), QStringLiteral("editor")});
    if (!holder.isEmpty())
        writeLockOf(folder, holder, 5);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    ReviewPanel panel(&team);
    // The separator is part of the match, so the ending must be the whole last part of the line
    // and not just the tail of a longer one.
    QVERIFY(panel.editingLine().endsWith(QStringLiteral(" · ") + ending));
    QVERIFY(panel.editingLine().startsWith(QStringLiteral("You: Aram (")));
}

void TstReviewPanel::takeOverAsksFirst()
{
    Panel p(QStringLiteral("editor"));
    // Opening the project already made this editor the one editing; that is given up next so that
    // the toggle starts with nobody editing.
    QVERIFY(p.team.isEditing());
    p.team.stopEditing();
    QSignalSpy edit(p.panel.get(), &ReviewPanel::editRequested);
    p.panel->toggleEditing(); // nobody edits: no question
    QCOMPARE(edit.size(), 1);
    // The signal's argument tells a plain start (false) from a take-over (true). takeFirst() also
    // empties the spy, so the counts below start from zero.
    QCOMPARE(edit.takeFirst().first().toBool(), false);
    QVERIFY(p.asked.isEmpty());
    // No refresh and no event loop run follows, so toggleEditing() itself has to notice the new
    // lock.
    writeLockOf(p.folder, QStringLiteral("Lilit"), 5);
    // A refusal must emit nothing at all; the question is still asked and recorded.
    p.answer = false;
    p.panel->toggleEditing();
    QCOMPARE(edit.size(), 0);
    QCOMPARE(p.asked.last(), QStringLiteral("Lilit is editing now. Take over? Their unsaved changes stay on their computer."));
    p.answer = true;
    p.panel->toggleEditing();
    QCOMPARE(edit.size(), 1);
    QCOMPARE(edit.first().first().toBool(), true);
}

void TstReviewPanel::mineIsCaseBlindAndTextsArePlain()
{
    Panel p;
    // The author is "ARAM" while the user is "Aram"; the comment must still count as the user's
    // own under the filter.
    writeCommentFile(p.folder, QStringLiteral("c-20250314-093015-ARAM-aaaaaa"), QStringLiteral("ARAM"), 10, 0,
                     QStringLiteral("<b>bold?</b>"));
    writeCommentFile(p.folder, QStringLiteral("c-20250314-093016-Lilit-bbbbbb"), QStringLiteral("Lilit"), 20, 0,
                     QStringLiteral("theirs"));
    p.panel->refresh();
    QTreeWidget *comments = p.tree(0);
    QCOMPARE(comments->topLevelItemCount(), 2);
    auto *filter = p.panel->findChild<QComboBox *>(QStringLiteral("reviewFilter"));
    filter->setCurrentIndex(2);
    // setCurrentIndex() alone does not emit activated(), which Qt sends for a user's choice, so it
    // is sent by hand.
    emit filter->activated(2);
    QCOMPARE(comments->topLevelItemCount(), 1);
    // Column 2 holds the comment's words. The tags must come through as typed characters.
    QCOMPARE(comments->topLevelItem(0)->text(2), QStringLiteral("<b>bold?</b>"));
    // This line carries names, and a QLabel left on its default AutoText would render tags found
    // in them.
    for (QLabel *label : p.panel->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("You: ")))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TstReviewPanel::versionChoices()
{
    Panel p;
    QCOMPARE(p.panel->reviewCopyLabel(), QStringLiteral("draft"));
    // Ids end in 090001 to 090004 and the ages run from 99 down to 96 seconds, so the fourth is
    // the newest and gives the label "v4".
    for (int i = 1; i <= 4; ++i)
        p.version(QStringLiteral("v-20250314-09000%1-Aram").arg(i), 100 - i);
    p.panel->refresh();
    QCOMPARE(p.panel->reviewCopyLabel(), QStringLiteral("v4"));
    QTreeWidget *versions = p.tree(1);
    QCOMPARE(versions->topLevelItemCount(), 4);
    versions->clearSelection();
    // The list runs oldest first, so item 1 is the version ending in 090002. A single chosen
    // version is paired with an empty second side.
    versions->topLevelItem(1)->setSelected(true);

    QCOMPARE(p.panel->compareSides(), qMakePair(QStringLiteral("v-20250314-090002-Aram"), QString()));
    versions->clearSelection();
    // Of three chosen versions the outer two are compared: items 0 to 2 give 090001 and 090003,
    // and 090002 is passed over.
    for (int i = 0; i < 3; ++i)
        versions->topLevelItem(i)->setSelected(true);
    QCOMPARE(p.panel->compareSides(),
             qMakePair(QStringLiteral("v-20250314-090001-Aram"), QStringLiteral("v-20250314-090003-Aram")));
    // Approve without a current row decides on the newest version.
    versions->setCurrentItem(nullptr);
    versions->clearSelection();
    p.panel->decideVersion(QStringLiteral("approved"));
    // versions() is in the same oldest-first order, so last() is the newest.
    QCOMPARE(p.team.versions().last().status, QStringLiteral("approved"));
}

void TstReviewPanel::permissionGrid()
{
    Panel p;
    auto *grid = p.panel->findChildren<QTableWidget *>().value(1);
    QCOMPARE(grid->columnCount(), 6);
    QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Export"));
    QCOMPARE(grid->horizontalHeaderItem(5)->text(), QStringLiteral("Team"));
    // The columns do not follow the order of the bits: Export, column 4, is 32 and Team, column 5,
    // is 16. Working a bit out as 1 << column would swap these two, so it has to come from this
    // table.
    QCOMPARE(ReviewPanel::kPermissionColumns[4].bit, 32);
    QCOMPARE(ReviewPanel::kPermissionColumns[5].bit, 16);
    // Row 0 is the owner: every permission ticked and none of them changeable. Row 1, the editor,
    // stays open to an owner's changes.
    for (int col = 0; col < 6; ++col) {
        QVERIFY(!(grid->item(0, col)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(grid->item(0, col)->checkState(), Qt::Checked);
        QVERIFY(grid->item(1, col)->flags() & Qt::ItemIsEnabled);
    }
    // An editor (43) has Export and not Team.
    QCOMPARE(grid->item(1, 4)->checkState(), Qt::Checked);
    // 43 is 32 + 8 + 2 + 1, so the bit 32 is set and the bit 16 is not.
    QCOMPARE(grid->item(1, 5)->checkState(), Qt::Unchecked);
    // Without the team bit nothing is enabled.
    p.team.setUser(QStringLiteral("Lilit"));
    // The user is now Lilit, an editor and so without the bit 16. Row 2 must be locked for her,
    // with no refresh asked for by the test.
    for (int col = 0; col < 6; ++col)
        QVERIFY(!(grid->item(2, col)->flags() & Qt::ItemIsEnabled));
}

void TstReviewPanel::aTeamNeedsAnOwner()
{
    Panel p;
    auto *members = p.panel->findChildren<QTableWidget *>().value(0);
    QCOMPARE(members->rowCount(), 2);
    // An empty table has no owner in it, so the save must be refused.
    members->setRowCount(0);
    const QByteArray before = Team::readJsonFile(p.folder + QStringLiteral("/team.json")).isEmpty() ? "" : "x";
    p.panel->saveTeamTable();
    // The refusal goes through the same question hook, so its text is found in asked, and the
    // stored team keeps its two members.
    QCOMPARE(p.asked.last(), QStringLiteral("The team needs an owner."));
    QCOMPARE(p.team.members().size(), 2);
    Q_UNUSED(before);
    p.panel->addPerson();
    members->item(0, 0)->setText(QStringLiteral("Dara"));
    // Index 0 in the role box is Owner, which is what lets this one-person team be saved. The
    // boxes list the roles in the order of Team::Role.
    qobject_cast<QComboBox *>(members->cellWidget(0, 1))->setCurrentIndex(0);
    p.panel->saveTeamTable();
    QCOMPARE(p.team.members().size(), 1);
    QCOMPARE(p.team.members().first().name, QStringLiteral("Dara"));
}

void TstReviewPanel::inputDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accept");
    // Each button gets two rows, one where the dialog is accepted and one where it is cancelled.
    QTest::newRow("save a version") << "Save a version..." << true;
    QTest::newRow("save a version, cancelled") << "Save a version..." << false;
    QTest::newRow("reply") << "Reply" << true;
    QTest::newRow("reply, cancelled") << "Reply" << false;
    QTest::newRow("ask for changes") << "Ask for changes..." << true;
    QTest::newRow("ask for changes, cancelled") << "Ask for changes..." << false;
}

// The reply, version and change-request texts come from input dialogs; a
// cancelled dialog writes nothing to the team folder.
void TstReviewPanel::inputDialogs()
{
    QFETCH(QString, button);
    QFETCH(bool, accept);
    Panel p;
    // The version and the comment give the buttons something to act on; without them Reply and the
    // request for changes would be grey and the click would do nothing.
    p.version(QStringLiteral("v-20250314-090001-Aram"), 50);
    const QString first = p.team.addComment(10, 0, QStringLiteral("Too dark here"), QString(), QImage());
    QVERIFY(!first.isEmpty());
    p.panel->refresh();
    // Reply works on the comment in the current row, so a row is made current in both trees before
    // the button is looked up.
    p.tree(0)->setCurrentItem(p.tree(0)->topLevelItem(0));
    p.tree(1)->setCurrentItem(p.tree(1)->topLevelItem(0));
    // Counted before the click, so that a cancelled dialog can be shown to have added nothing.
    const int comments = int(p.team.comments().size());
    const int versions = int(p.team.versions().size());
    QPushButton *b = buttonOf(*p.panel, button);
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    answerInputDialog(QStringLiteral("Lighter, please"), accept);
    b->click();

    if (button == QLatin1String("Reply")) {
        QCOMPARE(int(p.team.comments().size()), comments + (accept ? 1 : 0));
        if (accept) {
            // Two comments exist now; the one whose id is not the first's is the reply.
            Team::Comment reply;
            for (const Team::Comment &c : p.team.comments())
                if (c.id != first)
                    reply = c;
            QCOMPARE(reply.parent, first);
            QCOMPARE(reply.text, QStringLiteral("Lighter, please"));
            // The dialog asks for words alone; the frame is taken over from the comment answered.
            QCOMPARE(reply.frame, 10);
        }
    } else if (button == QLatin1String("Save a version...")) {
        QCOMPARE(int(p.team.versions().size()), versions + (accept ? 1 : 0));
        if (accept)
            QCOMPARE(p.team.versions().last().note, QStringLiteral("Lighter, please"));
    } else {
        // This branch adds no version, so the first is the one written above. Cancelled, its
        // status and note both stay empty.
        const Team::Version v = p.team.versions().first();
        QCOMPARE(v.status, accept ? QStringLiteral("changes") : QString());
        QCOMPARE(v.decisionNote, accept ? QStringLiteral("Lighter, please") : QString());
    }
}

void TstReviewPanel::theHeartbeatKeepsWhatIsNotSaved_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("kept"); // the members table after the beat, and the team after the save
    const QStringList both{QStringLiteral("Aram:Owner"), QStringLiteral("Lilit:Editor")};
    // The same result as for a finished name, because the test presses Return after the first
    // beat. A new person starts as a Reviewer.
    QTest::newRow("a person added, the name being typed") << "typing" << both + QStringList{"Dara:Reviewer"};
    QTest::newRow("a person added and named") << "added" << both + QStringList{"Dara:Reviewer"};
    QTest::newRow("a member renamed") << "renamed" << QStringList{"Aram:Owner", "Lilit Ohanian:Editor"};
    QTest::newRow("a role changed") << "role" << QStringList{"Aram:Owner", "Lilit:Client"};
    QTest::newRow("a member removed") << "removed" << QStringList{"Aram:Owner"};
    QTest::newRow("a permission ticked") << "permission" << both;
    QTest::newRow("a media folder typed") << "media" << both;
}

void TstReviewPanel::theHeartbeatKeepsWhatIsNotSaved()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, kept);
    Beating p;
    QVERIFY(p.members && p.grid && p.media);
    // The table must begin equal to the stored team, or a difference found later would prove
    // nothing about the edit.
    QCOMPARE(p.rows(), p.stored());
    QPointer<QLineEdit> editor;
    if (edit == QLatin1String("typing") || edit == QLatin1String("added")) {
        buttonOf(*p.panel, QStringLiteral("Add a person"))->click();
        // Adding a person opens the name field of the new row at once, so there must be an editor
        // to type into.
        editor = p.openEditor();
        QVERIFY(editor);
        // The field starts with the word "Name"; selecting it lets the typing replace it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Dara"));
        if (edit == QLatin1String("added"))
            p.commit(editor);
    } else if (edit == QLatin1String("renamed")) {
        p.members->item(1, 0)->setText(QStringLiteral("Lilit Ohanian"));
    } else if (edit == QLatin1String("role")) {
        // Index 3 is Client, as the expected row "Lilit:Client" shows.
        qobject_cast<QComboBox *>(p.members->cellWidget(1, 1))->setCurrentIndex(3);
    } else if (edit == QLatin1String("removed")) {
        p.members->setCurrentCell(1, 0);
        p.removeButton()->click();
        QCOMPARE(p.members->rowCount(), 1);
    } else if (edit == QLatin1String("permission")) {
        // Row 2 is the reviewer and column 4 is Export, a permission reviewers don't have to begin
        // with.
        p.grid->item(2, 4)->setCheckState(Qt::Checked);
    } else if (edit == QLatin1String("media")) {
        p.media->setFocus();
        QTest::keyClicks(p.media, QStringLiteral("/srv/shared media"));
        // Focus moves away on purpose: the typed folder must survive the refresh even when its
        // field is no longer the focused one.
        p.grid->setFocus();
    }

    p.beat();
    // While the name is being typed the row itself still says "Name", so that case expects the two
    // stored members plus "Name:Reviewer".
    QCOMPARE(p.rows(), edit == QLatin1String("typing") ? kept.mid(0, 2) + QStringList{"Name:Reviewer"} : kept);
    QCOMPARE(p.grid->item(2, 4)->checkState(), edit == QLatin1String("permission") ? Qt::Checked : Qt::Unchecked);
    QCOMPARE(p.media->text(), edit == QLatin1String("media") ? QStringLiteral("/srv/shared media") : QString());
    if (edit == QLatin1String("typing")) {
        // What is typed is still in the open field; Return puts it in the row.
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Dara"));
        p.commit(editor);
        QCOMPARE(p.rows(), kept);
    }
    // Another beat keeps it still.
    p.beat();
    QCOMPARE(p.rows(), kept);

    p.panel->saveTeamTable();
    // Nothing was asked, so the save went through without being refused.
    QVERIFY(p.asked.isEmpty());
    QCOMPARE(p.stored(), kept);
    QCOMPARE(p.rows(), kept);
    // The mask leaves either CanExport or 0. In the cases that don't tick the box it also shows
    // that the save changed no permission.
    QCOMPARE(p.team.permissions(Team::Role::Reviewer) & Team::CanExport,
             edit == QLatin1String("permission") ? int(Team::CanExport) : 0);
    QCOMPARE(p.team.mediaRoot(), edit == QLatin1String("media") ? QStringLiteral("/srv/shared media") : QString());
}

void TstReviewPanel::aRowTakenBackShowsTheTeamAgain()
{
    Beating p;
    buttonOf(*p.panel, QStringLiteral("Add a person"))->click();
    // Return straight away accepts the word the field came with; the row counts as an unsaved
    // change and outlasts the beat.
    p.commit(p.openEditor());
    QCOMPARE(p.members->rowCount(), 3);
    p.beat();
    QCOMPARE(p.members->rowCount(), 3);
    // Removed again, the table is the stored team's once more, and follows it.
    p.members->setCurrentCell(2, 0);
    p.removeButton()->click();
    // Saved through the team directly, as a change from outside the table. Had adding and removing
    // a row left the table marked as changed, it would go on showing Lilit instead of Mher.
    QVERIFY(p.team.saveTeam({{QStringLiteral("Aram"), Team::Role::Owner}, {QStringLiteral("Mher"), Team::Role::Client}},
                            {}, QString()));
    QCOMPARE(p.rows(), (QStringList{"Aram:Owner", "Mher:Client"}));
    p.beat();
    QCOMPARE(p.rows(), (QStringList{"Aram:Owner", "Mher:Client"}));
}

// On a new team's page, the keys of a comment, a version or a person grey
// until there is one to act on, and Post until there are words to post.
void TstReviewPanel::keysGreyWithNothingToActOn()
{
    Panel p;
    p.panel->refresh();
    // Lists the watched buttons as "Post=1" or "Post=0". A button without text is named by its
    // tool tip, as the remove and delete keys are.
    const auto state = [&p] {
        QStringList keys;
        for (QPushButton *b : p.panel->findChildren<QPushButton *>()) {
            const QString name = b->text().isEmpty() ? b->toolTip() : b->text();
            if (QStringList{QStringLiteral("Post"), QStringLiteral("Reply"), QStringLiteral("Resolved"),
                            QStringLiteral("Delete the comment (your own; the owner may delete any)"),
                            QStringLiteral("Compare"), QStringLiteral("Restore"), QStringLiteral("Approve"),
                            QStringLiteral("Ask for changes..."), QStringLiteral("Remove the chosen person")}
                    .contains(name))
                keys << QStringLiteral("%1=%2").arg(name).arg(b->isEnabled());
        }
        keys.sort();
        return keys;
    };
    for (const QString &key : state())
        QVERIFY2(key.endsWith(QLatin1String("=0")), qPrintable(key));
    p.panel->findChild<QLineEdit *>(QStringLiteral("commentField"))->setText(QStringLiteral("Too dark here"));
    QVERIFY(state().contains(QStringLiteral("Post=1")));
    p.version(QStringLiteral("v-20250314-090001-Aram"), 10);
    p.panel->refresh();
    // Approve needs no chosen row, since it falls back on the newest version. Compare stays grey
    // while the one version is listed but not chosen.
    QVERIFY(state().contains(QStringLiteral("Approve=1")));
    QVERIFY(state().contains(QStringLiteral("Compare=0")));
    // The first table among the children is the members table.
    auto *members = p.panel->findChild<QTableWidget *>();
    QVERIFY(members && members->rowCount() > 0);
    // Making a cell current is enough to light the remove key; no refresh is called in between.
    members->setCurrentCell(0, 0);
    QVERIFY(state().contains(QStringLiteral("Remove the chosen person=1")));
}

void TstReviewPanel::anotherOwnersChangeIsNotWrittenOver_data()
{
    // Whether this editor has read the other owner's team.json when the user saves.
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("read before the save") << true;
    QTest::newRow("written the moment before the save") << false;
}

// Aram makes Lilit a reviewer in the table; meanwhile another owner adds
// Nora and saves the team. Aram's save writes nothing over it: the table
// shows the team as stored, and Aram is told to make his change again.
void TstReviewPanel::anotherOwnersChangeIsNotWrittenOver()
{
    QFETCH(bool, readFirst);
    Beating p;
    QCOMPARE(p.rows(), QStringList({"Aram:Owner", "Lilit:Editor"}));
    // The role's number serves as the index in the box. This change stays unsaved while the other
    // owner writes.
    qobject_cast<QComboBox *>(p.members->cellWidget(1, 1))->setCurrentIndex(int(Team::Role::Reviewer));
    QSignalSpy changed(&p.team, &Team::changed);
    // Writes team.json anew with three members, in which Lilit is still an editor.
    writeTeam(p.film, {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"), QStringLiteral("editor"),
                       QStringLiteral("Nora"), QStringLiteral("reviewer")});
    if (readFirst) {
        // The test does not move the team's clock here: the team has to notice the rewritten file
        // by itself, within ten seconds.
        QVERIFY(changed.wait(10000));
        // The user's unsaved edit stays in the table meanwhile.
        QCOMPARE(p.rows(), QStringList({"Aram:Owner", "Lilit:Reviewer"}));
    }
    // In the second row no events have run since the file was written, so the save must compare
    // against the file itself and not rely on having been told of a change.
    p.panel->saveTeamTable();
    QVERIFY2(!p.asked.isEmpty() && p.asked.last().startsWith(QStringLiteral("Someone else changed the team")),
             qPrintable(p.asked.value(p.asked.size() - 1)));
    // Read from the file and not from the team object, since it is the other owner's saved work
    // that must be intact: Nora present and Lilit still an editor.
    const QJsonArray stored =
        Team::readJsonFile(p.folder + QStringLiteral("/team.json")).value(QStringLiteral("members")).toArray();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(1).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("editor"));
    QCOMPARE(p.rows(), QStringList({"Aram:Owner", "Lilit:Editor", "Nora:Reviewer"}));
    // Made again on the team as stored, the change goes through.
    qobject_cast<QComboBox *>(p.members->cellWidget(1, 1))->setCurrentIndex(int(Team::Role::Reviewer));
    // The messages so far; the second save must add none, because the table now starts from the
    // team as stored.
    const int told = int(p.asked.size());
    p.panel->saveTeamTable();
    QCOMPARE(int(p.asked.size()), told);
    QCOMPARE(p.stored(), QStringList({"Aram:Owner", "Lilit:Reviewer", "Nora:Reviewer"}));
}

void TstReviewPanel::aVersionsOutsideMediaIsNeverOpened_data()
{
    // A member's version names a film in another home, a FIFO there, and a
    // link in the media folder leading out; the user restores it, compares it
    // or hands the project over after restoring it.
    QTest::addColumn<QString>("way");
    for (const char *way : {"restore", "compare", "hand over"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void TstReviewPanel::aVersionsOutsideMediaIsNeverOpened()
{
    QFETCH(QString, way);
    Panel p;
    // The other home and the media folder lie side by side, so the film is outside the shared
    // folder although it is readable.
    const QString home = p.dir.subdir(QStringLiteral("otherhome"));
    const QString root = p.dir.subdir(QStringLiteral("media"));
    const QString film = home + QStringLiteral("/film.mov");
    {
        QFile file(film);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("another user's film");
    }
    const QString pipe = home + QStringLiteral("/pipe.mov");
    // Opening a FIFO for reading waits until something opens it for writing. Nothing here does, so
    // code that opened it would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // By its own path the link is inside the media folder; only its target lies outside. A check
    // of the path alone would let it through.
    QVERIFY(QFile::link(film, root + QStringLiteral("/link.mov")));
    // The folder is given as the relative name "media"; the paths expected below show it resolved
    // to the one made above.
    QVERIFY(p.team.saveTeam(p.team.members(), p.team.permissionTable(), QStringLiteral("media")));
    Project theirs;
    for (const QString &path : QStringList{film, pipe, root + QStringLiteral("/link.mov")}) {
        Media m;
        // Ids 1, 2 and 3, taken from the list's size before each append.
        m.id = int32_t(theirs.media.size() + 1);
        m.path = path;
        m.hasVideo = true;
        theirs.media.append(m);
    }
    const QString id = p.team.saveVersion(theirs, QStringLiteral("theirs"));
    QVERIFY(!id.isEmpty());
    p.panel->refresh();
    // The watch begins once the film is written and the version saved, so opens made while setting
    // up are not counted.
    FileOpens opens(film);
    QVERIFY(opens.isWatching());
    QTreeWidget *versions = p.tree(1);
    QCOMPARE(versions->topLevelItemCount(), 1);
    versions->setCurrentItem(versions->topLevelItem(0));
    // The row is made both current and selected, since deciding goes by the current row and
    // comparing by the selection.
    versions->topLevelItem(0)->setSelected(true);
    QSignalSpy restored(p.panel.get(), &ReviewPanel::restoreRequested);
    QElapsedTimer answered;
    answered.start();
    if (way == QLatin1String("compare")) {
        // The comparison opens over the panel; the user closes it.
        QTimer::singleShot(0, [] {
            // compareVersions() does not return while its window is open; this timer fires inside
            // it and closes it.
            QTRY_VERIFY(QApplication::activeModalWidget());
            QApplication::activeModalWidget()->close();
        });
        p.panel->compareVersions();
    } else {
        p.panel->restoreVersion();
        QCOMPARE(restored.size(), 1);
        const Project shown = restored.first().first().value<Project>();
        QStringList paths;
        for (const Media &m : shown.media)
            paths << m.path;
        // Each outside path is replaced by one directly under the shared folder. No film.mov or
        // pipe.mov exists there, and the link's path gets words added so that it no longer names
        // the link. Whatever takes this project next finds nothing to open.
        QCOMPARE(paths, QStringList({root + QStringLiteral("/film.mov"), root + QStringLiteral("/pipe.mov"),
                                     root + QStringLiteral("/link.mov (not a plain file)")}));
        if (way == QLatin1String("hand over")) {
            QString written;
            QString why;
            QVERIFY2(p.team.handOver(shown, p.dir.filePath(QStringLiteral("handed")), QStringLiteral("Nora"),
                                     QString(), true, &written, &why),
                     qPrintable(why));
            // The project handed over is the restored one, and no media file may have been copied
            // with it.
            QVERIFY(QDir(p.dir.filePath(QStringLiteral("handed/Media"))).isEmpty());
        }
    }
    // Nothing waited on the FIFO, the other home's film was never opened, and the user read why.
    QVERIFY(answered.elapsed() < 10000);
    // The elapsed time covers the FIFO, where an open would wait; the count covers the film, where
    // an open would pass unnoticed.
    QCOMPARE(opens.count(), 0);
    QVERIFY(!p.asked.isEmpty());
    const QString told = p.asked.last();
    // The files are named in the project's order and without their folders, so the message does
    // not show where in the other home they lie.
    QVERIFY2(told.contains(QStringLiteral("lie outside the shared media folder and were not opened: film.mov, "
                                          "pipe.mov, link.mov")),
             qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(root)), qPrintable(told));
}

void TstReviewPanel::theTabsStandWhole_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// Asked to be as narrow as a dock beside a 1366 px wide window's timeline,
// the panel keeps every tab whole, none behind scroll arrows.
void TstReviewPanel::theTabsStandWhole()
{
    QFETCH(QString, language);
    InLanguage in(language);
    {
        Panel p;
        p.panel->refresh();
        // 260 px is a request; a minimum size of the panel may keep it wider, which is why the
        // real widths are logged below.
        p.panel->resize(260, 600);
        p.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.panel.get()));
        QTabBar *bar = p.panel->findChild<QTabWidget *>()->tabBar();
        QTRY_VERIFY(bar->width() > 0);
        QCOMPARE(bar->count(), 4);
        qInfo("the panel at its narrowest: %d px, its tab bar %d px", p.panel->width(), bar->width());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const QString seen = QStringLiteral("%1 at %2..%3 of a %4 px bar")
                                     .arg(bar->tabText(i))
                                     .arg(tab.left())
                                     .arg(tab.right())
                                     .arg(bar->width());
            // QRect::right() is left + width - 1, so a tab that ends flush with a 260 px bar has
            // right 259 and passes.
            QVERIFY2(tab.left() >= 0 && tab.right() < bar->width(), qPrintable(seen));
            // A tab squeezed until its words are shortened would still lie inside the bar, so its
            // width is also checked against the full text.
            QVERIFY2(tab.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)), qPrintable(seen));
        }
        // QTabBar keeps its scroll arrows as child tool buttons and hides them when they aren't
        // needed, so it is their visibility that counts and not their presence.
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
    }
}

// How long Lilit has not been heard from counts on each second, with no
// change in the folder to refresh the panel.
void TstReviewPanel::aSilentHolderIsCountedEachSecond()
{
    Beating p;
    // Aram holds the editing after opening the project and has to let go before Lilit's lock can
    // stand.
    p.team.stopEditing();
    writeLockOf(p.folder, QStringLiteral("Lilit"), 0);
    p.panel->refresh();
    QVERIFY(p.panel->editingLine().contains(QStringLiteral("Lilit is editing")));
    // Fifty seconds pass on the team's clock at once, with no pulse and no refresh called. The
    // five seconds allowed below are real time, in which the line must catch up.
    p.now += 50000;
    QTRY_VERIFY2_WITH_TIMEOUT(p.panel->editingLine().contains(QStringLiteral("not been heard from for 50 s")),
                              qPrintable(p.panel->editingLine()), 5000);
    // A second, smaller step shows that the count keeps moving, 50 + 3 = 53, and was not worked
    // out just once.
    p.now += 3000;
    QTRY_VERIFY2_WITH_TIMEOUT(p.panel->editingLine().contains(QStringLiteral("not been heard from for 53 s")),
                              qPrintable(p.panel->editingLine()), 5000);
}

// Makes a main() with a QApplication, which the widgets need. The class is declared in this source
// file, so its moc output is included after it.
QTEST_MAIN(TstReviewPanel)
#include "tst_reviewpanel.moc"
