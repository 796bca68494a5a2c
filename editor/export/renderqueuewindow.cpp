/*
 * Shows the jobs of a RenderQueue as a table with a line of counts above it and buttons below, and
 * turns clicks into calls on that queue. The constructor builds and connects the widgets and fills
 * the table once. After that, a change in the queue or in the current row leads to refresh(),
 * which redoes rows, counts and enabled buttons together, while a progress signal rewrites a
 * single cell. Each row carries its job's id under Qt::UserRole in column 0, and the buttons that
 * act on one film start from that id.
 */
#include "editor/export/renderqueuewindow.h"

#include "common/look.h"
#include "common/openaddress.h"
#include "editor/catalog/namedicons.h"
#include "editor/export/renderqueue.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace editor {

namespace {

const QString kNotifyKey = QStringLiteral("render/notify");

} // namespace

// The queue and the settings object are used long after this returns: the button actions go
// through m_queue, and the notify box keeps a reference to the settings. Both have to stay alive
// as long as the window can be clicked.
RenderQueueWindow::RenderQueueWindow(RenderQueue *queue, QSettings &settings, QWidget *parent)
    : QDialog(parent), m_queue(queue)
{
    setWindowTitle(tr("Render queue"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    resize(860, 420);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("RENDER QUEUE"));
    heading->setFont(uiFont(18, 700, 2));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(245, 166, 35).name()));
    layout->addWidget(heading);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({tr("Film"), tr("Format"), tr("File"), tr("State")});
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 170);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 250);
    layout->addWidget(m_list, 1);

    auto *notifyRow = new QHBoxLayout;
    m_notify = new QCheckBox(tr("Tell me when a film is ready or fails"));
    m_notify->setChecked(settings.value(kNotifyKey, true).toBool());
    // Connected after setChecked(), so showing the stored choice does not write it back.
    connect(m_notify, &QCheckBox::toggled, this, [&settings](bool on) { settings.setValue(kNotifyKey, on); });
    notifyRow->addWidget(m_notify);
    notifyRow->addStretch();
    layout->addLayout(notifyRow);

    struct ButtonRow
    {
        QString text;
        const char *icon;
        QString tip;
        std::function<void()> action;
    };
    // The order counts: the first entry becomes the primary button, and the down arrow ends the
    // upper row, which leaves seven buttons above and three below. Actions for one film ask for
    // the selected id when clicked, not when this list is built.
    const QList<ButtonRow> rows = {
        {tr("Start rendering"), "play", {}, [this] { m_queue->start(); }},
        {tr("Pause after this film"), "pause", {}, [this] { m_queue->pauseAfterCurrent(); }},
        {tr("Stop this film"), "close", {}, [this] { m_queue->stopCurrent(); }},
        // Asked for again, the film renders: a queue that is off is switched on.
        {tr("Render again"), "undo", {}, [this] {
             m_queue->renderAgain(selectedId());
             if (!m_queue->isRunning())
                 m_queue->start();
         }},
        {tr("Remove"), "trash", {}, [this] { m_queue->removeJob(selectedId()); }},
        {QStringLiteral("\u2191"), nullptr, tr("Earlier"), [this] { m_queue->moveJob(selectedId(), -1); }},
        {QStringLiteral("\u2193"), nullptr, tr("Later"), [this] { m_queue->moveJob(selectedId(), +1); }},
        {tr("Open folder"), "folder", {}, [this] { openFolder(); }},
        {tr("Add project files..."), "import", {}, [this] {
             // Looked up at the click, so the callback may be set after the window is built.
             if (addProjectFiles)
                 addProjectFiles();
         }},
        {tr("Clear finished"), nullptr, {}, [this] { m_queue->clearFinished(); }},
    };
    // The queue's keys on one row, the files' below it: in one row their
    // words made the window wider than a laptop's screen in some languages.
    auto *queueKeys = new QHBoxLayout;
    auto *fileKeys = new QHBoxLayout;
    QHBoxLayout *buttons = queueKeys;
    for (const ButtonRow &row : rows) {
        auto *b = new QPushButton(row.text);
        b->setMinimumHeight(28);
        if (row.icon)
            b->setIcon(namedIcon(QString::fromLatin1(row.icon)));
        if (!row.tip.isEmpty()) {
            b->setToolTip(row.tip);
            b->setFixedWidth(32);
        }
        connect(b, &QPushButton::clicked, this, row.action);
        buttons->addWidget(b);
        m_buttons.append(b);
        if (row.text == QStringLiteral("\u2193")) {
            buttons->addStretch();
            buttons = fileKeys;
        }
    }
    fileKeys->addStretch();
    m_buttons.first()->setObjectName(QStringLiteral("primary"));
    layout->addLayout(queueKeys);
    layout->addLayout(fileKeys);

    connect(m_queue, &RenderQueue::changed, this, &RenderQueueWindow::refresh);
    connect(m_queue, &RenderQueue::progress, this, &RenderQueueWindow::updateProgress);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &RenderQueueWindow::refresh);
    refresh();
}

