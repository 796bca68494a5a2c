/*
 * Edits one strip's effect settings through cards of controls generated from the soundFxParameters
 * table. The editor works on its own copy, m_settings, together with the id of the chosen sound,
 * m_look. A user's change is written into that copy, and userChanged then renews the widgets where
 * asked, schedules the preview picture and hands both values to onChanged. refreshControls sets
 * m_updating while it writes to the widgets, so their signals are not mistaken for edits.
 */
#include "editor/ui/sound/soundsettingseditor.h"

#include "common/look.h"
#include "common/voicepresets.h"
#include "editor/audio/soundpresets.h"
#include "editor/audio/soundpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// The context must match the one given to QT_TRANSLATE_NOOP at the call, or the lookup finds no
// translation. Parameter titles and group names use the other context, in trControls.
QString trCard(const char *text)
{
    return QCoreApplication::translate("editor::SoundSettingsEditor", text);
}

QString trControls(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Gives "+3", "0" and "-3": only positive numbers need a sign added.
QString signedText(int v)
{
    return QStringLiteral("%1%2").arg(v > 0 ? QStringLiteral("+") : QString()).arg(v);
}

} // namespace

SoundSettingsEditor::SoundSettingsEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(6);
    auto *header = new QHBoxLayout;
    m_titleLabel = new QLabel;
    m_titleLabel->setFont(uiFont(16, 600, 0.6));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(245, 166, 35).name()));
    header->addWidget(m_titleLabel);
    header->addSpacing(10);
    m_onBox = new QCheckBox(trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "On")));
    m_onBox->setToolTip(
        trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor",
                                 "The effects of this strip on or off (input gain and pan always work)")));
    header->addWidget(m_onBox);
    m_soundBox = new QComboBox;
    m_soundBox->setMaxVisibleItems(24);
    m_soundBox->addItem(trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "Ready-made sounds...")), QString());
    QString group;
    bool first = true;
    for (const SoundPreset &p : soundPresetList()) {
        // A separator starts each run of equal groups, so the presets of a group need to stand
        // together in the list. The flag covers a first preset whose group is empty and would
        // equal the initial value.
        if (first || p.group != group) {
            m_soundBox->insertSeparator(m_soundBox->count());
            group = p.group;
            first = false;
        }
        m_soundBox->addItem(QStringLiteral("%1 \u00b7 %2").arg(p.group, p.title), p.id);
    }
    header->addWidget(m_soundBox, 1);
    auto *none = new QPushButton(trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "No effects")));
    header->addWidget(none);
    v->addLayout(header);

    m_testPicture = new QLabel;
    m_testPicture->setFixedHeight(84);
    m_testPicture->setMinimumWidth(200);
    // Ignoring the width hint keeps a wide pixmap from stopping the editor from shrinking again.
    m_testPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_testPicture->setToolTip(
        trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor",
                                 "A short spoken test through these effects: before in grey, after in brass")));
    v->addWidget(m_testPicture);
    m_pictureTimer = new QTimer(this);
    // Each start sets the 120 ms back to the beginning, so a slider drag renders the picture once
    // it pauses rather than at every step.
    m_pictureTimer->setSingleShot(true);
    m_pictureTimer->setInterval(120);
    connect(m_pictureTimer, &QTimer::timeout, this, [this] { drawPicture(); });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    m_grid = new QGridLayout(holder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    scroll->setWidget(holder);
    v->addWidget(scroll, 1);

    const QList<SoundFxParameter> &table = soundFxParameters();
    QVBoxLayout *section = nullptr;
    QHBoxLayout *bands = nullptr;
    for (int i = 0; i < table.size(); ++i) {
        const SoundFxParameter &p = table.at(i);
        const QString groupKey = QLatin1String(p.group);
        // A card begins wherever the group differs from the row before, so rows of one group must
        // be adjacent in the table. A group that came back later would get a second card with the
        // same heading.
        if (i == 0 || groupKey != QLatin1String(table.at(i - 1).group)) {
            auto *frame = new QFrame;
            frame->setObjectName(QStringLiteral("mixerCard"));
            frame->setStyleSheet(
                QStringLiteral("QFrame#mixerCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                    .arg(LookColors::deep.name(), LookColors::line.name()));
            section = new QVBoxLayout(frame);
            section->setContentsMargins(10, 8, 10, 10);
            section->setSpacing(3);
            m_cards.append(frame);
            auto *top = new QHBoxLayout;
            auto *heading = new QLabel(trControls(p.group).toUpper());
            heading->setFont(uiFont(11, 600, 1.2));
            top->addWidget(heading, 1);
            auto *reset = new QToolButton;
            reset->setText(trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "Reset")));
            reset->setToolTip(trCard(
                QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "Every setting of this section back to its start")));
            // Restores the rows by group name and leaves the on switch and the chosen sound as
            // they are.
            connect(reset, &QToolButton::clicked, this, [this, groupKey] {
                for (const SoundFxParameter &row : soundFxParameters())
                    if (groupKey == QLatin1String(row.group))
                        row.set(m_settings, row.defaultValue);
                userChanged(true);
            });
            top->addWidget(reset);
            section->addLayout(top);
            // Cleared for every new card; only the equalizer sets it again, and this decides below
            // whether a parameter becomes a vertical band or a line.
            bands = nullptr;
            if (groupKey == QLatin1String("Graphic equalizer")) {
                auto *curves = new QComboBox;
                curves->addItem(trCard(QT_TRANSLATE_NOOP("editor::SoundSettingsEditor", "Ready curves...")), QString());
                for (const EqPreset &e : eqPresets())
                    curves->addItem(trControls(e.name.toLatin1().constData()));
                // The activated signal comes only from a user's choice, so going back to entry 0
                // below does not call this again. Entry 0 is the prompt, hence the curve at index
                // - 1: the third entry, index 2, is eqPresets()[1].
                connect(curves, qOverload<int>(&QComboBox::activated), this, [this, curves](int index) {
                    if (index < 1)
                        return;
                    const EqPreset &e = eqPresets().at(index - 1);
                    // setGraphic takes a plain array, so the gains are copied into ten slots; a
                    // preset must not hold more than that.
                    int32_t gains[10];
                    std::copy(std::begin(e.gains), std::end(e.gains), gains);
                    m_settings.setGraphic(gains);
                    m_settings.on = true;
                    curves->setCurrentIndex(0);
                    userChanged(true);
                });
                section->addWidget(curves);
                bands = new QHBoxLayout;
                bands->setSpacing(2);
                section->addLayout(bands);
            }
        }
        Control c;
        // The row index ties the widget to its table entry: refreshControls reads through it and
        // setControl finds the key by it.
        c.row = i;
        const QString title = trControls(p.title);
        if (bands) {
            auto *column = new QVBoxLayout;
            column->setSpacing(2);
            c.valueLabel = new QLabel;
            c.valueLabel->setAlignment(Qt::AlignCenter);
            c.valueLabel->setFont(uiFont(9, 600));
            auto *slider = new QSlider(Qt::Vertical);
            slider->setRange(p.min, p.max);
            slider->setMinimumHeight(120);
            slider->setToolTip(QStringLiteral("%1 (%2..%3 dB)").arg(title).arg(p.min).arg(p.max));
            QString bandText = title;
            // Shortens the labels to fit narrow columns: "500 Hz" becomes "500" and "2 kHz"
            // becomes "2k". The leading space in the pattern keeps the first step from touching
            // "kHz".
            bandText.remove(QRegularExpression(QStringLiteral(" hz"), QRegularExpression::CaseInsensitiveOption));
            bandText.replace(QRegularExpression(QStringLiteral(" khz"), QRegularExpression::CaseInsensitiveOption),
                             QStringLiteral("k"));
            auto *band = new QLabel(bandText);
            band->setAlignment(Qt::AlignCenter);
            band->setFont(uiFont(9, 600));
            band->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
            column->addWidget(c.valueLabel);
            column->addWidget(slider, 1, Qt::AlignHCenter);
            column->addWidget(band);
            bands->addLayout(column);
            c.control = slider;
            connect(slider, &QSlider::valueChanged, this, [this, i](int value) {
                // refreshControls moves this slider too; without the guard, loading settings would
                // switch the effects on and report an edit.
                if (m_updating)
                    return;
                soundFxParameters().at(i).set(m_settings, value);
                // Touching a band turns the strip's effects on, so the change can be heard at
                // once.
                m_settings.on = true;
                userChanged(true);
            });
        } else {
            auto *line = new QHBoxLayout;
            auto *label = new QLabel(title);
            label->setMinimumWidth(120);
            line->addWidget(label);
            // The position in this list is the stored value, with Off as 0 and Flanger as 2, so
            // the order of the entries must not change.
            if (QLatin1String(p.key) == QLatin1String("mod")) {
                auto *box = new QComboBox;
                for (const char *kind : {QT_TRANSLATE_NOOP("editor::EffectControls", "Off"),
                                         QT_TRANSLATE_NOOP("editor::EffectControls", "Chorus"),
                                         QT_TRANSLATE_NOOP("editor::EffectControls", "Flanger"),
                                         QT_TRANSLATE_NOOP("editor::EffectControls", "Tremolo"),
                                         QT_TRANSLATE_NOOP("editor::EffectControls", "Ring (robot)")})
                    box->addItem(trControls(kind));
                connect(box, qOverload<int>(&QComboBox::activated), this, [this, i](int index) {
                    soundFxParameters().at(i).set(m_settings, index);
                    m_settings.on = true;
                    userChanged(true);
                });
                line->addWidget(box, 1);
                c.control = box;
            } else if (p.min == 0 && p.max == 1) {
                // A range of exactly 0 to 1 is treated as a switch and gets a check box instead of
                // a slider.
                auto *check = new QCheckBox;
                connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
                    if (m_updating)
                        return;
                    soundFxParameters().at(i).set(m_settings, on ? 1 : 0);
                    m_settings.on = true;
                    userChanged(false);
                });
                line->addWidget(check, 1);
                c.control = check;
            } else {
                auto *slider = new QSlider(Qt::Horizontal);
                slider->setRange(p.min, p.max);
                c.spin = new QSpinBox;
                c.spin->setRange(p.min, p.max);
                c.spin->setSuffix(QString::fromUtf8(p.unit));
                c.spin->setFixedWidth(92);
                c.spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                c.spin->setAlignment(Qt::AlignRight);
                // Shared by the slider and the spin box. Whichever one moves writes the setting,
                // and the refresh then copies the value to its partner under m_updating, so one
                // change is reported once.
                const auto changed = [this, i](int value) {
                    if (m_updating)
                        return;
                    soundFxParameters().at(i).set(m_settings, value);
                    m_settings.on = true;
                    userChanged(true);
                };
                connect(slider, &QSlider::valueChanged, this, changed);
                connect(c.spin, qOverload<int>(&QSpinBox::valueChanged), this, changed);
                line->addWidget(slider, 1);
                line->addWidget(c.spin);
                c.control = slider;
            }
            section->addLayout(line);
        }
        m_controls.append(c);
    }
    // Cards in one grid row share its height; the stretch keeps the controls of a shorter card at
    // the top.
    for (QFrame *frame : std::as_const(m_cards))
        static_cast<QVBoxLayout *>(frame->layout())->addStretch();

    connect(m_onBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_settings.on = on;
        userChanged(false);
    });
    // Looks the preset up by the id stored with the entry, because the separators shift the
    // indexes away from those of the preset list. A choice without a matching preset changes
    // nothing. Later edits by hand keep this id in m_look; it changes only with another preset,
    // "No effects" or setSettings.
    connect(m_soundBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const SoundPreset *p = findSoundPreset(m_soundBox->itemData(index).toString());
        if (!p)
            return;
        m_settings = p->fx;
        m_look = p->id;
        userChanged(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_settings = AudioFxSettings();
        m_look.clear();
        userChanged(true);
    });
    // The cards enter the grid only through relayoutCards, so it has to run after all of them are
    // built.
    relayoutCards();
    refreshControls();
}

