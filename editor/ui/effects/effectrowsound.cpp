/*
 * Builds the Audio effects group: a status line with switch, library and reset, then the pitch
 * controls, then one line for each entry of soundFxTable(). The table drives both directions: a
 * handler calls the entry's set on the clip's sound settings, and the refresh calls its get to
 * fill the widget. Most edits pass through editSoundClip, which turns them into panel.editSound or
 * a message if no sound clip is there. The refresh also fires change signals, so handlers on
 * signals that code can trigger check panel.isFilling() first.
 */
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/audio/soundpresets.h"
#include "editor/catalog/namedicons.h"
#include "editor/model/animationsound.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// For the titles and groups of the sound table, which have a translation context of their own; the
// panel's own words go through tr.
QString trSound(const char *text)
{
    return QCoreApplication::translate("editor::SoundFx", text);
}

// The widgets of one table line. Either chooser, check, or slider together with box is set, and
// the refresh goes by which pointers are not null.
struct SoundRow
{
    // Position in soundFxTable(), by which handlers and refresh find the entry again. The table
    // must therefore keep its order while the panel exists.
    int index = 0;
    QSlider *slider = nullptr;
    QCheckBox *check = nullptr;
    QComboBox *chooser = nullptr;
    QSpinBox *box = nullptr;
};

// A change to the sound clip, or the notice that there is none.
void editSoundClip(EffectControls &panel, const QString &what, const QString &key,
                   const std::function<void(Clip &)> &change)
{
    if (!panel.soundClip()) {
        emit panel.message(tr("Select a clip with sound first"));
        return;
    }
    // Returns true whatever change did. The callback holds change by reference, so it has to run
    // before editSound returns.
    panel.editSound(what, key, [&change](Clip &c) {
        change(c);
        return true;
    });
}

// The panel's sub-headings are in the look's secondary text colour.
void soundHeading(const QString &text, QBoxLayout *layout)
{
    subHeading(text, layout)->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted; padding-top: 5px;")));
}

// What the status line says of the clip's sound: a ready-made sound by its
// key, marked when the clip's settings have left it; any other sound is custom.
QString soundStatus(const Clip *clip)
{
    // Neutral settings win over a stored look, so a clip can read "No effects" although soundLook
    // still has a key.
    if (!clip || clip->fx->sound.isNeutral())
        return tr("No effects");
    const QString &look = clip->fx->soundLook;
    const SoundPreset *preset = look.isEmpty() ? nullptr : findSoundPreset(look);
    if (!preset)
        return tr("Custom");
    // The rows below change the settings but leave soundLook alone, which makes this comparison
    // possible: after a slider moves away from a look called X, the line reads "X (changed)", and
    // it reads "X" again once the settings are equal.
    return preset->fx == clip->fx->sound ? look : tr("%1 (changed)").arg(look);
}

QLabel *rowLabel(const QString &text)
{
    auto *l = new QLabel(text);
    // One width for all labels, so the controls beside them start in one column.
    l->setFixedWidth(118);
    return l;
}

