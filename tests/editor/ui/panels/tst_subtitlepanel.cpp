/*
 * Drives a subtitle panel through its public methods and its child widgets, found by object name,
 * and checks what it reports. An edit leaves the panel as a changed signal carrying a whole
 * project, a step name and a key; the fixture records it and normally hands the project back
 * through rebuildList, which refills the widgets. Questions, file choosers and the language list
 * go through callbacks registered on the context, so canned answers replace dialogs; the colour
 * dialog is the exception and is answered from a timer. Times are frame numbers at 25 frames a
 * second, so 50 means two seconds.
 */
#include "editor/ui/panels/subtitlepanel.h"

#include "editor/model/editorcontext.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlecues.h"
#include "editor/subtitles/subtitlefiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

// One emission of the panel's changed signal. The project is the full state after the edit, so a
// test can look at any recorded step. The key is the same for repeated edits of one spin box on
// one track and empty for single choices such as a combo box entry.
struct Change
{
    Project project;
    QString what;
    QString key;
};

// Builds a cue from frame numbers. The defaults let timing tests leave out text and position; two
// cues made with the same times then compare equal.
SubtitleCue cue(qint64 start, qint64 end, const QString &text = QStringLiteral("x"), int position = -1)
{
    return {start, end, text, position};
}

// A panel in a window of its own: every change is taken back as the window would.
struct Fixture
{
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    SubtitlePanel panel;
    QList<Change> changes;
    QStringList asked; // "title|text"
    // Returned for each question and notice alike, so a test that expects both gets the same
    // button for both.
    int answer = QMessageBox::Yes;
    QStringList openPaths;
    // Left empty, it stands for a cancelled save dialog; openPaths works the same way for opening.
    QString savePath;
    QStringList saveAsked; // "caption|name|filter"
    QStringList languageAsked; // "title|label|offered item"
    int languageAnswer = -2;   // an index, -1 to cancel, -2 to take the one offered
    int previews = 0;

