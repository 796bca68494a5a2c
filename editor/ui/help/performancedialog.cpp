/*
 * Builds a tabbed dialog whose widgets start from a snapshot of the context's performance
 * settings, and reads them back into a fresh value when the caller asks for it; nothing is stored
 * from here. Two sources feed the labels meanwhile: a timer that re-reads decoder, memory, cache
 * and drive figures on the user interface thread, and a one-time survey of decoders and encoders
 * on the thread pool. Both start at the end of the constructor, once the widgets they write to
 * exist.
 */
#include "editor/ui/help/performancedialog.h"

#include "common/look.h"
#include "editor/app/hardwaresurvey.h"
#include "editor/catalog/namedicons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace editor {

namespace {

// Each tick also reads drive space and rebuilds the storage rows on the user interface thread, so
// a shorter interval costs more than a few new label texts.
constexpr int kRefreshMs = 1000;

// Calling an empty std::function throws, so a reader the context leaves unset yields default
// figures instead.
FrameCacheFigures figures(const std::function<FrameCacheFigures()> &read)
{
    return read ? read() : FrameCacheFigures();
}

// Made without a parent; the form it is added to hands it over to the tab page. The object name is
// the same on every such label, so it can't serve to find one of them.
QLabel *makeStatusLabel(const QString &text = QString())
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("status"));
    return label;
}

// A value that is not in the list leaves the box as it was, which for a freshly filled box is the
// first entry. With a stored card index of 1 and only card 0 present, findData gives -1, the card
// box stays on the system's choice, and settings() then returns -1 for the card.
void selectData(QComboBox *box, const QVariant &value)
{
    const int i = box->findData(value);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// Hands the new page's form back through the pointer, overwriting the one before. The constructor
// reuses one variable for its tabs, so rows land on the tab made last, and a tab's rows must be
// added before the next call.
QWidget *formTab(QTabWidget *tabs, const QString &title, QFormLayout **form)
{
    auto *page = new QWidget;
    *form = new QFormLayout(page);
    (*form)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    tabs->addTab(page, title);
    return page;
}

} // namespace

// Changes unit at 1024: 1023 stays "1023 MB", while 1536 becomes 1536 / 1024 = "1.5 GB". The texts
// are looked up under the QObject translation context, not the dialog's own.
QString PerformanceDialog::sizeText(qint64 mb)
{
    if (mb < 1024)
        return QObject::tr("%1 MB").arg(mb);
    const double gb = mb / 1024.0;
    // One decimal below 10240 MB, none from there on: 2560 gives "2.5 GB", 20480 gives "20 GB".
    // The choice is made before rounding, so 10239 still gets its decimal and reads "10.0 GB".
    return QObject::tr("%1 GB").arg(gb, 0, 'f', mb < 10240 ? 1 : 0);
}

