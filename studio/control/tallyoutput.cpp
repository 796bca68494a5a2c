#include "studio/control/tallyoutput.h"

#include <algorithm>

namespace {

constexpr int kRepeatMs = 1000;
constexpr int kMaxAddresses = 126; // 0x81..0xFE
constexpr int kDisplayBytes = 16;
constexpr char kFullBrightness = 0x30;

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
    if (!m_active)
        return;
    const int count = std::min<int>(int(m_sceneNames.size()), kMaxAddresses);
    for (int i = 0; i < count; ++i)
        m_socket.write(message(i, m_sceneNames[i], i == m_programIndex, i == m_previewIndex));
}

QByteArray TallyOutput::message(int index, const QString &name, bool program, bool preview)
{
    QByteArray bytes;
    bytes.reserve(2 + kDisplayBytes);
    bytes.append(char(0x80 + index + 1));
    bytes.append(char(kFullBrightness | (program ? 0x01 : 0) | (preview ? 0x02 : 0)));
    // toLatin1 turns characters outside Latin-1 into question marks.
    QByteArray text = name.left(kDisplayBytes).toLatin1();
    text.append(kDisplayBytes - text.size(), ' ');
    return bytes + text;
}
