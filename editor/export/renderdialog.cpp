/*
 * Runs the export window: a format tree with four tabs for a film, and a simpler page for a video
 * tool. Settings travel both ways: applySettings() writes an EncodeSettings into the controls, and
 * makeJob() reads the controls back into one, which exportNow() hands to the window's own exporter
 * and addToRenderQueue() to the queue. What one control allows depends on others, so codec changes
 * pass through updateCodecControls() and end in updateSummary(). While m_updating is set, code is
 * filling the controls, and the slots neither rename the output file nor refresh the notes.
 */
#include "editor/export/renderdialog.h"

#include "common/openfailure.h"

#include "common/look.h"
#include "common/openaddress.h"
#include "common/outsidetext.h"
#include "common/unittexts.h"
#include "editor/catalog/namedicons.h"
#include "editor/export/containerformat.h"
#include "editor/export/exporter.h"
#include "editor/export/exportprofiles.h"
#include "editor/export/renderqueue.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace editor {

namespace {

const QColor kAccent(245, 166, 35);
const QColor kPrimaryIconTint(20, 16, 8);
// Marks kept as item data in the size list, beside real sizes. They are compared by value in
// makeJob(), sizeInUse() and updateCodecControls(), so neither may equal a size that can be
// chosen.
const QSize kAsProject(0, 0);
const QSize kOwnSize(-1, -1);
// The index of the Stereo item in the channel list, counted from 0 after Mono.
constexpr int kFirstSoundChannelsItem = 1;

// Chooses the item whose data equals value; without one the combo keeps its item.
void choose(QComboBox *combo, const QVariant &value)
{
    // findData() gives -1 for a value that is not listed. Callers count on the item staying: a
    // codec the new container lacks leaves the list on the entry it already shows.
    const int i = combo->findData(value);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// Gives the item's key, not its translated label. An empty list has no current data and yields an
// empty string, which makeJob() tests for its fallback codecs.
QString valueOf(const QComboBox *combo)
{
    return combo->currentData().toString();
}

QLabel *statusLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("status"));
    return label;
}

QFormLayout *formPage(QWidget *page)
{
    auto *form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The range is set here, before callers set a value, so later values are clamped to it: a project
// 9000 wide shows 8192 in the width box. The step guides the arrows only; an odd number can still
// be typed, and makeJob() rounds it.
QSpinBox *spinBox(int low, int high, int step, const QString &suffix)
{
    auto *box = new QSpinBox;
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

// Hours, minutes, seconds and frames: 93137 frames at 25 fps are 3725 seconds and 12 frames, so
// 01:02:05:12. A negative count shows as zero, and a rate below 1 counts as 1, which also keeps
// the division defined.
QString timecode(qint64 frames, int fps)
{
    const qint64 rate = qMax(1, fps);
    const qint64 f = qMax<qint64>(0, frames);
    const qint64 seconds = f / rate;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(f % rate, 2, 10, QLatin1Char('0'));
}

QString soundCodecLabel(const QString &container, const QString &codec)
{
    // The addition goes into the visible label only; the item's data stays the plain codec key, so
    // choose() and valueOf() work the same for a picture sequence.
    QString label = audioCodecName(codec);
    if (container == QLatin1String("sequence") && codec != QLatin1String("none"))
        label += QStringLiteral(" · ") + RenderDialog::tr("WAV beside the pictures");
    return label;
}

bool isPcm(const QString &codec)
{
    return codec.startsWith(QLatin1String("pcm"));
}

} // namespace

QString formatMinutesSeconds(double seconds)
{
    // Rounded before it is split, so 59.6 seconds show as 1:00 and not as 0:60. Hours are not
    // split off: 3661 seconds show as 61:01.
    const qint64 s = qMax<qint64>(0, std::llround(seconds));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Builds the widgets, connects them, and then applies the first settings. Without a store nothing
// is remembered and the built-in defaults are shown; without a queue its button stays hidden. The
// empty context stands in until setContext() is called, so the methods that ask the user can read
// m_context at once.
RenderDialog::RenderDialog(const Project &project, const QString &filmName, const QString &outputPath, QSettings *store,
                           RenderQueue *queue, QWidget *parent)
    : QDialog(parent),
      m_project(project),
      m_filmName(filmName),
      m_store(store),
      m_queue(queue),
      m_context(EditorContext::empty())
{
    setWindowTitle(tr("Export"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1000, 640);
    m_exporter = new Exporter(this);
    m_presets = exportPresets();
    // Read before the tree is filled below, since the last used preset may be one of these
    // profiles.
    if (m_store)
        m_profiles = loadExportProfiles(*m_store);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("EXPORT"));
    heading->setFont(uiFont(18, 700, 2));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(kAccent.name()));
    layout->addWidget(heading);
    layout->addWidget(statusLabel(tr("%1 × %2, %3 fps, length %4")
                                      .arg(m_project.size.width())
                                      .arg(m_project.size.height())
                                      .arg(m_project.fps)
                                      .arg(timecode(m_project.endFrame(), m_project.fps))));

    auto *modes = new QHBoxLayout;
    // The group is exclusive, so checking one mode button unchecks the other; the two mode methods
    // therefore check only their own.
    auto *modeGroup = new QButtonGroup(this);
    m_filmMode = new QPushButton(namedIcon(QStringLiteral("export")), tr("Film"));
    m_filmMode->setToolTip(tr("The finished film, in any format"));
    m_toolMode = new QPushButton(namedIcon(QStringLiteral("videoTrack")), tr("Video tool"));
    m_toolMode->setToolTip(tr("The whole edit as a see-through video tool, to put over other clips"));
    for (QPushButton *b : {m_filmMode, m_toolMode}) {
        b->setCheckable(true);
        b->setMinimumSize(150, 30);
        b->setFocusPolicy(Qt::NoFocus);
        modeGroup->addButton(b);
        modes->addWidget(b);
    }
    m_filmMode->setChecked(true);
    modes->addStretch();
    layout->addLayout(modes);

    m_pages = new QStackedWidget;
    // The order counts: showFilmMode() goes to page 0 and enterVideoToolMode() to page 1. The film
    // page also creates the controls that makeJob() reads in both modes.
    m_pages->addWidget(buildFilmPage());
    m_pages->addWidget(buildToolPage());
    layout->addWidget(m_pages, 1);

    m_notes = statusLabel();
    m_notes->setWordWrap(true);
    layout->addWidget(m_notes);

    m_progress = new QProgressBar;
    // Thousandths of the film, which is the unit exportProgress() computes.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; border-radius: "
                       "2px; }QProgressBar::chunk { background: %3; }")
            .arg(lookTokenValue(QStringLiteral("@deep")), lookTokenValue(QStringLiteral("@line")), kAccent.name()));
    layout->addWidget(m_progress);
    m_status = statusLabel();
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(namedIcon(QStringLiteral("close")), tr("Close"));
    m_addToQueue = new QPushButton(namedIcon(QStringLiteral("montage")), tr("Add to render queue"));
    m_addToQueue->setToolTip(tr("Rendered in the background while you go on editing"));
    m_addToQueue->setVisible(m_queue != nullptr);
    m_exportNow = new QPushButton(tintedIcon(QStringLiteral("export"), kPrimaryIconTint), tr("Export now"));
    m_exportNow->setObjectName(QStringLiteral("primary"));
    m_exportNow->setDefault(true);
    m_exportNow->setMinimumWidth(130);
    for (QPushButton *b : {m_close, m_addToQueue, m_exportNow}) {
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // Set before the first preset is applied, because outputPathFor() takes folder and base name
    // from this field and changes just the suffix.
    m_file->setText(outputPath);
    connectControls();

    // Selects the last used preset and applies it. When the tree has no such entry, for example
    // because the profile was deleted, nothing is selected, and the format is taken from the
    // output path instead.
    fillFormatTree(lastPreset());
    if (m_tree->selectedItems().isEmpty()) {
        const QString path = QDir::fromNativeSeparators(outputPath.trimmed());
        applySettings(containerForPath(path), settingsForFormat(path, m_project));
    }
}

RenderDialog::~RenderDialog() = default;

void RenderDialog::setContext(std::shared_ptr<const EditorContext> context)
{
    // A null context is replaced by the empty one, so the other methods use m_context without
    // testing it. The services get the same pointer before they go to the exporter, so window and
    // exporter work with one context.
    m_context = context ? std::move(context) : EditorContext::empty();
    m_services.context = m_context;
    m_exporter->setServices(m_services);
}

void RenderDialog::setServices(const ExportServices &services)
{
    // Stored first, as setContext() then sends the whole of m_services on, with a null context
    // replaced.
    m_services = services;
    setContext(services.context);
}

