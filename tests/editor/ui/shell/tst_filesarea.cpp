// Project files on their own: an undo area and stub host callbacks stand in
// for the window.
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

struct Stubs
{
    TempDataDir dir;
    QString saveAnswer;
    QList<int> answers;
    QStringList notices;
    QList<bool> titles;
    int left = 0;
    EditorContext context;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    UndoArea undo{UndoArea::Services{&context},
                  UndoArea::Host{[] { return true; }, [this](bool modified) { title(modified); }, [] {},
                                 [this](const QString &text) { notices.append(text); }, [](const QString &) {}}};
    FilesArea files{FilesArea::Services{nullptr, &context, &settings, &undo, dir.path()},
                    FilesArea::Host{[this](const QString &, const QString &, int, int) {
                                        return answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
                                    },
                                    [this](const QString &text) { notices.append(text); },
                                    [this](bool modified) { title(modified); }, [] {}, [this] { ++left; }}};

    Stubs()
    {
        context.registerSaveFileChooser(
            [this](QWidget *, const QString &, const QString &, const QString &) { return saveAnswer; });
    }

    // What the window's title does with the flag.
    void title(bool modified)
    {
        undo.setModified(modified);
        titles.append(modified);
    }

    void place()
    {
        Project p = undo.project();
        put(p, addFile(p, 500), V1, 0, 50);
        undo.commit(p, QStringLiteral("Place"));
    }
};

} // namespace

class TstFilesArea : public QObject
{
    Q_OBJECT
private slots:
    void savedProjectOpensAgainAndIsRemembered();
    void autosaveIsRecoveredUnderTheSavedPath();
};

void TstFilesArea::savedProjectOpensAgainAndIsRemembered()
{
    Stubs s;
    s.place();
    QVERIFY(!s.files.askSave()); // cancelled
    s.saveAnswer = s.dir.filePath(QStringLiteral("cut"));
    s.answers = {int(QMessageBox::Save)};
    QVERIFY(s.files.askSave());
    QCOMPARE(s.files.filePath(), s.dir.filePath(QStringLiteral("cut.jorvedit")));
    QVERIFY(!s.undo.isModified());
    QCOMPARE(s.notices.last(), QStringLiteral("Saved the project"));

    const Project saved = s.undo.project();
    s.files.replaceProject(Project(), QString());
    QCOMPARE(s.left, 1);
    QVERIFY(s.files.openProject(s.dir.filePath(QStringLiteral("cut.jorvedit"))));
    QCOMPARE(s.undo.project().clips.size(), saved.clips.size());
    QCOMPARE(s.undo.history().undoCount(), 0);
    QCOMPARE(s.settings.value(QStringLiteral("recent")).toStringList(),
             QStringList({s.dir.filePath(QStringLiteral("cut.jorvedit"))}));
    QVERIFY(!s.files.openProject(s.dir.filePath(QStringLiteral("design.jvscene"))));
}

void TstFilesArea::autosaveIsRecoveredUnderTheSavedPath()
{
    Stubs s;
    s.files.autosave(); // nothing to keep yet
    QVERIFY(!QFileInfo::exists(s.files.autosavePath()));
    s.place();
    s.files.autosave();
    QVERIFY(QFileInfo::exists(s.files.autosavePath()));

    s.files.replaceProject(Project(), QString());
    s.answers = {int(QMessageBox::Yes)};
    s.files.recoverAutosave();
    QCOMPARE(s.undo.project().clips.size(), 1);
    QVERIFY(s.undo.isModified());
}

QTEST_MAIN(TstFilesArea)
#include "tst_filesarea.moc"
