/*
 * Shows a copy of the broadcast settings on six pages and reads the widgets back into a new record
 * on request. The constructor builds each page from the copy, and the page list drives the stack
 * by row number, so both must keep the same order. Nothing is written to the caller's record: Save
 * closes the dialog as accepted, and the caller then takes collect(). On the video page the
 * profile box and the three value fields keep each other in step through applyProfile() and
 * matchProfile().
 */
#include "studio/ui/workspace/settingsdialog.h"
#include "common/unittexts.h"

#include "common/namelist.h"
#include "common/windowplacement.h"
#include "studio/model/studiocommands.h"
#include "studio/ui/workspace/settingsdialog_p.h"

#include <QAudioDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr QSize kMinimumSize{1080, 520};
constexpr int kPageListWidth = 130;
// Used both in the style sheet and in the width of the list; with two separate numbers the longest
// row could be cut off.
constexpr int kPageRowPadding = 8;
// What the style draws beside a row's text: its focus frame and a little air.
constexpr int kPageRowSlack = 8;
constexpr int kHardwareButtonHeight = 38;

// The stored height when listed, else the nearest listed one (the lower of
// two equally near), so an odd stored height never becomes a 6K canvas.
int nearestCanvasHeight(int stored)
{
    // Where 720 and 1080 are the closest listed heights, a stored 900 lies 180 from both and
    // becomes 720.
    int best = kCanvasHeights[0].height;
    for (const CanvasHeight &h : kCanvasHeights) {
        const int d = std::abs(h.height - stored);
        const int bestD = std::abs(best - stored);
        // The second half settles a tie by value, so the result does not depend on the order of
        // the table.
        if (d < bestD || (d == bestD && h.height < best))
            best = h.height;
    }
    return best;
}

// Audio devices as (description, identifier) entries after the fixed ones.
void addDevices(QComboBox *box, const QList<QAudioDevice> &devices)
{
    // The identifier travels as item data, so what is stored does not depend on the name shown.
    for (const QAudioDevice &d : devices)
        box->addItem(d.description(), QString::fromUtf8(d.id()));
    keepNamesShort(box);
}

} // namespace

// Entry i stands at index i + 1 of the profile box, after "Custom". The labels are only marked for
// translation here and pass through tr() when the box is filled, because the list is built once.
// Callers may keep references into it, since it lives until the program ends.
const QList<VideoProfile> &videoProfiles()
{
    static const QList<VideoProfile> profiles{
        {QT_TRANSLATE_NOOP("SettingsDialog", "Low bandwidth (720p 30)"), 720, 30, 2500},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Balanced (1080p 30)"), 1080, 30, 6000},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Sports (1080p 60)"), 1080, 60, 9000},
        {QT_TRANSLATE_NOOP("SettingsDialog", "4K (2160p 30)"), 2160, 30, 20000},
    };
    return profiles;
}

