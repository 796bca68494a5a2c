#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>

// STUN messages as ICE uses them: binding requests, their answers, and the
// two integrity checks (HMAC-SHA1 over the message, CRC-32 fingerprint).
namespace rtc::stun {

constexpr uint16_t kBindingRequest = 0x0001;
constexpr uint16_t kBindingSuccess = 0x0101;
constexpr uint16_t kBindingError = 0x0111;
constexpr uint16_t kBindingIndication = 0x0011;
constexpr uint32_t kMagicCookie = 0x2112A442;

constexpr uint16_t kMappedAddress = 0x0001;
constexpr uint16_t kUsername = 0x0006;
constexpr uint16_t kMessageIntegrity = 0x0008;
constexpr uint16_t kErrorCode = 0x0009;
constexpr uint16_t kXorMappedAddress = 0x0020;
constexpr uint16_t kPriority = 0x0024;
constexpr uint16_t kUseCandidate = 0x0025;
constexpr uint16_t kSoftware = 0x8022;
constexpr uint16_t kFingerprint = 0x8028;
constexpr uint16_t kIceControlled = 0x8029;
constexpr uint16_t kIceControlling = 0x802A;

using TransactionId = std::array<uint8_t, 12>;

struct Message
{
    uint16_t type = 0;
    TransactionId transaction{};
    std::string username;
    bool hasUsername = false;
    bool useCandidate = false;
    bool hasIntegrity = false;
    bool hasFingerprint = false;
    bool fingerprintOk = false;
    uint32_t priority = 0;
    bool iceControlling = false;
    bool iceControlled = false;
    uint64_t tieBreaker = 0;
    int errorCode = 0;
    std::string software;
    sockaddr_storage mapped{}; // from XOR-MAPPED-ADDRESS (or MAPPED-ADDRESS)
    bool hasMapped = false;
    size_t integrityOffset = 0; // where MESSAGE-INTEGRITY's header starts
};

// First byte 0-3 and the magic cookie: a STUN message (RFC 7983 demultiplexing).
bool looksLikeStun(const uint8_t *data, size_t size);
// Parses the header and the attributes this side uses. The fingerprint, when
// present, is checked here (fingerprintOk); integrity needs the key.
bool parse(const uint8_t *data, size_t size, Message *out);
// HMAC-SHA1 of the message up to MESSAGE-INTEGRITY, with the length field
// counting up to and including it, compared with the attribute.
bool checkIntegrity(const uint8_t *data, size_t size, const Message &message, const std::string &key);

uint32_t crc32(const uint8_t *data, size_t size);

// Writes messages attribute by attribute; integrity and fingerprint go last.
class Writer
{
public:
    Writer(uint16_t type, const TransactionId &transaction);
    void addString(uint16_t attribute, const std::string &value);
    void addUint32(uint16_t attribute, uint32_t value);
    void addUint64(uint16_t attribute, uint64_t value);
    void addFlag(uint16_t attribute);
    void addXorAddress(const sockaddr_storage &address);
    void addErrorCode(int code, const std::string &reason);
    void addIntegrity(const std::string &key);
    void addFingerprint();
    const std::vector<uint8_t> &bytes() const { return m_bytes; }

private:
    void header(uint16_t attribute, size_t length);
    void pad();
    void setLength(size_t length);
    std::vector<uint8_t> m_bytes;
};

TransactionId randomTransaction();

// The answer to a checked binding request: XOR-MAPPED-ADDRESS of the sender,
// integrity by our password, fingerprint.
std::vector<uint8_t> bindingSuccess(const Message &request, const sockaddr_storage &from, const std::string &key);
std::vector<uint8_t> bindingError(const Message &request, int code, const std::string &reason, const std::string &key);

} // namespace rtc::stun
