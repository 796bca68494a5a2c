// The control panel's keys that show what runs: the replay key while a
// replay plays, the playlist key while the playlist runs, and the registered
// windows' lamps (CG, playout) while they have something on air.
#include "studio/ui/mainwindow.h"
#include "studio/ui/automationarea.h"

#include "studio/engine/liveengine.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/toolwindowsarea.h"

#include <QPushButton>
#include <QTimer>

namespace {

const QString kOnAirKey = QStringLiteral("background-color: #c62828; color: white; font-weight: bold;");
const QString kRunningKey = QStringLiteral("background-color: #2e7d32; color: white; font-weight: bold;");
constexpr int kLampTickMs = 300;

void showLamp(QWidget *key, bool on, const QString &look)
{
    if (key)
        key->setStyleSheet(on ? look : QString());
}

QPushButton *keyWithText(const QWidget *panel, const QString &text)
{
    if (panel)
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
    return nullptr;
}

} // namespace

void MainWindow::wireKeyLamps()
{
    QPushButton *replay = keyWithText(m_controlPanel, tr("Replay"));
    connect(m_engine, &LiveEngine::replayStateChanged, this,
            [replay](bool playing) { showLamp(replay, playing, kOnAirKey); });
    if (PlaylistWindow *window = m_automation->playlistWindow()) {
        QPushButton *playlist = keyWithText(m_controlPanel, tr("Playlist"));
        connect(window, &PlaylistWindow::runningChanged, this,
                [playlist](bool running) { showLamp(playlist, running, kRunningKey); });
    }
    // The CG and playout windows say nothing when their air changes: looked at three times a second.
    auto *tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] {
        m_toolWindows->forEachLamp([this](const char *keyName, bool on) {
            showLamp(findChild<QPushButton *>(QString::fromLatin1(keyName)), on, kOnAirKey);
        });
    });
    tick->start(kLampTickMs);
}
