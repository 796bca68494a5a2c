/*
 * Checks how a sound console turns a list of channels into strips and reports what the operator
 * changes. A test typically feeds the fixed channel list below to setChannels, operates a control
 * by click, setKnob or a synthetic event, then compares the widget's state with the arguments a
 * QSignalSpy caught. One rule runs through most of the tests: state set from outside (gain,
 * routes, the multitrack switch) updates the controls silently, while an operator's act emits a
 * signal carrying the full new value. Strips exist only after setChannels, so lookups by key or
 * object name must follow it. Tests that need a language install the translator before the console
 * is built, because the strips take their texts while being made.
 */
#include "common/translator.h"
#include "studio/audio/stripprocessing.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/consoleknob.h"
#include "studio/ui/sound/consolemeter.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

namespace {

// The default gain of -6 matters: the rebuild test expects the fader of "input:a" to stay there
// when a second list says 9.
MixerChannel ch(const QString &key, const QString &name, double gain = -6.0, bool onAir = false)
{
    MixerChannel c;
    c.key = key;
    c.name = name;
    c.gainDb = gain;
    c.onAir = onAir;
    return c;
}

// Tests index into this list (1 is the microphone, 4 is "input:a"), so reordering it breaks them.
// Master, bus and headphones stand among the channels in an order unlike the one shown, which lets
// a test see the console sort them. Bus 0 is left out on purpose of one check that it gets no
// strip.
QList<MixerChannel> desk()
{
    return {ch(QStringLiteral("master"), QStringLiteral("Master")),
            ch(QStringLiteral("microphone"), QStringLiteral("Microphone"), 0, true),
            ch(busId(1), QStringLiteral("Bus B")),
            ch(QStringLiteral("headphones"), QStringLiteral("Headphones")),
            ch(QStringLiteral("input:a"), QStringLiteral("Input A")),
            ch(QStringLiteral("input:b"), QStringLiteral("Input B"))};
}

// Searches the whole widget tree by object name and gives null when there is none, so a renamed
// control shows up as a null pointer in the caller.
QToolButton *button(QWidget *w, const QString &name)
{
    return w->findChild<QToolButton *>(name);
}

// Compares the text exactly and returns the first match, for buttons found by their letter rather
// than an object name.
QToolButton *buttonText(QWidget *w, const QString &text)
{
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Sends a press and one move straight to the knob. sendEvent delivers at once, so the value can be
// read on return. The move names no button of its own but reports the left one as held, as Qt does
// for a real drag. No release follows, so the press of the next drag has to start the gesture
// anew. Widget y grows downwards: toY below fromY is an upward drag.
void drag(ConsoleKnob *k, double fromY, double toY)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, fromY), k->mapToGlobal(QPointF(20, fromY)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(k, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, toY), k->mapToGlobal(QPointF(20, toY)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(k, &move);
}

// The angle is in eighths of a degree, so 120 is one notch of a common wheel; the pixel delta
// stays empty, leaving the angle as the only measure of the turn.
void wheel(ConsoleKnob *k, QPoint angle)
{
    QWheelEvent e(QPointF(20, 20), k->mapToGlobal(QPointF(20, 20)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(k, &e);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of the
// slot with the same name plus "_data". The tests share no fields, so none depends on what another
// left behind.
class TestAudioConsole : public QObject
{
    Q_OBJECT
private slots:
    void sectionTitlesInTheLanguage_data();
    void sectionTitlesInTheLanguage();
    void buttonLettersInEveryLanguage_data();
    void buttonLettersInEveryLanguage();
    void stripNameFitsItsStrip_data();
    void stripNameFitsItsStrip();
    void rebuildKeepsFixedStripsRightAndSkipsSameKeys();
    void faderRoundsWithoutWritingOver_data();
    void faderRoundsWithoutWritingOver();
    void routeButtonsSum();
    void knobDragWheelAndHome();
    void knobTexts_data();
    void knobTexts();
    void knobSwitchesProcessingOn_data();
    void knobSwitchesProcessingOn();
    void presetChoiceKeepsChannelOwnAndMatches();
    void presetShownWhole_data();
    void presetShownWhole();
    void masterFormKeepsFieldsItHasNoControlFor();
    void equalizerButtonLightsWhenActive();
    void busOutputAndMenu();
    void multitrackBeforeFirstBuild();
    void openChannelScrollsItsStrip();
};

// A name a little too long for its strip is drawn smaller and whole, in
// either face; a long one is elided in the middle with the whole name as the
// tool tip. What is drawn always fits the strip.
void TestAudioConsole::stripNameFitsItsStrip_data()
{
    // "whole" means the drawn text equals the name; "smaller" means its font is below full size.
    // The long name at 70 px is both smaller and cut, so shrinking comes before eliding, and the
    // same name at 400 px needs neither.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("short") << "Master" << 70 << true << false;
    QTest::newRow("a little long") << "Ականջակալ" << 70 << true << true;
    QTest::newRow("long") << "Guest microphone on the left" << 70 << false << true;
    QTest::newRow("wide strip") << "Guest microphone on the left" << 400 << true << false;
}

void TestAudioConsole::stripNameFitsItsStrip()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, whole);
    QFETCH(bool, smaller);
    // The same name in 1000 px gives the full font size to measure against, so the test needs no
    // fixed pixel size.
    StripName roomy(name);
    roomy.resize(1000, roomy.height());
    StripName label(name);
    label.resize(width, label.height());
    // On air the name turns bold, which changes its width, so the fit has to hold again after each
    // switch of state.
    for (bool onAir : {false, true}) {
        label.setOnAir(onAir);
        const QString shown = label.shownText();
        QCOMPARE(shown == name, whole);
        if (!whole)
            QVERIFY(shown.contains(QChar(0x2026)));
        QCOMPARE(label.toolTip(), name);
        QCOMPARE(label.shownFont().bold(), onAir);
        // The roomy label stays off air, so this also proves that a short name keeps its full size
        // when bold.
        QCOMPARE(label.shownFont().pixelSize() < roomy.shownFont().pixelSize(), smaller);
        // Measured in the font really drawn. The room must also be narrower than the label, so
        // some margin is kept at its sides.
        QVERIFY(QFontMetrics(label.shownFont()).horizontalAdvance(shown) <= label.shownRoom());
        QVERIFY(label.shownRoom() < width);
    }
}

void TestAudioConsole::sectionTitlesInTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("titles");
    // The master's compact strip and a channel's full one, top to bottom.
    QTest::newRow("ru master") << "ru" << "master"
                               << QStringList{"СИНХР.", "ЭКВ", "ДИНАМИКА", "ВЫХОД"};
    QTest::newRow("hy master") << "hy" << "master"
                               << QStringList{"ՀԱՄԱԺԱՄ.", "ԷՔՎ", "ԴԻՆԱՄԻԿԱ", "ԵԼՔ"};
    QTest::newRow("ru channel") << "ru" << "microphone"
                                << QStringList{"ВХОД", "ОЧИСТКА", "МИКС", "ЭКВ", "ДИНАМИКА", "ВЫХОД"};
    QTest::newRow("hy channel") << "hy" << "microphone"
                                << QStringList{"ՄՈՒՏՔ", "ՄԱՔՐՈՒՄ", "ԽԱՌՆՈՒՄ", "ԷՔՎ", "ԴԻՆԱՄԻԿԱ", "ԵԼՔ"};
}

void TestAudioConsole::sectionTitlesInTheLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QStringList, titles);
    Translator translator;
    QVERIFY(translator.load(code, QStringLiteral("studio")));
    // Installed before the console exists and removed once the strips are built: the texts read
    // below must be those set while building.
    QCoreApplication::installTranslator(&translator);
    AudioConsole c;
    c.setChannels(desk(), {});
    QCoreApplication::removeTranslator(&translator);
    // The section titles are the strip's labels in upper case, in layout order.
    QStringList shown;
    QList<QLabel *> labels = c.strip(key)->frame->findChildren<QLabel *>();
    // Labels may sit in nested widgets, where their own positions are not comparable, so each is
    // mapped to the strip's frame before sorting by height.
    std::sort(labels.begin(), labels.end(), [frame = c.strip(key)->frame](QLabel *a, QLabel *b) {
        return a->mapTo(frame, QPoint()).y() < b->mapTo(frame, QPoint()).y();
    });
    // A text equal to its own upper case passes too, including bare figures, so the list can hold
    // more than the titles. It is printed on failure, and the loop after it asks only that each
    // title is present.
    for (QLabel *l : labels)
        if (titles.contains(l->text()) || l->text() == l->text().toUpper())
            shown << l->text();
    for (const QString &t : titles)
        QVERIFY2(shown.contains(t), qPrintable(shown.join(u'|')));
}

