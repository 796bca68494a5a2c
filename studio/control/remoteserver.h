#pragma once

// The web remote's HTTP/1.1 server: phones, tablets and computers of the
// local network open its pages and work the studio through a small JSON
// interface behind a PIN. It reaches the studio only through the five
// callables, which run on the GUI thread; the listener and the connections
// run on a thread of the server's own, so answers from what the studio last
// published never wait for the GUI.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QHostAddress;
class QThread;
class QTimer;
class StudioClock;
class RemoteWorker;
struct RemoteShared;

// One parsed request.
struct RemoteRequest
{
    QByteArray method;                     // as sent, compared case-sensitively
    QByteArray target;                     // path with optional query
    QHash<QByteArray, QByteArray> headers; // names trimmed and lower-cased, values trimmed
    QByteArray body;
};

// One operator's browser, kept under "peer address/name".
struct RemoteStation
{
    QString id;
    QString name; // the peer address when the station gave no name
    QString role;
    QString address;
    qint64 lastSeen = 0; // steady milliseconds of its last request that passed the PIN
    QString lastAction;
    bool locked = false;
    QString message;
    int messageId = 0;
};

// A PIN the director made for one station: whoever shows it works as that
// role, whatever the phone says of itself.
struct RemoteStationPin
{
    QString name;
    QString role;
    QString pin;
};

// Peers the remote admits: private, carrier-grade NAT and link-local IPv4
// (mapped forms included), IPv6 loopback, link-local and unique-local.
bool isLocalNetworkAddress(const QHostAddress &address);
// Who a wrong PIN counts against: the IPv4 address itself, or the /64 of an
// IPv6 address ("prefix::/64"), whose addresses one machine may take in turn.
QString remoteGuesserOf(const QString &peer);
// Whether a station of a role may run an action with its body.
bool remoteRoleAllows(const QString &role, const QString &action, const QJsonObject &body);

class RemoteServer : public QObject
{
    Q_OBJECT
public:
    explicit RemoteServer(QObject *parent = nullptr);
    ~RemoteServer() override;

    // Each may be unset; each is called on the GUI thread only.
    std::function<QJsonObject()> stateProvider;
    std::function<QString(const QString &action, const QJsonObject &body)> actionHandler;
    std::function<QByteArray(const QString &name)> pictureProvider;
    std::function<QString()> languageProvider;
    std::function<QJsonObject(const QString &station)> newsroomProvider;

    // Lockouts, devices, stations and stalled requests are timed on this
    // clock; the machine's steady clock until the owner hands over its context's.
    void setClock(std::shared_ptr<const StudioClock> clock);

    // (Re)starts listening on every IPv4 address at the port; false with a
    // sentence in why when the port cannot be had, leaving the server stopped.
    bool listen(int port, QString *why = nullptr);
    // Stops listening and drops every connection; stations, failure counts
    // and lockouts stay.
    void stop();
    bool isListening() const;
    // "http://address:port" for each local-network IPv4 address of an
    // interface that is up, not loopback and not link-local; each once.
    QStringList addresses() const;

    int deviceCount() const;
    // The port of the last successful listen.
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString pin() const;
    // Takes effect with the next request; an empty PIN admits nobody. A
    // changed PIN forgets which addresses had shown the old one.
    void setPin(const QString &pin);
    // The stations' own PINs; a role that is none of the role words is
    // dropped. The director's PIN is setPin's.
    void setStationPins(const QList<RemoteStationPin> &pins);
    QList<RemoteStationPin> stationPins() const;
    // Wrong PINs from all addresses together used up their budget of a
    // minute: addresses (IPv6: /64s) that guessed and have not shown a right
    // PIN are not heard for now; others are.
    bool guessingLocked() const;
    // How often that has happened since the server was made.
    int guessingSeen() const;

    // Copies of the stations, sorted by name without regard to case.
    QList<RemoteStation> stations() const;
    // An unknown id changes nothing.
    void setStationLocked(const QString &id, bool locked);
    // To the station with that id, or to every station for an empty id.
    void sendMessage(const QString &id, const QString &text);

    // Forgets old stations, devices, ended lockouts and closes connections
    // whose request stalled; the timer runs it every 2000 ms while listening.
    void sweep();

    // Steady milliseconds on the server's clock, as stations' times are kept.
    qint64 now() const;

    // The state document is built at most once per kStateTickMs and served
    // from those bytes; an action through the server, or this call, makes the
    // next state request build it afresh. While devices poll, the GUI thread
    // publishes the state, the pictures asked for and the language twice per
    // tick, so a state answer finds it fresh; one that finds it older waits at
    // most kStateTickMs for the GUI, then takes the last published. Pictures
    // are served as last published; only a name's first request waits.
    static constexpr qint64 kStateTickMs = 50;
    void invalidateState();

signals:
    // The number of devices that passed the PIN recently.
    void devicesChanged(int count);
    void stationsChanged();
    void stationSaid(const QString &name, const QString &role, const QString &text);
    // The wrong PINs of all addresses used up their budget of a minute.
    void pinGuessingSeen();

private:
    friend class RemoteWorker;

    // On the GUI thread: what the providers give, for the answers to read.
    void publish();
    void publishTick();
    void runAction(quint64 generation, quint64 connection, const QString &action, const QJsonObject &body,
                   bool keepAlive);
    void runNewsroom(quint64 generation, quint64 connection, const QString &station, bool keepAlive);
    void runPicture(quint64 generation, quint64 connection, const QString &name, bool keepAlive);
    void answer(quint64 generation, quint64 connection, int status, const QByteArray &contentType,
                const QByteArray &body, bool keepAlive);

    std::shared_ptr<RemoteShared> m_shared;
    QThread *m_thread = nullptr;
    RemoteWorker *m_worker = nullptr;
    quint64 m_generation = 0; // one per listen, so late answers never reach a later one
    QTimer *m_sweepTimer = nullptr;
    QTimer *m_publishTimer = nullptr;
    int m_port = 0;
};
