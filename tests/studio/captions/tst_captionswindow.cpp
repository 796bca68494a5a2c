/*
 * Drives a real CaptionsWindow over a real CaptionHub and checks both directions: what the hub
 * holds must show in the widgets, and what is typed, ticked or clicked must reach the hub and,
 * where it is kept, the settings store. Widgets are found by object name, by button text or by
 * their place among the combo boxes, so renaming or reordering them in the window breaks tests
 * here. Settings live in memory and time comes from a manual clock, which makes write counts and
 * time stamps exact. Dialogs are replaced through the window's function members, so a click
 * returns at once with a prepared answer.
 */
#include "studio/captions/captionswindow.h"

#include "studio/audio/audiocapture.h"
#include "studio/captions/captionhub.h"
#include "studio/model/studioclock.h"
#include "tests/support/memorysettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using testsupport::MemorySettings;

namespace {

// The set-up shared by nearly all tests. Member order matters: the hub points at settings, and the
// window points at the hub, so each is declared after what it uses and destroyed before it.
struct Window
{
    Window()
    {
        // The manual clock goes in before a window or a line exists, so time stamps move only when
        // a test advances it.
        hub.setClock(clock);
        window = std::make_unique<CaptionsWindow>(&hub);
    }
    QJsonObject saved() const
    {
        // With nothing stored the byte array is empty, parsing gives a null document and the
        // result is an empty object, so a lookup in it fails a comparison rather than crashing.
        return QJsonDocument::fromJson(settings.values.value(QStringLiteral("captions/settings")).toByteArray())
            .object();
    }
    // Counts writes to the captions key alone. Tests compare it before and after an action, since
    // building the window may already have written.
    int writes() const { return settings.writes.value(QStringLiteral("captions/settings")); }
    QListWidget *lines() { return window->findChild<QListWidget *>(QStringLiteral("captionsLines")); }
    QTableWidget *languages() { return window->findChild<QTableWidget *>(QStringLiteral("captionsLanguages")); }
    QTableWidget *speakers() { return window->findChild<QTableWidget *>(QStringLiteral("captionsSpeakers")); }
    // Box values index into this list, which follows the order of the widget tree. A combo box
    // added to the window ahead of these shifts every later index.
    QList<QComboBox *> boxes() { return window->findChildren<QComboBox *>(); }
    QLineEdit *edit(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
    QString status() { return window->findChild<QLabel *>(QStringLiteral("captionsStatus"))->text(); }
    // Compares the whole text, so "Remove" does not match "Remove file". The first match wins, and
    // null comes back when there is none.
    QPushButton *key(const QString &text)
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    MemorySettings settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Without audio capture this hub serves the tests that never start recognition; statusLine()
    // builds its own with one.
    CaptionHub hub{&settings, nullptr};
    std::unique_ptr<CaptionsWindow> window;
};

// The boxes in the order the Live tab builds them.
enum Box { Typed, Import, First, Second, Look, YouTube, Transcript };

} // namespace

// QtTest runs the private slots in order, initTestCase() before the rest, and a slot ending in
// _data supplies the rows for its namesake. Each test makes its own hub and store, so only the
// language property set at the start is shared.
class TestCaptionsWindow : public QObject
{
    Q_OBJECT
private slots:
    // The Armenian studio's tracks, those of an empty store.
    void initTestCase() { qApp->setProperty("uiLanguage", QStringLiteral("hy")); }

    void built()
    {
        Window w;
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Captions and languages"));
        auto *tabs = w.window->findChild<QTabWidget *>();
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(3), QStringLiteral("Audio languages"));
        w.window->showTab(2);
        QCOMPARE(tabs->currentIndex(), 2);
        // An index past the four tabs is ignored and the current tab stays.
        w.window->showTab(9);
        QCOMPARE(tabs->currentIndex(), 2);
        // Track 0 is on air first in a new hub and the second place is empty. Both boxes lead with
        // a "None" entry, which the Typed box does not have.
        QCOMPARE(w.boxes().at(First)->currentText(), QStringLiteral("Հայերեն (hy)"));
        QCOMPARE(w.boxes().at(Second)->currentText(), QStringLiteral("None"));
        QCOMPARE(w.boxes().at(Look)->count(), 5);
        QCOMPARE(w.window->findChild<QPushButton *>(QStringLiteral("captionsStartStop"))->text(),
                 QStringLiteral("Start speech recognition"));
        QVERIFY(w.lines()->count() == 0);
        QVERIFY(w.status().isEmpty());
    }

