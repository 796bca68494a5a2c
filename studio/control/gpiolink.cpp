#include "studio/control/gpiolink.h"

#include "studio/control/networkaddress.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QUdpSocket>

#include <algorithm>

namespace {
constexpr int kPollMs = 10;
constexpr int kPulseMs = 100;
constexpr int kCount = 8;
constexpr int kSerialInputs = 4;

bool inRange(int n)
{
    return n >= 1 && n <= kCount;
}

const QRegularExpression &gpiPattern()
{
    static const QRegularExpression
        re(QStringLiteral(R"(^\s*gpi\s*[:\s]?\s*(\d+)\s*[=:\s]?\s*(on|off|1|0|high|low|close|open|pulse)?\s*$)"),
           QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

GpioLink::GpioLink(QObject *parent)
    : QObject(parent)
{
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &GpioLink::pollSerial);
}

GpioLink::~GpioLink()
{
    closeSerial();
}

void GpioLink::closeSerial()
{
    m_pollTimer.stop();
    if (m_serial) {
        m_serial->close();
        delete m_serial;
        m_serial = nullptr;
    }
    m_serialName.clear();
    for (int n = 1; n <= kSerialInputs; ++n) {
        if (m_inputs[n - 1]) {
            m_inputs[n - 1] = false;
            emit inputChanged(n, false);
        }
    }
}

bool GpioLink::openSerial(const QString &portName, QString *error)
{
    closeSerial();
    if (portName.isEmpty())
        return true;
    // Only the modem lines are used: speed and framing stay as they are.
    auto *port = new QSerialPort(portName);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        if (error)
            *error = QCoreApplication::translate("GpioLink",
                                                 "%1 could not be opened: it is missing or another program uses it.")
                         .arg(portName);
        return false;
    }
    m_serial = port;
    m_serialName = portName;
    writeModemOutputs();
    m_pollTimer.start();
    return true;
}

void GpioLink::writeModemOutputs()
{
    // A port without modem lines refuses these; its inputs fail at the next poll.
    m_serial->setDataTerminalReady(m_outputs[0]);
    m_serial->setRequestToSend(m_outputs[1]);
    m_serial->clearError();
}

void GpioLink::pollSerial()
{
    if (!m_serial) {
        takeModemLines(std::nullopt);
        return;
    }
    m_serial->clearError();
    const QSerialPort::PinoutSignals pins = m_serial->pinoutSignals();
    if (m_serial->error() != QSerialPort::NoError) {
        takeModemLines(std::nullopt);
        return;
    }
    takeModemLines(ModemLines{pins.testFlag(QSerialPort::ClearToSendSignal),
                              pins.testFlag(QSerialPort::DataSetReadySignal),
                              pins.testFlag(QSerialPort::RingIndicatorSignal),
                              pins.testFlag(QSerialPort::DataCarrierDetectSignal)});
}

void GpioLink::takeModemLines(const std::optional<ModemLines> &lines)
{
    if (!lines) {
        closeSerial();
        return;
    }
    const std::array<bool, kSerialInputs> states{lines->cts, lines->dsr, lines->ri, lines->dcd};
    for (int n = 1; n <= kSerialInputs; ++n)
        setInput(n, states[n - 1]);
}

bool GpioLink::openUdp(int port, QString *error)
{
    if (m_udpSocket) {
        m_udpSocket->close();
        m_udpSocket->deleteLater();
        m_udpSocket = nullptr;
    }
    if (port <= 0)
        return true;
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, quint16(port),
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        if (error)
            *error = socket->errorString();
        socket->deleteLater();
        return false;
    }
    m_udpSocket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &GpioLink::readUdp);
    return true;
}

void GpioLink::readUdp()
{
    while (m_udpSocket && m_udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram();
        if (!isPrivateNetworkAddress(datagram.senderAddress()))
            continue;
        for (const QByteArray &line : datagram.data().split('\n'))
            takeLine(QString::fromLatin1(line.trimmed()));
    }
}

void GpioLink::takeLine(const QString &line)
{
    const QRegularExpressionMatch m = gpiPattern().match(line);
    if (!m.hasMatch())
        return;
    bool fits = false;
    int n = m.captured(1).toInt(&fits);
    if (!fits)
        n = 0;
    const QString word = m.captured(2).toLower();
    if (word.isEmpty() || word == QLatin1String("pulse")) {
        setInput(n, true);
        QTimer::singleShot(kPulseMs, this, [this, n] { setInput(n, false); });
        return;
    }
    static const QStringList onWords{QStringLiteral("on"), QStringLiteral("1"), QStringLiteral("high"),
                                     QStringLiteral("close")};
    setInput(n, onWords.contains(word));
}

void GpioLink::setGpoTarget(const QString &host, int port)
{
    m_gpoHost = host.trimmed();
    m_gpoPort = port;
}

void GpioLink::setOutput(int n, bool on)
{
    if (!inRange(n) || m_outputs[n - 1] == on)
        return;
    m_outputs[n - 1] = on;
    if (m_serial && n <= 2)
        writeModemOutputs();
    if (!m_gpoHost.isEmpty() && m_gpoPort > 0) {
        // A literal address only: a host name is never looked up.
        const QHostAddress target(m_gpoHost);
        if (!target.isNull()) {
            QUdpSocket socket;
            socket.writeDatagram(
                QStringLiteral("GPO %1 %2\r\n").arg(n).arg(on ? QLatin1String("ON") : QLatin1String("OFF")).toLatin1(),
                target, quint16(m_gpoPort));
        }
    }
    emit outputChanged(n, on);
}

void GpioLink::setInput(int n, bool on)
{
    if (!inRange(n) || m_inputs[n - 1] == on)
        return;
    m_inputs[n - 1] = on;
    emit inputChanged(n, on);
}

QStringList sortSerialPortNames(const QStringList &names)
{
    static const QRegularExpression trailing(QStringLiteral("(\\d+)$"));
    auto number = [](const QString &name) {
        const QRegularExpressionMatch m = trailing.match(name);
        return m.hasMatch() ? m.captured(1).toLongLong() : 0;
    };
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return number(a) < number(b); });
    sorted.removeDuplicates();
    return sorted;
}

QStringList listSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        if (name.startsWith(QLatin1String("ttyS")) || name.startsWith(QLatin1String("ttyUSB"))
            || name.startsWith(QLatin1String("ttyACM")))
            names << name;
    }
    return sortSerialPortNames(names);
}