QWidget *RenderDialog::buildFilmPage()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    // Several formats may be picked with Ctrl or Shift; two or more can go through the queue only,
    // see presetSelectionChanged().
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setMinimumWidth(300);
    m_tree->setToolTip(tr("Choose a format. Ctrl+click several to render them all through the queue."));
    left->addWidget(m_tree, 1);
    // The save key on a row of its own: beside the three icon keys its words would be cut.
    m_saveProfile = new QPushButton(namedIcon(QStringLiteral("preset")), tr("Save as profile..."));
    left->addWidget(m_saveProfile);
    auto *profileRow = new QHBoxLayout;
    profileRow->addStretch(1);
    m_deleteProfile = new QPushButton(namedIcon(QStringLiteral("trash")), QString());
    m_deleteProfile->setToolTip(tr("Delete this profile"));
    m_importProfiles = new QPushButton(namedIcon(QStringLiteral("import")), QString());
    m_importProfiles->setToolTip(tr("Import profiles..."));
    m_exportProfiles = new QPushButton(namedIcon(QStringLiteral("export")), QString());
    m_exportProfiles->setToolTip(tr("Export profiles..."));
    for (QPushButton *b : {m_deleteProfile, m_importProfiles, m_exportProfiles})
        profileRow->addWidget(b);
    left->addLayout(profileRow);
    row->addLayout(left);

    m_tabs = new QTabWidget;
    // updateCodecControls() switches tabs 1 and 3 by number, Video and Watermark, and showTab()
    // takes an index too, so a new tab in between shifts them.
    m_tabs->addTab(buildFileTab(), tr("File"));
    m_tabs->addTab(buildVideoTab(), tr("Video"));
    m_tabs->addTab(buildSoundTab(), tr("Sound"));
    m_tabs->addTab(buildWatermarkTab(), tr("Watermark"));
    row->addWidget(m_tabs, 1);
    return page;
}

QWidget *RenderDialog::buildToolPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 8, 4, 4);
    auto *title = new QLabel(tr("Video tool"));
    title->setFont(uiFont(15, 700, 1));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(kAccent.name()));
    column->addWidget(title);
    auto *what = new QLabel(
        tr("What this is: the whole edit becomes a video tool of your own. Where no clip covers the frame stays "
           "see-through, there is no sound, and when it is ready it is put under Effects › Video tools › My video "
           "tools: drag it onto any clip in any project and it plays over the picture. The file itself can be shared "
           "or sold as a tool. Leave the background empty: put only the titles, shapes and effects on the "
           "timeline."));
    what->setWordWrap(true);
    column->addWidget(what);
    column->addSpacing(10);
    m_toolWebm = new QRadioButton(tr("Video tool · WebM (smaller file)"));
    m_toolProres = new QRadioButton(tr("Video tool · ProRes 4444 (best quality)"));
    // Checked before connectControls() runs; with the connection in place this would enter the
    // video tool mode while the window is still being built.
    m_toolWebm->setChecked(true);
    column->addWidget(m_toolWebm);
    column->addWidget(m_toolProres);
    column->addSpacing(10);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File")));
    // Shows the text of m_file from the film page. There is one output path for both modes, and
    // this label follows it through setToolFileLabel().
    m_toolFile = statusLabel();
    m_toolFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_toolFile, 1);
    auto *choose = new QPushButton(namedIcon(QStringLiteral("folder")), tr("Choose..."));
    // The film page's file button calls the same method; it takes the suffix from the format list,
    // which enterVideoToolMode() has set to the tool's container.
    connect(choose, &QPushButton::clicked, this, &RenderDialog::chooseOutputFile);
    fileRow->addWidget(choose);
    column->addLayout(fileRow);
    column->addStretch();
    return page;
}

QWidget *RenderDialog::buildFileTab()
{
    auto *page = new QWidget;
    QFormLayout *form = formPage(page);

    auto *fileRow = new QHBoxLayout;
    m_file = new QLineEdit;
    auto *choose = new QPushButton(namedIcon(QStringLiteral("folder")), tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, &RenderDialog::chooseOutputFile);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(choose);
    form->addRow(tr("File"), fileRow);

    m_format = new QComboBox;
    // The key goes in as item data. The list is filled before it is connected, so formatChanged()
    // does not run while the codec lists it needs are still missing.
    for (const ContainerFormat &c : containerFormats())
        m_format->addItem(c.name, c.key);
    form->addRow(tr("Format"), m_format);

    m_background = new QCheckBox(tr("In the background at a lower priority (the editing stays smooth)"));
    m_background->setChecked(m_store ? m_store->value(QStringLiteral("export/background"), true).toBool() : true);
    form->addRow(m_background);
    form->addRow(statusLabel(tr("Written into the file")));

    // Gives an empty text both without a store and for a value that was never saved.
    const auto stored = [this](const char *key) {
        return m_store ? m_store->value(QLatin1String(key)).toString() : QString();
    };
    const struct
    {
        QString label;
        const char *key;
        QString initial;
    } rows[] = {
        {tr("Title"), "title", m_filmName},
        {tr("Author"), "artist", stored("export/author")},
        {tr("Description"), "description", {}},
        {tr("Comment"), "comment", {}},
        {tr("Copyright"), "copyright", stored("export/copyright")},
        {tr("Year"), "date", QString::number(QDate::currentDate().year())},
        {tr("Genre"), "genre", {}},
    };
    for (const auto &r : rows) {
        auto *edit = new QLineEdit(r.initial);
        m_metadataEdits.insert(QLatin1String(r.key), edit);
        form->addRow(r.label, edit);
    }
    return page;
}

QWidget *RenderDialog::buildVideoTab()
{
    auto *page = new QWidget;
    QFormLayout *form = formPage(page);

    // The codec and profile lists stay empty here: formatChanged() fills the first for the chosen
    // container, and updateCodecControls() the second for the chosen codec.
    m_videoCodec = new QComboBox;
    form->addRow(tr("Codec"), m_videoCodec);
    m_profile = new QComboBox;
    form->addRow(tr("Profile"), m_profile);

    auto *shapes = new QHBoxLayout;
    shapes->setSpacing(4);
    const struct
    {
        QString label;
        QSize shape;
        QString tip;
    } shapeRows[] = {
        {tr("16:9 horizontal"), {16, 9}, tr("A wide frame: YouTube, television, the cinema")},
        {tr("9:16 vertical"), {9, 16}, tr("A tall frame: Shorts, Reels, TikTok, Stories")},
        {tr("1:1 square"), {1, 1}, tr("A square frame: posts in the feed")},
        {tr("4:5 portrait"), {4, 5}, tr("A little taller than wide: Instagram and Facebook posts")},
    };
    for (const auto &r : shapeRows) {
        auto *b = new QPushButton(r.label);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(r.tip);
        // Read back by updateShapeButtons() to decide which button matches the size in use.
        b->setProperty("shape", r.shape);
        connect(b, &QPushButton::clicked, this, [this, shape = r.shape] { applyShape(shape); });
        m_shapeButtons.append(b);
        shapes->addWidget(b);
    }
    shapes->addStretch();
    form->addRow(tr("Frame shape"), shapes);

    auto *sizeRow = new QHBoxLayout;
    m_size = new QComboBox;
    // This item must stay first and "Own size" last: applySettings() and applyShape() pick index 0
    // for the project's size, and chooseSize() picks the last index for a size that is not listed.
    m_size->addItem(tr("As the project (%1 × %2)").arg(m_project.size.width()).arg(m_project.size.height()),
                    kAsProject);
    for (const QSize s : {QSize(7680, 4320), QSize(6144, 3456), QSize(4096, 2160), QSize(3840, 2160), QSize(2560, 1440),
                          QSize(1920, 1080), QSize(1280, 720), QSize(1080, 1920), QSize(1080, 1350), QSize(1080, 1080),
                          QSize(1000, 1500), QSize(720, 1280)})
        m_size->addItem(QStringLiteral("%1 × %2").arg(s.width()).arg(s.height()), s);
    m_size->addItem(tr("Own size"), kOwnSize);
    m_width = spinBox(16, 8192, 2, QString());
    m_width->setValue(m_project.size.width());
    m_times = new QLabel(QStringLiteral("×"));
    m_times->setObjectName(QStringLiteral("sizeTimes"));
    m_height = spinBox(16, 8192, 2, QString());
    m_height->setValue(m_project.size.height());
    sizeRow->addWidget(m_size, 1);
    sizeRow->addWidget(m_width);
    sizeRow->addWidget(m_times);
    sizeRow->addWidget(m_height);
    form->addRow(tr("Frame size"), sizeRow);

    m_reframe = new QComboBox;
    m_reframe->addItem(tr("Whole picture, with bars"), QStringLiteral("fit"));
    m_reframe->addItem(tr("Fill the frame, cropping the edges"), QStringLiteral("fill"));
    m_reframe->addItem(tr("Whole picture on a blurred copy of itself"), QStringLiteral("blur"));
    form->addRow(tr("Another shape"), m_reframe);

    m_rate = new QComboBox;
    // The data is the rate times ten, with 1 added for the 1000/1001 rates: 29.97 is kept as 301,
    // read by makeJob() as 30 fps with the ntsc flag, and 30 as 300. Zero means the project's own
    // rate.
    m_rate->addItem(tr("As the project (%1)").arg(m_project.fps), 0);
    const struct
    {
        const char *label;
        int data;
    } rates[] = {{"23.976", 241}, {"24", 240},    {"25", 250}, {"29.97", 301}, {"30", 300},
                 {"50", 500},     {"59.94", 601}, {"60", 600}, {"120", 1200},  {"240", 2400}};
    for (const auto &r : rates)
        m_rate->addItem(QLatin1String(r.label), r.data);
    form->addRow(tr("Frame rate"), m_rate);

    m_rateMode = new QComboBox;
    m_rateMode->addItem(tr("Average bit rate (VBR)"), QStringLiteral("vbr"));
    m_rateMode->addItem(tr("Constant bit rate (CBR)"), QStringLiteral("cbr"));
    m_rateMode->addItem(tr("Constant quality"), QStringLiteral("quality"));
    form->addRow(tr("Bit rate"), m_rateMode);
    m_videoKbps = spinBox(500, 400000, 500, tr(" kbit/s"));
    form->addRow(tr("Video bit rate"), m_videoKbps);
    m_quality = spinBox(1, 100, 1, QStringLiteral(" %"));
    m_quality->setValue(70);
    form->addRow(tr("Quality"), m_quality);

    m_encoder = new QComboBox;
    m_encoder->addItem(tr("Automatic"), QStringLiteral("auto"));
    m_encoder->addItem(QStringLiteral("NVIDIA NVENC"), QStringLiteral("nvenc"));
    m_encoder->addItem(QStringLiteral("AMD AMF"), QStringLiteral("amf"));
    m_encoder->addItem(QStringLiteral("Intel Quick Sync"), QStringLiteral("qsv"));
    m_encoder->addItem(QStringLiteral("Windows Media Foundation"), QStringLiteral("mf"));
    m_encoder->addItem(tr("Processor"), QStringLiteral("software"));
    form->addRow(tr("Encoder"), m_encoder);

    m_alpha = new QCheckBox(tr("Keep transparency (alpha channel)"));
    form->addRow(m_alpha);

    m_webPage = new QComboBox;
    m_webPage->setObjectName(QStringLiteral("webPage"));
    m_webPage->setToolTip(tr("Beside an MP4 or WebM film: its poster, the JORV player (one small JavaScript file), "
                             "WebVTT captions and a page with the code to paste into your site"));
    m_webPage->addItem(tr("The film alone"), QString());
    m_webPage->addItem(tr("With the JORV player and the code to paste"), QStringLiteral("player"));
    m_webPage->addItem(tr("A silent background loop and the code to paste"), QStringLiteral("loop"));
    form->addRow(tr("For a website"), m_webPage);

    auto *hdrRow = new QHBoxLayout;
    m_hdr = new QComboBox;
    m_hdr->addItem(tr("Off (SDR, BT.709)"), QString());
    m_hdr->addItem(tr("HDR10 (PQ, BT.2020, 10-bit)"), QStringLiteral("pq"));
    m_hdr->addItem(tr("HLG (BT.2020, 10-bit)"), QStringLiteral("hlg"));
    m_nits = spinBox(203, 4000, 100, tr(" nits"));
    m_nits->setToolTip(tr("How bright the brightest highlights become"));
    m_nits->setValue(1000);
    hdrRow->addWidget(m_hdr, 1);
    hdrRow->addWidget(m_nits);
    form->addRow(QStringLiteral("HDR"), hdrRow);
    return page;
}

