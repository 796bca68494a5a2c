// The IP, GPI and timecode page: the NMOS node, the GPI and GPO contacts and
// LTC timecode in and out, with the rules that close the contacts.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "common/openaddress.h"
#include "common/namelist.h"
#include "studio/app/database.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextStream>
#include <QTime>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {
// Contacts are numbered from 1 for people and in the GPO calls, but from 0 in the lamp, rule and
// stored arrays; the code below converts with i + 1 and n - 1.
constexpr int kGpoCount = 8;
// Used to clamp a stored rule, so it has to match the number of entries put in each rule box: 3
// fixed ones and 9 scenes.
constexpr int kRuleCount = 12; // off, live, recording, scenes 1-9
constexpr int kTestPulseMs = 1000;
constexpr int kStatusMs = 100;
constexpr int kDefaultNmosPort = 8770;
constexpr int kDefaultGpoPort = 9911;
// One JSON object under this key holds the whole page. saveSignals() writes it, and
// buildSignalsPage() and applyNmos() read it back, so a renamed field has to change in each of
// them.
const QString kSignalsKey = QStringLiteral("control/signals");
const QString kNoTime = QStringLiteral("--:--:--:--");
const QColor kGpiOn(0x14, 0xc8, 0x5a);
const QColor kGpoOn(0xe8, 0x20, 0x2e);
const QString kGroupStyle =
    QStringLiteral("QGroupBox { font-weight: 600; margin-top: 10px; } QGroupBox::title { subcontrol-origin: margin; "
                   "left: 4px; }");
const QString kTimeStyle = QStringLiteral("font: 600 22px 'Consolas'; padding: 0 10px;");

QGroupBox *styledGroupBox(const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setStyleSheet(kGroupStyle);
    return box;
}

QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    return label;
}

// The size is fixed so that the row does not shift when paintLamp() switches between bold and
// normal text.
QLabel *lamp(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedSize(44, 26);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Builds the whole style for the wanted state and compares it with what the label already has, so
// the style sheet itself serves as the remembered state.
void paintLamp(QLabel *label, bool on, const QColor &color)
{
    const QString style = on
        ? QStringLiteral("background: %1; color: white; border-radius: 4px; font-weight: 600;").arg(color.name())
        : QStringLiteral("background: %1; color: %2; border-radius: 4px;")
              .arg(LookColors::panel.name(), LookColors::muted.name());
    // The status runs ten times a second; a style sheet set again restyles the lamp.
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
}

// Falls back to the first entry when the data is not found, for example a sound device that has
// been unplugged. With an empty box nothing gets selected.
void selectData(QComboBox *box, const QVariant &data)
{
    const int i = box->findData(data);
    box->setCurrentIndex(i >= 0 ? i : 0);
}
} // namespace

// "nmos" in the data folder, where the capture hub looks up nmos:N.
QString ControlWindow::nmosFolder(const Database *database)
{
    // Takes the folder beside the media folder: /data/media gives /data/nmos. Without a database
    // the result is an empty string.
    return database ? QFileInfo(database->mediaFolder()).dir().filePath(QStringLiteral("nmos")) : QString();
}

