/*
 * Builds the captions dialog with its four tabs and ties the controls to the CaptionHub, which
 * holds the tracks, lines and settings. Edits go straight to the hub, and its signals bring back
 * new lines, status and on-air changes through the refresh methods. No signal tells of a changed
 * track list, so the methods that change it call refreshLanguages() themselves. Filling controls
 * from code sets off the same change signals as the user does; m_refreshing is raised meanwhile,
 * so the guarded handlers do not write half-filled values back to the hub.
 */
#include "studio/captions/captionswindow.h"

#include "common/headertitles.h"
#include "common/outsidetext.h"
#include "studio/captions/captionhub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// refreshLines() rebuilds the list from scratch at each change of lines, so the number of rows
// bounds that work in a long broadcast.
constexpr int kShownLines = 200;
const QString kSeparator = QStringLiteral("   \u00B7   ");
const char *const kConsole = "https://console.anthropic.com";

QString trackLabel(const CaptionTrack &t)
{
    return QStringLiteral("%1 (%2)").arg(t.name, t.code);
}

QString lineTime(qint64 ms)
{
    // Cuts off the milliseconds: 3725400 ms is 3725 s, shown as 01:02:05. Hours are not wrapped at
    // 24.
    const qint64 s = ms / 1000;
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, zero)
        .arg((s / 60) % 60, 2, 10, zero)
        .arg(s % 60, 2, 10, zero);
}

} // namespace

CaptionsWindow::CaptionsWindow(CaptionHub *hub, QWidget *parent)
    : QDialog(parent),
      m_hub(hub)
{
    setObjectName(QStringLiteral("captionswindow"));
    setWindowTitle(tr("Captions and languages"));
    resize(1060, 760);
    // The dialogs are reached through members holding callables, so the methods that use them
    // depend only on the returned text; an empty one means cancelled.
    chooseImport = [this](const QString &title, const QString &filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    chooseSave = [this](const QString &title, const QString &proposed, const QString &filter) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };
    askLanguage = [this] {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, tr("Add a language"), tr("Language and its code, for example: Français, fr"),
                                  QLineEdit::Normal, QString(), &ok);
        // Cancelling gives an empty text, which addLanguage() ignores.
        return ok ? text : QString();
    };
    warn = [this](const QString &text) { outsideTextMessage(this, QMessageBox::Warning, windowTitle(), text); };

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    // The tabs are built before the hub's signals are connected, since the refresh methods use
    // controls of several tabs. m_removeLanguage, made near the end of the second tab, tells
    // refreshKeys() that its controls exist.
    m_tabs->addTab(buildLiveTab(), tr("Live"));
    m_tabs->addTab(buildLanguagesTab(), tr("Languages"));
    m_tabs->addTab(buildSpeechTab(), tr("Speech and translation"));
    m_tabs->addTab(buildAudioLanguagesTab(), tr("Audio languages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabs);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("captionsStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(m_hub, &CaptionHub::linesChanged, this, &CaptionsWindow::refreshLines);
    connect(m_hub, &CaptionHub::statusChanged, this, &CaptionsWindow::refreshStatus);
    connect(m_hub, &CaptionHub::linesChanged, this, &CaptionsWindow::refreshKeys);
    connect(m_hub, &CaptionHub::airChanged, this, &CaptionsWindow::refreshKeys);
    // The signals report later changes only, so the present state is fetched once here;
    // refreshLanguages() ends by refreshing the keys as well.
    refreshLanguages();
    refreshLines();
    refreshStatus();
}

CaptionsWindow::~CaptionsWindow() = default;

void CaptionsWindow::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

void CaptionsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // No signal reports a change of the mixer channels, so their table is read anew whenever the
    // window is shown.
    refreshSpeakers();
    m_typed->setFocus(Qt::OtherFocusReason);
}

QLabel *CaptionsWindow::hintLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #9aa0aa;"));
    return label;
}

