#pragma once

#include "studio/graphics/studio3d/setup.h"
#include "studio/graphics/studio3d/view.h"
#include "studio/model/scene.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPair>
#include <QPointer>
#include <QPolygonF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Database;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QProcess;
class QPushButton;
class QScrollArea;
class QSlider;
class QTemporaryDir;
class QTreeWidget;
class QWidget;
class StudioClock;
template <typename T>
class QFutureWatcher;

namespace Studio3D {
struct Model;
}

// What the 3D studio window asks of the main window; each may be missing,
// and an operation whose service is missing does nothing.
struct Studio3DServices
{
    using SceneName = QPair<qint64, QString>;
    std::function<QList<SceneName>()> listScenes;
    std::function<std::optional<Scene>()> previewScene;
    std::function<void(const Source &)> saveSource;
    std::function<qint64(const QString &path, const QString &camera, const QStringList &people)> addStudioScene;
    std::function<int(const QString &path)> putStudioIntoPreview;
    // Takes what the picture needs on the interface thread and returns the
    // drawing, which runs on a pool thread; empty without a Preview scene.
    std::function<std::function<QImage()>(const QSize &, const QString &setupText, qint64 ms)> renderPreviewScene;
    std::function<qint64(const QString &setupText)> addViewScene;
    std::function<void(qint64 scene, const QString &path, const QString &setupText, const QStringList &devices)>
        tieSceneToCamera;
    std::function<qint64(const QString &path)> findStudioScene;
    std::function<qint64(const QString &name)> addMadeScene;
    std::function<qint64(int kind, const QString &path, const QString &name)> addScreenScene;
    // The compositor's last mask of people without green behind them (bit i: person i + 1).
    std::function<quint32()> greenScreenMask;
    // The computer's video inputs as (id, description); the system's when missing.
    std::function<QList<QPair<QString, QString>>()> videoInputs;
};

// Every member of source but its screens map goes into target.
void copySetupExceptScreens(Studio3D::Setup &target, const Studio3D::Setup &source);

// The content choice of a screen: its own picture, a file, a camera, a stream
// or a rundown scene (never the one left out); the current item is the
// screen's entry in the set-up, else the first.
void fillScreenMenu(QComboBox *combo, const QString &screen, qint64 leaveOut, const Studio3D::Setup &setup,
                    const QList<QPair<qint64, QString>> &scenes, const QList<QPair<QString, QString>> &inputs);

