// The studio's sound engine as the sound of encoder runs. Kept in a file of
// its own so that code using only MixSource does not pull in the engine.
#include "studio/engine/streamencoder.h"

#include "studio/audio/audiocapture.h"

MixSource mixSourceFor(AudioCapture *audio)
{
    MixSource s;
    if (!audio)
        return s;
    s.open = [audio] { return audio->openMix(); };
    s.read = [audio](int key, float *out, int frames) { audio->readMix(key, out, frames); };
    s.readSurround = [audio](int key, float *out, int frames) {
        audio->readSurroundMix(key, out, frames);
    };
    s.close = [audio](int key) { audio->closeMix(key); };
    s.setChannels = [audio](int key, const QSet<QString> &ids, bool mics) {
        audio->setMixChannels(key, ids, mics);
    };
    s.updateChannels = [audio](int key, const QSet<QString> &ids, bool mics) {
        audio->updateMixChannels(key, ids, mics);
    };
    s.surroundChannels = [audio] { return audio->surroundChannels.load(); };
    return s;
}

StreamEncoder::StreamEncoder(AudioCapture *audio, QObject *parent)
    : StreamEncoder(mixSourceFor(audio), parent)
{
}
