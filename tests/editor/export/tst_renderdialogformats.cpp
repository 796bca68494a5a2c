// The export dialog's format tree and profiles, exporting and queueing, and
// the Video tool page, unshown; questions and file choices answered in code.
#include "editor/export/containerformat.h"
#include "editor/export/exportprofiles.h"
#include "editor/export/renderdialog.h"
#include "editor/export/renderqueue.h"

#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace editor;

namespace {

// Searches the two levels the tree has, headings and their children, and returns the first child
// whose Qt::UserRole data in column 0 equals the id. Headings themselves are not compared. The
// result is null for an unknown id, so callers check it before use.
QTreeWidgetItem *itemFor(QTreeWidget *tree, const QString &id)
{
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            if (tree->topLevelItem(g)->child(i)->data(0, Qt::UserRole).toString() == id)
                return tree->topLevelItem(g)->child(i);
    return nullptr;
}

// As Ctrl+click: the item joins the selection and becomes the current one.
void ctrlClick(QTreeWidget *tree, const QString &id)
{
    // A failed QVERIFY2 marks the test as failed but returns from this helper alone; the test
    // function that called it carries on with the next line.
    QTreeWidgetItem *item = itemFor(tree, id);
    QVERIFY2(item, qPrintable(id));
    tree->setCurrentItem(item, 0, QItemSelectionModel::Select);
}

// As a plain click: ClearAndSelect drops the earlier selection, so the item ends up as both the
// current one and the sole selected one.
void click(QTreeWidget *tree, const QString &id)
{
    QTreeWidgetItem *item = itemFor(tree, id);
    QVERIFY2(item, qPrintable(id));
    tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase once and init before each
// test and each data row. A slot ending in _data fills the table for the test of the same name.
class TestRenderDialogFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void opensOnRememberedPreset();
    void selectionRules();
    void watermarkSurvivesPresets();
    void profileFollowsProject();
    void selectPresetKeys_data();
    void selectPresetKeys();
    void videoToolPage();
    void profilesInAndOut();
    void deleteProfile();
    void queueSeveral();
    void progressAndStop();
    void exportsAndAsks();
    void pictureSequenceAsksForFirstPicture();
    void emptyFileAsksWhere();
    void videoTool_data();
    void videoTool();
    void missingEncoderIsNamed();

private:
    std::unique_ptr<RenderDialog> make(const QString &output, RenderQueue *queue = nullptr,
                                       const Project *project = nullptr);
    QString saveProfile(RenderDialog &d, const QString &name);

    // Holds the source clip for the whole run, as both projects refer to it by path. m_dir, by
    // contrast, is replaced before each test.
    QTemporaryDir m_media;
    Project m_short;
    Project m_long;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_store;
    std::shared_ptr<EditorContext> m_context;
    QStringList m_asked;  // "title|text" of every question
    int m_answer = 0;     // the button every question gets
    QString m_textAnswer; // the profile name typed
    QString m_saveAnswer; // the file chosen to save
    QString m_openAnswer; // the file chosen to open
    int m_saveAsked = 0;
    // Milliseconds, handed to the dialog as its clock, so that the time left can be checked
    // without waiting.
    qint64 m_now = 0;
};

void TestRenderDialogFormats::initTestCase()
{
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    // 500 is also the count m_long passes to filmProject, while m_short passes 25. Tests that let
    // an export finish use m_short; those that must catch it still running and stop it use m_long.
    spec.frames = 500;
    spec.withTone = true;
    QVERIFY(testsupport::makeVideo(m_media.filePath("clip.mkv"), spec));
    m_short = testsupport::filmProject(m_media.filePath("clip.mkv"), QSize(160, 90), 25, true);
    m_long = testsupport::filmProject(m_media.filePath("clip.mkv"), QSize(160, 90), 500, true);
}

void TestRenderDialogFormats::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A fresh ini file in the new folder, so no remembered preset, profile or watermark text
    // reaches the next test or the user's own settings.
    m_store = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    m_asked.clear();
    // No is the default, so a finished export is told not to open its folder and a file already
    // there is not replaced. The typed name, both file answers and the clock are not reset here: a
    // test that depends on one sets it itself.
    m_answer = QMessageBox::No;
    m_saveAsked = 0;
    m_context = std::make_shared<EditorContext>();
    // The answers are read from the members at the moment of the call, so a test can change them
    // between two steps on the same dialog, as deleteProfile does with No and then Yes.
    m_context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
        m_asked << title + QLatin1Char('|') + text;
        return m_answer;
    });
    // A null string stands for Cancel and gives ok = false. A string of blanks is not null, so it
    // arrives as an accepted name and the dialog itself has to turn it down.
    m_context->registerTextAsker([this](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = !m_textAnswer.isNull();
        return m_textAnswer;
    });
    m_context->registerSaveFileChooser([this](QWidget *, const QString &, const QString &, const QString &) {
        ++m_saveAsked;
        return m_saveAnswer;
    });
    m_context->registerOpenFilesChooser([this](QWidget *, const QString &, const QString &, const QString &, bool) {
        // An empty answer becomes an empty list, not a list holding one empty name, which is how a
        // cancelled choice looks.
        return m_openAnswer.isEmpty() ? QStringList() : QStringList{m_openAnswer};
    });
    m_context->registerWindowClock([this] { return m_now; });
}

