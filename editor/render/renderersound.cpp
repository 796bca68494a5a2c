// The sound half of the renderer: clip -> track -> ducking -> bus -> master.

#include "editor/render/soundmix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace editor {

namespace {

constexpr int kTrackAudio = 1;
constexpr int kVolumeBlock = 64;

// Converts decibels to a linear factor: 0 gives 1 and -20 gives 0.1. From -60 down the result is
// exactly zero, so the sound is silent instead of very quiet.
float gainOf(double db)
{
    return db <= -60.0 ? 0.0f : float(std::pow(10.0, db / 20.0));
}

void addInto(float *to, const float *from, int floats)
{
    for (int i = 0; i < floats; ++i)
        to[i] += from[i];
}

template <class V>
void sizeFor(V &buffer, size_t floats)
{
    if (buffer.size() != floats)
        buffer.resize(floats);
}

} // namespace

// Works in place on interleaved stereo, 2 * count floats. Pan lowers the opposite side and leaves
// the near one at the plain gain: pan 50 at 0 dB gives left 0.5 and right 1.
void applyGainPan(float *samples, int count, double volumeDb, int pan)
{
    if (volumeDb == 0.0 && pan == 0)
        return;
    const float gain = gainOf(volumeDb);
    float left = gain;
    float right = gain;
    if (pan > 0)
        left = gain * float(1.0 - pan / 100.0);
    else if (pan < 0)
        right = gain * float(1.0 + pan / 100.0);
    for (int i = 0; i < count; ++i) {
        samples[2 * i] *= left;
        samples[2 * i + 1] *= right;
    }
}

// The entry is stored before the open is tried and stays after a failure, so a clip whose file is
// missing does not reopen it for every block. The codec pointer tells the two outcomes apart.
AudioDecoder *Renderer::audioDecoder(const Clip &clip)
{
    std::shared_ptr<AudioEntry> &entry = m_audioEntries[clip.id];
    if (!entry) {
        entry = std::make_shared<AudioEntry>();
        entry->media = clip.media;
        const Media *media = m_project.mediaById(clip.media);
        entry->path = media ? media->path : QString();
        // Sound always comes from the media's own file, never from a proxy.
        const QString path = media ? localMediaPath(media->path, m_mediaFolder) : QString();
        if (path.isEmpty() || !openAudioDecoder(entry->decoder, path))
            entry->decoder.release();
    }
    return entry->decoder.codec ? &entry->decoder : nullptr;
}

// Fills all 2 * count floats whichever source applies: the nested mix, the decoder's samples or
// silence. Nested sound needs no finite check because mixSound ends by replacing NaN and clamping.
void Renderer::clipSound(const Clip &clip, Renderer *nested, int64_t position, float *out, int count)
{
    if (nested) {
        nested->mixSound(position, out, count);
        return;
    }
    if (AudioDecoder *decoder = audioDecoder(clip)) {
        readAudio(*decoder, position, out, count);
        // A float file may hold NaN or infinities; one would stay in every filter
        // and delay line it reaches until the next jump.
        for (float *v = out; v < out + 2 * size_t(count); ++v) {
            if (!std::isfinite(*v))
                *v = 0.0f;
        }
    } else
        std::fill(out, out + 2 * size_t(count), 0.0f);
}

// Maps output sample from + j to a fractional source position, counted in samples. A ramp uses the
// clip's own time mapping; without one the position grows linearly with speed.
double Renderer::sourceSampleAt(const Clip &clip, int64_t from, int64_t clipStart, int j) const
{
    const int spf = samplesPerFrame(m_project.fps);
    if (!clip.ramp.isEmpty())
        return double(spf) * clip.sourceFrameAt(double(from + j) / double(spf));
    const double base = double(spf) * double(clip.in);
    const double offset = clip.speed * double(from - clipStart) + clip.speed * double(j);
    if (!clip.reverse)
        return base + offset;
    // A reversed clip counts down from its last source sample. With spf 1600, in 0, speed 2 and
    // length 10 the stretch is 32000 samples, so the first output sample reads 31999 and the next
    // 31997.
    const double length = double(std::max<int64_t>(std::llround(clip.speed * double(clip.length)), 1)) * spf;
    return base + length - 1.0 - offset;
}

