#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Session descriptions of a browser's offer and of the studio's answer. Only
// what a two-track guest call needs is read; unknown lines are kept per
// media section so nothing of the offer is lost for the answer.
namespace rtc {

struct RtpMap
{
    std::string codec; // as written ("H264", "opus")
    int clockRate = 0;
    int channels = 0;
};

struct SdpMedia
{
    std::string kind; // "audio", "video", "application"
    int port = 0;
    std::string protocol;             // "UDP/TLS/RTP/SAVPF"
    std::vector<int> payloadTypes;    // in the order of the m= line
    std::vector<std::string> formats; // the m= line's format words as written
    std::map<int, RtpMap> rtpmaps;
    std::map<int, std::string> fmtps;                 // parameters after the payload type
    std::map<int, std::vector<std::string>> feedback; // "nack", "nack pli", "goog-remb"
    std::vector<std::string> extmaps;                 // whole values after "a=extmap:"
    std::string mid;
    std::string direction = "sendrecv";
    std::string iceUfrag;
    std::string icePwd;
    std::string fingerprint; // "sha-256 AB:CD:..."
    std::string setup;
    bool rtcpMux = false;
    std::vector<uint32_t> ssrcs;     // distinct, in order
    std::vector<uint32_t> fidGroups; // retransmission pairs (main, rtx, ...)
};

struct SessionDescription
{
    std::string origin;
    std::vector<std::string> bundle; // mids of "a=group:BUNDLE"
    bool iceLite = false;
    std::string iceUfrag; // session level
    std::string icePwd;
    std::string fingerprint;
    std::string setup;
    std::vector<SdpMedia> media;

    // Media values fall back to the session level ones.
    std::string ufragOf(const SdpMedia &m) const { return m.iceUfrag.empty() ? iceUfrag : m.iceUfrag; }
    std::string pwdOf(const SdpMedia &m) const { return m.icePwd.empty() ? icePwd : m.icePwd; }
    std::string fingerprintOf(const SdpMedia &m) const { return m.fingerprint.empty() ? fingerprint : m.fingerprint; }
    std::string setupOf(const SdpMedia &m) const { return m.setup.empty() ? setup : m.setup; }
};

// Reads an offer or answer (CR LF or LF line ends). False with the reason
// when it is not a session description at all or misses what ICE and DTLS
// need (ufrag, pwd, a sha-256 fingerprint).
bool parseDescription(const std::string &text, SessionDescription *out, QString *why);

// The first payload type on the m= line whose rtpmap names the codec
// (ASCII case ignored), -1 when none does.
int payloadTypeFor(const SdpMedia &media, const std::string &codec);
// The H.264 payload type the studio answers: the first constrained
// baseline with packetization mode 1, else the first with mode 1, else the
// first H.264 at all (-1 when none). Fragmented units are not allowed in
// mode 0, so a mode 1 entry is taken before an earlier mode 0 one.
int answerH264PayloadType(const SdpMedia &media);
// A format parameter's value ("packetization-mode" of "a=fmtp:102 ...").
std::string fmtpValue(const std::string &fmtp, const std::string &key);

struct AnswerParams
{
    std::string iceUfrag;
    std::string icePwd;
    std::string fingerprint;            // "sha-256 AB:CD:..."
    std::vector<std::string> addresses; // host candidates
    int port = 0;
    uint32_t audioSsrc = 0;
    uint32_t videoSsrc = 0;
    std::string cname = "jorv-studio";
    uint64_t sessionId = 1;
};

// What the studio took from an offer: one payload type per media kind, -1
// when that kind is rejected or missing, and the section index of each.
struct AnswerChoice
{
    int audioPayloadType = -1;
    int videoPayloadType = -1;
    int audioSection = -1;
    int videoSection = -1;
};

// The studio's answer to an offer: every section answered in order (sections
// the studio does not take get port 0), ICE-lite with one host candidate per
// address on the shared port, passive DTLS set-up, rtcp-mux, the chosen
// payload types with their offered parameters and feedback the studio acts on.
std::string writeAnswer(const SessionDescription &offer, const AnswerParams &params, AnswerChoice *choice);

// The answer as sent to a guest on the internet: a candidate for the public
// address after each "c=IN " line, Opus parameters for the studio's return
// sound, and no transport-wide congestion feedback. Lines end in CR LF.
std::string rewriteAnswer(const std::string &sdp, const std::string &publicAddress, int publicPort);

} // namespace rtc
