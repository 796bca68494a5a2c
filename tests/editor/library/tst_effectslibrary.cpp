/*
 * Drives the effects library widget through its public calls and checks what it lists, draws and
 * sends out. A typical test has showFolder fill the rows of one folder, dragKey name a row by its
 * library key, itemPicture draw it, and activateRow send it through the signal for its kind, which
 * a spy catches. A key such as overlay:2 is a kind, a colon and the rest. The constructor's second
 * argument picks the standalone library with its Presets and Transitions pages (1) or the embedded
 * effects (0), and the folders differ between them.
 */
#include "editor/audio/soundpresets.h"
#include "editor/audio/soundpreview.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/library/catalogue.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/graphics/designs/textdesign.h"

#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QRegularExpression>
#include <QMenu>
#include <QTest>

#include <cstring>

using namespace editor;

// Qt Test runs the slots in the order they are declared here, and a slot ending in _data fills the
// table of rows for the slot named the same without that ending. The definitions below may
// therefore stand in another order.
class TestEffectsLibrary : public QObject
{
    Q_OBJECT
private slots:
    void activateItem_data();
    void activateItem();
    void pages();
    void folderTree();
    void cardsAndRows();
    void presetsPageListsNames();
    void oneTextCard();
    void readyMadeSoundCards();
    void transitionStyles();
    void deleteFromMyTransitions_data();
    void deleteFromMyTransitions();
    void usingARow_data();
    void usingARow();
    void myEffectsFolder();
    void createDesigns();
    void overlayLists_data();
    void overlayLists();
    void overlayPreviews();
    void particleCardsShowTheirKind_data();
    void particleCardsShowTheirKind();
    void sceneFolders();
    void effectFolders_data();
    void effectFolders();
    void headingsOpenAndShut();
    void folderChildClicked();
    void variants_data();
    void variants();
    void favourites();
    void videoToolsFolder();
    void designCardsShowTheirDesign();
    void everyCardIsALibraryKey_data();
    void everyCardIsALibraryKey();
};

void TestEffectsLibrary::activateItem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("preset") << "preset:slideIn-top left-2" << "preset slideIn-top left-2";
    QTest::newRow("title") << "title:7" << "title 7";
    // Text that is no number still activates the card and gives 0, the value QString::toInt
    // returns on failure.
    QTest::newRow("title not a number") << "title:x" << "title 0";
    QTest::newRow("particles") << "particles:3" << "particles 3";
    QTest::newRow("camera") << "camera" << "camera";
    // The camera key takes nothing after it: with a colon and more it matches no kind, so no
    // signal goes out and activateItem returns false.
    QTest::newRow("camera with more") << "camera:1" << "";
    // The key is split at its first colon, so an id with a colon of its own, custom:a, arrives
    // whole.
    QTest::newRow("transition") << "transition:custom:a" << "transition custom:a";
    QTest::newRow("overlay") << "overlay:2" << "overlay 2";
    QTest::newRow("broadcast") << "broadcast:4" << "broadcast 4";
    QTest::newRow("motion graphic") << "mg:12" << "motion 12";
    QTest::newRow("tool") << "tool:5" << "tool 5";
    QTest::newRow("effect") << "effect:blur" << "effect blur";
    // A video tool goes out through the same signal as an effect, with its vtool: prefix kept, so
    // that the receiver can tell the two apart.
    QTest::newRow("video tool") << "vtool:sky" << "effect vtool:sky";
    QTest::newRow("3D") << "threed:layer" << "threed layer";
    QTest::newRow("track") << "track:music" << "track music";
    QTest::newRow("pack") << "pack:jorv:particles-snow" << "pack jorv:particles-snow";
    QTest::newRow("design") << "design:jorv:design-00" << "design jorv:design-00";
    QTest::newRow("design code") << "jvcode:12" << "jvcode 12";
    QTest::newRow("scene") << "jvscene:3" << "scene 3";
    QTest::newRow("case differs") << "Preset:zoomIn" << "";
    QTest::newRow("unknown") << "favourites" << "";
}

void TestEffectsLibrary::activateItem()
{
    QFETCH(QString, key);
    QFETCH(QString, emitted);
    EffectsLibrary library(nullptr, 1);
    QStringList seen;
    // Makes one slot per signal. The inner lambda is generic, so it serves signals with different
    // argument types as long as a QVariant can hold them. The label is captured by value because
    // the slot outlives this call, and seen by reference because the slots add to one list.
    auto text = [&seen](const QString &what) { return [&seen, what](const auto &value) {
        seen.append(what + ' ' + QVariant(value).toString());
    }; };
    connect(&library, &EffectsLibrary::presetChosen, this, text("preset"));
    connect(&library, &EffectsLibrary::titleStyleChosen, this, text("title"));
    connect(&library, &EffectsLibrary::particlesChosen, this, text("particles"));
    connect(&library, &EffectsLibrary::cameraChosen, this, [&seen] { seen.append("camera"); });
    connect(&library, &EffectsLibrary::transitionChosen, this, text("transition"));
    connect(&library, &EffectsLibrary::overlayChosen, this, text("overlay"));
    connect(&library, &EffectsLibrary::broadcastChosen, this, text("broadcast"));
    connect(&library, &EffectsLibrary::motionChosen, this, text("motion"));
    connect(&library, &EffectsLibrary::toolChosen, this, text("tool"));
    connect(&library, &EffectsLibrary::videoEffectChosen, this, text("effect"));
    connect(&library, &EffectsLibrary::threeDChosen, this, text("threed"));
    connect(&library, &EffectsLibrary::trackChosen, this, text("track"));
    connect(&library, &EffectsLibrary::packChosen, this, text("pack"));
    connect(&library, &EffectsLibrary::designChosen, this, text("design"));
    connect(&library, &EffectsLibrary::designCodeChosen, this, text("jvcode"));
    connect(&library, &EffectsLibrary::sceneChosen, this, text("scene"));
    // The return value must agree with the signals: true just when the row expects one. Joining
    // with a bar also catches a key that sets off two signals, since "effect blur|tool 0" differs
    // from "effect blur".
    QCOMPARE(library.activateItem(key), !emitted.isEmpty());
    QCOMPARE(seen.join('|'), emitted);
}