QWidget *RenderDialog::buildSoundTab()
{
    auto *page = new QWidget;
    QFormLayout *form = formPage(page);
    m_audioCodec = new QComboBox;
    form->addRow(tr("Codec"), m_audioCodec);
    m_audioKbps = new QComboBox;
    for (int kbps : {96, 128, 160, 192, 256, 320, 384, 512})
        m_audioKbps->addItem(bitrateText(kbps), kbps);
    form->addRow(tr("Bit rate"), m_audioKbps);
    // Mono and Stereo stay in the list; updateCodecControls() adds and removes the surround items
    // behind them, as they depend on the codec.
    m_channels = new QComboBox;
    m_channels->setToolTip(tr("5.1 and 7.1: tracks marked Dialogue in the mixer go to the centre speaker, the lows "
                              "to the subwoofer, the room around"));
    m_channels->addItem(tr("Mono"), 1);
    m_channels->addItem(tr("Stereo"), 2);
    m_channels->setCurrentIndex(kFirstSoundChannelsItem);
    form->addRow(tr("Channels"), m_channels);
    // Left empty here, since the rates on offer depend on the sound codec; updateCodecControls()
    // fills the list.
    m_sampleRate = new QComboBox;
    m_sampleRate->setObjectName(QStringLiteral("sampleRate"));
    form->addRow(tr("Sample rate"), m_sampleRate);
    auto *note =
        statusLabel(tr("The mix is made at 48 kHz, as you hear it; another sample rate is converted when the file "
                       "is written."));
    note->setWordWrap(true);
    form->addRow(note);
    return page;
}

QWidget *RenderDialog::buildWatermarkTab()
{
    auto *page = new QWidget;
    QFormLayout *form = formPage(page);
    const auto stored = [this](const char *key, const QVariant &fallback) {
        return m_store ? m_store->value(QLatin1String(key), fallback) : fallback;
    };
    m_markKind = new QComboBox;
    // The data tells makeJob() which field to read: 1 the text, 2 the picture. The kind itself is
    // not restored from the store, so a remembered text or logo comes back into its field but
    // marks no film until it is chosen here.
    m_markKind->addItem(tr("None"), 0);
    m_markKind->addItem(tr("Text"), 1);
    m_markKind->addItem(tr("Picture (logo)"), 2);
    form->addRow(tr("Watermark"), m_markKind);
    m_markText = new QLineEdit(stored("export/markText", QString()).toString());
    form->addRow(tr("Text"), m_markText);
    auto *pictureRow = new QHBoxLayout;
    m_markImage = new QLineEdit(stored("export/markImage", QString()).toString());
    auto *choose = new QPushButton(namedIcon(QStringLiteral("folder")), tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, &RenderDialog::chooseWatermarkPicture);
    pictureRow->addWidget(m_markImage, 1);
    pictureRow->addWidget(choose);
    form->addRow(tr("Picture"), pictureRow);
    m_markPlace = new QComboBox;
    // The index in this list is the stored and exported position, row by row from the top left;
    // reordering the entries would move marks already saved. The fallback 8 is the bottom right.
    m_markPlace->addItems({tr("Top left"), tr("Top"), tr("Top right"), tr("Left"), tr("Centre"), tr("Right"),
                           tr("Bottom left"), tr("Bottom"), tr("Bottom right")});
    m_markPlace->setCurrentIndex(stored("export/markPosition", 8).toInt());
    form->addRow(tr("Place"), m_markPlace);
    m_markOpacity = spinBox(5, 100, 1, QStringLiteral(" %"));
    m_markOpacity->setValue(stored("export/markOpacity", 70).toInt());
    form->addRow(tr("Opacity"), m_markOpacity);
    m_markSize = spinBox(2, 60, 1, QStringLiteral(" %"));
    m_markSize->setValue(stored("export/markSize", 12).toInt());
    form->addRow(tr("Size"), m_markSize);
    return page;
}

// Called once, after both pages are built, because it uses controls from each. Controls that
// change what others may offer get slots of their own; the rest go straight to updateSummary().
void RenderDialog::connectControls()
{
    constexpr auto changed = &QComboBox::currentIndexChanged;
    connect(m_filmMode, &QPushButton::clicked, this, &RenderDialog::showFilmMode);
    // Returns to the tool format its radio button shows, so switching between film and tool keeps
    // that choice.
    connect(m_toolMode, &QPushButton::clicked, this, [this] {
        enterVideoToolMode(m_toolProres->isChecked() ? QStringLiteral("vtool-prores") : QStringLiteral("vtool-webm"));
    });
    // toggled comes from both radio buttons at a change, from one with false; acting on true alone
    // enters the mode once.
    connect(m_toolWebm, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            enterVideoToolMode(QStringLiteral("vtool-webm"));
    });
    connect(m_toolProres, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            enterVideoToolMode(QStringLiteral("vtool-prores"));
    });
    // Editing the path updates the tool page's label but not the notes.
    connect(m_file, &QLineEdit::textChanged, this, &RenderDialog::setToolFileLabel);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &RenderDialog::presetSelectionChanged);
    connect(m_saveProfile, &QPushButton::clicked, this, &RenderDialog::saveAsProfile);
    connect(m_deleteProfile, &QPushButton::clicked, this, &RenderDialog::deleteProfile);
    connect(m_importProfiles, &QPushButton::clicked, this, &RenderDialog::importProfiles);
    connect(m_exportProfiles, &QPushButton::clicked, this, &RenderDialog::exportProfiles);
    connect(m_close, &QPushButton::clicked, this, &RenderDialog::reject);
    connect(m_addToQueue, &QPushButton::clicked, this, &RenderDialog::addToRenderQueue);
    // The start is noted after exportNow() returns, so the time the user spends on its questions
    // about the file does not spoil the estimate in exportProgress().
    connect(m_exportNow, &QPushButton::clicked, this, [this] {
        exportNow();
        m_startedMs = steadyMillis();
    });
    connect(m_exporter, &Exporter::progress, this, &RenderDialog::exportProgress);
    connect(m_exporter, &Exporter::finished, this, &RenderDialog::exportFinished);
    connect(m_format, changed, this, &RenderDialog::formatChanged);
    // The argument tells that the video codec changed, which may call for another file suffix; a
    // change of the sound codec leaves the file name alone.
    connect(m_videoCodec, changed, this, [this] { updateCodecControls(true); });
    connect(m_audioCodec, changed, this, [this] { updateCodecControls(false); });
    connect(m_alpha, &QCheckBox::toggled, this, &RenderDialog::alphaToggled);
    connect(m_hdr, changed, this, &RenderDialog::hdrChanged);
    // The width and height boxes show for "Own size" alone. updateCodecControls() repeats this for
    // changes that do not pass through here.
    connect(m_size, changed, this, [this] {
        const bool own = m_size->currentData().toSize() == kOwnSize;
        m_width->setVisible(own);
        m_times->setVisible(own);
        m_height->setVisible(own);
        updateSummary();
    });
    for (QComboBox *c : {m_sampleRate, m_rate, m_reframe, m_rateMode, m_profile, m_encoder, m_audioKbps, m_channels,
                         m_markKind, m_webPage})
        connect(c, changed, this, &RenderDialog::updateSummary);
    for (QSpinBox *s : {m_width, m_height, m_videoKbps, m_quality, m_nits})
        connect(s, &QSpinBox::valueChanged, this, &RenderDialog::updateSummary);
}

