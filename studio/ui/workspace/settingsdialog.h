#pragma once

#include "studio/engine/livedestination.h"
#include "studio/model/scene.h"
#include "studio/ui/workspace/keyboardmap.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QKeySequenceEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

// A canvas profile of the Video page.
struct VideoProfile
{
    const char *label;
    int height;
    int fps;
    int kbps;
};
const QList<VideoProfile> &videoProfiles();

// The 19 keys the program keeps: 1-9 into Preview and Ctrl+1-9 on air, in
// turn, then F1 for help.
QList<KeyMapEntry> reservedStudioKeys();

// The studio's settings dialog: edits a working copy of the settings record
// on six pages (Recording, Video, Audio, Shortcuts, Interface, Hardware).
// Nothing is written anywhere; the owner reads the record back with
// collect() after Save. While live or recording the Recording and Video
// pages are locked.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Page { Recording, Video, Audio, Shortcuts, Interface, Hardware };

    SettingsDialog(const BroadcastSettings &current, const QList<Scene> &scenes, bool liveOrRecording,
                   QWidget *parent = nullptr);
    ~SettingsDialog() override;

    BroadcastSettings collect() const;
    void setPage(int row);
    int page() const;

    // The Shortcuts page's hint line, the drawn keyboard and a command's key box.
    QString keyHint() const;
    KeyboardMap *keyboardMap() const { return m_keyboardMap; }
    QKeySequenceEdit *keyBox(const QString &id) const { return m_keyBoxes.value(id); }
    QTableWidget *shortcutTable() const { return m_shortcutTable; }
    // The warning Save shows at a key given twice goes here instead of a box
    // when set (the text); tests and unattended runs set it.
    void setWarningSink(std::function<void(const QString &)> sink) { m_warningSink = std::move(sink); }

signals:
    void openControl(int page);

private:
    void buildRecordingPage(const QList<Scene> &scenes);
    QWidget *buildSceneRecordingTab();
    QWidget *buildVideoPage();
    QWidget *buildAudioPage();
    QWidget *buildShortcutsPage();
    QWidget *buildInterfacePage();
    QWidget *buildHardwarePage();
    void openTallEnough();
    void applyProfile(int index);
    void matchProfile();
    void checkKeysAndAccept();
    void refreshKeyboardMap();
    void showRowKey(int row);
    void assignClickedKey(int key);
    void checkModifierButton(int modifiers);
    void chooseFolder(QLineEdit *field, QLineEdit *fallback);

    QComboBox *m_profile = nullptr;
    QCheckBox *m_adaptive = nullptr;
    BroadcastSettings m_settings;
    QComboBox *m_headphones = nullptr;
    QComboBox *m_language = nullptr;
    QComboBox *m_look = nullptr;
    QCheckBox *m_touch = nullptr;
    QHash<QString, QKeySequenceEdit *> m_keyBoxes;
    KeyboardMap *m_keyboardMap = nullptr;
    QTableWidget *m_shortcutTable = nullptr;
    QLabel *m_keyHint = nullptr;
    QButtonGroup *m_modifierButtons = nullptr;
    QListWidget *m_pages = nullptr;
    QStackedWidget *m_stack = nullptr;
    struct RecordingPage
    {
        QTabWidget *tabs = nullptr;
        QLineEdit *folder = nullptr;
        QComboBox *format = nullptr;
        QComboBox *height = nullptr;
        QSpinBox *kbps = nullptr;
        QCheckBox *program = nullptr;
        QCheckBox *preview = nullptr;
        QListWidget *scenes = nullptr;
        QComboBox *previewSound = nullptr;
        QComboBox *sceneSound = nullptr;
        QComboBox *audioKbps = nullptr;
        QCheckBox *multitrack = nullptr;
        QLineEdit *sceneFolder = nullptr;
        QComboBox *sceneFormat = nullptr;
        QComboBox *sceneHeight = nullptr;
        QSpinBox *sceneKbps = nullptr;
        QComboBox *sceneRecSound = nullptr;
    } m_rec;
    QComboBox *m_resolution = nullptr;
    QComboBox *m_fps = nullptr;
    QSpinBox *m_kbps = nullptr;
    QComboBox *m_audioKbps = nullptr;
    QCheckBox *m_mic = nullptr;
    QComboBox *m_micDevice = nullptr;
    std::function<void(const QString &)> m_warningSink;
};
