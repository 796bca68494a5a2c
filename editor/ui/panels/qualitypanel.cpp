/*
 * Runs the quality check of the edit on a worker thread and lists what it finds. A run copies the
 * project and the settings on the panel's thread, the worker checks that copy, and progress and
 * the report come back as queued calls, so widgets are touched on the panel's thread alone. The
 * stop flag is what the two threads share, and a joinable thread means a check is under way. The
 * finished report stays in the panel, where the markers and the exported page are made from it.
 */
#include "editor/ui/panels/qualitypanel.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "editor/model/editorcontext.h"
#include "editor/quality/qualityreport.h"
#include "editor/ui/timeline/speedramp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// A cell as tall as its words wrapped at its column's width: Qt's tree
// measures every cell as one line.
class WrappedCells : public QStyledItemDelegate
{
public:
    // The tree is both parent and source of the column widths, so the delegate does not outlive
    // the view it points to.
    explicit WrappedCells(QTreeView *view)
        : QStyledItemDelegate(view),
          m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        // The style wraps text to the width of the option's rectangle, so the rectangle gets the
        // column's present width. This works together with the tree's word wrap; without that the
        // text is still measured as one line.
        cell.rect = QRect(0, 0, m_view->header()->sectionSize(index.column()), 1);
        return QStyledItemDelegate::sizeHint(cell, index);
    }

private:
    QTreeView *m_view;
};

// The bar counts whole numbers, so a fraction is scaled by this: 0.25 becomes 250.
constexpr int kProgressSteps = 1000;
const QChar kMiddleDot(0x00B7);

// 2 is an error and 1 a warning, as showReport counts them; every other value gets the blue of a
// mere note.
QColor severityColour(int severity)
{
    if (severity == 2)
        return QColor(240, 80, 80);
    if (severity == 1)
        return QColor(245, 166, 35);
    return QColor(140, 170, 220);
}

struct Target
{
    // Kept untranslated here and passed through tr in the constructor; the context named in the
    // table must match the class for the translation to be found.
    const char *text;
    double lufs;
};

// The number becomes the item's data, which run reads as the loudness target. The first entry is
// the default, as a combo box selects the first item it is given.
constexpr Target kTargets[] = {
    {QT_TRANSLATE_NOOP("editor::QualityPanel", "EBU R128: -23 LUFS"), -23},
    {QT_TRANSLATE_NOOP("editor::QualityPanel", "ATSC A/85: -24 LKFS"), -24},
    {QT_TRANSLATE_NOOP("editor::QualityPanel", "Streaming: -14 LUFS"), -14},
    {QT_TRANSLATE_NOOP("editor::QualityPanel", "Podcast: -16 LUFS"), -16},
};

} // namespace

QualityPanel::QualityPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    auto *top = new FlowLayout;
    m_run = new QPushButton(tr("Run quality check"));
    m_run->setObjectName(QStringLiteral("primary"));
    m_stopButton = new QPushButton(tr("Stop"));
    m_stopButton->setEnabled(false);
    m_target = new QComboBox;
    for (const Target &t : kTargets)
        m_target->addItem(tr(t.text), t.lufs);
    m_picture = new QCheckBox(tr("Picture"));
    m_sound = new QCheckBox(tr("Sound"));
    m_picture->setChecked(true);
    m_sound->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_run, m_stopButton, m_target, m_picture, m_sound}) {
        // Reached with Tab but not focused by a click, so using them with the mouse leaves the
        // keyboard focus where it was.
        w->setFocusPolicy(Qt::TabFocus);
        top->addWidget(w);
    }
    layout->addLayout(top);
    m_progress = new QProgressBar;
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    layout->addWidget(m_progress);
    m_status = new QLabel(tr("Checks the whole edit: black and frozen picture, broadcast-safe levels, clipping, "
                             "silence, loudness, gaps, missing files, frame rates and colour spaces."));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(m_status);
    m_list = new QTreeWidget;
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({tr("Timecode"), tr("Length"), tr("Check"), tr("Found")});
    m_list->setRootIsDecorated(false);
    // A check's name and what it found wrap between their words, each row as tall as its words.
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    // With uniform heights the tree would measure one row and use it for all, cutting off those
    // that wrap to more lines.
    m_list->setUniformRowHeights(false);
    m_list->setItemDelegate(new WrappedCells(m_list));
    // The view measures a row's height as the row comes; a column's new width changes it.
    connect(
        m_list->header(), &QHeaderView::sectionResized, m_list, [this] { m_list->doItemsLayout(); },
        Qt::QueuedConnection);
    // The short columns as wide as they need, what was found the rest (see fitColumns).
    for (int column = 0; column < 2; ++column)
        m_list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Interactive, so that the width fitColumns sets is kept; a column sized to its contents would
    // not take it.
    m_list->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    m_list->header()->setStretchLastSection(true);
    // The viewport is watched rather than the panel, because its width also changes when a scroll
    // bar comes or goes.
    m_list->viewport()->installEventFilter(this);
    m_list->setIconSize(QSize(64, 36));
    layout->addWidget(m_list, 1);
    auto *bottom = new FlowLayout;
    m_markers = new QPushButton(tr("Add as markers"));
    m_export = new QPushButton(tr("Export report..."));
    m_markers->setEnabled(false);
    m_export->setEnabled(false);
    bottom->addWidget(m_markers);
    bottom->addWidget(m_export);
    layout->addLayout(bottom);

    connect(m_run, &QPushButton::clicked, this, &QualityPanel::run);
    // Raises the flag and returns; the worker sees it at its next progress call, and the buttons
    // change back when its report arrives.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
    // The frame comes from the first column's data, whichever column was clicked. Clicking a row
    // and activating it from the keyboard both end here.
    auto seek = [this](QTreeWidgetItem *item) {
        if (item)
            emit seekRequested(item->data(0, Qt::UserRole).toLongLong());
    };
    connect(m_list, &QTreeWidget::itemClicked, this, seek);
    connect(m_list, &QTreeWidget::itemActivated, this, seek);
    connect(m_markers, &QPushButton::clicked, this, &QualityPanel::addMarkers);
    connect(m_export, &QPushButton::clicked, this, &QualityPanel::exportReport);
}