// Builds a dialog that is never shown, on m_short unless a project is given. Dialogs made within
// one test share m_store, so a second one finds what the first one remembered.
std::unique_ptr<RenderDialog> TestRenderDialogFormats::make(const QString &output, RenderQueue *queue,
                                                            const Project *project)
{
    auto d = std::make_unique<RenderDialog>(project ? *project : m_short, QStringLiteral("Trip"),
                                            QDir::toNativeSeparators(output), m_store.get(), queue);
    // The context must be in place before the test acts on the dialog, since questions, file
    // choices and the clock all come through it.
    d->setContext(m_context);
    return d;
}

// Goes through the same path as the Save as profile button's question, with the name as the typed
// answer. It returns the id of the last profile in the list, which is the new one because new
// profiles are appended; if the name is refused, that is an older one or an empty string.
QString TestRenderDialogFormats::saveProfile(RenderDialog &d, const QString &name)
{
    m_textAnswer = name;
    d.saveAsProfile();
    return d.profiles().isEmpty() ? QString() : d.profiles().last().id;
}

void TestRenderDialogFormats::opensOnRememberedPreset()
{
    // The name given ends in .mov while the store is still empty. The dialog falls back to
    // yt-1080, whose container is mp4, and the file name below has to follow it to Trip.mp4.
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mov")));
    QTreeWidget *tree = d->formatTree();
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("yt-1080"));
    QCOMPARE(tree->currentItem()->toolTip(0), QStringLiteral("H.264 (AVC) · 1920 × 1080"));
    QCOMPARE(d->formatBox()->currentData().toString(), QStringLiteral("mp4"));
    QCOMPARE(d->makeJob().size, QSize(1920, 1080));
    QCOMPARE(d->fileName(), QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("Trip.mp4"))));
    // Opening alone already writes the preset to the store, before anything is clicked.
    QCOMPARE(m_store->value(QStringLiteral("export/lastPreset")).toString(), QStringLiteral("yt-1080"));

    // Groups are headings, video tools are not listed, a length limit shows.
    bool limited = false;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        // Exactly this flag and no other: without ItemIsSelectable a heading can never become part
        // of the selection that is exported or queued.
        QCOMPARE(group->flags(), Qt::ItemIsEnabled);
        QVERIFY(group->font(0).bold());
        QCOMPARE(group->foreground(0).color(), QColor(245, 166, 35));
        for (int i = 0; i < group->childCount(); ++i) {
            QVERIFY(!group->child(i)->data(0, Qt::UserRole).toString().startsWith(QLatin1String("vtool-")));
            // Gathered over all groups, as one preset with a length limit is enough.
            limited = limited || group->child(i)->toolTip(0).contains(QStringLiteral(" · up to "));
        }
    }
    QVERIFY(limited);

    // A profile's group comes first.
    const QString id = saveProfile(*d, QStringLiteral("Mine"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("My profiles"));
    // Saving also makes the new profile the current item and the remembered preset, in place of
    // yt-1080.
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), id);
    QCOMPARE(m_store->value(QStringLiteral("export/lastPreset")).toString(), id);
}

