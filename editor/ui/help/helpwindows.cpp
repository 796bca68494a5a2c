/*
 * Measures the computer, rates it against two levels and builds the three help dialogs.
 * measureMachine gathers plain figures, requirementRows turns them into texts with a rating, and
 * SystemRequirementsDialog lays those rows out, so the rating can be used without a window. A
 * figure that could not be read travels as zero, -1 or an empty text, and its row must then say
 * "not known" instead of "below the minimum"; graphics is the exception, where finding no hardware
 * adapter is itself a result. The guide window displays the HTML it is given, and the about box
 * passes its requests on as signals.
 */
#include "editor/ui/help/helpwindows.h"

#include "common/look.h"
#include "editor/app/hardwaresurvey.h"
#include "editor/catalog/namedicons.h"

#include <QBoxLayout>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTextBrowser>
#include <QThread>

namespace editor {

namespace {

// The two levels: what runs HD editing at all, and what plays 4K and effects smoothly.
constexpr int kMinimumCores = 4;
constexpr int kRecommendedCores = 8;
// Sizes in this file are in MB, so 8 * 1024 is 8 GB; gigabytes() turns them into text.
constexpr qint64 kMinimumMemoryMb = 8 * 1024;
constexpr qint64 kRecommendedMemoryMb = 16 * 1024;
constexpr qint64 kRecommendedVideoMemoryMb = 4 * 1024;
constexpr qint64 kMinimumDiskMb = 20 * 1024;
constexpr qint64 kRecommendedDiskMb = 200 * 1024;
// Memory figures a little under a round size still count as that size.
constexpr double kMemorySlack = 0.9;

QString processorName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(4096);
        if (line.startsWith("model name")) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                return QString::fromUtf8(line.mid(colon + 1)).trimmed();
        }
    }
    return {};
}

// One decimal below 10 GB, none from there on: 7900 MB gives "7.7 GB" and 20480 MB gives "20 GB".
QString gigabytes(qint64 mb)
{
    return SystemRequirementsDialog::tr("%1 GB").arg(double(mb) / 1024.0, 0, 'f', mb >= 10 * 1024 ? 0 : 1);
}

// Both limits are inclusive, and the higher one is tested first, so minimum must not exceed
// recommended. With the core limits 4 and 8, a machine with 8 cores is Recommended, 6 is Minimum
// and 2 is Below.
RequirementFit fitOf(double have, double minimum, double recommended)
{
    if (have >= recommended)
        return RequirementFit::Recommended;
    return have >= minimum ? RequirementFit::Minimum : RequirementFit::Below;
}

QString fitText(RequirementFit fit)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // newly added value. Unknown leaves the switch and shares the final return; fitColour is built
    // the same way and needs the same additions.
    switch (fit) {
    case RequirementFit::Recommended:
        return SystemRequirementsDialog::tr("recommended level");
    case RequirementFit::Minimum:
        return SystemRequirementsDialog::tr("minimum level");
    case RequirementFit::Below:
        return SystemRequirementsDialog::tr("below the minimum");
    case RequirementFit::Unknown:
        break;
    }
    return SystemRequirementsDialog::tr("not known");
}

QColor fitColour(RequirementFit fit)
{
    switch (fit) {
    case RequirementFit::Recommended:
        return QColor(110, 200, 120);
    case RequirementFit::Minimum:
        return LookColors::brass;
    case RequirementFit::Below:
        return QColor(230, 90, 80);
    case RequirementFit::Unknown:
        break;
    }
    return LookColors::muted;
}

} // namespace

MachineFigures measureMachine(const QString &folder)
{
    MachineFigures m;
    m.processor = processorName();
    m.cores = QThread::idealThreadCount();
    m.memoryMb = memoryStatus().totalMb;
    const QList<GraphicsAdapter> adapters = graphicsAdapters();
    // The first adapter that is not a software one wins, and later ones are not compared with it,
    // even if they have more memory.
    for (const GraphicsAdapter &a : adapters) {
        if (!a.software) {
            m.graphics = a.name;
            m.videoMemoryMb = a.videoMemoryMb;
            m.hardwareGraphics = true;
            break;
        }
    }
    // With software adapters alone, the first one's name is still shown, but hardwareGraphics
    // stays false and the row is rated below the minimum.
    if (!m.hardwareGraphics && !adapters.isEmpty())
        m.graphics = adapters.first().name;
    const QStorageInfo disk(folder);
    // When the volume cannot be read, freeDiskMb keeps its -1, which requirementRows tells apart
    // from a full disk.
    if (disk.isValid() && disk.isReady())
        m.freeDiskMb = disk.bytesAvailable() / (1024 * 1024);
    return m;
}

