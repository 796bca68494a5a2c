// The design code and scene rows: word edits and their merge keys, and the
// recipe files they save under a cleaned name, never through a link.
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Works the design code and scene rows of the effect controls with the file and question dialogs
// replaced by recorders. A test puts a recipe on the only clip, sets chosen to the path a dialog
// should return, clicks a button, and then reads the recorded steps, the warnings or the files in
// the temporary folder. The recipe is JSON on the clip, kept in designCode for "jvcode" and in
// scene for the other generator. The fixture does not hand an edited project back, so a test calls
// setProject where the next action builds on the last.
struct Shown
{
    // Declared first and so destroyed last: the folder outlives the panel and the context that use
    // it.
    TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    Project project;
    int32_t clip = 0;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;
    // The full path the save dialog was offered, folder and file name together.
    QString proposal;
    QString openedIn; // the folder an open dialog started in
    // The path both file choosers return. Empty stands for a cancelled dialog.
    QString chosen;
    // One entry for each question or warning, as "title: text".
    QStringList warnings;

    Shown(const QString &generator, const QJsonObject &recipe)
    {
        // The choosers read chosen at the moment of the click, so a test can set it after
        // construction and change it between clicks.
        context->registerSaveFileChooser([this](QWidget *, const QString &, const QString &folder, const QString &) {
            proposal = folder;
            return chosen;
        });
        context->registerOpenFilesChooser([this](QWidget *, const QString &, const QString &folder, const QString &, bool) {
            openedIn = folder;
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        });
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            warnings.append(title + QStringLiteral(": ") + text);
            return 0;
        });
        // The rows reach the dialogs through the context, so it is set before any button can be
        // clicked.
        panel->setContext(context);
        Media m;
        m.generator = generator;
        m.hasVideo = true;
        m.durationUs = 40000000;
        // The next statement picks one of the two recipe fields by the generator and assigns to
        // the picked field itself, as both branches are lvalues.
        clip = put(project, project.addMedia(m), V1, 0, 100);
        (generator == QLatin1String("jvcode") ? project.clip(clip)->fx->designCode : project.clip(clip)->fx->scene) =
            recipe;
        // The recipe is already on the clip, so this first fill shows its words.
        panel->setProject(project, {clip});
        panel->resize(600, 900);
        panel->show();
        // Attached after the fill, so showing the recipe is not counted as a step.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
    }
    template <class T>
    T *find(const QString &name) const
    {
        return panel->findChild<T *>(name);
    }
    // Needs a recorded step. It copies the clip out of a Project that ends with the statement.
    Clip last() const { return *edits->last().at(0).value<Project>().clip(clip); }
};

// The name holds a colon and a slash, so saving has to clean it: "Show: part 1/2" is offered as
// "Show part 1 2". The name inside the recipe must stay as it is.
const QJsonObject kRecipe{{QStringLiteral("name"), QStringLiteral("Show: part 1/2")},
                          {QStringLiteral("words"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Hi")}}}};

} // namespace

class TestEffectRowDesign : public QObject
{
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void saveRecipe_data();
    void saveRecipe();
    void sceneLogo();
    void openCode_data();
    void openCode();
    void codeStatus();
    void sceneStatus_data();
    void sceneStatus();
};

// emptyKept tells the two rows apart: when a word is deleted, a design code drops its entry while
// a scene keeps it.
void TestEffectRowDesign::words_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("emptyKept");
    QTest::newRow("design code") << "jvcode" << "codeWords_title" << "jvcode:title" << "Design words" << false;
    QTest::newRow("scene") << "jvscene" << "sceneWords_title" << "jvscene:title" << "Scene words" << true;
}

void TestEffectRowDesign::words()
{
    QFETCH(QString, generator);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, what);
    QFETCH(bool, emptyKept);
    Shown s(generator, kRecipe);
    auto *box = s.find<QLineEdit>(field);
    QVERIFY(box && box->isVisible());
    // The fill showed the clip's word without a step.
    QCOMPARE(box->text(), QStringLiteral("Hi"));
    QVERIFY(s.edits->isEmpty());
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("!!"));
    // One step for each key. The merge key names the word, as in "jvcode:title", so edits of
    // different words do not merge.
    QCOMPARE(s.edits->size(), 2);
    QCOMPARE(s.edits->last().at(1).toString(), what);
    QCOMPARE(s.edits->last().at(2).toString(), key);
    // Reads the last step each time it is called, so the same lambda serves the typing and the
    // later deletion.
    const auto recipe = [&] {
        const Clip c = s.last();
        return generator == QLatin1String("jvcode") ? c.fx->designCode : c.fx->scene;
    };
    QCOMPARE(recipe().value(QStringLiteral("words")).toObject().value(QStringLiteral("title")).toString(),
             QStringLiteral("Hi!!"));
    // Editing a word must leave the other parts of the recipe alone.
    QCOMPARE(recipe().value(QStringLiteral("name")).toString(), QStringLiteral("Show: part 1/2"));
    // Hands the result back as the window would, so the deletion starts from a clip that holds
    // "Hi!!".
    s.panel->setProject(s.edits->last().at(0).value<Project>(), {s.clip});
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Asks whether the entry exists, because reading its value would give an empty string in both
    // cases.
    QCOMPARE(recipe().value(QStringLiteral("words")).toObject().contains(QStringLiteral("title")), emptyKept);
}