void TestAudioConsole::buttonLettersInEveryLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ru") << "ru";
    QTest::newRow("hy") << "hy";
}

// The strips' button letters are the desk's own in every language; their tool tips are translated.
void TestAudioConsole::buttonLettersInEveryLanguage()
{
    QFETCH(QString, code);
    Translator translator;
    QVERIFY(translator.load(code, QStringLiteral("studio")));
    QCoreApplication::installTranslator(&translator);
    AudioConsole c;
    c.setChannels(desk(), {});
    QCoreApplication::removeTranslator(&translator);
    auto *rec = c.findChild<QToolButton *>(QStringLiteral("multitrack"));
    QVERIFY(rec);
    QCOMPARE(rec->text(), QStringLiteral("REC"));
    // The tip must no longer begin with the English words. This shows the translator was at work,
    // so the unchanged "REC" is a choice and not a missing translation.
    QVERIFY(!rec->toolTip().startsWith(QStringLiteral("Record every channel")));
    QStringList letters;
    for (const QToolButton *b : c.strip(QStringLiteral("master"))->frame->findChildren<QToolButton *>())
        letters << b->text();
    QVERIFY2(letters.contains(QStringLiteral("M")), qPrintable(letters.join(u'|')));
}

void TestAudioConsole::rebuildKeepsFixedStripsRightAndSkipsSameKeys()
{
    AudioConsole c;
    c.setChannels(desk(), {});
    // Channels that scroll keep the order of the list given. The fixed strips have an order of
    // their own: the list has master, bus, headphones, and the console shows headphones, bus,
    // master.
    QCOMPARE(c.scrollingKeys(),
             (QStringList{QStringLiteral("microphone"), QStringLiteral("input:a"), QStringLiteral("input:b")}));
    QCOMPARE(c.fixedKeys(), (QStringList{QStringLiteral("headphones"), busId(1), QStringLiteral("master")}));
    QVERIFY(!c.strip(busId(0)));
    QCOMPARE(c.strip(QStringLiteral("master"))->frame->objectName(), QStringLiteral("masterStrip"));
    QVERIFY(c.strip(QStringLiteral("microphone"))->name->onAir());

    // The frame's address is kept to tell a strip left in place from one made again with the same
    // content.
    QFrame *before = c.strip(QStringLiteral("input:a"))->frame;
    auto again = desk();
    // The second list has the same keys but a new gain and new on-air flags. With unchanged keys
    // only the flags are taken over: the fader stays at -6 rather than 9, so a repeated list can't
    // undo the operator's level.
    again[4].gainDb = 9;
    again[4].onAir = true;
    again[1].onAir = false;
    QSignalSpy changed(&c, &AudioConsole::channelChanged);
    c.setChannels(again, {});
    QCOMPARE(c.strip(QStringLiteral("input:a"))->frame, before);
    QCOMPARE(c.strip(QStringLiteral("input:a"))->fader->value(), -6);
    QVERIFY(c.strip(QStringLiteral("input:a"))->name->onAir());
    QVERIFY(!c.strip(QStringLiteral("microphone"))->name->onAir());
    // Taking over the flags must not look like an operator's change to whoever listens.
    QCOMPARE(changed.count(), 0);
}