QWidget *CaptionsWindow::buildLiveTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *typing = new QHBoxLayout;
    m_typedLanguage = new QComboBox(page);
    m_typedLanguage->setToolTip(
        tr("The language of the typed line. A line of the spoken language is translated into the others."));
    m_typed = new QLineEdit(page);
    m_typed->setObjectName(QStringLiteral("captionsTyped"));
    m_typed->setPlaceholderText(tr("Type a caption and press Enter"));
    // Enter and the button share one slot, which ignores blank text.
    connect(m_typed, &QLineEdit::returnPressed, this, &CaptionsWindow::sendTypedLine);
    m_onAir = new QPushButton(tr("On air"), page);
    connect(m_onAir, &QPushButton::clicked, this, &CaptionsWindow::sendTypedLine);
    connect(m_typed, &QLineEdit::textChanged, this, &CaptionsWindow::refreshKeys);
    m_clear = new QPushButton(tr("Clear"), page);
    m_clear->setToolTip(tr("Takes the lines off the picture"));
    connect(m_clear, &QPushButton::clicked, m_hub, &CaptionHub::clearAir);
    typing->addWidget(m_typedLanguage);
    typing->addWidget(m_typed, 1);
    typing->addWidget(m_onAir);
    typing->addWidget(m_clear);
    v->addLayout(typing);

    auto *files = new QHBoxLayout;
    m_startStop = new QPushButton(page);
    m_startStop->setObjectName(QStringLiteral("captionsStartStop"));
    m_startStop->setCheckable(true);
    // start() may decline, for instance without an address, while the click has already checked
    // the button. When there is no sound capture it declines without a signal, so the refresh is
    // called here to put the button back.
    connect(m_startStop, &QPushButton::clicked, this, [this](bool on) {
        if (on)
            m_hub->start();
        else
            m_hub->stop();
        refreshStatus();
    });
    m_importLanguage = new QComboBox(page);
    auto *import = new QPushButton(tr("Import subtitles…"), page);
    import->setToolTip(tr("SRT, WebVTT or plain text, for the language chosen beside it"));
    connect(import, &QPushButton::clicked, this, &CaptionsWindow::importFile);
    m_removeFile = new QPushButton(tr("Remove file"), page);
    connect(m_removeFile, &QPushButton::clicked, this,
            [this] { m_hub->clearImported(m_importLanguage->currentIndex()); });
    // Whether there is a file to remove depends on the language chosen here.
    connect(m_importLanguage, &QComboBox::currentIndexChanged, this, &CaptionsWindow::refreshKeys);
    m_play = new QPushButton(tr("Play by time"), page);
    m_play->setCheckable(true);
    m_play->setToolTip(tr("Imported files with times are shown at their times, counted from now"));
    // Listens to clicked, which setChecked() does not emit; refreshStatus() can therefore set the
    // button without calling back into the hub.
    connect(m_play, &QPushButton::clicked, this, [this](bool on) { m_hub->setPlaying(on); });
    m_back = new QPushButton(QStringLiteral("◀"), page);
    m_back->setToolTip(tr("Previous line of the imported files"));
    connect(m_back, &QPushButton::clicked, this, [this] { m_hub->stepImported(-1); });
    m_forward = new QPushButton(QStringLiteral("▶"), page);
    m_forward->setToolTip(tr("Next line of the imported files"));
    connect(m_forward, &QPushButton::clicked, this, [this] { m_hub->stepImported(1); });
    files->addWidget(m_startStop);
    files->addSpacing(16);
    for (QWidget *w : std::initializer_list<QWidget *>{m_importLanguage, import, m_removeFile, m_play, m_back, m_forward})
        files->addWidget(w);
    files->addStretch(1);
    v->addLayout(files);

    auto *air = new QHBoxLayout;
    m_air = new QComboBox(page);
    m_air2 = new QComboBox(page);
    // The first entry of both boxes is "None", so entry 0 becomes track -1 and entry 1 becomes
    // track 0. The hub takes the pair at once, hence one handler reads both boxes.
    const auto setAir = [this] {
        if (!m_refreshing)
            m_hub->setAir(m_air->currentIndex() - 1, m_air2->currentIndex() - 1);
    };
    connect(m_air, &QComboBox::currentIndexChanged, this, setAir);
    connect(m_air2, &QComboBox::currentIndexChanged, this, setAir);
    m_look = new QComboBox(page);
    // Entries are added in design order because applyStyle() takes the index as the design number.
    // Filling comes before connecting: the first entry changes the current index, and applyStyle()
    // would then read controls not yet made.
    for (int d = 0; d < SubtitleLook::kDesigns; ++d)
        m_look->addItem(QCoreApplication::translate("SubtitlesPanel", subtitleLookName(d).toLatin1().constData()));
    m_size = new QDoubleSpinBox(page);
    m_size->setRange(SubtitleLook::kMinSize, SubtitleLook::kMaxSize);
    m_size->setSingleStep(0.5);
    m_size->setSuffix(tr(" %"));
    m_top = new QCheckBox(tr("At the top"), page);
    m_top->setObjectName(QStringLiteral("captionsTop"));
    connect(m_look, &QComboBox::currentIndexChanged, this, &CaptionsWindow::applyStyle);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &CaptionsWindow::applyStyle);
    connect(m_top, &QCheckBox::toggled, this, &CaptionsWindow::applyStyle);
    m_hold = new QSpinBox(page);
    m_hold->setObjectName(QStringLiteral("captionsHold"));
    m_hold->setRange(0, CaptionHub::kMaxHold);
    m_hold->setSuffix(tr(" s"));
    m_hold->setToolTip(tr("A live line leaves the picture after this many seconds of silence; 0 keeps it"));
    // setHold() is skipped during a refresh, where the value has just come from the hub.
    connect(m_hold, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_refreshing)
            m_hub->setHold(seconds);
    });
    air->addWidget(new QLabel(tr("Open captions:"), page));
    air->addWidget(m_air);
    air->addWidget(new QLabel(tr("and"), page));
    air->addWidget(m_air2);
    air->addSpacing(12);
    air->addWidget(m_look);
    air->addWidget(m_size);
    air->addWidget(m_top);
    air->addSpacing(12);
    air->addWidget(new QLabel(tr("Hold"), page));
    air->addWidget(m_hold);
    air->addStretch(1);
    v->addLayout(air);

    auto *youTube = new QHBoxLayout;
    m_youTubeOn = new QCheckBox(tr("YouTube closed captions"), page);
    connect(m_youTubeOn, &QCheckBox::toggled, this, [this](bool on) { m_hub->setYouTubeOn(on); });
    m_youTube = new QLineEdit(page);
    m_youTube->setPlaceholderText(
        tr("The captions address from YouTube Studio (Stream settings, Closed captions, Post captions to URL)"));
    // editingFinished comes on Enter or when the field loses focus, so settings are not saved at
    // each letter.
    connect(m_youTube, &QLineEdit::editingFinished, this, [this] {
        m_hub->editSettings().youTube = m_youTube->text().trimmed();
        m_hub->saveSettings();
    });
    m_youTubeLanguage = new QComboBox(page);
    connect(m_youTubeLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing the box gives index -1, which is no track and must not be stored.
        if (m_refreshing || index == -1)
            return;
        m_hub->editSettings().youTubeTrack = index;
        m_hub->saveSettings();
    });
    youTube->addWidget(m_youTubeOn);
    youTube->addWidget(m_youTube, 1);
    youTube->addWidget(m_youTubeLanguage);
    v->addLayout(youTube);

    m_lines = new QListWidget(page);
    m_lines->setObjectName(QStringLiteral("captionsLines"));
    m_lines->setWordWrap(true);
    m_lines->setAlternatingRowColors(true);
    v->addWidget(m_lines, 1);

    auto *transcript = new QHBoxLayout;
    m_transcriptLanguage = new QComboBox(page);
    auto *save = new QPushButton(tr("Save the transcript…"), page);
    save->setToolTip(tr("As SRT or WebVTT subtitles, or as plain text. Each recording also gets its transcript "
                        "beside it."));
    connect(save, &QPushButton::clicked, this, &CaptionsWindow::saveTranscriptFile);
    transcript->addWidget(new QLabel(tr("Transcript in"), page));
    transcript->addWidget(m_transcriptLanguage);
    transcript->addWidget(save);
    transcript->addStretch(1);
    v->addLayout(transcript);
    return page;
}

