// The sources window's layer list, pages and form, driven through its widgets.
#include "studio/ui/content/sourceswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "studio/app/database.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/chromakeywindow.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

// Lets a spy's QVariant be read back with value<Source>(). It has to stand at global scope, ahead
// of the first such use.
Q_DECLARE_METATYPE(Source)

namespace {

Source layer(SourceKind kind, const QString &name, const QString &path = {})
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    return s;
}

// The scene most tests start from. Index 0 is the bottom layer and 4 the front one, and tests pick
// layers by these numbers: 2 is the video, 3 the web page, 4 the camera. The paths need not exist.
QList<Source> fiveLayers()
{
    return {layer(SourceKind::Image, "Back", "/b.png"), layer(SourceKind::Text, "Words"),
            layer(SourceKind::VideoFile, "Clip", "/c.mp4"), layer(SourceKind::WebPage, "Page", "https://x"),
            layer(SourceKind::Camera, "Cam", "/dev/video0")};
}

// A sources window with the five layers loaded, index 0 selected, and spies on its signals. The
// spies are members after w, so they listen before the constructor body loads the scene. A count
// of 0 in a test thus also shows that loading a scene reports nothing.
struct Window
{
    SourcesWindow w;
    QListWidget *layers;
    QSignalSpy changed{&w, &SourcesWindow::sourceChanged};
    QSignalSpy selected{&w, &SourcesWindow::sourceSelected};
    QSignalSpy moved{&w, &SourcesWindow::moveRequested};
    Window()
    {
        w.addPages(new QWidget);
        w.setScene(QStringLiteral("Show"), fiveLayers(), 0);
        // Set in the body, after the scene is loaded; until then the pointer holds nothing usable.
        layers = w.findChild<QListWidget *>(QStringLiteral("layers"));
    }
    // Gives null when no child has both this name and this type.
    template <class T>
    T *find(const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace

class TestSourcesWindow : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreReversedIndexes();
    void emptySceneSelectsNothing();
    void indexOutsideSelectsFrontLayer();
    void bottomToTopIsOneMoveAfterTheDrop();
    void dropInPlaceReportsNothing();
    void placementIsOneChange();
    void selectingEmitsOnlyTheSelection();
    void tickingAnotherLayerChangesThatLayer();
    void labels_data();
    void labels();
    void typeChangeEmptiesThePath();
    void imageLayerShowsItsFile();
    void chosenFilmIsTakenByWhatItHolds_data();
    void chosenFilmIsTakenByWhatItHolds();
    void pagesFollowTheKind();
    void addMenuNamesKindsByNumber();
    void lostCameraKeepsItsId();
    void lostScreenKeepsItsId();
    void soundTracksTakeFreeTracks();
    void soundTrackChoices();
    void inputThatCannotOpenIsSaid();
    void chosenSoundIsCopiedIntoTheMedia();
    void soundServerInputIsAMicrophone();
    void keyWindowEditsTheLayer();
    void programWindowKeepsItsTitle();
    void nameTitleDesignAndTag();
    void levelFollowsTheLayersGain();
};

void TestSourcesWindow::rowsAreReversedIndexes()
{
    Window t;
    QCOMPARE(t.layers->count(), 5);
    QCOMPARE(t.layers->item(0)->text(), QStringLiteral("Cam"));
    QCOMPARE(t.layers->item(4)->text(), QStringLiteral("Back"));
    // The row is count - 1 - index, the same both ways: row 0 of five layers is index 5 - 1 - 0 =
    // 4. Anything outside the list gives -1.
    QCOMPARE(t.w.rowToIndex(0), 4);
    QCOMPARE(t.w.rowToIndex(5), -1);
    QCOMPARE(t.w.indexToRow(-1), -1);
    QCOMPARE(t.layers->currentRow(), 4); // index 0 is the bottom row
    QCOMPARE(t.find<QComboBox>("sourcePicker")->currentText(), QStringLiteral("Back"));
}

void TestSourcesWindow::emptySceneSelectsNothing()
{
    Window t;
    // Index 3 is asked for, but an empty scene has no layer to select, so the current index is -1.
    t.w.setScene(QStringLiteral("Empty"), {}, 3);
    QCOMPARE(t.w.currentIndex(), -1);
    QCOMPARE(t.layers->count(), 0);
    QVERIFY(!t.find<QPushButton>("deleteSource")->isEnabled());
    QVERIFY(!t.find<QWidget>("sourceForm")->isEnabled());
    QCOMPARE(t.find<QLineEdit>("sourceName")->text(), QString());
    // The form falls back to its defaults instead of keeping the last layer's values.
    QCOMPARE(t.find<QDoubleSpinBox>("positionWidth")->value(), 100.0);
    // No signal may go out when the layers vanish, as nobody edited them.
    QCOMPARE(t.changed.size() + t.selected.size() + t.moved.size(), 0);
    QCOMPARE(t.w.windowTitle(), QStringLiteral("Sources - Empty"));
    // No scene at all: no dash with nothing after it.
    t.w.setScene(QString(), {}, -1);
    QCOMPARE(t.w.windowTitle(), QStringLiteral("Sources"));
}

void TestSourcesWindow::indexOutsideSelectsFrontLayer()
{
    Window t;
    // 9 lies past the last index, so the front layer is taken although index 0 was current; -1
    // below keeps the current one instead.
    t.w.setScene(QStringLiteral("Show"), fiveLayers(), 9);
    QCOMPARE(t.w.currentIndex(), 4);
    t.w.selectLayer(1);
    t.w.setScene(QStringLiteral("Show"), fiveLayers(), -1); // kept while it exists
    QCOMPARE(t.w.currentIndex(), 1);
    QCOMPARE(t.changed.size() + t.selected.size(), 0);
}

void TestSourcesWindow::bottomToTopIsOneMoveAfterTheDrop()
{
    Window t;
    QVERIFY(t.layers->model()->moveRow(QModelIndex(), 4, QModelIndex(), 0));
    QCOMPARE(t.moved.size(), 0); // not while the drop is still running
    QTRY_COMPARE(t.moved.size(), 1);
    // The signal carries the layer's index and its steps towards the front: from row 4 to row 0 is
    // index 0 moved by 4.
    QCOMPARE(t.moved.first(), (QList<QVariant>{0, 4}));
    // Time for a second report to arrive, if one were queued.
    QTest::qWait(20);
    QCOMPARE(t.moved.size(), 1);
    QCOMPARE(t.changed.size(), 0);
}

void TestSourcesWindow::dropInPlaceReportsNothing()
{
    Window t;
    // Row 2 dropped just below itself lands where it was.
    t.layers->model()->moveRow(QModelIndex(), 2, QModelIndex(), 3);
    // In Qt's model a destination is the row to insert before, so 2 and 3 both mean that row 2
    // stays. Such a move is refused, hence its result is not checked.
    t.layers->model()->moveRow(QModelIndex(), 2, QModelIndex(), 2);
    QTest::qWait(20);
    QCOMPARE(t.moved.size(), 0);
    // A move down by one is reported as one step back.
    QVERIFY(t.layers->model()->moveRow(QModelIndex(), 1, QModelIndex(), 3));
    QTRY_COMPARE(t.moved.size(), 1);
    // Row 1, inserted before row 3, ends as row 2: index 3 becomes index 2, a step of -1.
    QCOMPARE(t.moved.first(), (QList<QVariant>{3, -1}));
}

void TestSourcesWindow::placementIsOneChange()
{
    Window t;
    t.w.selectLayer(2);
    t.find<QPushButton>("placement2")->click(); // Lower third
    QCOMPARE(t.changed.size(), 1);
    QCOMPARE(t.changed.first().at(0).toInt(), 2);
    const QRectF r = t.changed.first().at(1).value<Source>().rect;
    // The rect is in fractions of the picture while the boxes show percent: a top of 0.75 reads
    // 75. All four values change, but they must go out as one change.
    QCOMPARE(r, QRectF(0.05, 0.75, 0.9, 0.18));
    QCOMPARE(t.find<QDoubleSpinBox>("positionTop")->value(), 75.0);
    QCOMPARE(t.w.sources().at(2).rect, r);
    // Placing a layer is no new selection.
    QCOMPARE(t.selected.size(), 0);

    // Position digits reach the engine at once, one change each.
    t.find<QDoubleSpinBox>("positionLeft")->setValue(7);
    // setValue sends the box's own signal, so nothing has to be emitted by hand here.
    QCOMPARE(t.changed.size(), 2);
    // The monitor's drag only moves the boxes.
    t.w.setSourceRect(2, QRectF(0.1, 0.2, 0.3, 0.4));
    QCOMPARE(t.find<QDoubleSpinBox>("positionHeight")->value(), 40.0);
    // Sending the drag back as a change would answer the monitor with its own move.
    QCOMPARE(t.changed.size(), 2);
}

void TestSourcesWindow::selectingEmitsOnlyTheSelection()
{
    Window t;
    t.layers->setCurrentRow(1);
    QCOMPARE(t.selected.size(), 1);
    // Row 1 of five layers is index 5 - 1 - 1 = 3.
    QCOMPARE(t.selected.first().at(0).toInt(), 3);
    QCOMPARE(t.w.currentIndex(), 3);
    QCOMPARE(t.find<QLineEdit>("sourceName")->text(), QStringLiteral("Page"));
    // Filling the form with another layer's values must not count as an edit.
    QCOMPARE(t.changed.size(), 0);
}

void TestSourcesWindow::tickingAnotherLayerChangesThatLayer()
{
    Window t;
    t.layers->item(0)->setCheckState(Qt::Unchecked); // the camera, not selected
    QCOMPARE(t.changed.size(), 1);
    // The report names the ticked layer, index 4, and not the current one, which stays at 0.
    QCOMPARE(t.changed.first().at(0).toInt(), 4);
    QVERIFY(!t.changed.first().at(1).value<Source>().visible);
    QCOMPARE(t.w.currentIndex(), 0);
}

void TestSourcesWindow::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // A default name, in any of the languages below, counts as no name, and the kind's name is
    // shown instead.
    QTest::newRow("english default") << "New source"
                                     << "Camera";
    QTest::newRow("short default") << "Source"
                                   << "Camera";
    QTest::newRow("russian default") << QStringLiteral("Новый источник") << "Camera";
    QTest::newRow("armenian default") << QStringLiteral("Նոր աղբյուր") << "Camera";
    QTest::newRow("blanks") << "   "
                            << "Camera";
    // Defaults are compared with their letter case, so this counts as a name the user gave.
    QTest::newRow("other letter case kept") << "new source"
                                            << "new source";
    QTest::newRow("own name") << "Cam A"
                              << "Cam A";
}