QString RenderDialog::fileName() const
{
    return m_file->text().trimmed();
}

void RenderDialog::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Fills the controls in order of dependence: container, video codec, profile, and later sound
// codec, channels and sample rate. Each list is rebuilt by the choice before it, so a value set
// too early would be lost or not found. The output path in s is not used; the file keeps its
// folder and base name.
void RenderDialog::applySettings(const QString &container, const EncodeSettings &s)
{
    // Holds the slots back meanwhile: transparency and HDR do not switch each other off, the file
    // is not renamed and the notes are not rebuilt at each step.
    m_updating = true;
    choose(m_format, container);
    // Called directly, because choosing the container that is already shown sends no signal and
    // the codec lists would stay as they are.
    formatChanged();
    choose(m_videoCodec, s.videoCodec());
    // Loads the profiles of the codec just chosen, so that the profile can be found below.
    updateCodecControls();
    if (!s.profile.isEmpty())
        choose(m_profile, s.profile);

    if (s.size.isEmpty() || s.size == m_project.size) {
        m_size->setCurrentIndex(0);
    } else {
        chooseSize(s.size);
    }

    // Zero is the item for the project's rate, taken when the rate is missing or equals the
    // project's without the ntsc flag. Otherwise it is coded as in the list: 24 with the flag
    // gives 241, the 23.976 item.
    int rate = 0;
    if (s.fps > 0 && !(s.fps == m_project.fps && !s.ntsc))
        rate = s.fps * 10 + (s.ntsc ? 1 : 0);
    choose(m_rate, rate);

    choose(m_reframe, s.reframe);
    choose(m_rateMode, s.rateMode);
    m_videoKbps->setValue(s.videoKbps);
    m_quality->setValue(s.quality);
    // "auto" in the settings gives way to the encoder set in the performance settings; a named
    // encoder is kept.
    choose(m_encoder, s.encoder == QLatin1String("auto") ? m_context->performance().settings().encoder : s.encoder);

    m_alpha->setChecked(s.alpha);
    choose(m_webPage, s.webPage);
    choose(m_hdr, s.hdr);
    m_nits->setValue(s.hdrPeak);

    choose(m_audioCodec, s.audioCodec);
    // The channels and sample rates must fit the new sound codec before they are chosen below: 5.1
    // is not in the list while MP3 is selected.
    updateCodecControls();
    // Takes the closest listed bit rate, as the settings may hold one that is not offered. The
    // comparison is strict, so the lower one wins a tie: 224 lies 32 from both 192 and 256 and
    // becomes 192.
    int nearest = 0;
    for (int i = 1; i < m_audioKbps->count(); ++i)
        if (std::abs(m_audioKbps->itemData(i).toInt() - s.audioKbps)
            < std::abs(m_audioKbps->itemData(nearest).toInt() - s.audioKbps))
            nearest = i;
    m_audioKbps->setCurrentIndex(nearest);
    choose(m_channels, s.channels);
    choose(m_sampleRate, s.sampleRate);
    updateCodecControls();

    const QString text = s.watermarkText.trimmed();
    const QString image = s.watermarkImage.trimmed();
    // A picture goes before a text when both are given. With neither, just the kind turns to None,
    // and the fields keep their contents for the next time.
    if (!text.isEmpty() || !image.isEmpty()) {
        choose(m_markKind, image.isEmpty() ? 1 : 2);
        if (!text.isEmpty())
            m_markText->setText(s.watermarkText);
        if (!image.isEmpty())
            m_markImage->setText(s.watermarkImage);
        m_markPlace->setCurrentIndex(s.watermarkPosition);
        m_markOpacity->setValue(s.watermarkOpacity);
        m_markSize->setValue(s.watermarkSize);
    } else {
        choose(m_markKind, 0);
    }

    // Fields the settings do not name keep what the user typed.
    for (auto it = s.metadata.cbegin(); it != s.metadata.cend(); ++it)
        if (QLineEdit *edit = m_metadataEdits.value(it.key()))
            edit->setText(it.value());

    // Released before the last step, as updateSummary() returns at once while the flag is set; the
    // call to updateCodecControls() below then rebuilds the notes a single time for the finished
    // state.
    m_updating = false;
    m_file->setText(QDir::toNativeSeparators(outputPathFor(container, s.videoCodec())));
    updateCodecControls();
}

// Reads the controls into settings without changing them; besides the exports, the notes and saved
// profiles are built from it. Profile, transparency, web page and HDR count only while their
// control is enabled, so a leftover choice does not reach a codec that cannot carry it.
EncodeSettings RenderDialog::makeJob() const
{
    EncodeSettings j;
    j.path = QDir::fromNativeSeparators(m_file->text().trimmed());
    j.codec = valueOf(m_videoCodec);
    if (j.codec.isEmpty())
        j.codec = QStringLiteral("h264");
    j.profile = m_profile->isEnabled() ? valueOf(m_profile) : QString();

    QSize size = m_size->currentData().toSize();
    if (size == kAsProject)
        size = m_project.size;
    else if (size == kOwnSize)
        size = QSize(m_width->value(), m_height->value());
    // Rounded down to even sides of at least 2, so a typed 1081 becomes 1080.
    j.size = QSize(qMax(2, size.width() / 2 * 2), qMax(2, size.height() / 2 * 2));

    // Undoes the coding of the rate list: 601 gives 60 fps with the ntsc flag, 600 gives 60
    // without it. Zero takes the project's rate, and the flag stays off.
    const int f = m_rate->currentData().toInt();
    j.fps = f == 0 ? m_project.fps : f / 10;
    j.ntsc = f % 10 == 1;

    j.reframe = valueOf(m_reframe);
    j.rateMode = valueOf(m_rateMode);
    j.encoder = valueOf(m_encoder);
    j.videoKbps = m_videoKbps->value();
    j.quality = m_quality->value();

    j.alpha = m_alpha->isEnabled() && m_alpha->isChecked();
    j.webPage = m_webPage->isEnabled() ? valueOf(m_webPage) : QString();
    j.hdr = m_hdr->isEnabled() ? valueOf(m_hdr) : QString();
    j.hdrPeak = m_nits->value();

    j.audioCodec = valueOf(m_audioCodec);
    if (j.audioCodec.isEmpty())
        j.audioCodec = QStringLiteral("aac");
    j.audioKbps = m_audioKbps->currentData().toInt();
    j.channels = m_channels->currentData().toInt();
    j.sampleRate = m_sampleRate->currentData().toInt();
    // MP3 and MP2 do not carry the surround layouts, so 6 or 8 channels become stereo.
    if ((j.audioCodec == QLatin1String("mp3") || j.audioCodec == QLatin1String("mp2")) && j.channels > 5)
        j.channels = 2;
    if (j.audioCodec == QLatin1String("none"))
        j.channels = 2;

    // Only the field of the chosen kind is passed on, so a text left behind a picture mark does
    // not appear in the film.
    const int kind = m_markKind->currentData().toInt();
    if (kind == 1)
        j.watermarkText = m_markText->text().trimmed();
    else if (kind == 2)
        j.watermarkImage = QDir::fromNativeSeparators(m_markImage->text().trimmed());
    j.watermarkPosition = m_markPlace->currentIndex();
    j.watermarkOpacity = m_markOpacity->value();
    j.watermarkSize = m_markSize->value();

    // Empty fields are left out altogether instead of being written as empty values.
    for (auto it = m_metadataEdits.cbegin(); it != m_metadataEdits.cend(); ++it) {
        const QString value = it.value()->text().trimmed();
        if (!value.isEmpty())
            j.metadata.insert(it.key(), value);
    }
    j.background = m_background->isChecked();
    return j;
}

void RenderDialog::formatChanged()
{
    const QString container = valueOf(m_format);
    const ContainerFormat *row = findContainerFormat(container);
    if (!row)
        return;
    // Remembered rather than simply cleared at the end: applySettings() calls this with the flag
    // already set, and it has to stay set afterwards. Clearing and refilling the lists sends
    // signals, which must not rename the file in between.
    const bool wasUpdating = m_updating;
    m_updating = true;
    // Read before the list is cleared, so the same codec can be chosen again if the new container
    // offers it. If not, the combo stays on the container's first codec.
    const QString video = valueOf(m_videoCodec);
    m_videoCodec->clear();
    for (const QString &c : row->videoCodecs)
        m_videoCodec->addItem(videoCodecName(c), c);
    choose(m_videoCodec, video);
    const QString audio = valueOf(m_audioCodec);
    m_audioCodec->clear();
    for (const QString &a : row->audioCodecs)
        m_audioCodec->addItem(soundCodecLabel(container, a), a);
    choose(m_audioCodec, audio);
    m_updating = wasUpdating;
    // A user's change of format gives the file the new suffix; when applySettings() is at work, it
    // sets the path itself at the end.
    if (!wasUpdating)
        m_file->setText(QDir::toNativeSeparators(outputPathFor(container, valueOf(m_videoCodec))));
    updateCodecControls();
}