void TestRenderDialogFormats::selectionRules()
{
    // Declared before the dialog, which keeps a bare pointer to it, so that it is destroyed after
    // the dialog.
    RenderQueue queue(m_dir->filePath(QStringLiteral("queue.json")));
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), &queue);
    const QString id = saveProfile(*d, QStringLiteral("Mine"));
    QVERIFY(d->deleteProfileButton()->isEnabled());
    click(d->formatTree(), QStringLiteral("yt-720"));
    QVERIFY(!d->deleteProfileButton()->isEnabled());
    QCOMPARE(d->queueButton()->text(), QStringLiteral("Add to render queue"));
    QVERIFY(d->exportButton()->isEnabled());

    ctrlClick(d->formatTree(), id);
    ctrlClick(d->formatTree(), QStringLiteral("yt-4k"));
    // yt-720 from the plain click, then the profile and yt-4k added to it.
    QCOMPARE(d->selectedPresets().size(), 3);
    QCOMPARE(d->queueButton()->text(), QStringLiteral("Add 3 films to render queue"));
    // Export now makes a single film, so with three selected only the queue is open.
    QVERIFY(!d->exportButton()->isEnabled());
    // The controls follow the current item among them.
    QCOMPARE(d->makeJob().size, QSize(3840, 2160));
    // The delete button goes by the current item, not the selection: the profile is still selected
    // here, but yt-4k was added last and is current.
    QVERIFY(!d->deleteProfileButton()->isEnabled());
}

void TestRenderDialogFormats::watermarkSurvivesPresets()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    // Saved before a mark is set, so this profile records "no watermark" as part of its settings.
    const QString bare = saveProfile(*d, QStringLiteral("Bare"));
    d->markKindBox()->setCurrentIndex(d->markKindBox()->findData(1));
    d->watermarkTextBox()->setText(QStringLiteral("© Ana"));
    // A ready-made preset changes the size but says nothing about the mark, so the text typed
    // above has to stay.
    click(d->formatTree(), QStringLiteral("yt-720"));
    QCOMPARE(d->makeJob().watermarkText, QStringLiteral("© Ana"));
    QCOMPARE(d->makeJob().size, QSize(1280, 720));
    // A profile, unlike a preset, brings its own watermark settings: kind 0 replaces the text
    // mark.
    click(d->formatTree(), bare);
    QCOMPARE(d->markKindBox()->currentData().toInt(), 0);
    QVERIFY(d->makeJob().watermarkText.isEmpty());
}

void TestRenderDialogFormats::profileFollowsProject()
{
    QString id;
    {
        auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
        // Index 0 in both boxes means "as the project". The profile stores that as an empty size
        // and a rate of 0, not as the 160 × 90 of the project open now.
        d->sizeBox()->setCurrentIndex(0);
        d->rateBox()->setCurrentIndex(0);
        id = saveProfile(*d, QStringLiteral("  Follow  "));
        QCOMPARE(d->profiles().last().name, QStringLiteral("Follow"));
        QVERIFY(d->profiles().last().settings.size.isEmpty());
        QCOMPARE(d->profiles().last().settings.fps, 0);
        // The output path is left out of a profile, or using it later would aim at this film's
        // file.
        QVERIFY(d->profiles().last().settings.path.isEmpty());
        // A cancelled or blank name saves nothing.
        m_textAnswer = QString();
        d->saveAsProfile();
        m_textAnswer = QStringLiteral("   ");
        d->saveAsProfile();
        QCOMPARE(d->profiles().size(), 1);
    }
    Project other = m_short;
    other.size = QSize(1280, 720);
    other.fps = 50;
    // A second dialog on the same store but another project. It opens on the remembered profile,
    // and the empty size and zero rate now resolve to 1280 × 720 at 50.
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), nullptr, &other);
    QCOMPARE(d->formatTree()->currentItem()->data(0, Qt::UserRole).toString(), id);
    QCOMPARE(d->sizeBox()->currentIndex(), 0);
    QCOMPARE(d->makeJob().size, QSize(1280, 720));
    QCOMPARE(d->makeJob().fps, 50);
}

