// The title text and graphic words rows of the effect controls: each control
// makes its step with the right merge key, fills make none, typed text stays.
#include "editor/graphics/titles/titles.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/library/graphickinds.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Runs the effect controls panel on a project with one clip and checks which steps its title,
// graphic, particle and motion rows make. A test builds a Shown for a generator, finds a control
// by object name, works it, and reads the steps recorded from the panel's changed signal. Each
// step carries the edited project, a label and a merge key. The fixture does not hand an edited
// project back to the panel, so a test that needs the rows refilled calls setProject itself.
// Refilling must make no step, which several tests check after a change from outside.
struct Shown
{
    // The starting project. Tests copy it to build variants, and read the outcome of an edit from
    // the recorded step instead.
    Project project;
    int32_t clip = 0;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;
    // What the colour chooser answers. A default QColor is invalid, which the rows take as a
    // cancelled dialog.
    QColor picked;

    explicit Shown(const QString &generator)
    {
        Media m;
        m.generator = generator;
        m.hasVideo = true;
        m.durationUs = 40000000;
        clip = put(project, project.addMedia(m), V1, 0, 100);
        // The lambda reads picked when a button is clicked, so a test can change the answer after
        // construction. It holds this, so the fixture must not be moved.
        panel->setColorChooser([this](QWidget *, const QColor &, const QString &) { return picked; });
        panel->setProject(project, {clip});
        panel->resize(600, 900);
        panel->show();
        // The isVisible checks and the keyboard focus in the tests need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        // Attached after the first fill, so the counts in the tests start at zero.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
    }
    template <class T>
    T *find(const char *name) const
    {
        // Gives null when the panel has no child of that type and name.
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    QString what(int i) const { return edits->at(i).at(1).toString(); }
    // An empty key marks a step that stands alone. Steps that may merge share a non-empty one.
    QString key(int i) const { return edits->at(i).at(2).toString(); }
    // Needs at least one recorded step. The clip is returned by value because the Project it is
    // read from is a temporary that ends with this statement.
    Clip last() const { return *edits->last().at(0).value<Project>().clip(clip); }
};

} // namespace

// Every data row builds its own Shown, so no focus, edit or chooser carries over to the next row.
class TestEffectRowContent : public QObject
{
    Q_OBJECT
private slots:
    void titleControls_data();
    void titleControls();
    void typedTitleTextSurvivesRefresh();
    void emptyFontShowsDefaultAndStaysEmpty();
    void designNameOnLookButton();
    void graphicWords_data();
    void graphicWords();
    void graphicColours_data();
    void graphicColours();
    void graphicColourIsTheKinds_data();
    void graphicColourIsTheKinds();
    void kindListsNameTheTable_data();
    void kindListsNameTheTable();
    void motionKindList();
    void particleKindList();
    void motionRow_data();
    void motionRow();
};

// Only typing is marked as merged. The toggles and the font list must make steps with an empty
// key.
void TestEffectRowContent::titleControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("merged");
    QTest::newRow("words") << "titleText" << "Title text" << true;
    QTest::newRow("bold") << "titleBold" << "Bold" << false;
    QTest::newRow("italic") << "titleItalic" << "Italic" << false;
    QTest::newRow("font") << "titleFont" << "Title font" << false;
}