void TestSourcesWindow::labels()
{
    QFETCH(QString, name);
    QTEST(SourcesWindow::layerLabel(layer(SourceKind::Camera, name)), "label");
    // A ticker keeps the very name that a camera gives up, so the rule depends on the kind.
    QCOMPARE(SourcesWindow::layerLabel(layer(SourceKind::Ticker, QStringLiteral("Source"))), QStringLiteral("Source"));
}

void TestSourcesWindow::typeChangeEmptiesThePath()
{
    Window t;
    auto *type = t.find<QComboBox>("sourceType");
    QCOMPARE(type->currentData().toInt(), int(SourceKind::Image));
    // The test never shows the window, so isVisible() would be false for every field;
    // isVisibleTo() tells whether it would show with the window.
    QVERIFY(!t.find<QLineEdit>("sourceText")->isVisibleTo(&t.w));
    type->setCurrentIndex(type->findData(int(SourceKind::Text)));
    // setCurrentIndex does not send activated, which a combo box keeps for the user's own choice,
    // so the test emits it.
    emit type->activated(type->currentIndex());
    QCOMPARE(t.changed.size(), 1);
    const Source s = t.changed.first().at(1).value<Source>();
    QCOMPARE(s.kind, int(SourceKind::Text));
    // The image's "/b.png" must not live on in a layer of another kind.
    QVERIFY(s.path.isEmpty());
    QVERIFY(t.find<QLineEdit>("sourceText")->isVisibleTo(&t.w));
    QVERIFY(!t.find<QLineEdit>("sourceFile")->isVisibleTo(&t.w));
}