    void lineTexts()
    {
        Window w;
        w.hub.setTrackInfo(0, QStringLiteral("Español"), QStringLiteral("es"), false);
        // 3723000 ms is 3600 + 120 + 3 seconds, hence 01:02:03.
        w.clock->advance(3723000);
        w.hub.addLine(QStringLiteral("Hola"), QStringLiteral("Presenter"));
        // Text for another track joins the newest line instead of opening one, so item 0 holds
        // both languages.
        w.hub.addTrackLine(1, QStringLiteral("Hello"));
        QCOMPARE(w.lines()->item(0)->text(), QStringLiteral("01:02:03  Presenter — [es] Hola   [en] Hello"));
        // Without a speaker the name and its dash are left out. The clock has not moved, so the
        // stamp is the same, and the next track text goes to this line, not the first.
        w.hub.addLine(QStringLiteral("Otra"));
        QCOMPARE(w.lines()->item(1)->text(), QStringLiteral("01:02:03  [es] Otra"));
        w.hub.addTrackLine(1, QStringLiteral("Only"));
        QCOMPARE(w.lines()->item(1)->text(), QStringLiteral("01:02:03  [es] Otra   [en] Only"));
        // Brings the clock to 360000000 ms, exactly 100 hours: the hours neither wrap at a day nor
        // get cut to two digits.
        w.clock->advance(360000000 - 3723000);
        w.hub.addLine(QStringLiteral("late"));
        QVERIFY(w.lines()->item(2)->text().startsWith(QStringLiteral("100:00:00  ")));
    }

    void twoHundredLines()
    {
        Window w;
        for (int i = 1; i <= 250; ++i)
            w.hub.addLine(QString::number(i));
        // The list keeps the newest 200 lines. Of 250 the first 50 go, so the top row is 51 and
        // the last is 250.
        QCOMPARE(w.lines()->count(), 200);
        QVERIFY(w.lines()->item(0)->text().endsWith(QStringLiteral("[hy] 51")));
        QVERIFY(w.lines()->item(199)->text().endsWith(QStringLiteral("[hy] 250")));
    }

    void typedLines()
    {
        Window w;
        QLineEdit *typed = w.window->findChild<QLineEdit *>(QStringLiteral("captionsTyped"));
        // Spaces alone count as nothing to send: the hub gets no line and the field is left as it
        // was, whereas a sent line is trimmed and empties the field.
        typed->setText(QStringLiteral("   "));
        w.window->sendTypedLine();
        QCOMPARE(typed->text(), QStringLiteral("   "));
        QVERIFY(w.hub.lines().isEmpty());
        typed->setText(QStringLiteral("  Hello  "));
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(w.hub.lines().size(), 1);
        QCOMPARE(w.hub.lines().at(0).texts.at(0), QStringLiteral("Hello"));
        QVERIFY(typed->text().isEmpty());
        // Entry 1 is track 1, as this box has no "None". The text lands on that track without
        // opening a new line, so the count stays at one.
        w.boxes().at(Typed)->setCurrentIndex(1);
        typed->setText(QStringLiteral("English line"));
        w.window->sendTypedLine();
        QCOMPARE(w.hub.tracks().at(1).text, QStringLiteral("English line"));
        QCOMPARE(w.hub.lines().size(), 1);
    }

    void openCaptions()
    {
        Window w;
        w.hub.setAir(-1, -1);
        // A fresh window is built to see how the boxes start from a hub with both places at -1,
        // which they show as "None".
        w.window = std::make_unique<CaptionsWindow>(&w.hub);
        QCOMPARE(w.boxes().at(First)->currentText(), QStringLiteral("None"));
        QCOMPARE(w.boxes().at(Second)->currentText(), QStringLiteral("None"));
        // "None" takes index 0, so box index is track plus one: entry 2 puts track 1 on air. The
        // first place must stay at -1, although the hub takes both in one call.
        w.boxes().at(Second)->setCurrentIndex(2);
        QCOMPARE(w.hub.air(), -1);
        QCOMPARE(w.hub.air2(), 1);
        // The look: design, size and place from the boxes, edge and colour kept.
        SubtitleLook look;
        // Values the window has no box for here. Writing the look from the boxes alone would reset
        // them, so the window has to change the hub's current style instead of building a new one.
        look.edgePercent = 12;
        look.color = Qt::yellow;
        w.hub.setStyle(look);
        w.boxes().at(Look)->setCurrentIndex(2);
        w.window->findChild<QCheckBox *>(QStringLiteral("captionsTop"))->setChecked(true);
        QCOMPARE(w.hub.style().design, 2);
        QVERIFY(w.hub.style().top);
        QCOMPARE(w.hub.style().edgePercent, 12.0);
        QCOMPARE(w.hub.style().color, QColor(Qt::yellow));
        w.window->findChild<QSpinBox *>(QStringLiteral("captionsHold"))->setValue(9);
        QCOMPARE(w.hub.hold(), 9);
    }