QualityPanel::~QualityPanel()
{
    // The worker uses this object until it returns, so the thread must be joined before the
    // members go. The flag comes first, or the join would wait for the whole check.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool QualityPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The event is passed on, so the tree still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Every column keeps at least its title's room and its longest word's, so a
// cell wraps between words and never inside one; the check's names take the
// room of their longest line where what was found is left its least, and
// what was found takes the rest. A list narrower than the least scrolls.
void QualityPanel::fitColumns()
{
    QHeaderView *header = m_list->header();
    const QFontMetrics names(m_list->font());
    // Beside a cell's text: the style's margins, and a little air.
    const int air = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 8;
    // The title's width or the widest single word with its air, whichever is more. Empty cells add
    // nothing, so an empty list is fitted to its titles.
    const auto least = [&](int column) {
        int widest = header->sectionSizeHint(column);
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            for (const QString &word : m_list->topLevelItem(i)->text(column).split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, names.horizontalAdvance(word) + air);
        return widest;
    };
    const int width = m_list->viewport()->width();
    // What the check's name may take once the first two columns and the least of the last are set
    // aside. Those two must have their widths already.
    const int room = width - header->sectionSize(0) - header->sectionSize(1) - least(3);
    int wanted = least(2);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        wanted = std::max(wanted, names.horizontalAdvance(m_list->topLevelItem(i)->text(2)) + air);
    // Say the first two columns take 140, the leasts are 90 and 150, and the longest name wants
    // 220. At width 600 the room is 310 and the name gets 220; at 400 it gets the room, 110; at
    // 350 the room is 60, so it keeps 90, and the last column's 120 falls short of 150.
    const int check = std::max(least(2), std::min(wanted, room));
    header->resizeSection(2, check);
    const int found = least(3);
    const bool fits = width - header->sectionSize(0) - header->sectionSize(1) - check >= found;
    // Stretching is switched off before the last column is given its width, since a stretched
    // section takes the space left over instead.
    header->setStretchLastSection(fits);
    if (!fits)
        header->resizeSection(3, found);
}

// Kept until a report is shown, where dropped frames become a finding of their own.
void QualityPanel::setPlaybackStats(qint64 shown, qint64 dropped)
{
    m_shown = shown;
    m_dropped = dropped;
}

// Does nothing without a project source or while an earlier thread is still to be joined, so two
// checks cannot overlap.
void QualityPanel::run()
{
    if (!currentProject || m_thread.joinable())
        return;
    // A copy, so edits made during the check do not reach the worker.
    m_checked = currentProject();
    ++m_runs;
    if (m_checked.endFrame() <= 0) {
        emit message(tr("The timeline is empty"));
        return;
    }
    QcSettings settings;
    // The widgets are read here, before the thread starts, because the worker may not touch them.
    settings.picture = m_picture->isChecked();
    settings.sound = m_sound->isChecked();
    settings.targetLufs = m_target->currentData().toDouble();
    // Cleared before the thread starts; a stop left over from the last run would end this one at
    // its first progress call.
    m_stop = false;
    m_run->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_progress->setValue(0);
    m_status->setText(tr("Checking..."));
    QPointer<QualityPanel> guarded(this);
    m_thread = std::thread([this, guarded, project = m_checked, settings] {
        // Called on the worker: the bar's update is queued to the panel's thread, and the returned
        // value tells the check whether to go on.
        const QcReport report = checkQuality(project, settings, [this, guarded](double fraction) {
            QMetaObject::invokeMethod(
                this,
                [guarded, fraction] {
                    if (guarded)
                        guarded->m_progress->setValue(int(fraction * kProgressSteps));
                },
                Qt::QueuedConnection);
            return !m_stop.load();
        });
        QMetaObject::invokeMethod(
            this,
            [guarded, report] {
                if (!guarded)
                    return;
                // The worker has nothing left to do after queuing this call, so the join is short.
                // It also makes the thread unjoinable, which lets run start again.
                if (guarded->m_thread.joinable())
                    guarded->m_thread.join();
                guarded->showReport(report);
            },
            Qt::QueuedConnection);
    });
}

void QualityPanel::showReport(const QcReport &report)
{
    m_report = report;
    if (!currentProject)
        return;
    m_report.name = currentProject().sequenceName;
    m_report.playbackShown = m_shown;
    m_report.playbackDropped = m_dropped;
    // Placed at the top of the list. The total is shown plus dropped: 97 shown and 3 dropped reads
    // "3 of 100 frames".
    if (m_dropped >= 1)
        m_report.findings.prepend({11,
                                   0,
                                   0,
                                   0,
                                   double(m_dropped),
                                   tr("The last playback dropped %1 of %2 frames (playback only; the export has "
                                      "every frame)")
                                       .arg(m_dropped)
                                       .arg(m_shown + m_dropped),
                                   {}});
    m_run->setEnabled(true);
    m_stopButton->setEnabled(false);
    // A stopped check leaves the bar where it was.
    if (m_report.complete)
        m_progress->setValue(kProgressSteps);
    const int fps = std::max(m_report.fps, 1);
    m_list->clear();
    for (const QcFinding &f : m_report.findings) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, qualityTimecode(f.start, fps));
        // A finding that starts and ends on the same frame has its length left blank.
        if (f.start < f.end)
            item->setText(1, formatDuration(f.end - f.start, fps));
        item->setText(2, qualityCheckName(f.kind));
        item->setForeground(2, severityColour(f.severity));
        item->setText(3, f.text);
        // Whatever a narrow dock elides is read whole on hovering.
        for (int column = 0; column < 4; ++column)
            item->setToolTip(column, item->text(column));
        // The start frame itself is stored for seeking, so the timecode text need not be parsed
        // back.
        item->setData(0, Qt::UserRole, qint64(f.start));
        if (!f.thumbnail.isNull())
            item->setIcon(0, QIcon(QPixmap::fromImage(f.thumbnail)));
    }
    // Before fitColumns, which shares out the width these two leave.
    for (int c = 0; c < 2; ++c)
        m_list->resizeColumnToContents(c);
    fitColumns();
    // One error is enough to fail, whatever the warnings: 0 errors and 2 warnings pass with
    // warnings, in orange. Findings of other severities do not count, so a list of notes alone
    // still passes in green.
    const qint64 errors = m_report.count(2), warnings = m_report.count(1);
    QString summary;
    if (errors > 0)
        summary = tr("Failed: %1, %2").arg(qualityErrorsText(errors), qualityWarningsText(warnings));
    else if (warnings > 0)
        summary = tr("Passed with %1").arg(qualityWarningsText(warnings));
    else
        summary = tr("Passed: nothing to fix");
    const QString separator = QStringLiteral("  ") + kMiddleDot + QStringLiteral("  ");
    // At -70 or below, both the loudness and the true peak are left out of the summary.
    if (m_report.loudness > -70)
        summary += separator
            + tr("%1 LUFS, %2 dBTP")
                  .arg(QString::number(m_report.loudness, 'f', 1), QString::number(m_report.truePeak, 'f', 1));
    if (!m_report.complete)
        summary += separator + tr("stopped before the end");
    const QString colour =
        errors > 0 ? QStringLiteral("#f05050") : (warnings > 0 ? QStringLiteral("#f5a623") : QStringLiteral("#5ad27a"));
    m_status->setText(summary);
    m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colour));
    m_markers->setEnabled(!m_report.findings.isEmpty());
    m_export->setEnabled(true);
    emit message(summary);
    emit finished();
}