// One clip's sound of the range into its track's buffer; true when the clip
// had a source to read.
bool Renderer::mixClip(const Clip &clip, int64_t start, int count, float *track)
{
    const int spf = samplesPerFrame(m_project.fps);
    const int64_t end = start + count;
    const int64_t clipStart = int64_t(spf) * clip.start;
    const int64_t clipEnd = int64_t(spf) * (clip.start + clip.length);
    // The part of the range that the clip covers. With start 1000, count 500 and a clip over 1200
    // to 1400, n is 200 and the sound lands 200 sample pairs into the track buffer.
    const int64_t from = std::max(start, clipStart);
    const int64_t to = std::min(clipEnd, end);
    if (from >= to)
        return false;
    Renderer *nested = nestedRenderer(clip, false);
    if (!nested && !audioDecoder(clip))
        return false;
    const int n = int(to - from);
    float *mix = m_mixScratch.data();

    const bool plain = clip.speed == 1.0 && !clip.reverse && clip.ramp.isEmpty();
    if (plain) {
        clipSound(clip, nested, from - clipStart + int64_t(spf) * clip.in, mix, n);
    } else {
        // The two end positions bound the source stretch in either playing direction. At speed 1.5
        // with n 4, starting at source sample 0, they are 0 and 4.5, so lo is 0, hi is 5 and the
        // span is 5.
        const double p0 = sourceSampleAt(clip, from, clipStart, 0);
        const double p1 = sourceSampleAt(clip, from, clipStart, n - 1);
        const int64_t lo = int64_t(std::floor(std::min(p0, p1)));
        const int64_t hi = int64_t(std::ceil(std::max(p0, p1)));
        const int64_t base = lo >= 1 ? lo : 0;
        // Speeds are at most 10x; a damaged ramp cannot make one range read without bound.
        // A reversed tail can lie wholly before the source's first sample: base is then 0
        // and hi below it, so the span is at least 0.
        const int64_t span = std::clamp<int64_t>(hi - base, 0, 16 * int64_t(n) + 4 * spf);
        // Interpolation reads pair i + 1 and i can equal span, so the buffer needs pairs 0 to span
        // + 1.
        sizeFor(m_sourceScratch, 2 * size_t(span + 2));
        const float *s = m_sourceScratch.data();
        clipSound(clip, nested, base, m_sourceScratch.data(), int(span + 2));
        for (int j = 0; j < n; ++j) {
            // Positions before base hold the first pair read, and positions beyond the span hold
            // the last. In the example above j 3 gives x 4.5, i 4 and f 0.5, halfway between
            // source samples 4 and 5.
            const double x = std::max(sourceSampleAt(clip, from, clipStart, j) - double(base), 0.0);
            const int64_t i = std::min(int64_t(std::floor(x)), span);
            const float f = float(std::min(x - double(i), 1.0));
            for (int ch = 0; ch < 2; ++ch) {
                const float a = s[2 * i + ch];
                const float b = s[2 * (i + 1) + ch];
                mix[2 * j + ch] = a + f * (b - a);
            }
        }
    }

    const Animation &fx = clip.fx;
    // The position passed is from, not start: for a clip that begins inside the range, the next
    // block then continues exactly where this one ends.
    if (!fx.sound.isNeutral())
        applyAudioFx(m_clipSoundStates[clip.id], fx.sound, mix, n, from);

    if (fx.pitch != 0 || fx.pitchCorrect > 0 || (fx.keepPitch && clip.speed != 1.0)) {
        std::shared_ptr<PitchState> &pitch = m_pitchStates[clip.id];
        if (!pitch || pitch->position != from) {
            pitch = std::make_shared<PitchState>();
            pitch->position = -1;
        }
        // Pitch counts 1200 to the octave, so 1200 gives ratio 2. With keepPitch the speed is
        // divided out: reading at speed 2 raises the sound an octave, and ratio 0.5 brings it
        // back.
        double ratio = std::pow(2.0, fx.pitch / 1200.0);
        if (fx.keepPitch && clip.speed > 0)
            ratio /= clip.speed;
        pitch->ratio = ratio;
        pitch->strength = fx.pitchCorrect;
        pitch->process(mix, n);
        pitch->position = to;
    }

    float *target = track + 2 * (from - start);
    const Param &volume = fx.param(Volume);
    if (volume.keys.isEmpty() && volume.value == 0.0) {
        addInto(target, mix, 2 * n);
        return true;
    }
    // Volume is looked up once per 64 samples, at the first of them, and held for the rest. Its
    // keys are placed in source frames, hence the step through sourceFrameAt.
    for (int k = 0; k < n; k += kVolumeBlock) {
        const int len = std::min(kVolumeBlock, n - k);
        const double t = double(from + k) / double(spf);
        const float gain = gainOf(volume.valueAt(clip.sourceFrameAt(t)));
        for (int i = 2 * k; i < 2 * (k + len); ++i)
            target[i] += mix[i] * gain;
    }
    return true;
}

