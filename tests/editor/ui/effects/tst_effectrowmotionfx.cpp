// The motion effects rows of the effect controls: the add chooser, one row per
// use with its length, strength and easing, each edit its own step and key,
// rows kept while their ids stay, and taking an effect off.
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/motionfxcatalogue.h"
#include "tests/support/projectbuilder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Shows one clip with a chosen list of motion effects in an EffectControls panel and checks the
// rows, the add chooser and the steps they report. The spy records the new project, the step's
// label and its key for each change, and small helpers read these by index or from the last step.
// Committing is left to the test: takeBack() hands the last project back to the panel, as needed
// before an edit that builds on refreshed rows. The removal test does this from inside the signal
// instead.
struct Shown
{
    Project project;
    int32_t clip = 0;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;

    explicit Shown(const QList<MotionFxUse> &uses = {})
    {
        Media m;
        m.hasVideo = true;
        m.durationUs = 40000000;
        clip = put(project, project.addMedia(m), V1, 0, 100);
        project.clip(clip)->fx->motionFx = uses;
        panel->setProject(project, {clip});
        panel->resize(600, 900);
        // The panel has to be on screen, because some tests ask isVisible(), which is false for a
        // child of a hidden window.
        panel->show();
        // Made after the first fill, so index 0 is the first change that follows construction.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
    }
    QComboBox *chooser() const { return panel->findChild<QComboBox *>(QStringLiteral("motionFxAdd")); }
    QWidget *row(const QString &id) const { return panel->findChild<QWidget *>(QStringLiteral("motionFx:") + id); }
    template <class T>
    T *in(const QString &id, const char *name) const
    {
        // The control names repeat in each row, so the search starts at the row of the given id.
        // That row must exist, as the result of row() is used unchecked.
        return row(id)->findChild<T *>(QString::fromLatin1(name));
    }
    QString what(int i) const { return edits->at(i).at(1).toString(); }
    QString key(int i) const { return edits->at(i).at(2).toString(); }
    Project lastProject() const { return edits->last().at(0).value<Project>(); }
    Clip last() const { return *lastProject().clip(clip); }
    // As the window does: the committed project comes back.
    void takeBack() { panel->setProject(lastProject(), {clip}); }
    void choose(const QString &id)
    {
        QComboBox *c = chooser();
        const int index = id.isEmpty() ? 0 : c->findData(id);
        // QVERIFY returns from this helper alone, which is why it gives back nothing. The test
        // that called it runs on, already marked as failed.
        QVERIFY(index >= 0);
        c->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal of a user's choice is sent by
        // hand after the index is in place.
        emit c->activated(index);
    }
};

// The defaults describe an effect with nothing set: 0 seconds and easing -1 stand for the effect's
// own length and easing, as the fill test shows, and 100 is the plain strength.
MotionFxUse use(const char *id, double seconds = 0, double strength = 100, int ease = -1)
{
    MotionFxUse u;
    u.id = QString::fromLatin1(id);
    u.seconds = seconds;
    u.strength = strength;
    u.ease = ease;
    return u;
}

// The settings of each use, without what it recorded when put on.
QList<MotionFxUse> settings(QList<MotionFxUse> uses)
{
    // Works on the copy taken as the parameter. Clearing the recorded fields lets a use that has
    // been put on compare equal to one built by use().
    for (MotionFxUse &u : uses) {
        u.base = QJsonObject();
        u.props.clear();
        u.made3d = false;
    }
    return uses;
}

} // namespace

class TestEffectRowMotionFx : public QObject
{
    Q_OBJECT
private slots:
    // The spy keeps signal arguments as QVariant, so Project is registered before the first one is
    // made.
    void initTestCase() { qRegisterMetaType<Project>(); }
    void chooserLists();
    void chooserItemsWithoutEffect_data();
    void chooserItemsWithoutEffect();
    void addKeepsTheSettingsItHad();
    void settingsEdits_data();
    void settingsEdits();
    void fillShowsTheUse_data();
    void fillShowsTheUse();
    void rowsKeptWhileTheIdsStay();
    void takeOffRestoresWhatWasRecorded();
};