void TestSourcesWindow::imageLayerShowsItsFile()
{
    Window t;
    auto *file = t.find<QLineEdit>("sourceFile");
    QVERIFY(file->isVisibleTo(&t.w));
    QCOMPARE(file->text(), QStringLiteral("/b.png"));
}

void TestSourcesWindow::chosenFilmIsTakenByWhatItHolds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form"); // "text": words
    QTest::addColumn<bool>("taken");
    QTest::newRow("MPEG-2 program stream") << "News.mpg"
                                           << "mpg" << true;
    QTest::newRow("AVCHD .mts") << "00001.MTS"
                                << "mts" << true;
    QTest::newRow("a camera's file without an ending") << "00002"
                                                       << "m2ts" << true;
    QTest::newRow("words") << "notes.txt"
                           << "text" << false;
    // The reader can play this file, yet a video layer needs a film and must refuse it.
    QTest::newRow("sound is no film") << "voice.snd"
                                      << "wav" << false;
}

// The video layer's "Browse..." offers every file and takes one the studio's
// reader plays as a film, whatever its name; another is refused by name with why.
void TestSourcesWindow::chosenFilmIsTakenByWhatItHolds()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, taken);
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(testsupport::makeMediaForm(path, form));
    Window t;
    t.w.selectLayer(2); // the video
    QStringList filters;
    // Stands in for the file dialog: it returns the prepared path and keeps the filter, so the
    // number of openings can be checked as well.
    t.w.setFilePicker([&](const QString &, const QString &filter) {
        filters << filter;
        return path;
    });
    // The button is found by its text and clicked, so the test takes the same way as a user.
    const QList<QPushButton *> buttons = t.w.findChildren<QPushButton *>();
    const auto browse = std::find_if(buttons.begin(), buttons.end(),
                                     [](QPushButton *b) { return b->text() == QStringLiteral("Browse..."); });
    QVERIFY(browse != buttons.end());
    (*browse)->click();
    QCOMPARE(filters.size(), 1);
    QVERIFY2(filters.first().contains("*.mts") && filters.first().endsWith("All files (*)"),
             qPrintable(filters.first()));
    // Null when no refusal was shown. The message does not block, as the click has already
    // returned by now.
    auto *refused = t.w.findChild<QMessageBox *>(QStringLiteral("fileRefused"));
    if (taken) {
        QVERIFY(!refused);
        QCOMPARE(t.changed.size(), 1);
        QCOMPARE(t.changed.first().at(1).value<Source>().path, path);
        return;
    }
    QCOMPARE(t.changed.size(), 0);
    QVERIFY(refused);
    // The fixed words " cannot be used here: " are 22 characters, so more than 25 beyond the name
    // leaves at least four for the reason.
    QVERIFY2(refused->text().startsWith(name + " cannot be used here: ") && refused->text().size() > name.size() + 25,
             qPrintable(refused->text()));
    refused->close();
}