void TestEffectsLibrary::pages()
{
    EffectsLibrary library(nullptr, 1);
    QList<bool> changes;
    connect(&library, &EffectsLibrary::pageChanged, this, [&changes](bool t) { changes.append(t); });
    // The list takes each emission, so a repeated call shows by its absence: three calls, two
    // changes.
    library.showTransitions(true);
    QVERIFY(library.showsTransitions());
    library.showTransitions(true);
    library.showTransitions(false);
    QCOMPARE(changes, (QList<bool>{true, false}));
}

void TestEffectsLibrary::folderTree()
{
    EffectsLibrary library(nullptr, 1);
    // Order matters at both ends of the tree: the text and create folders come first and My
    // effects comes last.
    const QStringList keys = library.folderKeys();
    QCOMPARE(keys.value(0), QString("designs"));
    QCOMPARE(keys.value(1), QString("create"));
    QVERIFY(keys.filter(QRegularExpression("^jorv:")).size() >= 3);
    QVERIFY(!keys.contains("jorvpresets"));
    QCOMPARE(keys.last(), QString("mypacks"));
    QVERIFY(keys.contains("group:1"));
    QVERIFY(keys.contains("group:7")); // the ready-made sounds
    QCOMPARE(library.headings(), QStringList{"Presets"});
    // The text lives on the Presets page only.
    const QStringList embedded = EffectsLibrary(nullptr, 0).folderKeys();
    QVERIFY(!embedded.contains("designs"));
    QVERIFY(embedded.contains("jorv:particles"));
    QVERIFY(library.folderItems("nothing").isEmpty());
    // A transitions folder switches the page, any other switches back.
    QSignalSpy pages(&library, &EffectsLibrary::pageChanged);
    library.showFolder("transitions");
    QVERIFY(library.showsTransitions());
    library.showFolder("group:0");
    QVERIFY(!library.showsTransitions());
    QCOMPARE(pages.size(), 2);
}

void TestEffectsLibrary::cardsAndRows()
{
    EffectsLibrary library(nullptr, 0);
    const QStringList twoD = library.folderItems("group:1");
    QCOMPARE(twoD.size(), 150);
    QCOMPARE(twoD.first(), QString("preset:slideIn-left-2"));
    library.showFolder("jorv:particles");
    QCOMPARE(library.rowCount(), 10);
    QVERIFY(library.showsCards());
    QCOMPARE(library.cardSize(), QSize(160, 90));
    QVERIFY(library.dragKey(0).startsWith("pack:jorv:particles-"));
    QVERIFY(library.dragKey(99).isEmpty());
    QCOMPARE(library.itemPicture(0).size(), QSize(160, 90));
    QVERIFY(library.cardPicture(QModelIndex(), QSize(160, 90), 1).isNull());
    // The drag carries the key under the library's MIME type.
    auto *list = library.findChild<QListWidget *>("libraryCards");
    QVERIFY(list);
    // The model's mimeData returns a new object that the caller owns, hence the unique_ptr. Row 2
    // is asked through the model, as a real drag asks, and must carry the same key that dragKey
    // gives.
    std::unique_ptr<QMimeData> mime(list->model()->mimeData({list->model()->index(2, 0)}));
    QCOMPARE(QString::fromUtf8(mime->data(EffectsLibrary::kMimeType)), library.dragKey(2));
    // Rows out of range are clamped to the ends: with ten rows, 1000 selects row 9 and -5 selects
    // row 0.
    library.selectRow(1000);
    QCOMPARE(list->currentRow(), 9);
    library.selectRow(-5);
    QCOMPARE(list->currentRow(), 0);
}

void TestEffectsLibrary::presetsPageListsNames()
{
    // The folder that gives cards in the embedded library is a plain list of names here, so
    // cardSize is empty while the ten rows stay the same.
    EffectsLibrary library(nullptr, 1);
    library.showFolder("jorv:particles");
    QCOMPARE(library.rowCount(), 10);
    QVERIFY(!library.showsCards());
    QVERIFY(library.cardSize().isEmpty());
    // The pictures are still there for whoever asks.
    QCOMPARE(library.itemPicture(0).size(), QSize(160, 90));
}

// Counts light samples on a grid of every third pixel each way; a 160 by 90 card gives 54 by 30,
// or 1620 samples. A sample is light when its weighted grey, on a scale to 255, is over 40.
static int lightPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            n += qGray(picture.pixel(x, y)) > 40 ? 1 : 0;
    return n;
}

