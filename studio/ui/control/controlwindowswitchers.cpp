// The switchers and panels page, its links' wiring, applying it, the
// status lines and what follows the studio's scenes.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "platform/secretstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the page for outside switchers, network panels and USB boxes, and keeps those links in
// step with it. The page is filled from one stored JSON object; after that, a finished edit runs
// applyPanels, which reads the whole page again, stores it and hands the settings to the links.
// The links' signals come back as status updates, as scene changes to follow, or as commands and
// controls to handle. followScenes carries the studio's own program and preview the other way.
// Scene indices count from 0 in the studio and from 1 on the devices, so a 1 is added on the way
// out.
constexpr int kRolandPort = 8023;
constexpr int kPanasonicPort = 62000;
// This number is the combo entry's data and is also what gets stored as switcherModel, so changing
// it would give saved settings another meaning. Roland is 0, the value used when nothing is
// stored.
constexpr int kPanasonicModel = 1;
constexpr int kFollowStudio = 1;
// Scenes with index 0 to 19 are passed on, as inputs 1 to 20. followScenes applies the same limit
// to the Roland and Panasonic link.
constexpr int kAtemScenes = 20;
const QString kPanelsKey = QStringLiteral("control/panels");
const QColor kConnected(0x14, 0xc8, 0x5a);
const QColor kFailing(0xe8, 0x20, 0x2e);

// One kind of network panel. A row has no number of its own: its position in the table is the kind
// that PanelServer and the widget arrays use.
struct PanelKindRow
{
    // Used both as the name of the kind's object in the stored settings and as the name
    // linkStatusText answers to, so renaming it loses the user's saved switch and port.
    const char *key;
    // Only marked for translation here. The tr() call on the checkbox looks it up, so the context
    // has to stay ControlWindow.
    const char *text;
    // The port offered while none is stored for this kind.
    int port;
};

// The order must follow PanelServer's kind numbers, with at least kKindCount rows, because the
// loops below index the table by kind without a check. Moving a row would attach its key and text
// to another kind's listener.
const PanelKindRow kPanelKinds[] = {
    {"tsl", QT_TRANSLATE_NOOP("ControlWindow", "TSL UMD tally from a switcher (UDP and TCP)"), 8900},
    {"ross", QT_TRANSLATE_NOOP("ControlWindow", "RossTalk from Ross switchers and XPression (TCP)"), 7788},
    {"skaarhoj", QT_TRANSLATE_NOOP("ControlWindow", "SKAARHOJ panels, Raw Panel (TCP)"), 9923},
    {"commands",
     QT_TRANSLATE_NOOP("ControlWindow", "Commands from Companion, Stream Deck, OSC and scripts (TCP and UDP)"), 8722},
};

QLabel *title(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("cardTitle"));
    return label;
}

QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    return label;
}

// Wrapping together with a minimum width of 0 lets a long status break into lines instead of
// pushing the row wider than the window.
QLabel *statusLabel()
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    return label;
}

// Selects the entry that carries this data, or the first entry if none does. A stored mode of 7
// makes findData return -1, which becomes index 0, so the combo is not left without a choice.
void selectData(QComboBox *box, int data)
{
    box->setCurrentIndex(std::max(0, box->findData(data)));
}

} // namespace