void TestEffectRowContent::titleControls()
{
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(bool, merged);
    Shown s(QStringLiteral("text"));
    const QByteArray name = control.toLatin1();
    if (control == QLatin1String("titleText")) {
        auto *box = s.find<QPlainTextEdit>(name.constData());
        box->setFocus();
        // Each key press is a step of its own, so five letters give five. The last one must hold
        // the whole word, although no project was handed back between the presses.
        QTest::keyClicks(box, QStringLiteral("Hello"));
        QCOMPARE(s.edits->size(), 5);
        QCOMPARE(s.last().fx->text, QStringLiteral("Hello"));
    } else if (control == QLatin1String("titleFont")) {
        auto *font = s.find<QFontComboBox>(name.constData());
        // Picks an entry that differs from the current one, since choosing the same index again
        // would signal nothing. Starting at 4, the two lines go to 0 and then to 1, which makes
        // two steps.
        font->setCurrentIndex(font->currentIndex() == 0 ? 1 : 0);
        font->setCurrentIndex(font->currentIndex() == 0 ? 1 : 0);
        QCOMPARE(s.edits->size(), 2);
        QCOMPARE(s.last().fx->font, font->currentFont().family());
    } else {
        auto *toggle = s.find<QToolButton>(name.constData());
        // The second click returns to the first state and still counts as a step.
        toggle->click();
        toggle->click();
        QCOMPARE(s.edits->size(), 2);
    }
    // Checks every step, not only the last. For clip 3 each typed letter must carry "text/3", so
    // that the letters can merge into one step.
    for (int i = 0; i < s.edits->size(); ++i) {
        QCOMPARE(s.what(i), what);
        QCOMPARE(s.key(i), merged ? QStringLiteral("text/%1").arg(s.clip) : QString());
    }
}

// A refill must not overwrite a box the user is typing in, even when the clip's words have changed
// elsewhere.
void TestEffectRowContent::typedTitleTextSurvivesRefresh()
{
    Shown s(QStringLiteral("text"));
    auto *box = s.find<QPlainTextEdit>("titleText");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("Typed"));
    Project other = s.project;
    other.clip(s.clip)->fx->text = QStringLiteral("From elsewhere");
    // Drops the five typing steps, so the final check sees only what the refills make.
    s.edits->clear();
    s.panel->setProject(other, {s.clip});
    s.panel->setPlayhead(20);
    QCOMPARE(box->toPlainText(), QStringLiteral("Typed"));
    // Without the focus the clip's words are shown, and filling makes no step.
    box->clearFocus();
    // Moving the playhead refreshes the rows, and with the focus gone the box now takes the clip's
    // words.
    s.panel->setPlayhead(21);
    QCOMPARE(box->toPlainText(), QStringLiteral("From elsewhere"));
    QVERIFY(s.edits->isEmpty());
}

// The clip's font is empty and the list shows a default family for it. That shown family must not
// slip into the clip when another control makes a step.
void TestEffectRowContent::emptyFontShowsDefaultAndStaysEmpty()
{
    Shown s(QStringLiteral("text"));
    auto *font = s.find<QFontComboBox>("titleFont");
    QCOMPARE(font->currentFont().family(), QFont(QStringLiteral("Arial Black")).family());
    s.find<QToolButton>("titleBold")->click();
    // Bold was the edit, so the font in its step is still empty and not "Arial Black".
    QCOMPARE(s.last().fx->font, QString());
}

void TestEffectRowContent::designNameOnLookButton()
{
    Shown s(QStringLiteral("text"));
    auto *look = s.find<QPushButton>("titleLook");
    const QString plain = look->text();
    // Without a design the key names the 3D look and shows it.
    const int style = s.project.clip(s.clip)->fx->style;
    QCOMPARE(plain, Titles::lookName(style));
    QVERIFY(!look->icon().isNull());
    Project other = s.project;
    // Keeps the new style within 0 to 149 and different from the old one: 3 gives 10, and 145
    // gives 152 % 150 = 2.
    other.clip(s.clip)->fx->style = (style + 7) % 150;
    s.panel->setProject(other, {s.clip});
    QCOMPARE(look->text(), Titles::lookName((style + 7) % 150));
    QVERIFY(look->text() != plain);
    Project designed = s.project;
    // A design with a name takes the button's text over from the 3D look, although the style is
    // still set.
    designed.clip(s.clip)->fx->design = QJsonObject{{QStringLiteral("name"), QStringLiteral("Neon sign")}};
    s.panel->setProject(designed, {s.clip});
    QCOMPARE(look->text(), QStringLiteral("Neon sign"));
    QVERIFY(plain != look->text());
    // The look button swaps the controls for another view. Opening it is not an edit.
    look->click();
    QVERIFY(!s.panel->isShowingControls());
    QVERIFY(s.edits->isEmpty());
}

// The last column is the front part of the merge key, which differs from the generator's name.
void TestEffectRowContent::graphicWords_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("word");
    QTest::newRow("broadcast") << "broadcast" << "broadcastWords" << "btext";
    QTest::newRow("motion") << "motion" << "motionWords" << "mtext";
}

