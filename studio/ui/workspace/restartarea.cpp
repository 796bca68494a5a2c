/*
 * Runs the settings dialog, carries an accepted record into the running studio and starts the
 * program afresh where that is needed. Control goes from openSettings() through the dialog's
 * collect() to applySettings(), which compares the new record with the stored one, saves it and
 * passes it on. A changed language, look or touch mode leads to askQuestion() and from there to
 * restartKeeping(), which ties the start of the new copy to the quit of this one. Questions and
 * notices share one order of answers: a handler first, then the unattended rule, then a message
 * box.
 */
#include "studio/ui/workspace/restartarea.h"

#include "common/voicepresets.h"

#include "common/logevent.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/settingsdialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <memory>

namespace {

// SettingsDialog fills rows 0 to 5; a page added there is pictured only when this number grows
// with it.
constexpr int kSettingsPages = 6;
constexpr int kControlPictures = 4;

} // namespace

RestartArea::RestartArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

QStringList restartArguments(const QStringList &arguments, const QStringList &kept)
{
    // Starts at 1 because the first argument is the program itself. With "--data-dir" and
    // "--language" kept, {"studio", "--data-dir=D:/x", "--other", "--language", "hy"} gives
    // {"--data-dir", "D:/x", "--language", "hy"}. A kept option that comes last without a value is
    // dropped.
    QStringList out;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        for (const QString &name : kept) {
            if (a == name && i + 1 < arguments.size()) {
                out << name << arguments[i + 1];
                // Steps over the value, so that a value that looks like a kept option is not read
                // as one.
                ++i;
                break;
            }
            if (a.startsWith(name + QLatin1Char('='))) {
                out << name << a.mid(name.size() + 1);
                break;
            }
        }
    }
    return out;
}

void RestartArea::setQuestionHandlers(std::function<bool(const QString &, const QString &)> ask,
                                      std::function<void(const QString &, const QString &)> inform)
{
    m_ask = std::move(ask);
    m_inform = std::move(inform);
}

bool RestartArea::askQuestion(const QString &title, const QString &text)
{
    if (m_ask)
        return m_ask(title, text);
    // No for an unattended run, so a changed language never restarts the program under it.
    if (m_unattended)
        return false;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_services.window);
    QPushButton *yes = box.addButton(tr("Reopen now"), QMessageBox::AcceptRole);
    box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    // Only the Reopen key counts as yes; leaving the box with Escape is the same as Later.
    return box.clickedButton() == yes;
}

void RestartArea::inform(const QString &title, const QString &text)
{
    if (m_inform) {
        m_inform(title, text);
        return;
    }
    if (m_unattended) {
        m_host.showStatus(text, 10000);
        return;
    }
    QMessageBox::information(m_services.window, title, text);
}

void RestartArea::wireSettingsKeys(const QWidget *header, QShortcut *settingsCommand)
{
    if (header) {
        // The lambda drops the checked flag that clicked() carries; connected directly, it would
        // arrive as the page number.
        if (auto *key = header->findChild<QPushButton *>(QStringLiteral("topSettings")))
            connect(key, &QPushButton::clicked, this, [this] { openSettings(); });
        if (auto *key = header->findChild<QPushButton *>(QStringLiteral("recordSettings")))
            connect(key, &QPushButton::clicked, this, [this] { openSettings(SettingsDialog::Recording); });
    }
    if (settingsCommand)
        connect(settingsCommand, &QShortcut::activated, this, [this] { openSettings(); });
}

void RestartArea::openSettings(int page)
{
    SettingsDialog dialog(m_services.settings->settings(), m_host.scenes(), !m_host.studioIdle() || m_host.recording(),
                          m_services.window);
    if (ControlWindow *control = m_host.controlWindow())
        connect(&dialog, &SettingsDialog::openControl, this, [this, control](int controlPage) {
            control->showPage(controlPage);
            m_host.openToolWindow(control);
        });
    // With -1 the dialog stays on row 0, which its constructor selects.
    if (page >= 0)
        dialog.setPage(page);
    if (dialog.exec() == QDialog::Accepted)
        applySettings(dialog.collect());
}

