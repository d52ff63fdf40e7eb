#pragma once

// The base of the sixteen modules that configure a particle system. The system calls each module's own
// operations directly; the base holds only whether the module runs. Every module's stored form begins
// with "enabled" (bool), aligned to 4.

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;
    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

    bool m_Enabled;
};

// Stored values read from outside: NaN takes the low limit, then the value is clamped.
inline float ClampStored(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