void TestRenderDialogFormats::selectPresetKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    // The page of the stacked widget: 0 for the film, 1 for the video tool.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("prores tool") << "vtool-prores" << true << 1 << ".mov";
    QTest::newRow("webm tool") << "vtool-webm" << true << 1 << ".webm";
    QTest::newRow("film preset") << "yt-720" << true << 0 << ".mp4";
    // An unknown key stays on the film page and keeps the mp4 name, but leaves nothing selected in
    // the tree.
    QTest::newRow("unknown") << "no-such" << false << 0 << ".mp4";
}

void TestRenderDialogFormats::selectPresetKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(int, page);
    QFETCH(QString, suffix);
    RenderQueue queue(m_dir->filePath(QStringLiteral("queue.json")));
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), &queue);
    QCOMPARE(d->selectPreset(key), found);
    QCOMPARE(d->findChild<QStackedWidget *>()->currentIndex(), page);
    QCOMPARE(d->videoToolMode(), page == 1);
    QVERIFY(d->fileName().endsWith(suffix));
    // isHidden and not isVisible: the dialog is never shown, so isVisible would be false for both
    // pages.
    QCOMPARE(d->queueButton()->isHidden(), page == 1);
    QCOMPARE(d->exportButton()->text(),
             page == 1 ? QStringLiteral("Make the video tool") : QStringLiteral("Export now"));
    if (!found)
        QVERIFY(d->formatTree()->selectedItems().isEmpty());
    if (page == 1) {
        // Covers both tool rows: for vtool-webm each side is false.
        QCOMPARE(d->proresToolButton()->isChecked(), key == QLatin1String("vtool-prores"));
        QVERIFY(d->formatTree()->selectedItems().isEmpty());
        QCOMPARE(d->toolFileLabel()->text(), d->fileName());
    }
}

void TestRenderDialogFormats::videoToolPage()
{
    RenderQueue queue(m_dir->filePath(QStringLiteral("queue.json")));
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), &queue);
    click(d->formatTree(), QStringLiteral("yt-720"));
    d->markKindBox()->setCurrentIndex(d->markKindBox()->findData(1));
    d->watermarkTextBox()->setText(QStringLiteral("Ana"));
    d->videoToolButton()->click();
    QVERIFY(d->videoToolMode());
    // The tool page overrides the film preset: a codec with alpha, no sound, and size and rate
    // back to the project's. The watermark typed for the film is the part that carries over.
    EncodeSettings j = d->makeJob();
    QCOMPARE(j.codec, QStringLiteral("vp9"));
    QVERIFY(j.alpha);
    QCOMPARE(j.audioCodec, QStringLiteral("none"));
    QCOMPARE(j.watermarkText, QStringLiteral("Ana"));
    QCOMPARE(d->sizeBox()->currentIndex(), 0);
    QCOMPARE(d->rateBox()->currentIndex(), 0);

    // setChecked emits toggled but not clicked, so the codec and file suffix have to follow the
    // button's state and not a mouse click.
    d->proresToolButton()->setChecked(true);
    j = d->makeJob();
    QCOMPARE(j.codec, QStringLiteral("prores"));
    QCOMPARE(j.profile, QStringLiteral("4444"));
    QVERIFY(d->fileName().endsWith(QStringLiteral("Trip.mov")));
    QCOMPARE(d->toolFileLabel()->text(), d->fileName());
    d->webmToolButton()->setChecked(true);
    QVERIFY(d->fileName().endsWith(QStringLiteral("Trip.webm")));

    // Back to the film: the last chosen film preset again.
    d->filmButton()->click();
    QVERIFY(!d->videoToolMode());
    QCOMPARE(d->findChild<QStackedWidget *>()->currentIndex(), 0);
    QCOMPARE(d->exportButton()->text(), QStringLiteral("Export now"));
    QVERIFY(!d->queueButton()->isHidden());
    QCOMPARE(d->formatTree()->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("yt-720"));
    QCOMPARE(d->makeJob().codec, QStringLiteral("h264"));
    QVERIFY(d->fileName().endsWith(QStringLiteral("Trip.mp4")));
}