void RestartArea::applySettings(const BroadcastSettings &settings)
{
    // A reference to the live record, not a copy: the comparisons below must come before the
    // assignment to record(). After it, stored reads the new values, which is what the calls
    // further down rely on.
    const BroadcastSettings &stored = m_services.settings->settings();
    const bool micChanged = settings.micOn != stored.micOn || settings.micDevice != stored.micDevice;
    const bool headphonesChanged = settings.headphones != stored.headphones;
    const bool interfaceChanged =
        settings.language != stored.language || settings.theme != stored.theme || settings.touch != stored.touch;

    m_services.settings->record() = settings;
    m_services.settings->saveSettings();
    m_host.showPanelClocks();
    if (LiveWindow *live = m_host.liveWindow())
        live->setSettings(stored);
    // The engine and the scene sender get the same size and frame rate from this one value; change
    // them together.
    const QSize canvas = canvasOfHeight(stored.height);
    m_services.engine->setCanvas(canvas, stored.fps);
    m_services.sceneSender->setFormat(canvas, stored.fps);
    m_host.applyShortcuts();

    // Only a real change reaches the device, so saving an unrelated setting does not reopen the
    // headphones or the microphone.
    if (headphonesChanged)
        m_host.applyHeadphones();
    if (micChanged)
        m_host.applyMicrophone();
    if (!interfaceChanged)
        return;
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Interface changed: language %1")
                 .arg(stored.language.isEmpty() ? QStringLiteral("en") : stored.language));
    const QString title = tr("Interface");
    if (m_host.studioIdle()) {
        if (askQuestion(title, tr("The new language and look appear when the program opens again. Reopen it now?")))
            restartProgram();
    } else {
        inform(title,
               tr("The new language and look appear when the program opens again. It cannot reopen now, "
                  "during the broadcast or recording."));
    }
}

QPixmap RestartArea::grabSettingsPage(int row)
{
    // Built on the current record and never shown; the pointer deletes it on return, although the
    // window is its parent.
    auto dialog = std::make_unique<SettingsDialog>(m_services.settings->settings(), m_host.scenes(),
                                                   !m_host.studioIdle() || m_host.recording(), m_services.window);
    // At the size it opens at: Qt's own fit to content keeps a window within two thirds of the screen.
    dialog->setPage(row);
    return dialog->grab();
}

bool RestartArea::writeSettingsScreenshots(const QString &path, QString *why)
{
    // "shots/set.PNG" gives the base "shots/set" and files such as "shots/set.page0.png". The path
    // itself receives page 0 as well, so that page is written twice.
    const QString base = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? path.chopped(4) : path;
    QList<QPair<QString, QPixmap>> pictures;
    pictures.append({path, grabSettingsPage(0)});
    for (int row = 0; row < kSettingsPages; ++row)
        pictures.append({QStringLiteral("%1.page%2.png").arg(base).arg(row), grabSettingsPage(row)});
    if (QWidget *console = m_host.console())
        pictures.append({base + QStringLiteral(".console.png"), console->grab()});
    if (QWidget *effects = m_host.effectsDialog())
        pictures.append({base + QStringLiteral(".effects.png"), effects->grab()});
    if (EqualizerDialog *equalizer = m_host.equalizer()) {
        // A curve that shows what the bands do, not a flat line.
        QList<int> bands(10, 0);
        for (const EqPreset &preset : eqPresets())
            if (preset.name == QLatin1String("Vocal Presence"))
                bands = QList<int>(std::begin(preset.gains), std::end(preset.gains));
        equalizer->showChannel(QStringLiteral("master"), tr("Master"), bands);
        pictures.append({base + QStringLiteral(".equalizer.png"), equalizer->grab()});
    }
    if (ControlWindow *control = m_host.controlWindow())
        for (int page = 0; page < kControlPictures; ++page) {
            control->showPage(page);
            pictures.append({QStringLiteral("%1.control%2.png").arg(base).arg(page), control->grab()});
        }
    // Writing starts after all pictures are taken and stops at the first failure; files written
    // before it stay on disk.
    for (const auto &[file, picture] : std::as_const(pictures))
        if (!picture.save(file, "PNG")) {
            if (why)
                *why = QStringLiteral("Could not write %1").arg(file);
            return false;
        }
    return true;
}

void RestartArea::restartKeeping(const QStringList &kept)
{
    const QStringList arguments = restartArguments(QCoreApplication::arguments(), kept);
    // Armed before the window closes, since closing the last window can itself end the program.
    // The lambda holds copies of the preparation and the arguments and hangs on qApp, so it does
    // not depend on this area still existing when the program quits.
    const QMetaObject::Connection armed =
        connect(qApp, &QCoreApplication::aboutToQuit, qApp, [prepare = m_prepareRestart, arguments] {
            // The leaving copy lets go of its single-instance server first, so
            // the new copy does not hand over to it.
            if (prepare)
                prepare();
            QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QString());
        });
    // close() returns false when the window refuses, for instance because the operator cancels.
    // The quit waits for the event loop, so that the handlers now running can return first.
    if (m_services.window->close())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    else
        disconnect(armed); // the window stays: no second copy at a later quit
}

void RestartArea::restartProgram()
{
    // "--language" is not passed on here, unlike in restartWithOptions(): this restart follows a
    // language chosen in the settings.
    restartKeeping({QStringLiteral("--data-dir"), QStringLiteral("--update-feed")});
}

void RestartArea::restartWithOptions(const QString &message)
{
    // A notice, not a question: after it, only a window that refuses to close stops the restart.
    inform(tr("Studio"), message + QStringLiteral("\n\n") + tr("The program now closes and opens again with it."));
    restartKeeping({QStringLiteral("--data-dir"), QStringLiteral("--language")});
}
