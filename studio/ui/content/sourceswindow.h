#pragma once

#include "studio/engine/colorkey.h"
#include "studio/model/scene.h"
#include "studio/ui/widgets/sourceformsection.h"

#include <QDialog>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>

class CaptureHub;
class ChromaKeyWindow;
class Database;
class ReceiverForm;
class PreviewWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class VideoControls;

// The sources and layers editor of the scene in Preview. It keeps its own
// copy of the scene's layers, shows what the main window gives it and reports
// every edit by a signal; the main window changes the scene and the database.
class SourcesWindow : public QDialog
{
    Q_OBJECT
public:
    enum Page { General = 0, Position, Layers, ScenePicture, Browser, Video, Audio, PageCount };

    explicit SourcesWindow(QWidget *parent = nullptr);
    ~SourcesWindow() override;

    void setHub(CaptureHub *hub);
    void setDatabase(Database *database) { m_database = database; }
    // The listener ports of every receiver layer of every scene but the given layer.
    void setReceiverPorts(std::function<QList<int>(qint64 exceptSourceId)> ports) { m_receiverPorts = std::move(ports); }
    ReceiverForm *receiverForm() const { return m_receiver; }
    // What a sender enters for a listener address and a host.
    static QString receiverAddress(const QString &listener, const QString &host);
    // The camera-model hint under the Camera row, and the chooser for automation
    // (with a picture file it is grabbed there and the hint written beside it as ".txt").
    void refreshCameraHint();
    void cameraModelShot(const QString &search, const QString &pictureFile);
    void pictureCameraModel(const QString &search, const QString &pictureFile) { cameraModelShot(search, pictureFile); }
    // What the window reads from the studio when it needs it.
    using SceneChoices = QList<QPair<qint64, QString>>;    // id, name
    using ChannelChoices = QList<QPair<QString, QString>>; // channel id, label
    void setProviders(std::function<SceneChoices()> otherScenes, std::function<ChannelChoices()> soundChannels,
                      std::function<double(const QString &channel)> channelGain);
    // Adds the pages "Scene picture" (the given widget), "Browser", "Video" and "Audio".
    void addPages(QWidget *scenePicture);
    void addExtraPages(QWidget *scenePicture) { addPages(scenePicture); }
    // Makes a page current (Layers gives General) and shows the window.
    void showPage(int page);
    int currentPage() const;
    // The whole window with the page list on that row, without showing it.
    QPixmap grabPage(int page);
    bool isPageOffered(int page) const;

    // The scene in Preview and the layer (an index into its sources) to
    // select: -1 keeps the selected layer while it exists, any other index
    // outside the list selects the front-most layer.
    void setScene(const QString &name, const QList<Source> &sources, int index);
    void setSourceRect(int index, const QRectF &rect);
    void setSourcePath(int index, const QString &path);
    void setPlacesText(int index, const QString &text) { setSourcePath(index, text); }
    QString sceneName() const { return m_name; }
    QList<Source> sources() const { return m_sources; }
    PreviewWidget *monitor() const { return m_monitor; }
    // Selects a layer without emitting; outside the list selects none.
    void selectLayer(int index);
    int selectedLayer() const { return m_currentIndex; }
    int currentIndex() const { return m_currentIndex; }
    int currentRow() const { return indexToRow(m_currentIndex); }

    // Rows of the layer list and the picker show the front-most layer first.
    int rowToIndex(int row) const;
    int indexToRow(int index) const;
    // The name of a layer as lists show it: default names and blanks give
    // the kind's label.
    static QString layerLabel(const Source &source);
    // The mixer key of the selected layer's sound; empty without one.
    QString audioKey() const;
    // A mixer channel's meter tick and its gain set anywhere: the selected
    // layer's meter and level show them as its mixer strip does.
    void showChannelLevel(const QString &key, float left, float right);
    void showChannelGain(const QString &key, double db);

