#pragma once

#include "platform/joystick.h"
#include "studio/control/atemlink.h"
#include "studio/control/gpiolink.h"
#include "studio/control/hidinput.h"
#include "studio/control/ltcgenerator.h"
#include "studio/control/ltcreader.h"
#include "studio/control/midiinput.h"
#include "studio/control/midioutput.h"
#include "studio/control/nmosnode.h"
#include "studio/control/panelserver.h"
#include "studio/control/ptzcontroller.h"
#include "studio/control/tallyoutput.h"
#include "studio/control/textswitcher.h"
#include "studio/model/studioclock.h"

#include <QDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class Database;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTextStream;
class QTreeWidget;
class QVBoxLayout;
class RemoteServer;

// One action a control can be bound to.
struct ControlAction
{
    QString id;
    QString label; // translated
    bool continuous = false;
};

// The bindable actions in table order: the studio's command keys (all but
// "settings"), the four continuous ones, scenes to Preview and on air, the
// PTZ positions and the macros.
QList<ControlAction> controlActions();

// Hardware control and device links: MIDI, PTZ cameras, tally, the sound
// inputs, the web remote, switchers and panels. It owns the links for the
// whole run; closing it only hides it.
class ControlWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ControlWindow(Database *database, QWidget *parent = nullptr);
    ~ControlWindow() override;

    // The page list's rows.
    enum Page { MidiPage, PtzPage, TallyPage, AudioInputsPage, RemotePage, SwitchersPage, HardwarePage, SignalsPage };

    // The sound inputs the operator set up: objects with "id", "device" and "split".
    QJsonArray audioInputs() const { return m_audioInputList; }
    QJsonArray audioInputList() const { return audioInputs(); }
    // Appends an input with an id never given before, saves and announces the list.
    void addAudioInput(const QString &device, bool split);
    // Removes the first input with that id, saves and announces; an unknown id changes nothing.
    void removeAudioInput(int id);
    void showPage(int page);
    // Makes the row current and grabs the whole window.
    QPixmap pagePicture(int page);
    // One command of the device links' test language (a verb and its
    // space-separated arguments); unknown verbs do nothing.
    void testCommand(const QString &command);
    // The web remote's server, owned by this window.
    RemoteServer *remoteServer() const { return m_remoteServer.get(); }
    bool remoteEnabled() const;
    int remotePort() const;
    QString remotePin() const;
    // Sets the remote page's switch and port; takes effect with applyRemoteSettings.
    void setRemoteSettings(bool enabled, int port);
    // Draws a new PIN into the page: every phone and tablet has to enter it again.
    void newRemotePin();
    // Stores "control/remote" (the PIN protected), hands the server its PIN
    // and stops, starts or restarts it on the page's port.
    void applyRemoteSettings();
    void refreshRemote() { applyRemoteSettings(); }
    // Why the last start failed; empty while it listens or is off.
    QString remoteError() const { return m_remoteError; }

    // The PTZ cameras as the web remote drives them: "ptz.camera", "ptz.drive",
    // "ptz.zoom", "ptz.recall", "ptz.focus"; empty when carried out, else
    // "no-camera", "bad-position" or "unknown-action".
    QString ptzAction(const QString &action, const QJsonObject &request);
    // "cameras" (names, the host for an unnamed one), "camera" (the chosen
    // index, -1 without cameras) and "speed".
    QJsonObject ptzState() const;
    // What the last accepted remote PTZ action asked of the chosen camera:
    // "drive", "zoom", "recall" or "focus" with its numbers.
    struct PtzMove
    {
        QString what;
        int a = 0;
        int b = 0;
        int speed = 0;
    };
    PtzMove lastPtzMove() const { return m_lastPtzMove; }

    // Stores "control/tally" from the tally page and points the tally output there.
    void applyTally();
    // Sets the tally page's fields, then applies them.
    void applyTally(bool enabled, const QString &host, int port);
    // Stores "control/panels" from the switchers page and (re)starts its links.
    void applyPanels();
    // The studio's scenes in order with the Program and Preview indexes
    // (0-based, -1 none), after every change of any of them.
    void followScenes(const QStringList &names, int program, int preview);
    // The broadcast is live; a recording runs.
    void setAirFlags(bool live, bool recording);
    // The status text of one link: "atem", "switcher", "tsl", "ross",
    // "skaarhoj", "commands", "midi", "ptz", "mos"; empty for others.
    QString linkStatusText(const QString &kind) const;

    // -- bindings --
    const QList<ControlAction> &actions() const { return m_actions; }
    QHash<QString, QString> bindings() const { return m_bindings; }
    // The action waiting for a control; empty when none.
    QString learningAction() const { return m_learning; }
    void startLearning(const QString &action);
    // A control event: learns it for the waiting action or fires its bound action.
    void handleControl(const QString &id, int value);
    // A command-port line ("text") or OSC message ("osc"); value -1 when it carries none.
    void handleCommand(const QString &kind, const QString &text, int value);
    // A panel server's control: TSL program tally may put a scene on air.
    void followTsl(const QString &id, int value);
    // A switcher's program or preview input (mode 1: the switcher follows the studio).
    void followSwitcher(int input, bool toProgram, int mode);
    // Sends the pad lights for Program and Preview; without force only changed ones.
    void midiNoteForScene(bool force);
    // The pad lights last sent, by control id.
    QHash<QString, int> padLights() const { return m_padLights; }

    // -- signals: NMOS node, GPI and GPO, timecode, hardware guide --
    // The timecode a recording starts with at that frame rate: the LTC
    // input's, the time of day's, or empty for none.
    QString timecodeText(double fps) const;
    // Where the node writes its receivers' session files, which the capture hub opens as nmos:N.
    static QString nmosFolder(const Database *database);
    // Saves the page, points the node at the registry and starts or stops it.
    void applyNmos();
    // Saves the page, opens the COM port and the GPI port, aims the GPO datagrams, applies the rules.
    void applyGpio();
    // Saves the page and starts or stops the LTC reader and generator.
    void applyTimecode();
    // Writes "control/signals" from the page, keeping members it does not show.
    void saveSignals();
    // The node's and receivers' lines, the GPI/GPO lamps and both time displays.
    void updateNmosStatus();
    // Switches every receiver of the node off, in process.
    void patchNmosReceiver();
    // Fills the COM port choice again, keeping the chosen port.
    void listComPorts();
    // Sets every GPO not under test from its rule.
    void refreshLights();
    // Rebuilds the hardware tree with what is found and the links' states.
    void fillHardwareGuide();
    void showHardwareDetail();
    // The clock the GPO test pulses and the time of day read; the LTC links keep the one they were made with.
    void setSignalsClock(std::shared_ptr<const StudioClock> clock)
    {
        m_clock = clock ? std::move(clock) : StudioClock::system();
    }
    NmosNode &nmosNode() { return m_nmos; }
    GpioLink &gpioLink() { return m_gpio; }
    LtcReader &ltcReader() { return m_ltcIn; }
    LtcGenerator &ltcGenerator() { return m_ltcOut; }

