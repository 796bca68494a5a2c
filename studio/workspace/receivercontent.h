#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QImage>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <memory>

class LevelBars;
class NdiReceiver;
class NetworkInput;
class PictureView;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class SoundOut;

// A network stream, an RTSP camera, an SRT caller or listener, or an NDI®
// source shown in a panel with its level bars, and heard here on request.
class ReceiverContent : public WorkspaceContent
{
    Q_OBJECT
public:
    ReceiverContent(int kind, const QJsonObject &settings, QWidget *parent);
    ~ReceiverContent() override;

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override;
    void release() override;

    // The address watched; kind 8 builds its SRT URL.
    QString streamAddress() const;
    void watch();
    void findNdi();
    void setListening(bool on);
    // One step of the 33 ms hand-over to the screen.
    void refresh();
    static QString streamShortName(const QString &text);

    // The receiver's handlers; called on its own thread.
    void onPicture(const QImage &picture);
    void onSound(const float *stereo, int frames);
    void onState(bool present);
    void onStreamLine(const QString &line);
    // The caption line of a stream's description.
    static QString streamLineOf(const QString &protocol, int width, int height, bool interlaced, double fps,
                                const QString &codec, qint64 kbps, const QString &sound);

    PictureView *view() const { return m_view; }
    LevelBars *levels() const { return m_levels; }
    bool isReceiving() const;
    bool hasSoundOut() const;
    SoundOut *soundOut() const;
    QComboBox *sourceBox() const { return m_sourceBox; }

private:
    void start();
    void stop();
    void showIdle();
    void setMessage(const QString &text) const;
    void ndiSearchFinished(const QStringList &names);

    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_hostEdit = nullptr;
    QSpinBox *m_portBox = nullptr;
    QComboBox *m_modeBox = nullptr;
    QSpinBox *m_latencyBox = nullptr;
    QLineEdit *m_passphraseEdit = nullptr;
    mutable QString m_storedPassphrase; // as stored, kept when a new one cannot be protected
    QComboBox *m_sourceBox = nullptr;
    QToolButton *m_listenButton = nullptr;
    PictureView *m_view = nullptr;
    LevelBars *m_levels = nullptr;
    QTimer m_refreshTimer;
    std::unique_ptr<NetworkInput> m_input;
    std::unique_ptr<NdiReceiver> m_ndi;
    mutable QMutex m_lock;
    QImage m_pendingPicture;
    bool m_hasPendingPicture = false;
    QString m_streamLine;
    std::shared_ptr<SoundOut> m_sound;
    std::atomic<float> m_peakLeft {0};
    std::atomic<float> m_peakRight {0};
    std::atomic<int> m_signalState {0};
    bool m_sawPicture = false;
    bool m_hasAddress = false;
    bool m_active = false;
};

WorkspaceContent *makeReceiverContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
