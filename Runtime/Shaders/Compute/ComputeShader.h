#pragma once

// ComputeShader (class 72, base NamedObject): precompiled compute kernels and the constant buffers they
// share. After loading it asks the device for one compute program per kernel and one constant buffer per
// declared buffer, and builds per kernel the table from its resources to bind points. Nothing here
// dispatches a kernel or binds resources to one; the ES 2.0, ES 3.0 and Metal devices make no programs
// (handle 0, kept and released like any other) and the threaded client records the calls for its worker.
//
// The tables hold 16 entries of each kind: a shader with more than 16 constant buffers, or a kernel with
// more than 16 textures, built-in samplers, input or output buffers, logs an error naming the shader and
// gets no device objects (the stored lists stay as read). So does a constant buffer of negative size or
// of more than 64 KB, the most a compute device binds as one buffer (the CPU-side block of all buffers
// then stays within 1 MB, whatever the stored data claims). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"

constexpr int kMaxComputeConstantBuffers = 16;
constexpr int kMaxComputeKernelResources = 16;
// Bytes of one constant buffer.
constexpr int kMaxComputeConstantBufferSize = 65536;

// A kernel's resource: stored as "ComputeShaderResource" {name, bindPoint}.
struct ComputeShaderResource
{
    FastPropertyName name;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// "ComputeShaderBuiltinSampler" {sampler (the built-in sampler's number), bindPoint}.
struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One parameter of a constant buffer: "ComputeShaderParam" {name, type, offset (bytes), arraySize,
// rowCount, colCount}.
struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// "ComputeShaderCB" {name, byteSize, params}.
struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// "ComputeShaderKernel" {name, cbs, textures, builtinSamplers, inBuffers, outBuffers, code}. The code bytes
// (memory label DynamicArray) may refer to a resource image without owning it.
struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    DynamicArray<uint8_t> code{kMemDynamicArray};

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 28;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A kernel's device program and bind-point tables, built after loading. Slots of textures, samplers and
// buffers follow the order of the kernel's lists; the handles stay 0 (nothing binds resources here).
struct ComputeKernelBinding
{
    ComputeProgramHandle program = nullptr;
    // Indexed like the shader's constant buffers; -1: the kernel does not use that buffer.
    int32_t cbBindPoints[kMaxComputeConstantBuffers] = {};
    int32_t textureBindPoints[kMaxComputeKernelResources] = {};
    uint64_t textureHandles[kMaxComputeKernelResources] = {};
    // Bind point in the low 16 bits, OR the sampler number shifted left by 16.
    uint32_t samplers[kMaxComputeKernelResources] = {};
    int32_t inBufferBindPoints[kMaxComputeKernelResources] = {};
    uint64_t inBufferHandles[kMaxComputeKernelResources] = {};
    int32_t outBufferBindPoints[kMaxComputeKernelResources] = {};
    uint64_t outBufferHandles[kMaxComputeKernelResources] = {};
    // One further value per output buffer, for the device (0 here).
    uint64_t outBufferValues[kMaxComputeKernelResources] = {};
};

class ComputeShader : public NamedObject
{
    DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)

    ComputeShader(MemoryLabel label, ObjectCreateMode mode);
    // Releases the device objects, then the lists.
    ~ComputeShader() override;

    // Releases the device objects and makes them again from the stored lists.
    void OnAfterLoad(int awakeMode) override;

    // After the NamedObject part: "kernels", "constantBuffers". Property names are stored as their texts and
    // become IDs again on reading. The reference pass visits only the NamedObject part.
    DECLARE_OBJECT_SERIALIZE()

    // Builds the kernel tables and the zero-filled constant-buffer block and asks the device for the
    // programs and constant buffers. A shader over the table limits gets none (see above).
    void CreateGpuObjects();
    // Releases every kernel's program and the constant buffers made by CreateGpuObjects; frees the tables
    // and the block. Safe without device objects.
    void DestroyGpuObjects();

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    const std::vector<ComputeShaderKernel>& GetKernels() const { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::vector<ComputeShaderCB>& GetConstantBuffers() const { return m_ConstantBuffers; }

    int GetKernelBindingCount() const { return m_KernelBindingCount; }
    // [Limit: index < GetKernelBindingCount()]
    const ComputeKernelBinding& GetKernelBinding(int index) const { return m_KernelBindings[size_t(index)]; }
    const uint8_t* GetConstantBufferData() const { return m_CBData.get(); }
    int GetConstantBufferDataSize() const { return m_CBDataSize; }
    // Per constant buffer, in stored order. [Limit: index < 16]
    int GetConstantBufferOffset(int index) const { return m_CBOffsets[index]; }
    int GetConstantBufferSize(int index) const { return int(m_CBSizes[index]); }
    ComputeBufferHandle GetConstantBufferHandle(int index) const { return m_CBHandles[index]; }
    // How many device constant buffers CreateGpuObjects asked for (0 for a refused shader).
    int GetCreatedConstantBufferCount() const { return m_CreatedCBCount; }

private:
    // False, with the error, when the stored lists exceed the tables or the buffer sizes are unusable.
    bool CheckTableLimits() const;

    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;

    std::unique_ptr<ComputeKernelBinding[]> m_KernelBindings;
    int32_t m_KernelBindingCount = 0;
    std::unique_ptr<uint8_t[]> m_CBData;
    int32_t m_CBDataSize = 0;
    int32_t m_CBOffsets[kMaxComputeConstantBuffers] = {};
    uint32_t m_CBSizes[kMaxComputeConstantBuffers] = {};
    ComputeBufferHandle m_CBHandles[kMaxComputeConstantBuffers] = {};
    // The constant buffers the device was asked for: what DestroyGpuObjects gives back, whatever a later
    // read put into the stored list.
    int32_t m_CreatedCBCount = 0;
};