QString SoundSettingsEditor::title() const
{
    return m_titleLabel->text();
}

// Loads a strip without calling onChanged, so the owner can call it in answer to an edit without
// starting a loop.
void SoundSettingsEditor::setSettings(const QString &title, const AudioFxSettings &settings, const QString &look)
{
    m_titleLabel->setText(title);
    m_settings = settings;
    m_look = look;
    refreshControls();
}

// Sets a parameter through its widget, so the widget's own handler stores and reports it just like
// a user's edit. A slider limits the value to its range, and a value that is already shown reports
// nothing yet still returns true. The result is false for an unknown key and for the "mod" list,
// which is neither a slider nor a check box.
bool SoundSettingsEditor::setControl(const QString &key, int value)
{
    for (const Control &c : std::as_const(m_controls)) {
        if (key != QLatin1String(soundFxParameters().at(c.row).key))
            continue;
        if (auto *slider = qobject_cast<QSlider *>(c.control)) {
            slider->setValue(value);
            return true;
        }
        if (auto *check = qobject_cast<QCheckBox *>(c.control)) {
            check->setChecked(value != 0);
            return true;
        }
        return false;
    }
    return false;
}

// The widgets are brought up to date before onChanged runs, so a callback that reads or reloads
// the editor finds it consistent.
void SoundSettingsEditor::userChanged(bool refresh)
{
    if (refresh)
        refreshControls();
    m_pictureTimer->start();
    if (onChanged)
        onChanged(m_settings, m_look);
}

