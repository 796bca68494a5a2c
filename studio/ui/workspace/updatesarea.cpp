/*
 * Carries an update from download to installation and reports its outcome on the next start. The
 * updater's signals, the buttons and a one-second tick change the shared m_update, and
 * showUpdateState turns that state into the banner. buildBanner has to run before attachUpdater,
 * because the message timer it makes is used later without a null test. The setting
 * "update/installing" carries an attempt across the restart: it is written before the installer
 * starts and compared with the running version in attachUpdater. The notes of what is new follow
 * their own path, with "whatsNew/seen" as their memory.
 */
#include "studio/ui/workspace/updatesarea.h"

#include "common/logevent.h"
#include "common/look.h"
#include "common/toolwindow.h"
#include "studio/app/database.h"
#include "studio/app/studiooptions.h"
#include "studio/app/updater.h"
#include "studio/app/whatsnewwindow.h"
#include "studio/model/studiocontext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// How long showWhatsNew(true) waits before it looks again: a minute while on air or recording, two
// seconds while the window is hidden, minimized or not fully opaque.
constexpr int kWhatsNewBusyRetryMs = 60000;
constexpr int kWhatsNewHiddenRetryMs = 2000;

} // namespace

// The host's functions are called without a test for empty ones, so each has to be set.
UpdatesArea::UpdatesArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The banner is returned without a parent, so the caller has to place it. Each call makes a new
// banner and message timer and overwrites the pointers, so it is meant to be called once.
QWidget *UpdatesArea::buildBanner()
{
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("banner"));
    // Hidden explicitly, so that showing the window around it does not show the banner too.
    banner->hide();
    m_update.banner = banner;
    m_update.text = new QLabel(banner);
    m_update.text->setObjectName(QStringLiteral("bannerText"));
    // Release notes and installer log lines end up in this label; as plain text, any markup in
    // them is shown literally.
    m_update.text->setTextFormat(Qt::PlainText);
    m_update.text->setWordWrap(true);
    m_update.now = new QPushButton(tr("Update now"), banner);
    m_update.later = new QPushButton(tr("Later"), banner);
    m_update.ok = new QPushButton(tr("OK"), banner);
    m_update.ok->hide();
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(m_update.text, 1);
    row->addWidget(m_update.now);
    row->addWidget(m_update.later);
    row->addWidget(m_update.ok);
    m_update.messageTimer = new QTimer(this);
    m_update.messageTimer->setSingleShot(true);
    // Shared by OK and the timeout. Redrawing after the clear hides the banner, unless an update
    // that was not put off still needs it.
    const auto clearMessage = [this] {
        m_update.message.clear();
        showUpdateState();
    };
    connect(m_update.now, &QPushButton::clicked, this, &UpdatesArea::installUpdate);
    connect(m_update.later, &QPushButton::clicked, this, [this] {
        // Also stops the countdown, since updateTick returns early while this is set. The version
        // and the ready flag stay, so the version key can bring the offer back.
        m_update.dismissed = true;
        showUpdateState();
    });
    connect(m_update.ok, &QPushButton::clicked, this, clearMessage);
    connect(m_update.messageTimer, &QTimer::timeout, this, clearMessage);
    return banner;
}

// Keeps the last line that matches, so a later error replaces an earlier one; empty when none
// matches.
QString UpdatesArea::installFailureReason(const QStringList &logLines)
{
    QString reason;
    for (const QString &line : logLines) {
        if (line.isEmpty())
            continue;
        // "rror" matches both "Error" and "error".
        if (!line.contains(QLatin1String("rror")) && !line.contains(QLatin1String("failed"))
            && !line.contains(QLatin1String("Aborted")) && !line.contains(QLatin1String("unable"), Qt::CaseInsensitive))
            continue;
        // The log's lines begin with a date and a time.
        reason = line.section(QLatin1Char(' '), 2).trimmed();
    }
    return reason;
}

