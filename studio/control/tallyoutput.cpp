#include "studio/control/tallyoutput.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <sys/socket.h>

namespace {

constexpr int kRepeatMs = 1000;
constexpr int kMaxAddresses = 126; // 0x81..0xFE
constexpr int kDisplayBytes = 16;
constexpr int kMessageBytes = 2 + kDisplayBytes;
constexpr char kFullBrightness = 0x30;

// The message straight into place: a cut writes every display, so no allocation.
void writeMessage(char *at, int index, const QString &name, bool program, bool preview)
{
    at[0] = char(0x80 + index + 1);
    at[1] = char(kFullBrightness | (program ? 0x01 : 0) | (preview ? 0x02 : 0));
    const int length = std::min<int>(int(name.size()), kDisplayBytes);
    for (int i = 0; i < length; ++i) {
        const char16_t c = name[i].unicode();
        at[2 + i] = c < 0x100 ? char(c) : '?'; // outside Latin-1
    }
    memset(at + 2 + length, ' ', size_t(kDisplayBytes - length));
}

} // namespace

TallyOutput::TallyOutput(QObject *parent)
    : QObject(parent)
{
    m_repeat.setInterval(kRepeatMs);
    connect(&m_repeat, &QTimer::timeout, this, &TallyOutput::send);
}

void TallyOutput::configure(bool enabled, const QString &host, int port)
{
    m_socket.abort();
    m_active = enabled && !host.isEmpty();
    if (!m_active) {
        m_repeat.stop();
        return;
    }
    m_socket.connectToHost(host, quint16(port));
    m_repeat.start();
    send();
}

void TallyOutput::setScenes(const QStringList &names, int program, int preview)
{
    if (names == m_sceneNames && program == m_programIndex && preview == m_previewIndex)
        return;
    m_sceneNames = names;
    m_programIndex = program;
    m_previewIndex = preview;
    send();
}

void TallyOutput::send()
{
    // Until a host name is looked up the datagrams are lost; the repeat catches up.
    if (!m_active || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    const int count = std::min<int>(int(m_sceneNames.size()), kMaxAddresses);
    m_buffer.resize(count * kMessageBytes);
    std::array<mmsghdr, kMaxAddresses> headers{};
    std::array<iovec, kMaxAddresses> parts{};
    for (int i = 0; i < count; ++i) {
        char *at = m_buffer.data() + i * kMessageBytes;
        writeMessage(at, i, m_sceneNames[i], i == m_programIndex, i == m_previewIndex);
        parts[size_t(i)] = {at, kMessageBytes};
        headers[size_t(i)].msg_hdr.msg_iov = &parts[size_t(i)];
        headers[size_t(i)].msg_hdr.msg_iovlen = 1;
    }
    // One call for the whole studio: a cut resends every display. Errors are
    // ignored, as TSL over UDP has no acknowledgement.
    for (int sent = 0; sent < count;) {
        const int n = ::sendmmsg(int(m_socket.socketDescriptor()), headers.data() + sent, unsigned(count - sent),
                                 MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += n;
    }
}

QByteArray TallyOutput::message(int index, const QString &name, bool program, bool preview)
{
    QByteArray bytes(kMessageBytes, '\0');
    writeMessage(bytes.data(), index, name, program, preview);
    return bytes;
}
