#pragma once

#include <cstdint>

namespace editor {

struct Project;

// What a mix at a cut has to draw from. A transition runs from the cut into
// the incoming clip, so the outgoing clip shows frames after its out point:
// where its media has fewer, its last picture is held for the rest.
struct MixFrames
{
    bool outgoing = false;     // a clip ends at the incoming clip's start on its track
    bool bounded = false;      // the outgoing clip's media has an end (a film, not a still or a generator)
    int64_t outgoingSpare = 0; // media frames after the outgoing clip's out point
    int64_t incomingSpare = 0; // media frames before the incoming clip's in point
};

MixFrames mixFrames(const Project &project, int32_t incomingId);

// Frames of a mix of `length` the outgoing clip cannot show (its last picture
// held instead); 0 where nothing is held.
int64_t heldMixFrames(const Project &project, int32_t incomingId, int64_t length);

// The same cut with the mix ending at it instead of starting there: the
// outgoing clip ends `length` frames sooner and the incoming clip starts as
// many frames sooner from as many frames earlier in its media, so every
// frame after the old cut shows what it showed and both clips have frames
// for the whole mix. False, and nothing changed, where they do not.
bool placeMixBeforeTheCut(Project &project, int32_t incomingId, int64_t length);

} // namespace editor
