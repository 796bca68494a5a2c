/*
 * Keeps the Spout sender's interface on a system where it cannot run, and does the byte work on
 * Spout names and the sender list. The constructor sets an error that nothing here clears, so send
 * returns false at its first test. The list functions are static and work on the caller's bytes
 * alone, without a sender.
 */
#include "studio/engine/spoutsender.h"

#include <algorithm>

SpoutSender::SpoutSender(const QString &name)
    : m_name(name)
    , m_nameBytes(spoutNameBytes(name))
{
    // The device is the first step that needs the system: without Direct3D 11
    // the sender stays broken, as on a computer without a hardware device.
    m_error = QStringLiteral("Direct3D 11");
}

SpoutSender::~SpoutSender() = default;

bool SpoutSender::isAvailable()
{
    return false;
}

bool SpoutSender::send(const QImage &picture)
{
    if (!m_error.isEmpty() || picture.isNull())
        return false;
    // Unreachable on this system; kept so the steps read as on one that has Spout.
    if (!makeTexture(picture.width(), picture.height())) {
        m_error = QStringLiteral("shared texture");
        return false;
    }
    return false;
}

bool SpoutSender::makeTexture(int, int)
{
    return false;
}

QByteArray SpoutSender::spoutNameBytes(const QString &name)
{
    return name.toLocal8Bit().left(kNameSlotBytes - 1);
}

QList<QByteArray> SpoutSender::senderListNames(const QByteArray &list, int capacity)
{
    QList<QByteArray> names;
    // A list of 1000 bytes holds 3 whole slots, so a capacity of 64 comes down to 3.
    capacity = std::min<int>(capacity, int(list.size() / kNameSlotBytes));
    for (int i = 0; i < capacity; ++i) {
        const char *slot = list.constData() + qsizetype(i) * kNameSlotBytes;
        const int length = int(std::find(slot, slot + kNameSlotBytes, '\0') - slot);
        if (length == 0)
            break;
        names.append(QByteArray(slot, length));
    }
    return names;
}

// Adding B to A, B, C gives A, C, B: the old entry is left out first, so B is not listed twice.
// The name has to come from spoutNameBytes, since a longer one would not match its own cut entry.
void SpoutSender::updateSenderList(QByteArray &list, int capacity, const QByteArray &name, bool add)
{
    capacity = std::min<int>(capacity, int(list.size() / kNameSlotBytes));
    if (capacity <= 0)
        return;
    QList<QByteArray> kept;
    for (const QByteArray &listed : senderListNames(list, capacity)) {
        if (listed != name)
            kept.append(listed);
    }
    if (add && kept.size() < capacity)
        kept.append(name);
    std::fill(list.begin(), list.begin() + qsizetype(capacity) * kNameSlotBytes, '\0');
    for (int i = 0; i < kept.size(); ++i) {
        const QByteArray entry = kept.at(i).left(kNameSlotBytes - 1);
        std::copy(entry.begin(), entry.end(), list.begin() + qsizetype(i) * kNameSlotBytes);
    }
}