void TestRenderDialogFormats::profilesInAndOut()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    // With no profiles there is nothing to write, so the user is told why and the file chooser
    // must not open.
    d->exportProfiles();
    QCOMPARE(m_asked,
             QStringList{QStringLiteral(
                 "Export profiles...|Save a profile first: choose the settings and press Save as profile.")});
    QCOMPARE(m_saveAsked, 0);

    saveProfile(*d, QStringLiteral("One"));
    saveProfile(*d, QStringLiteral("Two"));
    m_saveAnswer = m_dir->filePath(QStringLiteral("profiles.json"));
    d->exportProfiles();
    QCOMPARE(m_saveAsked, 1);
    m_openAnswer = m_saveAnswer;
    d->importProfiles();
    // Importing the same file twice adds to the list and replaces nothing: 2 saved + 2 + 2 = 6.
    // The message counts the last import alone, hence 2.
    d->importProfiles();
    QCOMPARE(d->statusText()->text(), QStringLiteral("2 profile(s) imported."));
    QCOMPARE(d->profiles().size(), 6);
    QSet<QString> ids;
    for (const ExportPreset &p : d->profiles())
        ids.insert(p.id);
    // Six distinct ids show that imported profiles get new ones. With the ids from the file, the
    // set would shrink to 2 and the tree could not tell the copies apart.
    QCOMPARE(ids.size(), 6);
    QCOMPARE(loadExportProfiles(*m_store).size(), 6);
    QCOMPARE(d->formatTree()->currentItem()->data(0, Qt::UserRole).toString(), d->profiles().last().id);

    // A file that holds no profiles changes nothing and says so.
    m_asked.clear();
    // Well-formed JSON with an empty list; the missing file further down is the other way to end
    // up with no profiles. Each must give one message and leave the six alone.
    QFile empty(m_dir->filePath(QStringLiteral("empty.json")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.write("{\"profiles\": []}");
    empty.close();
    m_openAnswer = empty.fileName();
    d->importProfiles();
    QCOMPARE(d->profiles().size(), 6);
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().startsWith(QStringLiteral("Import profiles...|")));
    m_asked.clear();
    m_openAnswer = m_dir->filePath(QStringLiteral("missing.json"));
    d->importProfiles();
    QCOMPARE(d->profiles().size(), 6);
    QCOMPARE(m_asked.size(), 1);
}

void TestRenderDialogFormats::deleteProfile()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    saveProfile(*d, QStringLiteral("Keep"));
    saveProfile(*d, QStringLiteral("Gone"));
    // The dialog has the settings of "Gone" loaded now. Deleting it clears the selection but must
    // leave the controls as they are.
    const int codecBefore = d->videoCodecBox()->currentIndex();
    m_answer = QMessageBox::No;
    d->deleteProfile();
    QCOMPARE(d->profiles().size(), 2);
    QCOMPARE(m_asked, QStringList{QStringLiteral("Delete this profile|Delete the profile \"Gone\"?")});
    m_answer = QMessageBox::Yes;
    d->deleteProfile();
    QCOMPARE(d->profiles().size(), 1);
    QCOMPARE(d->profiles().first().name, QStringLiteral("Keep"));
    QCOMPARE(loadExportProfiles(*m_store).size(), 1);
    QVERIFY(d->formatTree()->selectedItems().isEmpty());
    QCOMPARE(d->videoCodecBox()->currentIndex(), codecBefore);
    // A ready-made preset is never deleted.
    click(d->formatTree(), QStringLiteral("yt-720"));
    m_asked.clear();
    d->deleteProfile();
    // The answer is still Yes from above, so the lack of a question is what shows that the preset
    // was turned away.
    QVERIFY(m_asked.isEmpty());
}

