#pragma once

// The run-time state of a procedural texture that the procedural system reads: the material whose output it
// receives and the UID of that output in the material's linked handle (0 before linking).

#include <atomic>
#include <cstdint>

class ProceduralMaterial;

class ProceduralTexture
{
public:
    ProceduralTexture() = default;
    ProceduralTexture(const ProceduralTexture&) = delete;
    ProceduralTexture& operator=(const ProceduralTexture&) = delete;

    ProceduralMaterial* GetSubstanceMaterial() const { return m_Material; }
    void SetSubstanceMaterial(ProceduralMaterial* material) { m_Material = material; }

    uint32_t GetOutputUID() const { return m_OutputUID.load(std::memory_order_acquire); }
    void SetOutputUID(uint32_t uid) { m_OutputUID.store(uid, std::memory_order_release); }

private:
    ProceduralMaterial* m_Material = nullptr;
    std::atomic<uint32_t> m_OutputUID{0};
};
