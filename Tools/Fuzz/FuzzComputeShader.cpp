// A compute shader's stored form read from outside bytes. The first input byte's bit 0 makes the read
// shader's device objects on a recording device (twice: load, then reload). Whatever was read must be
// stable (written, read back and written again it gives the same bytes), and a shader gets either no
// device objects or one program per kernel and one constant buffer per stored buffer, within the tables.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
GfxDeviceRecorder* s_Device = nullptr;

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: compute shader inconsistent: %s\n", what);
    std::abort();
}

size_t CountCalls(const char* name)
{
    const std::string prefix = std::string(name) + "(";
    return size_t(std::count_if(s_Device->GetCalls().begin(), s_Device->GetCalls().end(),
                                [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

void CheckDeviceObjects(const ComputeShader& shader)
{
    const int kernels = shader.GetKernelBindingCount();
    if (kernels == 0 && shader.GetCreatedConstantBufferCount() == 0)
        return; // refused, or nothing stored
    if (size_t(kernels) != shader.GetKernels().size() ||
        size_t(shader.GetCreatedConstantBufferCount()) != shader.GetConstantBuffers().size() ||
        shader.GetCreatedConstantBufferCount() > kMaxComputeConstantBuffers)
        Fail("device objects do not match the stored lists");
    if (CountCalls("CreateComputeProgram") != size_t(kernels))
        Fail("one program per kernel");
    int64_t total = 0;
    for (const ComputeShaderCB& cb : shader.GetConstantBuffers())
        total += cb.byteSize;
    if (total != shader.GetConstantBufferDataSize())
        Fail("constant-buffer block size");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    s_Device = new GfxDeviceRecorder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t pick = input.U8();
    auto* shader = static_cast<ComputeShader*>(
        Object::CreateByClassID(ClassID::ComputeShader, 0, kMemBaseObject, kCreateObjectDefault));
    if (shader != nullptr)
    {
        ByteArray stored(kMemTempAlloc);
        stored.assign(input.Rest(), input.Rest() + input.RestSize());
        ReadObjectFromByteArray(*shader, stored, kTransferNone);

        ByteArray first(kMemTempAlloc);
        ByteArray second(kMemTempAlloc);
        if (WriteObjectToByteArray(*shader, first, kTransferNone) &&
            ReadObjectFromByteArray(*shader, first, kTransferNone) &&
            WriteObjectToByteArray(*shader, second, kTransferNone) &&
            (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin())))
            Fail("written form changed after reading it back");

        if ((pick & 1) != 0)
        {
            GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
            SetGfxDevice(s_Device);
            for (int load = 0; load < 2; ++load)
            {
                s_Device->ClearCalls();
                shader->OnAfterLoad(0);
                CheckDeviceObjects(*shader);
            }
            DestroySingleObject(shader);
            SetGfxDevice(previous);
            s_Device->ClearCalls();
        }
        else
            DestroySingleObject(shader);
    }
    fuzz::ResetObjects();
    return 0;
}