    void boxesAfterRefresh()
    {
        Window w;
        // Two tracks from the empty store and these four make six, rows 0 to 5.
        for (const char *code : {"a", "b", "c", "d"})
            w.hub.addTrack(QString::fromLatin1(code), QString::fromLatin1(code));
        w.window->addLanguage(QString()); // nothing
        w.window = std::make_unique<CaptionsWindow>(&w.hub);
        // The last entry is chosen, then the two last tracks are removed. Index 5 no longer exists
        // among four entries, so the box has to fall back to the last one, 3.
        w.boxes().at(Transcript)->setCurrentIndex(5);
        w.languages()->setCurrentCell(5, 0);
        w.window->removeCurrentLanguage();
        w.languages()->setCurrentCell(4, 0);
        w.window->removeCurrentLanguage();
        QCOMPARE(w.hub.tracks().size(), 4);
        QCOMPARE(w.boxes().at(Transcript)->currentIndex(), 3);
        QCOMPARE(w.languages()->rowCount(), 4);
        // Row 0 is the spoken language, which cannot be removed, so the count stays at four.
        w.languages()->setCurrentCell(0, 0);
        w.window->removeCurrentLanguage();
        QCOMPARE(w.hub.tracks().size(), 4);
    }

    void addLanguages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // With no comma a code is derived from the name. A given code is put in lower case, and
        // parts after the second are dropped.
        QTest::newRow("a name") << "Français"
                                << "Français"
                                << "fr";
        QTest::newRow("name and code") << "Deutsch, DE"
                                       << "Deutsch"
                                       << "de";
        QTest::newRow("a third part") << "Español, es, x"
                                      << "Español"
                                      << "es";
        // With nothing before the comma, x serves as both name and code.
        QTest::newRow("only a code") << ", x"
                                     << "x"
                                     << "x";
        QTest::newRow("spaces") << "   "
                                << ""
                                << "";
    }
    void addLanguages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, code);
        Window w;
        // Stands in for the prompt, so the click below finishes without waiting for a user.
        w.window->askLanguage = [typed] { return typed; };
        for (QPushButton *b : w.window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Add a language…"))
                b->click();
        // An empty expected name marks input that must be refused, leaving the two starting
        // tracks.
        if (name.isEmpty()) {
            QCOMPARE(w.hub.tracks().size(), 2);
            return;
        }
        // The new track comes last, at index 2, and shows at the same index in the table and in
        // the Typed box, labelled as name and code.
        QCOMPARE(w.hub.tracks().size(), 3);
        QCOMPARE(w.hub.tracks().at(2).name, name);
        QCOMPARE(w.hub.tracks().at(2).code, code);
        QCOMPARE(w.languages()->rowCount(), 3);
        QCOMPARE(w.boxes().at(Typed)->itemText(2), QStringLiteral("%1 (%2)").arg(name, code));
    }

    void eightLanguages()
    {
        Window w;
        // Two starting tracks and six more reach the limit of eight; the ninth is turned down
        // without changing hub or table.
        for (int i = 0; i < 6; ++i)
            w.window->addLanguage(QStringLiteral("L%1").arg(i));
        QCOMPARE(w.hub.tracks().size(), 8);
        w.window->addLanguage(QStringLiteral("Ninth"));
        QCOMPARE(w.hub.tracks().size(), 8);
        QCOMPARE(w.languages()->rowCount(), 8);
    }

    void languageCells()
    {
        Window w;
        w.window->addLanguage(QStringLiteral("Français"));
        QTableWidget *t = w.languages();
        // Columns are name, code and translate. The spoken language is the source of translation,
        // so its third cell carries a word in place of a check box.
        QVERIFY(!(t->item(0, 2)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("Spoken"));
        t->item(1, 1)->setText(QStringLiteral("EN "));
        QCOMPARE(w.hub.tracks().at(1).code, QStringLiteral("en"));
        // The hub has the new code at once, but the boxes may follow only after the event loop has
        // run, so this comparison waits where the one above does not.
        QTRY_COMPARE(w.boxes().at(Typed)->itemText(1), QStringLiteral("English (en)"));
        t->item(2, 2)->setCheckState(Qt::Unchecked);
        QVERIFY(!w.hub.tracks().at(2).translate);
        QVERIFY(!w.saved().value("tracks").toArray().at(2).toObject().value("translate").toBool());
        t->item(1, 0)->setText(QStringLiteral("  Anglais "));
        QCOMPARE(w.hub.tracks().at(1).name, QStringLiteral("Anglais"));
        // Track 1 is entry 2 here because "None" comes first; in the Typed box above the same
        // track was entry 1.
        QTRY_COMPARE(w.boxes().at(First)->itemText(2), QStringLiteral("Anglais (en)"));
    }

    // The five service values are written together, and only when an edit finishes.
    void serviceValues()
    {
        Window w;
        const int before = w.writes();
        QLineEdit *address = w.edit("captionsAddress");
        QCOMPARE(address->text(), w.hub.settings().address);
        // setText() does not emit editingFinished, so these four edits stay in the fields: no
        // write happens and the hub still has its old model.
        address->setText(QStringLiteral(" http://127.0.0.1:9/v1/audio/transcriptions "));
        w.edit("captionsModel")->setText(QStringLiteral(" small "));
        w.edit("captionsKey")->setText(QStringLiteral(" key "));
        w.edit("captionsClaudeKey")->setText(QStringLiteral(" claude "));
        QCOMPARE(w.writes(), before);
        QCOMPARE(w.hub.settings().model, QStringLiteral("whisper-1"));
        QVERIFY(w.edit("captionsKey")->echoMode() == QLineEdit::Password
                && w.edit("captionsClaudeKey")->echoMode() == QLineEdit::Password);
        // Finishing one field commits the others with it, trimmed, in a single write.
        emit address->editingFinished();
        QCOMPARE(w.writes(), before + 1);
        QCOMPARE(w.hub.settings().address, QStringLiteral("http://127.0.0.1:9/v1/audio/transcriptions"));
        QCOMPARE(w.hub.settings().model, QStringLiteral("small"));
        QCOMPARE(w.hub.settings().key, QStringLiteral("key"));
        QCOMPARE(w.hub.settings().claudeKey, QStringLiteral("claude"));
        // The spin box needs no such signal; a changed value goes straight to the hub and the
        // store.
        w.window->findChild<QSpinBox *>(QStringLiteral("captionsChunk"))->setValue(8);
        QCOMPARE(w.hub.settings().chunk, 8);
        QCOMPARE(w.saved().value("asr").toObject().value("chunk").toInt(), 8);
    }

    void speakers()
    {
        Window w;
        w.window->show();
        QCOMPARE(w.speakers()->rowCount(), 0); // no channels assigned
        // Changes the hub's settings in place. The table does not learn of it until the window is
        // shown again, hence the hide and show below.
        w.hub.editSettings().speakers = {{"microphone", "Anna"}};
        w.window->channels = [] {
            return QList<QPair<QString, QString>>{{"microphone", "Microphone"}, {"input:1", "Guest mic"}};
        };
        w.window->hide();
        w.window->show();
        QCOMPARE(w.speakers()->rowCount(), 2);
        QCOMPARE(w.speakers()->item(0, 0)->text(), QStringLiteral("Microphone"));
        // Exactly enabled and nothing more: the channel label can be neither edited nor selected,
        // only the name beside it.
        QCOMPARE(w.speakers()->item(0, 0)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(w.speakers()->item(0, 1)->text(), QStringLiteral("Anna"));
        w.speakers()->item(1, 1)->setText(QStringLiteral(" Ben "));
        QCOMPARE(w.hub.settings().speakers.value("input:1"), QStringLiteral("Ben"));
        // A blank name keeps its key in the hub with an empty value but is left out of the stored
        // object, so only Ben is saved.
        w.speakers()->item(0, 1)->setText(QStringLiteral("  "));
        QCOMPARE(w.hub.settings().speakers.value("microphone"), QString());
        QVERIFY(w.hub.settings().speakers.contains("microphone"));
        QCOMPARE(w.saved().value("speakers").toObject(), (QJsonObject{{"input:1", "Ben"}}));
        QVERIFY(w.window->channelList());
    }

    // Every show rebuilds the table from the channels and the hub's names as
    // they are then; while shown, and without channels, the rows stay.
    void showingAgainRefillsSpeakers()
    {
        Window w;
        // Captured by reference below, so changing this list later changes what the window is told
        // at its next show.
        QList<QPair<QString, QString>> mixer{{"microphone", "Microphone"}, {"input:1", "Guest mic"}};
        int asked = 0;
        w.window->channels = [&] {
            ++asked;
            return mixer;
        };
        w.hub.editSettings().speakers = {{"input:1", "Ben"}};
        // Gives one string per row as id=label/name, for example "input:1=Guest mic/Ben". The id
        // comes from the user data of the label cell, and the name is empty after the slash when
        // none is set.
        const auto rows = [&] {
            QStringList out;
            for (int row = 0; row < w.speakers()->rowCount(); ++row)
                out.append(w.speakers()->item(row, 0)->data(Qt::UserRole).toString() + QLatin1Char('=')
                           + w.speakers()->item(row, 0)->text() + QLatin1Char('/')
                           + w.speakers()->item(row, 1)->text());
            return out;
        };
        QCOMPARE(w.speakers()->rowCount(), 0); // not shown yet
        w.window->show();
        QCOMPARE(rows(), (QStringList{"microphone=Microphone/", "input:1=Guest mic/Ben"}));

        // A channel goes, one comes and a name changes elsewhere: nothing moves until the next show.
        mixer = {{"input:2", "Desk mic"}, {"input:1", "Guest"}};
        w.hub.editSettings().speakers = {{"input:1", "Cleo"}, {"input:2", "Dan"}};
        QCOMPARE(rows().size(), 2);
        QCOMPARE(w.speakers()->item(1, 1)->text(), QStringLiteral("Ben"));
        // Putting text into cells can look like an edit to a table's change handler. An unchanged
        // count shows that the refill does not write the settings back.
        const int writes = w.writes();
        w.window->hide();
        QCOMPARE(asked, 1);
        w.window->show();
        QCOMPARE(asked, 2);
        QCOMPARE(rows(), (QStringList{"input:2=Desk mic/Dan", "input:1=Guest/Cleo"}));
        QCOMPARE(w.writes(), writes); // filling the table is no edit
        QCOMPARE(w.hub.settings().speakers.value("input:1"), QStringLiteral("Cleo"));

        // A channel function that returns an empty list clears the table, unlike a function that
        // is not set, which leaves the rows alone.
        mixer.clear();
        w.window->hide();
        w.window->show();
        QCOMPARE(w.speakers()->rowCount(), 0);

        mixer = {{"microphone", "Microphone"}};
        w.window->hide();
        w.window->show();
        w.window->channels = nullptr;
        w.window->hide();
        w.window->show();
        QCOMPARE(rows(), QStringList{"microphone=Microphone/"});
        // Four shows asked for channels: the first, the changed list, the empty one and the single
        // microphone. The last show had no function to ask.
        QCOMPARE(asked, 4);
    }

    void busLanguages()
    {
        Window w;
        QLineEdit *busA = w.edit("captionsBusA");
        QLineEdit *busB = w.edit("captionsBusB");
        QCOMPARE(busB->placeholderText(), QStringLiteral("Not used"));
        // As with the service values, the text counts only once editing finishes, and it is
        // trimmed.
        busA->setText(QStringLiteral(" ru "));
        emit busA->editingFinished();
        QCOMPARE(w.hub.settings().busLanguages[0], QStringLiteral("ru"));
        QVERIFY(w.hub.settings().busLanguages[1].isEmpty());
        // An unused bus is stored as an empty string rather than skipped, so the position in the
        // array still tells which bus is meant.
        QCOMPARE(w.saved().value("busLanguages").toArray(), (QJsonArray{"ru", ""}));
        for (QCheckBox *c : w.window->findChildren<QCheckBox *>())
            if (c->text() == QStringLiteral("Record the languages beside each recording"))
                c->setChecked(false);
        QVERIFY(!w.hub.settings().recordLanguages);
    }

    void statusLine()
    {
        // Recognition needs an audio source, which the shared set-up lacks. Audio and settings are
        // declared before the hub that points at them, so they outlive it.
        AudioCapture audio;
        MemorySettings settings;
        CaptionHub hub(&settings, &audio);
        // Spaces alone count as no address. The click is refused, and the checkable button must
        // spring back to unchecked with its start text.
        hub.editSettings().address = QStringLiteral("  ");
        CaptionsWindow window(&hub);
        auto *key = window.findChild<QPushButton *>(QStringLiteral("captionsStartStop"));
        auto *status = window.findChild<QLabel *>(QStringLiteral("captionsStatus"));
        QVERIFY(status->text().isEmpty());
        key->click(); // refused without an address
        QVERIFY(!key->isChecked());
        QCOMPARE(key->text(), QStringLiteral("Start speech recognition"));
        QCOMPARE(status->text(), QStringLiteral("Speech: Enter the address of the speech recognition."));
        hub.editSettings().address = QStringLiteral("http://127.0.0.1:9/v1/audio/transcriptions");
        key->click();
        QVERIFY(key->isChecked());
        QCOMPARE(key->text(), QStringLiteral("Stop speech recognition"));
        QCOMPARE(status->text(), QStringLiteral("Speech: Listening"));
        // The new line has a second track to translate into, and without a key that cannot start.
        // Its message joins the speech state after a middle dot and does not replace it.
        hub.editSettings().claudeKey.clear();
        hub.addLine(QStringLiteral("hello"));
        QCOMPARE(status->text(),
                 QStringLiteral("Speech: Listening   \u00B7   Translation: Enter the Claude API key to translate."));
        key->click();
        QVERIFY(!key->isChecked());
        QVERIFY(status->text().startsWith(QStringLiteral("Speech: Stopped")));
    }

    // A key with nothing to act on is greyed, and comes alive with it.
    void keysWithNothingToActOnAreGreyed()
    {
        Window w;
        QPushButton *onAir = w.key(QStringLiteral("On air"));
        QPushButton *clear = w.key(QStringLiteral("Clear"));
        QPushButton *removeFile = w.key(QStringLiteral("Remove file"));
        QPushButton *back = w.key(QStringLiteral("◀"));
        QPushButton *forward = w.key(QStringLiteral("▶"));
        QPushButton *removeLanguage = w.key(QStringLiteral("Remove"));
        // A button whose text has changed comes back as null; this stops the test before the loop
        // below dereferences it.
        QVERIFY(onAir && clear && removeFile && back && forward && removeLanguage);
        for (QPushButton *b : {onAir, clear, removeFile, back, forward, removeLanguage})
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));

        w.edit("captionsTyped")->setText(QStringLiteral("Hello"));
        QVERIFY(onAir->isEnabled());
        // Sending empties the field, which greys this button again, and puts text on air, which
        // gives Clear something to act on.
        onAir->click();
        QVERIFY(!onAir->isEnabled());
        QVERIFY(clear->isEnabled());
        clear->click();
        QVERIFY(w.hub.tracks().at(0).text.isEmpty());
        QVERIFY(!clear->isEnabled());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.srt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n");
        // Two cues are the least that shows every state. After the import no cue is on air yet;
        // the first step forward shows One, with nothing before it, and the second shows Two, with
        // nothing after it.
        file.close();
        w.window->chooseImport = [path](const QString &, const QString &) { return path; };
        w.key(QStringLiteral("Import subtitles…"))->click();
        QVERIFY(removeFile->isEnabled() && forward->isEnabled());
        forward->click();
        QCOMPARE(w.hub.tracks().at(0).text, QStringLiteral("One"));
        QVERIFY(!back->isEnabled() && forward->isEnabled() && clear->isEnabled());
        forward->click();
        QCOMPARE(w.hub.tracks().at(0).text, QStringLiteral("Two"));
        QVERIFY(back->isEnabled() && !forward->isEnabled());
        removeFile->click();
        QVERIFY(!removeFile->isEnabled() && !back->isEnabled() && !forward->isEnabled());

        QVERIFY(w.languages()->rowCount() > 1);
        w.languages()->setCurrentCell(1, 0);
        QVERIFY(removeLanguage->isEnabled());
        w.languages()->setCurrentCell(0, 0);
        QVERIFY(!removeLanguage->isEnabled());
    }

    void failedImportWarns()
    {
        Window w;
        QString warned;
        // Replaces the message box, which would otherwise wait for an answer.
        w.window->warn = [&](const QString &text) { warned = text; };
        w.window->chooseImport = [](const QString &, const QString &) { return QStringLiteral("/no/such/file.srt"); };
        for (QPushButton *b : w.window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Import subtitles…"))
                b->click();
        QVERIFY(!warned.isEmpty());
        warned.clear();
        // An empty path means the file dialog was cancelled, which is no failure and must not
        // warn.
        w.window->chooseImport = [](const QString &, const QString &) { return QString(); };
        for (QPushButton *b : w.window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Import subtitles…"))
                b->click();
        QVERIFY(warned.isEmpty());
    }
};

// Supplies a main() with the application object that widgets need. The generated include below it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCaptionsWindow)
#include "tst_captionswindow.moc"