void TestEffectRowMotionFx::chooserLists()
{
    Shown s;
    QComboBox *c = s.chooser();
    // One prompt, three headings and sixty effects make 64 items.
    QCOMPARE(c->count(), 1 + 3 + 60);
    QCOMPARE(c->itemText(0), QStringLiteral("Add a motion effect..."));
    auto *model = qobject_cast<QStandardItemModel *>(c->model());
    QVERIFY(model);
    int shown = 0;
    for (const char *heading : {"COMING IN", "GOING OUT", "ALL THE TIME"}) {
        const int at = c->findText(QString::fromLatin1(heading));
        QVERIFY2(at > 0, heading);
        // An item without flags can be neither selected nor enabled, so a heading cannot be picked
        // from the list.
        QCOMPARE(model->item(at)->flags(), Qt::NoItemFlags);
        QCOMPARE(model->item(at)->foreground().color(), QColor(245, 166, 35));
        QVERIFY(c->itemData(at).isNull());
    }
    // Starts after the prompt and skips the headings, which have no data. The remaining items must
    // follow MotionFx::list() in the same order, with shown as the running index into it.
    for (int i = 1; i < c->count(); ++i)
        if (!c->itemData(i).isNull()) {
            const MotionFx::Entry &e = MotionFx::list().at(shown++);
            QCOMPARE(c->itemData(i).toString(), QString::fromLatin1(e.id));
            QCOMPARE(c->itemText(i), QStringLiteral("   ") + QString::fromLatin1(e.name));
        }
    QCOMPARE(shown, 60);
    QCOMPARE(c->itemText(c->findData(QStringLiteral("cameraShake"))), QStringLiteral("   Camera shake"));
    // The effect stands somewhere below its heading, which ties the grouping to the order checked
    // above.
    QVERIFY(c->findData(QStringLiteral("fadeOut")) > c->findText(QStringLiteral("GOING OUT")));
}

void TestEffectRowMotionFx::chooserItemsWithoutEffect_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("first item") << "Add a motion effect...";
    QTest::newRow("heading") << "GOING OUT";
}

void TestEffectRowMotionFx::chooserItemsWithoutEffect()
{
    QFETCH(QString, item);
    Shown s;
    QComboBox *c = s.chooser();
    const int index = c->findText(item);
    c->setCurrentIndex(index);
    emit c->activated(index);
    QCOMPARE(s.edits->size(), 0);
    // A choice that names no effect is dropped, and the chooser returns to its prompt.
    QCOMPARE(c->currentIndex(), 0);
}

void TestEffectRowMotionFx::addKeepsTheSettingsItHad()
{
    // Length, strength and easing all differ from the defaults, so a setting lost on the way would
    // be noticed.
    Shown s({use("pulse", 2.5, 150, 6)});
    s.choose(QStringLiteral("zoomIn"));
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Motion effect: Zoom in"));
    QCOMPARE(s.key(0), QString());
    QCOMPARE(s.chooser()->currentIndex(), 0);
    // The new effect goes to the end with default settings, and the one already there keeps its
    // own.
    QCOMPARE(settings(s.last().fx->motionFx), (QList<MotionFxUse>{use("pulse", 2.5, 150, 6), use("zoomIn")}));
    s.takeBack();
    // Adding one the clip has keeps its settings and its place.
    s.choose(QStringLiteral("pulse"));
    QCOMPARE(s.what(1), QStringLiteral("Motion effect: Pulse"));
    // The list is the same as after the first step: pulse was neither doubled, moved nor reset. A
    // step is reported even so.
    QCOMPARE(settings(s.last().fx->motionFx), (QList<MotionFxUse>{use("pulse", 2.5, 150, 6), use("zoomIn")}));
}

void TestEffectRowMotionFx::settingsEdits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::newRow("length") << "seconds"
                            << "Motion effect length";
    QTest::newRow("strength") << "strength"
                              << "Motion effect strength";
    QTest::newRow("easing") << "ease"
                            << "Motion effect easing";
}