// The record is copied, so edits stay inside the dialog until collect() is asked for them. The
// scenes are needed only while the recording page is built.
SettingsDialog::SettingsDialog(const BroadcastSettings &current, const QList<Scene> &scenes, bool liveOrRecording,
                               QWidget *parent)
    : QDialog(parent),
      m_settings(current)
{
    setWindowTitle(tr("Settings"));
    setMinimumSize(kMinimumSize);

    m_pages = new QListWidget(this);
    m_pages->setStyleSheet(QStringLiteral("QListWidget::item { padding: %1px; font-weight: bold; }")
                               .arg(kPageRowPadding));
    // The style sheet makes the rows bold without this font saying so; measuring with the plain
    // font would give too small a width.
    QFont bold = m_pages->font();
    bold.setBold(true);
    int widest = 0;
    for (const QString &row :
         {tr("Recording"), tr("Video"), tr("Audio"), tr("Shortcuts"), tr("Interface"), tr("Hardware")}) {
        m_pages->addItem(row);
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(row));
    }
    // As wide as its longest row in the language shown, with the row's padding and the list's frame.
    m_pages->setFixedWidth(
        std::max(kPageListWidth, widest + 2 * kPageRowPadding + 2 * m_pages->frameWidth() + kPageRowSlack));

    m_stack = new QStackedWidget(this);
    // Fills m_rec instead of returning a page; its tabs must exist before the next line adds them.
    // The calls below follow the order of the rows above, and the Recording and Video indices used
    // further down rely on it too.
    buildRecordingPage(scenes);
    m_stack->addWidget(m_rec.tabs);
    m_stack->addWidget(buildVideoPage());
    m_stack->addWidget(buildAudioPage());
    m_stack->addWidget(buildShortcutsPage());
    m_stack->addWidget(buildInterfacePage());
    m_stack->addWidget(buildHardwarePage());
    // Connected after the stack is filled and before the first row is chosen, so that choice
    // already reaches the stack.
    connect(m_pages, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_pages->setCurrentRow(0);

    auto *layout = new QVBoxLayout(this);
    if (liveOrRecording) {
        auto *note =
            new QLabel(tr("You are live or recording. Only the audio settings can be changed until you stop."), this);
        note->setObjectName(QStringLiteral("lockNote"));
        layout->addWidget(note);
        // Disabling the page disables every field on it. The fields keep their values, so
        // collect() still reads them as they were filled.
        m_stack->widget(Recording)->setEnabled(false);
        m_stack->widget(Video)->setEnabled(false);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(m_pages);
    row->addWidget(m_stack, 1);
    layout->addLayout(row, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::checkKeysAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it measures the finished pages and layout.
    openTallEnough();
}

void SettingsDialog::openTallEnough()
{
    // A scroll area asks for less height than its page needs: the dialog
    // opens with that room added, so that no page scrolls where the screen
    // has the room, and is fitted to the screen where it has not.
    int extra = 0;
    // Searches the pages that are not showing as well, so the size suits whichever page is opened
    // later. The largest shortage counts, not the sum, as one page shows at a time: contents of
    // 700 in an area that asks for 400 with a frame of 1 add 302.
    for (const QScrollArea *scroll : findChildren<QScrollArea *>())
        if (scroll->widget() && scroll->widgetResizable())
            extra = std::max(extra, scroll->widget()->sizeHint().height() - scroll->sizeHint().height()
                                        + 2 * scroll->frameWidth());
    resize(sizeHint().width(), sizeHint().height() + extra);
    // Placed by the parent's window when there is one, otherwise by the dialog's own geometry.
    fitWindowToScreens(this, parentWidget() ? parentWidget()->window()->frameGeometry() : geometry());
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::setPage(int row)
{
    m_pages->setCurrentRow(row);
}

int SettingsDialog::page() const
{
    return m_pages->currentRow();
}

QWidget *SettingsDialog::buildVideoPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_profile = new QComboBox(page);
    m_profile->setObjectName(QStringLiteral("videoProfile"));
    // Index 0 is the entry for values that fit no profile; applyProfile() and matchProfile() both
    // count on it.
    m_profile->addItem(tr("Custom"));
    for (const VideoProfile &p : videoProfiles())
        m_profile->addItem(tr(p.label));
    form->addRow(tr("Profile"), m_profile);

    m_resolution = new QComboBox(page);
    m_resolution->setObjectName(QStringLiteral("videoResolution"));
    for (const CanvasHeight &h : kCanvasHeights)
        m_resolution->addItem(QString::fromUtf8(h.text), h.height);
    // An unlisted stored height is replaced here already, so collect() returns the listed one even
    // if the operator touches nothing.
    selectComboData(m_resolution, nearestCanvasHeight(m_settings.height));
    form->addRow(tr("Resolution"), m_resolution);

    m_fps = new QComboBox(page);
    m_fps->setObjectName(QStringLiteral("videoFps"));
    m_fps->addItem(tr("30 fps"), 30);
    m_fps->addItem(tr("60 fps"), 60);
    selectComboData(m_fps, m_settings.fps);
    form->addRow(tr("Frame rate"), m_fps);

    m_kbps = new QSpinBox(page);
    m_kbps->setObjectName(QStringLiteral("videoKbps"));
    // The box clamps what it is given: a stored 300 shows as 500 and is collected as 500.
    m_kbps->setRange(500, 200000);
    m_kbps->setSingleStep(500);
    m_kbps->setSuffix(QLatin1Char(' ') + tr("kbps"));
    m_kbps->setValue(m_settings.kbps);
    form->addRow(tr("Video bitrate"), m_kbps);

    m_adaptive = new QCheckBox(tr("Lower the bitrate automatically when the connection is slow"), page);
    m_adaptive->setChecked(m_settings.adaptive);
    form->addRow(m_adaptive);

    // activated() comes only from the operator's choice. matchProfile() sets the index from code,
    // and with currentIndexChanged() that would run applyProfile() in turn.
    connect(m_profile, &QComboBox::activated, this, &SettingsDialog::applyProfile);
    connect(m_resolution, &QComboBox::currentIndexChanged, this, &SettingsDialog::matchProfile);
    connect(m_fps, &QComboBox::currentIndexChanged, this, &SettingsDialog::matchProfile);
    connect(m_kbps, &QSpinBox::valueChanged, this, &SettingsDialog::matchProfile);
    // The fields were filled before the connections were made, so the profile has to be matched
    // once by hand.
    matchProfile();
    return page;
}

void SettingsDialog::applyProfile(int index)
{
    // Choosing "Custom" changes no value, and the box stays there until one of the three fields
    // changes. Index 2 takes entry 1: 1080 lines, 30 fps, 6000 kbps.
    if (index <= 0 || index > videoProfiles().size())
        return;
    const VideoProfile &p = videoProfiles()[index - 1];
    // Each field set here can run matchProfile() while the others still hold old values, which may
    // turn the box to "Custom" for a moment. The profile was picked before that, so the remaining
    // steps do not depend on the box.
    selectComboData(m_resolution, p.height);
    selectComboData(m_fps, p.fps);
    m_kbps->setValue(p.kbps);
    matchProfile();
}

void SettingsDialog::matchProfile()
{
    const int height = m_resolution->currentData().toInt();
    const int fps = m_fps->currentData().toInt();
    const int kbps = m_kbps->value();
    // All three values must agree exactly: 1080, 60 and 9000 match entry 2 and select index 3,
    // while 9500 kbps leaves 0, "Custom".
    int match = 0;
    for (int i = 0; i < videoProfiles().size(); ++i) {
        const VideoProfile &p = videoProfiles()[i];
        if (p.height == height && p.fps == fps && p.kbps == kbps) {
            match = i + 1;
            break;
        }
    }
    m_profile->setCurrentIndex(match);
}

QWidget *SettingsDialog::buildAudioPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_audioKbps = new QComboBox(page);
    m_audioKbps->setObjectName(QStringLiteral("audioKbps"));
    for (int kbps : {128, 160, 192, 256, 320})
        m_audioKbps->addItem(bitrateText(kbps), kbps);
    selectComboData(m_audioKbps, m_settings.audioKbps);
    form->addRow(tr("Audio bitrate"), m_audioKbps);

    // Separate from the device choice, so switching the microphone off keeps the chosen device in
    // the record.
    m_mic = new QCheckBox(tr("Use a microphone"), page);
    m_mic->setChecked(m_settings.micOn);
    form->addRow(m_mic);

    m_micDevice = new QComboBox(page);
    m_micDevice->setObjectName(QStringLiteral("micDevice"));
    m_micDevice->addItem(tr("System default"), QString());
    addDevices(m_micDevice, QMediaDevices::audioInputs());
    selectComboData(m_micDevice, m_settings.micDevice);
    form->addRow(tr("Microphone"), m_micDevice);

    m_headphones = new QComboBox(page);
    m_headphones->setObjectName(QStringLiteral("headphones"));
    // The entry without an identifier means off here, while in the microphone box it means the
    // system default. That is why the headphones' system default carries a word of its own.
    m_headphones->addItem(tr("Off"), QString());
    m_headphones->addItem(tr("System default"), QStringLiteral("default"));
    addDevices(m_headphones, QMediaDevices::audioOutputs());
    selectComboData(m_headphones, m_settings.headphones);
    form->addRow(tr("Headphones"), m_headphones);
    return page;
}

QWidget *SettingsDialog::buildInterfacePage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_language = new QComboBox(page);
    m_language->setObjectName(QStringLiteral("language"));
    // Each language's own name, whatever the interface language.
    m_language->addItem(QStringLiteral("English"), QString());
    m_language->addItem(QStringLiteral("\u0540\u0561\u0575\u0565\u0580\u0565\u0576"), QStringLiteral("hy"));
    m_language->addItem(QStringLiteral("\u0420\u0443\u0441\u0441\u043a\u0438\u0439"), QStringLiteral("ru"));
    selectComboData(m_language, m_settings.language);
    form->addRow(tr("Language"), m_language);

    m_look = new QComboBox(page);
    m_look->setObjectName(QStringLiteral("look"));
    m_look->addItem(tr("Night desk (dark)"), QString());
    m_look->addItem(tr("Daylight desk (light)"), QStringLiteral("daylight"));
    selectComboData(m_look, m_settings.theme);
    form->addRow(tr("Look"), m_look);

    m_touch = new QCheckBox(tr("Touch screen: larger keys and scrolling with a finger"), page);
    m_touch->setChecked(m_settings.touch);
    form->addRow(m_touch);

    auto *note = new QLabel(tr("The language, the look and the touch mode change the next time the program starts. On "
                               "screens with high pixel density the program scales itself to the size Windows uses."),
                            page);
    note->setWordWrap(true);
    // Takes the muted colour from the current palette instead of a fixed one, so the note suits
    // the dark and the light look alike.
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    note->setPalette(palette);
    form->addRow(note);
    return page;
}

