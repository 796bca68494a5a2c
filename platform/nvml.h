#pragma once

namespace platform {

// The NVIDIA management library, loaded at run time; a computer without the
// driver simply has none, and every reading is -1.
class Nvml
{
public:
    Nvml();
    ~Nvml();
    Nvml(const Nvml &) = delete;
    Nvml &operator=(const Nvml &) = delete;

    bool ok() const { return m_ok; }
    // The hottest card's GPU sensor in whole degrees Celsius, -1 when none answers.
    double hottestCelsius() const;

private:
    void *m_library = nullptr;
    bool m_ok = false;
    using Count = int (*)(unsigned *);
    using Handle = int (*)(unsigned, void **);
    using Temperature = int (*)(void *, int, unsigned *);
    Count m_count = nullptr;
    Handle m_handle = nullptr;
    Temperature m_temperature = nullptr;
};

} // namespace platform
