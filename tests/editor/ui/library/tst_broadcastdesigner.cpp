// The broadcast designer offscreen: its controls, preview, template list,
// saving and deleting, and its results through the window.
#include "tests/editor/ui/windowfixture.h"

#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/designertemplate.h"
#include "editor/ui/library/broadcastdesigner.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace editor;

namespace {

// Looks through all descendants by object name and ends the whole test program when nothing
// matches, so callers may use the pointer without a null check.
template <typename T>
T *find(QWidget *w, const char *name)
{
    T *child = w->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// These labels are told apart by their dynamic "role" property, not by object name. The first
// match wins; qFatal does not return, so the nullptr below it only satisfies the compiler.
QLabel *roleLabel(QWidget *w, const char *role)
{
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->property("role").toString() == QLatin1String(role))
            return l;
    qFatal("no label %s", role);
    return nullptr;
}

// Answers the next modal dialog by closing it with that result.
void answerDesigner(int result, std::function<void(BroadcastDesigner *)> before = {})
{
    // The shot must be queued before the call that opens the dialog: that call blocks, and the
    // dialog's own event loop is what runs this. Both values are captured by copy because
    // answerDesigner has returned by then. It fires once, so if no designer is visible at that
    // moment nothing is answered.
    QTimer::singleShot(0, [result, before] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<BroadcastDesigner *>(w); d && d->isVisible()) {
                // Runs while the dialog is still open, so a template loaded here is the one the
                // window reads once the dialog ends.
                if (before)
                    before(d);
                // The result picks what the window does next: in these tests 0 changes nothing, 2
                // places a new clip and 3 applies to the selected one.
                d->done(result);
                return;
            }
    });
}

} // namespace

class TstBroadcastDesigner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensOnTheNewsOpener();
    void sliderAndTimeLabel();
    void kindChangeKeepsTypedWords();
    void arialIsNoFont();
    void ownColour();
    void startWithKind();
    void previewBox();
    void sectionsAndFolding();
    void saveReplacesOrAppends();
    void deleteMine();
    void failedSaveSaysSo();
    void placeAtThePlayhead();
    void applyToTheSelectedClip();

private:
    // Replaced before each test, so templates saved by one test are not found by the next.
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    QString path() const { return m_dir->path() + QStringLiteral("/broadcast-templates.json"); }
};

void TstBroadcastDesigner::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
}

void TstBroadcastDesigner::opensOnTheNewsOpener()
{
    // Opened without a background picture at 25 frames a second. No template file exists yet, so
    // the designer falls back to the first built-in template.
    BroadcastDesigner d(path(), QImage(), 25);
    QCOMPARE(d.windowTitle(), QStringLiteral("Graphics template designer"));
    const DesignerTemplate t = d.currentTemplate();
    QCOMPARE(t.name, QStringLiteral("News opener"));
    QCOMPARE(t.kind, 0);
    QCOMPARE(t.seconds, 6.0);
    QVERIFY(t.font.isEmpty());
    // Only the user's own templates can be deleted, and a built-in one is chosen here.
    QCOMPARE(find<QPushButton>(&d, "delete")->isEnabled(), false);
    // 6.0 s at 25 frames a second are 150 frames, numbered 0 to 149.
    QCOMPARE(find<QSlider>(&d, "position")->maximum(), 149);
}

void TstBroadcastDesigner::sliderAndTimeLabel()
{
    BroadcastDesigner d(path(), QImage(), 25);
    auto *slider = find<QSlider>(&d, "position");
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 149);
    QCOMPARE(roleLabel(&d, "time")->text(), QStringLiteral("0.0 / 6.0 s"));
    slider->setValue(30);
    // Frame 30 at 25 frames a second is 30 / 25 = 1.2 s.
    QCOMPARE(roleLabel(&d, "time")->text(), QStringLiteral("1.2 / 6.0 s"));
    auto *timer = find<QTimer>(&d, "playTimer");
    // One tick per frame: 1000 ms / 25 = 40 ms.
    QCOMPARE(timer->interval(), 40);
    QVERIFY(timer->isActive());
    slider->setValue(149);
    // Firing the signal by hand steps the playback without waiting for real time. From the last
    // frame, 149, the first tick wraps to 0 and the second goes on to 1.
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(slider->value(), 0);
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(slider->value(), 1);
    // Half a second at one frame a second: nothing to move through.
    BroadcastDesigner slow(path(), QImage(), 1);
    find<QDoubleSpinBox>(&slow, "length")->setValue(0.5);
    QCOMPARE(find<QSlider>(&slow, "position")->maximum(), 0);
    // The designer opens already playing, as the active timer above shows, so a single click
    // pauses it.
    find<QToolButton>(&d, "play")->click();
    QVERIFY(!timer->isActive());
}