void TestRenderDialogFormats::queueSeveral()
{
    RenderQueue queue(m_dir->filePath(QStringLiteral("queue.json")));
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), &queue);
    // The slash and the colon cannot be used freely in file names. Each becomes a hyphen in the
    // path, "A/B: 1" giving "A-B- 1", while the job's format keeps the name as typed.
    const QString odd = saveProfile(*d, QStringLiteral("A/B: 1"));
    QSignalSpy queued(d.get(), &RenderDialog::queued);
    click(d->formatTree(), QStringLiteral("yt-720"));
    ctrlClick(d->formatTree(), odd);
    d->addToRenderQueue();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.first().at(0).toInt(), 2);
    QCOMPARE(d->statusText()->text(),
             QStringLiteral("2 film(s) added to the render queue. They render in the background while you edit."));
    QCOMPARE(queue.jobs().size(), 2);
    const QString folder = m_dir->path() + QLatin1Char('/');
    // Jobs follow the order of selection, not of the tree: the profile's group is at the top of
    // the tree, yet the preset clicked first is job 0. With several films the preset name is added
    // to each file name, so they do not overwrite one another.
    QCOMPARE(queue.jobs().at(0).settings.path, folder + QStringLiteral("Trip - YouTube 720p.mp4"));
    QCOMPARE(queue.jobs().at(0).format, QStringLiteral("YouTube 720p"));
    QCOMPARE(queue.jobs().at(0).settings.size, QSize(1280, 720));
    QCOMPARE(queue.jobs().at(1).settings.path, folder + QStringLiteral("Trip - A-B- 1.mp4"));
    QCOMPARE(queue.jobs().at(1).format, QStringLiteral("A/B: 1"));
    QCOMPARE(queue.jobs().at(1).name, QStringLiteral("Trip"));
    // Each job carries the whole project as a document, so it can render later without the dialog.
    QCOMPARE(queue.jobs().at(1).project, m_short.writeDocument());
    QVERIFY(d->exportButton()->text() == QStringLiteral("Export now"));

    // Nothing selected: one film named by its codec.
    d->formatTree()->clearSelection();
    // The job is taken from the controls, and a single film keeps the plain file name without a
    // suffix.
    d->addToRenderQueue();
    QCOMPARE(queue.jobs().size(), 3);
    QCOMPARE(queue.jobs().at(2).format, QStringLiteral("H.264 (AVC)"));
    QCOMPARE(queue.jobs().at(2).settings.path, folder + QStringLiteral("Trip.mp4"));
    QCOMPARE(queued.last().at(0).toInt(), 1);
}

void TestRenderDialogFormats::progressAndStop()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")), nullptr, &m_long);
    d->sizeBox()->setCurrentIndex(0);
    QSignalSpy finished(d->exporter(), &Exporter::finished);
    QSignalSpy closed(d.get(), &QDialog::finished);
    // Set before the click, as the export's start time is read from this clock.
    m_now = 5000;
    d->exportButton()->click();
    QVERIFY(d->exporter()->isRunning());
    QCOMPARE(d->closeButton()->text(), QStringLiteral("Stop"));
    QVERIFY(!d->exportButton()->isEnabled());
    m_now = 15000;
    // Emitted by hand for exact figures. 10 s have passed for 250 frames, so the 750 left need 10
    // × 750 / 250 = 30 s. The bar runs to 1000 whatever the film's length, and 250 of 1000 puts it
    // at 250.
    emit d->exporter()->progress(250, 1000);
    QCOMPARE(d->progressBar()->value(), 250);
    QCOMPARE(d->statusText()->text(), QStringLiteral("Frame 250 of 1000 — about 30 s left"));
    // With no frame done there is no speed to reckon with, and the time left has to read 0 instead
    // of dividing by zero.
    emit d->exporter()->progress(0, 1000);
    QCOMPARE(d->statusText()->text(), QStringLiteral("Frame 0 of 1000 — about 0 s left"));

    // While an export runs, reject asks it to stop and keeps the dialog open; the same call closes
    // the dialog once the export has ended, as checked below.
    d->reject();
    QCOMPARE(closed.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::boundUnderLoad(5000));
    // The spy hears the worker thread at once; the dialog in its own turn.
    QTRY_COMPARE_WITH_TIMEOUT(d->closeButton()->text(), QStringLiteral("Close"), testsupport::boundUnderLoad(5000));
    QCOMPARE(d->statusText()->text(), QStringLiteral("Export was stopped."));
    QCOMPARE(d->closeButton()->text(), QStringLiteral("Close"));
    QVERIFY(d->exportButton()->isEnabled());
    // A stopped export must not offer to open the folder as a finished one does.
    QVERIFY(m_asked.isEmpty());
    d->reject();
    QCOMPARE(closed.size(), 1);
}

