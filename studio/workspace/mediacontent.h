/*
 * Declares a player panel built round one QMediaPlayer, with a list widget for the files, an index
 * of the current one and sliders, buttons and a combo box as controls. QMediaPlayer works
 * asynchronously: loading and playback go on after a call returns and are reported by signals, so
 * a new file is not ready the moment it is set. The accessors hand out the panel's own objects,
 * not copies, so whatever a caller changes through them acts on the running player.
 */
#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QMediaPlayer>

class PictureView;
class QAudioOutput;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;
class QToolButton;
class QVideoSink;

// A small local player in a panel, of video or of sound, with its own list of
// files, independent of the studio's programme.
class MediaContent : public WorkspaceContent
{
    Q_OBJECT
public:
    MediaContent(int kind, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override;

    void addFiles(const QStringList &paths);
    void selectFile(int index);
    void playOrPause();
    void previous();
    void next();
    // Takes milliseconds as qint64, the type QMediaPlayer uses for position and duration.
    static QString timeText(qint64 ms);

    QMediaPlayer *player() const { return m_player; }
    QAudioOutput *output() const { return m_output; }
    QListWidget *list() const { return m_list; }
    PictureView *view() const { return m_view; }
    QString timeLabelText() const;
    QString remainingText() const;
    QToolButton *playButton() const { return m_playButton; }
    int current() const { return m_current; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atEnd();
    void showPosition(qint64 ms);
    void followOutputs();
    // Plays the chosen file on the chosen output, if that opens now.
    void startPlaying();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QVideoSink *m_sink = nullptr;
    PictureView *m_view = nullptr;
    QLabel *m_remaining = nullptr;
    QListWidget *m_list = nullptr;
    QSlider *m_position = nullptr;
    QLabel *m_time = nullptr;
    QSlider *m_volume = nullptr;
    QComboBox *m_device = nullptr;
    QToolButton *m_playButton = nullptr;
    QToolButton *m_loopButton = nullptr;
    // Starts at 0, which is also the index of a first entry, so the value alone does not show
    // whether the list holds a file.
    int m_current = 0;
};

WorkspaceContent *makeMediaContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
