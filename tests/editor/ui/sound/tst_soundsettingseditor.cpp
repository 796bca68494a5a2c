/*
 * Works the sound settings card as a user would, through its lists, boxes and buttons, and through
 * its own calls, then checks the settings it ends up with. Tests that follow changes install
 * onChanged, which copies the settings, and in one test the look, into a Calls record. The helpers
 * find controls by visible text or list length, so a changed caption makes them return null. Picks
 * from a list are made by emitting activated by hand, because Qt does not send that signal when
 * code sets the index.
 */
#include "editor/ui/sound/soundsettingseditor.h"

#include "common/voicepresets.h"
#include "editor/audio/soundpresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace editor;

namespace {

struct Calls
{
    // Lets a test tell that no call came from a call that brought the same settings again.
    int count = 0;
    AudioFxSettings last;
    QString look;
};

QComboBox *soundBox(SoundSettingsEditor &card)
{
    // The sounds list is known by its length alone: it has 220 entries, and the first box with
    // more than 200 is taken.
    for (QComboBox *b : card.findChildren<QComboBox *>())
        if (b->count() > 200)
            return b;
    return nullptr;
}

QComboBox *curvesBox(SoundSettingsEditor &card)
{
    // The placeholder entry serves as the list's identity. An empty box gives an empty text here
    // and is passed over.
    for (QComboBox *b : card.findChildren<QComboBox *>())
        if (b->itemText(0) == QLatin1String("Ready curves..."))
            return b;
    return nullptr;
}

QCheckBox *onBox(SoundSettingsEditor &card)
{
    for (QCheckBox *b : card.findChildren<QCheckBox *>())
        if (b->text() == QLatin1String("On"))
            return b;
    return nullptr;
}

} // namespace

class TstSoundSettingsEditor : public QObject
{
    Q_OBJECT

private slots:
    void fresh()
    {
        SoundSettingsEditor card;
        QCOMPARE(card.settings(), AudioFxSettings());
        QVERIFY(!onBox(card)->isChecked());
        QCOMPARE(card.cards().size(), 10);
        int bandLabels = 0;
        for (QLabel *l : card.findChildren<QLabel *>())
            if (QStringList({"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"}).contains(l->text()))
                ++bandLabels;
        QCOMPARE(bandLabels, 10);
        int zeros = 0;
        // Each match adds 1. Exactly ten labels may read "0", so another bare "0" anywhere on the
        // card would fail the count.
        for (QLabel *l : card.findChildren<QLabel *>())
            zeros += l->text() == QLatin1String("0");
        QCOMPARE(zeros, 10);
        // The sounds list: the placeholder, 12 separators and 207 sounds.
        QCOMPARE(soundBox(card)->count(), 1 + 12 + 207);
    }

    void userChanges()
    {
        SoundSettingsEditor card;
        Calls calls;
        card.onChanged = [&calls](const AudioFxSettings &s, const QString &look) {
            ++calls.count;
            calls.last = s;
            calls.look = look;
        };
        // Loading settings from code must stay silent; only the changes made afterwards count as
        // calls.
        card.setSettings("A1", AudioFxSettings(), QString());
        QCOMPARE(calls.count, 0);
        QCOMPARE(card.title(), QStringLiteral("A1"));
        // The card was loaded with the defaults, which are off, so changing one control has to
        // switch the effects on as well.
        QVERIFY(card.setControl("low", 5));
        QCOMPARE(calls.count, 1);
        QVERIFY(calls.last.on);
        QCOMPARE(calls.last.low, 5);
        QVERIFY(onBox(card)->isChecked());
        // False is how the caller learns that a name was not accepted.
        QVERIFY(!card.setControl("mod", 2));
        QVERIFY(!card.setControl("nothing", 2));
        QVERIFY(card.setControl("limiter", 1));
        QVERIFY(calls.last.limiter);

        // A ready-made sound replaces everything and sets the look.
        QComboBox *sounds = soundBox(card);
        const int index = sounds->findData(QStringLiteral("snd.dyn.4"));
        sounds->setCurrentIndex(index);
        sounds->activated(index);
        QCOMPARE(calls.last, findSoundPreset("snd.dyn.4")->fx);
        QCOMPARE(calls.look, QStringLiteral("snd.dyn.4"));
        // Changing one control afterwards keeps the look that the ready-made sound set; only "No
        // effects" below clears it.
        card.setControl("trim", 2);
        QCOMPARE(calls.look, QStringLiteral("snd.dyn.4"));
        const int before = calls.count;
        // Entry 0 is the placeholder, and picking it must not count as a change.
        sounds->activated(0);
        QCOMPARE(calls.count, before);
        for (QPushButton *b : card.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("No effects"))
                b->click();
        QCOMPARE(calls.last, AudioFxSettings());
        QVERIFY(calls.look.isEmpty());
    }