// Every ready-made sound's card shows what it does to the test voice: the
// picture the sound settings card draws for those settings, with the title
// over its foot.
void TestEffectsLibrary::readyMadeSoundCards()
{
    EffectsLibrary library(nullptr, 0);
    library.showFolder("group:7");
    const QList<SoundPreset> &sounds = soundPresetList();
    QCOMPARE(library.rowCount(), int(sounds.size()));
    const QSize size = library.cardSize();
    QCOMPARE(size, QSize(160, 90));
    // Counts the pixels near the accent orange: strong red, middling green, little blue. A pixel
    // of (255, 160, 30) counts; white does not, as its green and blue are too high.
    const auto accent = [](const QImage &picture) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                n += c.red() > 200 && c.green() > 130 && c.green() < 200 && c.blue() < 80 ? 1 : 0;
            }
        return n;
    };
    QSet<QByteArray> seen;
    // The four rows must differ for the set below to reach four, which needs a list of at least
    // four sounds: with exactly four, they are 0, 1, 2 and 3.
    for (const int row : {0, 1, int(sounds.size()) / 2, int(sounds.size()) - 1}) {
        QCOMPARE(library.dragKey(row), QStringLiteral("preset:") + sounds.at(row).id);
        // Both pictures are brought to ARGB32, four bytes a pixel, so that their rows can be
        // compared as plain memory. Each compared row is 160 * 4 = 640 bytes, and rows 0 to 44 are
        // looked at.
        const QImage card = library.itemPicture(row).convertToFormat(QImage::Format_ARGB32);
        const QImage own = soundPreviewPicture(sounds.at(row).fx, size).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(card.size(), size);
        // Above the title the card is the settings card's picture, pixel for pixel.
        for (int y = 0; y < size.height() / 2; ++y)
            QVERIFY2(std::memcmp(card.constScanLine(y), own.constScanLine(y), size_t(size.width()) * 4) == 0,
                     qPrintable(QStringLiteral("%1, row %2").arg(sounds.at(row).id).arg(y)));
        // The processed wave is drawn in the accent colour.
        QVERIFY2(accent(card) > 40, qPrintable(sounds.at(row).id));
        seen.insert(QByteArray(reinterpret_cast<const char *>(card.constBits()), card.sizeInBytes()));
    }
    QCOMPARE(seen.size(), 4); // each sound its own picture
    // Applying a card applies that sound.
    QSignalSpy chosen(&library, &EffectsLibrary::presetChosen);
    library.activateRow(1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), sounds.at(1).id);
}

// The text folder holds a single card whose key carries the default design's id. The count of
// light samples shows that its picture is not just dark.
void TestEffectsLibrary::oneTextCard()
{
    EffectsLibrary library(nullptr, 1);
    library.showFolder("designs");
    QCOMPARE(library.rowCount(), 1);
    QCOMPARE(library.dragKey(0), QStringLiteral("design:") + TextDesign::defaultId());
    QVERIFY(lightPixels(library.itemPicture(0)) >= 20);
    QSignalSpy chosen(&library, &EffectsLibrary::designChosen);
    library.activateRow(0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), TextDesign::defaultId());
}

void TestEffectsLibrary::transitionStyles()
{
    QTemporaryDir dir;
    auto mine = std::make_shared<MyTransitionsStore>();
    // The file has to be set before add, so that the transition is saved in the temporary folder.
    mine->setFile(dir.filePath("transitions.json"));
    Transition own;
    own.kind = "dissolve";
    own.length = 12;
    QVERIFY(mine->add("Mine", own));
    const QList<TransitionEntry> &catalogue = Transitions::catalogue();
    // One more than the catalogue, for the transition saved above.
    const int total = int(catalogue.size()) + 1;

    EffectsLibrary library(nullptr, 1);
    library.setMyTransitions(mine);
    library.showTransitions(true);
    const QStringList keys = library.folderKeys();
    QVERIFY(!keys.isEmpty());
    for (const QString &key : keys)
        QVERIFY2(key.startsWith("tgroup:"), qPrintable(key));
    QVERIFY(keys.contains("tgroup:My transitions"));
    QCOMPARE(library.headings(), QStringList{"Kosmos pack"});
    // The page opens on the first style.
    QCOMPARE(library.currentFolder(), QStringLiteral("tgroup:") + catalogue.first().group);
    QCOMPARE(library.dragKey(0), QStringLiteral("transition:") + catalogue.first().id);

    // Every transition is in exactly one style, in catalogue order.
    QStringList listed;
    for (const QString &key : keys) {
        library.showFolder(key);
        for (int row = 0; row < library.rowCount(); ++row)
            listed.append(library.dragKey(row));
    }
    // The list and the set must both reach the total: one transition missing and another listed
    // twice would leave the list's size right, but make the set one smaller.
    QCOMPARE(listed.size(), total);
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), total);
    // A Kosmos style sits under the pack's heading, the others at the top.
    const auto kosmos =
        std::find_if(catalogue.cbegin(), catalogue.cend(), [](const TransitionEntry &e) { return !e.pack.isEmpty(); });
    QVERIFY(kosmos != catalogue.cend());
    auto *tree = library.findChild<QTreeWidget *>("libraryFolders");
    // The pack's heading is the last item at the top of the tree. Its children keep their folder
    // key in the item data at UserRole + 1, which this test reads directly, so a change of that
    // role in the widget has to be made here too.
    QTreeWidgetItem *heading = tree->topLevelItem(tree->topLevelItemCount() - 1);
    QCOMPARE(heading->text(0), QStringLiteral("Kosmos pack"));
    QStringList underHeading;
    for (int i = 0; i < heading->childCount(); ++i)
        underHeading.append(heading->child(i)->data(0, Qt::UserRole + 1).toString());
    QVERIFY(underHeading.contains(QStringLiteral("tgroup:") + kosmos->group));
    QVERIFY(!underHeading.contains(QStringLiteral("tgroup:") + catalogue.first().group));

    QSignalSpy chosen(&library, &EffectsLibrary::transitionChosen);
    library.showFolder("tgroup:My transitions");
    QCOMPARE(library.rowCount(), 1);
    library.activateRow(0);
    QCOMPARE(chosen.size(), 1);
    QVERIFY(chosen.first().first().toString().startsWith("custom:"));

    // The first one saved while the page was away has its style when it shows again.
    QTemporaryDir other;
    auto none = std::make_shared<MyTransitionsStore>();
    none->setFile(other.filePath("transitions.json"));
    EffectsLibrary later(nullptr, 1);
    later.setMyTransitions(none);
    later.showTransitions(true);
    QVERIFY(!later.folderKeys().contains("tgroup:My transitions"));
    QVERIFY(none->add("Later", own));
    // No folder or page is chosen again after the add: showing the widget has to be enough to
    // bring in the new style.
    later.show();
    QVERIFY(later.folderKeys().contains("tgroup:My transitions"));
}