// Returns null when no button has exactly this text. refresh() uses the result unchecked, so a
// label changed in the constructor has to change there too.
QPushButton *RenderQueueWindow::button(const QString &text) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

QString RenderQueueWindow::selectedId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// An unknown id leaves the selection as it was. Making a row current runs refresh(), which
// replaces all the items, so the loop asks the list for its count and item afresh on every turn
// and keeps no item pointer.
void RenderQueueWindow::selectJob(const QString &id)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
            m_list->setCurrentItem(m_list->topLevelItem(i));
}

void RenderQueueWindow::refresh()
{
    // Read before clear(), which takes the current item and its id away.
    const QString remembered = selectedId();
    // clear() and setCurrentItem() would otherwise emit currentItemChanged, which is connected to
    // this very method, and it would call itself again.
    const QSignalBlocker block(m_list);
    m_list->clear();
    int waiting = 0;
    int ready = 0;
    int failed = 0;
    QTreeWidgetItem *current = nullptr;
    for (const RenderJob &job : m_queue->jobs()) {
        const QString path = QDir::toNativeSeparators(job.settings.path);
        const QString state = RenderQueue::stateText(job);
        auto *item = new QTreeWidgetItem({job.name, job.format, path, state});
        item->setData(0, Qt::UserRole, job.id);
        item->setToolTip(3, state);
        item->setToolTip(2, path);
        if (job.state == RenderState::Failed)
            item->setForeground(3, QColor(230, 110, 90));
        else if (job.state == RenderState::Ready)
            item->setForeground(3, QColor(140, 200, 120));
        // The film being rendered counts as waiting, and a stopped film counts nowhere. One
        // rendering, two waiting, one ready and one stopped film give "3 waiting, 1 ready, 0
        // failed".
        waiting += job.state == RenderState::Waiting || job.state == RenderState::Rendering;
        ready += job.state == RenderState::Ready;
        failed += job.state == RenderState::Failed;
        m_list->addTopLevelItem(item);
        if (job.id == remembered)
            current = item;
    }
    // When the remembered job has left the queue no row is made current here.
    if (current)
        m_list->setCurrentItem(current);
    QString summary = tr("%1 waiting, %2 ready, %3 failed. Films render one after another in the background while "
                         "you edit.")
                          .arg(waiting)
                          .arg(ready)
                          .arg(failed);
    if (m_queue->isRunning())
        summary += QLatin1Char(' ') + tr("The queue is running.");
    m_status->setText(summary);

    // Asked again after the rebuild, because the remembered id may no longer have a row; the
    // buttons must follow what is selected now.
    const QString s = selectedId();
    const RenderJob *job = s.isEmpty() ? nullptr : m_queue->job(s);
    // Waiting is only a filler when there is no job; the tests below also ask for a selection, so
    // it enables nothing by itself.
    const RenderState f = job ? job->state : RenderState::Waiting;
    const bool selected = !s.isEmpty();
    // Since the count includes a rendering film, a queue that is off can be started again even
    // when that film is the only one left.
    button(tr("Start rendering"))->setEnabled(!m_queue->isRunning() && waiting > 0);
    button(tr("Pause after this film"))->setEnabled(m_queue->isRunning());
    button(tr("Stop this film"))->setEnabled(!m_queue->currentId().isEmpty());
    button(tr("Render again"))
        ->setEnabled(selected
                     && (f == RenderState::Ready || f == RenderState::Failed || f == RenderState::Stopped));
    button(tr("Remove"))->setEnabled(selected && f != RenderState::Rendering);
    // The arrows depend on the selection alone, so moveJob() is also called with -1 for the first
    // row and +1 for the last.
    for (const QString &text : {QStringLiteral("\u2191"), QStringLiteral("\u2193"), tr("Open folder")})
        button(text)->setEnabled(selected);
}

// Changes the text in place instead of calling refresh(), so frequent progress does not rebuild
// the table. The two numbers go unused because stateText() works from the job itself, and an id
// the queue does not know is ignored.
void RenderQueueWindow::updateProgress(const QString &id, qint64, qint64)
{
    const RenderJob *job = m_queue->job(id);
    if (!job)
        return;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == id)
            item->setText(3, RenderQueue::stateText(*job));
    }
}

void RenderQueueWindow::openFolder()
{
    const RenderJob *job = m_queue->job(selectedId());
    if (!job)
        return;
    // Opens the folder that holds the film, not the film: for /films/trip.mp4 it is /films.
    openAddress(QUrl::fromLocalFile(QFileInfo(job->settings.path).absolutePath()), this);
}

} // namespace editor
