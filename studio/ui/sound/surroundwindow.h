#pragma once

#include "studio/audio/surround.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>

class AudioCapture;
class Database;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;

// The surround field: speakers around a circle and a dot for one channel.
class PanField : public QWidget
{
    Q_OBJECT
public:
    explicit PanField(QWidget *parent = nullptr);
    ~PanField() override;
    void setLayoutChannels(int channels);
    void setPan(const SurroundPan &pan);
    SurroundPan pan() const { return m_pan; }
    void setActive(bool on);
    bool active() const { return m_active; }
    // Places the dot at a widget point, kept on the circle.
    void setFromPoint(const QPointF &point);
    QSize sizeHint() const override { return {260, 260}; }

signals:
    void moved(double x, double y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double radius() const;
    int m_layout = 6;
    SurroundPan m_pan;
    bool m_active = false;
};

// One bar per speaker.
class SpeakerMeters : public QWidget
{
    Q_OBJECT
public:
    explicit SpeakerMeters(QWidget *parent = nullptr);
    ~SpeakerMeters() override;
    void setCount(int count);
    int count() const { return m_count; }
    // Each level falls back by 0.82 per tick unless the new one is louder.
    void take(const float levels[8]);
    float level(int index) const { return index >= 0 && index < 8 ? m_levels[size_t(index)] : 0.0f; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    std::array<float, 8> m_levels{};
};

// Surround sound: the format of the air, the place of each channel, listening
// on a sound card and the speaker meters.
class SurroundWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SurroundWindow(Database *database, AudioCapture *audio, QWidget *parent = nullptr);
    ~SurroundWindow() override;

    std::function<QList<QPair<QString, QString>>()> channels;
    std::function<bool()> isBusy;
    std::function<void()> outputsChanged;
    // The names the main window's wiring uses for the same hooks.
    std::function<QList<QPair<QString, QString>>()> &channelList = channels;
    std::function<void()> &refreshAudioActivity = outputsChanged;

    bool setFormat(int channels);
    int format() const { return m_format; }
    bool recordsSurround() const;
    void setPan(const QString &channelId, const SurroundPan &pan);
    SurroundPan pan(const QString &channelId) const { return m_pans.value(channelId); }
    int assignDeviceChannels();
    void setChannels();
    void takeLevels(const float levels[8]);
    // Selects a channel of the list by its id.
    void selectChannel(const QString &channelId);
    QString explanation() const;
    // Listen on the chosen output (as the Listen button does); false with the engine's message.
    bool setListening(bool on);
    bool listening() const;
    // Re-reads the outputs; the window does so by itself when they change.
    void fillDevices();
    QStringList deviceIds() const;
    void chooseDevice(const QString &deviceId);

    PanField *panField() const { return m_field; }
    SpeakerMeters *meters() const { return m_meters; }
    QSlider *widthSlider() const { return m_width; }
    QSlider *lfeSlider() const { return m_lfe; }
    QComboBox *speakerBox() const { return m_speaker; }
    QLabel *channelTitle() const { return m_title; }

signals:
    void formatChanged(int channels);
    void recordChanged(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QString busyText();
    void refreshFormatKeys();
    void showFormat();
    void showChannel();
    void showPan(const SurroundPan &pan);
    void applyControls();
    void savePans();
    void loadSettings();
    void listen(bool on);

    Database *m_database = nullptr;
    AudioCapture *m_audio = nullptr;
    int m_format = 0;
    QHash<QString, SurroundPan> m_pans;
    QString m_selected;
    bool m_updating = false;

    QButtonGroup *m_formats = nullptr;
    QCheckBox *m_record = nullptr;
    QComboBox *m_devices = nullptr;
    QPushButton *m_listen = nullptr;
    SpeakerMeters *m_meters = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_assign = nullptr;
    QLabel *m_title = nullptr;
    PanField *m_field = nullptr;
    QSlider *m_width = nullptr;
    QSlider *m_lfe = nullptr;
    QComboBox *m_speaker = nullptr;
    QPushButton *m_front = nullptr;
    QLabel *m_explain = nullptr;
    QTimer *m_devicePoll = nullptr;
};