QWidget *SettingsDialog::buildHardwarePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *intro = new QLabel(tr("Capture and output cards, video switchers, control panels, PTZ cameras, sound cards "
                                "and prompters. The studio finds what is plugged into this computer by itself and "
                                "shows what it does with each."),
                             page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The number is a page of the control window, not of this dialog. It travels through
    // openControl() to showPage(), so reordering the pages there means changing these numbers.
    const QList<QPair<QString, int>> buttons{
        {tr("Hardware the studio works with"), 6},
        {tr("Switchers and panels (ATEM, TSL, RossTalk, SKAARHOJ, Stream Deck, Companion)"), 5},
        {tr("MIDI and buttons: teach a button to an action"), 0},
        {tr("PTZ cameras"), 1},
        {tr("Tally"), 2},
        {tr("Audio inputs"), 3},
    };
    for (const auto &[text, controlPage] : buttons) {
        auto *button = new QPushButton(text, page);
        button->setMinimumHeight(kHardwareButtonHeight);
        button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 14px;"));
        // Buttons in a dialog are auto-default unless told otherwise; without this, Enter could
        // press one of them and discard the edits.
        button->setAutoDefault(false);
        // Closing first, as Cancel does: no edit made here survives.
        connect(button, &QPushButton::clicked, this, [this, controlPage = controlPage] {
            reject();
            // The signal goes out while the caller is still inside exec(), so the dialog object is
            // alive. Where nobody is connected, the button only closes the dialog.
            emit openControl(controlPage);
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return page;
}

BroadcastSettings SettingsDialog::collect() const
{
    // Starts from the copy, so that what has no field here, such as the destinations, comes back
    // unchanged.
    BroadcastSettings s = m_settings;
    // The choices are read from item data, not from the visible text, which can be translated or
    // shortened.
    s.height = m_resolution->currentData().toInt();
    s.fps = m_fps->currentData().toInt();
    s.kbps = m_kbps->value();
    s.adaptive = m_adaptive->isChecked();
    s.audioKbps = m_audioKbps->currentData().toInt();
    s.micOn = m_mic->isChecked();
    s.micDevice = m_micDevice->currentData().toString();
    s.headphones = m_headphones->currentData().toString();
    s.language = m_language->currentData().toString();
    s.theme = m_look->currentData().toString();
    s.touch = m_touch->isChecked();

    s.recordFolder = m_rec.folder->text().trimmed();
    s.recordFormat = m_rec.format->currentData().toString();
    s.recordHeight = m_rec.height->currentData().toInt();
    s.recordKbps = m_rec.kbps->value();
    s.recordProgram = m_rec.program->isChecked();
    s.recordPreview = m_rec.preview->isChecked();
    // Emptied first, because the copy still holds the earlier choice and scenes whose tick was
    // removed would stay in it.
    s.recordScenes.clear();
    for (int i = 0; i < m_rec.scenes->count(); ++i)
        if (m_rec.scenes->item(i)->checkState() == Qt::Checked)
            s.recordScenes.insert(m_rec.scenes->item(i)->data(Qt::UserRole).toLongLong());
    s.recordPreviewSound = m_rec.previewSound->currentData().toInt();
    s.recordSceneSound = m_rec.sceneSound->currentData().toInt();
    s.recordAudioKbps = m_rec.audioKbps->currentData().toInt();
    s.recordMultitrack = m_rec.multitrack->isChecked();
    s.sceneRecFolder = m_rec.sceneFolder->text().trimmed();
    s.sceneRecFormat = m_rec.sceneFormat->currentData().toString();
    s.sceneRecHeight = m_rec.sceneHeight->currentData().toInt();
    s.sceneRecKbps = m_rec.sceneKbps->value();
    s.sceneRecSound = m_rec.sceneRecSound->currentData().toInt();

    // Built anew with only the keys that differ from their defaults, so a key set back to its
    // default leaves no entry. If the default is "F5", "F6" is stored and "F5" is not; a cleared
    // box is stored as an empty text, which is different from having no entry.
    s.shortcuts.clear();
    for (const StudioCommand &c : studioCommands()) {
        const QString id = QLatin1String(c.id);
        const QKeySequenceEdit *box = m_keyBoxes.value(id);
        if (!box)
            continue;
        // The portable form does not follow the interface language, so it can be compared with the
        // default key and read back under another language.
        const QString text = box->keySequence().toString(QKeySequence::PortableText);
        if (text != QLatin1String(c.defaultKey))
            s.shortcuts.insert(id, text);
    }
    return s;
}