// Creates the widgets with their stored values first and connects the signals last, so restoring
// the settings does not count as an edit and does not run applyPanels. The caller gets the scroll
// area, which owns all the rest.
QWidget *ControlWindow::buildSwitchersPage()
{
    // A missing key reads as an undefined value, so each field below falls back to the default
    // given in its own call. A first start therefore shows everything switched off.
    const QJsonObject stored = storedObject(kPanelsKey);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(8);

    layout->addWidget(title(tr("Blackmagic ATEM switcher")));
    auto *atemRow = new QHBoxLayout;
    m_w.atemOn = new QCheckBox(tr("Connect to an ATEM"));
    m_w.atemOn->setChecked(stored.value(QLatin1String("atem")).toBool(false));
    m_w.atemHost = new QLineEdit(stored.value(QLatin1String("atemHost")).toString());
    m_w.atemHost->setPlaceholderText(QStringLiteral("192.168.10.240"));
    m_w.atemHost->setFixedWidth(180);
    m_w.atemMode = new QComboBox;
    // The data values are stored and also decide the direction: 0 means the device leads, 1 the
    // studio leads, 2 both. followScenes sends to the device for anything but 0. The second combo
    // below uses the same numbers.
    m_w.atemMode->addItem(tr("The studio follows the ATEM"), 0);
    m_w.atemMode->addItem(tr("The ATEM follows the studio"), 1);
    m_w.atemMode->addItem(tr("Both ways"), 2);
    selectData(m_w.atemMode, stored.value(QLatin1String("atemMode")).toInt(0));
    m_w.atemStatus = statusLabel();
    atemRow->addWidget(m_w.atemOn);
    atemRow->addWidget(m_w.atemHost);
    atemRow->addWidget(m_w.atemMode);
    atemRow->addWidget(m_w.atemStatus, 1);
    layout->addLayout(atemRow);
    layout->addWidget(hint(tr("Input 1 of the ATEM is scene 1 here, input 2 is scene 2, and so on. Its own panel, or "
                              "any ATEM hardware panel, then switches the studio.")));

    layout->addSpacing(6);
    layout->addWidget(title(tr("Roland and Panasonic switchers")));
    auto *modelRow = new QHBoxLayout;
    m_w.switcherOn = new QCheckBox(tr("Connect"));
    m_w.switcherOn->setChecked(stored.value(QLatin1String("switcher")).toBool(false));
    m_w.switcherModel = new QComboBox;
    m_w.switcherModel->addItem(QStringLiteral("Roland V-160HD, V-80HD, VR-120HD, VR-6HD, V-1-4K"), 0);
    m_w.switcherModel->addItem(QStringLiteral("Panasonic AV-UHS500"), kPanasonicModel);
    selectData(m_w.switcherModel, stored.value(QLatin1String("switcherModel")).toInt(0));
    // Has to be read after the stored model is selected, since it decides the default port and
    // whether the password field can be used.
    const bool panasonic = m_w.switcherModel->currentData().toInt() == kPanasonicModel;
    modelRow->addWidget(m_w.switcherOn);
    modelRow->addWidget(m_w.switcherModel);
    modelRow->addStretch();
    layout->addLayout(modelRow);
    auto *addressRow = new QHBoxLayout;
    m_w.switcherHost = new QLineEdit(stored.value(QLatin1String("switcherHost")).toString());
    m_w.switcherHost->setPlaceholderText(QStringLiteral("192.168.0.8"));
    m_w.switcherHost->setFixedWidth(150);
    m_w.switcherPort = new QSpinBox;
    m_w.switcherPort->setRange(1, 65535);
    // A stored port wins; the model's default is used only when there is none. With model 1 and no
    // stored port the box shows 62000, with model 0 it shows 8023.
    m_w.switcherPort->setValue(
        stored.value(QLatin1String("switcherPort")).toInt(panasonic ? kPanasonicPort : kRolandPort));
    m_w.switcherPort->setFixedWidth(90);
    // The stored form of the password is turned back into plain text for the field. applyPanels
    // takes the opposite way through secretToStore, so the two calls must stay a pair.
    m_w.switcherPassword =
        new QLineEdit(platform::SecretStore::unprotectText(stored.value(QLatin1String("switcherPassword")).toString()));
    m_w.switcherPassword->setObjectName(QStringLiteral("switcherPassword"));
    m_w.switcherPassword->setPlaceholderText(tr("Password"));
    m_w.switcherPassword->setEchoMode(QLineEdit::Password);
    m_w.switcherPassword->setFixedWidth(90);
    // The field is disabled but not emptied, so a password already typed is still there when the
    // user goes back to Roland.
    m_w.switcherPassword->setEnabled(!panasonic);
    m_w.switcherMode = new QComboBox;
    m_w.switcherMode->addItem(tr("The studio follows the switcher"), 0);
    m_w.switcherMode->addItem(tr("The switcher follows the studio"), 1);
    m_w.switcherMode->addItem(tr("Both ways"), 2);
    selectData(m_w.switcherMode, stored.value(QLatin1String("switcherMode")).toInt(0));
    m_w.switcherStatus = statusLabel();
    m_w.switcherStatus->setObjectName(QStringLiteral("switcherStatus"));
    addressRow->addWidget(m_w.switcherHost);
    addressRow->addWidget(m_w.switcherPort);
    addressRow->addWidget(m_w.switcherPassword);
    addressRow->addWidget(m_w.switcherMode);
    addressRow->addWidget(m_w.switcherStatus, 1);
    layout->addLayout(addressRow);
    layout->addWidget(hint(tr("Roland: turn on LAN control on the switcher (port 8023) and enter its network password "
                              "here; INPUT 1 is scene 1. Panasonic: install the external interface plug-in on the "
                              "switcher (port 62000); input 1 is scene 1.")));

    layout->addSpacing(6);
    layout->addWidget(title(tr("Switchers and panels on the network")));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(2, 1);
    // Each kind has a nested object with "on" and "port" under its key. The loop number serves as
    // table row, grid row and array index alike, which is what lets applyPanels and updateStatus
    // find a kind's widgets again.
    for (int kind = 0; kind < PanelServer::kKindCount; ++kind) {
        const QJsonObject o = stored.value(QLatin1String(kPanelKinds[kind].key)).toObject();
        auto *on = new QCheckBox(tr(kPanelKinds[kind].text));
        on->setChecked(o.value(QLatin1String("on")).toBool(false));
        auto *port = new QSpinBox;
        port->setRange(1, 65535);
        port->setValue(o.value(QLatin1String("port")).toInt(kPanelKinds[kind].port));
        port->setFixedWidth(100);
        auto *status = new QLabel;
        status->setWordWrap(true);
        grid->addWidget(on, kind, 0);
        grid->addWidget(port, kind, 1);
        grid->addWidget(status, kind, 2);
        m_w.panelOn[size_t(kind)] = on;
        m_w.panelPort[size_t(kind)] = port;
        m_w.panelStatus[size_t(kind)] = status;
    }
    layout->addLayout(grid);
    m_w.tslFollow = new QCheckBox(tr("Follow the switcher's tally: when its source 1 goes on air, scene 1 goes on air "
                                     "here, and so on"));
    m_w.tslFollow->setChecked(stored.value(QLatin1String("tslFollow")).toBool(false));
    layout->addWidget(m_w.tslFollow);
    layout->addWidget(hint(tr("Anything these send can be taught to an action on the MIDI and buttons page: press "
                              "Learn, then the button on the panel. A command line or OSC address that is already an "
                              "action name (cut, auto, scene.program.3, scene.preview.2, fader.master 100) works at "
                              "once.")));

    layout->addSpacing(6);
    layout->addWidget(title(tr("USB button boxes")));
    m_w.hidOn =
        new QCheckBox(tr("Use Stream Deck, X-keys, foot pedals, jog wheels and game pads plugged into this computer"));
    m_w.hidOn->setChecked(stored.value(QLatin1String("hid")).toBool(false));
    m_w.hidStatus = new QLabel;
    m_w.hidStatus->setWordWrap(true);
    layout->addWidget(m_w.hidOn);
    layout->addWidget(m_w.hidStatus);
    layout->addWidget(hint(
        tr("Their own software can keep running: the keys reach both. The keys do not show the studio's labels.")));

    layout->addSpacing(6);
    layout->addWidget(title(tr("Last messages")));
    m_w.activity = new QListWidget;
    m_w.activity->setMinimumHeight(110);
    layout->addWidget(m_w.activity, 1);

    auto *scroll = new QScrollArea;
    // Lets the content take the width of the viewport, which the wrapping labels and stretching
    // columns rely on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    // The page's own widgets.
    for (QCheckBox *box : {m_w.atemOn, m_w.switcherOn, m_w.panelOn[0], m_w.panelOn[1], m_w.panelOn[2], m_w.panelOn[3],
                           m_w.tslFollow, m_w.hidOn})
        connect(box, &QCheckBox::toggled, this, &ControlWindow::applyPanels);
    // editingFinished comes on Enter or when the field loses focus, so a half-typed address is
    // neither stored nor connected to. The port boxes use the same signal.
    for (QLineEdit *edit : {m_w.atemHost, m_w.switcherHost, m_w.switcherPassword})
        connect(edit, &QLineEdit::editingFinished, this, &ControlWindow::applyPanels);
    for (QSpinBox *box : {m_w.switcherPort, m_w.panelPort[0], m_w.panelPort[1], m_w.panelPort[2], m_w.panelPort[3]})
        connect(box, &QSpinBox::editingFinished, this, &ControlWindow::applyPanels);
    // activated is sent for a choice made by the user, not for setCurrentIndex. Code that changes
    // these combos has to call applyPanels itself.
    for (QComboBox *box : {m_w.atemMode, m_w.switcherMode})
        connect(box, &QComboBox::activated, this, &ControlWindow::applyPanels);
    // A new model brings its own default port, replacing whatever port was entered before.
    // setValue does not send editingFinished, so the explicit applyPanels at the end is the one
    // run for this change, and it must come after the port is set.
    connect(m_w.switcherModel, &QComboBox::activated, this, [this] {
        const bool panasonic = m_w.switcherModel->currentData().toInt() == kPanasonicModel;
        m_w.switcherPort->setValue(panasonic ? kPanasonicPort : kRolandPort);
        m_w.switcherPassword->setEnabled(!panasonic);
        applyPanels();
    });

    // The links.
    connect(&m_atem, &AtemLink::stateChanged, this, &ControlWindow::updateStatus);
    connect(&m_switcher, &TextSwitcher::stateChanged, this, &ControlWindow::updateStatus);
    connect(&m_panels, &PanelServer::clientsChanged, this, &ControlWindow::updateStatus);
    // The mode is read when the signal arrives, not when it is connected, so a change of direction
    // counts from the next switch on. The boolean tells followSwitcher program from preview.
    connect(&m_atem, &AtemLink::programChanged, this,
            [this](int source) { followSwitcher(source, true, m_w.atemMode->currentData().toInt()); });
    connect(&m_atem, &AtemLink::previewChanged, this,
            [this](int source) { followSwitcher(source, false, m_w.atemMode->currentData().toInt()); });
    connect(&m_switcher, &TextSwitcher::programChanged, this,
            [this](int input) { followSwitcher(input, true, m_w.switcherMode->currentData().toInt()); });
    connect(&m_switcher, &TextSwitcher::previewChanged, this,
            [this](int input) { followSwitcher(input, false, m_w.switcherMode->currentData().toInt()); });
    connect(&m_panels, &PanelServer::control, this, &ControlWindow::followTsl);
    connect(&m_panels, &PanelServer::command, this, &ControlWindow::handleCommand);
    connect(&m_panels, &PanelServer::heard, this, &ControlWindow::addActivity);
    connect(&m_hid, &HidInput::received, this, [this](const QString &id, int value) {
        // Values of 0 or below are kept out of the message list, but they still go to
        // handleControl, which gets every value received.
        if (value > 0)
            addActivity(QStringLiteral("USB: ") + id);
        handleControl(id, value);
    });
    return scroll;
}