// A null updater is accepted: the last outcome is still reported and the tick still runs. The
// signal handlers are lambdas, so attaching the same updater twice would run each of them twice.
void UpdatesArea::attachUpdater(Updater *updater, int countdownS)
{
    m_updater = updater;
    m_update.countdownStart = m_update.countdown = countdownS;
    if (updater) {
        connect(updater, &Updater::downloadStarted, this, [this](const QString &version) {
            // From here the version is not empty, which switches the banner from messages to the
            // update and makes checkForUpdates start no further check.
            m_update.version = version;
            m_update.percent = 0;
            showUpdateState();
        });
        connect(updater, &Updater::downloadProgress, this, [this](int percent) {
            m_update.percent = percent;
            showUpdateState();
        });
        connect(updater, &Updater::updateReady, this, [this](const QString &version, const QString &notes) {
            logEvent(LogLevel::Info, QStringLiteral("update"),
                     QStringLiteral("Update %1 is downloaded and checked.").arg(version));
            m_update.version = version;
            m_update.notes = notes;
            m_update.ready = true;
            // The operator gets the whole countdown from the moment the update is ready.
            m_update.countdown = m_update.countdownStart;
            m_update.message.clear();
            m_update.lastCheck = tr("Update %1 is ready.").arg(version);
            m_update.manualCheck = false;
            showUpdateState();
            showVersionInfo();
        });
        connect(updater, &Updater::checkFinished, this, [this](bool reached) {
            const QString at = m_services.context->clock().localNow().toString(QStringLiteral("hh:mm"));
            m_update.lastCheck = reached ? tr("Last check at %1: this is the latest version.").arg(at)
                                         : tr("Last check at %1: the update address did not answer.").arg(at);
            // Only a check asked for with the version key answers in the banner; other checks
            // change just the tooltip.
            if (m_update.manualCheck) {
                m_update.message = reached ? tr("You have the latest version, %1.").arg(studioVersion())
                                           : tr("Updates could not be checked. The program will try again later.");
                m_update.messageTimer->start(kUpdateMessageMs);
                showUpdateState();
            }
            m_update.manualCheck = false;
            showVersionInfo();
        });
        connect(updater, &Updater::downloadFailed, this, [this](const QString &version) {
            logEvent(LogLevel::Warning, QStringLiteral("update"),
                     QStringLiteral("Update %1 could not be downloaded.").arg(version));
            // Without a version the banner goes back to showing messages, so the text set below
            // becomes visible, and the version key can start a check again.
            m_update.version.clear();
            m_update.percent = 0;
            m_update.manualCheck = false;
            m_update.lastCheck = m_update.message =
                tr("Update %1 could not be downloaded. The program will try again later.").arg(version);
            m_update.messageTimer->start(kUpdateMessageMs);
            showUpdateState();
            showVersionInfo();
        });
    }

    const QString installing = m_services.database->setting(QStringLiteral("update/installing"), QString()).toString();
    if (!installing.isEmpty()) {
        // Cleared before the outcome is worked out, so that it is reported once and not at every
        // start.
        m_services.database->setSetting(QStringLiteral("update/installing"), QString());
        // The attempt succeeded exactly when the running version is the one that was being
        // installed.
        if (installing != studioVersion()) {
            QStringList lines;
            if (updater) {
                // Without an updater or a readable log the lines stay empty, and the message goes
                // out without a reason.
                QFile log(QDir(updater->downloadFolder()).filePath(QStringLiteral("install.log")));
                if (log.open(QIODevice::ReadOnly | QIODevice::Text))
                    lines = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            }
            const QString reason = installFailureReason(lines);
            logEvent(LogLevel::Error, QStringLiteral("update"),
                     QStringLiteral("Update to %1 did not install; still %2. %3")
                         .arg(installing, studioVersion(), reason));
            m_update.message = tr("Update %1 could not be installed, so this is still version %2. It will be offered "
                                  "again; if it keeps failing, close JORV Editor and other JORV windows and press the "
                                  "version key.")
                                   .arg(installing, studioVersion());
            if (!reason.isEmpty())
                m_update.message += QLatin1Char('\n') + reason;
        } else {
            logEvent(LogLevel::Info, QStringLiteral("update"), QStringLiteral("Updated to %1.").arg(installing));
            m_update.message = tr("Updated to version %1.").arg(installing);
            // Stored by the run that started the installer; this run's m_update does not have
            // them.
            const QString notes = m_services.database->setting(QStringLiteral("update/notes"), QString()).toString();
            if (!notes.isEmpty())
                m_update.message += QLatin1Char('\n') + notes;
        }
        // The outcome stays until OK is pressed.
        m_update.messageTimer->stop();
        showUpdateState();
    }
    showVersionInfo();
    if (!m_update.tick) {
        m_update.tick = new QTimer(this);
        m_update.tick->setInterval(kUpdateTickMs);
        connect(m_update.tick, &QTimer::timeout, this, &UpdatesArea::updateTick);
    }
    m_update.tick->start();
    // The key is looked up by object name, so it has to exist in the window by now. The unique
    // connection keeps a second attach from making one click check twice.
    if (auto *key = m_services.window->findChild<QToolButton *>(QStringLiteral("versionKey")))
        connect(key, &QToolButton::clicked, this, &UpdatesArea::checkForUpdates, Qt::UniqueConnection);
}

// lastBusyMs has to come from the same steady clock. A value below 1 counts as never busy. With
// the last busy moment at 1000000, a time of 1899999 is still recent and 1900000 is not.
bool UpdatesArea::wasBusyRecently() const
{
    const qint64 lastBusyMs = m_host.lastBusyMs();
    return lastBusyMs >= 1 && m_services.context->clock().steadyMillis() - lastBusyMs < kCalmAfterBusyMs;
}

