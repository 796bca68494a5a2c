#pragma once

#include "studio/playout/playoutplayer.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class ClipLibrary;
class Database;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class StudioContext;

// Clips on air by the clock: a library of clips, a rundown in blocks and
// instant-clip keys. The window drives the capture hub's video sources
// through the player's hooks; closing it hides it and playback goes on.
class PlayoutWindow : public QDialog
{
    Q_OBJECT
public:
    using VideoState = PlayoutPlayer::VideoState;

    PlayoutWindow(const StudioContext &context, Database *database, const QString &dataFolder,
                  QWidget *parent = nullptr);
    ~PlayoutWindow() override;

    // The main window installs these; each may stay empty.
    void setHooks(PlayoutPlayer::VideoHooks hooks) { m_player->setHooks(std::move(hooks)); }
    PlayoutPlayer &player() { return *m_player; }
    ClipLibrary &library() { return *m_library; }

    void addClips(const QStringList &paths, int at);
    void addBlock(const QString &text);
    void playFrom(int index) { m_player->playFrom(index); }
    void next() { m_player->next(); }
    void stop() { m_player->stop(); }
    void playPad(int key) { m_player->playPad(key); }
    void setPad(int key, const QString &path);
    QString runAction(const QString &action, const QJsonObject &params) { return m_player->runAction(action, params); }
    QJsonObject remoteState() const { return m_player->remoteState(); }
    QList<Source> overlaySource() const { return m_player->overlaySource(); }
    QString currentSource() const { return m_player->currentSource(); }
    QString nextClip() const { return m_player->nextClip(); }

    void rescanLibrary();
    void refreshLibrary();
    void refreshRundown();
    void refreshPads();
    // The readouts' texts as the last tick left them: clip left, block left, ends at, time, status.
    QStringList readoutTexts() const;
    QTableWidget *rundownTable() const { return m_table; }

signals:
    // A clip started or playback stopped.
    void changed();

private:
    QWidget *buildLibraryPane();
    QWidget *buildRundownPane();
    QWidget *buildPadsPane();
    void tick();
    // Greys the keys that cannot act on what the window holds now.
    void refreshKeys();
    void pressPad(int key);
    int selectedRow() const;
    void dropOnPad(int key, const QString &path);
    // Says which files were not taken, and why, without holding the window.
    void tellRefused(const QStringList &files);

    const StudioContext &m_context;
    Database *m_database;
    std::unique_ptr<ClipLibrary> m_library;
    std::unique_ptr<PlayoutPlayer> m_player;
    QLineEdit *m_search = nullptr;
    QComboBox *m_folderList = nullptr;
    QListWidget *m_libraryList = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_clipLeft = nullptr;
    QLabel *m_blockLeft = nullptr;
    QLabel *m_endsAt = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_auto = nullptr;
    QCheckBox *m_loop = nullptr;
    QCheckBox *m_back = nullptr;
    QList<QPushButton *> m_padKeys;
    // Greyed while they cannot act on what the window holds.
    QPushButton *m_play = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stopKey = nullptr;
    QPushButton *m_nextKey = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_removeFolder = nullptr;
    QPushButton *m_toRundown = nullptr;
    QLabel *m_padHint = nullptr;
    QList<QPushButton *> m_bankButtons;
};
