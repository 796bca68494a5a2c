#include "studio/guests/rtc/stun.h"

#include <mbedtls/md.h>

#include <cstring>
#include <random>

#include <netinet/in.h>

namespace rtc::stun {

namespace {

constexpr uint32_t kFingerprintXor = 0x5354554e;

uint16_t read16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t read32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

void put32(std::vector<uint8_t> &v, uint32_t x)
{
    put16(v, uint16_t(x >> 16));
    put16(v, uint16_t(x));
}

bool hmacSha1(const std::string &key, const uint8_t *data, size_t size, uint8_t out[20])
{
    const mbedtls_md_info_t *info = mbedtls_md_info_from_type(MBEDTLS_MD_SHA1);
    return mbedtls_md_hmac(info, reinterpret_cast<const unsigned char *>(key.data()), key.size(), data, size, out) == 0;
}

} // namespace

uint32_t crc32(const uint8_t *data, size_t size)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool looksLikeStun(const uint8_t *data, size_t size)
{
    return size >= 20 && data[0] < 4 && read32(data + 4) == kMagicCookie && (read16(data + 2) & 3) == 0;
}

bool parse(const uint8_t *data, size_t size, Message *out)
{
    *out = Message();
    if (!looksLikeStun(data, size))
        return false;
    const size_t length = read16(data + 2);
    if (20 + length != size)
        return false;
    out->type = read16(data);
    std::memcpy(out->transaction.data(), data + 8, 12);
    size_t pos = 20;
    bool afterIntegrity = false;
    while (pos + 4 <= size) {
        const uint16_t type = read16(data + pos);
        const size_t len = read16(data + pos + 2);
        const uint8_t *v = data + pos + 4;
        if (pos + 4 + len > size)
            return false;
        if (type == kFingerprint) {
            if (len != 4 || pos + 8 != size)
                return false;
            out->hasFingerprint = true;
            out->fingerprintOk = (crc32(data, pos) ^ kFingerprintXor) == read32(v);
            break;
        }
        // Only the fingerprint may follow the integrity attribute.
        if (!afterIntegrity) {
            switch (type) {
            case kUsername:
                out->username.assign(reinterpret_cast<const char *>(v), len);
                out->hasUsername = true;
                break;
            case kSoftware:
                out->software.assign(reinterpret_cast<const char *>(v), len);
                break;
            case kMessageIntegrity:
                if (len != 20)
                    return false;
                out->hasIntegrity = true;
                out->integrityOffset = pos;
                afterIntegrity = true;
                break;
            case kPriority:
                if (len == 4)
                    out->priority = read32(v);
                break;
            case kUseCandidate:
                out->useCandidate = true;
                break;
            case kIceControlling:
            case kIceControlled:
                if (len == 8) {
                    (type == kIceControlling ? out->iceControlling : out->iceControlled) = true;
                    out->tieBreaker = uint64_t(read32(v)) << 32 | read32(v + 4);
                }
                break;
            case kErrorCode:
                if (len >= 4)
                    out->errorCode = (v[2] & 7) * 100 + v[3];
                break;
            case kMappedAddress:
            case kXorMappedAddress: {
                if (len < 8 || (out->hasMapped && type == kMappedAddress))
                    break;
                const bool x = type == kXorMappedAddress;
                const uint16_t port = read16(v + 2) ^ (x ? uint16_t(kMagicCookie >> 16) : 0);
                sockaddr_storage a{};
                if (v[1] == 1 && len == 8) {
                    auto *in = reinterpret_cast<sockaddr_in *>(&a);
                    in->sin_family = AF_INET;
                    in->sin_port = htons(port);
                    const uint32_t ip = read32(v + 4) ^ (x ? kMagicCookie : 0);
                    in->sin_addr.s_addr = htonl(ip);
                } else if (v[1] == 2 && len == 20) {
                    auto *in6 = reinterpret_cast<sockaddr_in6 *>(&a);
                    in6->sin6_family = AF_INET6;
                    in6->sin6_port = htons(port);
                    uint8_t mask[16];
                    const uint32_t cookie = htonl(kMagicCookie);
                    std::memcpy(mask, &cookie, 4);
                    std::memcpy(mask + 4, data + 8, 12);
                    for (int i = 0; i < 16; ++i)
                        in6->sin6_addr.s6_addr[i] = v[4 + i] ^ (x ? mask[i] : 0);
                } else {
                    break;
                }
                out->mapped = a;
                out->hasMapped = true;
                break;
            }
            default:
                break;
            }
        }
        pos += 4 + ((len + 3) & ~size_t(3));
    }
    return true;
}

bool checkIntegrity(const uint8_t *data, size_t size, const Message &message, const std::string &key)
{
    if (!message.hasIntegrity || message.integrityOffset + 24 > size)
        return false;
    std::vector<uint8_t> copy(data, data + message.integrityOffset);
    const size_t length = message.integrityOffset + 24 - 20;
    copy[2] = uint8_t(length >> 8);
    copy[3] = uint8_t(length);
    uint8_t mac[20];
    if (!hmacSha1(key, copy.data(), copy.size(), mac))
        return false;
    uint8_t diff = 0;
    for (int i = 0; i < 20; ++i)
        diff |= mac[i] ^ data[message.integrityOffset + 4 + i];
    return diff == 0;
}

Writer::Writer(uint16_t type, const TransactionId &transaction)
{
    put16(m_bytes, type);
    put16(m_bytes, 0);
    put32(m_bytes, kMagicCookie);
    m_bytes.insert(m_bytes.end(), transaction.begin(), transaction.end());
}

void Writer::header(uint16_t attribute, size_t length)
{
    put16(m_bytes, attribute);
    put16(m_bytes, uint16_t(length));
}

void Writer::pad()
{
    while (m_bytes.size() % 4)
        m_bytes.push_back(0);
    setLength(m_bytes.size() - 20);
}

void Writer::setLength(size_t length)
{
    m_bytes[2] = uint8_t(length >> 8);
    m_bytes[3] = uint8_t(length);
}

void Writer::addString(uint16_t attribute, const std::string &value)
{
    header(attribute, value.size());
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    pad();
}

void Writer::addUint32(uint16_t attribute, uint32_t value)
{
    header(attribute, 4);
    put32(m_bytes, value);
    pad();
}

void Writer::addUint64(uint16_t attribute, uint64_t value)
{
    header(attribute, 8);
    put32(m_bytes, uint32_t(value >> 32));
    put32(m_bytes, uint32_t(value));
    pad();
}

void Writer::addFlag(uint16_t attribute)
{
    header(attribute, 0);
    pad();
}

void Writer::addXorAddress(const sockaddr_storage &address)
{
    const auto *maybe6 = reinterpret_cast<const sockaddr_in6 *>(&address);
    if (address.ss_family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&maybe6->sin6_addr)) {
        // An IPv4 guest on a dual-stack socket is told its IPv4 address.
        sockaddr_storage v4{};
        auto *in = reinterpret_cast<sockaddr_in *>(&v4);
        in->sin_family = AF_INET;
        in->sin_port = maybe6->sin6_port;
        std::memcpy(&in->sin_addr, maybe6->sin6_addr.s6_addr + 12, 4);
        addXorAddress(v4);
        return;
    }
    if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        header(kXorMappedAddress, 20);
        m_bytes.push_back(0);
        m_bytes.push_back(2);
        put16(m_bytes, ntohs(in6->sin6_port) ^ uint16_t(kMagicCookie >> 16));
        for (int i = 0; i < 16; ++i)
            m_bytes.push_back(in6->sin6_addr.s6_addr[i] ^ m_bytes[4 + i]);
    } else {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
        header(kXorMappedAddress, 8);
        m_bytes.push_back(0);
        m_bytes.push_back(1);
        put16(m_bytes, ntohs(in->sin_port) ^ uint16_t(kMagicCookie >> 16));
        put32(m_bytes, ntohl(in->sin_addr.s_addr) ^ kMagicCookie);
    }
    pad();
}