// Overwrites out with count sample pairs from start. Buffers and sound states are members kept
// between calls, so one renderer cannot run two calls at once, and a start other than the previous
// end counts as a jump.
void Renderer::mixSound(int64_t start, float *out, int count)
{
    if (count <= 0)
        return;
    const size_t floats = 2 * size_t(count);
    std::fill(out, out + floats, 0.0f);
    if (m_mixScratch.size() < floats)
        m_mixScratch.resize(floats);

    const QList<int32_t> ids = m_project.trackIds(kTrackAudio);
    bool soloActive = false;
    for (int32_t id : ids) {
        const Track *t = m_project.track(id);
        // A muted solo track does not count; otherwise it would silence the other tracks while
        // being silent itself.
        soloActive = soloActive || (t && t->solo && !t->muted);
    }
    m_trackBuffers.resize(size_t(ids.size()));
    // ids, playing and m_trackBuffers share the index ti. A null entry marks a track left out of
    // the mix; its buffer may still hold an earlier block, so the loops below test playing before
    // reading it.
    QList<const Track *> playing(ids.size(), nullptr);

    for (qsizetype ti = 0; ti < ids.size(); ++ti) {
        const Track *t = m_project.track(ids.at(ti));
        if (!t || t->muted || (soloActive && !t->solo))
            continue;
        playing[ti] = t;
        std::vector<float> &buffer = m_trackBuffers[size_t(ti)];
        buffer.assign(floats, 0.0f);
        bool sounding = false;
        for (const Clip &c : std::as_const(m_project.clips)) {
            // mixClip stands left of the || so that it runs for every matching clip. The other way
            // round, the first sounding clip would keep later ones out of the mix.
            if (c.track == t->id && c.enabled)
                sounding = mixClip(c, start, count, buffer.data()) || sounding;
        }
        // Effects and plug-ins run even when no clip sounds, so an echo can ring out after a clip
        // ends. A track with neither has a buffer of zeros and needs no more work.
        if (!t->fx.isNeutral())
            applyAudioFx(m_trackSoundStates[t->id], t->fx, buffer.data(), count, start);
        else if (t->plugins.isEmpty() && !sounding)
            continue;
        if (!t->plugins.isEmpty())
            runPlugins(t->plugins, QStringLiteral("t%1").arg(t->id), buffer.data(), count);
        applyGainPan(buffer.data(), count, t->volume, t->pan);
    }

    // Dialogue ducks the others, measured after track volume and pan.
    bool dialoguePresent = false;
    bool duckedPresent = false;
    for (const Track *t : std::as_const(playing)) {
        if (!t)
            continue;
        dialoguePresent = dialoguePresent || t->dialogue;
        duckedPresent = duckedPresent || (t->duck >= 1 && !t->dialogue);
    }
    if (dialoguePresent && duckedPresent) {
        // The level carries over from block to block. After a jump, or after blocks in which no
        // ducking was worked out, it starts again from 0, which means no reduction.
        if (start != m_duckEnd)
            m_duckLevel = 0;
        m_duckEnvelope.resize(size_t(count));
        // Per-sample steps of an exponential approach with time constants of 720 and 21600
        // samples, so ducking sets in 30 times faster than it lets go. After 720 samples of attack
        // about 37 % of the gap is left.
        const double attack = 1.0 - std::exp(-1.0 / 720.0);
        const double release = 1.0 - std::exp(-1.0 / 21600.0);
        for (int i = 0; i < count; ++i) {
            double v = 0;
            for (qsizetype ti = 0; ti < playing.size(); ++ti) {
                if (playing.at(ti) && playing.at(ti)->dialogue) {
                    const float *b = m_trackBuffers[size_t(ti)].data();
                    v += std::max(std::fabs(b[2 * i]), std::fabs(b[2 * i + 1]));
                }
            }
            // The lower bound keeps log10 away from zero. The target rises from 0 at -45 dB to 1
            // at -30 dB, so dialogue at -37.5 dB gives 0.5.
            const double level = v > 0.000001 ? 20.0 * std::log10(v) : -120.0;
            const double target = std::clamp((level + 45.0) / 15.0, 0.0, 1.0);
            m_duckLevel += (target - m_duckLevel) * (target > m_duckLevel ? attack : release);
            m_duckEnvelope[size_t(i)] = float(m_duckLevel);
        }
        m_duckEnd = start + count;
        for (qsizetype ti = 0; ti < playing.size(); ++ti) {
            const Track *t = playing.at(ti);
            if (!t || t->duck < 1 || t->dialogue)
                continue;
            float *b = m_trackBuffers[size_t(ti)].data();
            for (int i = 0; i < count; ++i) {
                // duck is the reduction in dB at full envelope: 12 with an envelope of 0.5 lowers
                // the track by 6 dB, a factor of about 0.5.
                const float g = float(std::pow(10.0, -t->duck * double(m_duckEnvelope[size_t(i)]) / 20.0));
                b[2 * i] *= g;
                b[2 * i + 1] *= g;
            }
        }
    }

    // Routing: to the first bus with the track's id, else straight out.
    const QList<Bus> &buses = m_project.buses;
    m_busBuffers.resize(size_t(buses.size()));
    for (std::vector<float> &b : m_busBuffers)
        b.assign(floats, 0.0f);
    for (qsizetype ti = 0; ti < playing.size(); ++ti) {
        const Track *t = playing.at(ti);
        if (!t)
            continue;
        float *to = out;
        // A bus id that matches no bus leaves the target at out, so the track is still heard.
        if (t->bus != 0) {
            for (qsizetype bi = 0; bi < buses.size(); ++bi) {
                if (buses.at(bi).id == t->bus) {
                    to = m_busBuffers[size_t(bi)].data();
                    break;
                }
            }
        }
        addInto(to, m_trackBuffers[size_t(ti)].data(), int(floats));
    }
    for (qsizetype bi = 0; bi < buses.size(); ++bi) {
        const Bus &bus = buses.at(bi);
        // The tracks routed to a muted bus are dropped, not sent to out. Its effects are not run
        // meanwhile, so playback that has moved on by the time of unmuting starts them afresh.
        if (bus.muted)
            continue;
        float *b = m_busBuffers[size_t(bi)].data();
        if (!bus.fx.isNeutral())
            applyAudioFx(m_busSoundStates[bus.id], bus.fx, b, count, start);
        if (!bus.plugins.isEmpty())
            runPlugins(bus.plugins, QStringLiteral("b%1").arg(bus.id), b, count);
        applyGainPan(b, count, bus.volume, bus.pan);
        addInto(out, b, int(floats));
    }

    const Bus &master = m_project.master;
    if (!master.fx.isNeutral())
        applyAudioFx(m_masterSoundState, master.fx, out, count, start);
    if (!master.plugins.isEmpty())
        runPlugins(master.plugins, QStringLiteral("m"), out, count);
    applyGainPan(out, count, master.volume, master.pan);
    // Muting comes last so that the master's effects and plug-ins keep running in step and need no
    // restart afterwards.
    if (master.muted)
        std::fill(out, out + floats, 0.0f);
    // NaN is tested separately because std::clamp would return it unchanged; infinities end up at
    // 1 or -1.
    for (size_t i = 0; i < floats; ++i)
        out[i] = std::isnan(out[i]) ? 0.0f : std::clamp(out[i], -1.0f, 1.0f);
}

