#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QAudioSource;
class QCheckBox;
class QComboBox;
class QIODevice;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace editor {

// Records a narration from a microphone while the film plays and saves it as
// a 16-bit PCM WAV file in its folder; the window places what it announces.
class VoiceOverDialog : public QDialog
{
    Q_OBJECT
public:
    VoiceOverDialog(const QString &folder, int fps, QWidget *parent = nullptr);
    ~VoiceOverDialog() override;

    // Test hand-overs: the Record/Stop button and one timer tick.
    void toggleRecording();
    void tick();
    // Ends a take (or the countdown) as Stop does; nothing when none runs.
    void stopTake();

signals:
    void recordingStarted(bool playFilm);
    void recordingStopped();
    void recorded(const QString &path);

protected:
    void done(int result) override;

private:
    void startRecording();
    void stopRecording();
    void readMicrophone();
    void appendCaptured(const QByteArray &bytes);
    void save();
    QString timecodeText(qint64 frames) const;

    QString m_folder;
    int m_fps = 1;
    QComboBox *m_microphone = nullptr;
    QCheckBox *m_playFilm = nullptr;
    QCheckBox *m_countdownBox = nullptr;
    QProgressBar *m_level = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_record = nullptr;
    QTimer *m_timer = nullptr;
    int m_countdown = 0;
    QAudioSource *m_source = nullptr;
    QIODevice *m_device = nullptr;
    QAudioFormat m_format;
    QByteArray m_samples;
    QElapsedTimer m_elapsed;
};

} // namespace editor