// Brings the dependent controls in line with the chosen codecs and container: what is enabled,
// which items are listed, which choices must be dropped. It may be called repeatedly, since
// choices that are still possible are kept. fromVideoCodec is true when the video codec itself was
// changed, the one case in which the file gets a new suffix here.
void RenderDialog::updateCodecControls(bool fromVideoCodec)
{
    const QString c = valueOf(m_videoCodec);
    const QString a = valueOf(m_audioCodec);
    const bool picture = !c.isEmpty() && c != QLatin1String("none");
    const QString container = valueOf(m_format);

    // The codec whose profiles are listed is kept as a property of the combo. Without this test
    // each call would refill the list and put the user's profile back to the default.
    if (m_profile->property("codec").toString() != c) {
        const QSignalBlocker block(m_profile);
        m_profile->clear();
        for (const QString &p : codecProfiles(c))
            m_profile->addItem(codecProfileName(c, p), p);
        // "hq" is the default where the codec has it; otherwise the first profile stays selected.
        choose(m_profile, QStringLiteral("hq"));
        m_profile->setProperty("codec", c);
    }
    m_profile->setEnabled(!codecProfiles(c).isEmpty());

    for (QWidget *w : std::initializer_list<QWidget *>{m_size, m_width, m_height, m_reframe, m_rate})
        w->setEnabled(picture);
    const bool own = m_size->currentData().toSize() == kOwnSize;
    m_width->setVisible(own);
    m_times->setVisible(own);
    m_height->setVisible(own);

    // Bit rate and quality exclude each other: with "quality" chosen the bit rate box is off. JPEG
    // has no bit rate modes but takes a quality, so it is named on its own.
    const bool bitrate = codecUsesBitrate(c);
    const bool quality = valueOf(m_rateMode) == QLatin1String("quality");
    m_rateMode->setEnabled(bitrate);
    m_videoKbps->setEnabled(bitrate && !quality);
    m_quality->setEnabled((bitrate && quality) || c == QLatin1String("jpeg"));

    m_encoder->setEnabled(c == QLatin1String("h264") || c == QLatin1String("hevc") || c == QLatin1String("av1"));
    m_alpha->setEnabled(codecSupportsAlpha(c));
    // A codec without an alpha channel must not keep the tick. Signals are blocked so that
    // alphaToggled() does not start a second round of updates from within this one.
    if (!m_alpha->isEnabled() && m_alpha->isChecked()) {
        const QSignalBlocker block(m_alpha);
        m_alpha->setChecked(false);
    }
    m_webPage->setEnabled(picture && (container == QLatin1String("mp4") || container == QLatin1String("webm")));
    m_hdr->setEnabled(codecSupportsHdr(c));
    if (!m_hdr->isEnabled() && m_hdr->currentIndex() != 0) {
        const QSignalBlocker block(m_hdr);
        m_hdr->setCurrentIndex(0);
    }
    // The peak is set for PQ alone; for HLG the notes name a fixed 1000 nits.
    m_nits->setEnabled(m_hdr->isEnabled() && valueOf(m_hdr) == QLatin1String("pq"));

    static const QStringList kBitrateSound = {"aac", "mp3", "opus", "ac3", "eac3", "mp2"};
    const bool mp3 = a == QLatin1String("mp3") || a == QLatin1String("mp2");
    const bool dolby = a == QLatin1String("ac3") || a == QLatin1String("eac3");
    m_audioKbps->setEnabled(kBitrateSound.contains(a));
    m_channels->setEnabled(a != QLatin1String("none"));
    m_sampleRate->setEnabled(a != QLatin1String("none"));

    // Items a codec cannot carry are left out; the choice falls back with signals blocked.
    {
        // Mono and Stereo, the first two items, remain, and the surround items are added anew.
        // With 7.1 chosen, a change to AC-3 falls back to 5.1 and a change to MP3 to stereo, while
        // Mono is found again with any codec.
        const QSignalBlocker block(m_channels);
        const int chosen = m_channels->currentData().toInt();
        while (m_channels->count() > 2)
            m_channels->removeItem(2);
        if (!mp3)
            m_channels->addItem(tr("5.1 surround (dialogue in the centre)"), 6);
        if (!mp3 && !dolby)
            m_channels->addItem(tr("7.1 surround (dialogue in the centre)"), 8);
        const int at = m_channels->findData(chosen);
        if (at >= 0)
            m_channels->setCurrentIndex(at);
        else if (m_channels->findData(6) >= 0)
            choose(m_channels, 6);
        else
            choose(m_channels, 2);
    }
    {
        const QSignalBlocker block(m_sampleRate);
        // The lossless codecs get all four rates, Opus 48 kHz alone, AAC up to 96 kHz, and the
        // others 44.1 and 48. A rate that is no longer listed, or an empty list at the start,
        // falls back to 48 kHz, the rate of the mix.
        const bool all = a == QLatin1String("flac") || a == QLatin1String("alac") || isPcm(a);
        const int chosen = m_sampleRate->currentData().toInt();
        m_sampleRate->clear();
        if (all || a != QLatin1String("opus"))
            m_sampleRate->addItem(tr("%1 kHz").arg(figureText(44100 / 1000.0, -1)), 44100);
        m_sampleRate->addItem(tr("%1 kHz").arg(figureText(48000 / 1000.0, -1)), 48000);
        if (all || a == QLatin1String("aac"))
            m_sampleRate->addItem(tr("%1 kHz").arg(figureText(96000 / 1000.0, -1)), 96000);
        if (all)
            m_sampleRate->addItem(tr("%1 kHz").arg(figureText(192000 / 1000.0, -1)), 192000);
        const int at = m_sampleRate->findData(chosen);
        m_sampleRate->setCurrentIndex(at >= 0 ? at : m_sampleRate->findData(48000));
    }

    // Without a picture neither the video settings nor a watermark have a use; the file and sound
    // tabs stay open.
    m_tabs->setTabEnabled(1, picture);
    m_tabs->setTabEnabled(3, picture);

    if (!m_updating && picture && fromVideoCodec)
        m_file->setText(QDir::toNativeSeparators(outputPathFor(container, c)));
    updateSummary();
}

void RenderDialog::alphaToggled(bool on)
{
    // While settings are being applied both values come from the same source and are set as given.
    if (m_updating)
        return;
    // Transparency in ProRes needs one of the 4444 profiles, so another one is replaced. HDR is
    // switched off, as the two exclude each other; hdrChanged() then finds HDR off and does not
    // answer back.
    if (on) {
        if (valueOf(m_videoCodec) == QLatin1String("prores") && !valueOf(m_profile).startsWith(QLatin1String("4444")))
            choose(m_profile, QStringLiteral("4444"));
        m_hdr->setCurrentIndex(0);
    }
    updateSummary();
}

void RenderDialog::hdrChanged()
{
    // The other half of the exclusion: choosing an HDR kind takes the transparency tick away.
    // alphaToggled() is then called with false and touches nothing but the notes, so the two do
    // not loop.
    if (!m_updating && !valueOf(m_hdr).isEmpty() && m_alpha->isChecked())
        m_alpha->setChecked(false);
    updateCodecControls();
}

void RenderDialog::chooseSize(const QSize &size)
{
    const int at = m_size->findData(size);
    if (at >= 0) {
        m_size->setCurrentIndex(at);
        return;
    }
    // The last item is "Own size". It is chosen first, which shows the boxes, and their range may
    // then limit the numbers.
    m_size->setCurrentIndex(m_size->count() - 1);
    m_width->setValue(size.width());
    m_height->setValue(size.height());
}

// Gives the film another shape with the project's shorter side as the new shorter side. For a 1920
// × 1080 project 9:16 becomes 1080 × 1920, 4:5 becomes 1080 × 1350 and 1:1 becomes 1080 × 1080.
void RenderDialog::applyShape(const QSize &shape)
{
    const int w = shape.width();
    const int h = shape.height();
    if (w <= 0 || h <= 0)
        return;
    const int s = qMin(m_project.size.width(), m_project.size.height());
    // Takes half the wanted length, rounds it and doubles it, so the result is even: 1080 × 16 / 9
    // × 0.5 = 960 gives 1920.
    const auto even = [](double half) { return qMax(2, 2 * int(std::lround(half))); };
    QSize size;
    if (w < h)
        size = QSize(qMax(2, s), even(double(s) * h / w * 0.5));
    else
        size = QSize(even(double(w) * s / h * 0.5), qMax(2, s));

    if (size == m_project.size)
        m_size->setCurrentIndex(0);
    else
        chooseSize(size);

    const double x = double(size.width()) / size.height();
    const double p = m_project.size.height() > 0 ? double(m_project.size.width()) / m_project.size.height() : 0;
    // The proposed way to fit follows the new shape. The same shape as the project, or a wide one
    // from 1.5 up, keeps the whole picture; tall frames below 0.7, such as 9:16 = 0.5625, get the
    // blurred copy; those between, such as 4:5 = 0.8, are filled and cropped.
    QString reframe = QStringLiteral("fit");
    if (std::abs(x - p) >= 0.01) {
        if (x < 0.7)
            reframe = QStringLiteral("blur");
        else if (x < 1.5)
            reframe = QStringLiteral("fill");
    }
    choose(m_reframe, reframe);
    updateCodecControls();
    // A click toggles a checkable button by itself, so the marks are set again from the size;
    // clicking the shape already in use leaves it lit.
    updateShapeButtons();
}

