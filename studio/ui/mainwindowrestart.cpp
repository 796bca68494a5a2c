// The settings dialog and what its Save changes; restarting the program for
// what only a new start can change.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/app/helpwindow.h"
#include "studio/app/unattendedrun.h"
#include "studio/audio/audiocapture.h"
#include "studio/control/controlwindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/equalizerdialog.h"
#include "studio/ui/settingsdialog.h"
#include "studio/ui/unattendedswitches.h"
#include "studio/ui/updatesarea.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <memory>

namespace {

constexpr int kSettingsPages = 6;
constexpr int kControlPictures = 4;

} // namespace

QStringList restartArguments(const QStringList &arguments, const QStringList &kept)
{
    QStringList out;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        for (const QString &name : kept) {
            if (a == name && i + 1 < arguments.size()) {
                out << name << arguments[i + 1];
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

void MainWindow::setQuestionHandlers(std::function<bool(const QString &, const QString &)> ask,
                                     std::function<void(const QString &, const QString &)> inform)
{
    m_ask = std::move(ask);
    m_inform = std::move(inform);
}

bool MainWindow::askQuestion(const QString &title, const QString &text)
{
    if (m_ask)
        return m_ask(title, text);
    if (m_unattended)
        return false;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(tr("Reopen now"), QMessageBox::AcceptRole);
    box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

void MainWindow::inform(const QString &title, const QString &text)
{
    if (m_inform) {
        m_inform(title, text);
        return;
    }
    if (m_unattended) {
        showStatus(text, 10000);
        return;
    }
    QMessageBox::information(this, title, text);
}

void MainWindow::wireSettingsKeys()
{
    const QWidget *header = m_header.goLive ? m_header.goLive->parentWidget() : nullptr;
    if (!header)
        return;
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("topSettings")))
        connect(key, &QPushButton::clicked, this, [this] { openSettings(); });
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("recordSettings")))
        connect(key, &QPushButton::clicked, this, [this] { openSettings(SettingsDialog::Recording); });
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("outputSettings")); key && key->menu())
        connect(key->menu(), &QMenu::aboutToShow, this, [this, menu = key->menu()] { fillOutputMenu(menu); });
    // The Output key starts and stops the outputs; their settings have a key of their own.
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("output"))) {
        disconnect(key, &QPushButton::clicked, this, nullptr);
        connect(key, &QPushButton::clicked, this,
                [this] { m_outputs->outputsRunning() ? m_outputs->stopOutputs() : m_outputs->startOutputs(); });
    }
    // The help window's "What's new" shows every note at once.
    if (auto *help = findChild<HelpWindow *>())
        connect(help, &HelpWindow::whatsNewRequested, this, [this] { m_updates->showWhatsNew(false); });
    if (QShortcut *settings = m_commandShortcuts.value(QStringLiteral("settings")))
        connect(settings, &QShortcut::activated, this, [this] { openSettings(); });
}

void MainWindow::openSettings(int page)
{
    SettingsDialog dialog(m_settings, m_sceneState->scenes(), !studioIdle() || m_recordings->recording(), this);
    if (m_controlWindow)
        connect(&dialog, &SettingsDialog::openControl, this, [this](int controlPage) {
            m_controlWindow->showPage(controlPage);
            openToolWindow(m_controlWindow);
        });
    if (page >= 0)
        dialog.setPage(page);
    if (dialog.exec() == QDialog::Accepted)
        applySettings(dialog.collect());
}