// After the initialiser list m_context is never null, so the whole class dereferences it
// unchecked. The two paths are kept only for the rows of the storage tab.
PerformanceDialog::PerformanceDialog(const QString &projectPath, const QString &exportPath,
                                     std::shared_ptr<const EditorContext> context, QWidget *parent)
    : QDialog(parent)
    , m_context(context ? std::move(context) : EditorContext::empty())
    , m_projectPath(projectPath)
    , m_exportPath(exportPath)
{
    // Read once to fill the widgets; a change stored elsewhere while the dialog is open does not
    // reach them.
    const PerformanceSettings s = m_context->performance().settings();
    setWindowTitle(tr("Performance"));
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(tr("PERFORMANCE"));
    heading->setFont(uiFont(18, 700, 2));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::brass.name()));
    layout->addWidget(heading);

    auto *tabs = new QTabWidget;
    layout->addWidget(tabs, 1);
    QFormLayout *form = nullptr;

    // Graphics card
    formTab(tabs, tr("Graphics card"), &form);
    // One reading serves both the status text and the box for choosing a card, so both describe
    // the same set.
    const QList<GraphicsAdapter> adapters = graphicsAdapters();
    QStringList cardLines;
    for (const GraphicsAdapter &a : adapters) {
        if (a.software)
            cardLines.append(tr("%1 (no graphics card)").arg(a.name));
        else
            cardLines.append(tr("%1 · %2 · %3 video memory").arg(a.name, a.vendor, sizeText(a.videoMemoryMb)));
    }
    form->addRow(tr("Cards"), makeStatusLabel(cardLines.isEmpty() ? tr("None found") : cardLines.join(QLatin1Char('\n'))));

    // The visible texts are translated, the item data is what gets stored. settings() returns the
    // data, and selectData looks the stored value up by it, so renaming a data string makes saved
    // settings fall back to the first entry.
    m_decodingBox = new QComboBox;
    m_decodingBox->addItem(tr("Automatic: the graphics card when it can, else the processor"), QStringLiteral("auto"));
    m_decodingBox->addItem(tr("VA-API (Intel and AMD cards)"), QStringLiteral("vaapi"));
    m_decodingBox->addItem(tr("NVIDIA CUDA (NVDEC)"), QStringLiteral("cuda"));
    m_decodingBox->addItem(tr("VDPAU (older NVIDIA and AMD cards)"), QStringLiteral("vdpau"));
    m_decodingBox->addItem(tr("Processor only"), QStringLiteral("off"));
    selectData(m_decodingBox, s.decode);
    form->addRow(tr("Hardware decoding"), m_decodingBox);

    m_cardBox = new QComboBox;
    m_cardBox->addItem(tr("The system's choice"), -1);
    // Software adapters appear in the status text above but can't be chosen. The number shown is
    // the index plus one, the data is the index itself: with a software adapter at index 1, the
    // box offers cards 1 and 3, holding 0 and 2.
    for (const GraphicsAdapter &a : adapters)
        if (!a.software)
            m_cardBox->addItem(QStringLiteral("%1 · %2").arg(a.index + 1).arg(a.name), a.index);
    selectData(m_cardBox, s.gpu);
    m_cardBox->setToolTip(tr("With more than one graphics card, the one that decodes the footage. The other keeps the screen and the effects."));
    form->addRow(tr("Card for decoding"), m_cardBox);

    m_encoderBox = new QComboBox;
    m_encoderBox->addItem(tr("Automatic: the graphics card's encoder when there is one"), QStringLiteral("auto"));
    m_encoderBox->addItem(QStringLiteral("NVIDIA NVENC"), QStringLiteral("nvenc"));
    m_encoderBox->addItem(QStringLiteral("VA-API"), QStringLiteral("vaapi"));
    m_encoderBox->addItem(QStringLiteral("Intel Quick Sync"), QStringLiteral("qsv"));
    m_encoderBox->addItem(tr("Processor"), QStringLiteral("software"));
    selectData(m_encoderBox, s.encoder);
    form->addRow(tr("Hardware encoding"), m_encoderBox);

    m_availableLabel = makeStatusLabel(tr("Checking what this machine can do..."));
    form->addRow(tr("Available"), m_availableLabel);
    m_nowLabel = makeStatusLabel();
    form->addRow(tr("Now"), m_nowLabel);
    form->addRow(makeStatusLabel(tr("Effects, titles and transitions are put together on the processor with every core; "
                                    "the graphics card decodes the footage and encodes the export.")));

    // Processor and memory
    formTab(tabs, tr("Processor and memory"), &form);
    // Zero is the spin box's minimum, and the special text is shown in its place. settings()
    // returns the plain 0, not the thread count named in the text.
    m_threadsSpin = new QSpinBox;
    m_threadsSpin->setRange(0, 64);
    m_threadsSpin->setSpecialValueText(tr("All (%1)").arg(QThread::idealThreadCount()));
    m_threadsSpin->setValue(s.threads);
    form->addRow(tr("Threads per decoder"), m_threadsSpin);

    m_memoryCacheSpin = new QSpinBox;
    // The range has to come before the value: a spin box starts with 0 to 99 and would cut a
    // stored 2048 down to 99. The step of 256 only concerns the arrows and the wheel; other values
    // can be typed.
    m_memoryCacheSpin->setRange(0, 65536);
    m_memoryCacheSpin->setSingleStep(256);
    m_memoryCacheSpin->setSuffix(tr(" MB"));
    m_memoryCacheSpin->setSpecialValueText(tr("Automatic"));
    m_memoryCacheSpin->setValue(s.ramCacheMb);
    m_memoryCacheSpin->setToolTip(tr("Pictures already made are kept in memory so they play and scrub at once."));
    form->addRow(tr("Memory cache"), m_memoryCacheSpin);

    // The data is the divisor of the picture size, so 4 stands for a quarter, not for four times.
    m_scaleBox = new QComboBox;
    m_scaleBox->addItem(tr("Full"), 1);
    m_scaleBox->addItem(QStringLiteral("1/2"), 2);
    m_scaleBox->addItem(QStringLiteral("1/4"), 4);
    selectData(m_scaleBox, s.playbackScale);
    m_scaleBox->setToolTip(tr("A smaller picture plays smoothly on a slower machine; the export is always full size."));
    form->addRow(tr("Playback resolution"), m_scaleBox);

    m_memoryLabel = makeStatusLabel();
    form->addRow(tr("Memory"), m_memoryLabel);
    auto *emptyMemory = new QPushButton(namedIcon(QStringLiteral("trash")), tr("Empty the memory cache"));
    // Acts at once, so Cancel does not bring the pictures back. The callback may be unset, hence
    // the test, and the direct refresh shows the new figures without waiting for the next tick.
    connect(emptyMemory, &QPushButton::clicked, this, [this] {
        if (m_context->frameCacheAccess().clearMemory)
            m_context->frameCacheAccess().clearMemory();
        refresh();
    });
    form->addRow(QString(), emptyMemory);

    // Cache and rendering
    formTab(tabs, tr("Cache and rendering"), &form);
    m_diskCacheBox = new QCheckBox(tr("Keep pictures that are slow to make on disk (render cache)"));
    m_diskCacheBox->setChecked(s.diskCache);
    form->addRow(m_diskCacheBox);
    m_backgroundBox = new QCheckBox(tr("Render in the background: what follows the playhead is made ready while you are not playing"));
    m_backgroundBox->setChecked(s.backgroundRender);
    form->addRow(m_backgroundBox);
    // No box for reusing cached pictures in exports: the render cache keeps
    // opaque pictures as JPEG, often drawn from proxies at the playback
    // size, so an export would not carry the pictures it draws afresh.

    auto *folderRow = new QHBoxLayout;
    // An empty field means that no folder of one's own is set; the placeholder then shows the
    // folder the context reports, without making it part of the settings.
    m_cacheFolderEdit = new QLineEdit(s.cacheDir);
    m_cacheFolderEdit->setPlaceholderText(QDir::toNativeSeparators(m_context->performance().cacheFolder()));
    folderRow->addWidget(m_cacheFolderEdit, 1);
    auto *choose = new QPushButton(namedIcon(QStringLiteral("folder")), tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, [this] {
        // Browsing starts from the text in the field, even when it is not stored yet, and
        // otherwise from the folder now in use.
        const QString start = m_cacheFolderEdit->text().isEmpty() ? m_context->performance().cacheFolder() : m_cacheFolderEdit->text();
        const QString dir = QFileDialog::getExistingDirectory(this, tr("Cache folder"), start);
        // A cancelled folder dialog returns an empty string, which must not wipe the field.
        if (!dir.isEmpty())
            m_cacheFolderEdit->setText(QDir::toNativeSeparators(dir));
    });
    folderRow->addWidget(choose);
    form->addRow(tr("Cache folder"), folderRow);

    m_cacheSizeSpin = new QSpinBox;
    m_cacheSizeSpin->setRange(1, 2000);
    m_cacheSizeSpin->setSuffix(tr(" GB"));
    m_cacheSizeSpin->setValue(s.diskCacheGb);
    form->addRow(tr("Largest size"), m_cacheSizeSpin);
    m_diskCacheLabel = makeStatusLabel();
    form->addRow(tr("In use"), m_diskCacheLabel);
    auto *emptyDisk = new QPushButton(namedIcon(QStringLiteral("trash")), tr("Empty the disk cache"));
    connect(emptyDisk, &QPushButton::clicked, this, [this] {
        if (m_context->frameCacheAccess().clearDisk)
            m_context->frameCacheAccess().clearDisk();
        refresh();
    });
    form->addRow(QString(), emptyDisk);
    form->addRow(makeStatusLabel(tr("Proxies (small copies of big files for smooth editing) are made from the Media panel "
                                    "and switched on with the proxy key above the timeline.")));

    // Storage
    formTab(tabs, tr("Storage"), &form);
    m_storageTree = new QTreeWidget;
    m_storageTree->setRootIsDecorated(false);
    m_storageTree->setHeaderLabels({tr("Used for"), tr("Drive"), tr("Free"), tr("Size")});
    m_storageTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_storageTree->setMinimumHeight(120);
    form->addRow(m_storageTree);
    m_warnSpin = new QSpinBox;
    m_warnSpin->setRange(1, 1000);
    m_warnSpin->setSuffix(tr(" GB"));
    m_warnSpin->setValue(s.lowSpaceGb);
    m_warnSpin->setToolTip(tr("A warning in the status line when a drive in use has less free space than this."));
    form->addRow(tr("Warn below"), m_warnSpin);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK only closes the dialog with an accepted result. The widgets keep their values after that,
    // which is what lets the caller read settings() once exec() has returned.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The probes open devices and encoders, so they run on the pool; the
    // watcher dies with the dialog and a late result is dropped.
    m_survey = new QFutureWatcher<QStringList>(this);
    // Connected before the future is set, so that a survey which ends very quickly can't finish
    // unnoticed.
    connect(m_survey, &QFutureWatcher<QStringList>::finished, this, &PerformanceDialog::surveyFinished);
    // The lambda captures nothing, so the pool thread never touches the dialog and may run on
    // after it is gone.
    m_survey->setFuture(QtConcurrent::run([] {
        QStringList result = hardwareDecoderType();
        // One future carries one list, so a lone "|" parts the decoders from the encoders.
        // Decoders a and b with encoder c travel as a, b, "|", c; surveyFinished() relies on this
        // order.
        result.append(QStringLiteral("|"));
        result.append(hardwareEncoders());
        return result;
    }));

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PerformanceDialog::refresh);
    m_timer->start(kRefreshMs);
    // The first tick comes a full interval later, so the labels are filled here. This must stay
    // below the creation of the labels and the tree, which refresh() uses unchecked.
    refresh();
}