void TestAudioConsole::faderRoundsWithoutWritingOver_data()
{
    // Halves round away from zero (3.5 to 4, -3.5 to -4), and 20 stops at the fader's top of 12.
    // Only the bottom, -60, reads "off"; one step above it is a figure again.
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("fader");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << 3.5 << 4 << QStringLiteral("4");
    QTest::newRow("half down") << -3.5 << -4 << QStringLiteral("-4");
    QTest::newRow("controller") << -23.716 << -24 << QStringLiteral("-24");
    QTest::newRow("above range") << 20.0 << 12 << QStringLiteral("12");
    QTest::newRow("bottom") << -60.0 << -60 << QStringLiteral("off");
    QTest::newRow("above bottom") << -59.0 << -59 << QStringLiteral("-59");
}

void TestAudioConsole::faderRoundsWithoutWritingOver()
{
    QFETCH(double, gain);
    QFETCH(int, fader);
    QFETCH(QString, text);
    AudioConsole c;
    c.setChannels(desk(), {});
    const QString key = QStringLiteral("microphone");
    QSignalSpy changed(&c, &AudioConsole::channelChanged);
    // This is the way in for a gain set elsewhere, so it moves the fader without a signal. Were
    // the fader's move to report back, -23.716 would return as -24 and overwrite the exact gain.
    c.setChannel(key, gain, false);
    QCOMPARE(changed.count(), 0);
    const AudioConsole::Strip *s = c.strip(key);
    QCOMPARE(s->fader->value(), fader);
    QCOMPARE(s->gainLabel->text(), text);
    // The stored gain stays exact and unclamped: for 20.0 the fader shows 12 while channel() still
    // gives 20.0.
    QCOMPARE(c.channel(key).first, gain);

    // A mute sends the stored gain, not the fader's rounding of it.
    s->mute->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][1].toDouble(), gain);
    QCOMPARE(changed[0][2].toBool(), true);
    QCOMPARE(c.channel(key), qMakePair(gain, true));

    // The operator's own fader move sends whole dB.
    s->fader->setValue(fader == 0 ? 1 : 0);
    // The target differs from the fader's present value in each row, since setting a slider to the
    // value it already has emits nothing.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][1].toDouble(), double(fader == 0 ? 1 : 0));
}

