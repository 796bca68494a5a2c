#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Offers pictures to other programs on this computer through the Spout
// convention (a shared Direct3D 11 texture, a named description block and the
// common "SpoutSenderNames" list). Spout needs Direct3D 11, which this system
// does not have: every sender is made broken with the error "Direct3D 11",
// sends nothing and is never listed. Callers send over NDI beside it anyway.
// One thread makes, uses and destroys a sender.
class SpoutSender
{
public:
    static constexpr int kNameSlotBytes = 256;
    static constexpr int kListBytes = 64 * kNameSlotBytes;
    static constexpr int kDescriptionBytes = 280;
    static constexpr int kAccessWaitMs = 67;
    static constexpr int kListWaitMs = 200;

    explicit SpoutSender(const QString &name);
    ~SpoutSender();
    SpoutSender(const SpoutSender &) = delete;
    SpoutSender &operator=(const SpoutSender &) = delete;

    // True when the picture is now in the shared texture.
    bool send(const QImage &picture);

    QString name() const { return m_name; }
    // The bytes every shared object and the list entry are named with.
    QByteArray nameBytes() const { return m_nameBytes; }
    // Empty while the sender works, else the step that failed: "Direct3D 11",
    // "name in use", "shared memory" or "shared texture".
    QString error() const { return m_error; }
    bool isListed() const { return m_listed; }

    // Whether senders can work on this system at all.
    static bool isAvailable();

    // The name in the local 8-bit code page, cut to its first 255 bytes.
    static QByteArray spoutNameBytes(const QString &name);
    // Rewrites a sender list of `capacity` 256-byte slots: every name other
    // than `name` is kept in order, `name` goes to the end when adding and
    // there is room, and the slots are written back packed and zero-ended.
    static void updateSenderList(QByteArray &list, int capacity, const QByteArray &name, bool add);
    // The names in a sender list, up to the first empty slot.
    static QList<QByteArray> senderListNames(const QByteArray &list, int capacity);

private:
    bool makeTexture(int width, int height);

    QString m_name;
    QByteArray m_nameBytes;
    QString m_error;
    bool m_listed = false;
};