void TestEffectRowContent::graphicWords()
{
    QFETCH(QString, generator);
    QFETCH(QString, box);
    QFETCH(QString, word);
    Shown s(generator);
    auto *words = s.find<QPlainTextEdit>(box.toLatin1().constData());
    QVERIFY(words && words->isVisible());
    words->setFocus();
    QTest::keyClicks(words, QStringLiteral("Ann"));
    QTest::keyClick(words, Qt::Key_Return);
    QTest::keyClicks(words, QStringLiteral("Host"));
    // Three letters, the Return and four letters make eight steps. The line break counts as typing
    // like any other key and shares the merge key.
    QCOMPARE(s.edits->size(), 8);
    for (int i = 0; i < s.edits->size(); ++i) {
        QCOMPARE(s.what(i), QStringLiteral("Graphic words"));
        QCOMPARE(s.key(i), QStringLiteral("%1/%2").arg(word).arg(s.clip));
    }
    QCOMPARE(s.last().fx->text, QStringLiteral("Ann\nHost"));
    // The same words set from outside make no step.
    s.edits->clear();
    // The row has to compare the words with those it already holds, not treat every refill of the
    // box as an edit.
    words->setPlainText(QStringLiteral("Ann\nHost"));
    QVERIFY(s.edits->isEmpty());
}

void TestEffectRowContent::graphicColours_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("what");
    QTest::newRow("broadcast") << "broadcast" << "broadcastAccent" << "Accent colour";
    QTest::newRow("motion") << "motion" << "motionAccent" << "Accent colour";
    QTest::newRow("overlay") << "overlay" << "overlayColour" << "Overlay colour";
}

void TestEffectRowContent::graphicColours()
{
    QFETCH(QString, generator);
    QFETCH(QString, button);
    QFETCH(QString, what);
    Shown s(generator);
    auto *b = s.find<QToolButton>(button.toLatin1().constData());
    QVERIFY(b && b->isVisible());
    // Cancelled: nothing.
    b->click();
    QVERIFY(s.edits->isEmpty());
    // From here the chooser answers with a valid colour, so the same click now makes a step.
    s.picked = QColor(10, 20, 30);
    b->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), what);
    QCOMPARE(s.key(0), QString());
    QCOMPARE(s.last().fx->overlayColor, QColor(10, 20, 30));
    // The window hands the result back; the button then shows the clip's colour.
    s.panel->setProject(s.edits->last().at(0).value<Project>(), {s.clip});
    // The style sheet holds the colour in hex: 10 is 0a, 20 is 14 and 30 is 1e.
    QVERIFY(b->styleSheet().contains(QStringLiteral("#0a141e")));
}

void TestEffectRowContent::graphicColourIsTheKinds_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour");
    // Looked up by name, so the row follows the banner if the table is reordered. It stays at kind
    // 0 if no kind has that name.
    int banner = 0;
    for (int k = 0; k < broadcastKindCount(); ++k)
        if (broadcastKindName(k) == QLatin1String("Breaking news banner"))
            banner = k;
    QTest::newRow("broadcast: breaking news banner") << "broadcast"
                                                     << "broadcastAccent" << banner << broadcastAccent(banner);
    for (int k : {0, 5})
        QTest::addRow("motion graphic %d", k) << "motion"
                                              << "motionAccent" << k << MotionGraphics::colour(k);
    QTest::newRow("overlay") << "overlay"
                             << "overlayColour" << 2 << Overlays::defaultColour(2);
}