    void loadForm();
    void applyForm();
    void updateFormForKind();
    void resetPlaces();
    // The placements of the Position page, in button order.
    static QList<QPair<const char *, QRectF>> placements();
    void place(int placement);
    // The Audio page: six tracks of sound files and this scene's microphones.
    void refreshSoundTracks();
    // Says by each layer and sound track whose input cannot open why.
    void refreshProblems();
    void soundTrackChosen(int track, int entry);
    QList<QComboBox *> trackBoxes() const { return m_trackBoxes; }
    // Replaces the file dialog of "Sound file..." (an empty answer cancels).
    void setSoundFilePicker(std::function<QString()> pick) { m_pickSoundFile = std::move(pick); }
    // Replaces the file dialog of the layer's "Browse..." (title, filter; an empty answer cancels).
    void setFilePicker(std::function<QString(const QString &, const QString &)> pick) { m_pickFile = std::move(pick); }
    VideoControls *videoControls() const { return m_videoControls; }
    static constexpr int kSoundTracks = 6;
    // The key window of the selected layer, made on first use.
    void editChromaKey();
    ChromaKeyWindow *chromaKeyWindow();
    // For automation: the key window of the selected layer in a view (0 the
    // result, 1 the mask, 2 the picture), saved to a file a moment later.
    void chromaKeyShot(int view, const QString &file);
    void showKeyView(int view, const QString &file) { chromaKeyShot(view, file); }
    static constexpr int kKeyShotDelayMs = 900;

signals:
    void sourceChanged(int index, const Source &source);
    void sourceSelected(int index);
    void deleteRequested(int index);
    void moveRequested(int index, int delta);
    void addRequested(int kind);
    void addPresetRequested(const QString &preset);
    void weatherSettingsRequested(int index);
    void subtitlesRequested();
    void sceneAudioChosen(int track, int kind, const QString &path, const QString &name);
    void volumeChanged(const QString &key, double gainDb);
    void equalizerRequested(const QString &key, const QString &name);
    void consoleRequested(const QString &key);
    void browserControlRequested(const QString &key, const QString &name);
    void browserReloadRequested(const QString &key);
    void browserResetRequested(const QString &key, const QString &address);

private:
    QWidget *buildSourceForm();
    QWidget *buildPositionPage();
    QWidget *buildBrowserPage();
    QWidget *buildAudioPage();
    ChannelChoices soundInputs() const;
    void buildAddMenu(QToolButton *button);
    void addSection(QWidget *content, const QString &title);
    void syncPages();
    void rebuildLayers();
    void layerMoved(int first, int destination);
    void layerItemChanged(int row);
    void userSelected(int row);
    void setPageOffered(int page, bool offered);
    void chooseColor();
    void chooseKeyColor();
    void chooseFile();
    void chooseFolder();
    void chooseSdp();
    void refreshWindowList();
    void refreshCameras(const QString &stored);
    void refreshDisplays(const QString &stored);
    void refreshSlideStatus();
    void stepSlide(int step);
    void updateColorButton();
    void updateKeySwatch();
    bool keyEditable() const;
    void relabelCurrent();
    SourceFormValues formValues() const;
    int typeKind() const;

    QPointer<CaptureHub> m_hub; // the main window's, gone before the forms that ask it at the end
    Database *m_database = nullptr;
    ReceiverForm *m_receiver = nullptr;
    QLabel *m_cameraHint = nullptr;
    std::function<QList<int>(qint64)> m_receiverPorts;
    std::function<SceneChoices()> m_otherScenes;
    std::function<ChannelChoices()> m_soundChannels;
    std::function<double(const QString &)> m_channelGain;

    QString m_name;
    QList<Source> m_sources;
    int m_currentIndex = -1;
    bool m_filling = false;
    QColor m_color = Qt::white;
    ColorKey m_key;
    QList<QComboBox *> m_trackBoxes;
    QList<QLabel *> m_trackProblems; // under each track: why its input cannot open
    std::function<QString()> m_pickSoundFile;
    std::function<QString(const QString &, const QString &)> m_pickFile;

    // Frame.
    QListWidget *m_pageList = nullptr;
    QList<QWidget *> m_pageContents;
    QList<QFrame *> m_pageFrames;
    QVBoxLayout *m_pageColumn = nullptr;
    QScrollArea *m_scroll = nullptr;
    QTabBar *m_tabs = nullptr;
    QComboBox *m_picker = nullptr;
    QPushButton *m_delete = nullptr;
    PreviewWidget *m_monitor = nullptr;
    QSlider *m_level = nullptr;
    QListWidget *m_layers = nullptr;
    VideoControls *m_videoControls = nullptr;
    ChromaKeyWindow *m_keyWindow = nullptr;

    // General form.
    QFormLayout *m_form = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_text = nullptr;
    QDoubleSpinBox *m_textSize = nullptr;
    QPushButton *m_colorButton = nullptr;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_address = nullptr;
    QWidget *m_addressRow = nullptr; // the Address edit and the SDP button
    QPushButton *m_resetPlaces = nullptr;
    QListWidget *m_scenes = nullptr;
    QComboBox *m_camera = nullptr;
    QComboBox *m_display = nullptr;
    QComboBox *m_window = nullptr;
    QLabel *m_windowNote = nullptr;
    QLineEdit *m_folder = nullptr;
    QDoubleSpinBox *m_seconds = nullptr;
    QLabel *m_slideStatus = nullptr;
    QPushButton *m_settings = nullptr;
    QLineEdit *m_person = nullptr;
    QComboBox *m_design = nullptr;
    QLineEdit *m_tag = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_subtitleDesign = nullptr;
    QCheckBox *m_keyOn = nullptr;
    QPushButton *m_keySwatch = nullptr;
    QSpinBox *m_tolerance = nullptr;
    QPushButton *m_keySettings = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_equalizer = nullptr;
    QPushButton *m_console = nullptr;
    // Rows by what they hold, for showing them by kind.
    std::map<FormRow, QList<QWidget *>> m_rowFields;

    // Position page.
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;

    // Browser page.
    QLineEdit *m_pageAddress = nullptr;
    QCheckBox *m_transparent = nullptr;
};
