#include "platform/midisequencer.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMidi, "jorv.platform.midi")

namespace platform {

namespace {

const char kSocketName[] = "Socket MIDI";

// Data bytes that follow a channel status, by its high nibble 0x8-0xE.
int dataBytesFor(int status)
{
    const int kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// A connected stream to the peer named by $JORV_MIDI_SOCKET, or -1.
int connectSocketStandIn()
{
    const QByteArray path = qgetenv("JORV_MIDI_SOCKET");
    if (path.isEmpty())
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ALSA writes its own failures to stderr; without sound devices that is
// every open, so they go to the debug log instead.
void alsaMessage(const char *file, int line, const char *function, int err, const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(lcMidi) << file << line << function << err << text;
}

// Opens the sequencer with one port of our own; null where there is none
// (no sound device nodes).
snd_seq_t *openSequencer(int mode, unsigned caps, int *ownPort)
{
    static const bool quiet = [] {
        snd_lib_error_set_handler(alsaMessage);
        return true;
    }();
    Q_UNUSED(quiet);
    snd_seq_t *seq = nullptr;
    if (snd_seq_open(&seq, "default", mode, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    snd_seq_set_client_name(seq, "Jorv Studio");
    *ownPort = snd_seq_create_simple_port(seq, "Jorv Studio", caps,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (*ownPort < 0) {
        snd_seq_close(seq);
        return nullptr;
    }
    return seq;
}

// Calls visit(client, port, info) for every port of every other client.
template<typename Visit>
void forEachForeignPort(snd_seq_t *seq, Visit visit)
{
    snd_seq_client_info_t *client;
    snd_seq_port_info_t *port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int own = snd_seq_client_id(seq);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == own)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0)
            visit(id, snd_seq_port_info_get_port(port), port);
    }
}

bool hasCaps(const snd_seq_port_info_t *info, unsigned caps)
{
    return (snd_seq_port_info_get_capability(info) & caps) == caps;
}

} // namespace

bool MidiByteParser::feed(std::uint8_t byte, int *status, int *data1, int *data2)
{
    if (byte >= 0xF8) // real time: between any two bytes, running status untouched
        return false;
    if (byte >= 0x80) {
        m_sysex = byte == 0xF0;
        // System common and exclusive end running status; their data is skipped.
        m_status = byte < 0xF0 ? byte : 0;
        m_need = m_status ? dataBytesFor(m_status) : 0;
        m_have = 0;
        return false;
    }
    if (m_sysex || !m_status)
        return false;
    m_data[m_have++] = byte;
    if (m_have < m_need)
        return false;
    m_have = 0; // running status: the next data bytes repeat the kind
    *status = m_status;
    *data1 = m_data[0];
    *data2 = m_need == 2 ? m_data[1] : 0;
    return true;
}

struct MidiInputPorts::Private
{
    snd_seq_t *seq = nullptr;
    int socket = -1;
    int wake = -1;
    std::thread reader;

    void run(const Handler &handler);
    void readSequencer(const Handler &handler);
};

MidiInputPorts::MidiInputPorts()
    : d(std::make_unique<Private>())
{
}

MidiInputPorts::~MidiInputPorts()
{
    close();
}

QStringList MidiInputPorts::open(Handler handler)
{
    close();
    QStringList names;
    int ownPort = -1;
    d->seq = openSequencer(SND_SEQ_OPEN_INPUT, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, &ownPort);
    if (d->seq) {
        forEachForeignPort(d->seq, [&](int client, int port, const snd_seq_port_info_t *info) {
            if (hasCaps(info, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
                && snd_seq_connect_from(d->seq, ownPort, client, port) >= 0)
                names.append(QString::fromUtf8(snd_seq_port_info_get_name(info)));
        });
    }
    d->socket = connectSocketStandIn();
    if (d->socket >= 0)
        names.append(QString::fromLatin1(kSocketName));
    if (names.isEmpty()) {
        close();
        return names;
    }
    d->wake = eventfd(0, EFD_CLOEXEC);
    d->reader = std::thread([this, handler = std::move(handler)] { d->run(handler); });
    return names;
}

void MidiInputPorts::close()
{
    if (d->reader.joinable()) {
        const std::uint64_t one = 1;
        if (::write(d->wake, &one, sizeof one) < 0)
            qCWarning(lcMidi) << "could not wake the MIDI reader";
        d->reader.join();
    }
    if (d->wake >= 0)
        ::close(d->wake);
    if (d->socket >= 0)
        ::close(d->socket);
    if (d->seq)
        snd_seq_close(d->seq);
    d->wake = d->socket = -1;
    d->seq = nullptr;
}

void MidiInputPorts::Private::run(const Handler &handler)
{
    std::vector<pollfd> fds(1);
    fds[0] = {wake, POLLIN, 0};
    const size_t socketIndex = fds.size();
    if (socket >= 0)
        fds.push_back({socket, POLLIN, 0});
    const size_t seqIndex = fds.size();
    if (seq) {
        fds.resize(seqIndex + size_t(snd_seq_poll_descriptors_count(seq, POLLIN)));
        snd_seq_poll_descriptors(seq, fds.data() + seqIndex, unsigned(fds.size() - seqIndex), POLLIN);
    }
    MidiByteParser parser;
    char buffer[512];
    for (;;) {
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (socket >= 0 && fds[socketIndex].revents) {
            const ssize_t n = ::read(socket, buffer, sizeof buffer);
            if (n <= 0) { // the peer left: the input stays listed but silent
                fds[socketIndex].fd = -1;
            }
            for (ssize_t i = 0; i < n; ++i) {
                int status, data1, data2;
                if (parser.feed(std::uint8_t(buffer[i]), &status, &data1, &data2))
                    handler(status, data1, data2);
            }
        }
        for (size_t i = seqIndex; i < fds.size(); ++i) {
            if (fds[i].revents) {
                readSequencer(handler);
                break;
            }
        }
    }
}

void MidiInputPorts::Private::readSequencer(const Handler &handler)
{
    snd_seq_event_t *ev = nullptr;
    while (snd_seq_event_input(seq, &ev) >= 0 && ev) {
        const snd_seq_ev_note_t &note = ev->data.note;
        const snd_seq_ev_ctrl_t &ctrl = ev->data.control;
        const int channel = ev->type == SND_SEQ_EVENT_NOTEON || ev->type == SND_SEQ_EVENT_NOTEOFF
                                    || ev->type == SND_SEQ_EVENT_KEYPRESS
                                ? note.channel & 0x0F
                                : ctrl.channel & 0x0F;
        switch (ev->type) {
        case SND_SEQ_EVENT_NOTEON:
            handler(0x90 | channel, note.note & 0x7F, note.velocity & 0x7F);
            break;
        case SND_SEQ_EVENT_NOTEOFF:
            handler(0x80 | channel, note.note & 0x7F, note.velocity & 0x7F);
            break;
        case SND_SEQ_EVENT_KEYPRESS:
            handler(0xA0 | channel, note.note & 0x7F, note.velocity & 0x7F);
            break;
        case SND_SEQ_EVENT_CONTROLLER:
            handler(0xB0 | channel, int(ctrl.param) & 0x7F, ctrl.value & 0x7F);
            break;
        case SND_SEQ_EVENT_PGMCHANGE:
            handler(0xC0 | channel, ctrl.value & 0x7F, 0);
            break;
        case SND_SEQ_EVENT_CHANPRESS:
            handler(0xD0 | channel, ctrl.value & 0x7F, 0);
            break;
        case SND_SEQ_EVENT_PITCHBEND: {
            const int bend = ctrl.value + 8192;
            handler(0xE0 | channel, bend & 0x7F, (bend >> 7) & 0x7F);
            break;
        }
        default:
            break; // system and sequencer events carry no short message
        }
    }
}

struct MidiOutputPorts::Private
{
    snd_seq_t *seq = nullptr;
    snd_midi_event_t *encoder = nullptr;
    int ownPort = -1;
    QList<snd_seq_addr_t> destinations;
    int socket = -1;
};

MidiOutputPorts::MidiOutputPorts()
    : d(std::make_unique<Private>())
{
}

MidiOutputPorts::~MidiOutputPorts()
{
    close();
}

QStringList MidiOutputPorts::open()
{
    close();
    QStringList names;
    d->seq = openSequencer(SND_SEQ_OPEN_OUTPUT, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, &d->ownPort);
    if (d->seq && snd_midi_event_new(16, &d->encoder) >= 0) {
        snd_midi_event_no_status(d->encoder, 1);
        // Synthesizers would sound the pad-light notes through the speakers.
        const unsigned synth = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER
                               | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE | SND_SEQ_PORT_TYPE_SAMPLE;
        forEachForeignPort(d->seq, [&](int client, int port, const snd_seq_port_info_t *info) {
            if (!hasCaps(info, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
                || (snd_seq_port_info_get_type(info) & synth))
                return;
            d->destinations.append({std::uint8_t(client), std::uint8_t(port)});
            names.append(QString::fromUtf8(snd_seq_port_info_get_name(info)));
        });
    }
    d->socket = connectSocketStandIn();
    if (d->socket >= 0)
        names.append(QString::fromLatin1(kSocketName));
    return names;
}

void MidiOutputPorts::close()
{
    if (d->encoder)
        snd_midi_event_free(d->encoder);
    if (d->seq)
        snd_seq_close(d->seq);
    if (d->socket >= 0)
        ::close(d->socket);
    d->encoder = nullptr;
    d->seq = nullptr;
    d->socket = -1;
    d->destinations.clear();
}

void MidiOutputPorts::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const unsigned char bytes[3] = {status, data1, data2};
    const long size = status >= 0xF0 ? 1 : status >= 0x80 ? 1 + dataBytesFor(status) : 3;
    if (d->socket >= 0 && ::send(d->socket, bytes, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
        qCDebug(lcMidi) << "socket MIDI output:" << strerror(errno);
    if (!d->encoder || d->destinations.isEmpty())
        return;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_midi_event_reset_encode(d->encoder);
    if (snd_midi_event_encode(d->encoder, bytes, size, &ev) < size || ev.type == SND_SEQ_EVENT_NONE)
        return;
    snd_seq_ev_set_source(&ev, d->ownPort);
    snd_seq_ev_set_direct(&ev);
    for (const snd_seq_addr_t &to : std::as_const(d->destinations)) {
        snd_seq_ev_set_dest(&ev, to.client, to.port);
        snd_seq_event_output_direct(d->seq, &ev);
    }
}

} // namespace platform