void TestEffectRowDesign::saveRecipe_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("design code") << "jvcode" << "codeSave" << "Show part 1 2.jvcode";
    QTest::newRow("scene") << "jvscene" << "sceneSave" << "Show part 1 2.jvscene";
}

// Saves three times with the same button: to a good path, into a folder that does not exist, and
// onto a link. None of them may make a step.
void TestEffectRowDesign::saveRecipe()
{
    QFETCH(QString, generator);
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    Shown s(generator, kRecipe);
    s.chosen = s.dir.filePath(fileName);
    s.find<QToolButton>(button)->click();
    QCOMPARE(QFileInfo(s.proposal).fileName(), fileName);
    // The proposed folder is the user's documents folder, whatever path the dialog then returns.
    QCOMPARE(QFileInfo(s.proposal).absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath());
    QVERIFY(s.warnings.isEmpty());
    // The file opens again as the recipe it was, by the recipe's own reader.
    QString why;
    if (generator == QLatin1String("jvcode")) {
        DesignCode back;
        QVERIFY2(DesignCode::load(s.chosen, &back, &why), qPrintable(why));
        QCOMPARE(back.name, QStringLiteral("Show: part 1/2"));
        QCOMPARE(back.words.value(QStringLiteral("title")), QStringLiteral("Hi"));
    } else {
        // The fixture's scene has no parts, which the file reader refuses: read the JSON as written.
        QFile f(s.chosen);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const SceneDesign back = SceneDesign::fromJson(QJsonDocument::fromJson(f.readAll()).object());
        QCOMPARE(back.name, QStringLiteral("Show: part 1/2"));
        QCOMPARE(back.words.value(QStringLiteral("title")), QStringLiteral("Hi"));
    }

    // A folder that is not there: the writer's own reason, titled as the dialog.
    s.chosen = s.dir.filePath(QStringLiteral("gone/") + fileName);
    s.find<QToolButton>(button)->click();
    QCOMPARE(s.warnings.size(), 1);
    // Only the start of the reason is compared, up to "The file c". The title in front must be
    // that of the save dialog.
    QVERIFY2(s.warnings.first().startsWith(QStringLiteral("Save as .%1...: The file c").arg(generator)),
             qPrintable(s.warnings.first()));
    // A failed save must leave nothing behind at the chosen path.
    QVERIFY(!QFileInfo::exists(s.chosen));
    // Without this the count after the next save would include the warning about the missing
    // folder.
    s.warnings.clear();

    // A link is refused and its target kept.
    const QString target = s.dir.filePath(QStringLiteral("target"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("keep");
    // Closing writes the text out and lets the same object be opened again for reading below.
    t.close();
    s.chosen = s.dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(target, s.chosen));
    // Writing through the link would replace "keep" in the target, so the target is read back as
    // well as the warning counted.
    s.find<QToolButton>(button)->click();
    QCOMPARE(s.warnings.size(), 1);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("keep"));
    QVERIFY(s.edits->isEmpty());
}

