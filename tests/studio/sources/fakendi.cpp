// A stand-in NDI runtime for tests: two sources, a receiver that hands out
// a small picture and mono sound, and a sender that remembers its last frame.
#include "platform/ndiabi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

using Source = NdiSource;
using FindCreate = NdiFindCreate;
using RecvCreate = NdiRecvCreate;
using SendCreate = NdiSendCreate;
using VideoFrame = NdiVideoFrame;
using AudioFrame = NdiAudioFrame;

// The array doubles as the finder's handle. The names are out of order and of mixed case, so a
// list that keeps this order differs from a sorted one, and "A-cam" sorts first with or without
// regard to case.
static Source g_sources[] = {{"b-cam", nullptr}, {"A-cam", nullptr}, {"c-cam", nullptr}};
static uint8_t g_pixels[4 * 4 * 4];
static float g_sound[480];
static int g_calls = 0;
static VideoFrame g_sent;
static int g_sentCount = 0;
static char g_sendName[256];

bool NDIlib_initialize() { return true; }
void *NDIlib_find_create_v2(const FindCreate *) { return g_sources; }
bool NDIlib_find_wait_for_sources(void *, uint32_t) { return true; }
const Source *NDIlib_find_get_current_sources(void *, uint32_t *n) { *n = 3; return g_sources; }
void NDIlib_find_destroy(void *) {}

// The pixel buffer's address serves as the receiver's handle; a missing request or source name
// gives null, as a failed creation does.
void *NDIlib_recv_create_v3(const RecvCreate *c) { return c && c->source.name ? g_pixels : nullptr; }
int NDIlib_recv_capture_v2(void *, VideoFrame *v, AudioFrame *a, void *, uint32_t)
{
    // The counter is shared by all receivers and not reset: call 1 gives a picture, call 2 sound,
    // and so on by turns.
    ++g_calls;
    if (g_calls % 2) {
        for (int i = 0; i < 16; ++i) {
            g_pixels[i * 4] = 255;     // B
            g_pixels[i * 4 + 1] = 0;   // G
            g_pixels[i * 4 + 2] = 0;   // R
            g_pixels[i * 4 + 3] = 0;   // X: padding, not transparency
        }
        // The first letter lies in the lowest byte, giving 0x58524742. The stride of 16 below is 4
        // pixels of 4 bytes.
        const uint32_t bgrx = uint32_t('B') | uint32_t('G') << 8 | uint32_t('R') << 16 | uint32_t('X') << 24;
        *v = VideoFrame {4, 4, bgrx, 30000, 1000, 1.0f, 1, 0, g_pixels, 16, nullptr, 0};
        return 1;
    }
    // 480 samples at 24000 a second make 20 ms of sound.
    for (int i = 0; i < 480; ++i)
        g_sound[i] = 0.25f;
    *a = AudioFrame {24000, 1, 480, 0, g_sound, 480 * 4, nullptr, 0};
    return 2;
}
void NDIlib_recv_free_video_v2(void *, const VideoFrame *) {}
void NDIlib_recv_free_audio_v2(void *, const AudioFrame *) {}
void NDIlib_recv_destroy(void *) {}

void *NDIlib_send_create(const SendCreate *c)
{
    // Copies at most 255 bytes; the last byte of the static buffer is not written and stays zero,
    // so a longer name is cut but still ends.
    strncpy(g_sendName, c->name, sizeof g_sendName - 1);
    return g_sendName;
}
void NDIlib_send_send_video_v2(void *, const VideoFrame *f)
{
    // Copies the structure but not the pixels it points to: these can be read back only while the
    // sender keeps its buffer.
    g_sent = *f;
    ++g_sentCount;
}
void NDIlib_send_destroy(void *) {}

// What the tests read back.
int fake_sent_count() { return g_sentCount; }
const VideoFrame *fake_last_sent() { return &g_sent; }
const char *fake_sender_name() { return g_sendName; }

} // extern "C"