void TestSourcesWindow::pagesFollowTheKind()
{
    Window t;
    t.w.showPage(SourcesWindow::Layers);
    // Layers is not a page that can be shown; asking for it gives General.
    QCOMPARE(t.w.currentPage(), int(SourcesWindow::General));
    t.w.showPage(SourcesWindow::Browser); // an image has no Browser page
    QCOMPARE(t.w.currentPage(), int(SourcesWindow::General));
    t.w.selectLayer(3);
    t.w.showPage(SourcesWindow::Browser);
    QCOMPARE(t.w.currentPage(), int(SourcesWindow::Browser));
    QCOMPARE(t.find<QLineEdit>("pageAddress")->text(), QStringLiteral("https://x"));
    // Which pages are offered follows the selected layer: a web page has Browser and no Video, a
    // video the opposite.
    QVERIFY(!t.w.isPageOffered(SourcesWindow::Video));
    t.w.selectLayer(2); // a video: the Browser page gives way
    QCOMPARE(t.w.currentPage(), int(SourcesWindow::General));
    QVERIFY(t.w.isPageOffered(SourcesWindow::Video));
    // Turning pages and selecting layers edits nothing.
    QCOMPARE(t.changed.size(), 0);
}

void TestSourcesWindow::addMenuNamesKindsByNumber()
{
    Window t;
    QSignalSpy kinds(&t.w, &SourcesWindow::addRequested);
    QSignalSpy presets(&t.w, &SourcesWindow::addPresetRequested);
    QMenu *menu = t.find<QToolButton>("addSource")->menu();
    QVERIFY(menu);
    QStringList labels;
    for (QAction *a : menu->actions()) {
        // The actions are triggered without opening the menu. One stands for a plain kind, the
        // other for a preset, and each has its own signal.
        if (a->text() == QLatin1String("Video file")
            || a->text() == QLatin1String("Multi-Scene (several scenes together)"))
            a->trigger();
        if (!a->isSeparator())
            labels << a->text();
    }
    // Separators are not counted. An entry added to the menu changes this number.
    QCOMPARE(labels.size(), 36);
    QCOMPARE(labels.first(), QStringLiteral("Camera"));
    QCOMPARE(labels.last(), QStringLiteral("Test pattern"));
    QCOMPARE(kinds.size(), 1);
    // The signal carries the kind's number and not the place in the menu, so reordering entries
    // keeps its meaning.
    QCOMPARE(kinds.first().at(0).toInt(), int(SourceKind::VideoFile));
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.first().at(0).toString(), QStringLiteral("multiscene"));
}