// Stores the page and sets up all its links, whichever widget changed. Nothing is passed in: the
// widgets are the source, so code that wants a setting applied writes it to its widget first and
// then calls this.
void ControlWindow::applyPanels()
{
    // Before the page is built there are no widgets to read. This one checkbox stands for the
    // whole page, as they are all made in one call.
    if (!m_w.atemOn)
        return;
    // Built from nothing each time, so a stored key that is not put in here is missing from what
    // gets saved. A new setting needs a line here as well as one in buildSwitchersPage.
    QJsonObject panels{
        {QStringLiteral("atem"), m_w.atemOn->isChecked()},
        {QStringLiteral("atemHost"), m_w.atemHost->text().trimmed()},
        {QStringLiteral("atemMode"), m_w.atemMode->currentData().toInt()},
        {QStringLiteral("tslFollow"), m_w.tslFollow->isChecked()},
        {QStringLiteral("hid"), m_w.hidOn->isChecked()},
        {QStringLiteral("switcher"), m_w.switcherOn->isChecked()},
        {QStringLiteral("switcherModel"), m_w.switcherModel->currentData().toInt()},
        {QStringLiteral("switcherHost"), m_w.switcherHost->text().trimmed()},
        {QStringLiteral("switcherPort"), m_w.switcherPort->value()},
        {QStringLiteral("switcherPassword"),
         secretToStore(kPanelsKey, QStringLiteral("switcherPassword"), m_w.switcherPassword->text(),
                       &m_switcherPasswordProblem)},
        {QStringLiteral("switcherMode"), m_w.switcherMode->currentData().toInt()},
    };
    // The production switcher's port is not on the page: its devices all
    // listen on one; a stored other one (a relay, a test's peer) is kept.
    const int storedAtemPort = storedObject(kPanelsKey).value(QLatin1String("atemPort")).toInt(AtemLink::kDefaultPort);
    // The range is checked before the cast because quint16 would wrap: 70000 would turn into 4464.
    // Zero, negative and too large values all give the default port.
    const quint16 atemPort =
        storedAtemPort > 0 && storedAtemPort <= 65535 ? quint16(storedAtemPort) : AtemLink::kDefaultPort;
    // The object above lacks this port, so a special one has to be put back or the next edit would
    // lose it. The default is left out of the settings.
    if (atemPort != AtemLink::kDefaultPort)
        panels.insert(QStringLiteral("atemPort"), int(atemPort));
    for (int kind = 0; kind < PanelServer::kKindCount; ++kind) {
        const bool on = m_w.panelOn[size_t(kind)]->isChecked();
        const int port = m_w.panelPort[size_t(kind)]->value();
        panels.insert(QLatin1String(kPanelKinds[kind].key),
                      QJsonObject{{QStringLiteral("on"), on}, {QStringLiteral("port"), port}});
        // Called for kinds that are switched off too, so the server also learns when one is turned
        // off. The returned text is kept for updateStatus, which takes an empty one to mean there
        // was no problem.
        m_panelStatus[size_t(kind)] = m_panels.listen(kind, on, port);
    }
    storeJson(kPanelsKey, panels);
    // An empty address stands for "off", so clearing the checkbox and leaving the address blank
    // come to the same thing. The text switcher below is told in the same way.
    m_atem.connectTo(m_w.atemOn->isChecked() ? m_w.atemHost->text().trimmed() : QString(), atemPort);
    m_switcher.setTarget(m_w.switcherModel->currentData().toInt(),
                         m_w.switcherOn->isChecked() ? m_w.switcherHost->text().trimmed() : QString(),
                         m_w.switcherPort->value(), m_w.switcherPassword->text());
    // Only a real change reaches the USB side, so editing an address or port elsewhere on the page
    // leaves it alone.
    if (m_w.hidOn->isChecked() != m_hid.enabled())
        m_hid.setEnabled(m_w.hidOn->isChecked());
    // Shows the listen results and any password problem gathered above at once, without waiting
    // for a signal from a link.
    updateStatus();
    updateMidiStatus();
}