void UpdatesArea::setLive(bool live)
{
    if (m_updater)
        m_updater->setLive(live);
}

QWidget *UpdatesArea::banner() const
{
    return m_update.banner;
}

QString UpdatesArea::bannerText() const
{
    // Asks for visibility relative to the parent, so the text is also returned while the main
    // window itself is not shown.
    return m_update.banner && m_update.banner->isVisibleTo(m_update.banner->parentWidget()) ? m_update.text->text()
                                                                                            : QString();
}

int UpdatesArea::countdown() const
{
    return m_update.countdown;
}

bool UpdatesArea::installStarted() const
{
    return m_update.installStarted;
}

void UpdatesArea::showUpdateState()
{
    if (!m_update.banner)
        return;
    m_update.ok->hide();
    // A message is seen only when no update is pending or the update was put off; otherwise the
    // update's own text takes its place.
    if (m_update.version.isEmpty() || m_update.dismissed) {
        if (m_update.message.isEmpty()) {
            m_update.banner->hide();
            return;
        }
        m_update.text->setText(m_update.message);
        m_update.now->hide();
        m_update.later->hide();
        m_update.ok->show();
        m_update.banner->show();
        return;
    }
    QString text;
    bool buttons = true;
    if (!m_update.ready) {
        text = tr("Downloading update %1... %2%").arg(m_update.version).arg(m_update.percent);
        buttons = false;
    } else if (m_host.busy()) {
        // No buttons here, in step with installUpdate, which refuses while busy.
        text = tr("Update %1 is ready. It will be installed after the broadcast ends.").arg(m_update.version);
        buttons = false;
    } else if (wasBusyRecently()) {
        // The 15 minutes in this text are kCalmAfterBusyMs and have to change with it.
        text = tr("Update %1 is ready. It installs by itself 15 minutes after the broadcast or recording, or now if "
                  "you press Update now.")
                   .arg(m_update.version);
    } else {
        text = tr("Updating to version %1 in %2 s. The program will restart.")
                   .arg(m_update.version)
                   .arg(m_update.countdown);
    }
    if (!m_update.notes.isEmpty())
        text += QLatin1Char('\n') + m_update.notes;
    m_update.text->setText(text);
    m_update.now->setVisible(buttons);
    m_update.later->setVisible(buttons);
    m_update.banner->show();
}

void UpdatesArea::showVersionInfo()
{
    auto *key = m_services.window->findChild<QToolButton *>(QStringLiteral("versionKey"));
    if (!key)
        return;
    key->setToolTip(tr("Version %1. The program checks for updates at every start and every 6 hours, downloads them "
                       "by itself and tells you before installing. It never installs during a broadcast. Click to "
                       "check now.")
                        .arg(studioVersion())
                    + QLatin1Char('\n') + (m_update.lastCheck.isEmpty() ? tr("Not checked yet.") : m_update.lastCheck));
    // Stays lit after Later, when the banner is gone, so the key still points to the waiting
    // update.
    setLit(key, m_update.ready || !m_update.version.isEmpty());
}

void UpdatesArea::installUpdate()
{
    // installStarted also stops the ticks that arrive while the program is closing.
    if (m_host.busy() || m_update.installStarted || !m_updater)
        return;
    // Written before the installer starts, because the program closes afterwards and the next
    // start reads both.
    m_services.database->setSetting(QStringLiteral("update/installing"), m_update.version);
    m_services.database->setSetting(QStringLiteral("update/notes"), m_update.notes);
    m_update.installStarted = m_updater->install();
    if (m_update.installStarted) {
        logEvent(LogLevel::Info, QStringLiteral("update"),
                 QStringLiteral("Installing %1; the program closes and opens again.").arg(m_update.version));
        m_host.closeWindow();
        return;
    }
    logEvent(LogLevel::Error, QStringLiteral("update"),
             QStringLiteral("The installer of %1 could not be started.").arg(m_update.version));
    // No installation took place, so the next start must not report one as failed.
    m_services.database->setSetting(QStringLiteral("update/installing"), QString());
    // Without this the countdown, already at zero, would try the installer again at every tick.
    m_update.dismissed = true;
    showUpdateState();
    m_host.showStatus(tr("The update could not be started."), 10000);
}