void TestSourcesWindow::lostCameraKeepsItsId()
{
    Window t;
    t.w.selectLayer(4);
    auto *camera = t.find<QComboBox>("sourceCamera");
    // The device's id stays as the item's data while the text tells that it is not there.
    QCOMPARE(camera->currentData().toString(), QStringLiteral("/dev/video0"));
    QVERIFY(camera->currentText().contains(QStringLiteral("not connected")));
    t.find<QLineEdit>("sourceName")->setText(QStringLiteral("Cam 2"));
    // setText does not send textEdited, which a line edit keeps for typing, so the test emits it.
    emit t.find<QLineEdit>("sourceName")->textEdited(QStringLiteral("Cam 2"));
    QCOMPARE(t.changed.size(), 1);
    // Renaming reports the whole source, path included. If the box had dropped the missing device,
    // a mere rename would lose the layer's camera.
    QCOMPARE(t.changed.first().at(1).value<Source>().path, QStringLiteral("/dev/video0"));
    QCOMPARE(t.layers->item(0)->text(), QStringLiteral("Cam 2"));
}

void TestSourcesWindow::lostScreenKeepsItsId()
{
    Window t;
    QList<Source> layers = fiveLayers();
    const QString gone = QStringLiteral("HDMI-9 gone");
    layers[1] = layer(SourceKind::Screen, "Desk", gone);
    t.w.setScene(QStringLiteral("Show"), layers, 1);
    auto *display = t.find<QComboBox>("sourceDisplay");
    QCOMPARE(display->currentData().toString(), gone);
    QVERIFY(display->currentText().contains(QStringLiteral("not connected")));
    t.find<QLineEdit>("sourceName")->setText(QStringLiteral("Desk 2"));
    emit t.find<QLineEdit>("sourceName")->textEdited(QStringLiteral("Desk 2"));
    QCOMPARE(t.changed.size(), 1);
    // As with the camera, a rename must carry the missing screen's id along unchanged.
    QCOMPARE(t.changed.first().at(1).value<Source>().path, gone);
}

namespace {

// A layer with sound whose text may ask for a track, as "track:N" counted from 0. Without a name
// the path serves as one.
Source track(SourceKind kind, const QString &path, const QString &text, const QString &name = {})
{
    Source s = layer(kind, name.isEmpty() ? path : name, path);
    s.text = text;
    return s;
}

// Two files ask for the same track, one asks for none, and the microphone's input is not among
// those offered.
QList<Source> trackLayers()
{
    return {track(SourceKind::SoundFile, "/a.mp3", "track:2"), track(SourceKind::SoundFile, "/b.mp3", "track:2"),
            track(SourceKind::SoundFile, "/c.mp3", ""),
            track(SourceKind::SceneMicrophone, "gone", "track:4", "Old mic")};
}

// Offers a single input, as a pair of its id and the name shown.
void withMicrophone(SourcesWindow &w)
{
    w.setProviders({}, [] { return SourcesWindow::ChannelChoices{{"microphone", "Microphone"}}; }, {});
}

} // namespace

void TestSourcesWindow::soundTracksTakeFreeTracks()
{
    Window t;
    withMicrophone(t.w);
    t.w.setScene(QStringLiteral("Show"), trackLayers(), 0);
    // The microphone and the first file get the tracks they ask for, 4 and 2. The second file
    // finds 2 taken and goes to 0, the third goes to 1, and 3 and 5 stay empty.
    const QList<QComboBox *> boxes = t.w.trackBoxes();
    QCOMPARE(boxes.size(), 6);
    QCOMPARE(boxes[0]->objectName(), QStringLiteral("audioTrack1"));
    // The data of a box entry starts with its sort, "file:" or "mic:", followed by the path or the
    // input's id.
    QCOMPARE(boxes[2]->currentData().toString(), QStringLiteral("file:/a.mp3")); // asked for track 3
    QCOMPARE(boxes[0]->currentData().toString(), QStringLiteral("file:/b.mp3")); // the rest fill the free ones
    QCOMPARE(boxes[1]->currentData().toString(), QStringLiteral("file:/c.mp3"));
    QCOMPARE(boxes[4]->currentText(), QStringLiteral("Old mic")); // an input no longer offered keeps its place
    // The missing input is listed right after "Empty".
    QCOMPARE(boxes[4]->currentIndex(), 1);
    QCOMPARE(boxes[3]->currentData().toString(), QString());
    // Each box begins with "Empty" and ends with the entry that picks a file; the choice tests
    // rely on both places.
    for (QComboBox *box : boxes) {
        QCOMPARE(box->itemText(0), QStringLiteral("Empty"));
        QCOMPARE(box->itemData(box->findText(QStringLiteral("Microphone"))).toString(),
                 QStringLiteral("mic:microphone"));
        QCOMPARE(box->itemData(box->count() - 1).toString(), QStringLiteral("pickfile"));
    }
}