QWidget *CaptionsWindow::buildLanguagesTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(hintLabel(tr("The first language is the one spoken in the studio. Every other language is translated "
                              "live from it, or shows its own imported subtitle file. The code is the short name of "
                              "the language: hy, en, ru, fr, de…")));
    m_languages = new QTableWidget(0, 3, page);
    m_languages->setObjectName(QStringLiteral("captionsLanguages"));
    m_languages->setHorizontalHeaderLabels({tr("Language"), tr("Code"), tr("Translate live")});
    m_languages->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    keepHeaderTitlesWhole(m_languages->horizontalHeader());
    m_languages->verticalHeader()->hide();
    // Emitted for changes made by code too, so languageCellChanged() has to check m_refreshing
    // while the table is refilled.
    connect(m_languages, &QTableWidget::cellChanged, this, &CaptionsWindow::languageCellChanged);
    v->addWidget(m_languages, 1);
    auto *row = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add a language…"), page);
    // The callable is looked up at the click, so one assigned after construction is used.
    connect(add, &QPushButton::clicked, this, [this] { addLanguage(askLanguage()); });
    m_removeLanguage = new QPushButton(tr("Remove"), page);
    connect(m_removeLanguage, &QPushButton::clicked, this, &CaptionsWindow::removeCurrentLanguage);
    // Remove follows the current row, which must be below the first.
    connect(m_languages, &QTableWidget::currentCellChanged, this, &CaptionsWindow::refreshKeys);
    row->addWidget(add);
    row->addWidget(m_removeLanguage);
    row->addStretch(1);
    v->addLayout(row);
    return page;
}