void TstBroadcastDesigner::kindChangeKeepsTypedWords()
{
    BroadcastDesigner d(path(), QImage(), 25);
    auto *kind = find<QComboBox>(&d, "kind");
    auto *words = find<QPlainTextEdit>(&d, "words");
    auto *length = find<QDoubleSpinBox>(&d, "length");
    kind->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    emit kind->activated(4);
    // Nothing has been typed yet, so the new kind brings its own sample words and length.
    QCOMPARE(words->toPlainText(), broadcastSampleText(4, 6));
    QCOMPARE(length->value(), 6.0);
    kind->setCurrentIndex(9);
    emit kind->activated(9);
    QCOMPARE(length->value(), 30.0);
    QCOMPARE(roleLabel(&d, "hint")->text(), broadcastHint(9));
    // From here on words and length count as the user's. The change to kind 5 has to leave the
    // four typed lines and the 12 s alone.
    words->setPlainText(QStringLiteral("Ararat\n2\nShirak\n1"));
    length->setValue(12);
    kind->setCurrentIndex(5);
    emit kind->activated(5);
    QCOMPARE(words->toPlainText(), QStringLiteral("Ararat\n2\nShirak\n1"));
    QCOMPARE(length->value(), 12.0);
    QCOMPARE(d.currentTemplate().kind, 5);
    // The sample of the new kind still shows up, but only as the placeholder behind the typed
    // words.
    QCOMPARE(words->placeholderText(), broadcastSampleText(5, 0));
}

void TstBroadcastDesigner::arialIsNoFont()
{
    BroadcastDesigner d(path(), QImage(), 25);
    auto *font = find<QFontComboBox>(&d, "font");
    font->setCurrentFont(QFont(QStringLiteral("Arial")));
    // Arial in the font box stands for "no font chosen", so the template stores an empty name for
    // it.
    QVERIFY(d.currentTemplate().font.isEmpty());
    DesignerTemplate serif = designerPresets().at(28);
    d.loadTemplate(serif);
    // The preset's font may not be installed on the test machine, so no family is expected by
    // name. What must hold either way is that the stored font is empty exactly when the box shows
    // Arial.
    QCOMPARE(d.currentTemplate().font.isEmpty(), font->currentFont().family() == QLatin1String("Arial"));
}

void TstBroadcastDesigner::ownColour()
{
    BroadcastDesigner d(path(), QImage(), 25);
    // Takes the place of the modal colour dialog. It picks a colour only if it was given the right
    // title and the kind's default colour to start from; otherwise it returns an invalid one and
    // the comparison after the click fails.
    d.setColourChooser([](QWidget *, const QColor &start, const QString &title) {
        if (title != QLatin1String("Accent colour") || start != QColor(200, 30, 40))
            return QColor();
        return QColor(10, 20, 30);
    });
    find<QToolButton>(&d, "colour")->click();
    QCOMPARE(d.currentTemplate().colour, QColor(10, 20, 30));
    // 10, 20, 30 in hexadecimal is 0a, 14, 1e.
    QVERIFY(find<QToolButton>(&d, "colour")->styleSheet().contains(QStringLiteral("#0a141e")));
    // Drops the user's own colour: the template then holds an invalid QColor, while the button
    // goes back to the kind's default, 200, 30, 40 or #c81e28.
    find<QToolButton>(&d, "own")->click();
    QVERIFY(!d.currentTemplate().colour.isValid());
    QVERIFY(find<QToolButton>(&d, "colour")->styleSheet().contains(QStringLiteral("#c81e28")));
    // An invalid colour is how the chooser reports a cancel, and a cancel must not give the
    // template a colour.
    d.setColourChooser([](QWidget *, const QColor &, const QString &) { return QColor(); });
    find<QToolButton>(&d, "colour")->click();
    QVERIFY(!d.currentTemplate().colour.isValid());
}