void TestRenderDialogFormats::exportsAndAsks()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    // Takes the project's 160 × 90 in place of the preset's 1920 × 1080, which the probe of the
    // finished file confirms.
    d->sizeBox()->setCurrentIndex(0);
    d->markKindBox()->setCurrentIndex(d->markKindBox()->findData(1));
    d->watermarkTextBox()->setText(QStringLiteral(" Ana "));
    QSignalSpy finished(d->exporter(), &Exporter::finished);
    d->exportButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // The finished signal reaches the spy first. The bar, the question and the stored text are the
    // dialog's work, so they are checked after its button has changed back.
    QTRY_COMPARE_WITH_TIMEOUT(d->closeButton()->text(), QStringLiteral("Close"), testsupport::boundUnderLoad(5000));
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    QCOMPARE(d->progressBar()->value(), 1000);
    QCOMPARE(m_asked, QStringList{QStringLiteral("Export|The film is ready. Open its folder?")});
    // Starting an export remembers the watermark text exactly as typed, spaces included.
    QCOMPARE(m_store->value(QStringLiteral("export/markText")).toString(), QStringLiteral(" Ana "));
    const QJsonObject info = testsupport::probe(m_dir->filePath(QStringLiteral("Trip.mp4")));
    QCOMPARE(info.value("streams").toArray().first().toObject().value("width").toInt(), 160);

    // The film is there now: a refused replacement starts nothing.
    m_asked.clear();
    // Removed so that the last check can tell: if the refused export got as far as storing its
    // settings, the key would be back.
    m_store->remove(QStringLiteral("export/markText"));
    d->exportButton()->click();
    QCOMPARE(m_asked, QStringList{QStringLiteral("Export|Trip.mp4 already exists. Replace it?")});
    QVERIFY(!d->exporter()->isRunning());
    QCOMPARE(d->closeButton()->text(), QStringLiteral("Close"));
    QVERIFY(!m_store->contains(QStringLiteral("export/markText")));
}

void TestRenderDialogFormats::pictureSequenceAsksForFirstPicture()
{
    auto d = make(m_dir->filePath(QStringLiteral("shot.png")), nullptr, &m_long);
    d->formatBox()->setCurrentIndex(d->formatBox()->findData(QStringLiteral("sequence")));
    d->videoCodecBox()->setCurrentIndex(d->videoCodecBox()->findData(QStringLiteral("png")));
    d->sizeBox()->setCurrentIndex(0);
    // Set after the format and codec, so that neither choice can leave another name in the box.
    d->fileBox()->setText(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("shot.png"))));
    QFile taken(m_dir->filePath(QStringLiteral("shot.png")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    // A sequence writes numbered files, so shot.png becomes shot_000000.png for the first picture.
    // Both files exist here, and the question has to name the numbered one.
    QFile first(m_dir->filePath(QStringLiteral("shot_000000.png")));
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.close();
    d->exportButton()->click();
    QCOMPARE(m_asked, QStringList{QStringLiteral("Export|shot_000000.png already exists. Replace it?")});
    QVERIFY(!d->exporter()->isRunning());

    // Only the first picture counts, not a file of the plain name.
    QVERIFY(first.remove());
    m_asked.clear();
    QSignalSpy finished(d->exporter(), &Exporter::finished);
    d->exportButton()->click();
    QVERIFY(m_asked.isEmpty());
    QVERIFY(d->exporter()->isRunning());
    // Stopped and waited for, so that the dialog is not destroyed while its export still runs.
    d->reject();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, testsupport::boundUnderLoad(5000));
    QTRY_COMPARE_WITH_TIMEOUT(d->closeButton()->text(), QStringLiteral("Close"), testsupport::boundUnderLoad(5000));
}