void TestAudioConsole::routeButtonsSum()
{
    AudioConsole c;
    // Routes are a sum of bits: PGM is 1, A is 2 and B is 4, so 6 lights A and B. The value is set
    // before setChannels so that the strip is built with it. The microphone has no entry and
    // starts on PGM alone.
    c.routes.insert(QStringLiteral("input:a"), 6);
    c.setChannels(desk(), {});
    // Builds the object name the console gives its route buttons, "route:<key>:<letter>".
    auto route = [&](const QString &key, const char *letter) {
        return button(&c, QStringLiteral("route:%1:%2").arg(key, QLatin1String(letter)));
    };
    const QString mic = QStringLiteral("microphone");
    QVERIFY(route(mic, "PGM")->isChecked());
    QVERIFY(!route(mic, "A")->isChecked() && !route(mic, "B")->isChecked());
    QVERIFY(!route(QStringLiteral("input:a"), "PGM")->isChecked()
            && route(QStringLiteral("input:a"), "B")->isChecked());
    QSignalSpy spy(&c, &AudioConsole::routeChanged);
    route(mic, "A")->click();
    route(mic, "PGM")->click();
    route(mic, "A")->click();
    QCOMPARE(spy.count(), 3);
    // From 1, the click on A gives 1 + 2 = 3, PGM off leaves 2, and A off leaves 0. The signal
    // carries the whole sum, not the bit that changed, and 0 is a valid result: a channel routed
    // nowhere.
    QCOMPARE(spy[0][1].toInt(), 3);
    QCOMPARE(spy[1][1].toInt(), 2);
    QCOMPARE(spy[2][1].toInt(), 0);
    QCOMPARE(c.routes.value(mic), 0);

    // A route set elsewhere lights the buttons without emitting.
    c.showRoutes(mic, 5);
    QVERIFY(route(mic, "PGM")->isChecked() && !route(mic, "A")->isChecked() && route(mic, "B")->isChecked());
    QCOMPARE(c.routes.value(mic), 5);
    QCOMPARE(spy.count(), 3);
    route(mic, "A")->click();
    QCOMPARE(spy.count(), 4);
    // 5 + 2 = 7: the click builds on the routes shown from outside, not on the 0 the operator left
    // earlier.
    QCOMPARE(spy[3][1].toInt(), 7);
}