// Fixed width, right-aligned and without arrows, so the numbers of all lines stand under each
// other. The slider next to it does the stepping.
QSpinBox *numberBox(int minimum, int maximum, const QString &suffix)
{
    auto *box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    box->setFixedWidth(84);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QSlider *rowSlider(int minimum, int maximum)
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setRange(minimum, maximum);
    // Tab goes through the number boxes and the chooser only.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

// Builds everything once; after that only the refresh touches the widgets. All edits go to the
// clip, and no control is connected directly to another.
void buildSoundRows(EffectControls &panel)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("soundPanel"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(8, 2, 0, 6);
    v->setSpacing(1);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *on = new QCheckBox(tr("On"));
    on->setObjectName(QStringLiteral("soundOn"));
    on->setFocusPolicy(Qt::NoFocus);
    on->setToolTip(tr("Turn the sound effects of this clip on or off"));
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    QToolButton *library = flatButton(QStringLiteral("library"), tr("Choose one of the ready-made sounds"));
    library->setObjectName(QStringLiteral("soundLibrary"));
    QToolButton *reset = flatButton(QStringLiteral("reset"), tr("Take every sound effect off this clip"));
    reset->setObjectName(QStringLiteral("soundReset"));
    library->setFocusPolicy(Qt::NoFocus);
    reset->setFocusPolicy(Qt::NoFocus);
    top->addWidget(on);
    top->addWidget(status, 1);
    top->addWidget(library);
    top->addWidget(reset);
    v->addLayout(top);

    soundHeading(tr("Pitch"), v);
    auto *pitchLine = new QHBoxLayout;
    auto *pitch = rowSlider(-1200, 1200);
    pitch->setObjectName(QStringLiteral("pitch"));
    // In cents: a small step is a tenth of a semitone and a page step a whole one, so twelve page
    // steps lead from 0 to an octave.
    pitch->setSingleStep(10);
    pitch->setPageStep(100);
    pitch->setToolTip(tr("100 cents are a semitone, 1200 an octave"));
    QSpinBox *pitchBox = numberBox(-1200, 1200, tr(" cents"));
    pitchBox->setObjectName(QStringLiteral("pitchBox"));
    pitchLine->addWidget(rowLabel(tr("Pitch shift")));
    pitchLine->addWidget(pitch, 1);
    pitchLine->addWidget(pitchBox);
    v->addLayout(pitchLine);
    auto *correctLine = new QHBoxLayout;
    auto *correct = rowSlider(0, 100);
    correct->setObjectName(QStringLiteral("pitchCorrect"));
    correct->setToolTip(tr("Pulls a singing voice to the nearest note: 0 off, 100 fully"));
    correctLine->addWidget(rowLabel(tr("Pitch correction")));
    correctLine->addWidget(correct, 1);
    v->addLayout(correctLine);
    auto *keep = new QCheckBox(tr("Keep the pitch when the speed changes"));
    keep->setObjectName(QStringLiteral("keepPitch"));
    keep->setFocusPolicy(Qt::NoFocus);
    v->addWidget(keep);

    QList<SoundRow> rows;
    const QList<SoundFxParameter> &table = soundFxTable();
    QString group;
    for (int i = 0; i < table.size(); ++i) {
        const SoundFxParameter &p = table.at(i);
        // A heading is added whenever the group differs from the line before, so entries of one
        // group must be neighbours in the table: the order A, B, A would show heading A twice. The
        // test for 0 gives the first line its heading whatever its group is called.
        if (i == 0 || group != QLatin1String(p.group)) {
            group = QLatin1String(p.group);
            soundHeading(trSound(p.group), v);
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(rowLabel(trSound(p.title)));
        SoundRow row;
        row.index = i;
        const QString key = QLatin1String(p.key);
        if (key == QLatin1String("mod")) {
            // The position in this list is the stored value, 0 for "Off" up to 4 for "Ring
            // (robot)". Reordering the items would change what existing clips mean. This entry is
            // caught by its key before the tests on its range.
            row.chooser = new QComboBox;
            for (const char *item : {QT_TRANSLATE_NOOP("editor::EffectControls", "Off"),
                                     QT_TRANSLATE_NOOP("editor::EffectControls", "Chorus"),
                                     QT_TRANSLATE_NOOP("editor::EffectControls", "Flanger"),
                                     QT_TRANSLATE_NOOP("editor::EffectControls", "Tremolo"),
                                     QT_TRANSLATE_NOOP("editor::EffectControls", "Ring (robot)")})
                row.chooser->addItem(tr(item));
            line->addWidget(row.chooser, 1);
            // activated comes only from the user, so no check for filling is needed here.
            QObject::connect(row.chooser, qOverload<int>(&QComboBox::activated), &panel, [&panel, i](int index) {
                editSoundClip(panel, tr("Audio effects"), QString(), [i, index](Clip &c) {
                    soundFxTable().at(i).set(c.fx->sound, index);
                    // Changing a parameter switches the clip's sound effects on, also if they had
                    // been turned off.
                    c.fx->sound.on = true;
                });
            });
        } else if (p.min == 0 && p.max == 1) {
            // An entry with the range 0 to 1 becomes a tick box, stored as 0 or 1.
            row.check = new QCheckBox;
            row.check->setFocusPolicy(Qt::NoFocus);
            line->addWidget(row.check, 1);
            QObject::connect(row.check, &QCheckBox::toggled, &panel, [&panel, i](bool checked) {
                if (panel.isFilling())
                    return;
                editSoundClip(panel, tr("Audio effects"), QString(), [i, checked](Clip &c) {
                    soundFxTable().at(i).set(c.fx->sound, checked ? 1 : 0);
                    c.fx->sound.on = true;
                });
            });
        } else {
            row.slider = rowSlider(p.min, p.max);
            row.box = numberBox(p.min, p.max, QString::fromUtf8(p.unit));
            line->addWidget(row.slider, 1);
            line->addWidget(row.box);
            // Serves slider and number box alike: whichever moves writes the clip, and the refresh
            // sets both from there. The key contains the parameter's key, so changes to two
            // parameters stay apart.
            const auto commit = [&panel, i, key](int value) {
                if (panel.isFilling())
                    return;
                editSoundClip(panel, trSound(soundFxTable().at(i).title), QStringLiteral("sound:%1").arg(key),
                              [i, value](Clip &c) {
                                  soundFxTable().at(i).set(c.fx->sound, value);
                                  c.fx->sound.on = true;
                              });
            };
            QObject::connect(row.slider, &QSlider::valueChanged, &panel, commit);
            QObject::connect(row.box, qOverload<int>(&QSpinBox::valueChanged), &panel, commit);
        }
        (row.slider ? row.slider : row.check ? static_cast<QWidget *>(row.check) : row.chooser)
            ->setObjectName(QStringLiteral("sound_") + key);
        rows.append(row);
        v->addLayout(line);
    }

    QObject::connect(on, &QCheckBox::toggled, &panel, [&panel](bool checked) {
        if (panel.isFilling())
            return;
        // Only the switch changes. The settings stay in the clip and are there again when it is
        // turned back on.
        editSoundClip(panel, tr("Audio effects"), QString(), [checked](Clip &c) { c.fx->sound.on = checked; });
    });
    QObject::connect(library, &QToolButton::clicked, &panel, [&panel] { panel.searchLibrary(QStringLiteral("group:7")); });
    QObject::connect(reset, &QToolButton::clicked, &panel, [&panel] {
        // Calls editSound directly, so without a sound clip the notice from editSoundClip does not
        // appear. Pitch, pitch correction and keepPitch lie outside the sound settings and are
        // left as they are.
        panel.editSound(tr("Audio effects"), QString(), [](Clip &c) {
            c.fx->sound = AudioFxSettings();
            // With the key left in place, the next change by hand would be shown as a changed
            // version of the old look and not as "Custom".
            c.fx->soundLook.clear();
            return true;
        });
    });
    // One check for filling for all pitch controls. Unlike the table rows, these do not switch the
    // sound effects on.
    const auto pitchEdit = [&panel](const QString &key, const std::function<void(Clip &)> &change) {
        if (panel.isFilling())
            return;
        editSoundClip(panel, tr("Pitch"), key, change);
    };
    // Copies pitchEdit instead of referring to it, because the handlers outlive this function and
    // its locals.
    const auto setPitch = [pitchEdit](int value) {
        pitchEdit(QStringLiteral("pitch"), [value](Clip &c) { c.fx->pitch = value; });
    };
    QObject::connect(pitch, &QSlider::valueChanged, &panel, setPitch);
    QObject::connect(pitchBox, qOverload<int>(&QSpinBox::valueChanged), &panel, setPitch);
    QObject::connect(correct, &QSlider::valueChanged, &panel, [pitchEdit](int value) {
        pitchEdit(QStringLiteral("pitchCorrect"), [value](Clip &c) { c.fx->pitchCorrect = value; });
    });
    QObject::connect(keep, &QCheckBox::toggled, &panel, [pitchEdit](bool checked) {
        pitchEdit(QString(), [checked](Clip &c) { c.fx->keepPitch = checked; });
    });

    panel.addRow(body);
    // Filled on every refresh, with or without a sound clip.
    panel.addSoundRefresh([&panel, on, status, pitch, pitchBox, correct, keep, rows] {
        const Clip *clip = panel.soundClip();
        // Without a clip the rows show default settings, so nothing of the previous clip remains
        // visible.
        const AudioFxSettings s = clip ? clip->fx->sound : AudioFxSettings();
        on->setChecked(s.on);
        status->setText(soundStatus(clip));
        pitch->setValue(clip ? clip->fx->pitch : 0);
        // A box being typed in is left alone, since setting its value could rewrite the text under
        // the cursor, for instance after the "-1" of "-120".
        if (!pitchBox->hasFocus())
            pitchBox->setValue(clip ? clip->fx->pitch : 0);
        correct->setValue(clip ? clip->fx->pitchCorrect : 0);
        keep->setChecked(clip && clip->fx->keepPitch);
        for (const SoundRow &r : rows) {
            // Each widget takes the same number in its own way: the chooser as an index, the tick
            // box as zero or not, slider and box as it is.
            const int value = soundFxTable().at(r.index).get(s);
            if (r.chooser)
                r.chooser->setCurrentIndex(value);
            if (r.check)
                r.check->setChecked(value != 0);
            if (r.slider)
                r.slider->setValue(value);
            if (r.box && !r.box->hasFocus())
                r.box->setValue(value);
        }
    });
}

} // namespace

EffectRowGroup soundFxRowGroup()
{
    // The build function is passed by name, as it needs nothing but the panel.
    return {31, QT_TRANSLATE_NOOP("editor::EffectControls", "Audio effects"), 0, true, buildSoundRows};
}

} // namespace editor