// A scene's microphone whose input is gone: its layer and its sound track
// say so in the window where it was chosen.
void TestSourcesWindow::inputThatCannotOpenIsSaid()
{
    // The kinds are registered before the hub is asked to open a capture of one of them.
    registerBuiltinSourceKinds();
    // Declared before the window that gets a pointer to it, so it is destroyed after the window.
    CaptureHub hub(nullptr);
    Window t;
    t.w.setHub(&hub);
    withMicrophone(t.w);
    // The process id makes it most unlikely that a real input has this name.
    const QString gone = QStringLiteral("no_such_input_%1").arg(QCoreApplication::applicationPid());
    QList<Source> layers = trackLayers();
    layers.last().path = gone;
    t.w.setScene(QStringLiteral("Show"), layers, 0);
    // The labels count from 1, so the layer on "track:4" has problem label 5.
    auto *said = t.w.findChild<QLabel *>(QStringLiteral("audioTrackProblem5"));
    QVERIFY(said);
    QVERIFY(said->isHidden());
    // Only now does the hub try the input. The failure comes later, hence the wait below, and
    // until then the window has nothing to say.
    hub.setWanted({sourceCaptureId(layers.last())});
    const QString why = QStringLiteral("The audio input %1 is not connected.").arg(gone);
    QTRY_COMPARE(said->text(), why);
    QVERIFY(!said->isHidden());
    QListWidgetItem *item = t.layers->item(0); // the front layer is the first row
    QCOMPARE(item->text(), QStringLiteral("Old mic (cannot open)"));
    QVERIFY(item->toolTip().endsWith(why));
    // The mark belongs to the failing layer alone.
    QVERIFY(!t.layers->item(1)->text().contains(QStringLiteral("cannot open")));
    // Once the capture is no longer wanted, the next setScene clears both the label and the mark.
    hub.setWanted({});
    t.w.setScene(QStringLiteral("Show"), layers, 0);
    QVERIFY(said->isHidden());
    QCOMPARE(t.layers->item(0)->text(), QStringLiteral("Old mic"));
}

void TestSourcesWindow::soundTrackChoices()
{
    Window t;
    withMicrophone(t.w);
    t.w.setScene(QStringLiteral("Show"), trackLayers(), 0);
    QSignalSpy chosen(&t.w, &SourcesWindow::sceneAudioChosen);
    QComboBox *third = t.w.trackBoxes()[2];
    // The first number is the track counted from 0, the second the row in that track's box.
    t.w.soundTrackChosen(2, third->currentIndex()); // the track's own file: nothing
    QCOMPARE(chosen.size(), 0);
    t.w.soundTrackChosen(2, 0);
    // "Empty" is reported as a sound file with neither path nor name.
    QCOMPARE(chosen.last(), (QList<QVariant>{2, int(SourceKind::SoundFile), QString(), QString()}));
    t.w.soundTrackChosen(0, t.w.trackBoxes()[0]->findText(QStringLiteral("Microphone")));
    // The report holds the bare id, without the "mic:" of the box's data.
    QCOMPARE(chosen.last(), (QList<QVariant>{0, int(SourceKind::SceneMicrophone), "microphone", "Microphone"}));

    QString answer;
    // The picker holds a reference, so setting answer later changes what the next pick returns.
    // While it is empty, the pick counts as cancelled.
    t.w.setSoundFilePicker([&answer] { return answer; });
    // A user's choice would already have moved the box to the pick entry, so the box is put there
    // before the call.
    third->setCurrentIndex(third->count() - 1);
    t.w.soundTrackChosen(2, third->count() - 1); // cancelled: the box shows the track again
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(third->currentData().toString(), QStringLiteral("file:/a.mp3"));
    answer = QStringLiteral("/music/Song.final.mp3");
    t.w.soundTrackChosen(5, t.w.trackBoxes()[5]->count() - 1);
    // The name is the file name without its last ending only: "Song.final.mp3" gives "Song.final".
    // With no database set, the path is reported just as picked.
    QCOMPARE(chosen.last(), (QList<QVariant>{5, int(SourceKind::SoundFile), answer, "Song.final"}));
}