// A graphic without a colour of its own shows its kind's, and OK on it changes nothing.
void TestEffectRowContent::graphicColourIsTheKinds()
{
    QFETCH(QString, generator);
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QColor, colour);
    Shown s(generator);
    Project p = s.project;
    // The overlay field holds the kind for all three generators tested here. The colour is left
    // unset, so the button has to fall back to the kind's own.
    p.clip(s.clip)->fx->overlay = kind;
    s.panel->setProject(p, {s.clip});
    s.edits->clear();
    auto *b = s.find<QToolButton>(button.toLatin1().constData());
    QVERIFY(b && b->isVisible());
    // Reads the pixel in the middle of the drawn button, which shows what the user sees and not
    // just what the style sheet says.
    const QImage seen = b->grab().toImage();
    const QColor middle = seen.pixelColor(seen.width() / 2, seen.height() / 2);
    // The three channel differences are added up and may reach 6. Being off by 2 in each channel
    // passes, while being off by 7 in a single one fails.
    QVERIFY2(std::abs(middle.red() - colour.red()) + std::abs(middle.green() - colour.green())
                     + std::abs(middle.blue() - colour.blue())
                 <= 6,
             qPrintable(middle.name() + QStringLiteral(" shown, ") + colour.name() + QStringLiteral(" drawn")));
    QColor offered;
    // Replaces the fixture's chooser. It notes the colour the dialog would open with and gives the
    // same one back.
    s.panel->setColorChooser([&offered](QWidget *, const QColor &initial, const QString &) {
        offered = initial;
        return initial; // OK without a change
    });
    b->click();
    // No tolerance here, as this is the colour value itself and not a drawn pixel. Accepting it
    // must not write the kind's colour into the clip as its own.
    QCOMPARE(offered, colour);
    QVERIFY(s.edits->isEmpty());
}

// The expected counts come from the tables themselves, so adding a kind to a table needs no change
// here.
void TestEffectRowContent::kindListsNameTheTable_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("broadcast") << "broadcast" << "broadcastKind" << broadcastKindCount();
    int ownMotionKinds = 0; // the marketplace's categories come with their packs
    for (int c = 0; c < MotionGraphics::kCategoryCount; ++c)
        if (!MotionGraphics::isMarketplaceCategory(c))
            ownMotionKinds += MotionGraphics::kindsIn(c);
    // Both sorts of motion kinds must exist. If there were no marketplace kinds, the count could
    // not show that the list leaves them out.
    QVERIFY(ownMotionKinds > 0 && ownMotionKinds < MotionGraphics::count());
    QTest::newRow("motion") << "motion" << "motionKind" << ownMotionKinds;
    QTest::newRow("overlay") << "overlay" << "overlayKind" << Overlays::count();
    QTest::newRow("particles") << "particles" << "particlesKind" << particleKindCount();
}

void TestEffectRowContent::kindListsNameTheTable()
{
    QFETCH(QString, generator);
    QFETCH(QString, list);
    QFETCH(int, count);
    Shown s(generator);
    auto *kinds = s.find<QComboBox>(list.toLatin1().constData());
    QVERIFY(kinds);
    int items = 0;
    for (int i = 0; i < kinds->count(); ++i) {
        const QString text = kinds->itemText(i).trimmed();
        // Lists that store a kind with each entry are read by it, and in the others the position
        // is the kind.
        const int kind = kinds->itemData(i).isValid() ? kinds->itemData(i).toInt() : i;
        const QString name = generator == QLatin1String("broadcast")   ? broadcastKindName(kind)
                             : generator == QLatin1String("motion")    ? MotionGraphics::name(kind)
                             : generator == QLatin1String("particles") ? particleKindName(kind)
                                                                       : Overlays::name(kind);
        // Motion headings carry a negative number in place of a kind, so they are neither compared
        // nor counted.
        if (generator != QLatin1String("motion") || kind >= 0) { // not a category's heading
            QCOMPARE(text, name);
            ++items;
        }
    }
    // Matching names alone would miss a list that stops early.
    QCOMPARE(items, count);
    if (generator == QLatin1String("broadcast")) {
        // An empty words box shows the chosen kind's sample words.
        Project p = s.project;
        // Sample words appear only in an empty box, so the text is cleared along with choosing
        // kind 3.
        p.clip(s.clip)->fx->overlay = 3;
        p.clip(s.clip)->fx->text.clear();
        s.panel->setProject(p, {s.clip});
        QCOMPARE(s.find<QPlainTextEdit>("broadcastWords")->placeholderText(), broadcastSampleText(3, 0));
        // Several rows have a label named "status", so it is looked up beside the words box and
        // not in the whole panel.
        const auto *hint =
            s.find<QPlainTextEdit>("broadcastWords")->parentWidget()->findChild<QLabel *>(QStringLiteral("status"));
        QVERIFY(!broadcastHint(3).isEmpty());
        QCOMPARE(hint->text(), broadcastHint(3));
    }
}

