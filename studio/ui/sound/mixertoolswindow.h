#pragma once

#include "studio/audio/audiofxsettings.h"
#include "studio/audio/mixglide.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class StudioClock;

// Draws a channel's equaliser response and its dynamics transfer.
class CurveView : public QWidget
{
    Q_OBJECT
public:
    explicit CurveView(QWidget *parent = nullptr);
    ~CurveView() override;
    void setSettings(const AudioFxSettings &fx) { m_fx = fx; }
    AudioFxSettings settings() const { return m_fx; }
    // The dot falls at most 1.5 dB per call; it rises at once.
    void showLevel(double dbfs);
    double shownLevel() const { return m_level; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AudioFxSettings m_fx;
    double m_level = -90;
};

// Mixer snapshots that glide, snapshots bound to scenes, the routing matrix
// and the curves of a channel's processing.
class MixerToolsWindow : public QDialog
{
    Q_OBJECT
public:
    struct Named
    {
        QString key;
        QString name;
    };
    struct SceneItem
    {
        qint64 id = 0;
        QString name;
    };

    explicit MixerToolsWindow(Database *database, QWidget *parent = nullptr);
    ~MixerToolsWindow() override;

    // Hooks the owner fills; a feature whose hook is empty does nothing.
    std::function<QList<Named>()> channels;
    std::function<double(const QString &)> gainOf;
    std::function<bool(const QString &)> isMuted;
    std::function<void(const QString &, double)> setGain;
    std::function<void(const QString &, bool)> setMuted;
    std::function<int(const QString &)> routesOf;
    std::function<void(const QString &, int)> setRoutes;
    std::function<AudioFxSettings(const QString &)> fxOf;
    std::function<float(const QString &)> levelOf;
    std::function<QList<SceneItem>()> scenes;
    std::function<qint64()> programSceneId;

    // Glides and scene follow run on this clock (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);

    void recallSnapshot(const QString &name);
    // Stores the current mix under the name.
    void currentMix(const QString &name);
    void saveSnapshot(const QString &name) { currentMix(name); }
    void bindScene(qint64 sceneId, const QString &name);
    void bindSceneSnapshot(qint64 sceneId, const QString &name) { bindScene(sceneId, name); }
    void deleteSnapshot(const QString &name);
    QStringList snapshotNames() const;
    QString sceneBinding(qint64 sceneId) const;
    void showTab(int index);
    void setGlideMs(int ms);

    // One 100 ms tick (scene follow, curves, matrix) and one glide step; the
    // timers call them, tests call them after moving their clock.
    void tick();
    void stepGlide();
    bool gliding() const;

    QTableWidget *routingMatrix() const { return m_matrix; }
    QTableWidget *sceneTable() const { return m_sceneTable; }
    CurveView *curveView() const { return m_curves; }
    QComboBox *curveChannel() const { return m_curveChannel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runTick(bool tabChange);
    void writeSettings();
    void refreshSnapshotList();
    void refreshSceneTable();
    void refreshMatrix();
    QList<Named> matrixChannels() const;

    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QJsonObject m_snapshots;
    QJsonObject m_bindings;
    QList<Named> m_matrixShown;
    qint64 m_lastProgram = -1;
    MixGlide m_glide;
    bool m_updating = false;

    QTabWidget *m_tabs = nullptr;
    QListWidget *m_list = nullptr;
    QSpinBox *m_glideMs = nullptr;
    QTableWidget *m_sceneTable = nullptr;
    QTableWidget *m_matrix = nullptr;
    QLabel *m_matrixEmpty = nullptr;
    QComboBox *m_curveChannel = nullptr;
    CurveView *m_curves = nullptr;
    QTimer *m_glideTimer = nullptr;
    QTimer *m_tickTimer = nullptr;
};
