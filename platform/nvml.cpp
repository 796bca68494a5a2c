#include "platform/nvml.h"

#include <algorithm>

#include <dlfcn.h>

namespace platform {

namespace {
constexpr int kSuccess = 0;
constexpr int kGpuSensor = 0;
} // namespace

Nvml::Nvml()
{
    m_library = dlopen("libnvidia-ml.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return;
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(m_library, "nvmlInit_v2"));
    m_count = reinterpret_cast<Count>(dlsym(m_library, "nvmlDeviceGetCount_v2"));
    m_handle = reinterpret_cast<Handle>(dlsym(m_library, "nvmlDeviceGetHandleByIndex_v2"));
    m_temperature = reinterpret_cast<Temperature>(dlsym(m_library, "nvmlDeviceGetTemperature"));
    m_ok = init && m_count && m_handle && m_temperature && init() == kSuccess;
}

Nvml::~Nvml()
{
    if (!m_library)
        return;
    if (m_ok) {
        using Shutdown = int (*)();
        if (const auto shutdown = reinterpret_cast<Shutdown>(dlsym(m_library, "nvmlShutdown")))
            shutdown();
    }
    dlclose(m_library);
}

double Nvml::hottestCelsius() const
{
    double best = -1;
    unsigned count = 0;
    if (!m_ok || m_count(&count) != kSuccess)
        return best;
    for (unsigned i = 0; i < count; ++i) {
        void *device = nullptr;
        unsigned celsius = 0;
        if (m_handle(i, &device) == kSuccess && m_temperature(device, kGpuSensor, &celsius) == kSuccess)
            best = std::max(best, double(celsius));
    }
    return best;
}

} // namespace platform
