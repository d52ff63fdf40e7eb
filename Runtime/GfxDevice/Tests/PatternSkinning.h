#pragma once

// The skinning code's record and services in the device tests: a source of floats, a scale and the
// destination the device points at the mapped stream; the job writes source * scale + index, a known
// pattern per vertex. The device layer sees the record only through the services.

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/GfxDevice/GfxDeviceServices.h"

struct SkinMeshInfo
{
    const float* source = nullptr;
    uint32_t count = 0;
    float scale = 1.0f;
    float* destination = nullptr;
};

class PatternSkinning : public IGfxSkinningServices
{
public:
    std::atomic<int> jobs{0};
    std::atomic<int> released{0};

    void CopySkinMeshInfo(const SkinMeshInfo& info, void* storage, void* destination) override
    {
        static_assert(sizeof(SkinMeshInfo) <= kSkinMeshStreamRecordBytes, "record fits");
        SkinMeshInfo* copy = new (storage) SkinMeshInfo(info);
        if (destination != nullptr)
            copy->destination = static_cast<float*>(destination);
    }
    void RunSkinMeshJob(void* storage) override
    {
        const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(storage);
        if (info.destination == nullptr)
            return;
        for (uint32_t i = 0; i < info.count; ++i)
            info.destination[i] = info.source[i] * info.scale + float(i);
        ++jobs;
    }
    void ReleaseSkinMeshInfo(const SkinMeshInfo* info) override
    {
        if (info != nullptr)
            ++released;
    }
    bool NamesOutputMemory(const SkinMeshInfo& info) override { return info.destination != nullptr; }
};

struct ScopedPatternSkinning
{
    PatternSkinning services;
    ScopedPatternSkinning() { SetGfxSkinningServices(&services); }
    ~ScopedPatternSkinning() { SetGfxSkinningServices(nullptr); }
};