// nextPosition is the sample after the last one processed. A call at 48000 with count 1024 leaves
// 49024, and a call that starts there continues the same filters and delay lines.
void Renderer::applyAudioFx(std::shared_ptr<SoundState> &slot, const AudioFxSettings &settings, float *samples,
                            int count, int64_t position)
{
    if (!slot || slot->nextPosition != position) {
        // A jump starts every filter, envelope and delay line afresh.
        slot = std::make_shared<SoundState>();
        slot->settings = settings;
        slot->processor.setup(settings);
    } else if (!(slot->settings == settings)) {
        slot->settings = settings;
        slot->processor.setup(settings);
    }
    slot->processor.process(samples, count);
    slot->nextPosition = position + count;
}

void Renderer::runPlugins(const QList<PluginSlot> &chain, const QString &owner, float *samples, int count)
{
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const PluginSlot &slot = chain.at(i);
        if (!slot.on)
            continue;
        // The index lets the same plug-in stand twice in a chain with an instance for each place.
        // A slot moved within the chain gets a different key and does not take its instance along.
        const QString key = QStringLiteral("%1/%2/%3").arg(owner).arg(i).arg(slot.cid);
        std::shared_ptr<PluginRun> &run = m_pluginRuns[key];
        if (!run || run->path != slot.path || run->cid != slot.cid) {
            run = std::make_shared<PluginRun>();
            run->path = slot.path;
            run->cid = slot.cid;
            // The folders the plug-in window scans, and no other.
            const QStringList allowed =
                m_pluginFolders.isEmpty() ? vst3Folders(m_context->pluginFolders()) : m_pluginFolders;
            if (insideFolders(slot.path, allowed))
                run->instance = Vst3Instance::load(slot.path, slot.cid, false, nullptr);
            // A failed load, or a path outside the allowed folders, is remembered here. The slot
            // then passes the sound through unchanged and is not loaded again for each block until
            // its path changes.
            run->failed = !run->instance;
            if (run->instance) {
                run->instance->setState(slot.state, QByteArray());
                run->state = slot.state;
            }
            run->params->clear();
        }
        if (run->failed)
            continue;
        // A state changed in the project reaches the running plug-in, and the
        // controls go to it again over that state.
        if (slot.state != run->state) {
            run->instance->setState(slot.state, QByteArray());
            run->state = slot.state;
            run->params->clear();
        }
        // Only values that changed since the last block are sent again.
        for (auto it = slot.params.constBegin(); it != slot.params.constEnd(); ++it) {
            const auto known = run->params->constFind(it.key());
            if (known == run->params->constEnd() || known.value() != it.value()) {
                run->instance->setParameter(it.key(), it.value());
                run->params->insert(it.key(), it.value());
            }
        }
        run->instance->process(samples, count);
    }
}

} // namespace editor