// Copies m_settings into the widgets by way of each row's getter. Setting a widget fires its
// signal, so m_updating must stay true until the last one is written.
void SoundSettingsEditor::refreshControls()
{
    m_updating = true;
    m_onBox->setChecked(m_settings.on);
    for (const Control &c : std::as_const(m_controls)) {
        const int v = soundFxParameters().at(c.row).get(m_settings);
        if (auto *box = qobject_cast<QComboBox *>(c.control))
            box->setCurrentIndex(v);
        else if (auto *check = qobject_cast<QCheckBox *>(c.control))
            check->setChecked(v != 0);
        else if (auto *slider = qobject_cast<QSlider *>(c.control))
            slider->setValue(v);
        // A spin box with the focus is left alone, since writing to it could disturb a number that
        // is still being typed.
        if (c.spin && !c.spin->hasFocus())
            c.spin->setValue(v);
        if (c.valueLabel)
            c.valueLabel->setText(signedText(v));
    }
    m_updating = false;
    m_pictureTimer->start();
}

void SoundSettingsEditor::relayoutCards()
{
    // One column per 310 pixels, from 1 to 4: a width of 640 gives 2, and 1240 or more gives 4. An
    // unchanged count returns early, which spares the grid a rebuild at most resize steps.
    const int columns = std::clamp(width() / 310, 1, 4);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QFrame *frame : std::as_const(m_cards))
        m_grid->removeWidget(frame);
    // Fills the grid row by row: with 3 columns, card 5 goes to row 1, column 2.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    // A grid layout keeps its row count after widgets leave, so the stretch given by an earlier
    // layout has to be cleared or it would open a gap between the cards.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setRowStretch(r, 0);
    // The first row below the cards takes the spare height. Seven cards in 3 columns fill rows 0
    // to 2, and (7 + 2) / 3 gives row 3.
    m_grid->setRowStretch(int((m_cards.size() + columns - 1) / columns), 1);
}

void SoundSettingsEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutCards();
    // The picture is drawn to the label's width, so it needs drawing again even when the columns
    // stay the same.
    m_pictureTimer->start();
}

void SoundSettingsEditor::drawPicture()
{
    // Asks for at least 200 pixels in width, so a label that is still narrower gets a picture of
    // usable size.
    const QSize size(std::max(m_testPicture->width(), 200), m_testPicture->height());
    m_testPicture->setPixmap(QPixmap::fromImage(soundPreviewPicture(m_settings, size)));
}

} // namespace editor