// Fills the widgets from the stored settings first and connects most of them at the end, so that
// restoring a value does not save or start anything. The links are then started once through the
// zero timer at the bottom.
QWidget *ControlWindow::buildSignalsPage()
{
    QJsonObject s = storedObject(kSignalsKey);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("signalsPage"));
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 6, 20, 14);

    // NMOS
    auto *nmosBox = styledGroupBox(tr("NMOS IS-04 / IS-05 (SMPTE ST 2110 networks)"));
    auto *ng = new QGridLayout(nmosBox);
    m_sw.nmosOn = new QCheckBox(tr("Show this studio to the NMOS controller as a receiver"));
    m_sw.nmosOn->setObjectName(QStringLiteral("nmosOn"));
    m_sw.nmosOn->setChecked(s.value(QStringLiteral("nmos")).toBool());
    ng->addWidget(m_sw.nmosOn, 0, 0, 1, 4);
    m_sw.nmosPort = new QSpinBox;
    // The range has to come before the value. A new spin box stops at 99, so 8770 set first would
    // be cut down to 99.
    m_sw.nmosPort->setRange(1024, 65535);
    // The default is taken when the field is missing or is not a number.
    m_sw.nmosPort->setValue(s.value(QStringLiteral("nmosPort")).toInt(kDefaultNmosPort));
    m_sw.registry = new QLineEdit(s.value(QStringLiteral("registry")).toString());
    m_sw.registry->setPlaceholderText(tr("http://192.168.1.5:8010 (empty: no registry)"));
    ng->addWidget(new QLabel(tr("Port")), 1, 0);
    ng->addWidget(m_sw.nmosPort, 1, 1);
    ng->addWidget(new QLabel(tr("Registry")), 1, 2);
    ng->addWidget(m_sw.registry, 1, 3);
    ng->setColumnStretch(3, 1);
    m_sw.nmosStatus = new QLabel;
    ng->addWidget(m_sw.nmosStatus, 2, 0, 1, 4);
    m_sw.nmosReceivers = new QLabel;
    m_sw.nmosReceivers->setObjectName(QStringLiteral("nmosReceivers"));
    m_sw.nmosReceivers->setWordWrap(true);
    ng->addWidget(m_sw.nmosReceivers, 3, 0, 1, 4);
    auto *nmosButtons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy the node address"));
    auto *folder = new QPushButton(tr("Open the SDP folder"));
    auto *disconnect = new QPushButton(tr("Disconnect every receiver"));
    m_sw.disconnectAll = disconnect;
    nmosButtons->addWidget(copy);
    nmosButtons->addWidget(folder);
    nmosButtons->addWidget(disconnect);
    nmosButtons->addStretch();
    ng->addLayout(nmosButtons, 4, 0, 1, 4);
    ng->addWidget(hint(tr("Receivers nmos:1 to nmos:4 take pictures, nmos:5 to nmos:8 take sound (AES67, ST 2110-30). "
                          "Add an IP camera source with the address nmos:1: what the controller connects to "
                          "receiver 1 appears there.")),
                  5, 0, 1, 4);
    layout->addWidget(nmosBox);

    // GPI and GPO
    auto *gpioBox = styledGroupBox(tr("GPI and GPO (contacts)"));
    auto *gg = new QGridLayout(gpioBox);
    gg->setColumnStretch(1, 1);
    m_sw.com = new QComboBox;
    m_sw.com->setObjectName(QStringLiteral("gpioCom"));
    auto *lookAgain = new QPushButton(tr("Look again"));
    m_sw.gpiUdp = new QSpinBox;
    m_sw.gpiUdp->setRange(0, 65535);
    // The special text replaces the lowest value, so 0 reads as "off" here and is what applyGpio()
    // hands to openUdp().
    m_sw.gpiUdp->setSpecialValueText(tr("off"));
    m_sw.gpiUdp->setValue(s.value(QStringLiteral("gpiUdp")).toInt());
    gg->addWidget(new QLabel(tr("COM port")), 0, 0);
    gg->addWidget(m_sw.com, 0, 1);
    gg->addWidget(lookAgain, 0, 2);
    gg->addWidget(new QLabel(tr("GPI over the network, UDP port")), 0, 3);
    gg->addWidget(m_sw.gpiUdp, 0, 4);
    m_sw.gpoHost = new QLineEdit(s.value(QStringLiteral("gpoHost")).toString());
    m_sw.gpoHost->setPlaceholderText(QStringLiteral("192.168.1.80"));
    m_sw.gpoPort = new QSpinBox;
    m_sw.gpoPort->setRange(1, 65535);
    m_sw.gpoPort->setValue(s.value(QStringLiteral("gpoPort")).toInt(kDefaultGpoPort));
    m_sw.gpioStatus = new QLabel;
    m_sw.gpioStatus->setObjectName(QStringLiteral("gpioStatus"));
    gg->addWidget(new QLabel(tr("GPO to")), 1, 0);
    gg->addWidget(m_sw.gpoHost, 1, 1);
    gg->addWidget(new QLabel(tr("port")), 1, 2);
    gg->addWidget(m_sw.gpoPort, 1, 3);
    gg->addWidget(m_sw.gpioStatus, 1, 4);
    auto *gpiRow = new QHBoxLayout;
    gpiRow->addWidget(new QLabel(tr("GPI in")));
    for (int i = 0; i < kGpoCount; ++i) {
        m_sw.gpiLamps[size_t(i)] = lamp(QString::number(i + 1));
        paintLamp(m_sw.gpiLamps[size_t(i)], false, kGpiOn);
        gpiRow->addWidget(m_sw.gpiLamps[size_t(i)]);
    }
    auto *giveAction = new QPushButton(tr("Give a GPI an action..."));
    gpiRow->addWidget(giveAction);
    gpiRow->addStretch();
    gg->addLayout(gpiRow, 2, 0, 1, 5);
    gg->addWidget(new QLabel(tr("GPO out, and what closes each:")), 3, 0, 1, 5);
    auto *rules = new QGridLayout;
    // A missing or short array is fine: reading past its end gives an undefined value, which
    // toInt() turns into 0, the rule "Off".
    const QJsonArray stored = s.value(QStringLiteral("gpo")).toArray();
    for (int i = 0; i < kGpoCount; ++i) {
        // Lays the eight contacts out in two blocks of four rows, three grid columns to a block.
        // Contact 6 (i = 5) lands in row 1 with its lamp in column 3, its rule in column 4 and its
        // test button in column 5.
        const int row = i % 4;
        const int column = 3 * (i / 4);
        m_sw.gpoLamps[size_t(i)] = lamp(QString::number(i + 1));
        paintLamp(m_sw.gpoLamps[size_t(i)], false, kGpoOn);
        auto *rule = new QComboBox;
        // The position in this list is the rule itself: it is stored as a number and compared as a
        // number in refreshLights(). Scene N sits at index N + 2, so a new entry anywhere but at
        // the end changes the meaning of stored rules.
        rule->addItems({tr("Off"), tr("Live"), tr("Recording")});
        for (int scene = 1; scene <= 9; ++scene)
            rule->addItem(tr("Scene %1 on air").arg(scene));
        // Keeps a stored number inside the list: 15 becomes 11, the last scene.
        rule->setCurrentIndex(std::clamp(stored.at(i).toInt(), 0, kRuleCount - 1));
        m_sw.gpoRules[size_t(i)] = rule;
        auto *test = new QPushButton(tr("Test"));
        test->setObjectName(QStringLiteral("gpoTest%1").arg(i + 1));
        test->setToolTip(tr("Closes this contact for one second"));
        rules->addWidget(m_sw.gpoLamps[size_t(i)], row, column);
        rules->addWidget(rule, row, column + 1);
        rules->addWidget(test, row, column + 2);
        // Connected after the stored rule is set, so loading does not save. A change by the user
        // is stored and then put on the contact at once.
        connect(rule, &QComboBox::currentIndexChanged, this, [this] {
            saveSignals();
            refreshLights();
        });
        connect(test, &QPushButton::clicked, this, [this, i] { testGpo(i + 1); });
    }
    gg->addLayout(rules, 4, 0, 1, 5);
    gg->addWidget(hint(tr("A COM port (or a USB-serial adapter) gives GPI 1-4 on CTS, DSR, RI and DCD, and GPO 1-2 on "
                          "DTR and RTS. Over the network, \"GPI 3 ON\" / \"GPI 3 OFF\" to the UDP port press and "
                          "release GPI 3; GPO is sent as \"GPO 1 ON\". A GPI works like a MIDI button: on the MIDI "
                          "and buttons page press Learn, then close the contact.")),
                  5, 0, 1, 5);
    layout->addWidget(gpioBox);

    // Timecode
    auto *tcBox = styledGroupBox(tr("Timecode (SMPTE LTC)"));
    auto *tg = new QGridLayout(tcBox);
    tg->setColumnStretch(1, 1);
    m_sw.ltcIn = new QCheckBox(tr("Read LTC from"));
    m_sw.ltcIn->setObjectName(QStringLiteral("ltcInOn"));
    m_sw.ltcIn->setChecked(s.value(QStringLiteral("ltcIn")).toBool());
    m_sw.ltcInDevice = new QComboBox;
    keepNamesShort(m_sw.ltcInDevice);
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        m_sw.ltcInDevice->addItem(d.description(), d.id());
    // The device id is a byte array in the box but a string in the JSON, so it is turned back into
    // bytes here to compare equal. saveSignals() does the opposite.
    selectData(m_sw.ltcInDevice, s.value(QStringLiteral("ltcInDevice")).toString().toUtf8());
    m_sw.ltcInChannel = new QComboBox;
    m_sw.ltcInChannel->addItems({tr("left"), tr("right")});
    m_sw.ltcInChannel->setCurrentIndex(std::clamp(s.value(QStringLiteral("ltcInChannel")).toInt(), 0, 1));
    m_sw.ltcInTime = new QLabel(kNoTime);
    m_sw.ltcInTime->setObjectName(QStringLiteral("ltcInTime"));
    m_sw.ltcInTime->setStyleSheet(kTimeStyle);
    tg->addWidget(m_sw.ltcIn, 0, 0);
    tg->addWidget(m_sw.ltcInDevice, 0, 1);
    tg->addWidget(m_sw.ltcInChannel, 0, 2);
    tg->addWidget(m_sw.ltcInTime, 0, 3);
    m_sw.ltcOut = new QCheckBox(tr("Make LTC on"));
    m_sw.ltcOut->setChecked(s.value(QStringLiteral("ltcOut")).toBool());
    m_sw.ltcOutDevice = new QComboBox;
    keepNamesShort(m_sw.ltcOutDevice);
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        m_sw.ltcOutDevice->addItem(d.description(), d.id());
    selectData(m_sw.ltcOutDevice, s.value(QStringLiteral("ltcOutDevice")).toString().toUtf8());
    m_sw.ltcRate = new QComboBox;
    // The shown text is for people; the number beside it is what gets stored, looked up again and
    // passed to the LTC generator. 25 comes first because selectData() falls back to the first
    // entry.
    m_sw.ltcRate->addItem(QStringLiteral("25"), 25.0);
    m_sw.ltcRate->addItem(QStringLiteral("24"), 24.0);
    m_sw.ltcRate->addItem(tr("29.97 DF"), 29.97);
    m_sw.ltcRate->addItem(QStringLiteral("30"), 30.0);
    selectData(m_sw.ltcRate, s.value(QStringLiteral("ltcRate")).toDouble(25.0));
    m_sw.ltcOutTime = new QLabel(kNoTime);
    m_sw.ltcOutTime->setStyleSheet(kTimeStyle);
    tg->addWidget(m_sw.ltcOut, 1, 0);
    tg->addWidget(m_sw.ltcOutDevice, 1, 1);
    tg->addWidget(m_sw.ltcRate, 1, 2);
    tg->addWidget(m_sw.ltcOutTime, 1, 3);
    // The last of the widgets that saveSignals() reads to be created. Its pointer is used there as
    // the sign that the page is complete, so a new setting should be created above this one.
    m_sw.recordTc = new QComboBox;
    m_sw.recordTc->setObjectName(QStringLiteral("recordTimecode"));
    m_sw.recordTc->addItems({tr("No timecode"), tr("Timecode from the LTC input"), tr("Time of day")});
    m_sw.recordTc->setCurrentIndex(std::clamp(s.value(QStringLiteral("recordTc")).toInt(), 0, 2));
    m_sw.timecodeStatus = new QLabel;
    tg->addWidget(new QLabel(tr("Recordings start with")), 2, 0);
    tg->addWidget(m_sw.recordTc, 2, 1);
    tg->addWidget(m_sw.timecodeStatus, 2, 2, 1, 2);
    tg->addWidget(hint(tr("The LTC of the house clock or a camera comes in on a sound input; the studio can also make "
                          "LTC from the time of day for other machines. Recordings carry the timecode they started "
                          "at (MOV and MKV keep it best). VITC, inside an SDI picture, and genlock, the house "
                          "reference signal, need an SDI card that has them.")),
                  3, 0, 1, 4);
    layout->addWidget(tcBox);
    layout->addStretch();
    // Fills the box before the stored port is looked up, and before the box is connected, so
    // neither step runs applyGpio().
    listComPorts();
    const QString com = s.value(QStringLiteral("com")).toString();
    const int comIndex = m_sw.com->findData(com);
    // Index 0 is "No COM port" and -1 means that the stored port is not there now; both leave the
    // box on its first entry.
    if (comIndex > 0)
        m_sw.com->setCurrentIndex(comIndex);

    // Controls
    connect(m_sw.nmosOn, &QCheckBox::toggled, this, &ControlWindow::applyNmos);
    // Waits for Enter or for the focus to leave, so a half-typed port or address is not applied
    // with each key.
    connect(m_sw.nmosPort, &QSpinBox::editingFinished, this, &ControlWindow::applyNmos);
    connect(m_sw.registry, &QLineEdit::editingFinished, this, &ControlWindow::applyNmos);
    // The path is added without a slash in front, so it relies on nodeUrl() ending in one.
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_nmos.nodeUrl() + QStringLiteral("x-nmos/node/v1.3/")); });
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString dir = nmosFolder(m_database);
        // The folder may not exist yet, and there would be nothing to open. mkpath() also succeeds
        // when it is already there.
        QDir().mkpath(dir);
        openAddress(QUrl::fromLocalFile(dir), this);
    });
    connect(disconnect, &QPushButton::clicked, this, &ControlWindow::patchNmosReceiver);
    connect(m_sw.com, &QComboBox::currentIndexChanged, this, &ControlWindow::applyGpio);
    connect(lookAgain, &QPushButton::clicked, this, [this] {
        listComPorts();
        // The names are in the choice; the line only says how many.
        const int ports = m_sw.com->count() - 1;
        const QString found = lookedAgain(ports == 0 ? tr("no COM port found") : tr("COM ports found: %1").arg(ports));
        // A port that failed still says so.
        m_sw.gpioStatus->setText(m_gpioProblem.isEmpty() ? found : m_gpioProblem + QLatin1Char('\n') + found);
    });
    connect(m_sw.gpiUdp, &QSpinBox::editingFinished, this, &ControlWindow::applyGpio);
    connect(m_sw.gpoHost, &QLineEdit::editingFinished, this, &ControlWindow::applyGpio);
    connect(m_sw.gpoPort, &QSpinBox::editingFinished, this, &ControlWindow::applyGpio);
    connect(giveAction, &QPushButton::clicked, this, [this] { m_w.pages->setCurrentRow(MidiPage); });
    for (QCheckBox *box : {m_sw.ltcIn, m_sw.ltcOut})
        connect(box, &QCheckBox::toggled, this, &ControlWindow::applyTimecode);
    for (QComboBox *box : {m_sw.ltcInDevice, m_sw.ltcInChannel, m_sw.ltcOutDevice, m_sw.ltcRate})
        connect(box, &QComboBox::currentIndexChanged, this, &ControlWindow::applyTimecode);
    // Nothing to start or stop here: timecodeText() reads the box when it is asked for a timecode.
    connect(m_sw.recordTc, &QComboBox::currentIndexChanged, this, &ControlWindow::saveSignals);

    // Links
    connect(&m_nmos, &NmosNode::changed, this, &ControlWindow::updateNmosStatus);
    connect(&m_gpio, &GpioLink::inputChanged, this, &ControlWindow::takeGpi);
    connect(&m_gpio, &GpioLink::outputChanged, this, &ControlWindow::updateNmosStatus);
    m_signalsTimer.setInterval(kStatusMs);
    connect(&m_signalsTimer, &QTimer::timeout, this, &ControlWindow::updateNmosStatus);
    m_signalsTimer.start();
    // Runs when control is back in the event loop, after this function has returned, so a slow
    // port or sound device does not hold up the building of the page. The three calls take their
    // values from the widgets filled above.
    QTimer::singleShot(0, this, [this] {
        applyNmos();
        applyGpio();
        applyTimecode();
    });
    return scroll;
}

