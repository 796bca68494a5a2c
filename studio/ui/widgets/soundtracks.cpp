/*
 * Deals a scene's sound sources out to a fixed number of tracks in two passes: explicit requests
 * first, then the remaining sources into the gaps.
 */
#include "studio/ui/widgets/soundtracks.h"

QList<int> soundTrackSlots(const QList<Source> &sources, int tracks)
{
    QList<int> trackSlots(qMax(0, tracks), -1);
    QList<int> waiting;
    for (int i = 0; i < sources.size(); ++i) {
        const Source &s = sources[i];
        if (s.kind != int(SourceKind::SoundFile) && s.kind != int(SourceKind::SceneMicrophone))
            continue;
        bool ok = false;
        const int t = s.text.startsWith(QLatin1String("track:")) ? s.text.mid(6).toInt(&ok, 10) : -1;
        // If two sources ask for track 0, the lower index gets it and the other waits.
        if (ok && t >= 0 && t < trackSlots.size() && trackSlots[t] < 0)
            trackSlots[t] = i;
        else
            waiting.append(i);
    }
    for (int &slot : trackSlots) {
        if (waiting.isEmpty())
            break;
        if (slot < 0)
            slot = waiting.takeFirst();
    }
    return trackSlots;
}