QWidget *CaptionsWindow::buildSpeechTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    // These fields are filled once, here; refreshLanguages() does not touch them. The values go in
    // before the signals are connected, so that opening the window saves nothing.
    const CaptionHub::Settings &s = m_hub->settings();
    m_address = new QLineEdit(s.address, page);
    m_model = new QLineEdit(s.model, page);
    m_key = new QLineEdit(s.key, page);
    m_key->setEchoMode(QLineEdit::Password);
    m_chunk = new QSpinBox(page);
    m_chunk->setRange(CaptionHub::kMinChunk, CaptionHub::kMaxChunk);
    m_chunk->setSuffix(tr(" s"));
    m_chunk->setToolTip(tr("Shorter parts come faster; longer ones are recognised better"));
    // The range must be set first: the box then limits the value, and a stored 40 would show as
    // 15.
    m_chunk->setValue(s.chunk);
    m_claudeKey = new QLineEdit(s.claudeKey, page);
    m_claudeKey->setEchoMode(QLineEdit::Password);
    m_claudeKey->setPlaceholderText(tr("Your Anthropic API key, from ") + QString::fromLatin1(kConsole));
    m_address->setObjectName(QStringLiteral("captionsAddress"));
    m_model->setObjectName(QStringLiteral("captionsModel"));
    m_key->setObjectName(QStringLiteral("captionsKey"));
    m_claudeKey->setObjectName(QStringLiteral("captionsClaudeKey"));
    m_chunk->setObjectName(QStringLiteral("captionsChunk"));
    form->addRow(tr("Speech recognition address"), m_address);
    form->addRow(tr("Model"), m_model);
    form->addRow(tr("Key"), m_key);
    form->addRow(tr("Parts of"), m_chunk);
    form->addRow(tr("Claude key for translation"), m_claudeKey);
    // One slot serves all of them and reads all five service fields each time, so it is connected
    // after the last of them exists.
    for (QLineEdit *edit : {m_address, m_model, m_key, m_claudeKey})
        connect(edit, &QLineEdit::editingFinished, this, &CaptionsWindow::saveServices);
    connect(m_chunk, &QSpinBox::valueChanged, this, &CaptionsWindow::saveServices);
    v->addLayout(form);
    v->addWidget(hintLabel(
        tr("Speech recognition works with any service that answers the OpenAI transcription request: OpenAI Whisper, "
           "Groq, or a Whisper server run on this computer (then the key may stay empty). The sound of the broadcast "
           "is sent in short parts; silence is not sent. Translation uses Claude by Anthropic with your own key. Keys "
           "stay on this computer.")));
    m_identify = new QCheckBox(tr("Name the speaker by the loudest microphone"), page);
    m_identify->setChecked(s.identify);
    connect(m_identify, &QCheckBox::toggled, this, [this](bool on) {
        m_hub->editSettings().identify = on;
        m_hub->saveSettings();
    });
    v->addWidget(m_identify);
    m_speakers = new QTableWidget(0, 2, page);
    m_speakers->setObjectName(QStringLiteral("captionsSpeakers"));
    m_speakers->setHorizontalHeaderLabels({tr("Mixer channel"), tr("Speaker")});
    m_speakers->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_speakers->verticalHeader()->hide();
    // Reports both columns; speakerCellChanged() acts on the second alone, as the first only names
    // the channel.
    connect(m_speakers, &QTableWidget::cellChanged, this, &CaptionsWindow::speakerCellChanged);
    v->addWidget(m_speakers, 1);
    return page;
}