void TestEffectRowContent::motionKindList()
{
    Shown s(QStringLiteral("motion"));
    auto *kinds = s.find<QComboBox>("motionKind");
    // Each category of the program's own under a bold heading nobody can choose.
    const auto *model = qobject_cast<const QStandardItemModel *>(kinds->model());
    // The flags and the font belong to single items, which only the standard item model gives
    // access to.
    QVERIFY(model);
    int headings = 0, marketplace = -1;
    for (int c = 0; c < MotionGraphics::kCategoryCount; ++c)
        if (MotionGraphics::isMarketplaceCategory(c))
            marketplace = c;
    QVERIFY(marketplace >= 0);
    for (int i = 0; i < kinds->count(); ++i) {
        // A negative number marks a heading, and entries from 0 up are kinds.
        if (kinds->itemData(i).toInt() >= 0)
            continue;
        const QStandardItem *item = model->item(i);
        QVERIFY(!(item->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEnabled)));
        QCOMPARE(item->font().weight(), QFont::Bold);
        // A heading stores no category, so it is worked out from the entry below, which must be a
        // kind of that category.
        QCOMPARE(item->text(), MotionGraphics::categoryName(MotionGraphics::category(kinds->itemData(i + 1).toInt())));
        ++headings;
    }
    int ownCategories = 0;
    for (int c = 0; c < MotionGraphics::kCategoryCount; ++c)
        ownCategories += MotionGraphics::isMarketplaceCategory(c) ? 0 : 1;
    // One heading for each category of the program's own, and none for the marketplace.
    QCOMPARE(headings, ownCategories);
    // Entry 0 is the first heading. The signal is sent by hand because a disabled entry cannot be
    // clicked.
    emit kinds->activated(0); // a heading does nothing
    QVERIFY(s.edits->isEmpty());

    Project p = s.project;
    p.clip(s.clip)->fx->overlay = 200;
    p.clip(s.clip)->fx->text.clear();
    s.panel->setProject(p, {s.clip});
    // Headings shift the entries, so kind 200 does not stand at index 200 and has to be read from
    // the entry's data.
    QCOMPARE(kinds->currentData().toInt(), 200);
    // The kind's sample words in the empty box, its hint beneath.
    auto *words = s.find<QPlainTextEdit>("motionWords");
    QCOMPARE(words->placeholderText(), MotionGraphics::sampleText(200));
    QCOMPARE(words->parentWidget()->findChild<QLabel *>(QStringLiteral("status"))->text(), MotionGraphics::hint(200));
    // A kind of a marketplace pack on the clip is listed at the end, chosen.
    int packFirst = 0;
    // kindsIn returns how many kinds the category has and writes the number of its first one to
    // packFirst.
    QVERIFY(MotionGraphics::kindsIn(marketplace, &packFirst) > 0);
    p.clip(s.clip)->fx->overlay = packFirst;
    s.panel->setProject(p, {s.clip});
    QCOMPARE(kinds->currentIndex(), kinds->count() - 1);
    QCOMPARE(kinds->currentData().toInt(), packFirst);
    // Picking a font equal to the clip's makes no step.
    auto *font = s.find<QFontComboBox>("motionFont");
    font->setCurrentFont(font->currentFont());
    QVERIFY(s.edits->isEmpty());
    // The rows of other generators exist in the panel but stay hidden, so the search finds this
    // list and only its visibility tells.
    QCOMPARE(s.find<QComboBox>("broadcastKind")->isVisible(), false);
}

