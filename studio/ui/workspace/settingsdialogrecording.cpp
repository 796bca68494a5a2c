// The Recording page of the settings dialog: the Record key's files and the
// scene thumbnails' REC files.
#include "studio/ui/workspace/settingsdialog.h"
#include "common/unittexts.h"

#include "studio/ui/workspace/settingsdialog_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds two tabs with the same kinds of fields, one for the Record key and one for the REC
// buttons, each filled from its own values in m_settings. The fill functions give a combo box its
// entries as a label plus a data value, and combo() then selects the entry whose data equals the
// stored setting. The widgets are kept in m_rec. buildRecordingPage creates the tab widget and
// calls buildSceneRecordingTab itself, since that one needs the tab widget as parent. chooseFolder
// serves both folder fields.
struct Choice
{
    const char *data;
    const char *label;
};

void fillRecordFormats(QComboBox *box)
{
    // The first entry is also the fallback: selectComboData picks index 0 for a stored format that
    // is not listed, so moving MP4 from the top changes that. The labels are only marked for
    // translation here and translated in the loop, when the language is known.
    static constexpr Choice kFormats[] = {
        {"mp4", QT_TRANSLATE_NOOP("SettingsDialog", "MP4 (plays everywhere)")},
        {"mov", QT_TRANSLATE_NOOP("SettingsDialog", "MOV (editing programs)")},
        {"mkv", QT_TRANSLATE_NOOP("SettingsDialog", "MKV (safest if the computer stops)")},
        {"ts", QT_TRANSLATE_NOOP("SettingsDialog", "TS (broadcast transport stream)")},
        {"m2ts", QT_TRANSLATE_NOOP("SettingsDialog", "M2TS (Blu-ray and cameras)")},
        {"flv", QT_TRANSLATE_NOOP("SettingsDialog", "FLV (web)")},
        {"avi", QT_TRANSLATE_NOOP("SettingsDialog", "AVI (older programs)")},
    };
    for (const Choice &c : kFormats)
        box->addItem(SettingsDialog::tr(c.label), QString::fromLatin1(c.data));
}

// The data is the height in pixels, with 0 for following the broadcast. A stored 1080 selects Full
// HD; a height not in the table, say 900, falls back to the first entry.
void fillRecordHeights(QComboBox *box)
{
    box->addItem(SettingsDialog::tr("Same as the broadcast"), 0);
    for (const CanvasHeight &h : kCanvasHeights)
        box->addItem(QString::fromUtf8(h.text), h.height);
}

// The numbers, not the positions, are matched with the stored setting, so entries may be reordered
// but not renumbered without changing the meaning of saved settings. Shared by Preview, the
// separate scenes and the REC files.
void fillSceneSound(QComboBox *box)
{
    box->addItem(SettingsDialog::tr("Its own sound (only this scene)"), 0);
    box->addItem(SettingsDialog::tr("Its own sound and the microphones"), 1);
    box->addItem(SettingsDialog::tr("The on-air sound"), 2);
}

QSpinBox *qualityBox(QWidget *parent, int value)
{
    auto *box = new QSpinBox(parent);
    // The range must come before setValue: a new QSpinBox ends at 99 and would cut the value down
    // to that. Values outside the range are clamped, so 500 shows as 1000.
    box->setRange(1000, 200000);
    box->setSingleStep(1000);
    box->setSuffix(QLatin1Char(' ') + SettingsDialog::tr("kbps"));
    box->setValue(value);
    return box;
}

// Filling has to precede selecting, as selectComboData searches the entries present. The fill
// parameter is a plain function pointer, so a lambda passed to it cannot capture anything.
QComboBox *combo(QWidget *parent, const QString &name, void (*fill)(QComboBox *), const QVariant &value)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    fill(box);
    selectComboData(box, value);
    return box;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The fallback only decides where the file dialog opens when the field is empty, and may be null.
// It is read at the click, so a folder typed but not yet saved counts.
void SettingsDialog::chooseFolder(QLineEdit *field, QLineEdit *fallback)
{
    const QString start = field->text().isEmpty() && fallback ? fallback->text() : field->text();
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Recording folder"), start, QFileDialog::ShowDirsOnly);
    // Cancelling returns an empty string, which must not wipe the folder already entered.
    if (!chosen.isEmpty())
        field->setText(chosen);
}