void TestRenderDialogFormats::emptyFileAsksWhere()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    d->fileBox()->clear();
    // Clears a path an earlier test may have left behind; an empty answer counts as a cancelled
    // choice, after which nothing starts and no error is shown.
    m_saveAnswer.clear();
    d->exportButton()->click();
    QCOMPARE(m_saveAsked, 1);
    QVERIFY(!d->exporter()->isRunning());
    QCOMPARE(d->statusText()->text(), QString());
}

void TestRenderDialogFormats::videoTool_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("ok");
    QTest::newRow("made") << "" << true;
    // The test creates "blocker" as an ordinary file, so blocker/Tool.webm cannot be created and
    // the export has to fail.
    QTest::newRow("folder is a file") << "blocker" << false;
}

void TestRenderDialogFormats::videoTool()
{
    QFETCH(QString, folder);
    QFETCH(bool, ok);
    const QString path = m_dir->filePath(folder.isEmpty() ? QStringLiteral("Tool.mp4") : folder + "/Tool.mp4");
    if (!folder.isEmpty()) {
        // Left empty; the file is closed when the object goes out of scope, before the dialog is
        // made.
        QFile blocker(m_dir->filePath(folder));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    auto d = make(path, nullptr, &m_short);
    // Also changes the suffix, so the Tool.mp4 given to the dialog is written as Tool.webm.
    QVERIFY(d->selectPreset(QStringLiteral("vtool-webm")));
    QSignalSpy made(d.get(), &RenderDialog::videoToolMade);
    QSignalSpy finished(d->exporter(), &Exporter::finished);
    d->exportButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(d->closeButton()->text(), QStringLiteral("Close"), testsupport::boundUnderLoad(5000));
    QCOMPARE(finished.first().at(0).toBool(), ok);
    // Neither outcome asks anything: a video tool reports in the status line, without the offer to
    // open a folder that a film gets.
    QVERIFY(m_asked.isEmpty());
    if (!ok) {
        QCOMPARE(made.size(), 0);
        // The exporter's own message is shown unchanged, and videoToolMade is not sent for a file
        // that was not made.
        QCOMPARE(d->statusText()->text(), finished.first().at(1).toString());
        return;
    }
    QCOMPARE(made.size(), 1);
    const QString file = made.first().at(0).toString();
    QCOMPARE(file, QFileInfo(path).path() + QStringLiteral("/Tool.webm"));
    QCOMPARE(d->statusText()->text(),
             QStringLiteral("The video tool is ready: it is under Effects › Video tools › "
                            "My video tools. Drag it onto any clip."));
    QCOMPARE(d->progressBar()->value(), 1000);
    const QJsonArray streams = testsupport::probe(file).value("streams").toArray();
    // One stream, the picture: the clip was made with a tone, but a tool carries no sound.
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams.first().toObject().value("codec_name").toString(), QStringLiteral("vp9"));
}

void TestRenderDialogFormats::missingEncoderIsNamed()
{
    auto d = make(m_dir->filePath(QStringLiteral("Trip.mp4")));
    // The H.264 preset the dialog opens with gives no encoder note, so the note below comes from
    // the change of codec.
    QVERIFY(!d->notesLabel()->text().contains(QStringLiteral("encoder")));
    d->videoCodecBox()->setCurrentIndex(d->videoCodecBox()->findData(QStringLiteral("vvc")));
    // Holds on a system without libvvenc. The codec is still offered in the list, and the note
    // names both the format and the library it needs.
    QVERIFY2(d->notesLabel()->text().contains(QStringLiteral("This system has no H.266 (VVC) encoder (libvvenc).")),
             qPrintable(d->notesLabel()->text()));
}

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that the Q_OBJECT functions would be undefined at link time.
QTEST_MAIN(TestRenderDialogFormats)
#include "tst_renderdialogformats.moc"