// Goes through a logo's life in order: none to remove, a refused file, an accepted one, and its
// removal.
void TestEffectRowDesign::sceneLogo()
{
    Shown s(QStringLiteral("jvscene"), kRecipe);
    // No logo yet: the close button records nothing.
    s.find<QToolButton>(QStringLiteral("sceneNoLogo"))->click();
    QVERIFY(s.edits->isEmpty());
    const QString fifo = s.dir.filePath(QStringLiteral("logo.png"));
    // A named pipe with a picture's file name. Opening one to read normally waits for a writer, so
    // the row has to refuse it by its file type and warn, not try to read it.
    QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    s.chosen = fifo;
    s.find<QToolButton>(QStringLiteral("sceneLogo"))->click();
    QVERIFY(s.edits->isEmpty());
    QCOMPARE(s.warnings.size(), 1);
    const QString picture = s.dir.filePath(QStringLiteral("brand.png"));
    QFile p(picture);
    QVERIFY(p.open(QIODevice::WriteOnly));
    // These three bytes are no real picture. Choosing a logo still makes a step, so the contents
    // are not checked at this point.
    p.write("png");
    p.close();
    s.chosen = picture;
    s.find<QToolButton>(QStringLiteral("sceneLogo"))->click();
    QCOMPARE(s.openedIn, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.edits->last().at(1).toString(), QStringLiteral("Scene logo"));
    // The button takes its text from the clip, so the result has to be handed back before the name
    // is read. It shows the file name without the folder.
    s.panel->setProject(s.edits->last().at(0).value<Project>(), {s.clip});
    QCOMPARE(s.find<QToolButton>(QStringLiteral("sceneLogo"))->text(), QStringLiteral("brand.png"));
    s.find<QToolButton>(QStringLiteral("sceneNoLogo"))->click();
    QCOMPARE(s.edits->size(), 2);
    // Removing the logo takes the entry out of the recipe and does not leave an empty one.
    QVERIFY(!s.last().fx->scene.contains(QStringLiteral("logo")));
}

void TestEffectRowDesign::openCode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    // A complete design code. It has one word the clip also has and one it lacks, and a picture
    // given by a bare file name to be resolved against the file's folder. That picture is never
    // created, so resolving does not depend on it being there.
    const QByteArray good = QJsonDocument(QJsonObject{
                                              {QStringLiteral("format"), QStringLiteral("jorv-design-code")},
                                              {QStringLiteral("name"), QStringLiteral("Bold intro")},
                                              {QStringLiteral("kind"), QStringLiteral("intro")},
                                              {QStringLiteral("words"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Hello")},
                                                                                    {QStringLiteral("sub"), QStringLiteral("Below")}}},
                                              {QStringLiteral("layers"),
                                               QJsonArray{QJsonObject{{QStringLiteral("tool"), QStringLiteral("image")},
                                                                      {QStringLiteral("image"), QStringLiteral("mark.png")}}}}})
                                .toJson();
    QTest::newRow("design code") << good << QString();
    QTest::newRow("not JSON") << QByteArray("{ nope") << "This design code cannot be read";
    // Valid JSON of another format gets a different message from text that is not JSON at all.
    QTest::newRow("other format") << QByteArray("{\"format\":\"jorv-scene\"}") << "This is not an JORV design code (.jvcode).";
    QTest::newRow("array") << QByteArray("[1,2]") << "This is not an JORV design code (.jvcode).";
    QTest::newRow("newer") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":2}")
                           << "This design code was made by a newer JORV Editor; update the editor to open it.";
    // 2 * 1024 * 1024 + 1 is 2097153 bytes, one over the limit. The message speaks of reading, so
    // the size is refused before the contents are looked at.
    QTest::newRow("over 2 MiB") << QByteArray(2 * 1024 * 1024 + 1, ' ') << "The file could not be read.";
}

