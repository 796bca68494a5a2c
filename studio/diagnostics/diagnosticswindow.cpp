#include "studio/diagnostics/diagnosticswindow.h"

#include "studio/diagnostics/audiosignalspage.h"

#include <QFile>
#include <QTextStream>

DiagnosticsWindow::DiagnosticsWindow(StatsWindow *, const QString &, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("diagnosticswindow"));
    setWindowTitle(tr("Monitoring"));
    resize(720, 480);
    m_audioSignals = new AudioSignalsPage(this);
}

void DiagnosticsWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

void DiagnosticsWindow::addAlert(int kind, const QString &text, const QString &key)
{
    const qint64 now = m_clock->steadyMillis();
    const auto last = m_lastAlertMs.constFind({kind, key});
    const qint64 quiet = kind == 3 || kind == 4 ? kQuickRepeatMs : kRepeatMs;
    if (last != m_lastAlertMs.constEnd() && now - *last < quiet)
        return;
    m_lastAlertMs.insert({kind, key}, now);
    ++m_unseen;
    emit alerted(text);
    emit unseenChanged(m_unseen);
}

void DiagnosticsWindow::showTab(int tab)
{
    m_tab = tab;
    if (tab == kAlertsTab && m_unseen > 0) {
        m_unseen = 0; // the operator sees them now
        emit unseenChanged(0);
    }
}

void DiagnosticsWindow::setProgramPicture(const QImage &picture)
{
    if (isVisible())
        m_programPicture = picture;
}

void DiagnosticsWindow::setPreviewPicture(const QImage &picture)
{
    if (isVisible())
        m_previewPicture = picture;
}

void DiagnosticsWindow::hideEvent(QHideEvent *event)
{
    m_programPicture = {}; // nothing held while nobody looks
    m_previewPicture = {};
    QWidget::hideEvent(event);
}

QList<DiagnosticsWindow::Check> DiagnosticsWindow::runChecks()
{
    return studioChecks ? studioChecks() : QList<Check>{};
}

bool DiagnosticsWindow::writeErrorReport(const QString &path)
{
    const QList<Check> checks = runChecks();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const Check &c : checks)
        out << c.level << ' ' << c.name << ": " << c.text << '\n';
    return true;
}