void Writer::addErrorCode(int code, const std::string &reason)
{
    header(kErrorCode, 4 + reason.size());
    put16(m_bytes, 0);
    m_bytes.push_back(uint8_t(code / 100));
    m_bytes.push_back(uint8_t(code % 100));
    m_bytes.insert(m_bytes.end(), reason.begin(), reason.end());
    pad();
}

void Writer::addIntegrity(const std::string &key)
{
    setLength(m_bytes.size() - 20 + 24);
    uint8_t mac[20] = {};
    hmacSha1(key, m_bytes.data(), m_bytes.size(), mac);
    header(kMessageIntegrity, 20);
    m_bytes.insert(m_bytes.end(), mac, mac + 20);
}

void Writer::addFingerprint()
{
    setLength(m_bytes.size() - 20 + 8);
    const uint32_t crc = crc32(m_bytes.data(), m_bytes.size()) ^ kFingerprintXor;
    header(kFingerprint, 4);
    put32(m_bytes, crc);
}

TransactionId randomTransaction()
{
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    TransactionId id;
    for (auto &b : id)
        b = uint8_t(engine());
    return id;
}

std::vector<uint8_t> bindingSuccess(const Message &request, const sockaddr_storage &from, const std::string &key)
{
    Writer w(kBindingSuccess, request.transaction);
    w.addXorAddress(from);
    w.addIntegrity(key);
    w.addFingerprint();
    return w.bytes();
}

std::vector<uint8_t> bindingError(const Message &request, int code, const std::string &reason, const std::string &key)
{
    Writer w(kBindingError, request.transaction);
    w.addErrorCode(code, reason);
    if (!key.empty())
        w.addIntegrity(key);
    w.addFingerprint();
    return w.bytes();
}

} // namespace rtc::stun