void TstBroadcastDesigner::startWithKind()
{
    BroadcastDesigner d(path(), QImage(), 25);
    // Kind 99 is out of range and ends up as 23. The time is turned into a frame and rounded: 2.02
    // s * 25 = 50.5, so the slider stands at 51.
    d.startWithKind(99, 2.02);
    QCOMPARE(d.currentTemplate().kind, 23);
    QCOMPARE(d.currentTemplate().name, QStringLiteral("On-air countdown"));
    QCOMPARE(find<QSlider>(&d, "position")->value(), 51);
    // A designer started at a given time holds that frame instead of playing on from it.
    QVERIFY(!find<QTimer>(&d, "playTimer")->isActive());
    d.setApplyEnabled(false);
    QCOMPARE(find<QPushButton>(&d, "apply")->toolTip(),
             QStringLiteral("Select a broadcast graphic on the timeline first"));
    d.setApplyEnabled(true);
    QVERIFY(find<QPushButton>(&d, "apply")->isEnabled());
}

void TstBroadcastDesigner::previewBox()
{
    DesignerPreview preview(QImage(), 25);
    QCOMPARE(preview.minimumSize(), QSize(640, 360));
    // Without lifting the minimum, the resize to a height of 300 would be held at 360.
    preview.setMinimumSize(0, 0);
    preview.resize(800, 300);
    // Height is the limit here: 300 * 16 / 9 gives 533 whole pixels, and half of the remaining 267
    // puts the left edge at 133.
    QCOMPARE(preview.frameBox(), QRect(133, 0, 533, 300));
    preview.resize(800, 600);
    // Now width is the limit: 800 * 9 / 16 = 450, which leaves 75 above and below.
    QCOMPARE(preview.frameBox(), QRect(0, 75, 800, 450));
    QCOMPARE(preview.heightForWidth(640), 360);
    DesignerTemplate bars = makeDesignerTemplate(11, QString());
    preview.setTemplate(bars, 1);
    const QImage shot = preview.grab().toImage();
    // The widget is still 800 by 600, so the frame starts at y = 75. Row 80 lies just inside it,
    // on the white first bar, while row 5 in the next check is in the dark band above.
    QCOMPARE(QColor(shot.pixel(5, 80)), QColor(255, 255, 255));
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(6, 7, 8));
}

void TstBroadcastDesigner::sectionsAndFolding()
{
    BroadcastDesigner d(path(), QImage(), 25);
    auto *list = find<QListWidget>(&d, "templateList");
    QCOMPARE(d.sectionCount(), 7);
    // Section headings are rows of the list too: 7 headings and 29 templates make 36.
    QCOMPARE(list->count(), 36);
    QCOMPARE(list->item(0)->text(), QStringLiteral("\u25be  OPENERS AND CLOSERS  (6)"));
    // Row 0 is a heading, so the first template is row 1.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(d.sectionItems(QStringLiteral("section:1")),
             (QStringList{"Breaking news banner", "Name strap (lower third)", "LIVE and place bug", "Sports score bug",
                          "Channel branding bug", "Name strap, blue", "Name strap, green",
                          "Name strap, guest in the studio"}));
    // Folding turns the arrow in the heading from down to right, but the count stays at 6 because
    // it tells how many templates the section has, not how many are showing.
    d.toggleSection(QStringLiteral("section:0"));
    QCOMPARE(list->item(0)->text(), QStringLiteral("\u25b8  OPENERS AND CLOSERS  (6)"));
    // The chosen template stays in sight.
    QCOMPARE(d.sectionItems(QStringLiteral("section:0")), QStringList{"News opener"});
    d.toggleSection(QStringLiteral("section:0"));
    QCOMPARE(d.sectionItems(QStringLiteral("section:0")).size(), 6);
    QCOMPARE(d.sectionItems(QStringLiteral("section:6")),
             (QStringList{"Colour bars (EBU)", "Placeholder (story slug)"}));
}