signals:
    // A bound control, a command-port text, a switcher or tally fired an action (value 0..127).
    void actionTriggered(const QString &action, int value);
    // The whole audio-input list after every change.
    void audioInputsChanged(const QJsonArray &inputs);

private:
    // Pages, each in a file of its own.
    QWidget *buildMidiPage();
    QWidget *buildPtzPage();
    QWidget *buildTallyPage();
    QWidget *buildAudioInputsPage();
    QWidget *buildRemotePage();
    QWidget *buildSwitchersPage();
    QWidget *buildHardwarePage();
    QWidget *buildSignalsPage();

    QJsonObject storedObject(const QString &key) const;
    QJsonArray storedArray(const QString &key) const;
    void storeJson(const QString &key, const QJsonObject &value);
    void storeJson(const QString &key, const QJsonArray &value);
    // The protected text of a secret for member of the stored object key. When
    // it cannot be protected, the text stored before is given back (so the
    // older secret stays), the event log is told and *problem says so.
    QJsonValue secretToStore(const QString &key, const QString &member, const QString &plain, QString *problem) const;

    // What a key that looks again for devices tells: when it looked and what it found.
    static QString lookedAgain(const QString &found);

    // MIDI page and bindings
    void showBinding(const QString &action);
    void clearBinding(const QString &action);
    void findDevices();
    int actionRow(const QString &action) const;
    void addActivity(const QString &text);
    void saveMidi();
    void updateMidiStatus();

    // PTZ
    void loadPtzCameras();
    void showPtzCamera();
    // Greys the drive, lens and position keys, with the reason, while the chosen camera has no address,
    // and Delete while there is no camera.
    void showPtzKeys(const PtzCamera &camera);
    void updatePtzCamera();
    void addPtzCamera();
    void removePtzCamera();
    void connectDriveButton(QAbstractButton *button, int pan, int tilt, int zoom);
    void pressPtzPosition(int n);
    void pollJoystick();
    void savePtz();
    int ptzSpeed() const;

    // Audio inputs
    void buildAudioInputRows();
    void updateAudioInput(int index, QComboBox *device, QComboBox *mode);
    void saveAudioInputs();

    // Remote
    void refreshRemoteStatus();
    // Wrong PINs over many addresses used up the server's budget.
    void showRemoteGuessing();

    // Switchers and panels
    void updateStatus();
    void setStatusColor(QLabel *label, const QColor &color);

    // Test command verbs
    void writeReport(const QString &path) const;

    // -- signals --
    // The signals and hardware verbs of the test language; true when taken.
    bool signalsTestCommand(const QStringList &words);
    void writeHardwareReport(QTextStream &out) const;
    void testGpo(int n);
    void takeGpi(int n, bool on);

    // 1
    Database *m_database = nullptr;
    // 2-4
    MidiInput m_midiIn;
    PtzController m_ptz;
    TallyOutput m_tally;
    // 5-6
    QList<ControlAction> m_actions;
    QHash<QString, QString> m_bindings; // action id -> control id
    QHash<QString, int> m_lastValues;   // control id -> last value handled
    QString m_learning;
    // 7
    QList<PtzCamera> m_ptzCameras;
    bool m_ptzLoading = false;
    PtzMove m_lastPtzMove;
    // 8
    QTimer m_joystickTimer;
    platform::Joystick m_joystick;
    int m_joyPan = 0;
    int m_joyTilt = 0;
    int m_joyZoom = 0;
    // 9
    QJsonArray m_audioInputList;
    // 10-12
    AtemLink m_atem;
    PanelServer m_panels;
    HidInput m_hid;
    // 13-14
    int m_programIndex = -1;
    int m_previewIndex = -1;
    std::array<QString, 4> m_panelStatus;
    // 15
    TextSwitcher m_switcher;
    // 16
    MidiOutput m_midiOut;
    QHash<QString, int> m_padLights;
    // 18-19
    QTimer m_statusTimer;
    bool m_live = false;
    bool m_recording = false;
    // 20-21
    std::unique_ptr<RemoteServer> m_remoteServer;
    QString m_remoteError;
    QString m_remotePinProblem;
    QString m_switcherPasswordProblem;

    // The page widgets the operations read; null until their page is built.
    struct Widgets
    {
        QListWidget *pages = nullptr;
        QStackedWidget *stack = nullptr;
        // MIDI and buttons
        QLabel *midiDevices = nullptr;
        QLabel *lastEvent = nullptr;
        QTableWidget *actionTable = nullptr;
        QComboBox *lights = nullptr;
        // PTZ cameras
        QComboBox *ptzCamera = nullptr;
        QLineEdit *ptzName = nullptr;
        QLineEdit *ptzHost = nullptr;
        QSpinBox *ptzPort = nullptr;
        QComboBox *ptzProtocol = nullptr;
        QSlider *ptzSpeed = nullptr;
        QCheckBox *joystick = nullptr;
        QCheckBox *ptzSave = nullptr;
        // The keys that move the chosen camera.
        QList<QAbstractButton *> ptzKeys;
        QPushButton *ptzDelete = nullptr;
        // Tally
        QCheckBox *tallyOn = nullptr;
        QLineEdit *tallyHost = nullptr;
        QSpinBox *tallyPort = nullptr;
        // Audio inputs
        QVBoxLayout *audioRows = nullptr;
        // Remote control
        QCheckBox *remoteOn = nullptr;
        QSpinBox *remotePort = nullptr;
        QLabel *remotePin = nullptr;
        QLabel *remoteAddresses = nullptr;
        QLabel *remoteStatus = nullptr;
        QLabel *remoteGuessing = nullptr;
        // One row per station PIN: name, role, PIN; the role word and PIN in the item's data.
        QTreeWidget *remoteStations = nullptr;
        // Switchers and panels
        QCheckBox *atemOn = nullptr;
        QLineEdit *atemHost = nullptr;
        QComboBox *atemMode = nullptr;
        QLabel *atemStatus = nullptr;
        QCheckBox *switcherOn = nullptr;
        QComboBox *switcherModel = nullptr;
        QLineEdit *switcherHost = nullptr;
        QSpinBox *switcherPort = nullptr;
        QLineEdit *switcherPassword = nullptr;
        QComboBox *switcherMode = nullptr;
        QLabel *switcherStatus = nullptr;
        std::array<QCheckBox *, 4> panelOn{};
        std::array<QSpinBox *, 4> panelPort{};
        std::array<QLabel *, 4> panelStatus{};
        QCheckBox *tslFollow = nullptr;
        QCheckBox *hidOn = nullptr;
        QLabel *hidStatus = nullptr;
        QListWidget *activity = nullptr;
    };
    Widgets m_w;

    // -- signals: links, timers and page widgets --
    std::shared_ptr<const StudioClock> m_clock = StudioClock::system();
    GpioLink m_gpio;
    LtcGenerator m_ltcOut{m_clock};
    LtcReader m_ltcIn{m_clock};
    NmosNode m_nmos;
    QHash<int, qint64> m_gpoTestUntil; // GPO index -> steady time its test pulse ends
    QString m_gpioProblem;             // why the COM port or the GPI UDP port did not open, for the GPI status line
    QTimer m_signalsTimer;
    bool m_hardwareFilled = false; // the first fill waits for the event loop after construction
    QStringList m_hardwareFound;   // the devices of this computer the last fill found in the guide
    struct SignalWidgets
    {
        QCheckBox *nmosOn = nullptr;
        QSpinBox *nmosPort = nullptr;
        QLineEdit *registry = nullptr;
        QLabel *nmosStatus = nullptr;
        QLabel *nmosReceivers = nullptr;
        QPushButton *disconnectAll = nullptr;
        QComboBox *com = nullptr;
        QSpinBox *gpiUdp = nullptr;
        QLineEdit *gpoHost = nullptr;
        QSpinBox *gpoPort = nullptr;
        QLabel *gpioStatus = nullptr;
        std::array<QLabel *, 8> gpiLamps{};
        std::array<QLabel *, 8> gpoLamps{};
        std::array<QComboBox *, 8> gpoRules{};
        QCheckBox *ltcIn = nullptr;
        QComboBox *ltcInDevice = nullptr;
        QComboBox *ltcInChannel = nullptr;
        QLabel *ltcInTime = nullptr;
        QCheckBox *ltcOut = nullptr;
        QComboBox *ltcOutDevice = nullptr;
        QComboBox *ltcRate = nullptr;
        QLabel *ltcOutTime = nullptr;
        QComboBox *recordTc = nullptr;
        QLabel *timecodeStatus = nullptr;
        QTreeWidget *hardware = nullptr;
        QLabel *hardwareDetail = nullptr;
    };
    SignalWidgets m_sw;
};

// Shows the tree's lines whose group, maker and models hold every word of the text.
void filterHardwareTree(QTreeWidget *tree, const QString &text);