    // Each inner list becomes one track with those cues; no lists give a project without tracks.
    // With accept false the changes are recorded but not handed back, as when the window refuses
    // them. The callbacks capture this, so the fixture has to stay where it was built.
    explicit Fixture(const QList<QList<SubtitleCue>> &tracks = {}, bool accept = true)
    {
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            asked.append(title + QLatin1Char('|') + text);
            return answer;
        });
        context->registerOpenFilesChooser(
            [this](QWidget *, const QString &, const QString &, const QString &, bool) { return openPaths; });
        context->registerSaveFileChooser(
            [this](QWidget *, const QString &caption, const QString &name, const QString &filter) {
                saveAsked.append(caption + QLatin1Char('|') + name + QLatin1Char('|') + filter);
                return savePath;
            });
        context->registerItemAsker(
            [this](QWidget *, const QString &title, const QString &label, const QStringList &items, int current) {
                languageAsked.append(title + QLatin1Char('|') + label + QLatin1Char('|') + items.value(current));
                return languageAnswer == -2 ? current : languageAnswer;
            });
        panel.setContext(context);
        // The change is recorded before the rebuild, so a signal sent while the panel refills
        // itself would show up as a further entry and break the tests that count steps.
        QObject::connect(&panel, &SubtitlePanel::changed, &panel,
                         [this, accept](const Project &p, const QString &what, const QString &key) {
                             changes.append({p, what, key});
                             if (accept)
                                 panel.rebuildList(p);
                         });
        QObject::connect(&panel, &SubtitlePanel::previewChanged, &panel, [this] { ++previews; });
        Project p;
        // One frame lasts 40 ms at this rate; the expected frame numbers in the tests rest on it.
        // For example 00:00:01:05 is 25 + 5 = frame 30.
        p.fps = 25;
        // The names count from 1, because the size is read before the track is added, and the
        // language is Armenian. Tests rely on both, as in the export name "Subtitles 1.hy.srt".
        for (const QList<SubtitleCue> &cues : tracks) {
            const int id =
                p.addSubtitleTrack(QStringLiteral("Subtitles %1").arg(p.subtitles.size() + 1), QStringLiteral("hy"));
            p.subtitleTrack(id)->cues = cues;
        }
        // Called directly and not through a signal, so the list of changes starts empty and its
        // size counts the steps a test causes.
        panel.rebuildList(p);
    }

    template <typename T>
    T *find(const char *name) const
    {
        T *w = panel.findChild<T *>(QLatin1String(name));
        // qFatal ends the whole run with the missing name, where a null pointer would crash later
        // at the caller without saying which widget was wanted.
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QTableWidget *table() const { return find<QTableWidget>("subtitleCues"); }
    // Looks up the panel's current track in the last reported project, not in the panel itself. It
    // needs at least one recorded change, and with accept false it would show the refused
    // proposal. Copy the result when it must be compared with a later state.
    const SubtitleTrack &current() const
    {
        for (const SubtitleTrack &t : changes.constLast().project.subtitles) {
            if (t.id == panel.currentTrack)
                return t;
        }
        qFatal("no current track");
    }
    QList<SubtitleCue> cues() const { return current().cues; }
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand after the index is set.
    void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Setting the item's text makes the table report a changed item, as happens when a cell editor
    // commits. The row and column must exist, since item() returns null for an empty place.
    void edit(int row, int column, const QString &text) { table()->item(row, column)->setText(text); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. Each test builds its own fixtures, so tests share no panel or project; the
// uiLanguage property on the application is the one thing that reaches across them.
class TestSubtitlePanel : public QObject
{
    Q_OBJECT

private slots:
    void emptySequence()
    {
        Fixture f;
        auto *tracks = f.find<QComboBox>("subtitleTracks");
        QCOMPARE(tracks->count(), 1);
        QCOMPARE(tracks->itemText(0), QStringLiteral("No subtitles yet: New track or Speech to text"));
        // Cut by a narrow dock, the shown entries are read whole on hovering.
        for (const char *name : {"subtitleTracks", "subtitleOpen"}) {
            auto *list = f.find<QComboBox>(name);
            QVERIFY2(list->toolTip().startsWith(list->currentText() + QLatin1Char('\n')), name);
        }
        QCOMPARE(f.find<QLabel>("status")->text(), QString());
        QCOMPARE(f.panel.currentTrack, 0);
        // These act on a track or its cues, so they are disabled while there is none. The group
        // after it stays enabled, since a first track has to be made from there.
        for (const char *name : {"subtitleTrackMenu", "subtitleLanguage", "subtitleOpen", "subtitleImport",
                                 "subtitleExport", "subtitleCues", "subtitleAdd", "subtitleStretch", "subtitleFont",
                                 "subtitleAppear", "subtitleAppearLength"})
            QVERIFY2(!f.find<QWidget>(name)->isEnabled(), name);
        for (const char *name : {"subtitleTracks", "subtitleNewTrack", "subtitlePreview", "subtitleSpeech"})
            QVERIFY2(f.find<QWidget>(name)->isEnabled(), name);
        // With no track to read a style from, the style widgets show the defaults. A new track
        // starts from the same numbers: styleEdits steps the size up from 55.
        QCOMPARE(f.find<QSpinBox>("subtitleSize")->value(), 55);
        QCOMPARE(f.find<QSpinBox>("subtitleMargin")->value(), 80);
        QCOMPARE(f.find<QDoubleSpinBox>("subtitleAppearLength")->value(), 0.4);
        QCOMPARE(f.find<QComboBox>("subtitleLanguage")->itemText(0), QStringLiteral("Armenian (hy)"));
        QCOMPARE(f.find<QComboBox>("subtitleLanguage")->count(), 20);
        QCOMPARE(f.find<QComboBox>("subtitleAppear")->itemText(3), QStringLiteral("Word by word"));
        QVERIFY(f.panel.previewOn());
        // Without a track nothing is edited.
        f.panel.addCue();
        f.panel.exportTrack(QStringLiteral("srt"));
        f.panel.importFile();
        QVERIFY(f.changes.isEmpty());
        QVERIFY(f.saveAsked.isEmpty());
    }

    // A track whose language the table lacks (speech to text's "auto") shows
    // that language, and choosing one from the table still works.
    void languageOutsideTheTable()
    {
        Fixture f;
        Project p;
        p.fps = 25;
        // Both tracks live in one project, and setting currentTrack before rebuildList decides
        // which one the widgets show.
        const int heard = p.addSubtitleTrack(QStringLiteral("Speech (auto)"), QStringLiteral("auto"));
        const int typed = p.addSubtitleTrack(QStringLiteral("Subtitles"), QStringLiteral("ru"));
        f.panel.currentTrack = heard;
        f.panel.rebuildList(p);
        auto *language = f.find<QComboBox>("subtitleLanguage");
        QCOMPARE(language->currentText(), QStringLiteral("Detected by the recognizer (auto)"));
        // The 20 languages of the table plus one extra entry for "auto". The extra entry must go
        // again when a track with a listed language is shown, or the list would grow with each
        // switch.
        QCOMPARE(language->count(), 21);
        f.panel.currentTrack = typed;
        f.panel.rebuildList(p);
        QCOMPARE(language->currentText(), QStringLiteral("Russian (ru)"));
        QCOMPARE(language->count(), 20);
        f.panel.currentTrack = heard;
        f.panel.rebuildList(p);
        // Index 0 is still Armenian while the extra entry is present, so the extra entry does not
        // shift the table's first index.
        f.choose(language, 0);
        QCOMPARE(f.current().language, QStringLiteral("hy"));
        QCOMPARE(language->currentText(), QStringLiteral("Armenian (hy)"));
    }

    void newTracks()
    {
        Fixture f;
        // The new track becomes the current one, which is why current() finds it in the project
        // just reported.
        f.panel.newTrack();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("New subtitle track"));
        QCOMPARE(f.current().name, QStringLiteral("Subtitles 1"));
        QCOMPARE(f.current().language, QStringLiteral("en")); // the interface is English
        QVERIFY(f.find<QWidget>("subtitleCues")->isEnabled());
        f.choose(f.find<QComboBox>("subtitleLanguage"), 1);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle language"));
        QCOMPARE(f.current().language, QStringLiteral("ru"));
        f.panel.newTrack();
        QCOMPARE(f.current().name, QStringLiteral("Subtitles 2"));
        // The language chosen for the first track carries over to the next new one, in place of
        // the interface language.
        QCOMPARE(f.current().language, QStringLiteral("ru"));
        f.choose(f.find<QComboBox>("subtitleOpen"), 1);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Open captions"));
        QVERIFY(f.current().burnIn);
        // The list entry joins the name, the upper-case language code and, for open captions, the
        // word "open" with a middle dot. Track 1 is not open, so its entry stops after the code.
        const QString dot = QString(QChar(0x00B7));
        QCOMPARE(f.find<QComboBox>("subtitleTracks")->itemText(1),
                 QStringLiteral("Subtitles 2 %1 RU %1 open").arg(dot));
        QCOMPARE(f.find<QComboBox>("subtitleTracks")->itemText(0), QStringLiteral("Subtitles 1 %1 RU").arg(dot));
        // Re-choosing what the list shows makes no step.
        const int steps = int(f.changes.size());
        f.choose(f.find<QComboBox>("subtitleOpen"), 1);
        QCOMPARE(f.changes.size(), steps);
        // Choosing a track in the list makes it current and asks for the captions.
        const int first = f.changes.constLast().project.subtitles.at(0).id;
        f.choose(f.find<QComboBox>("subtitleTracks"), 0);
        QCOMPARE(f.panel.currentTrack, first);
        // One request in the whole test: making tracks, setting a language and opening captions
        // did not ask for the preview, choosing a track did.
        QCOMPARE(f.previews, 1);
    }

    // A new track speaks the interface's language until the user gives one,
    // and that language shows where it is set.
    void newTrackTakesTheInterfaceLanguage_data()
    {
        QTest::addColumn<QVariant>("interface");
        QTest::addColumn<QString>("code");
        QTest::newRow("Armenian") << QVariant(QStringLiteral("hy")) << QStringLiteral("hy");
        QTest::newRow("Russian") << QVariant(QStringLiteral("ru")) << QStringLiteral("ru");
        QTest::newRow("English") << QVariant(QStringLiteral("en")) << QStringLiteral("en");
        // Setting an invalid QVariant removes a dynamic property, so this row is an application
        // without an interface language, and English is the fallback.
        QTest::newRow("none") << QVariant() << QStringLiteral("en");
    }

    void newTrackTakesTheInterfaceLanguage()
    {
        QFETCH(QVariant, interface);
        QFETCH(QString, code);
        // The property belongs to the application and would leak into later tests. It is put back
        // before the first QCOMPARE, because a failing QCOMPARE returns from the function at once.
        const QVariant before = qApp->property("uiLanguage");
        qApp->setProperty("uiLanguage", interface);
        Fixture f;
        f.panel.newTrack();
        qApp->setProperty("uiLanguage", before);
        QCOMPARE(f.current().language, code);
        auto *language = f.find<QComboBox>("subtitleLanguage");
        QCOMPARE(language->currentData().toString(), code);
    }

    void trackMenu()
    {
        Fixture f({{cue(0, 10)}});
        // Makes the captions open, which is not the default, so the check on the duplicate below
        // proves that burnIn is copied and not just left at its default.
        f.choose(f.find<QComboBox>("subtitleOpen"), 1);
        bool ok = true;
        QString typed = QStringLiteral("  Hayeren  ");
        QStringList prompts;
        // The callback reads ok and typed by reference, so changing these locals changes the next
        // answer. They must outlive the last renameTrack call.
        f.context->registerTextAsker(
            [&](QWidget *, const QString &title, const QString &label, const QString &text, bool *accepted) {
                prompts.append(title + QLatin1Char('|') + label + QLatin1Char('|') + text);
                *accepted = ok;
                return typed;
            });
        f.panel.renameTrack();
        // The prompt offers the current name for editing; what comes back is trimmed before it is
        // stored.
        QCOMPARE(prompts, QStringList{QStringLiteral("Rename|Name|Subtitles 1")});
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Rename subtitles"));
        QCOMPARE(f.current().name, QStringLiteral("Hayeren"));
        const int steps = int(f.changes.size());
        // Two ways to make no step: a name that is blank once trimmed, and a good name with the
        // prompt cancelled.
        typed = QStringLiteral("   ");
        f.panel.renameTrack();
        ok = false;
        typed = QStringLiteral("Other");
        f.panel.renameTrack();
        QCOMPARE(f.changes.size(), steps);

        // Taken by value, since the next change moves current() on to the duplicate.
        const SubtitleTrack original = f.current();
        f.panel.duplicateTrack();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Duplicate subtitles"));
        const SubtitleTrack copy = f.current();
        QVERIFY(copy.id != original.id);
        QCOMPARE(copy.name, QStringLiteral("Hayeren copy"));
        QCOMPARE(copy.language, original.language);
        QCOMPARE(copy.burnIn, true);
        QCOMPARE(copy.style, original.style);
        QCOMPARE(copy.cues, original.cues);

        f.panel.deleteTrack();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Delete subtitles"));
        // Deleting the copy makes the remaining track current; deleting that one too leaves 0, the
        // value for no track.
        QCOMPARE(f.panel.currentTrack, original.id);
        f.panel.deleteTrack();
        QCOMPARE(f.panel.currentTrack, 0);
        QVERIFY(f.changes.constLast().project.subtitles.isEmpty());
        QCOMPARE(f.find<QComboBox>("subtitleTracks")->itemText(0),
                 QStringLiteral("No subtitles yet: New track or Speech to text"));
        QCOMPARE(f.previews, 2);
    }

    void addCue_data()
    {
        QTest::addColumn<QList<SubtitleCue>>("existing");
        QTest::addColumn<SubtitleCue>("added");
        QTest::addColumn<int>("openRow");
        // The playhead is at 100. A new cue lasts two seconds, 50 frames, unless a later cue
        // starts sooner: here the next starts at 130, so the new one ends there and not at 150.
        QTest::newRow("up to the next cue") << QList{cue(130, 200)} << cue(100, 130, "New subtitle") << 0;
        QTest::newRow("two seconds") << QList{cue(10, 20)} << cue(100, 150, "New subtitle") << 1;
        // The next cue starts one frame after the playhead, which leaves the shortest cue allowed,
        // 100 to 101.
        QTest::newRow("a frame at least") << QList{cue(101, 200)} << cue(100, 101, "New subtitle") << 0;
        // A cue that starts on the playhead itself does not count as the next one. The new cue
        // keeps its full 50 frames and the two overlap.
        QTest::newRow("after a cue at the playhead") << QList{cue(100, 120)} << cue(100, 150, "New subtitle") << 0;
    }
    void addCue()
    {
        QFETCH(QList<SubtitleCue>, existing);
        QFETCH(SubtitleCue, added);
        QFETCH(int, openRow);
        Fixture f({existing});
        f.panel.setPlayhead(100);
        f.panel.addCue();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Add subtitle"));
        QVERIFY(f.cues().contains(added));
        // Sorting a copy by start and comparing it with the cues shows that they are stored in
        // order; a stable sort leaves cues with equal starts as they were.
        QList<SubtitleCue> sorted = f.cues();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SubtitleCue &a, const SubtitleCue &b) { return a.start < b.start; });
        QCOMPARE(f.cues(), sorted);
        QCOMPARE(f.table()->currentRow(), openRow);
        // Column 2 holds the text, so the new cue can be typed over straight away; columns 0 and 1
        // hold start and end.
        QCOMPARE(f.table()->currentColumn(), 2);
        QCOMPARE(f.find<QLabel>("status")->text().left(12), QStringLiteral("2 subtitles,"));
    }

    void cellEdits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<SubtitleCue>>("expected"); // empty: nothing changes
        QTest::newRow("text trimmed") << 2 << "  Barev  " << QList{cue(50, 100, "Barev"), cue(200, 250)};
        QTest::newRow("start") << 0 << "00:00:01:05" << QList{cue(30, 100), cue(200, 250)};
        // Four seconds is frame 100, the cue's own end. A cue may not be empty, so the end moves
        // to one second after the new start, 125.
        QTest::newRow("start at the end") << 0 << "4s" << QList{cue(100, 125), cue(200, 250)};
        // Frame 40 lies before the start at 50. The start is kept and the end becomes 50 + 25 =
        // 75.
        QTest::newRow("end before the start") << 1 << "40f" << QList{cue(50, 75), cue(200, 250)};
        // A leading plus counts from the present value: 50 + 200 = 250. That is past the old end,
        // so the end becomes 275, and the cue now sorts behind the one at 200.
        QTest::newRow("relative, re-sorted") << 0 << "+200f" << QList{cue(200, 250), cue(250, 275)};
        QTest::newRow("unreadable") << 0 << "soon" << QList<SubtitleCue>();
    }
    void cellEdits()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QList<SubtitleCue>, expected);
        Fixture f({{cue(50, 100), cue(200, 250)}});
        QCOMPARE(f.table()->item(0, 0)->text(), QStringLiteral("00:00:02:00"));
        // The time on screen is the sum of the cue lengths, not the span they cover: 50 + 50
        // frames are four seconds.
        QCOMPARE(f.find<QLabel>("status")->text(), QStringLiteral("2 subtitles, 00:00:04:00 on screen"));
        f.edit(0, column, typed);
        if (expected.isEmpty()) {
            QVERIFY(f.changes.isEmpty());
            // Text that cannot be read as a time is replaced by the cue's real start, so the table
            // does not keep showing a value the project lacks.
            QCOMPARE(f.table()->item(0, 0)->text(), QStringLiteral("00:00:02:00"));
            return;
        }
        QCOMPARE(f.changes.size(), 1);
        // The step has the same name whichever of the three columns was edited.
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle text"));
        QCOMPARE(f.cues(), expected);
    }

    void cueButtons()
    {
        Fixture f({{cue(50, 100), cue(200, 250)}});
        // Nothing without a chosen row.
        f.table()->setCurrentCell(-1, -1);
        f.panel.deleteCue();
        f.panel.startHere();
        QVERIFY(f.changes.isEmpty());
        f.table()->setCurrentCell(0, 2);
        f.panel.setPlayhead(120);
        f.panel.startHere(); // after the cue's end: ends a frame later
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle start"));
        // The button keeps the cue one frame long, 120 to 121, whereas a start typed into the
        // table at or past the end gives it a full second.
        QCOMPARE(f.cues(), QList({cue(120, 121), cue(200, 250)}));
        f.panel.setPlayhead(120);
        // An end at 120 would leave a cue of no length, so the request is dropped and no step is
        // made.
        f.panel.endHere(); // at the start: nothing
        QCOMPARE(f.changes.size(), 1);
        f.panel.setPlayhead(180);
        f.table()->setCurrentCell(0, 2);
        f.panel.endHere();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle end"));
        QCOMPARE(f.cues(), QList({cue(120, 180), cue(200, 250)}));
        f.table()->setCurrentCell(1, 0);
        f.choose(f.find<QComboBox>("subtitleCuePosition"), 2);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle position"));
        // The stored position is one less than the list index here: entry 2 gives 1. The track's
        // own position list has no such shift, entry 1 gives 1.
        QCOMPARE(f.cues().at(1).position, 1);
        f.table()->setCurrentCell(1, 0);
        f.panel.deleteCue();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Delete subtitle"));
        QCOMPARE(f.cues(), QList({cue(120, 180)}));
    }

    void styleEdits()
    {
        Fixture f({{cue(0, 10)}, {cue(0, 10)}});
        const int first = f.panel.currentTrack;
        auto *size = f.find<QSpinBox>("subtitleSize");
        size->stepUp();
        size->stepUp();
        QCOMPARE(f.changes.size(), 2);
        // The key joins the setting and the track's id. Both steps on the size box carry the same
        // key, while the same box on another track gives a different one.
        QCOMPARE(f.changes.at(0).key, QStringLiteral("subSize/%1").arg(first));
        QCOMPARE(f.changes.at(1).key, f.changes.at(0).key);
        QCOMPARE(f.current().style.size, 57);
        f.choose(f.find<QComboBox>("subtitleTracks"), 1);
        QCOMPARE(f.find<QSpinBox>("subtitleSize")->value(), 55); // the other track's style is shown
        size->stepUp();
        QVERIFY(f.changes.constLast().key != f.changes.at(0).key);
        f.find<QSpinBox>("subtitleMargin")->setValue(50);
        QCOMPARE(f.changes.constLast().key, QStringLiteral("subMargin/%1").arg(f.panel.currentTrack));
        f.find<QDoubleSpinBox>("subtitleAppearLength")->setValue(1.2);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitles appear"));
        // The box shows seconds and the style stores whole milliseconds, so 1.2 becomes 1200.
        QCOMPARE(f.current().style.appearMs, 1200);
        f.choose(f.find<QComboBox>("subtitleAppear"), 2);
        QCOMPARE(f.current().style.appear, 2);
        QVERIFY(f.changes.constLast().key.isEmpty());
        f.find<QCheckBox>("subtitleTeletext")->setChecked(true);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Teletext look"));
        f.choose(f.find<QComboBox>("subtitlePosition"), 1);
        f.choose(f.find<QComboBox>("subtitleAlign"), 2);
        QCOMPARE(f.current().style.position, 1);
        QCOMPARE(f.current().style.align, 2);
        QCOMPARE(f.find<QPushButton>("subtitleColour")->styleSheet(),
                 QStringLiteral("QPushButton { border-left: 14px solid #ffffff; }"));
        QString dialogTitle;
        // The click below opens a modal dialog and does not return until it closes. The timer must
        // be set before it, and fires inside the dialog's own event loop, where the dialog is the
        // active modal widget.
        QTimer::singleShot(0, [&dialogTitle] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialogTitle = dialog->windowTitle();
            dialog->setCurrentColor(QColor(255, 204, 0));
            dialog->accept();
        });
        f.find<QPushButton>("subtitleColour")->click();
        QCOMPARE(dialogTitle, QStringLiteral("Subtitle colour"));
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Subtitle colour"));
        QCOMPARE(f.current().style.color, QColor(255, 204, 0));
        QCOMPARE(f.find<QPushButton>("subtitleColour")->styleSheet(),
                 QStringLiteral("QPushButton { border-left: 14px solid #ffcc00; }"));
        // The panel's own filling edits nothing.
        const int steps = int(f.changes.size());
        f.panel.rebuildList(f.changes.constLast().project);
        QCOMPARE(f.changes.size(), steps);
    }

    void followsPlayhead()
    {
        Fixture f({{cue(50, 100), cue(200, 250)}});
        f.panel.show();
        // The focus check at the end needs a window that is really on screen, so the panel is
        // shown and waited for first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
        f.table()->setCurrentCell(0, 0);
        // Frame 210 lies within the second cue, 200 to 250, so its row becomes current, on the
        // text column.
        f.panel.setPlayhead(210);
        QCOMPARE(f.table()->currentRow(), 1);
        QCOMPARE(f.table()->currentColumn(), 2);
        f.panel.setPlayhead(150); // between cues: stays
        QCOMPARE(f.table()->currentRow(), 1);
        QVERIFY(f.changes.isEmpty());
        QSignalSpy seeks(&f.panel, &SubtitlePanel::seekRequested);
        // The click lands on the end column of the first row, yet the seek goes to that cue's
        // start, 50.
        emit f.table()->cellClicked(0, 1);
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.at(0).at(0).toLongLong(), 50);
        // While the user types in the table the row does not move.
        f.panel.activateWindow();
        f.table()->setFocus();
        // Some platforms give a test window no keyboard focus; the check below would then fail for
        // a reason outside the panel.
        if (!f.table()->hasFocus())
            QSKIP("no keyboard focus on this platform");
        f.table()->setCurrentCell(0, 2);
        // Frame 220 belongs to the second row, but the table has the focus, so following is held
        // back and the chosen row stays.
        f.panel.setPlayhead(220);
        QCOMPARE(f.table()->currentRow(), 0);
    }

    void timing_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<qint64>("moved"); // 0: nothing
        QTest::newRow("1000 ms") << 1000 << qint64(25);
        // A frame is 40 ms, so 20 ms is exactly half a frame and rounds away from zero, to 1 or,
        // in the next row, to -1. A quarter frame, 10 ms, rounds to nothing.
        QTest::newRow("20 ms") << 20 << qint64(1);
        QTest::newRow("-20 ms") << -20 << qint64(-1);
        QTest::newRow("10 ms") << 10 << qint64(0);
        // -10000 ms would be -250 frames, but the first cue starts at 100, so all cues move by
        // -100 and the first lands on 0. Distances between cues are kept, not squeezed.
        QTest::newRow("-10000 ms held at 0") << -10000 << qint64(-100);
        QTest::newRow("-20000 ms held at 0") << -20000 << qint64(-100);
    }
    void timing()
    {
        QFETCH(int, offset);
        QFETCH(qint64, moved);
        Fixture f({{cue(100, 150), cue(200, 250)}});
        f.find<QSpinBox>("subtitleOffset")->setValue(offset);
        f.panel.moveAll();
        if (moved == 0) {
            QVERIFY(f.changes.isEmpty());
            return;
        }
        // Setting the offset makes no step by itself; the single change comes from moveAll.
        QCOMPARE(f.changes.size(), 1);
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Move subtitles"));
        QVERIFY(f.changes.constLast().key.isEmpty());
        QCOMPARE(f.cues(), QList({cue(100 + moved, 150 + moved), cue(200 + moved, 250 + moved)}));
    }

    void firstAndStretch()
    {
        Fixture f({{cue(100, 150), cue(200, 250), cue(300, 350)}});
        f.panel.setPlayhead(100);
        f.panel.firstAtPlayhead(); // already there
        QVERIFY(f.changes.isEmpty());
        f.panel.setPlayhead(40);
        f.panel.firstAtPlayhead();
        // All cues move by the playhead less the first start, 40 - 100 = -60, so lengths and gaps
        // stay the same.
        QCOMPARE(f.cues(), QList({cue(40, 90), cue(140, 190), cue(240, 290)}));
        f.panel.setPlayhead(100);
        f.panel.firstAtPlayhead();
        f.panel.setPlayhead(400);
        f.panel.stretchToPlayhead();
        QCOMPARE(f.changes.constLast().what, QStringLiteral("Stretch subtitles"));
        // The first start stays fixed and the last start goes to the playhead, a factor of (400 -
        // 100) / (300 - 100) = 1.5. It applies to starts and ends: 150 becomes 100 + 50 × 1.5 =
        // 175, and 350 becomes 475.
        QCOMPARE(f.cues(), QList({cue(100, 175), cue(250, 325), cue(400, 475)}));
        const int steps = int(f.changes.size());
        // With the playhead on the first start there is no span to stretch to, so the user is told
        // where to put it and the cues stay as they are.
        f.panel.setPlayhead(100);
        f.panel.stretchToPlayhead();
        QCOMPARE(f.changes.size(), steps);
        QCOMPARE(f.asked,
                 QStringList{QStringLiteral("Synchronization|Put the playhead where the last subtitle "
                                            "should start, after the first one.")});

        // A single cue has no distance between first and last start, and gives a notice without a
        // change.
        Fixture one({{cue(100, 150)}});
        one.panel.setPlayhead(400);
        one.panel.stretchToPlayhead();
        QVERIFY(one.changes.isEmpty());
        QCOMPARE(one.asked.size(), 1);
        // Two cues with one start also span nothing, and the factor would divide by zero. This
        // case ends without a step and without a notice.
        Fixture same({{cue(100, 150), cue(100, 120)}});
        same.panel.setPlayhead(400);
        same.panel.stretchToPlayhead();
        QVERIFY(same.changes.isEmpty());
        QVERIFY(same.asked.isEmpty());
    }

    void import()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.srt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\nNew one\n");
        // Closed before the import so that the bytes are on disk when the panel opens the file.
        file.close();
        const QList<SubtitleCue> read = {cue(25, 50, "New one")};

        // The types are spelled out so that the braces mean one track without cues, and not a
        // project without tracks.
        Fixture empty(QList<QList<SubtitleCue>>{QList<SubtitleCue>()});
        empty.openPaths = {path};
        empty.panel.importFile();
        // There is nothing to lose in an empty track, so the import does not ask about replacing.
        QVERIFY(empty.asked.isEmpty());
        QCOMPARE(empty.changes.constLast().what, QStringLiteral("Import subtitles"));
        QCOMPARE(empty.cues(), read);

        Fixture add({{cue(10, 20), cue(60, 70)}});
        add.openPaths = {path};
        add.answer = QMessageBox::No;
        add.panel.importFile();
        QCOMPARE(add.asked,
                 QStringList{QStringLiteral("Import subtitles|Replace the subtitles of this track? (No "
                                            "adds them to it)")});
        // Answering No merges: the imported cue starts at 25 and takes its place between the cues
        // at 10 and 60.
        QCOMPARE(add.cues(), QList({cue(10, 20), cue(25, 50, "New one"), cue(60, 70)}));

        Fixture replace({{cue(10, 20)}});
        replace.openPaths = {path};
        replace.answer = QMessageBox::Yes;
        replace.panel.importFile();
        QCOMPARE(replace.cues(), read);
        replace.panel.importFile(); // the same cues again: no step
        QCOMPARE(replace.changes.size(), 1);

        Fixture broken({{cue(10, 20)}});
        broken.openPaths = {dir.filePath(QStringLiteral("missing.vtt"))};
        broken.panel.importFile();
        QVERIFY(broken.changes.isEmpty());
        QCOMPARE(broken.asked, QStringList{QStringLiteral("Import subtitles|The file could not be opened.")});
        broken.asked.clear();
        // No path stands for a cancelled dialog, which ends silently, unlike a file that cannot be
        // opened.
        broken.openPaths.clear();
        broken.panel.importFile();
        QVERIFY(broken.asked.isEmpty());
    }

    void importTakesTheFileLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("replace");      // the answer to replacing the track's cue, when it has one
        QTest::addColumn<int>("answer");       // to the language question, if asked
        QTest::addColumn<QString>("language"); // the track's after; empty: no import
        QTest::addColumn<bool>("asked");
        const QByteArray srt = "1\n00:00:01,000 --> 00:00:02,000\nNew one\n";
        const QByteArray vtt = "WEBVTT\nKind: captions\nLanguage: ru\n\n00:01.000 --> 00:02.000\nNew one\n";
        // Neither Yes nor No has the value 0, so it can mark a row whose track starts without cues
        // and whose replace question is not expected.
        constexpr int kEmpty = 0;
        // The language question is answered with an index. It is looked up by code so that the
        // rows do not depend on the order of the language table.
        int russian = -1;
        for (qsizetype i = 0; i < subtitleLanguages().size(); ++i)
            if (subtitleLanguages().at(i).code == QLatin1String("ru"))
                russian = int(i);
        QTest::newRow("name's suffix") << "film.ru.srt" << srt << kEmpty << -1 << "ru" << false;
        QTest::newRow("three-letter suffix") << "film.rus.srt" << srt << kEmpty << -1 << "ru" << false;
        QTest::newRow("WebVTT header") << "captions.vtt" << vtt << kEmpty << -1 << "ru" << false;
        // The header inside the file wins over the name: the name says en, the file says ru, and
        // the track becomes Russian.
        QTest::newRow("WebVTT header over the name") << "film.en.vtt" << vtt << kEmpty << -1 << "ru" << false;
        QTest::newRow("says nothing: asked") << "film.srt" << srt << kEmpty << russian << "ru" << true;
        QTest::newRow("a word, not a language: asked") << "film.new.srt" << srt << kEmpty << russian << "ru" << true;
        int replaced = 0;
        QTest::newRow("EBU STL header") << "captions.stl"
                                        << writeEbuStl({cue(25, 50, "New one")}, 25, "t", "ru", false, &replaced)
                                        << kEmpty << -1 << "ru" << false;
        QTest::newRow("not told: no import") << "film.srt" << srt << kEmpty << -1 << "" << true;
        QTest::newRow("replacing cues") << "film.ru.srt" << srt << int(QMessageBox::Yes) << -1 << "ru" << false;
        // The file says Russian, but its cue joins Armenian ones, so the track stays hy.
        QTest::newRow("added to cues: the track's")
            << "film.ru.srt" << srt << int(QMessageBox::No) << -1 << "hy" << false;
    }

    // A file fills the track with its language: a Russian file into a new
    // track goes out as Russian, whatever language the track was given;
    // cues added to a track's join its language.
    void importTakesTheFileLanguage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, replace);
        QFETCH(int, answer);
        QFETCH(QString, language);
        QFETCH(bool, asked);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const bool hasCues = replace != 0;
        Fixture f(hasCues ? QList<QList<SubtitleCue>>{{cue(10, 20)}} : QList<QList<SubtitleCue>>{{}});
        f.openPaths = {path}; // into a track given Armenian
        f.answer = replace;
        f.languageAnswer = answer;
        f.panel.importFile();
        QCOMPARE(f.languageAsked.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(f.languageAsked.constFirst(),
                     QStringLiteral("Import subtitles|The file does not say its language. Language of these "
                                    "subtitles:|Armenian (hy)"));
        if (language.isEmpty()) {
            QVERIFY(f.changes.isEmpty());
            return;
        }
        QCOMPARE(f.changes.size(), 1); // one step: the cues and the language
        QCOMPARE(f.cues().size(), replace == QMessageBox::No ? 2 : 1);
        // The imported cue starts at 25, after the existing one at 10, so it is last whether the
        // cues were replaced or added to.
        QCOMPARE(f.cues().constLast(), cue(25, 50, "New one"));
        QCOMPARE(f.current().language, language);
    }

    void importFromProgrammeStart()
    {
        // A file whose cues count from its start of programme, 10:00:00:00.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("programme.stl"));
        int replaced = 0;
        // The file is written with times from zero and then changed in place. In EBU STL the
        // header takes 1024 bytes and holds the programme start as eight digits at 256; the first
        // text block follows, with its in time from byte 5 and its out time from byte 9, each as
        // hour, minute, second and frame. The cue then runs from 10:00:01:00 to 10:00:02:00.
        QByteArray bytes = writeEbuStl({cue(0, 25, "On time")}, 25, "t", "en", false, &replaced);
        bytes.replace(256, 8, "10000000");
        bytes[1024 + 5] = 10;
        bytes[1024 + 7] = 1;
        bytes[1024 + 9] = 10;
        bytes[1024 + 11] = 2;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        Fixture f(QList<QList<SubtitleCue>>{QList<SubtitleCue>()});
        f.openPaths = {path};
        f.panel.importFile();
        // Taking the programme start away from both times leaves one and two seconds, frames 25
        // and 50.
        QCOMPARE(f.cues(), QList({cue(25, 50, "On time")}));
        QCOMPARE(f.asked, QStringList{QStringLiteral("Import subtitles|The times count from the programme start "
                                                     "10:00:00:00 given in the file.")});
    }

    void exports_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("replaced"); // -1: no report
        // The offered name is the track's name, its language code and the extension. The teletext
        // kind shares the .stl name and filter with plain stl.
        QTest::newRow("srt") << "srt"
                             << "Subtitles 1.hy.srt"
                             << "*.srt" << -1;
        QTest::newRow("vtt") << "vtt"
                             << "Subtitles 1.hy.vtt"
                             << "*.vtt" << -1;
        // Seven letters are lost in the cues below: four Armenian ones in the first and three in
        // the second. "Hi" and the space can be written.
        QTest::newRow("stl") << "stl"
                             << "Subtitles 1.hy.stl"
                             << "*.stl" << 7;
        QTest::newRow("teletext") << "teletext"
                                  << "Subtitles 1.hy.stl"
                                  << "*.stl" << 7;
    }
    void exports()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(int, replaced);
        QTemporaryDir dir;
        Fixture f({{cue(25, 50, QStringLiteral("Բարև Hi")), cue(60, 70, QStringLiteral("Հայ"))}});
        // Dropping the star from the filter leaves the extension, so "*.srt" gives "out.srt".
        f.savePath = dir.filePath(QStringLiteral("out") + filter.mid(1));
        // A file already stands at the chosen path, so the export has to replace its contents;
        // reading back two cues shows that it did.
        QFile old(f.savePath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        f.panel.exportTrack(kind);
        QCOMPARE(f.saveAsked, QStringList{QStringLiteral("Export subtitles|") + name + QLatin1Char('|') + filter});
        // Exporting reads the track and is not an edit, so it makes no step.
        QVERIFY(f.changes.isEmpty());
        if (replaced < 0) {
            QVERIFY(f.asked.isEmpty());
        } else {
            QCOMPARE(f.asked,
                     QStringList{QStringLiteral("Export subtitles|EBU STL holds only Latin and Cyrillic "
                                                "letters: %1 other letters were written as '?'. Use SRT "
                                                "or WebVTT for Armenian.")
                                     .arg(replaced)});
        }
        QList<SubtitleCue> back;
        QString why;
        QVERIFY2(readSubtitleFile(f.savePath, 25, &back, &why), qPrintable(why));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).start, 25);
        // The text is compared for srt and vtt alone, since the stl kinds wrote '?' for the
        // Armenian letters.
        if (replaced < 0)
            QCOMPARE(back.at(0).text, QStringLiteral("Բարև Hi"));
    }

    void exportFailures()
    {
        QTemporaryDir dir;
        Fixture none(QList<QList<SubtitleCue>>{QList<SubtitleCue>()});
        none.savePath = dir.filePath(QStringLiteral("none.srt"));
        none.panel.exportTrack(QStringLiteral("srt"));
        // A track without cues stops before the save dialog is offered, so no empty file is made.
        QVERIFY(none.saveAsked.isEmpty());
        QVERIFY(!QFile::exists(none.savePath));

        Fixture f({{cue(25, 50)}});
        f.savePath = dir.filePath(QStringLiteral("no/such/folder/out.srt"));
        f.panel.exportTrack(QStringLiteral("srt"));
        QCOMPARE(f.asked, QStringList{QStringLiteral("Export subtitles|The file could not be written.")});
        f.asked.clear();
        // An empty path is a cancelled dialog and gives no message, while a path that cannot be
        // written does.
        f.savePath.clear();
        f.panel.exportTrack(QStringLiteral("srt"));
        QVERIFY(f.asked.isEmpty());
    }

    void refusedChange()
    {
        // A window that refuses leaves the panel showing its own copy.
        Fixture f({{cue(50, 100)}}, false);
        f.panel.setPlayhead(10);
        f.panel.addCue();
        QCOMPARE(f.changes.size(), 1);
        // The table is not refilled by the edit itself; that waits for the window to hand the
        // project back, which does not happen here.
        QCOMPARE(f.table()->rowCount(), 1);
        f.panel.selectTrack(f.panel.currentTrack);
        // The panel put the new cue into its own copy before it sent the signal, so drawing the
        // track again from that copy shows two rows.
        QCOMPARE(f.table()->rowCount(), 2);
        QCOMPARE(f.previews, 1);
    }
};

// Supplies main() with an application object, which the widgets need. The class with Q_OBJECT is
// declared in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestSubtitlePanel)
#include "tst_subtitlepanel.moc"
