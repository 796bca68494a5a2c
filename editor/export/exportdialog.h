#pragma once

#include "editor/export/exporter.h"
#include "editor/export/studiolink.h"
#include "editor/model/project.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace editor {

// "Send to Tremola": renders the open sequence as an MP4 into the studio's
// inbox under a title, with its progress and a Stop button. The film
// appears in the studio only when it is whole.
class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    ExportDialog(const Project &project, const QString &title, QWidget *parent = nullptr);
    ~ExportDialog() override;

    void setServices(const ExportServices &services) { m_services = services; }

    // Starts the send; false (with the reason in the status line) when the
    // title is blank or a send is already running.
    bool send();
    void stop();
    bool isSending() const { return m_sending; }

    QLineEdit *titleBox() const { return m_title; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *stopButton() const { return m_stop; }

signals:
    // The film and its sidecar are in the inbox (ok), or nothing is.
    void finished(bool ok, const QString &message);

private:
    void exportFinished(bool ok, const QString &message);

    Project m_project;
    ExportServices m_services;
    Exporter *m_exporter = nullptr;
    StudioLink::InboxNames m_names;
    QString m_sentTitle;
    bool m_sending = false;
    QLineEdit *m_title = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_stop = nullptr;
};

} // namespace editor