// The size as chosen, with the typed numbers not yet rounded to even as makeJob() does; it serves
// to compare shapes.
QSize RenderDialog::sizeInUse() const
{
    const QSize item = m_size->currentData().toSize();
    if (item == kAsProject)
        return m_project.size;
    if (item == kOwnSize)
        return QSize(m_width->value(), m_height->value());
    return item;
}

void RenderDialog::updateShapeButtons()
{
    const QSize size = sizeInUse();
    const double x = size.height() > 0 ? double(size.width()) / size.height() : 0;
    for (QPushButton *b : m_shapeButtons) {
        const QSize shape = b->property("shape").toSize();
        // Compared as ratios with a small tolerance, so near sizes count too: 1360 × 768 = 1.771
        // lights 16:9 = 1.778. With no height the ratio is 0 and no button is lit.
        b->setChecked(std::abs(x - double(shape.width()) / shape.height()) < 0.01);
        b->setEnabled(m_size->isEnabled());
    }
}

// Keeps folder and base name and replaces the suffix by the one for this container and codec. Only
// the last suffix goes: "trip.final.mov" keeps "trip.final", and a name without one is used whole.
// An empty field gives the film's name in the home folder.
QString RenderDialog::outputPathFor(const QString &container, const QString &codec) const
{
    QString path = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (path.isEmpty())
        path = QDir::homePath() + QLatin1Char('/') + m_filmName;
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.path() + QLatin1Char('/') + base + QLatin1Char('.') + outputSuffix(container, codec);
}

void RenderDialog::updateSummary()
{
    // Many controls change in a row while settings are applied; applySettings() calls for the
    // notes once they have settled.
    if (m_updating)
        return;
    setToolFileLabel(m_file->text().trimmed());
    updateShapeButtons();
    const EncodeSettings j = makeJob();
    // In seconds; a project rate below 1 gives 0, so the length note and the size estimate stay
    // out.
    const double length = m_project.fps >= 1 ? double(m_project.endFrame()) / m_project.fps : 0;
    QStringList notes;
    if (m_lengthLimit > 0 && length > m_lengthLimit)
        notes << tr("The film is %1 long; this place takes films up to %2.")
                     .arg(formatMinutesSeconds(length), formatMinutesSeconds(m_lengthLimit));
    // The exporter's own rule names what this codec or container cannot carry.
    normalise(j, &notes);
    const bool picture = j.hasPicture();
    if (picture) {
        const QString missing = missingVideoEncoder(j);
        if (!missing.isEmpty())
            notes << missing;
        const double projectShape =
            m_project.size.height() > 0 ? double(m_project.size.width()) / m_project.size.height() : 0;
        const double jobShape = double(j.size.width()) / j.size.height();
        // A difference of up to half a percent counts as the same shape, so the rounding to even
        // sides does not bring up a note about bars or cropping.
        if (std::abs(projectShape / jobShape - 1) > 0.005) {
            if (j.reframe == QLatin1String("fill"))
                notes << tr("Another shape: the picture fills the frame and its edges are cropped.");
            else if (j.reframe == QLatin1String("blur"))
                notes << tr("Another shape: the whole picture sits on a blurred copy of itself.");
            else
                notes << tr("Another shape: the whole picture, with bars.");
        }
        if (!j.hdr.isEmpty())
            notes << tr("HDR: the picture is lifted from SDR into 10-bit BT.2020; the brightest parts reach %1 nits.")
                         .arg(j.hdr == QLatin1String("pq") ? j.hdrPeak : 1000);
        if (j.alpha)
            notes << tr("Where no clip covers the frame stays transparent.");
        if (j.webPage == QLatin1String("loop"))
            notes << tr("For a website: a silent loop that plays by itself while it is seen, with its poster, the "
                        "JORV player and a page with the code to paste.");
        else if (!j.webPage.isEmpty())
            notes << tr("For a website: the poster, the JORV player, WebVTT captions and a page with the code to "
                        "paste go beside the film.");
        if (isPictureFormat(j.codec))
            notes << tr("One picture per frame: %1")
                         .arg(QFileInfo(pictureSequenceName(j).replace(QLatin1String("%06d"), QLatin1String("000000")))
                                  .fileName());
    }

    // The size of the picture can be foretold only when a bit rate is set; at constant quality it
    // depends on the film.
    const bool counted = picture && codecUsesBitrate(j.codec) && j.rateMode != QLatin1String("quality");
    // One kbit/s is 125 bytes a second: 8000 kbit/s over 60 seconds make 60 MB, and 192 kbit/s of
    // sound add 1.44 MB, so the note says about 61 MB.
    double bytes = counted ? double(j.videoKbps) * 125 * length : 0;
    const QString a = j.audioCodec;
    if (isPcm(a)) {
        // Bytes per sample: 24-bit PCM takes 3, 32-bit float 4, the other PCM kinds 2. A minute of
        // 48 kHz stereo at 24 bits is 48000 × 2 × 60 × 3, about 17 MB.
        const int width = a == QLatin1String("pcm24") ? 3 : a == QLatin1String("pcm32f") ? 4 : 2;
        bytes += double(j.sampleRate) * j.channels * length * width;
    } else if (a != QLatin1String("none") && a != QLatin1String("flac") && a != QLatin1String("alac")) {
        double sound = double(j.audioKbps) * 125 * length;
        // Surround is reckoned above the chosen rate: 5.1 at 192 kbit/s counts as 192 × 6 / 3 =
        // 384.
        if (j.channels >= 6)
            sound = sound * j.channels / 3;
        bytes += sound;
    }
    // Left out when there is a picture whose size is unknown, since the sound alone would mislead.
    // What is shown is at least 1 MB.
    if (bytes > 0 && (!picture || counted)) {
        const double mb = qMax(1.0, double(std::llround(bytes / 1e6)));
        notes << tr("About %1 MB.").arg(QString::number(mb, 'g', QLocale::FloatingPointShortest));
    }
    m_notes->setText(notes.join(QStringLiteral("  ")));
}

void RenderDialog::chooseOutputFile()
{
    const QString suffix = outputSuffix(valueOf(m_format), valueOf(m_videoCodec));
    const QString chosen =
        askSaveFile(tr("Export"), fileName(), QStringLiteral("%1 (*.%2)").arg(m_format->currentText(), suffix));
    // A cancelled dialog leaves the path as it was, which exportNow() relies on when it looks at
    // the field again.
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

void RenderDialog::chooseWatermarkPicture()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Watermark"), m_markImage->text().trimmed(),
                                                        tr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)"));
    if (chosen.isEmpty())
        return;
    m_markImage->setText(QDir::toNativeSeparators(chosen));
    // Choosing a logo also switches the watermark to the picture kind, so the choice shows in the
    // film without a second step.
    choose(m_markKind, 2);
}

// Questions go through the context's own asker when it has one, and to a message box otherwise.
// Both return a standard button value, which callers compare with QMessageBox::Yes.
int RenderDialog::ask(const QString &title, const QString &text, int buttons, int defaultButton)
{
    if (m_context->questionAsker())
        return m_context->questionAsker()(this, title, text, buttons, defaultButton);
    return outsideTextMessage(this, QMessageBox::Question, title, text, QMessageBox::StandardButtons(buttons),
                              QMessageBox::StandardButton(defaultButton));
}

