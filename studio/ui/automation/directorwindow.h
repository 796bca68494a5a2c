#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class Database;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class StudioClock;

// One microphone and the scene of the camera that films that person.
struct DirectorRule
{
    QString channel;
    qint64 scene = 0;
    qint64 speakingSince = -1;
    qint64 lastLoud = -1000000;
    float level = 0;
};

// The automatic director that chooses the camera of whoever speaks: Suggest
// puts it into Preview, Auto cuts it on air; a manual cut pauses Auto 8 s.
class DirectorWindow : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Off = 0, Suggest = 1, Auto = 2 };

    explicit DirectorWindow(Database *database, QWidget *parent = nullptr);
    ~DirectorWindow() override;

    // Callbacks the owner installs; each is checked before use.
    std::function<QList<QPair<QString, QString>>()> channels;
    std::function<QList<QPair<qint64, QString>>()> scenes;
    std::function<qint64()> programScene;
    std::function<qint64()> previewScene;
    std::function<void(qint64 scene, bool onAir)> putScene;

    // Speech timing runs on this clock (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);

    void setMode(int mode);
    int mode() const { return m_mode; }
    int lastMode() const { return m_lastMode; }
    void takeLevels(const QHash<QString, float> &levels);
    void noteManualCut();
    void reload();

    QList<DirectorRule> rules() const { return m_rules; }
    void setRules(const QList<DirectorRule> &rules);
    qint64 wideScene() const { return m_wideScene; }
    void setWideScene(qint64 scene);
    // The rhythm sliders: sensitivity dB, shortest s, longest s (0 never), silence s.
    void setRhythm(int sensitivityDb, int shortestS, int longestS, int silenceS);
    QString stateText() const;
    QString hintText() const;

signals:
    void modeChanged(int mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 now() const;
    void decide();
    void take(qint64 scene, const QString &reason);
    void loadSettings();
    void saveSettings();
    void refresh();
    void rebuildMicrophoneRows();
    void showState();

    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    qint64 m_clockStart = 0;
    int m_mode = Suggest;
    int m_lastMode = Suggest;
    QList<DirectorRule> m_rules;
    qint64 m_wideScene = 0;
    qint64 m_lastSwitch = 0;
    qint64 m_pauseUntil = 0;
    qint64 m_lastChoice = 0;
    qint64 m_silenceSince = 0;
    bool m_switching = false;

    QButtonGroup *m_modes = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_hint = nullptr;
    QGridLayout *m_rows = nullptr;
    QList<QComboBox *> m_channelBoxes;
    QList<QComboBox *> m_sceneBoxes;
    QList<QProgressBar *> m_meters;
    QComboBox *m_wide = nullptr;
    QSlider *m_sensitivity = nullptr;
    QSlider *m_shortest = nullptr;
    QSlider *m_longest = nullptr;
    QSlider *m_silence = nullptr;
    QLabel *m_sensitivityLabel = nullptr;
    QLabel *m_shortestLabel = nullptr;
    QLabel *m_longestLabel = nullptr;
    QLabel *m_silenceLabel = nullptr;
};