void TestSourcesWindow::chosenSoundIsCopiedIntoTheMedia()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString original = dir.filePath(QStringLiteral("Jingle.wav"));
    {
        // The inner block closes the file, so its bytes are on disk before the window copies it.
        QFile f(original);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Not real sound: any bytes will do, as the copy is made without looking at what they are.
        f.write(QByteArray(4096, 'w'));
    }
    Window t;
    // With a database the window has a media folder to copy into.
    t.w.setDatabase(&db);
    t.w.setScene(QStringLiteral("Show"), trackLayers(), 0);
    t.w.setSoundFilePicker([&original] { return original; });
    QSignalSpy chosen(&t.w, &SourcesWindow::sceneAudioChosen);
    t.w.soundTrackChosen(5, t.w.trackBoxes()[5]->count() - 1);
    QCOMPARE(chosen.size(), 1);
    // The signal holds the path at place 2 and the name at place 3. The name still comes from the
    // chosen file, whatever the copy is called.
    const QString kept = chosen.last().at(2).toString();
    QCOMPARE(chosen.last().at(3).toString(), QStringLiteral("Jingle"));
    QVERIFY2(kept != original && kept.startsWith(db.mediaFolder()), qPrintable(kept));
    // The scene's copy outlives the chosen file.
    QVERIFY(QFile::remove(original));
    QFile copy(kept);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray(4096, 'w'));
}

// The test command's sound server offers a null source named "silence".
void TestSourcesWindow::soundServerInputIsAMicrophone()
{
    if (!testsupport::testSoundServer())
        QSKIP("the test command's sound server is not running");
    Window t;
    withMicrophone(t.w);
    // The scene is set again on each try, as the server's inputs may be known only after the boxes
    // were last filled.
    const auto offered = [&t] {
        t.w.setScene(QStringLiteral("Show"), trackLayers(), 0);
        return t.w.trackBoxes()[3]->findData(QStringLiteral("mic:silence"));
    };
    // findData gives -1 for a missing entry, and row 0 is "Empty", so a real input is above 0.
    QTRY_VERIFY_WITH_TIMEOUT(offered() > 0, 5000);
    QComboBox *box = t.w.trackBoxes()[3];
    // However often the boxes were filled while waiting, the input may be listed only once.
    int listed = 0;
    for (int i = 0; i < box->count(); ++i)
        listed += box->itemData(i).toString() == QLatin1String("mic:silence");
    QCOMPARE(listed, 1);
    QVERIFY(box->findData(QStringLiteral("mic:microphone")) > 0); // the studio's own input stays
    QSignalSpy chosen(&t.w, &SourcesWindow::sceneAudioChosen);
    t.w.soundTrackChosen(3, box->findData(QStringLiteral("mic:silence")));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.last().at(1).toInt(), int(SourceKind::SceneMicrophone));
    // The input's bare name goes out as the path, like the studio's own "microphone".
    QCOMPARE(chosen.last().at(2).toString(), QStringLiteral("silence"));
}

void TestSourcesWindow::keyWindowEditsTheLayer()
{
    Window t;
    QList<Source> layers = fiveLayers();
    layers[4].text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    t.w.setScene(QStringLiteral("Show"), layers, 4);
    t.w.editChromaKey();
    ChromaKeyWindow *keys = t.w.chromaKeyWindow();
    QVERIFY(keys->isVisible());
    // Opening the key window loads the layer's values and must not report them as an edit.
    QCOMPARE(t.changed.size(), 0);
    keys->findChild<QSpinBox *>("similarity")->setValue(62);
    QCOMPARE(t.changed.size(), 1);
    // Only the first number after the colour changes, from 40 to 62; the other fields come back as
    // they were.
    QCOMPARE(t.changed.last().at(1).value<Source>().text, QStringLiteral("key:#00b140:62:40:100:0:0:0:0:0:0"));
    // The form shows the same value, so an edit in the key window has to reach it too.
    QCOMPARE(t.find<QSpinBox>("keyTolerance")->value(), 62);
    t.find<QCheckBox>("keyOn")->setChecked(false); // off closes the key window
    QVERIFY(!keys->isVisible());
    // Switching the key off empties the text and does not keep the last values.
    QCOMPARE(t.changed.last().at(1).value<Source>().text, QString());
}