void RenderDialog::tell(const QString &title, const QString &text)
{
    if (m_context->questionAsker())
        m_context->questionAsker()(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    else
        outsideTextMessage(this, QMessageBox::Warning, title, text);
}

QString RenderDialog::askSaveFile(const QString &caption, const QString &start, const QString &filter)
{
    if (m_context->saveFileChooser())
        return m_context->saveFileChooser()(this, caption, start, filter);
    return QFileDialog::getSaveFileName(this, caption, start, filter);
}

QString RenderDialog::askOpenFile(const QString &caption, const QString &filter)
{
    if (m_context->openFilesChooser()) {
        const QStringList files = m_context->openFilesChooser()(this, caption, QString(), filter, false);
        // value(0) gives an empty path when no file was chosen, which callers treat as cancelled,
        // as with the file dialog below.
        return files.value(0);
    }
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
}

// Milliseconds for measuring spans, not a time of day: without a clock from the context they count
// from the first call. Only differences mean anything, as in exportProgress().
qint64 RenderDialog::steadyMillis() const
{
    if (m_context->windowClock())
        return m_context->windowClock()();
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

QString RenderDialog::lastPreset() const
{
    return m_store ? m_store->value(QStringLiteral("export/lastPreset"), QStringLiteral("yt-1080")).toString()
                   : QStringLiteral("yt-1080");
}

// Rebuilds the tree from the profiles and presets and selects the entry with this key, which also
// applies its settings. If no entry has the key, nothing is selected and the controls stay as they
// are.
void RenderDialog::fillFormatTree(const QString &key)
{
    // Clearing and selecting would send the selection signal several times, also for a half-built
    // tree. It is blocked, and presetSelectionChanged() is called once below for the entry found.
    const bool wasBlocked = m_tree->blockSignals(true);
    m_tree->clear();
    QMap<QString, QTreeWidgetItem *> groups;
    QTreeWidgetItem *found = nullptr;
    QFont groupFont = m_tree->font();
    groupFont.setWeight(QFont::Bold);
    const auto add = [&](const ExportPreset &r) {
        // The video tool formats have a page of their own and do not appear among the films.
        if (r.id.startsWith(QLatin1String("vtool-")))
            return;
        // A reference into the map: a group seen for the first time is null here, and the heading
        // made below is stored through it. Headings are enabled but not selectable, so they do not
        // count as chosen formats.
        QTreeWidgetItem *&group = groups[r.group];
        if (!group) {
            group = new QTreeWidgetItem(m_tree, {r.group});
            group->setFlags(Qt::ItemIsEnabled);
            group->setFont(0, groupFont);
            group->setForeground(0, kAccent);
        }
        auto *item = new QTreeWidgetItem(group, {r.name});
        item->setData(0, Qt::UserRole, r.id);
        const EncodeSettings ps = presetSettings(r, m_project);
        QString tip = ps.hasPicture()
            ? tr("%1 · %2 × %3").arg(videoCodecName(ps.videoCodec())).arg(ps.size.width()).arg(ps.size.height())
            : audioCodecName(ps.audioCodec);
        if (r.maxSeconds > 0)
            tip += QStringLiteral(" · ") + tr("up to %1").arg(formatMinutesSeconds(r.maxSeconds));
        item->setToolTip(0, tip);
        if (r.id == key)
            found = item;
    };
    // Profiles go first, which puts the user's own group above the built-in ones.
    for (const ExportPreset &r : std::as_const(m_profiles))
        add(r);
    for (const ExportPreset &r : std::as_const(m_presets))
        add(r);
    m_tree->expandAll();
    if (found) {
        m_tree->setCurrentItem(found);
        found->setSelected(true);
        m_tree->scrollToItem(found, QAbstractItemView::EnsureVisible);
        presetSelectionChanged();
    }
    // Put back to the former state and not simply to false, in case the caller had blocked the
    // tree already.
    m_tree->blockSignals(wasBlocked);
}

// Turns the selected rows into presets by their id. The pointers lead into m_profiles and
// m_presets, so they must not be kept once a profile is added or removed.
QList<const ExportPreset *> RenderDialog::selectedPresets() const
{
    QList<const ExportPreset *> sel;
    for (const QTreeWidgetItem *item : m_tree->selectedItems()) {
        const QString id = item->data(0, Qt::UserRole).toString();
        for (const ExportPreset &r : m_profiles)
            if (r.id == id)
                sel.append(&r);
        for (const ExportPreset &r : m_presets)
            if (r.id == id)
                sel.append(&r);
    }
    return sel;
}

void RenderDialog::presetSelectionChanged()
{
    const QList<const ExportPreset *> sel = selectedPresets();
    const ExportPreset *s = sel.value(0);
    // With several rows selected, the current one, which the user touched last, fills the
    // controls; if it is not among them, the first does.
    const QString current = m_tree->currentItem() ? m_tree->currentItem()->data(0, Qt::UserRole).toString() : QString();
    for (const ExportPreset *r : sel)
        if (r->id == current) {
            s = r;
            break;
        }
    m_deleteProfile->setEnabled(s && s->id.startsWith(QLatin1String("custom:")));
    if (m_queue)
        m_addToQueue->setText(sel.size() < 2 ? tr("Add to render queue")
                                             : tr("Add %1 films to render queue").arg(sel.size()));
    // The window's own exporter makes one film at a time, so with two or more formats selected
    // only the queue button remains.
    m_exportNow->setEnabled(sel.size() <= 1 && !m_exporter->isRunning());
    if (!s)
        return;

    m_lengthLimit = s->maxSeconds;
    if (m_store)
        m_store->setValue(QStringLiteral("export/lastPreset"), s->id);
    EncodeSettings ps = presetSettings(*s, m_project);
    // A preset without a size or rate of its own follows the project. The values filled in by
    // presetSettings() are cleared again, so that the lists show "As the project" and not a
    // number.
    if (s->settings.size.isEmpty())
        ps.size = QSize(0, 0);
    if (s->settings.fps < 1)
        ps.fps = 0;
    // A built-in preset carries no watermark of the user's, so the one now in the controls is
    // kept; a saved profile brings its own.
    if (!s->id.startsWith(QLatin1String("custom:"))) {
        const EncodeSettings j = makeJob();
        ps.watermarkText = j.watermarkText;
        ps.watermarkImage = j.watermarkImage;
        ps.watermarkPosition = j.watermarkPosition;
        ps.watermarkOpacity = j.watermarkOpacity;
        ps.watermarkSize = j.watermarkSize;
    }
    // Fills the controls from the preset, replacing what was changed by hand since the last
    // selection.
    applySettings(s->container, ps);
}

// Shows the preset with this key in the mode it belongs to. For a film it returns whether the tree
// really has that entry selected afterwards, so an unknown key gives false.
bool RenderDialog::selectPreset(const QString &key)
{
    if (key.startsWith(QLatin1String("vtool-"))) {
        enterVideoToolMode(key);
        return m_videoToolMode;
    }
    showFilmMode();
    fillFormatTree(key);
    const QList<const ExportPreset *> sel = selectedPresets();
    return !sel.isEmpty() && sel.first()->id == key;
}

void RenderDialog::saveAsProfile()
{
    const QString proposed = m_tree->currentItem() ? m_tree->currentItem()->text(0) : QString();
    bool ok = false;
    QString name = m_context->textAsker()
        ? m_context->textAsker()(this, tr("Save as profile"), tr("Name of the profile"), proposed, &ok)
        : QInputDialog::getText(this, tr("Save as profile"), tr("Name of the profile"), QLineEdit::Normal, proposed,
                                &ok);
    name = name.trimmed();
    // A cancelled question and a name made of blanks both save nothing.
    if (!ok || name.isEmpty())
        return;
    ExportPreset p;
    // The "custom:" prefix is what marks a profile as the user's own: deleting and the handling of
    // watermarks test it.
    p.id = QStringLiteral("custom:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    p.group = tr("My profiles");
    p.name = name;
    p.suffix = name;
    p.container = valueOf(m_format);
    p.settings = makeJob();
    p.settings.path.clear();
    // "As the project" is stored as no size and no rate, so the profile follows whichever project
    // it is used in later, instead of fixing the numbers of this one. The output path is dropped
    // for the same reason.
    if (m_size->currentData().toSize() == kAsProject)
        p.settings.size = QSize();
    if (m_rate->currentData().toInt() == 0)
        p.settings.fps = 0;
    p.maxSeconds = m_lengthLimit;
    p.builtIn = false;
    m_profiles.append(p);
    if (m_store)
        saveExportProfiles(*m_store, m_profiles);
    // Selects the new profile, which also makes it the last used preset.
    fillFormatTree(p.id);
}

void RenderDialog::deleteProfile()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    const QString id = item->data(0, Qt::UserRole).toString();
    // Headings have no id and built-in presets have another prefix, so neither can be deleted.
    if (!id.startsWith(QLatin1String("custom:")))
        return;
    if (ask(tr("Delete this profile"), tr("Delete the profile \"%1\"?").arg(item->text(0)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The tree holds ids and not pointers, so its rows stay valid until fillFormatTree() rebuilds
    // them.
    m_profiles.removeIf([&id](const ExportPreset &r) { return r.id == id; });
    if (m_store)
        saveExportProfiles(*m_store, m_profiles);
    fillFormatTree(QString());
}

void RenderDialog::importProfiles()
{
    const QString path = askOpenFile(tr("Import profiles..."), tr("Export profiles (*.json)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QList<ExportPreset> list;
    QString why;
    if (file.open(QIODevice::ReadOnly))
        list = parseExportProfiles(file.readAll(), &why);
    else
        why = OpenFailure::reason(file, OpenFailure::Way::Read);
    // Covers a file that could not be opened, one that could not be read as profiles, and one
    // without entries. From here on the list has at least one, which last() below needs.
    if (list.isEmpty()) {
        tell(tr("Import profiles..."), why.isEmpty() ? tr("The file has no profiles.") : why);
        return;
    }
    for (ExportPreset &p : list) {
        // A new id for each, so the same file can be imported twice and deleting one copy leaves
        // the other.
        p.id = QStringLiteral("custom:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_profiles.append(p);
    }
    if (m_store)
        saveExportProfiles(*m_store, m_profiles);
    fillFormatTree(m_profiles.last().id);
    m_status->setText(tr("%n profile(s) imported.", nullptr, int(list.size())));
}

void RenderDialog::exportProfiles()
{
    if (m_profiles.isEmpty()) {
        tell(tr("Export profiles..."), tr("Save a profile first: choose the settings and press Save as profile."));
        return;
    }
    const QString path =
        askSaveFile(tr("Export profiles..."), QDir::homePath() + QStringLiteral("/JORV export profiles.json"),
                    tr("Export profiles (*.json)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = exportProfilesDocument(m_profiles);
    // A short write counts as a failure too, for example on a full disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        tell(tr("Export profiles..."), OpenFailure::reason(file, OpenFailure::Way::Write));
}

// Checks the path, asks before replacing a file, remembers the user's choices and starts the
// exporter. Each return before the store is written leaves both settings and window unchanged,
// apart from a path just chosen.
void RenderDialog::exportNow()
{
    if (m_exporter->isRunning())
        return;
    if (m_file->text().trimmed().isEmpty())
        chooseOutputFile();
    // Tested again because the file dialog may have been cancelled.
    if (m_file->text().trimmed().isEmpty())
        return;
    const EncodeSettings j = makeJob();
    // For a picture sequence the path itself is not a file that gets written, so its first
    // picture, numbered 000000, decides whether something would be replaced.
    QString decides = j.path;
    if (isPictureFormat(j.videoCodec()))
        decides = pictureSequenceName(j).replace(QLatin1String("%06d"), QLatin1String("000000"));
    if (QFileInfo::exists(decides)
        && ask(tr("Export"), tr("%1 already exists. Replace it?").arg(QFileInfo(decides).fileName()),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // Saved once the export is certain to go ahead; these values are read when the window is built
    // the next time.
    if (m_store) {
        m_store->setValue(QStringLiteral("export/background"), m_background->isChecked());
        m_store->setValue(QStringLiteral("export/author"), m_metadataEdits.value(QStringLiteral("artist"))->text());
        m_store->setValue(QStringLiteral("export/copyright"),
                          m_metadataEdits.value(QStringLiteral("copyright"))->text());
        m_store->setValue(QStringLiteral("export/markText"), m_markText->text());
        m_store->setValue(QStringLiteral("export/markImage"), m_markImage->text());
        m_store->setValue(QStringLiteral("export/markPosition"), m_markPlace->currentIndex());
        m_store->setValue(QStringLiteral("export/markOpacity"), m_markOpacity->value());
        m_store->setValue(QStringLiteral("export/markSize"), m_markSize->value());
    }
    // The window changes to its running state before start(), so whatever the exporter reports
    // finds the bar and the buttons ready. The Close button becomes Stop, and reject() does the
    // stopping.
    m_exportNow->setEnabled(false);
    m_addToQueue->setEnabled(false);
    m_close->setText(tr("Stop"));
    m_progress->setValue(0);
    m_status->setText(tr("Starting..."));
    m_exporter->start(m_project, j);
}

void RenderDialog::exportProgress(qint64 done, qint64 total)
{
    // The total is taken as at least 1 to keep the division defined; 250 of 1000 frames give 250
    // on the bar.
    m_progress->setValue(int(done * 1000 / qMax<qint64>(total, 1)));
    // Time spent, times frames left, divided by frames done: 250 of 1000 frames in 10 seconds give
    // 10000 × 750 / 250 / 1000 = 30 seconds. Before the first frame there is nothing to reckon
    // from, and it shows 0.
    const qint64 left = done < 1 ? 0 : (steadyMillis() - m_startedMs) * (total - done) / done / 1000;
    m_status->setText(tr("Frame %1 of %2 — about %3 s left").arg(done).arg(total).arg(left));
}

void RenderDialog::exportFinished(bool ok, const QString &message)
{
    // The buttons come back after a failure or a stop as well; the message then stays in the
    // status line and the bar where it was.
    m_exportNow->setEnabled(true);
    m_addToQueue->setEnabled(true);
    m_close->setText(tr("Close"));
    m_status->setText(message);
    if (!ok)
        return;
    m_progress->setValue(1000);
    // A finished tool is announced with its path so that it can be taken into the list of tools;
    // the question about opening the folder is for films.
    if (m_videoToolMode) {
        emit videoToolMade(QDir::fromNativeSeparators(m_file->text().trimmed()));
        m_status->setText(tr("The video tool is ready: it is under Effects › Video tools › My video tools. Drag it "
                             "onto any clip."));
        return;
    }
    if (ask(tr("Export"), tr("The film is ready. Open its folder?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes)
        == QMessageBox::Yes)
        openAddress(QUrl::fromLocalFile(QFileInfo(QDir::fromNativeSeparators(m_file->text().trimmed())).absolutePath()),
                    this);
}

void RenderDialog::reject()
{
    // During an export the first press only asks the exporter to stop, and the window stays until
    // exportFinished() has put the buttons back. Escape also arrives here, as QDialog sends it to
    // reject().
    if (m_exporter->isRunning()) {
        m_exporter->cancel();
        return;
    }
    QDialog::reject();
}

// Hands one film, or one for each selected format, to the queue. Each job carries the project as a
// written document, so edits made after this do not alter the queued film.
void RenderDialog::addToRenderQueue()
{
    if (!m_queue)
        return;
    const EncodeSettings j = makeJob();
    const QList<const ExportPreset *> sel = selectedPresets();
    QList<RenderQueue::Job> jobs;
    const auto job = [this](const EncodeSettings &settings, const QString &format) {
        RenderQueue::Job r;
        r.name = m_filmName;
        r.format = format;
        r.project = m_project.writeDocument();
        r.settings = settings;
        return r;
    };
    // With at most one format selected the controls decide, including what was changed by hand.
    // With several, each film takes its own preset, and the controls give just the watermark, the
    // metadata and the background setting.
    if (sel.size() < 2) {
        jobs.append(job(j, sel.isEmpty() ? videoCodecName(j.videoCodec()) : sel.first()->name));
    } else {
        const QFileInfo out(j.path);
        for (const ExportPreset *r : sel) {
            EncodeSettings ps = presetSettings(*r, m_project);
            ps.watermarkText = j.watermarkText;
            ps.watermarkImage = j.watermarkImage;
            ps.watermarkPosition = j.watermarkPosition;
            ps.watermarkOpacity = j.watermarkOpacity;
            ps.watermarkSize = j.watermarkSize;
            ps.metadata = j.metadata;
            ps.background = j.background;
            QString part = r->suffix;
            // These characters are not allowed in Windows file names, and a slash would point to
            // another folder: "9:16" becomes "9-16".
            for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
                part.replace(c, QLatin1Char('-'));
            // The preset's suffix goes into the name, which keeps the films of one order apart:
            // "trip.mp4" becomes "trip - 9-16.mp4" beside the original.
            ps.path = out.path() + QLatin1Char('/') + out.completeBaseName() + QStringLiteral(" - ") + part
                + QLatin1Char('.') + outputSuffix(r->container, ps.videoCodec());
            jobs.append(job(ps, r->name));
        }
    }
    for (RenderQueue::Job &r : jobs)
        m_queue->addJob(std::move(r));
    m_queue->start();
    m_status->setText(tr("%n film(s) added to the render queue. They render in the background while you edit.", nullptr,
                         int(jobs.size())));
    emit queued(int(jobs.size()));
}

void RenderDialog::setToolFileLabel(const QString &path)
{
    m_toolFile->setText(QDir::toNativeSeparators(path));
}

// Turns the window to the tool page and loads the tool preset into the same controls the film page
// uses, so makeJob() and exportNow() need no second path. A key without a preset changes nothing.
void RenderDialog::enterVideoToolMode(const QString &key)
{
    const ExportPreset *preset = nullptr;
    for (const ExportPreset &r : std::as_const(m_presets))
        if (r.id == key)
            preset = &r;
    if (!preset)
        return;
    m_videoToolMode = true;
    // The limit belongs to the film preset chosen before; left in place it would bring up a note
    // about a length that does not concern a tool.
    m_lengthLimit = 0;
    m_toolMode->setChecked(true);
    m_pages->setCurrentIndex(1);
    {
        // Checking the radio button would call this method again through toggled, so both buttons
        // are blocked meanwhile.
        const QSignalBlocker webm(m_toolWebm);
        const QSignalBlocker prores(m_toolProres);
        (key == QLatin1String("vtool-prores") ? m_toolProres : m_toolWebm)->setChecked(true);
    }
    {
        // No film format counts as chosen in this mode. The signal is blocked so that
        // presetSelectionChanged() does not run while the mode is being switched.
        const QSignalBlocker tree(m_tree);
        m_tree->clearSelection();
    }
    m_exportNow->setText(tr("Make the video tool"));
    m_exportNow->setEnabled(!m_exporter->isRunning());
    m_addToQueue->setVisible(false);
    EncodeSettings ps = presetSettings(*preset, m_project);
    // The zeros stand for the project's own size and rate, which applySettings() shows as "As the
    // project".
    ps.size = QSize(0, 0);
    ps.fps = 0;
    // Read before applySettings() replaces the controls, so the watermark in them is carried into
    // the tool.
    const EncodeSettings j = makeJob();
    ps.watermarkText = j.watermarkText;
    ps.watermarkImage = j.watermarkImage;
    ps.watermarkPosition = j.watermarkPosition;
    ps.watermarkOpacity = j.watermarkOpacity;
    ps.watermarkSize = j.watermarkSize;
    applySettings(preset->container, ps);
    setToolFileLabel(m_file->text().trimmed());
    updateSummary();
}

void RenderDialog::showFilmMode()
{
    // Already in film mode: just the page is set, and the preset is not loaded again, which would
    // undo changes made by hand.
    if (!m_videoToolMode) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_videoToolMode = false;
    m_filmMode->setChecked(true);
    m_pages->setCurrentIndex(0);
    m_exportNow->setText(tr("Export now"));
    m_addToQueue->setVisible(m_queue != nullptr);
    // The controls still hold the tool's settings, so the last film preset is applied again; it
    // also sets the length limit anew.
    fillFormatTree(lastPreset());
    updateSummary();
}

} // namespace editor
