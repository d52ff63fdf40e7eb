/*
 * Reads a compute shader's kernels and constant buffers from storage and derives device programs,
 * bind-point tables and a packed constant block from them. Loading fills the two lists, then
 * OnAfterLoad drops the old device objects and builds new ones, with CheckTableLimits as the gate
 * before anything is written to the fixed-size arrays. The lists are the source and the rest is
 * derived, so a change made through the list accessors takes effect only after DestroyGpuObjects
 * and CreateGpuObjects run again, in that order.
 */
#include "Runtime/Shaders/Compute/ComputeShader.h"

#include <string>

#include "Runtime/Foundation/Log/LogAssert.h"

template <class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

// The order of these calls is the stored order. The five int32 fields take 20 of the 24 bytes in
// kMinStoredSize, leaving 4 for the name, so a field added here must be counted there too.
template <class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template <class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    // The binary passes move the code as one block (the reader may lend it from a resource image); the
    // type tree describes it as a byte vector.
    if constexpr (requires { transfer.TransferUInt8DynamicArray(code); })
        transfer.TransferUInt8DynamicArray(code);
    else
        transfer.Transfer(code, "code", kMetaHidden);
    // The code can have any byte length, so the stream is padded before the next kernel's fields
    // follow.
    transfer.Align();
}

ComputeShader::ComputeShader(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}

ComputeShader::~ComputeShader()
{
    DestroyGpuObjects();
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A compute shader references no objects.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

void ComputeShader::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Must come before the rebuild: CreateGpuObjects overwrites the program table, handles and
    // count without releasing what they hold. It also means that a shader refused on reload ends
    // up with no stale objects.
    DestroyGpuObjects();
    CreateGpuObjects();
}

bool ComputeShader::CheckTableLimits() const
{
    // Logs and returns false, so that each check can report and leave in one statement.
    const auto refuse = [this](const std::string& what)
    {
        ErrorStringObject("Compute shader '" + std::string(GetName()) + "' " + what +
                              "; no device objects are made for it.",
                          GetInstanceID());
        return false;
    };
    const auto tooMany = [](size_t count, const char* kind)
    {
        return "has " + std::to_string(count) + " " + kind + " (at most " +
               std::to_string(kMaxComputeKernelResources) + ")";
    };
    // Checked first because m_CBSizes, m_CBOffsets, m_CBHandles and cbBindPoints are all indexed
    // by the position in this list.
    if (m_ConstantBuffers.size() > size_t(kMaxComputeConstantBuffers))
        return refuse(tooMany(m_ConstantBuffers.size(), "constant buffers"));
    // These bounds also keep the running total in CreateGpuObjects within int32: 16 buffers of
    // 65536 bytes add up to 1048576.
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
        if (cb.byteSize < 0 || cb.byteSize > kMaxComputeConstantBufferSize)
            return refuse("has a constant buffer of " + std::to_string(cb.byteSize) + " bytes (0 to " +
                          std::to_string(kMaxComputeConstantBufferSize) + ")");
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        const std::string prefix =
            "kernel '" + std::string(ShaderPropertyName::GetName(kernel.name.index)) + "' ";
        // The kernel's cbs list is left out on purpose of the table sizes: its entries are matched
        // by name to a slot of the shader's own buffers, so its length never becomes an index.
        const struct
        {
            size_t count;
            const char* kind;
        } lists[] = {{kernel.textures.size(), "textures"},
                     {kernel.builtinSamplers.size(), "built-in samplers"},
                     {kernel.inBuffers.size(), "input buffers"},
                     {kernel.outBuffers.size(), "output buffers"}};
        for (const auto& list : lists)
            if (list.count > size_t(kMaxComputeKernelResources))
                return refuse(prefix + tooMany(list.count, list.kind));
    }
    return true;
}

