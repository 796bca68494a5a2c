#pragma once

#include "editor/model/project.h"
#include "editor/render/placement.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace editor {

class CameraPad;
namespace threed {
struct PictureCounts;
}

// The 3D panel: the virtual camera (a camera clip), steered by hand,
// recorded while the sequence plays or moved by ready-made movements, and
// which picture clips it sees in depth. Every change goes out whole by edit.
class ThreeDPanel : public QWidget
{
    Q_OBJECT
public:
    // Where the live pose of a recording goes (the renderers' camera
    // override); null clears it.
    using CameraOverride = std::function<void(const CameraPose *pose)>;

    explicit ThreeDPanel(QWidget *parent = nullptr);
    ~ThreeDPanel() override;

    void setState(const Project &project, const QSet<int32_t> &selection, qint64 playhead);
    void recordFrame(qint64 frame);
    void setPlaying(bool playing);
    qint64 recordedFrame() const { return m_lastFrame; }
    bool playing() const { return m_playing; }
    void setCameraOverride(CameraOverride sink);

    void setVirtualCamera(bool on);
    void toggleRecording(bool play);
    void finishRecording();
    void applySteering(double turnY, double turnX, double moveX, double moveY, double forward, double zoom);
    void setPoseValue(int channel, double value);
    void stillCamera();
    void makeClips3D(bool all);
    void addMovement(int index);
    void addMovement(int index, double seconds);
    bool cameraOn() const;
    bool recording() const { return m_recording; }

    // The walk-through's names.
    void applyCameraMove(int index, double seconds) { addMovement(index, seconds); }
    void startRecording() { toggleRecording(false); }
    bool virtualCameraOn() const { return cameraOn(); }

    // The camera clip under the playhead, switched on, or a new one over the
    // whole sequence on a new top track; 0 when none could be made.
    int ensureCameraClip(Project &project) const;
    static CameraPose poseAt(const Project &project, qint64 frame);
    // Replaces the keys of frames lo..hi by keys; of keys on one frame the first stays.
    static void replaceKeyRun(Param &param, int64_t lo, int64_t hi, const QList<Keyframe> &keys);
    static int64_t keyFrameOf(const Clip &clip, qint64 frame);

    CameraPose livePose() const { return m_live; }
    const Project &project() const { return m_project; }

signals:
    void edit(const editor::Project &project, const QString &what, const QString &mergeKey);
    void message(const QString &text);
    void playRequested(bool play);

private:
    void applyPose(const CameraPose &pose, const QString &what);
    void refresh();
    void showPose();
    void syncBoxes();
    void giveOverride(const CameraPose *pose);

    Project m_project;
    QSet<int32_t> m_selection;
    qint64 m_playhead = 0;
    qint64 m_lastFrame = -1;
    CameraPose m_live;
    CameraPose m_smoothed;
    bool m_recording = false;
    bool m_playing = false;
    qint64 m_recStart = 0;
    QMap<qint64, CameraPose> m_recorded;
    bool m_syncing = false;
    CameraOverride m_override;
    // The last count of picture clips, chunk by chunk, so that a refresh
    // after an edit counts only the chunks the edit wrote.
    std::shared_ptr<threed::PictureCounts> m_pictureCounts;

    CameraPad *m_pad = nullptr;
    QDoubleSpinBox *m_roll = nullptr;
    QDoubleSpinBox *m_zoom = nullptr;
    QSlider *m_smooth = nullptr;
    QPushButton *m_rec = nullptr;
    QLabel *m_recLabel = nullptr;
    QLabel *m_cameraStatus = nullptr;
    QLabel *m_layersStatus = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_on = nullptr;
    QDoubleSpinBox *m_length = nullptr;
    QPushButton *m_still = nullptr;
    QList<QToolButton *> m_moves;
};

} // namespace editor