QWidget *CaptionsWindow::buildAudioLanguagesTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(hintLabel(
        tr("The broadcast in other languages: send each interpreter's microphone to bus A or bus B on the audio desk "
           "(its routing), and name the language of the bus here. The bus goes to its own sound device as before, "
           "and while recording each named bus is also written to a sound file of its own beside the video "
           "(name.audio-Language.wav), to be added as a language track later.")));
    auto *form = new QFormLayout;
    const CaptionHub::Settings &s = m_hub->settings();
    // Addresses of the two members, so that the loop can store each field where saveFields() later
    // reads it.
    QLineEdit **fields[] = {&m_busA, &m_busB};
    for (int bus = 0; bus < 2; ++bus) {
        auto *edit = new QLineEdit(s.busLanguages[bus], page);
        edit->setObjectName(bus == 0 ? QStringLiteral("captionsBusA") : QStringLiteral("captionsBusB"));
        edit->setPlaceholderText(tr("Not used"));
        // edit and bus are captured by value because both end with the loop pass, while the
        // handler lives as long as the field.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, bus] {
            m_hub->editSettings().busLanguages[bus] = edit->text().trimmed();
            m_hub->saveSettings();
        });
        *fields[bus] = edit;
        form->addRow(tr("Language of bus %1").arg(bus == 0 ? QStringLiteral("A") : QStringLiteral("B")), edit);
    }
    m_record = new QCheckBox(tr("Record the languages beside each recording"), page);
    m_record->setChecked(s.recordLanguages);
    connect(m_record, &QCheckBox::toggled, this, [this](bool on) {
        m_hub->editSettings().recordLanguages = on;
        m_hub->saveSettings();
    });
    form->addRow(m_record);
    v->addLayout(form);
    v->addStretch(1);
    return page;
}

void CaptionsWindow::sendTypedLine()
{
    const QString text = m_typed->text().trimmed();
    if (text.isEmpty())
        return;
    const int i = m_typedLanguage->currentIndex();
    // Track 0 is the spoken language and goes through addLine(); a line for any other track is
    // added to that track alone. An index of -1, with nothing chosen, counts as spoken.
    if (i > 0)
        m_hub->addTrackLine(i, text);
    else
        m_hub->addLine(text, QString());
    // Emptying the field emits textChanged, and refreshKeys() then greys the On air button.
    m_typed->clear();
}