void TestEffectRowDesign::openCode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    Shown s(QStringLiteral("jvcode"), kRecipe);
    // Cancelled: nothing.
    s.find<QToolButton>(QStringLiteral("codeOpen"))->click();
    QVERIFY(s.edits->isEmpty() && s.warnings.isEmpty());
    s.chosen = s.dir.filePath(QStringLiteral("other.jvcode"));
    QFile f(s.chosen);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before the click, so the row reads the complete file.
    f.close();
    s.find<QToolButton>(QStringLiteral("codeOpen"))->click();
    if (!warning.isEmpty()) {
        QCOMPARE(s.warnings.size(), 1);
        // Compared from the start only, so a message may go on with details, as the one for
        // unreadable JSON can.
        QVERIFY2(s.warnings.first().startsWith(QStringLiteral("Open .jvcode...: ") + warning), qPrintable(s.warnings.first()));
        QVERIFY(s.edits->isEmpty());
        // A refused file ends here: one warning, no step, and the clip keeps its recipe.
        return;
    }
    QVERIFY(s.warnings.isEmpty());
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.edits->last().at(1).toString(), QStringLiteral("Design: Bold intro"));
    // Opening a file is a step of its own, so it must not merge with typing before or after it.
    QCOMPARE(s.edits->last().at(2).toString(), QString());
    const QJsonObject code = s.last().fx->designCode;
    // The clip's own words stay; the file's others come with it.
    const QJsonObject words = code.value(QStringLiteral("words")).toObject();
    // Both sides have a title, "Hi" on the clip and "Hello" in the file, and the clip's wins. Only
    // the file has "sub", so "Below" is taken over.
    QCOMPARE(words.value(QStringLiteral("title")).toString(), QStringLiteral("Hi"));
    QCOMPARE(words.value(QStringLiteral("sub")).toString(), QStringLiteral("Below"));
    QCOMPARE(code.value(QStringLiteral("kind")).toString(), QStringLiteral("intro"));
    // A picture named beside the file is found there.
    QCOMPARE(code.value(QStringLiteral("layers")).toArray().at(0).toObject().value(QStringLiteral("image")).toString(),
             QFileInfo(s.dir.filePath(QStringLiteral("mark.png"))).absoluteFilePath());
}

void TestEffectRowDesign::codeStatus()
{
    QJsonObject recipe = kRecipe;
    // The kind is stored as a short word and shown by its full name, so "lower" reads "Lower
    // third" in the status line.
    recipe.insert(QStringLiteral("kind"), QStringLiteral("lower"));
    Shown s(QStringLiteral("jvcode"), recipe);
    // Other rows have a label named "status" too, so the search starts from this group's own
    // widget.
    QLabel *status = s.find<QWidget>(QStringLiteral("designCodeRows"))->findChild<QLabel *>(QStringLiteral("status"));
    QCOMPARE(status->text(), QStringLiteral("Lower third \u00b7 Show: part 1/2"));
}

// The status line begins with a name that depends on the kinds of the scene's elements, followed
// by the recipe's name.
void TestEffectRowDesign::sceneStatus_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("status");
    QTest::newRow("no elements") << QStringList() << "Logo reveal \u00b7 Show: part 1/2";
    QTest::newRow("2D only") << QStringList{"background", "title", "Word"} << "Logo reveal \u00b7 Show: part 1/2";
    // One 3D element is enough: "drum" changes the name although "background" stands before it.
    QTest::newRow("a 3D word") << QStringList{"background", "drum"} << "3D kinetic text \u00b7 Show: part 1/2";
}

void TestEffectRowDesign::sceneStatus()
{
    QFETCH(QStringList, kinds);
    QFETCH(QString, status);
    QJsonObject recipe = kRecipe;
    QJsonArray elements;
    for (const QString &k : kinds)
        elements.append(QJsonObject{{QStringLiteral("kind"), k}});
    // With no kinds this inserts an empty array, so that row tests an empty list and not a missing
    // entry.
    recipe.insert(QStringLiteral("elements"), elements);
    Shown s(QStringLiteral("jvscene"), recipe);
    QLabel *label = s.find<QWidget>(QStringLiteral("sceneRows"))->findChild<QLabel *>(QStringLiteral("status"));
    QCOMPARE(label->text(), status);
}

QTEST_MAIN(TestEffectRowDesign)
#include "tst_effectrowdesign.moc"
