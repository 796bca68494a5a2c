// The device links' test language: one command at a time, as a user or a
// device would act, and the status report.
#include "studio/ui/control/controlwindow.h"

#include "studio/control/ltcselftest.h"

#include <QAudioDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QSpinBox>
#include <QTextStream>

#include <cctype>
#include <functional>

namespace {

// A command's arguments, numbered from 1; missing ones read as empty.
struct Arguments
{
    // Word 0 is the command's name, which is why its arguments start at 1.
    QStringList words;
    QString text(int i) const { return words.value(i); }
    // Missing or non-numeric text gives 0, so a command cannot tell a left-out number from a real
    // 0.
    int number(int i) const { return words.value(i).toInt(); }
    // Drops everything that is not a hex digit before decoding, so bytes may be written with
    // separators: "12:3a-ff" gives the three bytes 12, 3a and ff.
    QByteArray hex(int i) const
    {
        QByteArray digits;
        for (const char c : words.value(i).toLatin1())
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.append(c);
        return QByteArray::fromHex(digits);
    }
};

// Unlike selectData on the switchers page, an unknown value is not turned into the first entry:
// index -1 leaves the combo empty, and its data then reads as 0.
void choose(QComboBox *box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

} // namespace

// Splits the command at spaces and runs the entry named by the first word. An argument therefore
// cannot contain a space, not even a file path. An empty or unknown command does nothing. Most
// entries fill the page's widgets and apply them, so they take the same path as a user's edit.
void ControlWindow::testCommand(const QString &command)
{
    using Verb = std::function<void(const Arguments &)>;
    const QHash<QString, Verb> verbs{
        {QStringLiteral("ltcselftest"),
         [](const Arguments &a) {
             const QStringList lines = ltcSelfTest();
             QFile file(a.text(1));
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 file.write(lines.join(QLatin1Char('\n')).toUtf8());
         }},
        {QStringLiteral("learn"), [this](const Arguments &a) { startLearning(a.text(1)); }},
        {QStringLiteral("midi"),
         [this](const Arguments &a) { m_midiIn.controlId(a.number(1), a.number(2), a.number(3)); }},
        {QStringLiteral("camera"),
         [this](const Arguments &a) {
             // Emptying the combo changes its current index, which sends signals. The flag is up
             // just for that time and is down again before the new camera is added and saved.
             m_ptzLoading = true;
             m_ptzCameras.clear();
             m_w.ptzCamera->clear();
             m_ptzLoading = false;
             m_ptzCameras.append({QStringLiteral("Test"), a.text(1), a.number(2), a.number(3)});
             m_w.ptzCamera->addItem(QStringLiteral("Test"));
             savePtz();
         }},
        {QStringLiteral("ptz"),
         [this](const Arguments &) {
             m_ptz.drive(1, 1, 50);
             m_ptz.drive(0, 0, 50);
             m_ptz.zoom(1, 100);
             m_ptz.zoom(0, 0);
             m_ptz.storePosition(3);
             m_ptz.recallPosition(3);
         }},
        {QStringLiteral("remote"),
         [this](const Arguments &a) {
             m_w.remotePort->setValue(a.number(1));
             m_w.remotePin->setText(a.text(2));
             const QSignalBlocker blocker(m_w.remoteOn);
             m_w.remoteOn->setChecked(true);
             applyRemoteSettings();
         }},
        {QStringLiteral("tally"), [this](const Arguments &a) { applyTally(true, a.text(1), a.number(2)); }},
        {QStringLiteral("atem"),
         [this](const Arguments &a) {
             m_w.atemHost->setText(a.text(1));
             choose(m_w.atemMode, a.number(2));
             // With the box blocked, applyPanels runs once, after all the fields are set. The
             // explicit call also covers a box that was already checked, where toggled would not
             // be sent at all.
             const QSignalBlocker blocker(m_w.atemOn);
             m_w.atemOn->setChecked(true);
             applyPanels();
         }},
        {QStringLiteral("atempkt"), [this](const Arguments &a) { m_atem.handlePacket(a.hex(1)); }},
        {QStringLiteral("panelon"),
         [this](const Arguments &a) {
             const int kind = a.number(1);
             // The number goes straight into the widget arrays, so it is checked first. A missing
             // kind reads as 0 and means the first one, TSL.
             if (kind < 0 || kind >= PanelServer::kKindCount)
                 return;
             // The spin box keeps the value within 1 to 65535, so a left-out port, read as 0,
             // becomes 1 and not the kind's default.
             m_w.panelPort[size_t(kind)]->setValue(a.number(2));
             const QSignalBlocker blocker(m_w.panelOn[size_t(kind)]);
             m_w.panelOn[size_t(kind)]->setChecked(true);
             applyPanels();
         }},
        {QStringLiteral("tslfollow"),
         [this](const Arguments &) {
             const QSignalBlocker blocker(m_w.tslFollow);
             m_w.tslFollow->setChecked(true);
             applyPanels();
         }},
        {QStringLiteral("panel"),
         [this](const Arguments &a) {
             // Hands the bytes straight to the server's parser entry, with no connection needed; a
             // kind out of range is ignored.
             const int kind = a.number(1);
             if (kind >= 0 && kind < PanelServer::kKindCount)
                 m_panels.feed(kind, a.hex(2));
         }},
        {QStringLiteral("hid"), [this](const Arguments &a) { m_hid.compareReports(a.text(1), a.hex(2), a.hex(3)); }},
        {QStringLiteral("report"), [this](const Arguments &a) { writeReport(a.text(1)); }},
        {QStringLiteral("switcher"),
         [this](const Arguments &a) {
             choose(m_w.switcherModel, a.number(1));
             m_w.switcherHost->setText(a.text(2));
             m_w.switcherPort->setValue(a.number(3));
             choose(m_w.switcherMode, a.number(4));
             m_w.switcherPassword->setText(a.text(5));
             // Choosing the model in code does not send activated, so the page's own handler does
             // not run. The password field is therefore switched here, and the port is the one
             // given in the command, not the model's default.
             m_w.switcherPassword->setEnabled(m_w.switcherModel->currentData().toInt() == 0);
             const QSignalBlocker blocker(m_w.switcherOn);
             m_w.switcherOn->setChecked(true);
             applyPanels();
         }},
        {QStringLiteral("lights"),
         [this](const Arguments &a) {
             choose(m_w.lights, a.number(1));
             // Emptied first, so the lights a later report lists were set from this command on.
             m_padLights.clear();
             midiNoteForScene(true);
         }},
        {QStringLiteral("hidon"), [this](const Arguments &) { m_w.hidOn->setChecked(true); }},
        {QStringLiteral("input"),
         [this](const Arguments &a) {
             const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
             // Takes the first audio input the system lists. On a computer without one the command
             // does nothing.
             if (!devices.isEmpty())
                 addAudioInput(QString::fromUtf8(devices.first().id()), a.text(1) == QLatin1String("split"));
         }},
    };
    Arguments arguments{command.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
    // The signal commands get the first look. If they take the words, the table is not searched,
    // so a name known to both would never reach the entry above.
    if (signalsTestCommand(arguments.words))
        return;
    const auto verb = verbs.constFind(arguments.text(0));
    if (verb != verbs.cend())
        (*verb)(arguments);
}

// Writes the current state as plain text lines, each starting with a word that tells what it is
// about. An existing file is replaced, and one that cannot be opened is passed over silently.
void ControlWindow::writeReport(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "program " << m_programIndex << " preview " << m_previewIndex << '\n';
    // The switchers count from 1 and the line above from 0, so with both in step "program 2"
    // stands next to "program=3".
    out << "atem connected=" << (m_atem.connected() ? 1 : 0) << " product=" << m_atem.productName()
        << " program=" << m_atem.program() << " preview=" << m_atem.preview() << '\n';
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        out << "map " << it.key() << " = " << it.value() << '\n';
    // The last field is the text from the latest listen call; it is empty when there was no
    // problem.
    for (int i = 0; i < PanelServer::kKindCount; ++i)
        out << "panel " << i << " listening=" << (m_panels.isListening(i) ? 1 : 0) << ' '
            << m_panels.clients(i).join(QLatin1Char(',')) << ' ' << m_panelStatus[size_t(i)] << '\n';
    out << "hid " << m_hid.labels().join(QStringLiteral(" | ")) << '\n';
    out << "switcher connected=" << (m_switcher.connected() ? 1 : 0) << " program=" << m_switcher.program()
        << " preview=" << m_switcher.preview() << " error=" << m_switcher.status() << '\n';
    for (auto it = m_padLights.cbegin(); it != m_padLights.cend(); ++it)
        out << "light " << it.key() << " = " << it.value() << '\n';
    // Reads the list on the switchers page, so that page must have been built before a report is
    // asked for.
    for (int row = 0; row < m_w.activity->count(); ++row)
        out << "log " << m_w.activity->item(row)->text() << '\n';
    writeHardwareReport(out);
}