void MainWindow::applySettings(const BroadcastSettings &settings)
{
    const bool micChanged = settings.micOn != m_settings.micOn || settings.micDevice != m_settings.micDevice;
    const bool headphonesChanged = settings.headphones != m_settings.headphones;
    const bool interfaceChanged = settings.language != m_settings.language || settings.theme != m_settings.theme
        || settings.touch != m_settings.touch;

    m_settings = settings;
    saveSettings();
    showPanelClocks();
    if (m_liveWindow)
        m_liveWindow->setSettings(m_settings);
    const QSize canvas = canvasOfHeight(m_settings.height);
    m_engine->setCanvas(canvas, m_settings.fps);
    m_sceneSender->setFormat(canvas, m_settings.fps);
    applyShortcuts();

    if (headphonesChanged) {
        QString why;
        if (m_settings.headphones.isEmpty())
            m_audio->stopMonitor();
        else if (!m_soundDesk->setHeadphoneDevice(m_settings.headphones, &why))
            showStatus(why, 10000);
    }
    if (micChanged) {
        QString why;
        if (!m_settings.micOn)
            m_audio->stopMicrophone();
        else if (!m_audio->startMicrophone(m_settings.micDevice, &why))
            showStatus(tr("The microphone could not start: %1").arg(why), 10000);
    }
    if (!interfaceChanged)
        return;
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Interface changed: language %1")
                 .arg(m_settings.language.isEmpty() ? QStringLiteral("en") : m_settings.language));
    const QString title = tr("Interface");
    if (studioIdle()) {
        if (askQuestion(title, tr("The new language and look appear when the program opens again. Reopen it now?")))
            restartProgram();
    } else {
        inform(title,
               tr("The new language and look appear when the program opens again. It cannot reopen now, "
                  "during the broadcast or recording."));
    }
}

QPixmap MainWindow::grabSettingsPage(int row)
{
    auto dialog = std::make_unique<SettingsDialog>(m_settings, m_sceneState->scenes(),
                                                   !studioIdle() || m_recordings->recording(), this);
    dialog->setPage(row);
    dialog->adjustSize();
    return dialog->grab();
}

bool MainWindow::writeSettingsScreenshots(const QString &path, QString *why)
{
    const QString base = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? path.chopped(4) : path;
    QList<QPair<QString, QPixmap>> pictures;
    pictures.append({path, grabSettingsPage(0)});
    for (int row = 0; row < kSettingsPages; ++row)
        pictures.append({QStringLiteral("%1.page%2.png").arg(base).arg(row), grabSettingsPage(row)});
    if (m_console)
        pictures.append({base + QStringLiteral(".console.png"), m_console->grab()});
    if (m_effectsDialog)
        pictures.append({base + QStringLiteral(".effects.png"), m_effectsDialog->grab()});
    if (m_equalizer) {
        m_equalizer->showChannel(QStringLiteral("master"), tr("Master"), QList<int>(10, 0));
        pictures.append({base + QStringLiteral(".equalizer.png"), m_equalizer->grab()});
    }
    if (m_controlWindow)
        for (int page = 0; page < kControlPictures; ++page) {
            m_controlWindow->showPage(page);
            pictures.append({QStringLiteral("%1.control%2.png").arg(base).arg(page), m_controlWindow->grab()});
        }
    for (const auto &[file, picture] : std::as_const(pictures))
        if (!picture.save(file, "PNG")) {
            if (why)
                *why = QStringLiteral("Could not write %1").arg(file);
            return false;
        }
    return true;
}

void MainWindow::restartKeeping(const QStringList &kept)
{
    const QStringList arguments = restartArguments(QCoreApplication::arguments(), kept);
    const QMetaObject::Connection armed =
        connect(qApp, &QCoreApplication::aboutToQuit, qApp, [prepare = m_prepareRestart, arguments] {
            // The leaving copy lets go of its single-instance server first, so
            // the new copy does not hand over to it.
            if (prepare)
                prepare();
            QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QString());
        });
    if (close())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    else
        disconnect(armed); // the window stays: no second copy at a later quit
}

void MainWindow::restartProgram()
{
    restartKeeping({QStringLiteral("--data-dir"), QStringLiteral("--update-feed")});
}

void MainWindow::restartWithOptions(const QString &message)
{
    inform(tr("Studio"), message + QStringLiteral("\n\n") + tr("The program now closes and opens again with it."));
    restartKeeping({QStringLiteral("--data-dir"), QStringLiteral("--language")});
}

void addSettingsCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("settings-screenshot"),
                  .endsRun = true,
                  .endStep = C::EndStep::Pictures,
                  .atEnd = [](UnattendedRun &run, QString *why) {
                      auto *w = qobject_cast<MainWindow *>(run.window());
                      return !w || w->writeSettingsScreenshots(run.value(QStringLiteral("settings-screenshot")), why);
                  }});
}
