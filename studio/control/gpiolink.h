#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <optional>

class QSerialPort;
class QUdpSocket;

// Contact closures in and out. GPI 1 to 4 come from a serial port's modem
// lines (CTS, DSR, RI, DCD) and any GPI from text datagrams on a UDP port
// ("GPI 3 ON", "gpi:3=off", "GPI 3" for a 100 ms pulse); GPO 1 and 2 drive
// DTR and RTS, and every GPO change is sent as "GPO n ON|OFF\r\n" to a set
// address. The link only reports and sets states; its owner decides what
// they mean. Numbers outside 1 to 8 are ignored everywhere.
class GpioLink : public QObject
{
    Q_OBJECT
public:
    // The modem input lines in GPI order.
    struct ModemLines
    {
        bool cts = false;
        bool dsr = false;
        bool ri = false;
        bool dcd = false;
    };

    explicit GpioLink(QObject *parent = nullptr);
    ~GpioLink() override;

    // Closes the open port (its inputs that were on are reported off) and
    // opens the named one; an empty name only closes.
    bool openSerial(const QString &portName, QString *error = nullptr);
    QString serialName() const { return m_serialName; }
    // Listens for network GPI on every IPv4 address; 0 or less turns it off.
    bool openUdp(int port, QString *error = nullptr);
    bool udpListening() const { return m_udpSocket != nullptr; }
    // Where GPO datagrams go: a literal IP address and a port above 0.
    void setGpoTarget(const QString &host, int port);

    void setOutput(int n, bool on);
    // Sets GPI n as if a line had changed.
    void setInput(int n, bool on);
    // The modem lines as one poll read them, or none when the read failed
    // (the port went away), which closes the port.
    void takeModemLines(const std::optional<ModemLines> &lines);

    const std::array<bool, 8> &inputs() const { return m_inputs; }
    const std::array<bool, 8> &outputs() const { return m_outputs; }

signals:
    void inputChanged(int n, bool on);
    void outputChanged(int n, bool on);

private:
    void closeSerial();
    void pollSerial();
    void readUdp();
    void takeLine(const QString &line);
    void writeModemOutputs();

    QSerialPort *m_serial = nullptr;
    QString m_serialName;
    QTimer m_pollTimer;
    QUdpSocket *m_udpSocket = nullptr;
    QString m_gpoHost;
    int m_gpoPort = 0;
    std::array<bool, 8> m_inputs{};
    std::array<bool, 8> m_outputs{};
};

// The serial ports of the computer (ttyS, ttyUSB, ttyACM), in the order of
// their names' trailing numbers.
QStringList listSerialPorts();
// Names sorted by their trailing number (none counts as 0), equal numbers in
// the given order, duplicates removed.
QStringList sortSerialPortNames(const QStringList &names);
