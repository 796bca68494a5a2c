/*
 * Works out how many media frames the two clips at a cut can give a mix, and can move the cut so
 * that the mix ends on it. Each function starts from the incoming clip's id and finds its partner
 * by adjacency on the same track. The move checks its preconditions before it writes to either
 * clip.
 */
#include "editor/model/mixplacement.h"

#include "editor/model/project.h"

#include <algorithm>

namespace editor {

namespace {

const Clip *outgoingOf(const Project &project, const Clip &incoming)
{
    // The clip covering the last frame before the cut must also end on it: an outgoing clip over
    // 0..100 is rejected for an incoming start of 90.
    const Clip *o = project.clipAt(incoming.track, incoming.start - 1);
    return o && o->id != incoming.id && o->start + o->length == incoming.start ? o : nullptr;
}

// Only clips played straight through map timeline frames one to one onto their media.
bool plainSpeed(const Clip &c)
{
    return !c.isRetimed() && !c.reverse;
}

} // namespace

MixFrames mixFrames(const Project &project, int32_t incomingId)
{
    MixFrames f;
    const Clip *incoming = project.clip(incomingId);
    const Clip *o = incoming ? outgoingOf(project, *incoming) : nullptr;
    if (!o)
        return f;
    f.outgoing = true;
    f.incomingSpare = std::max<int64_t>(0, incoming->in);
    const Media *m = project.mediaById(o->media);
    f.bounded = m && m->generator.isEmpty() && !m->still && m->durationUs > 0 && plainSpeed(*o);
    if (f.bounded) {
        // 4,000,000 us at 25 fps is 100 frames; an in point of 10 and a length of 60 leave 30
        // spare.
        const int64_t frames = m->durationUs * std::max(1, int(project.fps)) / 1000000;
        f.outgoingSpare = std::max<int64_t>(0, frames - (o->in + o->length));
    }
    return f;
}

int64_t heldMixFrames(const Project &project, int32_t incomingId, int64_t length)
{
    const MixFrames f = mixFrames(project, incomingId);
    // An unbounded clip reports a spare of 0, so without the bounded test its whole mix would
    // count as held.
    return f.outgoing && f.bounded ? std::max<int64_t>(0, length - f.outgoingSpare) : 0;
}

bool placeMixBeforeTheCut(Project &project, int32_t incomingId, int64_t length)
{
    Clip *incoming = project.clip(incomingId);
    const Clip *found = incoming ? outgoingOf(project, *incoming) : nullptr;
    // The outgoing clip has to be longer than the mix, so that at least one frame of it remains.
    if (!found || length < 1 || !plainSpeed(*incoming) || incoming->in < length || found->length <= length)
        return false;
    Clip *outgoing = project.clip(found->id);
    outgoing->length -= length;
    incoming->start -= length;
    incoming->in -= length;
    incoming->length += length;
    return true;
}

} // namespace editor