// Each row starts with an empty "here" text and the rating Unknown, and both are replaced once the
// figure is known; graphics starts from Below. The order of the rows matters, because the dialog
// names its rating labels by their index.
QList<RequirementRow> requirementRows(const MachineFigures &machine)
{
    using D = SystemRequirementsDialog;
    QList<RequirementRow> rows;

    RequirementRow cpu{D::tr("Processor"), D::tr("%n core(s)", nullptr, kMinimumCores),
                       D::tr("%n core(s)", nullptr, kRecommendedCores), {}, RequirementFit::Unknown};
    if (machine.cores > 0) {
        cpu.here = D::tr("%n core(s)", nullptr, machine.cores);
        if (!machine.processor.isEmpty())
            cpu.here = machine.processor + QStringLiteral(", ") + cpu.here;
        cpu.fit = fitOf(machine.cores, kMinimumCores, kRecommendedCores);
    }
    rows << cpu;

    RequirementRow memory{D::tr("Memory"), gigabytes(kMinimumMemoryMb), gigabytes(kRecommendedMemoryMb), {},
                          RequirementFit::Unknown};
    if (machine.memoryMb > 0) {
        memory.here = gigabytes(machine.memoryMb);
        // The slack lowers both limits: 8192 MB becomes 7372.8 and 16384 MB becomes 14745.6. A
        // machine reporting 15900 MB thus reaches the recommended level, and one with 7800 MB the
        // minimum.
        memory.fit = fitOf(double(machine.memoryMb), kMinimumMemoryMb * kMemorySlack,
                           kRecommendedMemoryMb * kMemorySlack);
    }
    rows << memory;

    // A missing hardware adapter is a definite answer, so this row is never Unknown: it begins at
    // Below and rises when hardware graphics were found.
    RequirementRow graphics{D::tr("Graphics card"), D::tr("any, with its driver installed"),
                            D::tr("a graphics card with %1 of its own memory").arg(gigabytes(kRecommendedVideoMemoryMb)),
                            machine.graphics.isEmpty() ? D::tr("none found") : machine.graphics,
                            RequirementFit::Below};
    if (machine.hardwareGraphics) {
        // The limit with slack is 3686.4 MB, so a card reporting 3800 MB is Recommended. A card
        // whose memory is reported as 0 still gets Minimum, and the size is then left out of the
        // text.
        graphics.fit = machine.videoMemoryMb >= kRecommendedVideoMemoryMb * kMemorySlack ? RequirementFit::Recommended
                                                                                          : RequirementFit::Minimum;
        if (machine.videoMemoryMb > 0)
            graphics.here += QStringLiteral(", ") + gigabytes(machine.videoMemoryMb);
    }
    rows << graphics;

    RequirementRow disk{D::tr("Free disk space"), gigabytes(kMinimumDiskMb), gigabytes(kRecommendedDiskMb), {},
                        RequirementFit::Unknown};
    // Zero is a real figure here, a full disk, and is rated Below; the other rows treat zero as
    // not known. The disk limits are used without slack.
    if (machine.freeDiskMb >= 0) {
        disk.here = gigabytes(machine.freeDiskMb);
        disk.fit = fitOf(double(machine.freeDiskMb), kMinimumDiskMb, kRecommendedDiskMb);
    }
    rows << disk;
    return rows;
}