void TestEffectsLibrary::deleteFromMyTransitions_data()
{
    QTest::addColumn<bool>("byKey"); // the Delete key, else the card's menu
    QTest::newRow("card menu") << false;
    QTest::newRow("Delete key") << true;
}

void TestEffectsLibrary::deleteFromMyTransitions()
{
    QFETCH(bool, byKey);
    QTemporaryDir dir;
    const QString file = dir.filePath("transitions.json");
    auto mine = std::make_shared<MyTransitionsStore>();
    mine->setFile(file);
    Transition own;
    own.kind = "dissolve";
    own.length = 12;
    QVERIFY(mine->add("Keep", own));
    QVERIFY(mine->add("Drop", own));
    EffectsLibrary library(nullptr, 1);
    library.setMyTransitions(mine);
    library.showTransitions(true);
    library.show();
    // Keyboard focus needs a window that is really on screen, so the test waits for it before the
    // Delete key is used below.
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    // The catalogue's own transitions offer nothing to delete.
    QVERIFY(!library.cardMenu(0, &library));
    QCOMPARE(library.deleteMyTransition(0), false);

    library.showFolder("tgroup:My transitions");
    QCOMPARE(library.rowCount(), 2);
    auto *cards = library.findChild<QListWidget *>("libraryCards");
    // The card is looked up by its name, so the test does not depend on the order in which saved
    // transitions are listed.
    const QList<QListWidgetItem *> found = cards->findItems(QStringLiteral("Drop"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    const int drop = cards->row(found.first());
    library.selectRow(drop);
    if (byKey) {
        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_Delete);
    } else {
        // The test deletes the menu itself at the end of this block, while the library passed as
        // its parent is still alive, so the parent has nothing left to delete. Triggering the
        // action runs the deletion without opening the menu on screen.
        std::unique_ptr<QMenu> menu(library.cardMenu(drop, &library));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete from My transitions"));
        menu->actions().first()->trigger();
    }
    // The file keeps only the other one, and the card is gone.
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is read back rather than the store, to show that the deletion reached the disk and
    // not just the memory.
    const QByteArray text = saved.readAll();
    QVERIFY2(text.contains("Keep") && !text.contains("Drop"), text.constData());
    library.showFolder("tgroup:My transitions");
    QCOMPARE(library.rowCount(), 1);
    QCOMPARE(library.statusText(), QStringLiteral("Drop deleted from My transitions"));
}

void TestEffectsLibrary::usingARow_data()
{
    QTest::addColumn<int>("mode");
    // In the standalone library, using a row also asks to go back and sends the whole key; the
    // embedded one does neither. This one number therefore stands for the expected count of both
    // signals.
    QTest::addColumn<int>("backs");
    QTest::newRow("standalone") << 1 << 1;
    QTest::newRow("embedded") << 0 << 0;
}

void TestEffectsLibrary::usingARow()
{
    QFETCH(int, mode);
    QFETCH(int, backs);
    EffectsLibrary library(nullptr, mode);
    QSignalSpy used(&library, &EffectsLibrary::used);
    QSignalSpy back(&library, &EffectsLibrary::backRequested);
    QSignalSpy preset(&library, &EffectsLibrary::presetChosen);
    QSignalSpy chosen(&library, &EffectsLibrary::itemChosen);
    library.showFolder("group:0");
    library.activateRow(0);
    QCOMPARE(preset.size(), 1);
    QCOMPARE(preset.first().first().toString(), QString("zoomIn"));
    QCOMPARE(used.size(), 1);
    QCOMPARE(back.size(), backs);
    // The window's own library hands the whole key on as well.
    QCOMPARE(chosen.size(), backs);
    if (backs)
        QCOMPARE(chosen.first().first().toString(), QString("preset:zoomIn"));
    library.activateRow(500); // no item: nothing
    QCOMPARE(used.size(), 1);
}

void TestEffectsLibrary::myEffectsFolder()
{
    QTemporaryDir dir;
    const std::shared_ptr<MyEffects> mine = MyEffects::at(dir.path());
    EffectsLibrary library(nullptr, 1);
    library.setMyEffects(mine);
    library.showFolder("mypacks");
    QCOMPARE(library.rowCount(), 0);
    EffectPack p;
    p.id = "mine";
    p.name = "Mine";
    p.video = true;
    QTemporaryDir elsewhere;
    // The file itself goes to a folder that the library does not list; the pack reaches My effects
    // through the store handed to write. The row counted below is therefore the store's pack, seen
    // after reloadPacks.
    QVERIFY(p.write(elsewhere.filePath("Mine.jvpxf"), mine.get(), nullptr));
    library.reloadPacks();
    QCOMPARE(library.rowCount(), 1);
    QCOMPARE(library.dragKey(0), QString("pack:mine"));
}

void TestEffectsLibrary::createDesigns()
{
    EffectsLibrary library;
    QVERIFY(!library.isCreateBoxShown());
    // Opened with nothing typed: eight designs of every kind.
    library.showFolder(QStringLiteral("create"));
    QVERIFY(library.isCreateBoxShown());
    QCOMPARE(library.rowCount(), 8);
    QCOMPARE(library.createLabelText(),
             QStringLiteral("No keywords found: every kind and style is tried.  "
                            "(Keywords are understood, not whole sentences.)"));
    library.createFromWords(QStringLiteral("\"JORV NEWS\" red energetic intro"));
    QCOMPARE(library.rowCount(), 8);
    QVERIFY(library.createLabelText().startsWith(
        QStringLiteral("Understood: intro, energetic, red. Words: \"JORV NEWS\"")));
    QSignalSpy codes(&library, &EffectsLibrary::designCodeChosen);
    for (int row = 0; row < 8; ++row) {
        const QString key = library.dragKey(row);
        QVERIFY(key.startsWith(QLatin1String("jvcode:")));
        // The prefix jvcode: is seven characters long, so mid(7) leaves the code, which finds the
        // design in DesignBrain's stash. The short key is thus enough to get the whole design
        // back.
        const std::optional<DesignCode> design = DesignBrain::stashed(key.mid(7));
        QVERIFY(design);
        // A kind named in the words holds for all eight designs, while the empty request before it
        // left the kind open.
        QCOMPARE(design->kind, QStringLiteral("intro"));
    }
    // A design card shows the design: its preview, not the generic card.
    const QImage card = library.itemPicture(0);
    QCOMPARE(card.size(), QSize(160, 90));
    const DesignCode first = *DesignBrain::stashed(library.dragKey(0).mid(7));
    // The expected picture is drawn here with the size and the 1.2 that the card has to match
    // exactly; if the library draws its cards with other values, this call must be given them too.
    QCOMPARE(card, designCloseUp(first, QSize(160, 90), 1.2));
    // The key is read before the call because moreLikeThis replaces the rows. The chosen design
    // then comes first in the new set, and the one checked at row 5 is of the same kind.
    const QString chosen = library.dragKey(2);
    library.moreLikeThis(2);
    QCOMPARE(library.rowCount(), 8);
    QCOMPARE(library.dragKey(0), chosen);
    QVERIFY(library.createLabelText().startsWith(QStringLiteral("Like ")));
    QCOMPARE(DesignBrain::stashed(library.dragKey(5).mid(7))->kind, QStringLiteral("intro"));
    // A row below zero stands for no choice, and the label then asks for one.
    library.moreLikeThis(-1);
    QCOMPARE(library.createLabelText(), QStringLiteral("Choose a card first, then More like this."));
    library.activateRow(1);
    QCOMPARE(codes.size(), 1);
    library.showFolder(QStringLiteral("designs"));
    QVERIFY(!library.isCreateBoxShown());
}

void TestEffectsLibrary::overlayLists_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The two folders share one run of overlay numbers: 0 to 9, then 10 to 26, which makes 10 and
    // 17 cards. Adding an overlay to either means changing its count and last key here.
    QTest::newRow("animated overlays") << "overlays" << 10 << "overlay:0"
                                       << "overlay:9";
    QTest::newRow("shape animation") << "shapes" << 17 << "overlay:10"
                                     << "overlay:26";
}