void TestEffectRowMotionFx::settingsEdits()
{
    QFETCH(QString, control);
    QFETCH(QString, what);
    Shown s({use("popIn"), use("wiggle")});
    QVERIFY(s.row(QStringLiteral("popIn")) && s.row(QStringLiteral("wiggle")));
    // Step 1 and step 2 give different values: 1.1 and 1.2 seconds, 110 and 120 strength, or
    // Bounce and Jump. The easing box needs its activated signal sent by hand, while the number
    // fields report on setValue.
    const auto change = [&s, &control](const QString &id, int step) {
        if (control == QLatin1String("seconds"))
            s.in<QDoubleSpinBox>(id, "seconds")->setValue(1.0 + step / 10.0);
        else if (control == QLatin1String("strength"))
            s.in<QSpinBox>(id, "strength")->setValue(100 + 10 * step);
        else {
            QComboBox *ease = s.in<QComboBox>(id, "ease");
            const int index = ease->findText(step == 1 ? QStringLiteral("Bounce") : QStringLiteral("Jump"));
            ease->setCurrentIndex(index);
            emit ease->activated(index);
        }
    };
    change(QStringLiteral("popIn"), 1);
    // Each further edit starts from the committed project, so the last one holds the results of
    // all three.
    s.takeBack();
    change(QStringLiteral("popIn"), 2);
    s.takeBack();
    change(QStringLiteral("wiggle"), 1);
    QCOMPARE(s.edits->size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s.what(i), what);
        // The key joins the effect's id and the label, for example "motionFx:popInMotion effect
        // length". The two edits of popIn share a key, and the edit of wiggle has another.
        QCOMPARE(s.key(i), QStringLiteral("motionFx:") + (i < 2 ? "popIn" : "wiggle") + what);
    }
    const QList<MotionFxUse> &uses = s.last().fx->motionFx;
    QCOMPARE(uses.size(), 2);
    if (control == QLatin1String("seconds")) {
        QCOMPARE(uses.at(0).seconds, 1.2);
        QCOMPARE(uses.at(1).seconds, 1.1);
    } else if (control == QLatin1String("strength")) {
        QCOMPARE(uses.at(0).strength, 120.0);
        QCOMPARE(uses.at(1).strength, 110.0);
    } else {
        // popIn ended on step 2, Jump, stored as 4. wiggle had just step 1, Bounce, stored as 6.
        // The stored number is compared, not the item's place in the list.
        QCOMPARE(uses.at(0).ease, 4);
        QCOMPARE(uses.at(1).ease, 6);
    }
    // The other settings of each use stay.
    QCOMPARE(uses.at(0).id, QStringLiteral("popIn"));
    QCOMPARE(uses.at(1).id, QStringLiteral("wiggle"));
}

void TestEffectRowMotionFx::fillShowsTheUse_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("ease");
    QTest::addColumn<double>("shownSeconds");
    QTest::addColumn<int>("shownStrength");
    QTest::addColumn<QString>("shownEase");
    // A length of 0 is shown as the effect's own, 0.9 for bounceIn, and easing -1 as "Its own".
    QTest::newRow("own length and easing") << "bounceIn" << 0.0 << 100.0 << -1 << 0.9 << 100 << "Its own";
    // The strength field holds whole numbers, so 154.6 is shown rounded to 155.
    QTest::newRow("set length, rounded strength") << "spinOut" << 3.0 << 154.6 << 7 << 3.0 << 155 << "Elastic";
    // An id that is not in the catalogue still gets a row, with a length of 1.0. Easing 12 is
    // shown as "Its own", like -1.
    QTest::newRow("unknown id, unknown ease") << "fromAFile" << 0.0 << 100.0 << 12 << 1.0 << 100 << "Its own";
}

void TestEffectRowMotionFx::fillShowsTheUse()
{
    QFETCH(QString, id);
    QFETCH(double, seconds);
    QFETCH(double, strength);
    QFETCH(int, ease);
    QFETCH(double, shownSeconds);
    QFETCH(int, shownStrength);
    QFETCH(QString, shownEase);
    MotionFxUse u = use("", seconds, strength, ease);
    u.id = id;
    Shown s({u});
    QVERIFY(s.panel->findChild<QWidget *>(QStringLiteral("motionFxList"))->isVisible());
    QCOMPARE(s.in<QDoubleSpinBox>(id, "seconds")->value(), shownSeconds);
    QCOMPARE(s.in<QSpinBox>(id, "strength")->value(), shownStrength);
    QCOMPARE(s.in<QComboBox>(id, "ease")->currentText(), shownEase);
    QCOMPARE(s.edits->size(), 0); // filling makes no step
}

