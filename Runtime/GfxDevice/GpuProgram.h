#pragma once

// A compiled GPU program of the current back end. The back ends derive their program classes; the
// device destroys them through this base.

#include <cstdint>

class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;

    // False when the program failed to build on this device (it is kept so that it is not retried).
    virtual bool IsSupported() const { return !m_NotSupported; }

protected:
    int32_t m_ProgramType = -1;
    bool m_NotSupported = false;
};