// The tool window of the virtual 3D studio: it edits the first 3D studio
// source of the Preview scene through a working set-up that reaches the
// scene 400 ms after the last change, and makes the scenes of the studio.
class Studio3DWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kApplyMs = 400;
    static constexpr int kRenderMs = 120;
    static constexpr int kIdleRenderEvery = 3;
    static constexpr int kMinPeopleRows = 6;
    static constexpr double kZoomStep = 0.88;
    static constexpr double kZoomNear = 0.6;
    static constexpr double kZoomFar = 60.0;
    static constexpr int kMaskSettles = 12;

    enum class Shot { Wide = 0, Medium = 1, CloseUp = 2, PushIn = 3, PullOut = 4 };
    enum class Picked { None = 0, Person = 1, Panel = 2 };

    // The preview and window sizes for a screen's available geometry.
    struct Sizing
    {
        QSize preview;
        QSize window;
    };
    static Sizing sizingFor(const QRect &available);

    Studio3DWindow(Database *database, QWidget *parent = nullptr);
    ~Studio3DWindow() override;

    void setServices(const Studio3DServices &services);
    // Shot moves are stamped with its wall-clock time; the system clock without one.
    void setClock(std::shared_ptr<const StudioClock> clock);

    // Library and studio files.
    QString studiosFolder() const;
    void fillLibrary();
    void openStudioFile(const QString &path);
    bool loadStudio(const QString &path);
    QString studioPath() const { return m_studioPath; }
    // Blender files.
    void convertBlendFile(const QString &path);
    bool converting() const { return m_blender != nullptr; }
    void cancelConversion();
    // A conversion still running after this long is stopped.
    void setConversionLimit(int ms) { m_conversionLimitMs = ms; }

    // The working set-up and the Preview scene.
    const Studio3D::Setup &workingSetup() const { return m_setup; }
    Studio3D::Setup previewSetup() const;
    std::optional<Source> previewStudioSource() const;
    void editPreviewSource(const std::function<void(Source &)> &edit, std::optional<Scene> scene = std::nullopt);
    void refresh();
    void applyToPreview();
    void applyToTiedScenes();
    // A pending change goes to the Preview scene now.
    void flushPendingEdits();
    bool applyPending() const { return m_applyTimer.isActive(); }

    // Scenes.
    void makeStudioScene();
    void putIntoPreview();
    void makeViewScene();
    void tieCamera(int camera, qint64 scene);
    void switchPreviewStudio(const QString &path);
    void loadModelCameras();

    // Cameras.
    bool ensureFreeCamera();
    void zoomView(double steps);
    void syncCameraControls();
    bool frameShot(int who, int shot, const QVector3D &fromPosition, const QVector3D &fromTarget, double lens,
                   QVector3D *position, QVector3D *target) const;
    void takeShot(Shot shot);
    void addVirtualCamera();
    void shotForCamera(int camera, int who, int shot);
    void chooseStudioCamera(const QString &name);
    void backToStudioCamera();

    // People.
    void buildPeopleRows(int places);
    QStringList peopleChoices() const;
    void applyPeople();
    void choosePersonSource(int row, const QString &data);
    void setPersonMeasure(int person, bool lift, double metres);
    void placesBack();

    // Parts.
    void fillParts();
    void showPart();
    void setShown(const QString &key, bool on);
    void editPartLook(const QString &key, const std::function<void(Studio3D::PartLook &)> &edit);
    QString currentPartKey() const { return m_partKey; }

    // The preview picture under the mouse.
    struct Pick
    {
        Picked kind = Picked::None;
        int index = -1;
    };
    Studio3D::View previewView() const;
    // Draws the picture on the pool; a request while one is drawn is served
    // once it is done, and only the newest picture is shown.
    void renderPreview();
    void pressAt(const QPointF &point, bool lift);
    void dragTo(const QPointF &point);
    void releaseDrag();
    void turnView(double dx, double dy);
    void panView(double dx, double dy);
    void scaleAt(const QPointF &point, double steps, bool turn);
    Pick pickAt(const QPointF &point) const;
    void placePersonAt(const QPointF &point);
    void moveChosen(const QVector3D &step);
    void setPersonPlace(int person, const QVector3D &position);
    QPolygonF chosenOutline(const Pick &pick, const Studio3D::View &view) const;
    void showChosen();
    Pick picked() const { return Pick{m_picked, m_pickedIndex}; }
    QSize pictureSize() const;

    QString statusText() const;
    // One preview render's reading of the green-screen mask.
    void readGreenMask(quint32 mask);
    // Screens and panels.
    void screenChosen(const QString &screen, QComboBox *combo);
    void screenSource(const QString &screen, int kind, const QString &path, const QString &name);
    void addPanel(qint64 scene);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    QSlider *sliderRow(const QString &label, const QString &name, int min, int max,
                       const std::function<QString(int)> &format, const std::function<void(int)> &store);
    void setStatus(const QString &text, const QString &color);
    void startApply();
    void requestIcons(const QStringList &paths);
    void fillCourts(const Studio3D::Model *model);
    void buildMeasureRows(const Studio3D::Setup &setup, const Studio3D::Model *model);
    void takePreviewSetup();
    void readConversion();
    void conversionFinished(int exitCode, const QString &output);
    std::shared_ptr<const Studio3D::Model> previewModel() const;
    std::shared_ptr<const Studio3D::Model> studioModel() const;
    QList<QPair<QString, QString>> videoInputs() const;
    qint64 wallNow() const;
    qint64 windowMs() const;

    Database *m_database = nullptr;
    Studio3DServices m_services;
    std::shared_ptr<const StudioClock> m_clock;
    QString m_studioPath;
    Studio3D::Setup m_setup;
    bool m_filling = false;
    Picked m_picked = Picked::None;
    int m_pickedIndex = -1;
    QString m_partKey;
    QString m_sourceText;
    QElapsedTimer m_windowClock;
    QTimer m_renderTimer;
    int m_idleTicks = 0;
    QTimer m_applyTimer;
    // The mask of people without green screen as reported, the last read and
    // how many renders in a row read it: a new mask counts after 13.
    quint32 m_greenMask = 0;
    quint32 m_maskRead = 0;
    int m_maskRepeats = 0;

    // Mouse drags on the picture.
    enum class Drag { None = 0, Turn = 1, Pan = 2, Move = 3, Lift = 4 };
    Drag m_drag = Drag::None;
    Qt::MouseButton m_panButton = Qt::NoButton;
    QPointF m_last;
    QPoint m_lastWhole;
    QPointF m_grab;
    QLabel *m_viewHint = nullptr;
    QPushButton *m_removePanel = nullptr;
    QImage paintMarks(QImage picture) const;
    bool screenPoint(const QMatrix4x4 &m, const QVector3D &p, QPointF *out) const;
    bool floorHit(const Studio3D::View &view, const QPointF &point, float height, QVector3D *hit) const;
    QList<QVector3D> peoplePlaces(const Studio3D::Model &model) const;

    // Blender conversion.
    QProcess *m_blender = nullptr;
    QString m_blenderOutput;
    int m_bakeSteps = 0;
    int m_bakedSteps = 0;
    int m_conversionLimitMs = 30 * 60 * 1000;
    std::unique_ptr<QTemporaryDir> m_blenderDir;
    QTimer m_conversionTimer;

    // Preview renders run off the interface thread; only the newest is painted.
    QFutureWatcher<QImage> *m_renderWatcher = nullptr;
    bool m_renderAgain = false;
    QFutureWatcher<QPair<QString, QImage>> *m_iconWatcher = nullptr;

    QScrollArea *m_scroll = nullptr;
    QListWidget *m_library = nullptr;
    QLabel *m_studioLabel = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_peopleArea = nullptr;
    QGridLayout *m_peopleGrid = nullptr;
    QList<QComboBox *> m_peopleRows;
    QPushButton *m_make = nullptr;
    QTreeWidget *m_parts = nullptr;
    QLabel *m_partTitle = nullptr;
    QGridLayout *m_partGrid = nullptr;
    QLabel *m_view = nullptr;
    QLabel *m_cameraStatus = nullptr;
    QGridLayout *m_screensGrid = nullptr;
    QWidget *m_deskRow = nullptr;
    QPushButton *m_deskOn = nullptr;
    QPushButton *m_deskOff = nullptr;
    QLabel *m_courtLabel = nullptr;
    QComboBox *m_court = nullptr;
    QComboBox *m_panelScene = nullptr;
    QPushButton *m_more = nullptr;
    QWidget *m_morePanel = nullptr;
    QCheckBox *m_bake = nullptr;
    QLabel *m_previewLabel = nullptr;
    QComboBox *m_camera = nullptr;
    QComboBox *m_shotWho = nullptr;
    QGridLayout *m_measureGrid = nullptr;
    QGridLayout *m_lookGrid = nullptr;
    int m_lookRow = 0;
    QDoubleSpinBox *m_lens = nullptr;
    QComboBox *m_motion = nullptr;
    QSlider *m_motionSize = nullptr;
    QSlider *m_exposure = nullptr;
    QSlider *m_shine = nullptr;
    QSlider *m_blur = nullptr;
    QSlider *m_glow = nullptr;
    QCheckBox *m_shadows = nullptr;
};