void ControlWindow::takeGpi(int n, bool on)
{
    // A contact has two states, so it is passed on as the two ends of the MIDI range: GPI 3
    // closing becomes "gpi:3" with 127, and opening becomes "gpi:3" with 0.
    handleControl(QStringLiteral("gpi:%1").arg(n), on ? 127 : 0);
    updateNmosStatus();
}

// Lists the ports afresh and keeps the chosen one selected if it is still there; otherwise the box
// goes back to "No COM port".
void ControlWindow::listComPorts()
{
    if (!m_sw.com)
        return;
    const QString chosen = m_sw.com->currentData().toString();
    // clear() and setCurrentIndex() would both report a changed index. Without the blocker
    // applyGpio() would run on the half-filled box, storing an empty port and acting on it.
    const QSignalBlocker blocker(m_sw.com);
    m_sw.com->clear();
    // Has to stay first and carry an empty name: index 0 is taken as "none" in this file, and the
    // empty name is what gets stored and passed to openSerial().
    m_sw.com->addItem(tr("No COM port"), QString());
    for (const QString &port : listSerialPorts())
        m_sw.com->addItem(port, port);
    const int i = m_sw.com->findData(chosen);
    m_sw.com->setCurrentIndex(i > 0 ? i : 0);
}

// Writes the state of the whole page, whichever control changed. The apply functions call it
// first, so a setting is stored even when the link then fails to start.
void ControlWindow::saveSignals()
{
    if (!m_sw.recordTc)
        return;
    // Starts from the stored object instead of an empty one, so that fields without a widget
    // survive, above all nodeId.
    QJsonObject s = storedObject(kSignalsKey);
    s.insert(QStringLiteral("nmos"), m_sw.nmosOn->isChecked());
    s.insert(QStringLiteral("nmosPort"), m_sw.nmosPort->value());
    s.insert(QStringLiteral("registry"), m_sw.registry->text().trimmed());
    s.insert(QStringLiteral("com"), m_sw.com->currentData().toString());
    s.insert(QStringLiteral("gpiUdp"), m_sw.gpiUdp->value());
    s.insert(QStringLiteral("gpoHost"), m_sw.gpoHost->text().trimmed());
    s.insert(QStringLiteral("gpoPort"), m_sw.gpoPort->value());
    QJsonArray gpo;
    for (QComboBox *rule : m_sw.gpoRules)
        gpo.append(rule ? rule->currentIndex() : 0);
    s.insert(QStringLiteral("gpo"), gpo);
    s.insert(QStringLiteral("ltcIn"), m_sw.ltcIn->isChecked());
    s.insert(QStringLiteral("ltcInDevice"), QString::fromUtf8(m_sw.ltcInDevice->currentData().toByteArray()));
    s.insert(QStringLiteral("ltcInChannel"), m_sw.ltcInChannel->currentIndex());
    s.insert(QStringLiteral("ltcOut"), m_sw.ltcOut->isChecked());
    s.insert(QStringLiteral("ltcOutDevice"), QString::fromUtf8(m_sw.ltcOutDevice->currentData().toByteArray()));
    s.insert(QStringLiteral("ltcRate"), m_sw.ltcRate->currentData().toDouble());
    s.insert(QStringLiteral("recordTc"), m_sw.recordTc->currentIndex());
    // Made once and then kept. An NMOS controller knows a node by its id, so a new one at each
    // start would make the studio look like a different node.
    if (!s.contains(QStringLiteral("nodeId")))
        s.insert(QStringLiteral("nodeId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    storeJson(kSignalsKey, s);
}

// Brings the node in line with the widgets. It may be called at any time, and a node already
// running on the chosen port is not started again.
void ControlWindow::applyNmos()
{
    if (!m_sw.nmosOn)
        return;
    saveSignals();
    // Read after saveSignals(), which makes sure that nodeId exists even on the very first run.
    const QJsonObject s = storedObject(kSignalsKey);
    // Set before a start and also while the node runs, so a new registry address does not need a
    // restart.
    m_nmos.setRegistry(m_sw.registry->text());
    const int port = m_sw.nmosPort->value();
    if (m_sw.nmosOn->isChecked()) {
        // With the node on 8770, a change of the registry alone skips this block, while a change
        // to 8771 goes through start().
        if (!m_nmos.running() || m_nmos.port() != port) {
            QString error;
            const QString label = QHostInfo::localHostName() + QStringLiteral(" JORV");
            if (!m_nmos.start(port, label, QUuid(s.value(QStringLiteral("nodeId")).toString()), nmosFolder(m_database),
                              &error))
                m_sw.nmosStatus->setText(tr("Could not start: %1").arg(error));
        }
    } else {
        m_nmos.stop();
    }
    // When the start failed, this call leaves the error text standing; see the check of the text's
    // beginning there.
    updateNmosStatus();
}

// Applies the serial port first, then UDP, then the GPO target. One line of status has to serve
// for both inputs, so m_gpioProblem holds the problem to show, or is empty.
void ControlWindow::applyGpio()
{
    if (!m_sw.com)
        return;
    saveSignals();
    const QString port = m_sw.com->currentData().toString();
    QString error;
    bool ok = true;
    // Opened only when the choice differs from the port the link has, so that editing the UDP port
    // or the GPO host does not interrupt the contacts on the serial line.
    if (port != m_gpio.serialName()) {
        ok = m_gpio.openSerial(port, &error);
        if (!ok)
            m_gpioProblem = error;
    }
    // After a serial failure UDP is left as it was, so that its result cannot overwrite the serial
    // error. Otherwise the result of UDP replaces the old problem, and success clears it.
    if (ok)
        m_gpioProblem = m_gpio.openUdp(m_sw.gpiUdp->value(), &error) ? QString() : tr("UDP port: %1").arg(error);
    m_sw.gpioStatus->setText(m_gpioProblem);
    // The target comes before the rules are worked out again, so a contact that changes now is
    // meant for the new host.
    m_gpio.setGpoTarget(m_sw.gpoHost->text().trimmed(), m_sw.gpoPort->value());
    refreshLights();
}

// Input and output are handled one after the other and independently: a failed input does not keep
// the output from starting, and both errors are shown together. A ticked side is started again on
// any change, with its current device and settings.
void ControlWindow::applyTimecode()
{
    if (!m_sw.ltcIn)
        return;
    saveSignals();
    QStringList errors;
    QString error;
    if (m_sw.ltcIn->isChecked()) {
        if (!m_ltcIn.start(m_sw.ltcInDevice->currentData().toByteArray(), m_sw.ltcInChannel->currentIndex(), &error))
            errors << error;
    } else {
        m_ltcIn.stop();
    }
    // The same string serves both starts; emptied so that an input error cannot appear again as
    // the output's.
    error.clear();
    if (m_sw.ltcOut->isChecked()) {
        if (!m_ltcOut.start(m_sw.ltcOutDevice->currentData().toByteArray(), m_sw.ltcRate->currentData().toDouble(),
                            &error))
            errors << error;
    } else {
        m_ltcOut.stop();
    }
    m_sw.timecodeStatus->setText(errors.join(QLatin1Char(' ')));
}

// Works out each contact from its rule and the present live, recording and scene state. It has to
// be called whenever one of these changes.
void ControlWindow::refreshLights()
{
    const qint64 now = m_clock->steadyMillis();
    // Stops at the first rule box that does not exist, so a call before the page is built does
    // nothing.
    for (int i = 0; i < kGpoCount && m_sw.gpoRules[size_t(i)]; ++i) {
        // A contact under test keeps its pulse until the time set by testGpo(). One that was never
        // tested gets the smallest possible time and so is never held back.
        if (now < m_gpoTestUntil.value(i, std::numeric_limits<qint64>::min()))
            continue;
        const int rule = m_sw.gpoRules[size_t(i)]->currentIndex();
        // Scene rules start at index 3 and m_programIndex counts from 0. Rule 5 means scene 3, so
        // it closes when m_programIndex is 2. Rule 0 matches nothing and leaves the contact open.
        const bool closed =
            (rule == 1 && m_live) || (rule == 2 && m_recording) || (rule >= 3 && m_programIndex + 1 == rule - 2);
        m_gpio.setOutput(i + 1, closed);
    }
}

void ControlWindow::testGpo(int n)
{
    // Timed on the steady clock so a change of the computer's time cannot hold a contact off its rule.
    m_gpoTestUntil.insert(n - 1, m_clock->steadyMillis() + kTestPulseMs);
    m_gpio.setOutput(n, true);
    // Hands the contact back to its rule instead of simply opening it, so one whose rule holds
    // stays closed. Pressing Test at 0 and again at 600 ms moves the end to 1600: the first timer
    // finds the pulse still running at about 1000 and leaves it alone, and the second one ends it.
    QTimer::singleShot(kTestPulseMs, this, &ControlWindow::refreshLights);
}

// Disconnects every receiver, not just one. It sends the node the same requests that a controller
// would, so a disconnect from this page takes the same way through the node as one from the
// network.
void ControlWindow::patchNmosReceiver()
{
    int status = 0;
    const QJsonArray entries =
        QJsonDocument::fromJson(
            m_nmos.handleRequest("GET", QStringLiteral("/x-nmos/connection/v1.1/single/receivers/"), {}, &status))
            .array();
    for (int n = 1; n <= NmosNode::kReceiverCount; ++n) {
        QString id = entries.at(n - 1).toString();
        // The list gives each id with a slash at its end, "abc/", which has to go before the id is
        // put in the middle of a path.
        id.chop(1);
        // A PATCH on "staged" alone would only prepare the change; the immediate activation makes
        // it take effect with this request.
        m_nmos.handleRequest("PATCH", QStringLiteral("/x-nmos/connection/v1.1/single/receivers/%1/staged").arg(id),
                             R"({"master_enable":false,"activation":{"mode":"activate_immediate"}})", &status);
    }
}

// Despite its name it refreshes everything on the page that moves: the NMOS lines, the lamps and
// both timecodes. It runs on each tick of the status timer, so it should stay quick and must not
// start or store anything.
void ControlWindow::updateNmosStatus()
{
    if (!m_sw.nmosStatus)
        return;
    if (m_nmos.running()) {
        QString line = tr("Node: %1").arg(m_nmos.nodeUrl());
        if (!m_nmos.status().isEmpty())
            line += QStringLiteral("   ") + m_nmos.status();
        m_sw.nmosStatus->setText(line);
        QStringList rows[2];
        for (int n = 1; n <= NmosNode::kReceiverCount; ++n)
            rows[(n - 1) / 4] << QStringLiteral("nmos:%1 - %2").arg(n).arg(m_nmos.receiverState(n));
        m_sw.nmosReceivers->setText(rows[0].join(QStringLiteral("    ")) + QLatin1Char('\n')
                                    + rows[1].join(QStringLiteral("    ")));
    } else {
        // Keeps an error from applyNmos() on the screen, which the next tick would otherwise wipe.
        // The translated text is cut at its "%1", leaving "Could not start: ", so it works in any
        // language. A translation that begins with "%1" leaves nothing to compare, and since any
        // text starts with an empty one, that case is tested apart.
        const QString failed = tr("Could not start: %1").section(QLatin1Char('%'), 0, 0);
        if (failed.isEmpty() || !m_sw.nmosStatus->text().startsWith(failed))
            m_sw.nmosStatus->setText(m_sw.nmosOn->isChecked() ? QString() : tr("Off"));
        m_sw.nmosReceivers->clear();
    }
    // A receiver stays connected while the node is off, and can be disconnected then too.
    bool connected = false;
    for (int i = 0; i < NmosNode::kReceiverCount; ++i)
        connected = connected || m_nmos.active(i).value(QLatin1String("master_enable")).toBool();
    m_sw.disconnectAll->setEnabled(connected);
    const QString why = connected ? QString() : tr("No receiver is connected: an NMOS controller connects them");
    if (m_sw.disconnectAll->toolTip() != why)
        m_sw.disconnectAll->setToolTip(why);
    for (int i = 0; i < kGpoCount; ++i) {
        paintLamp(m_sw.gpiLamps[size_t(i)], m_gpio.inputs()[size_t(i)], kGpiOn);
        paintLamp(m_sw.gpoLamps[size_t(i)], m_gpio.outputs()[size_t(i)], kGpoOn);
    }
    // Fetched once, so that the time shown and its tool tip belong to the same reading.
    const Timecode in = m_ltcIn.currentTimecode();
    m_sw.ltcInTime->setText(in.toString());
    m_sw.ltcInTime->setToolTip(in.valid && m_ltcIn.lastRate() > 0 ? tr("%1 frames a second").arg(m_ltcIn.lastRate())
                                                                  : QString());
    m_sw.ltcOutTime->setText(m_ltcOut.running() ? m_ltcOut.current().toString() : kNoTime);
}

// Gives the timecode a recording starts with. An empty string means none: that choice was made,
// the page is not built, or the LTC input has no valid time at this moment.
QString ControlWindow::timecodeText(double fps) const
{
    if (!m_sw.recordTc)
        return QString();
    switch (m_sw.recordTc->currentIndex()) {
    case 1: {
        const Timecode t = m_ltcIn.currentTimecode();
        return t.valid ? t.toString() : QString();
    }
    case 2: {
        const QTime now = m_clock->localNow().time();
        // An invalid time counts as midnight.
        const qint64 ms = now.isValid() ? now.msecsSinceStartOfDay() : 0;
        const int rate = qRound(fps);
        // Turns the time of day into a count of frames and then into a timecode. At 25 fps,
        // 10:00:00.500 is 36,000,500 ms, which gives 900,012.5; the half frame is cut off, leaving
        // 10 hours and 12 frames.
        return Timecode::fromFrameCount(qint64(ms * fps / 1000.0), rate, false).toString();
    }
    default:
        return QString();
    }
}

// Runs one test command, with the verb in the first word. True means that the verb belongs to this
// page, even if nothing could be done; false leaves it for another handler.
bool ControlWindow::signalsTestCommand(const QStringList &words)
{
    const QString verb = words.value(0);
    // A missing word or one that is not a number reads as 0.
    const auto number = [&](int i) { return words.value(i).toInt(); };
    if (verb == QLatin1String("gpi")) {
        // Sends the link's own signal, so the command goes through takeGpi() just as a real
        // contact does.
        emit m_gpio.inputChanged(number(1), number(2) != 0);
        return true;
    }
    if (verb == QLatin1String("gpofollow")) {
        const int n = number(1);
        if (n >= 1 && n <= kGpoCount && m_sw.gpoRules[size_t(n - 1)])
            m_sw.gpoRules[size_t(n - 1)]->setCurrentIndex(number(2));
        return true;
    }
    if (verb == QLatin1String("nmoson")) {
        if (!m_sw.nmosOn)
            return true;
        m_sw.nmosPort->setValue(number(1));
        // With its signal blocked the box does not run applyNmos() by itself, and the direct call
        // below works even when the box was already ticked. The port is set before, so the node
        // starts on the new one; a value under 1024 is raised to 1024 by the spin box.
        const QSignalBlocker blocker(m_sw.nmosOn);
        m_sw.nmosOn->setChecked(true);
        applyNmos();
        return true;
    }
    // Connects a receiver as a controller would. The words after the verb are the receiver number
    // from 1, the SDP file to send and the file for the answer.
    if (verb == QLatin1String("nmospatch")) {
        int status = 0;
        const QJsonArray entries =
            QJsonDocument::fromJson(
                m_nmos.handleRequest("GET", QStringLiteral("/x-nmos/connection/v1.1/single/receivers/"), {}, &status))
                .array();
        QString id = entries.at(number(1) - 1).toString();
        id.chop(1);
        QFile sdpFile(words.value(2));
        // A file that cannot be read is sent as an empty SDP, and the node's answer to that is
        // written out like any other.
        const QString sdp = sdpFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(sdpFile.readAll()) : QString();
        const QJsonObject body{{QStringLiteral("sender_id"), QStringLiteral("6f1c2a8e-0000-4000-8000-000000000001")},
                               {QStringLiteral("master_enable"), true},
                               {QStringLiteral("activation"),
                                QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}},
                               {QStringLiteral("transport_file"),
                                QJsonObject{{QStringLiteral("data"), sdp},
                                            {QStringLiteral("type"), QStringLiteral("application/sdp")}}}};
        const QByteArray answer =
            m_nmos.handleRequest("PATCH", QStringLiteral("/x-nmos/connection/v1.1/single/receivers/%1/staged").arg(id),
                                 QJsonDocument(body).toJson(QJsonDocument::Compact), &status);
        QFile out(words.value(3));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(status) + '\n' + answer);
        return true;
    }
    if (verb == QLatin1String("recordtc")) {
        if (m_sw.recordTc)
            m_sw.recordTc->setCurrentIndex(number(1));
        return true;
    }
    if (verb == QLatin1String("hwfind")) {
        // The last word is the file to write and those between are the search. "hwfind usb audio
        // out.txt" has 4 words, so 2 are taken from position 1: "usb audio". With just a file name
        // the search is emptied.
        const QStringList search = words.mid(1, std::max<qsizetype>(0, words.size() - 2));
        if (auto *find = findChild<QLineEdit *>(QStringLiteral("hardwareFind")))
            find->setText(search.join(QLatin1Char(' ')));
        QFile file(words.size() >= 2 ? words.last() : QString());
        if (!m_sw.hardware || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return true;
        QTextStream out(&file);
        int lines = 0;
        for (int g = 0; g < m_sw.hardware->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = m_sw.hardware->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                ++lines;
                const QTreeWidgetItem *line = group->child(i);
                // Both are tested because hiding a group does not mark its lines as hidden.
                if (!group->isHidden() && !line->isHidden())
                    out << group->text(0) << " | " << line->text(0) << " | " << line->text(1) << '\n';
            }
        }
        out << "lines " << lines << '\n';
        return true;
    }
    return false;
}