PerformanceDialog::~PerformanceDialog() = default;

// Runs on the dialog's thread, through the watcher's signal, and replaces the "Checking" text. A
// list holding only "|" gives bar = 0 and two empty halves, so both lines read "processor only".
void PerformanceDialog::surveyFinished()
{
    const QStringList all = m_survey->result();
    const qsizetype bar = all.indexOf(QStringLiteral("|"));
    const QStringList decoders = bar < 0 ? all : all.mid(0, bar);
    const QStringList encoders = bar < 0 ? QStringList() : all.mid(bar + 1);
    const QString none = tr("processor only");
    // Both texts go in with a single arg() call, so a percent sign followed by a digit in a
    // decoder name is not taken for a marker.
    m_availableLabel->setText(tr("Decoding: %1\nEncoding: %2")
                                  .arg(decoders.isEmpty() ? none : decoders.join(QStringLiteral(", ")),
                                       encoders.isEmpty() ? none : encoders.join(QStringLiteral(", "))));
}

// Called by the timer, by both "Empty" buttons and at the end of the constructor. It writes only
// to labels and the storage tree, never to a widget that settings() reads, so it can't disturb an
// edit in progress.
void PerformanceDialog::refresh()
{
    const DecoderStatistics stats = m_context->performance().decoderStatistics();
    QString now = tr("%1 files decoded on the graphics card, %2 on the processor; %3 went back to the processor.")
                      .arg(stats.hardwareFiles).arg(stats.processorFiles).arg(stats.fallbacks);
    if (!stats.lastFallback.isEmpty())
        now += QLatin1Char('\n') + stats.lastFallback;
    m_nowLabel->setText(now);

    const MemoryStatus mem = memoryStatus();
    const FrameCacheFigures ram = figures(m_context->frameCacheAccess().memory);
    const qint64 lookups = ram.hits + ram.misses;
    // Guards against dividing by zero before the first lookup. The division drops the fraction: 2
    // hits and 1 miss give 200 / 3 = 66.
    const qint64 share = lookups > 0 ? ram.hits * 100 / lookups : 0;
    // Each arg() call fills the lowest markers still left, so the calls have to follow the
    // numbering %1 to %7. Shifting by 20 turns bytes into megabytes: 1610612736 becomes 1536,
    // shown as "1.5 GB".
    m_memoryLabel->setText(tr("The machine: %1 of %2 free. JORV Editor: %3.\nMemory cache: %4 pictures, %5 of %6; %7% found there.")
                               .arg(sizeText(mem.availableMb), sizeText(mem.totalMb), sizeText(mem.processMb))
                               .arg(ram.count)
                               .arg(sizeText(ram.bytes >> 20), sizeText(m_context->performance().memoryCacheLimitMb()))
                               .arg(share));

    const FrameCacheFigures disk = figures(m_context->frameCacheAccess().disk);
    m_diskCacheLabel->setText(tr("%1 pictures, %2; %3 taken from it.").arg(disk.count).arg(sizeText(disk.bytes >> 20)).arg(disk.readBack));

    // The rows are deleted and made anew on each refresh, so a pointer to a row or a selection
    // does not outlast it.
    m_storageTree->clear();
    for (const FolderSpace &f : folderSizes(m_context->performance(), m_projectPath, m_exportPath)) {
        auto *row = new QTreeWidgetItem(m_storageTree);
        // Any name other than "cache" and "project" is shown as the export folder, so a new kind
        // of folder needs its own case here.
        row->setText(0, f.name == QLatin1String("cache") ? tr("Cache")
                        : f.name == QLatin1String("project") ? tr("Project") : tr("Export"));
        row->setText(1, QDir::toNativeSeparators(f.path));
        row->setText(2, sizeText(f.freeMb));
        row->setText(3, sizeText(f.totalMb));
        // The mark comes from folderSizes(), which is given the context's performance object and
        // not the number in the "Warn below" box; an edit there does not change the colour while
        // it is unsaved.
        if (f.low) {
            row->setForeground(2, LookColors::red);
            row->setToolTip(2, tr("Little room left"));
        }
    }
}

// Can be called at any time and changes nothing; each call reads the widgets afresh.
PerformanceSettings PerformanceDialog::settings() const
{
    // Starting from the context's current settings lets a field without a widget here pass through
    // unchanged. A new widget needs a line below, or its value is lost.
    PerformanceSettings s = m_context->performance().settings();
    s.decode = m_decodingBox->currentData().toString();
    s.gpu = m_cardBox->currentData().toInt();
    s.encoder = m_encoderBox->currentData().toString();
    s.threads = m_threadsSpin->value();
    s.ramCacheMb = m_memoryCacheSpin->value();
    s.playbackScale = m_scaleBox->currentData().toInt();
    s.diskCache = m_diskCacheBox->isChecked();
    s.backgroundRender = m_backgroundBox->isChecked();
    // Kept with forward slashes whatever the field shows: on Windows "D:\cache " becomes
    // "D:/cache". A field of spaces only comes out empty, the same as no folder set.
    s.cacheDir = QDir::fromNativeSeparators(m_cacheFolderEdit->text().trimmed());
    s.diskCacheGb = m_cacheSizeSpin->value();
    s.lowSpaceGb = m_warnSpin->value();
    return s;
}

} // namespace editor
