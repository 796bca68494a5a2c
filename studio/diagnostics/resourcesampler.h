#pragma once

#include "studio/diagnostics/gpusampler.h"

// One sample of the studio's load; -1 where a value is not known.
struct ResourceUsage
{
    double processCpu = -1; // percent of one core
    double systemCpu = -1;  // percent of all cores
    double processGpu = -1; // percent of the studio's busiest graphics engine
    double systemGpu = -1;  // percent of the busiest card
    double processMemoryMb = -1;
    double systemMemoryPct = -1;
    double systemMemoryTotalMb = -1;
};

// Samples the process and the system from the kernel's counters. Each
// sample compares with the one before, so the first gives -1 for the rates.
class ResourceSampler
{
public:
    ResourceUsage sample();

private:
    double m_lastProcessTicks = -1;
    double m_lastSystemBusy = -1;
    double m_lastSystemTotal = -1;
    double m_lastWallMs = -1;
    GpuSampler m_gpu;
};
