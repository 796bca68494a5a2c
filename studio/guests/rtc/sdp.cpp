#include "studio/guests/rtc/sdp.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace rtc {

namespace {

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

bool startsWith(const std::string &s, const char *prefix)
{
    return s.rfind(prefix, 0) == 0;
}

bool equalNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool toInt(const std::string &s, int *out)
{
    if (s.empty() || s.size() > 10)
        return false;
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < 0 || v > 0x7fffffffL)
        return false;
    *out = int(v);
    return true;
}

// "<pt> rest" of a=rtpmap, a=fmtp, a=rtcp-fb.
bool splitPayload(const std::string &value, int *pt, std::string *rest)
{
    size_t sp = value.find(' ');
    if (!toInt(value.substr(0, sp), pt))
        return false;
    *rest = sp == std::string::npos ? std::string() : value.substr(sp + 1);
    return true;
}

} // namespace

bool parseDescription(const std::string &text, SessionDescription *out, QString *why)
{
    *out = SessionDescription();
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines.front() != "v=0") {
        if (why)
            *why = QStringLiteral("not a session description");
        return false;
    }
    SdpMedia *media = nullptr;
    for (const std::string &line : lines) {
        if (line.size() < 2 || line[1] != '=')
            continue;
        const char type = line[0];
        const std::string value = line.substr(2);
        if (type == 'o') {
            out->origin = value;
        } else if (type == 'm') {
            const std::vector<std::string> w = words(value);
            SdpMedia m;
            if (w.size() < 3 || !toInt(w[1], &m.port)) {
                if (why)
                    *why = QStringLiteral("bad media line");
                return false;
            }
            m.kind = w[0];
            m.protocol = w[2];
            for (size_t i = 3; i < w.size(); ++i) {
                m.formats.push_back(w[i]);
                int pt = 0;
                if (toInt(w[i], &pt) && pt < 128)
                    m.payloadTypes.push_back(pt);
            }
            out->media.push_back(std::move(m));
            media = &out->media.back();
        } else if (type == 'a') {
            const size_t colon = value.find(':');
            const std::string name = value.substr(0, colon);
            const std::string arg = colon == std::string::npos ? std::string() : value.substr(colon + 1);
            if (name == "group" && startsWith(arg, "BUNDLE")) {
                std::vector<std::string> w = words(arg);
                out->bundle.assign(w.begin() + 1, w.end());
            } else if (name == "ice-lite") {
                out->iceLite = true;
            } else if (name == "ice-ufrag") {
                (media ? media->iceUfrag : out->iceUfrag) = arg;
            } else if (name == "ice-pwd") {
                (media ? media->icePwd : out->icePwd) = arg;
            } else if (name == "fingerprint") {
                (media ? media->fingerprint : out->fingerprint) = arg;
            } else if (name == "setup") {
                (media ? media->setup : out->setup) = arg;
            } else if (!media) {
                continue;
            } else if (name == "mid") {
                media->mid = arg;
            } else if (name == "rtcp-mux") {
                media->rtcpMux = true;
            } else if (name == "sendrecv" || name == "sendonly" || name == "recvonly" || name == "inactive") {
                media->direction = name;
            } else if (name == "extmap") {
                media->extmaps.push_back(arg);
            } else if (name == "rtpmap" || name == "fmtp" || name == "rtcp-fb") {
                int pt = 0;
                std::string rest;
                if (!splitPayload(arg, &pt, &rest))
                    continue;
                if (name == "fmtp") {
                    media->fmtps[pt] = rest;
                } else if (name == "rtcp-fb") {
                    media->feedback[pt].push_back(rest);
                } else {
                    RtpMap map;
                    size_t s1 = rest.find('/');
                    map.codec = rest.substr(0, s1);
                    if (s1 != std::string::npos) {
                        size_t s2 = rest.find('/', s1 + 1);
                        toInt(rest.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1),
                              &map.clockRate);
                        if (s2 != std::string::npos)
                            toInt(rest.substr(s2 + 1), &map.channels);
                    }
                    media->rtpmaps[pt] = map;
                }
            } else if (name == "ssrc") {
                const std::string id = arg.substr(0, arg.find(' '));
                const unsigned long v = std::strtoul(id.c_str(), nullptr, 10);
                if (std::find(media->ssrcs.begin(), media->ssrcs.end(), uint32_t(v)) == media->ssrcs.end())
                    media->ssrcs.push_back(uint32_t(v));
            } else if (name == "ssrc-group" && startsWith(arg, "FID")) {
                for (const std::string &w : words(arg.substr(3)))
                    media->fidGroups.push_back(uint32_t(std::strtoul(w.c_str(), nullptr, 10)));
            }
        }
    }
    if (out->media.empty()) {
        if (why)
            *why = QStringLiteral("no media");
        return false;
    }
    for (const SdpMedia &m : out->media) {
        if (m.port == 0)
            continue;
        if (out->ufragOf(m).empty() || out->pwdOf(m).empty()) {
            if (why)
                *why = QStringLiteral("no ice credentials");
            return false;
        }
        if (!startsWith(out->fingerprintOf(m), "sha-256 ")) {
            if (why)
                *why = QStringLiteral("no sha-256 fingerprint");
            return false;
        }
    }
    return true;
}