void TestAudioConsole::knobDragWheelAndHome()
{
    ConsoleKnob gate(QStringLiteral("GATE"), QString(), -80, -20, -80, Qt::red);
    QSignalSpy spy(&gate, &ConsoleKnob::valueChanged);
    // 70 px upwards covers 30 of the gate's 60 steps, from -80 to -50, so 140 px would cover the
    // full range. The next drag starts from -50; its 100 px would add about 43 and pass the top,
    // so the knob stops at -20.
    drag(&gate, 100, 30);
    QCOMPARE(gate.value(), -50);
    drag(&gate, 100, 0);
    QCOMPARE(gate.value(), -20);
    // A double click returns to the home value, the third number given to the knob, here the same
    // as its lowest.
    QTest::mouseDClick(&gate, Qt::LeftButton);
    QCOMPARE(gate.value(), -80);
    const int emitted = spy.count();
    QTest::mouseDClick(&gate, Qt::LeftButton); // already home
    // A double click at home changes nothing and so emits nothing, which spares listeners an empty
    // change.
    QCOMPARE(spy.count(), emitted);

    ConsoleKnob delay(QStringLiteral("DELAY"), QString(), 0, 1000, 0, Qt::white);
    // One wheel notch moves by the step, so 0 becomes 10.
    delay.setStep(10);
    wheel(&delay, QPoint(0, 120));
    QCOMPARE(delay.value(), 10);
    // A sideways turn counts as well, but with the sign reversed: positive x takes the value from
    // 10 back to 0.
    wheel(&delay, QPoint(120, 0));
    QCOMPARE(delay.value(), 0);
}

void TestAudioConsole::knobTexts_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // "off" stands at the value where a knob does nothing: the bottom for the gate (-80), the top
    // for the compressor (0). Duck is stored as a positive amount but reads as a reduction, 6 as
    // "-6", and pan turns its sign into a letter, -30 into "L30".
    QTest::newRow("gate off") << "gate" << -80 << "off";
    QTest::newRow("gate") << "gate" << -79 << "-79";
    QTest::newRow("comp off") << "comp" << 0 << "off";
    QTest::newRow("comp") << "comp" << -1 << "-1";
    QTest::newRow("delay 0") << "sync" << 0 << "0 ms";
    QTest::newRow("delay") << "sync" << 250 << "250 ms";
    QTest::newRow("duck") << "duck" << 6 << "-6";
    QTest::newRow("pan left") << "pan" << -30 << "L30";
    QTest::newRow("pan centre") << "pan" << 0 << "C";
    QTest::newRow("hi up") << "high" << 3 << "+3";
    QTest::newRow("hi down") << "high" << -3 << "-3";
    QTest::newRow("ratio") << "ratio" << 3 << "3:1";
    QTest::newRow("amount") << "amount" << 100 << "100";
}

void TestAudioConsole::knobTexts()
{
    QFETCH(QString, knob);
    QFETCH(int, value);
    QFETCH(QString, text);
    AudioConsole c;
    c.setChannels(desk(), {});
    // The value goes in through the console rather than the knob itself, so the test also covers
    // finding the knob by its key.
    c.setKnob(QStringLiteral("microphone"), knob, value);
    QCOMPARE(c.strip(QStringLiteral("microphone"))->knobs.value(knob)->valueText(), text);
}

void TestAudioConsole::knobSwitchesProcessingOn_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("on");
    // Gate and ratio belong to the processing and switch it on when turned. Trim and pan do not,
    // so moving them must leave it as it was, here off.
    QTest::newRow("gate") << "gate" << -50 << true;
    QTest::newRow("trim") << "trim" << 4 << false;
    QTest::newRow("pan") << "pan" << 10 << false;
    QTest::newRow("ratio") << "ratio" << 5 << true;
}

void TestAudioConsole::knobSwitchesProcessingOn()
{
    QFETCH(QString, knob);
    QFETCH(int, value);
    QFETCH(bool, on);
    AudioConsole c;
    c.setChannels(desk(), {});
    const QString key = QStringLiteral("microphone");
    QSignalSpy spy(&c, &AudioConsole::fxChanged);
    c.setKnob(key, knob, value);
    QCOMPARE(spy.count(), 1);
    const auto fx = spy[0][1].value<AudioFxSettings>();
    QCOMPARE(fx.on, on);
    // stripKnob gives a knob's description, whose field is a pointer to a member of
    // AudioFxSettings. The arrow binds before ".*", so this reads from fx the very setting the
    // knob stands for.
    QCOMPARE(fx.*stripKnob(knob)->field, value);
    QCOMPARE(c.strip(key)->processingOn->isChecked(), on);

    // HPF switches on whichever way it is toggled.
    c.strip(key)->processingOn->setChecked(false);
    // In the gate and ratio rows, unchecking the box is a change that may emit by itself; clearing
    // the spy leaves only what the HPF click sends.
    spy.clear();
    c.strip(key)->highPass->click();
    QVERIFY(spy.last()[1].value<AudioFxSettings>().on);
}