void TestEffectRowContent::particleKindList()
{
    Shown s(QStringLiteral("particles"));
    // This list has no headings, so an entry's index is its kind: 17 is Fountain here and 7 is
    // Stars below.
    QCOMPARE(s.find<QComboBox>("particlesKind")->itemText(17), QStringLiteral("Fountain"));
    Project p = s.project;
    p.clip(s.clip)->fx->particles = 7;
    s.panel->setProject(p, {s.clip});
    auto *kinds = s.find<QComboBox>("particlesKind");
    QCOMPARE(kinds->currentText(), QStringLiteral("Stars"));
    QVERIFY(s.edits->isEmpty()); // the fill makes no step
    // Setting the index from code does not send activated, which a user's choice does, so the next
    // line sends it. Together they must make one step, not two.
    kinds->setCurrentIndex(3);
    emit kinds->activated(3);
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Particles"));
    QCOMPARE(s.last().fx->particles, 3);
    // The kind row leads the group, the twelve keyframe rows follow.
    QVERIFY(s.panel->isGroupShown(QStringLiteral("Particles")));
    const QWidget *rate = s.panel->findChild<QWidget *>(QStringLiteral("param%1").arg(PartRate));
    // The two widgets may have different parents, so both positions are mapped to the panel before
    // they are compared. A smaller y is higher up.
    QVERIFY(kinds->mapTo(s.panel.get(), QPoint()).y() < rate->mapTo(s.panel.get(), QPoint()).y());
}

void TestEffectRowContent::motionRow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("merged");
    QTest::newRow("curved path") << "curvedPath" << "Curved motion path" << false;
    QTest::newRow("shutter angle") << "motionBlur" << "Motion blur" << true;
    QTest::newRow("samples") << "blurSamples" << "Motion blur" << true;
}

void TestEffectRowContent::motionRow()
{
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(bool, merged);
    // An empty generator gives an ordinary video clip. The braces matter: with round brackets this
    // line would declare a function.
    Shown s{QString()};
    auto *angle = s.find<QSpinBox>("motionBlur");
    auto *samples = s.find<QSpinBox>("blurSamples");
    // At 0 the angle box shows a word in place of the number, and the samples box is disabled.
    QCOMPARE(angle->text(), QStringLiteral("Off"));
    QVERIFY(!samples->isEnabled());
    if (control == QLatin1String("curvedPath")) {
        s.find<QCheckBox>("curvedPath")->click();
        QVERIFY(s.last().fx->curvedPath);
    } else if (control == QLatin1String("motionBlur")) {
        // Two steps up from 0 reach 90, so one step is 45 degrees. The edit also enables the
        // samples box without a refill from outside.
        angle->stepUp();
        angle->stepUp();
        QCOMPARE(s.last().fx->motionBlur, 90);
        QCOMPARE(s.last().fx->blurSamples, 8);
        QVERIFY(samples->isEnabled());
    } else {
        // A disabled box still takes a value set from code and signals the change, so the angle
        // can stay at 0 here.
        samples->setValue(12);
        samples->setValue(16);
        // Both boxes are written whichever changed.
        QCOMPARE(s.last().fx->blurSamples, 16);
        QCOMPARE(s.last().fx->motionBlur, 0);
    }
    // The angle and the samples share one merge key for the clip, so changes to either can merge.
    // The curved path has none.
    for (int i = 0; i < s.edits->size(); ++i) {
        QCOMPARE(s.what(i), what);
        QCOMPARE(s.key(i), merged ? QStringLiteral("blur/%1").arg(s.clip) : QString());
    }
    // A fill from the clip makes no step.
    const qsizetype before = s.edits->size();
    // Starts from the last edited project, so the angle is the only value the refill brings from
    // outside.
    Project p = s.edits->last().at(0).value<Project>();
    p.clip(s.clip)->fx->motionBlur = 180;
    s.panel->setProject(p, {s.clip});
    QCOMPARE(angle->value(), 180);
    QVERIFY(samples->isEnabled());
    QCOMPARE(s.edits->size(), before);
    // The graph button asks through a signal of its own, once, with 0 as its argument.
    QSignalSpy graph(s.panel.get(), &EffectControls::graphRequested);
    s.find<QToolButton>("graphEditor")->click();
    QCOMPARE(graph.size(), 1);
    QCOMPARE(graph.first().at(0).toInt(), 0);
}

QTEST_MAIN(TestEffectRowContent)
#include "tst_effectrowcontent.moc"