int payloadTypeFor(const SdpMedia &media, const std::string &codec)
{
    for (int pt : media.payloadTypes) {
        auto it = media.rtpmaps.find(pt);
        if (it != media.rtpmaps.end() && equalNoCase(it->second.codec, codec))
            return pt;
    }
    return -1;
}

std::string fmtpValue(const std::string &fmtp, const std::string &key)
{
    size_t pos = 0;
    while (pos < fmtp.size()) {
        size_t end = fmtp.find(';', pos);
        if (end == std::string::npos)
            end = fmtp.size();
        std::string item = fmtp.substr(pos, end - pos);
        item.erase(0, item.find_first_not_of(' '));
        const size_t eq = item.find('=');
        if (eq != std::string::npos && equalNoCase(item.substr(0, eq), key))
            return item.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

int answerH264PayloadType(const SdpMedia &media)
{
    int firstMode1 = -1;
    int first = -1;
    for (int pt : media.payloadTypes) {
        auto it = media.rtpmaps.find(pt);
        if (it == media.rtpmaps.end() || !equalNoCase(it->second.codec, "H264"))
            continue;
        if (first < 0)
            first = pt;
        auto f = media.fmtps.find(pt);
        const std::string params = f == media.fmtps.end() ? std::string() : f->second;
        if (fmtpValue(params, "packetization-mode") != "1")
            continue;
        const std::string profile = fmtpValue(params, "profile-level-id");
        if (profile.size() == 6 && equalNoCase(profile.substr(0, 4), "42e0"))
            return pt;
        if (firstMode1 < 0)
            firstMode1 = pt;
    }
    return firstMode1 >= 0 ? firstMode1 : first;
}

namespace {

std::string answerDirection(const std::string &offered)
{
    if (offered == "sendonly")
        return "recvonly";
    if (offered == "recvonly")
        return "sendonly";
    if (offered == "inactive")
        return "inactive";
    return "sendrecv";
}

// Feedback the studio acts on: retransmission, picture loss, full intra
// request and receiver-estimated bitrate.
bool feedbackKept(const std::string &fb)
{
    return fb == "nack" || fb == "nack pli" || fb == "ccm fir" || fb == "goog-remb";
}

} // namespace

std::string writeAnswer(const SessionDescription &offer, const AnswerParams &params, AnswerChoice *choice)
{
    AnswerChoice chosen;
    std::vector<int> accepted(offer.media.size(), -1);
    for (size_t i = 0; i < offer.media.size(); ++i) {
        const SdpMedia &m = offer.media[i];
        if (m.port == 0 || m.protocol.find("RTP") == std::string::npos)
            continue;
        if (m.kind == "video" && chosen.videoSection < 0) {
            accepted[i] = answerH264PayloadType(m);
            if (accepted[i] >= 0) {
                chosen.videoSection = int(i);
                chosen.videoPayloadType = accepted[i];
            }
        } else if (m.kind == "audio" && chosen.audioSection < 0) {
            accepted[i] = payloadTypeFor(m, "opus");
            if (accepted[i] >= 0) {
                chosen.audioSection = int(i);
                chosen.audioPayloadType = accepted[i];
            }
        }
    }

    std::ostringstream o;
    o << "v=0\r\n";
    o << "o=- " << params.sessionId << " 2 IN IP4 127.0.0.1\r\n";
    o << "s=-\r\nt=0 0\r\n";
    std::vector<std::string> mids;
    for (size_t i = 0; i < offer.media.size(); ++i) {
        if (accepted[i] >= 0
            && std::find(offer.bundle.begin(), offer.bundle.end(), offer.media[i].mid) != offer.bundle.end())
            mids.push_back(offer.media[i].mid);
    }
    if (!mids.empty()) {
        o << "a=group:BUNDLE";
        for (const std::string &mid : mids)
            o << ' ' << mid;
        o << "\r\n";
    }
    o << "a=ice-lite\r\n";
    o << "a=msid-semantic: WMS\r\n";
    const std::string firstAddress = params.addresses.empty() ? std::string("0.0.0.0") : params.addresses.front();
    const bool v6 = firstAddress.find(':') != std::string::npos;
    for (size_t i = 0; i < offer.media.size(); ++i) {
        const SdpMedia &m = offer.media[i];
        const int pt = accepted[i];
        if (pt < 0) {
            // Refused: same kind and protocol, port 0, the first offered format.
            o << "m=" << m.kind << " 0 " << m.protocol << ' '
              << (m.formats.empty() ? std::string("0") : m.formats.front());
            o << "\r\nc=IN IP4 0.0.0.0\r\n";
            if (!m.mid.empty())
                o << "a=mid:" << m.mid << "\r\n";
            o << "a=inactive\r\n";
            continue;
        }
        o << "m=" << m.kind << ' ' << params.port << ' ' << m.protocol << ' ' << pt << "\r\n";
        o << "c=IN " << (v6 ? "IP6 " : "IP4 ") << firstAddress << "\r\n";
        o << "a=rtcp:" << params.port << (v6 ? " IN IP6 " : " IN IP4 ") << firstAddress << "\r\n";
        if (!m.mid.empty())
            o << "a=mid:" << m.mid << "\r\n";
        o << "a=ice-ufrag:" << params.iceUfrag << "\r\n";
        o << "a=ice-pwd:" << params.icePwd << "\r\n";
        o << "a=fingerprint:" << params.fingerprint << "\r\n";
        o << "a=setup:passive\r\n";
        o << "a=" << answerDirection(m.direction) << "\r\n";
        o << "a=rtcp-mux\r\n";
        const RtpMap &map = m.rtpmaps.at(pt);
        o << "a=rtpmap:" << pt << ' ' << map.codec << '/' << map.clockRate;
        if (map.channels > 0)
            o << '/' << map.channels;
        o << "\r\n";
        auto fb = m.feedback.find(pt);
        if (fb != m.feedback.end()) {
            for (const std::string &f : fb->second) {
                if (feedbackKept(f))
                    o << "a=rtcp-fb:" << pt << ' ' << f << "\r\n";
            }
        }
        auto fmtp = m.fmtps.find(pt);
        if (fmtp != m.fmtps.end())
            o << "a=fmtp:" << pt << ' ' << fmtp->second << "\r\n";
        const uint32_t ssrc = m.kind == "video" ? params.videoSsrc : params.audioSsrc;
        if (ssrc && answerDirection(m.direction).find("send") != std::string::npos)
            o << "a=ssrc:" << ssrc << " cname:" << params.cname << "\r\n";
        int foundation = 1;
        for (const std::string &address : params.addresses) {
            o << "a=candidate:" << foundation++ << " 1 UDP 2130706431 " << address << ' ' << params.port
              << " typ host\r\n";
        }
        o << "a=end-of-candidates\r\n";
    }
    if (choice)
        *choice = chosen;
    return o.str();
}

std::string rewriteAnswer(const std::string &sdp, const std::string &publicAddress, int publicPort)
{
    std::string candidate;
    if (!publicAddress.empty())
        candidate = "a=candidate:9 1 UDP 1686052607 " + publicAddress + " " + std::to_string(publicPort) + " typ host";
    std::string out;
    out.reserve(sdp.size() + 64);
    std::set<std::string> opus;
    for (std::string line : splitLines(sdp)) {
        if (line.find("transport-cc") != std::string::npos || line.find("transport-wide-cc") != std::string::npos)
            continue;
        if (startsWith(line, "a=rtpmap:") && line.find("opus/48000") != std::string::npos) {
            const size_t sp = line.find(' ');
            opus.insert(line.substr(9, sp == std::string::npos ? std::string::npos : sp - 9));
        }
        if (startsWith(line, "a=fmtp:")) {
            const size_t sp = line.find(' ');
            const std::string pt = line.substr(7, sp == std::string::npos ? std::string::npos : sp - 7);
            if (opus.count(pt) && line.find("maxaveragebitrate") == std::string::npos)
                line += ";maxaveragebitrate=128000;useinbandfec=1";
        }
        out += line;
        out += "\r\n";
        if (!candidate.empty() && startsWith(line, "c=IN ")) {
            out += candidate;
            out += "\r\n";
        }
    }
    return out;
}

} // namespace rtc