void CaptionsWindow::applyStyle()
{
    if (m_refreshing)
        return;
    // Starts from the hub's present look, so whatever is not set below keeps its value.
    SubtitleLook look = m_hub->style();
    look.design = m_look->currentIndex();
    look.sizePercent = m_size->value();
    look.top = m_top->isChecked();
    m_hub->setStyle(look);
}

void CaptionsWindow::saveFields()
{
    // Takes over text still being edited, for which editingFinished has not come. The choices in
    // boxes and check marks are stored as they change, so they are left out. saveServices() adds
    // its own fields and does the one save for all.
    CaptionHub::Settings &s = m_hub->editSettings();
    s.youTube = m_youTube->text().trimmed();
    s.busLanguages[0] = m_busA->text().trimmed();
    s.busLanguages[1] = m_busB->text().trimmed();
    saveServices();
}

void CaptionsWindow::saveServices()
{
    // Writes into the hub's live settings, so the new values hold at once; saveSettings() must
    // follow to store them.
    CaptionHub::Settings &s = m_hub->editSettings();
    s.address = m_address->text().trimmed();
    s.model = m_model->text().trimmed();
    s.key = m_key->text().trimmed();
    s.claudeKey = m_claudeKey->text().trimmed();
    s.chunk = m_chunk->value();
    m_hub->saveSettings();
}