// Passes the studio's scenes on to tally, control lights, both switcher links and MIDI. The
// indices count from 0: program 2 goes out to a switcher as input 3.
void ControlWindow::followScenes(const QStringList &names, int program, int preview)
{
    m_tally.setScenes(names, program, preview);
    // Compared before the old index is overwritten. The new one is in place before refreshLights
    // runs, so the lights can be worked out from the current scene.
    const bool programChanged = program != m_programIndex;
    m_programIndex = program;
    if (programChanged)
        refreshLights();
    m_previewIndex = preview;
    // Index 19 is still sent, as input 20; 20 and above, or a negative index, send nothing and
    // leave the device where it is.
    const auto inRange = [](int index) { return index >= 0 && index < kAtemScenes; };
    // Scenes can arrive before the page exists. Mode 0 then keeps the studio from steering the
    // device.
    const int atemMode = m_w.atemMode ? m_w.atemMode->currentData().toInt() : 0;
    if (atemMode != 0 && m_atem.connected()) {
        // The device's current input is compared first. In the two-way mode a switch made on the
        // ATEM comes back here as a scene change with the same number, and without this test it
        // would be sent out to the ATEM again.
        if (inRange(program) && m_atem.program() != program + 1)
            m_atem.setProgram(program + 1);
        if (inRange(preview) && m_atem.preview() != preview + 1)
            m_atem.setPreview(preview + 1);
    }
    const int switcherMode = m_w.switcherMode ? m_w.switcherMode->currentData().toInt() : 0;
    if (switcherMode != 0 && m_switcher.connected()) {
        if (inRange(program) && m_switcher.program() != program + 1)
            m_switcher.setProgram(program + 1);
        if (inRange(preview) && m_switcher.preview() != preview + 1)
            m_switcher.setPreview(preview + 1);
    }
    midiNoteForScene(false);
}

