// A stereo gain of one control, "Gain" 0..2 (its port is 1, so the host lists
// it as parameter 1): half the range plays the sound as it is.
#include <ladspa.h>

namespace {

constexpr unsigned long kUniqueId = 4194301;

// These values are the LADSPA port indices, so their order must match the rows of kPorts,
// kPortNames and kHints. The control sits between the two audio inputs.
enum Port : unsigned long { LeftIn, Gain, RightIn, LeftOut, RightOut, PortCount };

struct TestGain
{
    // Addresses handed over by the host. They start null and run() reads them unchecked, so
    // connectPort() must have set all five first.
    LADSPA_Data *ports[PortCount] = {};
};

LADSPA_Handle instantiate(const LADSPA_Descriptor *, unsigned long)
{
    return new TestGain;
}

void connectPort(LADSPA_Handle h, unsigned long port, LADSPA_Data *data)
{
    if (port < PortCount)
        static_cast<TestGain *>(h)->ports[port] = data;
}

void run(LADSPA_Handle h, unsigned long frames)
{
    TestGain *g = static_cast<TestGain *>(h);
    // Read once per call, so a change of the control takes effect at the next block.
    const LADSPA_Data gain = *g->ports[Gain];
    for (unsigned long i = 0; i < frames; ++i) {
        g->ports[LeftOut][i] = g->ports[LeftIn][i] * gain;
        g->ports[RightOut][i] = g->ports[RightIn][i] * gain;
    }
}

void cleanup(LADSPA_Handle h)
{
    delete static_cast<TestGain *>(h);
}

const LADSPA_PortDescriptor kPorts[PortCount] = {
    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,  LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL,
    LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,  LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
    LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
};
const char *const kPortNames[PortCount] = {"Left in", "Gain", "Right in", "Left out", "Right out"};
// A host value of 0.25 maps to 0.5 in this range, about -6.02 dB; 0.5 maps to unity.
const LADSPA_PortRangeHint kHints[PortCount] = {
    {0, 0, 0}, {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_DEFAULT_1, 0, 2},
    {0, 0, 0}, {0, 0, 0},
    {0, 0, 0},
};

// Filled by position: the null after kHints is ImplementationData, the others are activate,
// run_adding, set_run_adding_gain and deactivate.
const LADSPA_Descriptor kDescriptor = {
    kUniqueId,        "jorv_test_gain", LADSPA_PROPERTY_HARD_RT_CAPABLE,
    "JORV Test Gain", "JORV",           "None",
    PortCount,        kPorts,           kPortNames,
    kHints,           nullptr,          instantiate,
    connectPort,      nullptr,          run,
    nullptr,          nullptr,          nullptr,
    cleanup,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor *ladspa_descriptor(unsigned long index)
{
    // Null from index 1 on ends the host's enumeration.
    return index == 0 ? &kDescriptor : nullptr;
}