void TestEffectsLibrary::overlayLists()
{
    QFETCH(QString, folder);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    EffectsLibrary library(nullptr, 1);
    QVERIFY(library.folderKeys().contains(folder));
    const QStringList keys = library.folderItems(folder);
    QCOMPARE(keys.size(), count);
    QCOMPARE(keys.first(), first);
    QCOMPARE(keys.last(), last);
    library.showFolder(folder);
    QCOMPARE(library.rowCount(), count);
    auto *list = library.findChild<QListWidget *>("libraryCards");
    // The prefix overlay: is eight characters long, so mid(8) leaves the number: overlay:26 gives
    // 26.
    QCOMPARE(list->item(0)->text(), Overlays::name(first.mid(8).toInt()));
    QSignalSpy chosen(&library, &EffectsLibrary::overlayChosen);
    library.activateRow(count - 1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), last.mid(8).toInt());
}

void TestEffectsLibrary::overlayPreviews()
{
    // The card's top rows, above its title, over the card's neutral ground.
    auto topRows = [](const QImage &card) { return card.copy(0, 0, card.width(), 30); };
    // QImage compares formats as well as pixels, so the ground is made in the format the card
    // comes in. Its 30 rows match what topRows cuts out.
    QImage ground(160, 30, QImage::Format_ARGB32_Premultiplied);
    // By qGray this ground is (11 * 70 + 16 * 78 + 5 * 90) / 32 = 77, so a grey under 20 further
    // down has to come from something dark drawn over it.
    ground.fill(QColor(70, 78, 90));
    EffectsLibrary library(nullptr, 1);
    library.showFolder("overlays");
    const QImage leak = library.itemPicture(0);
    QCOMPARE(leak.size(), QSize(160, 90));
    QVERIFY(topRows(leak) != ground);
    // Drawing the same card twice must give the same picture, so a preview may not depend on
    // chance or on the clock.
    QCOMPARE(library.itemPicture(0), leak);
    // The cinema bars, in by then, darken the top row.
    QVERIFY(qGray(library.itemPicture(5).pixel(80, 0)) < 20);
    // The null layer leaves the ground as it was.
    library.showFolder("shapes");
    QCOMPARE(topRows(library.itemPicture(library.rowCount() - 1)), ground);
}

void TestEffectsLibrary::particleCardsShowTheirKind_data()
{
    QTest::addColumn<int>("row"); // in the particles folder
    QTest::addColumn<QString>("kind");
    // The names stand in the folder's row order and must also match the names of the particle
    // presets, because the test looks each kind up by name.
    const char *const kinds[] = {"Snow",   "Rain",  "Sparks", "Confetti", "Dust",
                                 "Bubbles", "Embers", "Stars", "Leaves",  "Hearts"};
    for (int row = 0; row < 10; ++row)
        QTest::addRow("%s", kinds[row]) << row << QString::fromLatin1(kinds[row]);
}