// m_rows is filled in the initialiser list, because the grid below is built from it and rows()
// hands out the same list afterwards.
SystemRequirementsDialog::SystemRequirementsDialog(const MachineFigures &machine, QWidget *parent)
    : QDialog(parent)
    , m_rows(requirementRows(machine))
{
    setObjectName(QStringLiteral("systemRequirements"));
    setWindowTitle(tr("System requirements"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    auto *title = new QLabel(tr("What the machine needs, and how this one measures up"));
    title->setFont(uiFont(16, 600));
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // Five columns: the first and last headings stay empty, above the names of the requirements
    // and the ratings.
    const QStringList heads{QString(), tr("Minimum"), tr("Recommended"), tr("This computer"), QString()};
    for (int c = 0; c < heads.size(); ++c) {
        auto *head = new QLabel(heads.at(c));
        head->setFont(uiFont(11, 700, 1));
        head->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
        grid->addWidget(head, 0, c);
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        const RequirementRow &row = m_rows.at(r);
        auto *what = new QLabel(row.what);
        what->setFont(uiFont(13, 600));
        // Grid row 0 holds the headings, so entry r goes to grid row r + 1.
        grid->addWidget(what, r + 1, 0);
        grid->addWidget(new QLabel(row.minimum), r + 1, 1);
        grid->addWidget(new QLabel(row.recommended), r + 1, 2);
        auto *here = new QLabel(row.here);
        here->setWordWrap(true);
        grid->addWidget(here, r + 1, 3);
        auto *fit = new QLabel(fitText(row.fit));
        // The names run from fit0 for the processor to fit3 for the disk, following the order in
        // requirementRows.
        fit->setObjectName(QStringLiteral("fit%1").arg(r));
        fit->setFont(uiFont(12, 700));
        fit->setStyleSheet(QStringLiteral("color: %1;").arg(fitColour(row.fit).name()));
        grid->addWidget(fit, r + 1, 4);
    }
    // The spare width goes to "This computer", whose texts vary in length with the processor and
    // adapter names and may wrap.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(tr("Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(860, 320);
}

UserGuideWindow::UserGuideWindow(const QString &html, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("userGuide"));
    setWindowTitle(tr("JORV Editor user guide"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser;
    // Addresses outside the guide open in the system's browser.
    m_browser->setOpenExternalLinks(true);
    m_browser->setHtml(html);
    layout->addWidget(m_browser);
    resize(1000, 760);
}

// An empty section leaves the view where it is. The scroll position follows from the browser's
// current layout, so a call made before the window has its size can end up elsewhere.
void UserGuideWindow::showSection(const QString &section)
{
    if (!section.isEmpty())
        m_browser->scrollToAnchor(section);
}

// The box neither opens the feature list nor the notices: two buttons just emit its signals, and
// the receiver decides whether the box closes. Close accepts it directly.
AboutDialog::AboutDialog(const QString &version, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(tr("About JORV Editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setPixmap(brandPixmap(64));
    row->addWidget(mark);
    // Rich text lets one label carry two colours; name() gives each colour in the #rrggbb form
    // that the style needs.
    auto *words = new QLabel(QStringLiteral("<span style='color:%1'>JORV</span> <span style='color:%2'>EDITOR</span>")
                                 .arg(LookColors::brass.name(), LookColors::text.name()));
    words->setObjectName(QStringLiteral("brandWords"));
    words->setFont(uiFont(24, 700, 2.5));
    row->addWidget(words);
    row->addStretch(1);
    layout->addLayout(row);
    auto *versionLabel = new QLabel(tr("Version %1").arg(version));
    versionLabel->setObjectName(QStringLiteral("version"));
    versionLabel->setFont(uiFont(13, 600));
    layout->addWidget(versionLabel);
    auto *line = new QLabel(tr("Video editing by Quennic. Made with Qt and FFmpeg."));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout;
    auto *features = new QPushButton(tr("All features..."));
    features->setObjectName(QStringLiteral("aboutFeatures"));
    connect(features, &QPushButton::clicked, this, &AboutDialog::featuresRequested);
    buttons->addWidget(features);
    auto *notices = new QPushButton(tr("Licences..."));
    notices->setObjectName(QStringLiteral("aboutNotices"));
    connect(notices, &QPushButton::clicked, this, &AboutDialog::noticesRequested);
    buttons->addWidget(notices);
    buttons->addStretch(1);
    auto *close = new QPushButton(tr("Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace editor