// Returns nothing; the finished page is m_rec.tabs. The scenes are needed only to fill the tick
// list.
void SettingsDialog::buildRecordingPage(const QList<Scene> &scenes)
{
    m_rec.tabs = new QTabWidget(this);
    m_rec.tabs->setObjectName(QStringLiteral("recordTabs"));
    auto *tab = new QWidget(m_rec.tabs);
    auto *layout = new QVBoxLayout(tab);
    auto *form = new QFormLayout;
    m_rec.folder = new QLineEdit(m_settings.recordFolder, tab);
    m_rec.folder->setObjectName(QStringLiteral("recordFolder"));
    auto *choose = new QPushButton(tr("Choose..."), tab);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(m_rec.folder, nullptr); });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_rec.folder, 1);
    folderRow->addWidget(choose);
    form->addRow(tr("Folder"), folderRow);
    m_rec.format = combo(tab, QStringLiteral("recordFormat"), fillRecordFormats, m_settings.recordFormat);
    form->addRow(tr("Format"), m_rec.format);
    m_rec.height = combo(tab, QStringLiteral("recordHeight"), fillRecordHeights, m_settings.recordHeight);
    form->addRow(tr("Resolution"), m_rec.height);
    m_rec.kbps = qualityBox(tab, m_settings.recordKbps);
    m_rec.kbps->setObjectName(QStringLiteral("recordKbps"));
    form->addRow(tr("Quality per file"), m_rec.kbps);
    layout->addLayout(form);

    m_rec.program = new QCheckBox(tr("Program (what is on air)"), tab);
    m_rec.program->setChecked(m_settings.recordProgram);
    layout->addWidget(m_rec.program);
    m_rec.preview = new QCheckBox(tr("Preview (follows whatever is selected in Preview)"), tab);
    m_rec.preview->setChecked(m_settings.recordPreview);
    layout->addWidget(m_rec.preview);
    layout->addWidget(new QLabel(tr("Scenes to record separately:"), tab));
    m_rec.scenes = new QListWidget(tab);
    m_rec.scenes->setObjectName(QStringLiteral("recordScenes"));
    for (const Scene &scene : scenes) {
        auto *item = new QListWidgetItem(scene.name, m_rec.scenes);
        // The id, not the name, identifies the scene in recordScenes, so a renamed scene keeps its
        // tick and two scenes of the same name stay apart.
        item->setData(Qt::UserRole, scene.id);
        // Leaving out ItemIsSelectable makes the rows plain tick boxes without a selection
        // highlight.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_settings.recordScenes.contains(scene.id) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_rec.scenes, 1);
    layout->addWidget(wrapped(tr("Each ticked item becomes its own file when you press Record. Program has the "
                                 "on-air sound; Preview and each separate scene the sound chosen below."),
                              tab));

    auto *sound = new QGroupBox(tr("Sound of the recordings"), tab);
    auto *soundForm = new QFormLayout(sound);
    m_rec.previewSound =
        combo(sound, QStringLiteral("recordPreviewSound"), fillSceneSound, m_settings.recordPreviewSound);
    soundForm->addRow(tr("Preview"), m_rec.previewSound);
    m_rec.sceneSound = combo(sound, QStringLiteral("recordSceneSound"), fillSceneSound, m_settings.recordSceneSound);
    soundForm->addRow(tr("Each separate scene"), m_rec.sceneSound);
    // A lambda suffices here because no other box uses this list. The data is the bitrate in kbps,
    // with 0 for the broadcast's own; a stored 160 is not offered and selects that first entry.
    m_rec.audioKbps = combo(
        sound, QStringLiteral("recordAudioKbps"),
        [](QComboBox *box) {
            box->addItem(SettingsDialog::tr("Same as the broadcast"), 0);
            for (int kbps : {128, 192, 256, 320})
                box->addItem(bitrateText(kbps), kbps);
        },
        m_settings.recordAudioKbps);
    soundForm->addRow(tr("Sound quality"), m_rec.audioKbps);
    m_rec.multitrack =
        new QCheckBox(tr("Also every mixer channel as a WAV file of its own, beside the recording"), sound);
    m_rec.multitrack->setChecked(m_settings.recordMultitrack);
    // Added without a label, so the long text spans both columns of the form.
    soundForm->addRow(m_rec.multitrack);
    QLabel *explain = wrapped(
        tr("Its own sound: the sound of the scene's sources (videos, cameras, streams) at their fader levels, "
           "whether the scene is on air or not; with the microphones, every microphone and sound input of the mixer "
           "too. Preview's sound follows the scene in Preview while it records. Microphones, levels and effects are "
           "set in the mixer."),
        sound);
    explain->setStyleSheet(QStringLiteral("color: #929298;"));
    soundForm->addRow(explain);
    layout->addWidget(sound);

    // Its settings scroll where a small screen has no room for them all.
    auto *scroll = new QScrollArea(m_rec.tabs);
    scroll->setObjectName(QStringLiteral("recordKeyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the tab follow the width of the scroll area, so the wrapped texts reflow; with the
    // horizontal bar off, only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the tab. Its layout is already in place, as QScrollArea
    // requires before setWidget.
    scroll->setWidget(tab);
    m_rec.tabs->addTab(scroll, tr("Record key"));
    m_rec.tabs->addTab(buildSceneRecordingTab(), tr("REC of the screens above"));
}

// Mirrors the upper form of the Record key tab, but reads the sceneRec settings, so the two kinds
// of recording can differ in folder, format, resolution, quality and sound.
QWidget *SettingsDialog::buildSceneRecordingTab()
{
    auto *tab = new QWidget(m_rec.tabs);
    auto *layout = new QVBoxLayout(tab);
    auto *form = new QFormLayout;
    m_rec.sceneFolder = new QLineEdit(m_settings.sceneRecFolder, tab);
    m_rec.sceneFolder->setObjectName(QStringLiteral("sceneRecFolder"));
    // An empty field stands for Record's folder; the text only says so and is not a value, so
    // text() stays empty.
    m_rec.sceneFolder->setPlaceholderText(tr("The folder of Record"));
    auto *choose = new QPushButton(tr("Choose..."), tab);
    choose->setAutoDefault(false);
    // Passing Record's field as fallback opens the file dialog in that folder while this field is
    // empty. Once a folder is chosen, the field has a path of its own and no longer follows
    // Record's.
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(m_rec.sceneFolder, m_rec.folder); });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_rec.sceneFolder, 1);
    folderRow->addWidget(choose);
    form->addRow(tr("Folder"), folderRow);
    m_rec.sceneFormat = combo(tab, QStringLiteral("sceneRecFormat"), fillRecordFormats, m_settings.sceneRecFormat);
    form->addRow(tr("Format"), m_rec.sceneFormat);
    m_rec.sceneHeight = combo(tab, QStringLiteral("sceneRecHeight"), fillRecordHeights, m_settings.sceneRecHeight);
    form->addRow(tr("Resolution"), m_rec.sceneHeight);
    m_rec.sceneKbps = qualityBox(tab, m_settings.sceneRecKbps);
    m_rec.sceneKbps->setObjectName(QStringLiteral("sceneRecKbps"));
    form->addRow(tr("Quality per file"), m_rec.sceneKbps);
    m_rec.sceneRecSound = combo(tab, QStringLiteral("sceneRecSound"), fillSceneSound, m_settings.sceneRecSound);
    form->addRow(tr("Sound"), m_rec.sceneRecSound);
    layout->addLayout(form);
    layout->addWidget(wrapped(
        tr("REC on a small screen above records that scene alone, into a file of its own, while it is pressed. With "
           "its own sound, each file has only the sound of that scene's sources (its videos, cameras, streams), at "
           "the level of their faders, whether the scene is on air or not: every REC apart from the others and from "
           "the broadcast."),
        tab));
    // Takes up the spare height, so the form and the explanation stay together at the top.
    layout->addStretch(1);
    return tab;
}