// A particle pack's card shows particles of its kind over the neutral ground:
// the ground stays where none fly, and what changed moves towards the kind's
// colours.
void TestEffectsLibrary::particleCardsShowTheirKind()
{
    QFETCH(int, row);
    QFETCH(QString, kind);
    const ParticleKind *wanted = nullptr;
    for (const ParticleKind &k : particlePresets())
        if (kind == QLatin1String(k.name))
            wanted = &k;
    // A name without a preset stops the test here, before the pointer is used.
    QVERIFY(wanted);
    EffectsLibrary library(nullptr, 0);
    library.showFolder("jorv:particles");
    const QImage card = library.itemPicture(row).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(card.size(), QSize(160, 90));
    const QColor ground(70, 78, 90);
    int same = 0, changed = 0, theKinds = 0;
    // Everywhere but under the title.
    auto *cards = library.findChild<QListWidget *>("libraryCards");
    QVERIFY(cards && cards->item(row));
    // Works out where the title is drawn, from the default font and margins of 6 and 4 pixels, and
    // adds 2 pixels on each side for soft edges. Pixels inside count neither as ground nor as
    // changed, since the letters would otherwise pass for particles. If the card lays out its
    // title in another way, this has to follow.
    const QRect title = QFontMetrics(QFont())
                            .boundingRect(card.rect().adjusted(6, 4, -6, -4),
                                          Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, cards->item(row)->text())
                            .adjusted(-2, -2, 2, 2);
    for (int y = 0; y < card.height(); ++y) {
        for (int x = 0; x < card.width(); ++x) {
            if (title.contains(x, y))
                continue;
            const QColor c = card.pixelColor(x, y);
            const double d[3] = {double(c.red() - ground.red()), double(c.green() - ground.green()),
                                 double(c.blue() - ground.blue())};
            // The distance from the ground in RGB. Under 6 a pixel counts as untouched, which
            // leaves room for rounding and also keeps a zero length out of the division below.
            const double length = std::hypot(d[0], d[1], d[2]);
            if (length < 6) {
                ++same;
                continue;
            }
            ++changed;
            for (const QRgb colour : wanted->colours) {
                const QColor w = QColor::fromRgb(colour);
                const double to[3] = {double(w.red() - ground.red()), double(w.green() - ground.green()),
                                      double(w.blue() - ground.blue())};
                // The cosine compares the direction of the change, not its strength, so faint and
                // blended particles count too. White at one fifth over the ground moves it by (37,
                // 35.4, 33), a fifth of (185, 177, 165), and the cosine with white is still 1.
                // Over 0.95 means within about 18 degrees of the kind's colour.
                const double cosine =
                    (d[0] * to[0] + d[1] * to[1] + d[2] * to[2]) / (length * std::hypot(to[0], to[1], to[2]));
                if (cosine > 0.95) {
                    ++theKinds;
                    // One matching colour is enough; without the break a pixel could be counted
                    // once for each colour of the kind.
                    break;
                }
            }
        }
    }
    // Half of the card's 14400 pixels, 7200, must still be ground, counted outside the title.
    // Three changed pixels are enough, so that a sparse kind passes too.
    QVERIFY2(changed >= 3 && same >= 160 * 90 / 2, qPrintable(QStringLiteral("%1 changed, %2 ground").arg(changed).arg(same)));
    // Two thirds of the changed pixels must lean towards the kind's colours, tested in whole
    // numbers: 30 changed pixels need 20, as 20 * 3 = 30 * 2.
    QVERIFY2(theKinds * 3 >= changed * 2, qPrintable(QStringLiteral("%1 of %2").arg(theKinds).arg(changed)));
}

void TestEffectsLibrary::sceneFolders()
{
    EffectsLibrary library(nullptr, 1);
    const QStringList keys = library.folderKeys();
    QVERIFY(keys.contains("scenes:title") && keys.contains("scenes:kinetic"));
    const QStringList titles = library.folderItems("scenes:title");
    QCOMPARE(titles.size(), 5);
    QCOMPARE(titles.first(), QString("jvscene:scene-network"));
    QCOMPARE(titles.last(), QString("jvscene:scene-clean"));
    QStringList kinetic = library.folderItems("scenes:kinetic");
    QCOMPARE(kinetic.size(), 12);
    QCOMPARE(kinetic.first(), QString("jvscene:kinetic-cubes"));
    // A scene kept since the start follows the ready-made ones of its group.
    SceneDesign mine = *SceneDesign::find("kinetic-orbit");
    // The copy gets an id of its own but stays in the group of the scene it came from, which is
    // why it lands in the kinetic folder while the title folder keeps its five. Nothing here takes
    // it out again, so the count of 12 above holds only before this step.
    mine.id = "mine-orbit";
    mine.name = "My orbit";
    QCOMPARE(SceneDesign::keep(mine), QString("mine-orbit"));
    // The library was made before the scene was kept, so folderItems has to look the scenes up
    // when asked and not once at the start.
    kinetic = library.folderItems("scenes:kinetic");
    QCOMPARE(kinetic.size(), 13);
    QCOMPARE(kinetic.last(), QString("jvscene:mine-orbit"));
    QCOMPARE(library.folderItems("scenes:title").size(), 5);
    // A card shows its scene; using it names the scene.
    library.showFolder("scenes:title");
    QCOMPARE(library.rowCount(), 5);
    const QImage card = library.itemPicture(1);
    const SceneDesign gold = *SceneDesign::find("scene-gold");
    // The card's moment lies at 0.55 of the scene's length; a length of 4 gives 2.2. It has to be
    // the moment the library draws, as the two pictures are compared pixel for pixel.
    QCOMPARE(card, SceneDesign::preview(gold, QSize(160, 90), 0.55 * gold.length, gold.length));
    QImage black(160, 90, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    QVERIFY(card != black);
    QSignalSpy chosen(&library, &EffectsLibrary::sceneChosen);
    library.activateRow(1);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), QString("scene-gold"));
}