void CaptionsWindow::importFile()
{
    const QString path = chooseImport(tr("Import subtitles"), tr("Subtitles (*.srt *.vtt *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // The hub explains a failure in error; on success nothing is said here.
    if (!m_hub->importSubtitles(m_importLanguage->currentIndex(), path, &error))
        warn(error);
}

void CaptionsWindow::saveTranscriptFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The hub is given the path alone, not the filter picked in the dialog.
    const QString path = chooseSave(tr("Save the transcript"), documents + QStringLiteral("/transcript.srt"),
                                    tr("SRT subtitles (*.srt);;WebVTT (*.vtt);;Text (*.txt)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_hub->saveTranscript(m_transcriptLanguage->currentIndex(), path, &error))
        warn(error);
}

void CaptionsWindow::refreshLanguages()
{
    // Must stay raised until the last control is set: clearing the boxes alone would otherwise
    // send the hub track -2 for both on-air places.
    m_refreshing = true;
    const QList<CaptionTrack> &tracks = m_hub->tracks();
    for (QComboBox *box : {m_typedLanguage, m_importLanguage, m_youTubeLanguage, m_transcriptLanguage, m_air, m_air2}) {
        // The choice is kept by position, as clear() forgets it. After a removal, position 4 in a
        // box now holding 4 entries becomes 3; a box never filled before starts at 0.
        const int was = box->currentIndex();
        box->clear();
        if (box == m_air || box == m_air2)
            box->addItem(tr("None"));
        for (const CaptionTrack &t : tracks)
            box->addItem(trackLabel(t));
        box->setCurrentIndex(was < 0 ? 0 : std::min(was, box->count() - 1));
    }
    // For these boxes and the YouTube language the hub's value wins over the kept position. The
    // one added makes room for "None": track -1 is entry 0.
    m_air->setCurrentIndex(m_hub->air() + 1);
    m_air2->setCurrentIndex(m_hub->air2() + 1);
    m_youTubeLanguage->setCurrentIndex(m_hub->settings().youTubeTrack);
    m_youTube->setText(m_hub->settings().youTube);
    const SubtitleLook look = m_hub->style();
    m_look->setCurrentIndex(look.design);
    m_size->setValue(look.sizePercent);
    m_top->setChecked(look.top);
    m_hold->setValue(m_hub->hold());

    m_languages->setRowCount(int(tracks.size()));
    for (int row = 0; row < tracks.size(); ++row) {
        const CaptionTrack &t = tracks.at(row);
        m_languages->setItem(row, 0, new QTableWidgetItem(t.name));
        m_languages->setItem(row, 1, new QTableWidgetItem(t.code));
        auto *third = new QTableWidgetItem(row == 0 ? tr("Spoken") : QString());
        // The spoken language is the source of translation, so its third cell gets no check box
        // and cannot be edited.
        if (row == 0) {
            third->setFlags(Qt::ItemIsEnabled);
        } else {
            third->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            third->setCheckState(t.translate ? Qt::Checked : Qt::Unchecked);
        }
        m_languages->setItem(row, 2, third);
    }
    // Lowered before the keys are refreshed; from here on, changes count as the user's again.
    m_refreshing = false;
    refreshKeys();
}

void CaptionsWindow::refreshKeys()
{
    // A key that would find nothing to act on is greyed.
    if (!m_removeLanguage)
        return; // still being built
    const QList<CaptionTrack> &tracks = m_hub->tracks();
    // A track counts as on air when it is chosen and has text now; -1 stands for no track and
    // gives false.
    auto onAir = [&tracks](int track) { return track >= 0 && track < tracks.size() && !tracks.at(track).text.isEmpty(); };
    qsizetype cues = 0;
    // One cue index steps all imported files, so the longest file sets how far forward one can go.
    for (const CaptionTrack &t : tracks)
        cues = std::max(cues, t.cues.size());
    // The box is empty for a moment while refreshLanguages() refills it, and this method runs then
    // too. That is why the index is checked against both ends before a track is read.
    const int importTrack = m_importLanguage->currentIndex();
    const int cue = m_hub->cueIndex();
    m_onAir->setEnabled(!m_typed->text().trimmed().isEmpty());
    m_clear->setEnabled(onAir(m_hub->air()) || onAir(m_hub->air2()));
    m_removeFile->setEnabled(importTrack >= 0 && importTrack < tracks.size() && !tracks.at(importTrack).cues.isEmpty());
    // With 3 cues, index 0 greys Back and index 2 greys Forward; -1, before any cue is chosen,
    // leaves both enabled.
    m_back->setEnabled(cues > 0 && cue != 0);
    m_forward->setEnabled(cues > 0 && cue < cues - 1);
    // The spoken language, the first, stays.
    m_removeLanguage->setEnabled(m_languages->currentRow() > 0);
}

void CaptionsWindow::refreshLines()
{
    m_lines->clear();
    const QList<CaptionLine> &lines = m_hub->lines();
    const QList<CaptionTrack> &tracks = m_hub->tracks();
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - kShownLines); i < lines.size(); ++i) {
        const CaptionLine &line = lines.at(i);
        QStringList texts;
        // Both lengths are checked, so a line with fewer texts than there are tracks is still
        // shown. Tracks without text, such as one not yet translated, are left out.
        for (int t = 0; t < tracks.size() && t < line.texts.size(); ++t)
            if (!line.texts.at(t).isEmpty())
                texts.append(QStringLiteral("[%1] %2").arg(tracks.at(t).code, line.texts.at(t)));
        const QString speaker = line.speaker.isEmpty() ? QString() : line.speaker + QStringLiteral(" — ");
        // All three texts go into one arg() call, which replaces in a single pass; chained calls
        // would treat a "%2" spoken in a caption as a place to fill. A row reads "00:01:05  Host —
        // [en] Hello   [fr] Bonjour".
        m_lines->addItem(
            QStringLiteral("%1  %2%3").arg(lineTime(line.start), speaker, texts.join(QStringLiteral("   "))));
    }
    // The rebuilt list starts at its top, so it is moved down to the newest line.
    m_lines->scrollToBottom();
}

void CaptionsWindow::refreshStatus()
{
    const bool running = m_hub->isRunning();
    // The buttons follow the hub, not the last click, so recognition started or refused elsewhere
    // shows correctly.
    m_startStop->setChecked(running);
    m_startStop->setText(running ? tr("Stop speech recognition") : tr("Start speech recognition"));
    m_play->setChecked(m_hub->playing());
    // A service that has reported nothing yet adds no part, so no stray separators appear.
    QStringList parts;
    if (!m_hub->status().isEmpty())
        parts.append(tr("Speech: %1").arg(m_hub->status()));
    if (!m_hub->translationStatus().isEmpty())
        parts.append(tr("Translation: %1").arg(m_hub->translationStatus()));
    if (!m_hub->youTubeStatus().isEmpty())
        parts.append(tr("YouTube: %1").arg(m_hub->youTubeStatus()));
    m_status->setText(parts.join(kSeparator));
}

void CaptionsWindow::refreshSpeakers()
{
    // The callable that lists the channels is optional; without it the table stays as it is.
    if (!channels)
        return;
    // Setting items emits cellChanged, which would otherwise save the settings once for each
    // speaker cell filled.
    m_refreshing = true;
    const QList<QPair<QString, QString>> list = channels();
    m_speakers->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        auto *channel = new QTableWidgetItem(list.at(row).second);
        // The first of the pair is the input's id. It is kept unseen in the item because speakers
        // are stored by id, while the visible channel name may repeat or change.
        channel->setData(Qt::UserRole, list.at(row).first);
        channel->setFlags(Qt::ItemIsEnabled);
        m_speakers->setItem(row, 0, channel);
        m_speakers->setItem(row, 1, new QTableWidgetItem(m_hub->settings().speakers.value(list.at(row).first)));
    }
    m_refreshing = false;
}