void TstBroadcastDesigner::saveReplacesOrAppends()
{
    auto context = std::make_shared<EditorContext>();
    // One answer for each save below, in order: a name with spaces to be trimmed, the same name
    // again, and the name of a built-in template.
    QStringList answers{QStringLiteral("  Evening strap "), QStringLiteral("Evening strap"),
                        QStringLiteral("News opener")};
    QStringList suggested;
    context->registerTextAsker(
        [&](QWidget *, const QString &title, const QString &label, const QString &text, bool *ok) {
            suggested.append(title + QLatin1Char('|') + label + QLatin1Char('|') + text);
            *ok = !answers.isEmpty();
            // Once the answers run out, ok stays false, which is what a cancelled prompt reports.
            return *ok ? answers.takeFirst() : QString();
        });
    {
        BroadcastDesigner d(path(), QImage(), 25, context);
        // Even with the name field empty, the prompt must suggest a usable name.
        find<QLineEdit>(&d, "name")->clear();
        d.saveAsTemplate();
        QCOMPARE(suggested.last(), QStringLiteral("Save as template|Template name|News opener"));
        QCOMPARE(d.myTemplates().size(), 1);
        QCOMPARE(d.myTemplates().first().name, QStringLiteral("Evening strap"));
        auto *list = find<QListWidget>(&d, "templateList");
        // The first save creates this section above the built-in ones. The saved template becomes
        // the chosen one, in row 1 under the new heading, and so can be deleted.
        QCOMPARE(list->item(0)->text(), QStringLiteral("\u25be  MY TEMPLATES  (1)"));
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(find<QPushButton>(&d, "delete")->isEnabled());
        find<QPlainTextEdit>(&d, "words")->setPlainText(QStringLiteral("Changed"));
        // The second answer matches an existing own template, so that one is overwritten in place:
        // still one entry, with the new words.
        d.saveAsTemplate();
        QCOMPARE(d.myTemplates().size(), 1);
        QCOMPARE(d.myTemplates().first().text, QStringLiteral("Changed"));
        // Named like a built-in: a template of one's own beside it.
        d.saveAsTemplate();
        QCOMPARE(d.myTemplates().size(), 2);
        QCOMPARE(d.sectionCount(), 8);
    }
    // The first designer is gone at the end of the block above, so this one has to get both
    // templates from the file. It opens on the first of them rather than on the built-in News
    // opener.
    BroadcastDesigner again(path(), QImage(), 25, context);
    QCOMPARE(again.myTemplates().size(), 2);
    QCOMPARE(again.currentTemplate().name, QStringLiteral("Evening strap"));
}

void TstBroadcastDesigner::deleteMine()
{
    // Written before the designer is constructed, since it reads the file when it opens.
    QVERIFY(writeBroadcastTemplates(path(), {makeDesignerTemplate(4, QStringLiteral("Mine"))}));
    BroadcastDesigner d(path(), QImage(), 25);
    QCOMPARE(d.currentTemplate().name, QStringLiteral("Mine"));
    // The click removes the template from both the list and the file, then the choice falls back
    // to the first built-in one. The empty section goes as well, which brings the count back to 7.
    find<QPushButton>(&d, "delete")->click();
    QVERIFY(d.myTemplates().isEmpty());
    QVERIFY(readBroadcastTemplates(path()).isEmpty());
    QCOMPARE(d.currentTemplate().name, QStringLiteral("News opener"));
    QCOMPARE(d.sectionCount(), 7);
}