void TestEffectsLibrary::everyCardIsALibraryKey_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::newRow("Presets page") << 1 << 0;
    QTest::newRow("Transitions page") << 1 << 1;
    QTest::newRow("embedded effects") << 0 << 0;
}

// What a card carries when dragged is what the timeline and the monitor
// take: a card of a kind they refuse would drop as nothing.
void TestEffectsLibrary::everyCardIsALibraryKey()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    EffectsLibrary library(nullptr, mode);
    // The page is chosen before the folders are read, because folderKeys gives the folders of the
    // page on show.
    library.setPage(page);
    int cards = 0;
    for (const QString &folder : library.folderKeys()) {
        library.showFolder(folder);
        for (int row = 0; row < library.rowCount(); ++row, ++cards) {
            const QString key = library.dragKey(row);
            QVERIFY2(isLibraryKey(key), qPrintable(folder + QStringLiteral(": ") + key));
        }
    }
    // Guards against an empty pass: with no folders or no rows the loops above would check
    // nothing.
    QVERIFY(cards > 10);
}

// Widgets need a full QApplication, which this main creates. The class is declared in a source
// file, so its moc output is included here as well; the slots defined further down are ordinary
// members and run all the same.
QTEST_MAIN(TestEffectsLibrary)
#include "tst_effectslibrary.moc"

void TestEffectsLibrary::effectFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("blur") << "vfolder:0" << 8 << "effect:gaussianBlur";
    QTest::newRow("colour") << "vfolder:1" << 10 << "effect:brightnessContrast";
    QTest::newRow("distort") << "vfolder:2" << 9 << "effect:twirl";
    QTest::newRow("tracking") << "tracking" << 7 << "track:steady";
    QTest::newRow("3d") << "3dtools" << 2 << "threed:layer";
    // A folder number that does not exist gives an empty list and no rows. The test reads the
    // first key with value(0), which copes with an empty list where first() would not.
    QTest::newRow("no kind") << "vfolder:99" << 0 << "";
}

void TestEffectsLibrary::effectFolders()
{
    QFETCH(QString, folder);
    QFETCH(int, count);
    QFETCH(QString, first);
    EffectsLibrary library(nullptr, 0);
    const QStringList items = library.folderItems(folder);
    QCOMPARE(items.size(), count);
    QCOMPARE(items.value(0), first);
    library.showFolder(folder);
    QCOMPARE(library.rowCount(), count);
    QVERIFY(library.showsCards());
}

void TestEffectsLibrary::headingsOpenAndShut()
{
    EffectsLibrary library(nullptr, 0);
    const QStringList headings = library.headings();
    for (const char *h : {"Video effects", "Tracking", "3D"})
        QVERIFY2(headings.contains(h), h);
    const QStringList keys = library.folderKeys();
    QVERIFY(keys.contains("3dtools") && keys.contains("tracking") && keys.contains("vtools"));
    QVERIFY(!keys.contains("favourites"));
    QVERIFY(keys.filter(QRegularExpression("^effect:")).isEmpty()); // items are not folders
    QVERIFY(library.isHeadingOpen("Video effects"));
    // Each click turns the heading over, from open to shut and back. Afterwards the current folder
    // is vfolder:0 with its eight cards, although this test has not chosen a folder: the embedded
    // library opens there by itself.
    library.clickHeading("Video effects");
    QVERIFY(!library.isHeadingOpen("Video effects"));
    library.clickHeading("Video effects");
    QVERIFY(library.isHeadingOpen("Video effects"));
    QCOMPARE(library.currentFolder(), QString("vfolder:0"));
    QCOMPARE(library.rowCount(), 8);
    QVERIFY(!library.isHeadingOpen("No such heading"));
    // The Presets page keeps to its own folders.
    EffectsLibrary presets(nullptr, 1);
    QVERIFY(!presets.folderKeys().contains("vfolder:0"));
}

void TestEffectsLibrary::folderChildClicked()
{
    EffectsLibrary library(nullptr, 0);
    // Clicking an item under a folder does two things at once: it shows the whole folder, here
    // nine cards, and selects the item's row in it.
    library.clickFolderChild("vfolder:2", 3);
    QCOMPARE(library.currentFolder(), QString("vfolder:2"));
    QCOMPARE(library.rowCount(), 9);
    QCOMPARE(library.currentRow(), 3);
    library.clickFolderChild("nothing", 0); // no folder: nothing changes
    // Row 50 is past the nine cards; the test asks here only that the folder stays the same.
    library.clickFolderChild("vfolder:2", 50);
    QCOMPARE(library.currentFolder(), QString("vfolder:2"));
}

void TestEffectsLibrary::variants_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("second");
    // The second entry's key is the effect's own key with a part added from the @ on. The count
    // takes in the first entry too, so radial blur with 2 has just one key of that form checked
    // here.
    QTest::newRow("radial blur") << "effect:radialBlur" << 2 << "effect:radialBlur@1=1";
    QTest::newRow("wave warp") << "effect:waveWarp" << 4 << "effect:waveWarp@4=1";
    QTest::newRow("unknown effect") << "effect:noSuchEffect" << 0 << "";
    QTest::newRow("not an effect") << "pack:x" << 0 << "";
}