void TestSourcesWindow::programWindowKeepsItsTitle()
{
    Window t;
    t.w.setScene(QStringLiteral("Show"), {layer(SourceKind::ProgramWindow, "Slides", "Deck - Viewer")}, 0);
    auto *box = t.find<QComboBox>("sourceWindow");
    QCOMPARE(box->currentText(), QStringLiteral("Deck - Viewer")); // listed or not, the stored title stays
    // The title is in the list as an entry of its own, so the box can stand on it.
    QCOMPARE(box->findText(QStringLiteral("Deck - Viewer")), box->currentIndex());
    auto *note = t.find<QLabel>("windowNote");
    // Without an X11 display (Wayland, offscreen) no window is listed and the form says so.
    QCOMPARE(note->text().isEmpty(), !capturableWindowTitles().isEmpty());
    QCOMPARE(note->isVisibleTo(&t.w), !note->text().isEmpty());
    // Choosing the same entry again must report the title itself as the path.
    emit box->activated(box->currentIndex());
    QCOMPARE(t.changed.size(), 1);
    QCOMPARE(t.changed.first().at(1).value<Source>().path, QStringLiteral("Deck - Viewer"));
}

void TestSourcesWindow::nameTitleDesignAndTag()
{
    Window t;
    auto *design = t.find<QComboBox>("titleDesign");
    auto *tag = t.find<QLineEdit>("titleTag");
    QVERIFY(design && tag);
    QCOMPARE(design->count(), 20);
    QVERIFY(design->itemText(0).startsWith(QLatin1String("1. ")));
    QVERIFY(design->itemText(19).startsWith(QLatin1String("20. ")));
    // The labels count from 1 and the stored numbers from 0: the entry "20. " holds 19.
    QCOMPARE(design->itemData(19).toInt(), 19);
    // Kind 4 has no title rows.
    QVERIFY(!design->isVisibleTo(&t.w));
    QVERIFY(!tag->isVisibleTo(&t.w));

    // The path keeps the design, two colours and the tag between bars: here design 4 and the tag
    // LIVE. The text keeps the person on its first line and the title on its second.
    Source title =
        layer(SourceKind::NameTitle, QStringLiteral("Title"), QStringLiteral("lt|4|#ff102030|#ffeeeeee|LIVE"));
    title.text = QStringLiteral("Ann Lee\nHost");
    t.w.setScene(QStringLiteral("Show"), {title}, 0);
    QVERIFY(design->isVisibleTo(&t.w));
    QVERIFY(tag->isVisibleTo(&t.w));
    QCOMPARE(design->currentData().toInt(), 4);
    QCOMPARE(tag->text(), QStringLiteral("LIVE"));
    QCOMPARE(t.find<QLineEdit>("sourcePerson")->text(), QStringLiteral("Ann Lee"));
    QCOMPARE(t.find<QLineEdit>("sourceTitleLine")->text(), QStringLiteral("Host"));

    // Leaves only the two edits below to be counted.
    t.changed.clear();
    design->setCurrentIndex(design->findData(11));
    emit design->activated(design->currentIndex());
    tag->setText(QStringLiteral("ON AIR "));
    emit tag->textEdited(tag->text());
    // One report for the design and one for the tag. The last must hold both, so the second edit
    // builds on the first.
    QCOMPARE(t.changed.size(), 2);
    const Source out = t.changed.last().at(1).value<Source>();
    // The blank after "ON AIR" is cut off, and the colours, which neither edit touched, stay.
    QCOMPARE(out.path, QStringLiteral("lt|11|#ff102030|#ffeeeeee|ON AIR"));
    QCOMPARE(out.text, QStringLiteral("Ann Lee\nHost"));
}

// A gain set elsewhere (the mixer, the console, a remote) moves the selected
// layer's level as it moves the mixer strip, and reports nothing back.
void TestSourcesWindow::levelFollowsTheLayersGain()
{
    Window t;
    t.w.selectLayer(2); // the clip, a layer with sound
    auto *level = t.find<QSlider>("sourceLevel");
    QVERIFY(level->isVisibleTo(&t.w));
    QSignalSpy volume(&t.w, &SourcesWindow::volumeChanged);
    // The key under which the selected layer's sound is known; a gain reported for another key is
    // not for this slider.
    const QString key = t.w.audioKey();
    QVERIFY(!key.isEmpty());
    t.w.showChannelGain(key, -20.4);
    // The slider holds whole numbers, so -20.4 is shown as -20.
    QCOMPARE(level->value(), -20);
    t.w.showChannelGain(QStringLiteral("another"), 3);
    QCOMPARE(level->value(), -20);
    // Reporting the move back would send the mixer a rounded copy of its own gain.
    QCOMPARE(volume.count(), 0);
}

QTEST_MAIN(TestSourcesWindow)
#include "tst_sourceswindow.moc"
