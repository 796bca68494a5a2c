#pragma once

#include "studio/engine/virtualcamera.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class SettingsStore;
class StudioClock;

// The pad of the virtual camera window: the scene's picture with the camera's
// frame over it, aimed by dragging, zoomed by the wheel.
class ViewPad : public QWidget
{
public:
    explicit ViewPad(QWidget *parent = nullptr);
    ~ViewPad() override;

    std::function<void(const CameraView &, int ms)> onAim;

    void setPicture(const QImage &picture) { m_picture = picture; }
    void setView(const CameraView &view) { m_view = view; }
    void setFrameColor(const QColor &color) { m_frameColor = color; }
    CameraView view() const { return m_view; }

    QRectF pictureRect() const;
    QRectF frameRect() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void aimAt(const QPointF &point, int ms);

    QImage m_picture;
    CameraView m_view;
    QColor m_frameColor{0xe8, 0x20, 0x2e};
    bool m_dragging = false;
    double m_grabX = 0;
    double m_grabY = 0;
};

// The operator's window for the virtual camera of the scene on air or in
// Preview: the pad, zoom, six named shots, the only-the-set flag and the
// control actions ("vcam."). It restores every scene's view when built and
// stores the views once, a while after the last change of a burst.
class VirtualCameraWindow : public QDialog
{
    Q_OBJECT
public:
    struct Shot
    {
        QString name;
        CameraView view;
    };

    static constexpr int kShots = 6;
    static constexpr qint64 kSaveDelayMs = 700;
    static constexpr int kRefreshMs = 33;

    VirtualCameraWindow(SettingsStore *settings, std::shared_ptr<VirtualCamera> camera,
                        std::shared_ptr<const StudioClock> clock, QWidget *parent = nullptr);
    ~VirtualCameraWindow() override;

    // Makes a scene of the same set with another camera: (scene, device id,
    // description) → the new scene's id, 0 when nothing was made.
    std::function<qint64(qint64 sceneId, const QString &deviceId, const QString &description)> makeCameraScene;

    void setScenes(qint64 programId, const QString &programName, qint64 previewId, const QString &previewName);
    void setPicture(qint64 sceneId, const QImage &picture);
    void runAction(const QString &name, int value);
    qint64 targetScene() const;
    void addCameraToSet(qint64 sceneId, const QString &deviceId, const QString &description);

    static QList<Shot> defaultShots();
    QList<Shot> shots() const { return m_shots; }
    // The move time the window's own shots use: the slider's tenths while smooth, else a cut.
    int moveTime() const;
    void goToShot(int index);
    // Stores a shot's view or name as the shot menu does.
    void keepViewInShot(int index);
    void renameShot(int index, const QString &name);
    // Writes "vcam/scenes" now when a store is pending.
    void saveIfDue();
    // Writes "vcam/scenes" when a store is pending, due or not: the studio stops.
    void savePending();

protected:
    void showEvent(QShowEvent *event) override;
    // A greyed shot key still offers its menu: shots are renamed with no scene to aim at.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyView(const CameraView &view, int ms);
    void changed();
    void refresh();
    void loadShots();
    void saveShots();
    void saveScenes();
    void loadScenes();
    void showShotMenu(int index, const QPoint &at);
    void showAddCameraMenu();
    QPushButton *makeZoomButton(const QString &text, double factor, const QString &tip);
    QColor targetColor() const;
    void showKeys(qint64 target, const CameraView &aim);

    SettingsStore *m_settings = nullptr;
    std::shared_ptr<VirtualCamera> m_camera;
    std::shared_ptr<const StudioClock> m_clock;
    qint64 m_programId = 0;
    QString m_programName;
    qint64 m_previewId = 0;
    QString m_previewName;
    QHash<qint64, QImage> m_pictures;
    QList<Shot> m_shots;
    qint64 m_saveDueMs = -1; // the clock reading when the pending store is due

    QComboBox *m_which = nullptr;
    QLabel *m_sceneLabel = nullptr;
    QCheckBox *m_setOnly = nullptr;
    QPushButton *m_addCamera = nullptr;
    ViewPad *m_pad = nullptr;
    QSlider *m_zoom = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QPushButton *m_zoomIn = nullptr;
    QPushButton *m_zoomOut = nullptr;
    QPushButton *m_wide = nullptr;
    QList<QPushButton *> m_shotButtons;
    QCheckBox *m_smooth = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_speedLabel = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