void TestEffectsLibrary::variants()
{
    QFETCH(QString, key);
    QFETCH(int, count);
    QFETCH(QString, second);
    EffectsLibrary library(nullptr, 0);
    // Shown first so that there is something to fall back on: when a key has no variants,
    // showVariants leaves these ten colour cards in place. That is where the 10 below comes from.
    library.showFolder("vfolder:1");
    const auto variants = library.variantsOf(key);
    QCOMPARE(variants.size(), count);
    // The count is looked at before the entry, because at(1) is out of range on a shorter list.
    QCOMPARE(count > 1 ? variants.at(1).second : QString(), second);
    library.showVariants(key);
    QCOMPARE(library.rowCount(), count ? count : 10);
    if (count)
        QCOMPARE(library.dragKey(1), second);
}

void TestEffectsLibrary::favourites()
{
    QTemporaryDir dir;
    // The store sits in a subfolder, so that the favourites file beside it still falls inside the
    // temporary folder and goes away with it.
    const std::shared_ptr<MyEffects> mine = MyEffects::at(dir.filePath("effects"));
    {
        // The inner block ends this library's life before the next one is made, so the star found
        // later cannot come from this widget's own memory.
        EffectsLibrary library(nullptr, 0);
        library.setMyEffects(mine);
        QVERIFY(!library.isFavourite("effect:radialBlur"));
        library.showFolder("favourites");
        QCOMPARE(library.rowCount(), 0);
        // The favourites folder is on show while the star is set, and its rows follow at once,
        // without another showFolder.
        library.toggleFavourite("effect:radialBlur");
        library.toggleFavourite(QString()); // nothing
        QVERIFY(library.isFavourite("effect:radialBlur"));
        QCOMPARE(library.rowCount(), 1);
        QCOMPARE(library.dragKey(0), QString("effect:radialBlur"));
    }
    // The stars are kept beside My effects.
    QVERIFY(QFile::exists(dir.filePath("library-favourites.json")));
    EffectsLibrary again(nullptr, 0);
    again.setMyEffects(mine);
    QVERIFY(again.isFavourite("effect:radialBlur"));
    // Taking off the last star removes the file itself instead of leaving an empty one, and a
    // third library then starts without the star.
    again.toggleFavourite("effect:radialBlur");
    QVERIFY(!again.isFavourite("effect:radialBlur"));
    QVERIFY(!QFile::exists(dir.filePath("library-favourites.json")));
    EffectsLibrary third(nullptr, 0);
    third.setMyEffects(mine);
    QVERIFY(!third.isFavourite("effect:radialBlur"));
}

void TestEffectsLibrary::videoToolsFolder()
{
    QTemporaryDir dir;
    const std::shared_ptr<MyEffects> mine = MyEffects::at(dir.filePath("effects"));
    EffectsLibrary library(nullptr, 0);
    library.setMyEffects(mine);
    QImage half(40, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    QVERIFY(half.save(dir.filePath("half.png")));
    QFile text(dir.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    // The picture and the text file go in together: the refused one is reported in the status line
    // and does not hold back the other. The returned list names what was taken in, and the library
    // moves to the video tools folder by itself.
    const QStringList made = importVideoTools(&library, {dir.filePath("half.png"), dir.filePath("notes.txt")});
    QCOMPARE(made, QStringList{"half.png"});
    QCOMPARE(library.currentFolder(), QString("vtools"));
    QCOMPARE(library.folderItems("vtools"), QStringList{"vtool:half.png"});
    QVERIFY(library.statusText().contains("Only a video or a picture"));
    // Importing the same file again does not replace the first copy: it gets a name of its own,
    // half 2.png, and the folder then has two cards.
    QCOMPARE(importVideoTools(&library, {dir.filePath("half.png")}), QStringList{"half 2.png"});
    QVERIFY(library.statusText().contains("1"));
    QCOMPARE(library.rowCount(), 2);
    // Without a library there is nowhere to import to, so a null pointer is accepted and gives an
    // empty list.
    QVERIFY(importVideoTools(nullptr, {dir.filePath("half.png")}).isEmpty());
}

void TestEffectsLibrary::designCardsShowTheirDesign()
{
    // A calm blue lower third draws small in its corner; its card shows it close up.
    EffectsLibrary lib(nullptr, 1);
    lib.createFromWords(QString::fromUtf8("\u00abJORV\u00bb \u056f\u0561\u057a\u0578\u0582\u0575\u057f "
                                          "\u0570\u0561\u0576\u0563\u056b\u057d\u057f "
                                          "\u0565\u0576\u0569\u0561\u0563\u056b\u0580, Yerevan"));
    QCOMPARE(lib.rowCount(), 8);
    for (int row = 0; row < lib.rowCount(); ++row) {
        const QImage card = lib.itemPicture(row);
        QCOMPARE(card.size(), QSize(160, 90));
        int lit = 0;
        for (int y = 0; y < card.height(); y += 3)
            for (int x = 0; x < card.width(); x += 3) {
                const QRgb p = card.pixel(x, y);
                // The weights are those of qGray, in whole numbers: green counts most and blue
                // least. Pure blue gives 5 * 255 / 32 = 39 and does not count, while (0, 80, 255)
                // gives 79 and does.
                lit += (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32 > 40 ? 1 : 0;
            }
        // More than 20 of the grid's 1620 samples must be lit. On failure the message names the
        // row's key and the count it reached.
        QVERIFY2(lit > 20, qPrintable(lib.dragKey(row) + QString(": %1").arg(lit)));
    }
}
