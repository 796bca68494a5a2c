#pragma once

// Qt gives a sound device's backend the parent the device is given, and
// PulseAudio's backend runs the event loop as it is destroyed. So a sound
// device (QAudioSink, QAudioSource) is made without a parent and let go here,
// from the event loop: never inside its owner's destruction, never after its
// backend went with the owner.
template <class Device>
void releaseSoundDevice(Device *&device)
{
    if (!device)
        return;
    device->stop();
    device->deleteLater();
    device = nullptr;
}