void TestEffectRowMotionFx::rowsKeptWhileTheIdsStay()
{
    Shown s({use("float")});
    QWidget *before = s.row(QStringLiteral("float"));
    s.in<QSpinBox>(QStringLiteral("float"), "strength")->setValue(200);
    s.takeBack();
    // Same ids, so the row is filled again and not replaced. A rebuilt row would lose the focus in
    // the middle of an edit.
    QCOMPARE(s.row(QStringLiteral("float")), before);
    Project other = s.lastProject();
    other.clip(s.clip)->fx->motionFx.append(use("shake"));
    s.panel->setProject(other, {s.clip});
    // A changed list of ids builds the rows anew, even for an effect that stayed. The old pointer
    // is compared and not followed, as its widget may be gone.
    QVERIFY(s.row(QStringLiteral("float")) != before);
    QVERIFY(s.row(QStringLiteral("shake")));
    other.clip(s.clip)->fx->motionFx.clear();
    s.panel->setProject(other, {s.clip});
    // Without any effect the list itself is hidden.
    QVERIFY(!s.panel->findChild<QWidget *>(QStringLiteral("motionFxList"))->isVisible());
}

void TestEffectRowMotionFx::takeOffRestoresWhatWasRecorded()
{
    // A use read from a file: it moved the scale and turned the clip 3D.
    Animation base;
    // The state from before the zoom: a scale of 80 without keys. It is what taking the zoom off
    // has to bring back.
    base.params[Scale].value = 80;
    MotionFxUse zoom = use("zoomIn");
    zoom.base = writeAnimation(base);
    // Names the parameters the zoom changed. Scale is listed and Rotation is not, so a rotation
    // set later must survive the removal.
    zoom.props = {Scale};
    zoom.made3d = true;
    Shown s({zoom, use("wobble")});
    Project p = s.project;
    Animation &fx = *p.clip(s.clip)->fx;
    // The clip as the zoom left it, with the scale running from 10 at frame 0 to 80 at frame 17.
    fx.params[Scale].keys = {Keyframe{0, 10}, Keyframe{17, 80}};
    fx.params[Rotation].value = 12;
    fx.is3d = true;
    s.panel->setProject(p, {s.clip});
    // As in the window: the committed project comes back inside the click.
    EffectControls *panel = s.panel.get();
    const int32_t id = s.clip;
    // Connected after the spy, so the step is recorded first. The panel then gets a new project
    // while the button of the row being removed is still handling its click, so that row has to
    // live until the click is over.
    QObject::connect(panel, &EffectControls::changed, panel,
                     [panel, id](const Project &next) { panel->setProject(next, {id}); });
    s.row(QStringLiteral("zoomIn"))->findChild<QToolButton *>(QStringLiteral("takeOff"))->click();
    // Carries out pending deleteLater() calls, which do not run by themselves without an event
    // loop. Otherwise the old row could still be found by name below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Showing the project again from inside the signal must not report a second step.
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.what(0), QStringLiteral("Take off: Zoom in"));
    QCOMPARE(s.key(0), QString());
    const Clip after = s.last();
    QCOMPARE(settings(after.fx->motionFx), QList<MotionFxUse>{use("wobble")});
    // The wobble after it is made again on the state without the zoom.
    QCOMPARE(after.fx->motionFx.at(0).props, QList<int32_t>{Rotation});
    QVERIFY(after.fx->param(Scale).keys.isEmpty());
    // Back to the recorded value, with the zoom's two keys gone.
    QCOMPARE(after.fx->param(Scale).value, 80.0);
    QCOMPARE(after.fx->param(Rotation).value, 12.0); // not recorded: kept
    // The wobble's second key lies 6 above the kept rotation of 12. value(1) gives a default key
    // if there is none, so a missing key fails the comparison instead of stopping the test.
    QCOMPARE(after.fx->param(Rotation).keys.value(1).value, 18.0);
    // made3d says that the zoom turned the clip 3D, so taking it off turns that back.
    QVERIFY(!after.fx->is3d);
    QVERIFY(!s.row(QStringLiteral("zoomIn")));
    QVERIFY(s.row(QStringLiteral("wobble")));
}

QTEST_MAIN(TestEffectRowMotionFx)
#include "tst_effectrowmotionfx.moc"