void ComputeShader::CreateGpuObjects()
{
    if (!CheckTableLimits())
        return;
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;

    const size_t kernelCount = m_Kernels.size();
    // Value-initialised: program, handles and further values 0.
    m_KernelBindings.reset(kernelCount != 0 ? new ComputeKernelBinding[kernelCount]() : nullptr);
    m_KernelBindingCount = int32_t(kernelCount);
    for (size_t i = 0; i < kernelCount; ++i)
    {
        const ComputeShaderKernel& kernel = m_Kernels[i];
        ComputeKernelBinding& binding = m_KernelBindings[i];
        if (device != nullptr)
            binding.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());

        // 0 can be a real bind point, so unused slots need a value of their own.
        for (int32_t& bindPoint : binding.cbBindPoints)
            bindPoint = -1;
        // A kernel entry naming no constant buffer of the shader is ignored.
        for (const ComputeShaderResource& used : kernel.cbs)
            for (size_t j = 0; j < m_ConstantBuffers.size(); ++j)
                if (m_ConstantBuffers[j].name.index == used.name.index)
                {
                    // The slot is the buffer's position in the shader, not in the kernel. With
                    // shader buffers A and B and a kernel that uses only B at bind point 3, the
                    // table starts -1, 3.
                    binding.cbBindPoints[j] = used.bindPoint;
                    break;
                }
        for (size_t k = 0; k < kernel.textures.size(); ++k)
            binding.textureBindPoints[k] = kernel.textures[k].bindPoint;
        for (size_t k = 0; k < kernel.builtinSamplers.size(); ++k)
        {
            const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[k];
            // Sampler 2 at bind point 5 packs to 0x00020005.
            binding.samplers[k] = uint32_t(sampler.bindPoint) | (uint32_t(sampler.sampler) << 16);
        }
        for (size_t k = 0; k < kernel.inBuffers.size(); ++k)
            binding.inBufferBindPoints[k] = kernel.inBuffers[k].bindPoint;
        for (size_t k = 0; k < kernel.outBuffers.size(); ++k)
            binding.outBufferBindPoints[k] = kernel.outBuffers[k].bindPoint;
    }

    // Packs the buffers back to back without padding: sizes 64, 256 and 16 get offsets 0, 64 and
    // 320, and the block is 336 bytes. A total of 0 leaves the block null.
    int32_t total = 0;
    for (size_t j = 0; j < m_ConstantBuffers.size(); ++j)
    {
        m_CBSizes[j] = uint32_t(m_ConstantBuffers[j].byteSize);
        m_CBOffsets[j] = total;
        total += m_ConstantBuffers[j].byteSize;
    }
    m_CBData.reset(total != 0 ? new uint8_t[size_t(total)]() : nullptr);
    m_CBDataSize = total;

    // Kept apart from the list size, since the list may have been read anew by the time the
    // objects are released.
    m_CreatedCBCount = int32_t(m_ConstantBuffers.size());
    if (device != nullptr)
        device->CreateComputeConstantBuffers(unsigned(m_CreatedCBCount), m_CBSizes, m_CBHandles);
}

void ComputeShader::DestroyGpuObjects()
{
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    // The programs are released while the table still exists, as it holds the only copy of their
    // handles here. Without a device the handles are simply dropped.
    if (device != nullptr)
        for (int32_t i = 0; i < m_KernelBindingCount; ++i)
            device->DestroyComputeProgram(m_KernelBindings[size_t(i)].program);
    m_KernelBindings.reset();
    m_KernelBindingCount = 0;
    if (device != nullptr)
        device->DestroyComputeConstantBuffers(unsigned(m_CreatedCBCount), m_CBHandles);
    // Zeroing the counts and handles makes a second call harmless: it finds no programs and passes
    // a count of 0. The destructor relies on this after a refused load, when nothing was created.
    m_CreatedCBCount = 0;
    for (int j = 0; j < kMaxComputeConstantBuffers; ++j)
    {
        m_CBHandles[j] = nullptr;
        m_CBOffsets[j] = 0;
        m_CBSizes[j] = 0;
    }
    m_CBData.reset();
    m_CBDataSize = 0;
}