// Gives the status sentence for one link, named by "atem", "switcher", a key from kPanelKinds,
// "midi", "ptz" or "mos". An unknown name gives an empty string. A live connection is looked at
// before the checkbox, so it is reported first.
QString ControlWindow::linkStatusText(const QString &kind) const
{
    const QString off = tr("Off: turn it on on the Switchers and panels page");
    if (kind == QLatin1String("atem")) {
        if (m_atem.connected())
            return tr("Connected: %1")
                .arg(m_atem.productName().isEmpty() ? QStringLiteral("ATEM") : m_atem.productName());
        if (m_w.atemOn && m_w.atemOn->isChecked())
            return tr("Looking for the ATEM at %1...").arg(m_w.atemHost->text().trimmed());
        return off;
    }
    if (kind == QLatin1String("switcher")) {
        // The link's own status text comes first. Without one, the model entry is cut at its first
        // comma, so "Roland V-160HD, V-80HD, ..." is shown as "Roland V-160HD".
        if (m_switcher.connected())
            return !m_switcher.status().isEmpty()
                ? m_switcher.status()
                : tr("Connected: %1").arg(m_w.switcherModel->currentText().section(QLatin1Char(','), 0, 0));
        if (m_w.switcherOn && m_w.switcherOn->isChecked())
            return !m_switcher.status().isEmpty()
                ? m_switcher.status()
                : tr("Looking for the switcher at %1...").arg(m_w.switcherHost->text().trimmed());
        return off;
    }
    for (int i = 0; i < PanelServer::kKindCount; ++i) {
        if (kind != QLatin1String(kPanelKinds[i].key))
            continue;
        if (!m_panels.isListening(i))
            return off;
        const QStringList clients = m_panels.clients(i);
        return clients.isEmpty() ? tr("Listening on port %1").arg(m_w.panelPort[size_t(i)]->value())
                                 : tr("Connected: %1").arg(clients.join(QStringLiteral(", ")));
    }
    if (kind == QLatin1String("midi")) {
        const QStringList names = m_midiIn.deviceNames();
        return names.isEmpty() ? tr("No MIDI device is connected.")
                               : tr("Connected: %1").arg(names.join(QStringLiteral(", ")));
    }
    if (kind == QLatin1String("ptz"))
        return m_ptzCameras.isEmpty() ? tr("Off: add a camera on the PTZ cameras page")
                                      : tr("%n camera(s) set up", nullptr, int(m_ptzCameras.size()));
    if (kind == QLatin1String("mos"))
        return tr("Newsroom, MOS link");
    return {};
}