// One marker at the start frame of each error and warning. Notes are skipped, so the list sent may
// be shorter than the one shown, or empty.
void QualityPanel::addMarkers()
{
    QList<Marker> markers;
    for (const QcFinding &f : std::as_const(m_report.findings))
        if (f.severity != 0)
            markers.append({f.start, QStringLiteral("QC: ") + qualityCheckName(f.kind)});
    emit markersRequested(markers);
}

// Writes the report as last shown; nothing is checked again, so later edits are not in it.
void QualityPanel::exportReport()
{
    const QString caption = tr("Quality control report");
    const QString proposal = m_report.name + QStringLiteral(" QC.html");
    const QString filter = tr("Web page (*.html)");
    // The context's own chooser is used if it has one, else the standard dialog. Either way an
    // empty path means the user cancelled.
    const QString path = m_context && m_context->saveFileChooser()
        ? m_context->saveFileChooser()(this, caption, proposal, filter)
        : QFileDialog::getSaveFileName(this, caption, proposal, filter);
    if (path.isEmpty())
        return;
    // Written to a temporary file that replaces the target at commit, so a failed write leaves an
    // earlier report as it was.
    QSaveFile file(path);
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(writeQualityReport(m_report).toUtf8()) >= 0 && file.commit();
    if (!saved) {
        const QString text = tr("The report could not be written.");
        if (m_context && m_context->questionAsker())
            m_context->questionAsker()(this, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        else
            QMessageBox::warning(this, caption, text, QMessageBox::Ok);
        return;
    }
    emit message(tr("Report saved: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace editor