void TstBroadcastDesigner::failedSaveSaysSo()
{
    // A file where the data folder should be: My templates cannot be written.
    QFile blocker(m_dir->path() + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto context = std::make_shared<EditorContext>();
    QStringList told;
    context->registerTextAsker([](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = true;
        return QStringLiteral("Lost");
    });
    // Stands in for the message box, which would otherwise wait for a click, and keeps the text it
    // was to show.
    context->registerQuestionAsker([&](QWidget *, const QString &, const QString &text, int, int) {
        told.append(text);
        return int(QMessageBox::Ok);
    });
    BroadcastDesigner d(blocker.fileName() + QStringLiteral("/broadcast-templates.json"), QImage(), 25, context);
    d.saveAsTemplate();
    QCOMPARE(told, QStringList{"My templates could not be saved."});
    // The list must not hold a template that is not on disk, so a failed write leaves it as it
    // was.
    QVERIFY(d.myTemplates().isEmpty());
    QCOMPARE(d.sectionCount(), 7);
}

void TstBroadcastDesigner::placeAtThePlayhead()
{
    WindowFixture f;
    // Result 2 makes the window build a new clip from the template loaded here.
    answerDesigner(2, [](BroadcastDesigner *d) {
        DesignerTemplate t = makeDesignerTemplate(4, QStringLiteral("Guest"));
        t.seconds = 7.5;
        t.text = QStringLiteral("Ani Hakobyan\nReporter");
        t.colour = QColor(200, 30, 30);
        d->loadTemplate(t);
    });
    f.w().addBroadcastGraphic(-1, 0);
    const Project &p = f.w().undoArea()->project();
    QCOMPARE(p.clips.size(), 1);
    const Clip &c = p.clips.first();
    // 7.5 s at 25 frames a second is 187.5, rounded to 188 frames.
    QCOMPARE(c.length, 188);
    QCOMPARE(c.fx->overlay, 4);
    QCOMPARE(c.fx->text, QStringLiteral("Ani Hakobyan\nReporter"));
    QCOMPARE(c.fx->overlayColor, QColor(200, 30, 30));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New broadcast graphic: Guest"));
    // Closing changes nothing.
    answerDesigner(0);
    f.w().addBroadcastGraphic(3, 1);
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
}

void TstBroadcastDesigner::applyToTheSelectedClip()
{
    WindowFixture f;
    f.w().generatedArea()->addGenerator(QStringLiteral("broadcast"), 5);
    // Taken as a copy, so that it still holds the old values after the designer has changed the
    // clip.
    const Clip before = f.w().undoArea()->project().clips.first();
    QCOMPARE(before.length, 250); // the kind's own ten seconds
    // Apply is enabled only with a broadcast graphic selected, so the selection has to be made
    // before the designer opens.
    f.w().panels()->timeline()->setSelection({before.id});
    bool applyEnabled = false;
    QString startName;
    // Capturing locals by reference works here because addBroadcastGraphic does not return until
    // the dialog has been answered.
    answerDesigner(3, [&](BroadcastDesigner *d) {
        applyEnabled = d->findChild<QPushButton *>(QStringLiteral("apply"))->isEnabled();
        startName = d->currentTemplate().name;
        DesignerTemplate t = makeDesignerTemplate(9, QString());
        // Without a name of its own, the template appears in the status line under the name of its
        // kind.
        t.name.clear();
        t.seconds = 3;
        t.font = QStringLiteral("Georgia");
        d->loadTemplate(t);
    });
    f.w().addBroadcastGraphic(-1, 0);
    QVERIFY(applyEnabled);
    // The designer started from the selected clip, whose kind is 5, and not from the News opener.
    QCOMPARE(startName, QStringLiteral("LIVE and place bug"));
    const Clip &after = f.w().undoArea()->project().clips.first();
    QCOMPARE(after.fx->overlay, 9);
    // The template asks for 3 s, which would be 75 frames, but applying changes the look only: the
    // clip keeps its 250 frames and its place.
    QCOMPARE(after.length, before.length);
    QCOMPARE(after.start, before.start);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Graphic from the designer: Sports score bug"));
}

QTEST_MAIN(TstBroadcastDesigner)
#include "tst_broadcastdesigner.moc"