    void curvesAndReset()
    {
        SoundSettingsEditor card;
        Calls calls;
        card.onChanged = [&calls](const AudioFxSettings &s, const QString &) {
            ++calls.count;
            calls.last = s;
        };
        QComboBox *curves = curvesBox(card);
        curves->activated(0);
        QCOMPARE(calls.count, 0);
        // The placeholder takes entry 0, so entry 3 stands for the preset at index 2.
        curves->setCurrentIndex(3);
        curves->activated(3);
        const EqPreset &third = eqPresets().at(2);
        // Checking the first and the last band catches gains that are shifted or applied in
        // reverse.
        QCOMPARE(calls.last.g31, third.gains[0]);
        QCOMPARE(calls.last.g16k, third.gains[9]);
        QVERIFY(calls.last.on);
        // The list springs back to its placeholder after a pick instead of showing the curve's
        // name.
        QCOMPARE(curves->currentIndex(), 0);

        AudioFxSettings s = soundFxOn();
        s.trim = 6;
        s.pan = -20;
        s.mono = 1;
        s.syncDelay = 100;
        // Lies outside the Output section. It has to survive the Reset below, which may clear only
        // that section's four values.
        s.low = 3;
        card.setSettings("Master", s, QString());
        // The Output section's Reset (the last section).
        QFrame *output = card.cards().last();
        output->findChild<QToolButton *>()->click();
        QCOMPARE(calls.last.trim, 0);
        QCOMPARE(calls.last.pan, 0);
        QCOMPARE(calls.last.mono, 0);
        QCOMPARE(calls.last.syncDelay, 0);
        QCOMPARE(calls.last.low, 3);
        QVERIFY(calls.last.on);
    }

    void spinTyping()
    {
        SoundSettingsEditor card;
        card.show();
        QSpinBox *spin = nullptr;
        // The range -24 to 24 is what marks out the trim box. The loop does not stop at a match,
        // so a later box with the same range would be taken instead.
        for (QSpinBox *b : card.findChildren<QSpinBox *>())
            if (b->minimum() == -24 && b->maximum() == 24)
                spin = b;
        QVERIFY(spin);
        spin->setFocus();
        // setValue sends valueChanged even when called from code, so the new value reaches the
        // settings without any key events.
        spin->setValue(7);
        QCOMPARE(card.settings().trim, 7);
        QCOMPARE(spin->value(), 7);
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 600 << 1;
        QTest::newRow("three") << 930 << 3;
        QTest::newRow("four") << 1240 << 4;
        // 930 and 1240 are three and four times 310. A width of 2000 would hold six such columns,
        // yet the count stops at four.
        QTest::newRow("wider") << 2000 << 4;
    }

    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        SoundSettingsEditor card;
        card.resize(width, 800);
        card.show();
        // Polled, because the layout may settle only after the shown card has handled its events.
        QTRY_COMPARE(card.columns(), columns);
    }
};

QTEST_MAIN(TstSoundSettingsEditor)
#include "tst_soundsettingseditor.moc"
