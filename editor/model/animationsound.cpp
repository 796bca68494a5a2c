/*
 * Binds the sound-settings calls to the shared channel-strip table, reader and writer, passing the
 * Editor form everywhere except in the kept writer, which passes EditorKept.
 */
#include "editor/model/animationsound.h"

namespace editor {

const QList<SoundFxParameter>& soundFxParameters()
{
    return channelStripFields(ChannelStripForm::Editor);
}

AudioFxSettings readAudioFxSettings(const QJsonObject& o)
{
    return readChannelStrip(o, ChannelStripForm::Editor);
}

QJsonObject writeAudioFxSettings(const AudioFxSettings& s)
{
    return writeChannelStrip(s, ChannelStripForm::Editor);
}

QJsonObject writeKeptAudioFxSettings(const AudioFxSettings& s)
{
    return writeChannelStrip(s, ChannelStripForm::EditorKept);
}

} // namespace editor
