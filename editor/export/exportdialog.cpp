/*
 * Runs one send at a time. send() fixes the title and file names and starts the exporter, whose
 * signals come back queued to move the bar and end in exportFinished(), which publishes the film
 * or removes what is left of it. m_sending is true from send() until exportFinished() and guards
 * send, stop and the destructor.
 */
#include "editor/export/exportdialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

ExportDialog::ExportDialog(const Project &project, const QString &title, QWidget *parent)
    : QDialog(parent), m_project(project), m_exporter(new Exporter(this))
{
    setWindowTitle(tr("Send to Tremola"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("The montage goes into JORV Tremola's JORV Editor scene as soon as it is whole."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    m_title = new QLineEdit(title);
    form->addRow(tr("Title"), m_title);
    layout->addLayout(form);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_send = buttons->addButton(tr("Send"), QDialogButtonBox::ActionRole);
    m_send->setObjectName(QStringLiteral("primary"));
    m_stop = buttons->addButton(tr("Stop"), QDialogButtonBox::ActionRole);
    m_stop->setEnabled(false);
    connect(m_send, &QPushButton::clicked, this, &ExportDialog::send);
    connect(m_stop, &QPushButton::clicked, this, &ExportDialog::stop);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Queued, so the handler runs from the dialog's own event loop even when the signal comes from
    // another thread; widgets may be touched only there.
    connect(m_exporter, &Exporter::progress, this, [this](qint64 done, qint64 total) {
        // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: 45 of
        // 180 is 25. A total of 0 shows an empty bar.
        m_progress->setValue(total > 0 ? int(done * 100 / total) : 0);
    }, Qt::QueuedConnection);
    connect(m_exporter, &Exporter::finished, this, &ExportDialog::exportFinished, Qt::QueuedConnection);
}

ExportDialog::~ExportDialog()
{
    // The exporter's own destructor waits for its thread; the partial film
    // of a send cut short this way is not left in the inbox.
    if (m_sending) {
        // Cancel first, so the wait in the destructor is short; delete next, so nothing still
        // writes the partial file when it is removed.
        m_exporter->cancel();
        delete m_exporter;
        m_exporter = nullptr;
        QFile::remove(m_names.part);
    }
}

bool ExportDialog::send()
{
    if (m_sending)
        return false;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        m_status->setText(tr("Give the film a title."));
        return false;
    }
    // Kept because publishing happens later and needs the same title and names the export began
    // with.
    m_sentTitle = title;
    m_names = StudioLink::inboxNames(StudioLink::inbox(), title);
    const EncodeSettings settings = StudioLink::sendSettings(EncodeSettings(), m_project, m_names);
    // A copy, so the dialog's own services keep their setting.
    ExportServices services = m_services;
    // A send never takes the place of a file already in the inbox.
    services.replaceExisting = false;
    m_exporter->setServices(services);
    m_sending = true;
    m_send->setEnabled(false);
    m_stop->setEnabled(true);
    m_title->setEnabled(false);
    m_progress->setValue(0);
    m_status->setText(tr("Sending \"%1\"...").arg(title));
    m_exporter->start(m_project, settings);
    return true;
}

void ExportDialog::stop()
{
    // Only asks. The buttons stay as they are until exportFinished() arrives.
    if (m_sending)
        m_exporter->cancel();
}

void ExportDialog::exportFinished(bool ok, const QString &message)
{
    m_sending = false;
    m_send->setEnabled(true);
    m_stop->setEnabled(false);
    m_title->setEnabled(true);
    QString why = message;
    // publish() runs only after a whole export, and its reason then replaces the exporter's
    // message.
    if (ok && StudioLink::publish(m_names, m_sentTitle, m_project, &why)) {
        m_progress->setValue(100);
        const QString text = tr("Sent to JORV Tremola: %1").arg(QFileInfo(m_names.film).fileName());
        m_status->setText(text);
        emit finished(true, text);
        return;
    }
    // The film is removed only if this export completed and publishing failed. After a failed
    // export a file of that name may be an earlier one, which must stay.
    if (ok)
        QFile::remove(m_names.film);
    QFile::remove(m_names.part);
    m_status->setText(why);
    emit finished(false, why);
}

} // namespace editor
