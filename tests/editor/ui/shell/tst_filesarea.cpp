// Project files on their own: an undo area and stub host callbacks stand in
// for the window.
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// How a crash left the recovery copy and its project file.
enum class Left {
    SavedAfterTheCopy,       // autosave, then a save
    WrittenElsewhereAfter,   // autosave, then another program wrote the file
    CopyNewer,               // save, edit, autosave
    NeverSaved,              // edit, autosave of an untitled project
    RecordOfAnotherCopy,     // the copy was not finished after its record
    FormerCopyNewer,         // a former version's copy, later than the file
    FormerCopyOlder,         // a former version's copy, earlier than the file
};

struct Stubs
{
    explicit Stubs(const QString &folder = QString())
        : folder(folder.isEmpty() ? dir.path() : folder)
    {
        context.registerSaveFileChooser(
            [this](QWidget *, const QString &, const QString &, const QString &) { return saveAnswer; });
    }

    TempDataDir dir;
    QString folder;
    QString saveAnswer;
    QList<int> answers;
    QStringList questions;
    QStringList notices;
    QList<bool> titles;
    // The projects handed to new editors.
    QStringList handed;
    int left = 0;
    EditorContext context;
    QSettings settings{folder + QStringLiteral("/editor.ini"), QSettings::IniFormat};
    UndoArea undo{UndoArea::Services{&context},
                  UndoArea::Host{[] { return true; }, [this](bool modified) { title(modified); }, [] {},
                                 [this](const QString &text) { notices.append(text); }, [](const QString &) {}}};
    FilesArea files{FilesArea::Services{nullptr, &context, &settings, &undo, folder},
                    FilesArea::Host{[this](const QString &, const QString &text, int, int) {
                                        questions.append(text);
                                        return answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
                                    },
                                    [this](const QString &text) { notices.append(text); },
                                    [this](bool modified) { title(modified); },
                                    [] {},
                                    [this] { ++left; },
                                    {},
                                    [this](const QString &path) {
                                        handed.append(path);
                                        return true;
                                    }}};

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
    void onlyNewerWorkIsOffered_data();
    void onlyNewerWorkIsOffered();
    void twoEditorsKeepACopyEach();
    void everyCrashedEditorsWorkIsOffered();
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
    TempDataDir shared;
    QString copy;
    {
        Stubs s(shared.path());
        s.files.autosave(); // nothing to keep yet
        QVERIFY(!QFileInfo::exists(s.files.autosavePath()));
        s.place();
        s.files.autosave();
        copy = s.files.autosavePath();
        QVERIFY(QFileInfo::exists(copy));
        // The run's own copy is its work, not a crash's.
        s.files.recoverAutosave();
        QVERIFY(s.questions.isEmpty());
    }

    Stubs next(shared.path());
    next.answers = {int(QMessageBox::Yes)};
    next.files.recoverAutosave();
    QCOMPARE(next.undo.project().clips.size(), 1);
    QVERIFY(next.undo.isModified());
    QCOMPARE(next.files.autosavePath(), copy);
}