void TestAudioConsole::presetShownWhole_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *key : {"master", "microphone"})
            QTest::addRow("%s %s", code, key) << QString::fromLatin1(code) << QString::fromLatin1(key);
}

// The preset box of a strip shows the presets a console starts with, its own
// settings and no processing, whole in the strip's width in each language.
void TestAudioConsole::presetShownWhole()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    Translator translator;
    // English is the language of the source texts and needs no translator.
    if (code != QLatin1String("en")) {
        QVERIFY(translator.load(code, QStringLiteral("studio")));
        QCoreApplication::installTranslator(&translator);
    }
    AudioConsole c;
    c.setChannels(desk(), {});
    // The box gets its real width only once the console is shown and laid out.
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QComboBox *box = c.strip(key)->preset;
    QVERIFY(box && box->isVisible());
    // Looked up by the text in the language installed, so the translator must still be in place.
    // Above 0 rules out both a missing entry (-1) and row 0, which the loop tests separately.
    const int flat = box->findText(QCoreApplication::translate("AudioConsole", "Flat"));
    QVERIFY(flat > 0);
    for (const int row : {0, flat}) {
        // setCurrentIndex does not emit activated, so this changes the text shown without choosing
        // a preset.
        box->setCurrentIndex(row);
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.currentText = box->currentText();
        // The style is asked for the part of the box left for text, without the arrow and frame,
        // and 2 px of it are held back.
        const int room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
        const int need = QFontMetrics(box->font()).horizontalAdvance(box->currentText());
        QVERIFY2(need <= room, qPrintable(QStringLiteral("%1: %2 > %3").arg(box->currentText()).arg(need).arg(room)));
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestAudioConsole::presetChoiceKeepsChannelOwnAndMatches()
{
    AudioConsole c;
    AudioFxSettings own;
    // These seven settings belong to the channel, not to the sound of a preset, and each gets a
    // value other than its neighbours' or is switched on, so a lost one can be told.
    own.trim = 5;
    own.pan = -20;
    own.g1k = 4;
    own.syncDelay = 120;
    own.mono = 1;
    own.duck = 8;
    own.voice = 1;
    const QString key = QStringLiteral("microphone");
    c.setChannels(desk(), {{key, own}});
    QComboBox *box = c.strip(key)->preset;
    QSignalSpy spy(&c, &AudioConsole::fxChanged);

    // activated is what a user's pick emits; setCurrentIndex would not send it. The row for the
    // channel's own settings has nothing to apply, so no change may follow.
    emit box->activated(0); // Custom
    QCOMPARE(spy.count(), 0);

    // The iterators come from separate calls, so voicePresets() must return the same container
    // each time.
    const int voice = int(std::find_if(voicePresets().begin(), voicePresets().end(),
                                       [](const VoicePreset &p) { return p.name == QLatin1String("Voice"); })
                          - voicePresets().begin());
    // An entry's data is its index in voicePresets(), not its row in the box, so the row has to be
    // looked up.
    emit box->activated(box->findData(voice));
    QCOMPARE(spy.count(), 1);
    const auto fx = spy[0][1].value<AudioFxSettings>();
    QCOMPARE(fx.gate, voicePresets()[voice].settings.gate);
    QCOMPARE(fx.trim, 5);
    QCOMPARE(fx.pan, -20);
    QCOMPARE(fx.g1k, 4);
    QCOMPARE(fx.syncDelay, 120);
    QCOMPARE(fx.mono, 1);
    QCOMPARE(fx.duck, 8);
    QCOMPARE(fx.voice, 1);
    QCOMPARE(box->currentData().toInt(), voice);

    // One step away from the preset's gate is enough to fall back to the entry with data -1, and
    // turning back finds the preset again: the box follows the settings, not the last choice.
    c.setKnob(key, QStringLiteral("gate"), fx.gate + 1);
    QCOMPARE(box->currentData().toInt(), -1);
    c.setKnob(key, QStringLiteral("gate"), fx.gate);
    QCOMPARE(box->currentData().toInt(), voice);
    // The channel's own knobs are left out of the comparison with presets, so moving them must not
    // change the name shown.
    for (const char *own : {"trim", "pan", "sync", "duck"}) {
        c.setKnob(key, QLatin1String(own), 3);
        QCOMPARE(box->currentData().toInt(), voice);
    }
    c.strip(key)->mono->click();
    c.strip(key)->voice->click();
    QCOMPARE(box->currentData().toInt(), voice);
}

void TestAudioConsole::masterFormKeepsFieldsItHasNoControlFor()
{
    AudioConsole c;
    AudioFxSettings master;
    // Several of these settings, such as gate, denoise and pan, have no control on the master's
    // strip. They are given so that a change made there can be seen to carry them along.
    master.on = true;
    master.trim = 6;
    master.gate = -50;
    master.denoise = 30;
    master.deEss = 20;
    master.autoLevel = 100;
    master.duck = 6;
    master.pan = 15;
    master.mono = 1;
    master.voice = 1;
    c.setChannels(desk(), {{QStringLiteral("master"), master}});
    const AudioConsole::Strip *s = c.strip(QStringLiteral("master"));
    // The count together with the names below proves that the master has these knobs and no
    // others.
    QCOMPARE(QStringList(s->knobs.keys()).size(), 8);
    for (const char *k : {"sync", "high", "mid", "low", "comp", "ratio", "makeup", "amount"})
        QVERIFY2(s->knobs.contains(QLatin1String(k)), k);
    // Controls a strip lacks are null pointers, so code that walks the strips must test them
    // before use.
    QVERIFY(!s->mono && !s->voice && !s->cue);

    QSignalSpy spy(&c, &AudioConsole::fxChanged);
    c.setKnob(QStringLiteral("master"), QStringLiteral("comp"), -20);
    s->highPass->click();
    QCOMPARE(spy.count(), 2);
    // The whole structure is compared: the last signal must hold both edits and every setting
    // given at the start. A strip that built its settings from its visible controls alone would
    // reset the rest.
    AudioFxSettings expected = master;
    expected.comp = -20;
    expected.highPass = true;
    QCOMPARE(spy.last()[1].value<AudioFxSettings>(), expected);
}

void TestAudioConsole::equalizerButtonLightsWhenActive()
{
    AudioConsole c;
    c.setChannels(desk(), {});
    const QString key = QStringLiteral("microphone");
    AudioFxSettings fx;
    // A band raised while processing is off has no effect on the sound, so the button stays unlit;
    // the green needs both the band and the switch.
    fx.g4k = 3;
    c.setFx(key, fx);
    QVERIFY(!c.strip(key)->equalizer->styleSheet().contains(QStringLiteral("#14c85a")));
    fx.on = true;
    c.setFx(key, fx);
    QVERIFY(c.strip(key)->equalizer->styleSheet().contains(QStringLiteral("#14c85a")));
    QSignalSpy spy(&c, &AudioConsole::equalizerRequested);
    c.strip(key)->equalizer->click();
    QCOMPARE(spy.count(), 1);
    // The request carries the channel's displayed name as its second argument.
    QCOMPARE(spy[0][1].toString(), QStringLiteral("Microphone"));
}

void TestAudioConsole::busOutputAndMenu()
{
    AudioConsole c;
    c.setChannels(desk(), {});
    QToolButton *out = button(&c, QStringLiteral("busOutput:") + busId(1));
    QVERIFY(out);
    QCOMPARE(out->text(), QStringLiteral("OUT: off"));
    // The last argument tells whether the device plays. A device chosen but not playing reads as
    // an error in red, with its name in the tip; no device at all reads "off".
    c.showBusDevice(1, QStringLiteral("hdmi"), QStringLiteral("HDMI Out"), false);
    QCOMPARE(out->text(), QStringLiteral("OUT: error"));
    QVERIFY(out->toolTip().contains(QStringLiteral("HDMI Out")));
    QVERIFY(out->styleSheet().contains(QStringLiteral("#e8202e")));
    c.showBusDevice(1, QStringLiteral("hdmi"), QStringLiteral("HDMI Out"), true);
    QCOMPARE(out->text(), QStringLiteral("OUT"));
    QVERIFY(out->styleSheet().contains(QStringLiteral("#14c85a")));

    c.showBusDevice(1, QString(), QString(), false);
    // The menu is brought up to date on aboutToShow. Emitting it by hand does that without opening
    // a popup, which would wait for input.
    emit out->menu()->aboutToShow();
    const QList<QAction *> actions = out->menu()->actions();
    // Off, the system default and a separator come first; what follows them is left open, so the
    // test does not depend on the devices present.
    QVERIFY(actions.size() >= 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Off"));
    QVERIFY(actions[0]->isChecked());
    QCOMPARE(actions[1]->text(), QStringLiteral("System default"));
    QVERIFY(actions[2]->isSeparator());
    QSignalSpy spy(&c, &AudioConsole::busDeviceChosen);
    actions[0]->trigger();
    actions[1]->trigger();
    QCOMPARE(spy.count(), 2);
    // Off is sent as an empty device name and the system default as "default". The first argument
    // is the bus number.
    QCOMPARE(spy[0], (QVariantList{1, QString()}));
    QCOMPARE(spy[1], (QVariantList{1, QStringLiteral("default")}));

    // One device at a time: opened again, the menu ticks the one it plays on, and only it.
    c.showBusDevice(1, QStringLiteral("default"), QStringLiteral("Default"), true);
    emit out->menu()->aboutToShow();
    QStringList ticked;
    for (QAction *a : out->menu()->actions()) {
        if (a->isChecked())
            ticked << a->text();
        // The separator aside, each entry must belong to an exclusive group, which is what lets
        // one tick replace another.
        QVERIFY(a->isSeparator() || (a->actionGroup() && a->actionGroup()->isExclusive()));
    }
    QCOMPARE(ticked, QStringList{QStringLiteral("System default")});
}

void TestAudioConsole::multitrackBeforeFirstBuild()
{
    AudioConsole c;
    QSignalSpy spy(&c, &AudioConsole::multitrackToggled);
    // Called before any strip or button exists, so the console has to remember the state and apply
    // it when it builds.
    c.showMultitrack(true);
    c.setChannels(desk(), {});
    QToolButton *rec = button(&c, QStringLiteral("multitrack"));
    QVERIFY(rec && rec->isChecked());
    QCOMPARE(spy.count(), 0);
    rec->click();
    QCOMPARE(spy.count(), 1);
    // The button was built checked, so the first click switches recording off.
    QCOMPARE(spy[0][0].toBool(), false);
    QVERIFY(buttonText(c.strip(QStringLiteral("headphones"))->frame, QStringLiteral("M")));
}

void TestAudioConsole::openChannelScrollsItsStrip()
{
    AudioConsole c;
    QList<MixerChannel> list = desk();
    // Twenty more inputs make the strips far wider than the 900 px window, so the last one can't
    // be in view without scrolling.
    for (int i = 0; i < 20; ++i)
        list.append(ch(QStringLiteral("input:x%1").arg(i), QStringLiteral("X %1").arg(i)));
    c.setChannels(list, {});
    c.resize(900, 760);
    auto *scroll = c.findChild<QScrollArea *>();
    c.openChannel(QStringLiteral("master"));
    // openChannel shows the console by itself; the test never calls show(). The master's strip is
    // fixed outside the scrolling part, so opening it must leave the scroll bar at 0.
    QVERIFY(c.isVisible());
    // Gives a delayed scroll time to happen, so that the 0 below is not read too early.
    QTest::qWait(20);
    QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
    c.openChannel(QStringLiteral("input:x19"));
    // Retries for a while, since the scroll may wait for the layout.
    QTRY_VERIFY(scroll->horizontalScrollBar()->value() > 0);
    const QRect strip = c.strip(QStringLiteral("input:x19"))->frame->geometry();
    const int left = scroll->horizontalScrollBar()->value();
    // The strip's geometry and the scroll value use the same coordinates, so both edges must lie
    // within the viewport: a strip only partly in view fails.
    QVERIFY(strip.left() >= left && strip.right() <= left + scroll->viewport()->width());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestAudioConsole)
#include "tst_audioconsole.moc"