void CaptionsWindow::speakerCellChanged(int row, int column)
{
    // A cell can report a change before its neighbour has been made, so both items are checked
    // before they are read.
    if (m_refreshing || column != 1 || !m_speakers->item(row, 0) || !m_speakers->item(row, 1))
        return;
    // Clearing a name stores an empty text under the id; the entry is not removed.
    m_hub->editSettings().speakers.insert(m_speakers->item(row, 0)->data(Qt::UserRole).toString(),
                                          m_speakers->item(row, 1)->text().trimmed());
    m_hub->saveSettings();
}

void CaptionsWindow::languageCellChanged(int row, int column)
{
    if (m_refreshing || row >= m_hub->tracks().size())
        return;
    // A reference into the hub's own list, so the values are copied out before setTrackInfo()
    // changes the track.
    const CaptionTrack &t = m_hub->tracks().at(row);
    QString name = t.name;
    QString code = t.code;
    bool translate = t.translate;
    const QTableWidgetItem *item = m_languages->item(row, column);
    if (item && column == 0)
        name = item->text().trimmed();
    else if (item && column == 1)
        code = item->text().trimmed().toLower();
    else if (item && column == 2 && row > 0)
        translate = item->checkState() == Qt::Checked;
    // The hub takes all three values at once; the two columns that were not edited are passed back
    // as they stood.
    m_hub->setTrackInfo(row, name, code, translate);
    m_hub->saveSettings();
    // Refilling replaces the table's items, and this slot runs while the table is still reporting
    // a change of one of them. Waiting for the event loop lets that finish first; the refill then
    // shows the values as the hub holds them.
    QTimer::singleShot(0, this, &CaptionsWindow::refreshLanguages);
}

void CaptionsWindow::addLanguage(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','));
    const QString name = parts.at(0).trimmed();
    // "Français, fr" gives the name "Français" and the code "fr". Without a comma the code is the
    // first two letters of the name in lower case, so "French" gives "fr"; anything after a second
    // comma is ignored.
    const QString code = parts.size() >= 2 ? parts.at(1).trimmed() : name.left(2).toLower();
    m_hub->addTrack(name, code);
    // The new track needs an entry in each language box and a row in the table, which this call
    // adds directly.
    refreshLanguages();
}

void CaptionsWindow::removeCurrentLanguage()
{
    const int row = m_languages->currentRow();
    // Row 0 is the spoken language, which the other tracks are translated from, and -1 means that
    // no row is chosen.
    if (row <= 0)
        return;
    m_hub->removeTrack(row);
    // Later tracks move up by one, so the boxes and the table are filled again before their
    // positions are used as track numbers.
    refreshLanguages();
}