namespace {

int clipsIn(const QString &path)
{
    Project p;
    QString why;
    return readProjectFile(path, p, why) ? int(p.clips.size()) : -1;
}

void setTime(const QString &path, const QDateTime &time)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

void TstFilesArea::onlyNewerWorkIsOffered_data()
{
    QTest::addColumn<Left>("left");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("namesTheFile");
    // Clips in the window after a Yes, and in the project file.
    QTest::addColumn<int>("clipsAfter");
    QTest::addColumn<bool>("underThePath");
    QTest::newRow("a save after the copy") << Left::SavedAfterTheCopy << false << false << 0 << false;
    QTest::newRow("the file written elsewhere after the copy")
        << Left::WrittenElsewhereAfter << false << false << 0 << false;
    QTest::newRow("the copy newer than the file") << Left::CopyNewer << true << true << 2 << true;
    QTest::newRow("a never saved project") << Left::NeverSaved << true << false << 1 << false;
    QTest::newRow("a copy its record does not fit") << Left::RecordOfAnotherCopy << true << false << 3 << false;
    QTest::newRow("a former version's copy, newer") << Left::FormerCopyNewer << true << true << 2 << true;
    QTest::newRow("a former version's copy, older") << Left::FormerCopyOlder << false << false << 0 << false;
}

// A crashed run's copy is offered only when it holds work the project file
// lacks; the question then names both, and a copy older than the file never
// takes its place.
void TstFilesArea::onlyNewerWorkIsOffered()
{
    QFETCH(Left, left);
    QFETCH(bool, offered);
    QFETCH(bool, namesTheFile);
    QFETCH(int, clipsAfter);
    QFETCH(bool, underThePath);
    TempDataDir shared;
    const QString film = shared.filePath(QStringLiteral("film.jorvedit"));
    int clipsInFile = -1;
    {
        Stubs crashed(shared.path());
        crashed.saveAnswer = film;
        crashed.place();
        if (left != Left::NeverSaved)
            QVERIFY(crashed.files.saveAs());
        if (left != Left::NeverSaved)
            crashed.place();
        crashed.files.autosave();
        const QString copy = crashed.files.autosavePath();
        QCOMPARE(clipsIn(copy), left == Left::NeverSaved ? 1 : 2);
        switch (left) {
        case Left::SavedAfterTheCopy:
            QVERIFY(crashed.files.save());
            QVERIFY(!QFileInfo::exists(copy));
            break;
        case Left::WrittenElsewhereAfter: {
            Project other;
            put(other, addFile(other, 900), V1, 0, 20);
            QString why;
            QVERIFY(writeProjectFile(film, other, why));
            break;
        }
        case Left::RecordOfAnotherCopy: {
            Project unfinished = crashed.undo.project();
            put(unfinished, addFile(unfinished, 700), V1, 300, 20);
            QString why;
            QVERIFY(writeProjectFile(copy, unfinished, why));
            break;
        }
        case Left::FormerCopyNewer:
        case Left::FormerCopyOlder:
            crashed.settings.remove(QStringLiteral("autosave/copy"));
            setTime(film, QDateTime::currentDateTime().addSecs(-600));
            setTime(copy, QDateTime::currentDateTime().addSecs(left == Left::FormerCopyNewer ? -300 : -900));
            break;
        default:
            break;
        }
        clipsInFile = QFileInfo::exists(film) ? clipsIn(film) : -1;
        // Gone without closing, as a crash leaves it.
    }

    Stubs next(shared.path());
    next.answers = {int(QMessageBox::Yes)};
    next.files.recoverAutosave();
    QCOMPARE(next.questions.size(), offered ? 1 : 0);
    if (offered) {
        const QString &question = next.questions.first();
        QCOMPARE(question.contains(QDir::toNativeSeparators(film)), namesTheFile);
        if (namesTheFile) {
            const QString fileTime = QFileInfo(film).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(question.contains(fileTime), qPrintable(question));
        }
        QCOMPARE(next.undo.project().clips.size(), clipsAfter);
        QCOMPARE(next.files.filePath(), underThePath ? film : QString());
        QVERIFY(next.undo.isModified());
    } else {
        QVERIFY(!QFileInfo::exists(next.files.autosavePath()));
        QCOMPARE(next.undo.project().clips.size(), 0);
        // A copy set aside is told of; a save leaves none to tell of.
        QCOMPARE(next.notices.size(), left == Left::SavedAfterTheCopy ? 0 : 1);
        if (!next.notices.isEmpty())
            QVERIFY2(next.notices.first().contains(QDir::toNativeSeparators(film)), qPrintable(next.notices.first()));
    }
    // The file itself is as the crash left it.
    QCOMPARE(QFileInfo::exists(film) ? clipsIn(film) : -1, clipsInFile);
}

// Two editors on one data folder: each keeps its own copy, and the one that
// crashed leaves its copy to the next editor that takes its place.
void TstFilesArea::twoEditorsKeepACopyEach()
{
    TempDataDir shared;
    Stubs first(shared.path());
    auto second = std::make_unique<Stubs>(shared.path());
    QVERIFY(first.files.autosavePath() != second->files.autosavePath());
    first.place();
    second->place();
    second->place();
    first.files.autosave();
    second->files.autosave();
    QCOMPARE(clipsIn(first.files.autosavePath()), 1);
    const QString secondCopy = second->files.autosavePath();
    QCOMPARE(clipsIn(secondCopy), 2);
    second.reset(); // crashed

    // The next editor writes over no copy before it has offered it, and
    // takes the copy's place once it holds its work.
    Stubs third(shared.path());
    QVERIFY(third.files.autosavePath() != secondCopy);
    QVERIFY(third.files.autosavePath() != first.files.autosavePath());
    third.answers = {int(QMessageBox::Yes)};
    third.files.recoverAutosave();
    QCOMPARE(third.undo.project().clips.size(), 2);
    QCOMPARE(third.files.autosavePath(), secondCopy);
    // The first editor's copy is still its own.
    QCOMPARE(clipsIn(first.files.autosavePath()), 1);
}

// Two editors on one folder crash, each with its own project's work: the
// next start offers the first and hands the second to a new editor, which
// offers it as it opens that project.
void TstFilesArea::everyCrashedEditorsWorkIsOffered()
{
    TempDataDir shared;
    const QStringList films{shared.filePath(QStringLiteral("one.jorvedit")),
                            shared.filePath(QStringLiteral("two.jorvedit"))};
    {
        Stubs one(shared.path());
        Stubs two(shared.path());
        int n = 0;
        for (Stubs *s : {&one, &two}) {
            s->saveAnswer = films.at(n++);
            QVERIFY(s->files.saveAs());
            for (int i = 0; i < n; ++i)
                s->place();
            s->files.autosave();
        }
    }
    Stubs next(shared.path());
    next.answers = {int(QMessageBox::Yes)};
    next.files.recoverAutosave();
    QCOMPARE(next.questions.size(), 1);
    QCOMPARE(next.files.filePath(), films.at(0));
    QCOMPARE(next.undo.project().clips.size(), 1);
    QCOMPARE(next.handed, QStringList{films.at(1)});

    Stubs handedTo(shared.path());
    handedTo.answers = {int(QMessageBox::Yes)};
    QVERIFY(handedTo.files.openProject(films.at(1)));
    QCOMPARE(handedTo.questions.size(), 1);
    QCOMPARE(handedTo.undo.project().clips.size(), 2);
    QVERIFY(handedTo.undo.isModified());
    QVERIFY(handedTo.files.save());
    QCOMPARE(clipsIn(films.at(1)), 2);
    QVERIFY(next.files.save());
    QCOMPARE(clipsIn(films.at(0)), 1);
    QVERIFY(QDir(shared.path()).entryList({QStringLiteral("autosave*.jorvedit")}, QDir::Files).isEmpty());
}

QTEST_MAIN(TstFilesArea)
#include "tst_filesarea.moc"