void UpdatesArea::updateTick()
{
    // Runs even without an update, because wasBusyRecently relies on the stamp when one arrives
    // later.
    m_host.refreshBusy(); // stamps the busy time while busy
    if (!m_update.ready || m_update.dismissed)
        return;
    // An open modal dialog holds the countdown back too. From 60, the first 59 ticks show 59 down
    // to 1 and the 60th installs.
    if (!m_host.busy() && !QApplication::activeModalWidget() && !wasBusyRecently()) {
        if (--m_update.countdown > 0)
            showUpdateState();
        else
            installUpdate();
        return;
    }
    // Any interruption restarts the full countdown, so it never resumes with only a few seconds
    // left.
    m_update.countdown = m_update.countdownStart;
    showUpdateState();
}

void UpdatesArea::checkForUpdates()
{
    // An update that was put off is offered again with a full countdown instead of being checked
    // for anew.
    if (m_update.ready && m_update.dismissed) {
        m_update.dismissed = false;
        m_update.countdown = m_update.countdownStart;
        showUpdateState();
        return;
    }
    if (!m_updater || !m_update.version.isEmpty())
        return;
    const bool nowBusy = m_host.busy();
    if (nowBusy) {
        m_update.message = tr("Updates are not checked during a broadcast.");
    } else {
        // Set before checkNow, so that the checkFinished handler knows to answer in the banner.
        m_update.manualCheck = true;
        m_update.message = tr("Checking for updates...");
    }
    m_update.messageTimer->start(kUpdateMessageMs);
    showUpdateState();
    if (!nowBusy)
        m_updater->checkNow();
}

// Does not look at dismissed, so an update put off with Later is offered here. Once installUpdate
// has started the installer, the close goes through without a question.
bool UpdatesArea::offerInstallOnClose(const CloseAnswer &answer)
{
    if (!m_update.ready || m_update.installStarted || !m_updater)
        return true;
    const QMessageBox::StandardButton install =
        answer(tr("Install the update?"),
               tr("Version %1 is ready. Install it now? The program opens again by itself in a moment.")
                   .arg(m_update.version),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No);
    // Leaves before anything is stored, so a cancelled close has no trace in the settings.
    if (install == QMessageBox::Cancel)
        return false;
    if (install == QMessageBox::Yes) {
        m_services.database->setSetting(QStringLiteral("update/installing"), m_update.version);
        m_services.database->setSetting(QStringLiteral("update/notes"), m_update.notes);
        m_update.installStarted = m_updater->install();
        logEvent(LogLevel::Info, QStringLiteral("update"),
                 m_update.installStarted
                     ? QStringLiteral("Installing %1 as the program closes.").arg(m_update.version)
                     : QStringLiteral("The installer of %1 could not be started.").arg(m_update.version));
        // The close goes on even though the installer did not start; only the marker is taken
        // back.
        if (!m_update.installStarted)
            m_services.database->setSetting(QStringLiteral("update/installing"), QString());
    }
    return true;
}

void UpdatesArea::showWhatsNew(bool automatic)
{
    QWidget *window = m_services.window;
    const QString version = studioVersion();
    const QString seen = m_services.database->setting(QStringLiteral("whatsNew/seen"), QString()).toString();
    if (automatic) {
        if (seen == version)
            return;
        if (m_host.onAirOrRecording()) {
            // With this as the context, a pending retry is dropped when the area is destroyed.
            QTimer::singleShot(kWhatsNewBusyRetryMs, this, [this] { showWhatsNew(true); });
            return;
        }
        if (!window->isVisible() || window->isMinimized() || window->windowOpacity() < 1.0) {
            QTimer::singleShot(kWhatsNewHiddenRetryMs, this, [this] { showWhatsNew(true); });
            return;
        }
    }
    if (!m_whatsNew) {
        m_whatsNew = new WhatsNewWindow(window);
        connect(m_whatsNew, &QDialog::finished, this, [this, version] {
            // Stored on closing the notes, not on showing them: if the program ends while they are
            // open, they come up again at the next start. Closing notes opened by hand counts as
            // well.
            m_services.database->setSetting(QStringLiteral("whatsNew/seen"), version);
            // The window is reused, so a later opening by hand must not inherit the modality of
            // the automatic one.
            m_whatsNew->setWindowModality(Qt::NonModal);
        });
    }
    const bool anything = m_whatsNew->load(automatic ? seen : QString());
    if (automatic && !anything) {
        // Nothing to show also counts as seen, so later starts stop at the first test.
        m_services.database->setSetting(QStringLiteral("whatsNew/seen"), version);
        return;
    }
    if (automatic) {
        // Set before the window is shown, since Qt ignores a change of modality on a visible
        // window.
        m_whatsNew->setWindowModality(Qt::WindowModal);
        window->raise();
        window->activateWindow();
        logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("What's new shown"));
    }
    // Centres the notes on the main window: a frame centre of (960, 540) and a 600 by 400 window
    // give (661, 341).
    m_whatsNew->move(window->frameGeometry().center() - m_whatsNew->rect().center());
    showToolWindow(m_whatsNew);
}