void ControlWindow::updateStatus()
{
    // The labels do not exist until the page is built, and the rest of the method uses them
    // without further checks.
    if (!m_w.atemStatus)
        return;
    // Green for connected, red for switched on but not connected, muted for off. Connected is
    // tested first, so it wins whatever the checkbox says.
    const auto colour = [](bool connected, bool on) {
        return connected ? kConnected : on ? kFailing : LookColors::muted;
    };
    m_w.atemStatus->setText(linkStatusText(QStringLiteral("atem")));
    setStatusColor(m_w.atemStatus, colour(m_atem.connected(), m_w.atemOn->isChecked()));
    // A problem with keeping the password takes over the line even while the switcher is
    // connected, as the connection text would hide it. It stays until applyPanels runs again and
    // secretToStore reports none.
    if (m_switcherPasswordProblem.isEmpty()) {
        m_w.switcherStatus->setText(linkStatusText(QStringLiteral("switcher")));
        setStatusColor(m_w.switcherStatus, colour(m_switcher.connected(), m_w.switcherOn->isChecked()));
    } else {
        m_w.switcherStatus->setText(tr("The password: %1").arg(m_switcherPasswordProblem));
        setStatusColor(m_w.switcherStatus, kFailing);
    }
    for (int i = 0; i < PanelServer::kKindCount; ++i) {
        QLabel *label = m_w.panelStatus[size_t(i)];
        // A problem from the last listen call comes before the listening state, and a kind with
        // neither has its line emptied, so an old message does not stay behind after switching
        // off.
        if (!m_panelStatus[size_t(i)].isEmpty()) {
            label->setText(tr("Port is busy: %1").arg(m_panelStatus[size_t(i)]));
            setStatusColor(label, kFailing);
        } else if (m_panels.isListening(i)) {
            const QStringList clients = m_panels.clients(i);
            label->setText(clients.isEmpty() ? tr("Listening")
                                             : tr("Connected: %1").arg(clients.join(QStringLiteral(", "))));
            setStatusColor(label, kConnected);
        } else {
            label->clear();
            setStatusColor(label, LookColors::muted);
        }
    }
    if (m_hid.enabled())
        m_w.hidStatus->setText(m_hid.labels().isEmpty()
                                   ? tr("No USB button box found.")
                                   : tr("Found: %1").arg(m_hid.labels().join(QStringLiteral(", "))));
    else
        m_w.hidStatus->clear();
    fillHardwareGuide();
}
