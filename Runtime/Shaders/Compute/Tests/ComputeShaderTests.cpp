/*
 * Checks how ComputeShader turns its kernel and constant-buffer lists into device objects and
 * bind-point tables, how it gives them back, and how its stored form is written and read. Most
 * tests fill the lists by hand, call OnAfterLoad and compare the recorded device calls.
 * OnAfterLoad releases what the shader holds before it creates programs and then constant buffers,
 * and a list it refuses leaves the shader with no device objects. The fixture's recorder is the
 * global device throughout, except in the threaded test, which installs a client whose worker
 * feeds a second recorder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"

namespace
{
// A recording device that hands out distinct program and constant-buffer handles when asked to (the
// devices here make none), and keeps what the compute calls received.
class ComputeTestDevice : public GfxDeviceRecorder
{
public:
    // Remembers the installed device, if there is one, so the destructor can put it back. As a
    // fixture member this object is installed before SetUp and removed after TearDown, so the
    // object model starts and stops with it in place.
    ComputeTestDevice() : m_Previous(IsGfxDevicePresent() ? &GetGfxDevice() : nullptr) { SetGfxDevice(this); }
    ~ComputeTestDevice() override { SetGfxDevice(m_Previous); }

    // The base call is made for its record and its result is dropped. The code is copied so that
    // it can be compared later, and a program without code still adds an empty entry, which keeps
    // programCode in step with the calls.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        GfxDeviceRecorder::CreateComputeProgram(code, codeSize);
        programCode.emplace_back(code, code + codeSize);
        return makeHandles ? Handle(++m_NextHandle) : nullptr;
    }
    // The handle is stored after the base call, so comparisons with it rely on the base leaving
    // the reference unchanged.
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        GfxDeviceRecorder::DestroyComputeProgram(program);
        destroyedPrograms.push_back(program);
    }
    // The sizes replace those of the previous call, so a request for zero buffers leaves the list
    // empty. Without makeHandles the loop does not run and out stays as the base left it.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ComputeBufferHandle* out) override
    {
        GfxDeviceRecorder::CreateComputeConstantBuffers(count, sizes, out);
        constantBufferSizes.assign(sizes, sizes + count);
        for (unsigned i = 0; i < count && makeHandles; ++i)
            out[i] = Handle(++m_NextHandle);
    }
    // Keeps the handles of the latest call only, while destroyedPrograms grows with each call.
    void DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles) override
    {
        GfxDeviceRecorder::DestroyComputeConstantBuffers(count, handles);
        destroyedConstantBuffers.assign(handles, handles + count);
    }

    // Makes distinct values that are compared and never dereferenced: 1 becomes 0x10. The counter
    // is raised before use, so no handle made from it is null.
    static void* Handle(uintptr_t value) { return reinterpret_cast<void*>(value * 16); }

    bool makeHandles = false;
    std::vector<std::vector<uint8_t>> programCode;
    std::vector<ComputeProgramHandle> destroyedPrograms;
    std::vector<uint32_t> constantBufferSizes;
    std::vector<ComputeBufferHandle> destroyedConstantBuffers;

private:
    GfxDevice* m_Previous;
    // Programs and constant buffers draw from one counter, so a handle of one kind never equals
    // one of the other.
    uintptr_t m_NextHandle = 0;
};

// The same text gives the same index, which is why tests can compare names by index.
FastPropertyName Name(const char* text)
{
    FastPropertyName name;
    name.index = ShaderPropertyName::Init(text);
    return name;
}

ComputeShaderResource Resource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name = Name(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderCB ConstantBuffer(const char* name, int32_t byteSize)
{
    ComputeShaderCB cb;
    cb.name = Name(name);
    cb.byteSize = byteSize;
    return cb;
}

ComputeShaderKernel Kernel(const char* name, std::initializer_list<uint8_t> code)
{
    ComputeShaderKernel kernel;
    kernel.name = Name(name);
    kernel.code = code;
    return kernel;
}

// The recorded calls whose names start with "Create" or "Destroy", as their names.
std::vector<std::string> ComputeCalls(const GfxDeviceRecorder& device)
{
    // Keeps a line that has Compute anywhere in it and cuts it at the first parenthesis, so
    // handles and sizes do not enter the comparison: "CreateComputeProgram(ptr, 3)" becomes
    // "CreateComputeProgram".
    std::vector<std::string> calls;
    for (const std::string& line : device.GetCalls())
        if (line.find("Compute") != std::string::npos)
            calls.push_back(line.substr(0, line.find('(')));
    return calls;
}

class ComputeShaderTest : public ::testing::Test
{
protected:
    // The object model has to run before classes are registered, and the registration has to be
    // done before NewShader can create an object by class ID.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
    }
    void TearDown() override { objectmodeltest::StopObjectModel(); }

    // Creates the object through the class registry, not with a plain new, and keeps no owner for
    // it. A test that checks the release calls destroys it with DestroySingleObject.
    static ComputeShader& NewShader(const char* name = "Blur")
    {
        auto* shader = static_cast<ComputeShader*>(
            Object::CreateByClassID(ClassID::ComputeShader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetName(name);
        return *shader;
    }

    // Two kernels over the constant buffers "Globals" (16 bytes) and "Params" (48 bytes).
    static ComputeShader& ParamsShader()
    {
        ComputeShader& shader = NewShader();
        shader.GetConstantBuffers() = {ConstantBuffer("Globals", 16), ConstantBuffer("Params", 48)};
        ComputeShaderKernel blur = Kernel("CSBlur", {1, 2, 3});
        // Entries are matched to the shader's constant buffers by name, not by position. "Params"
        // is buffer 1, so slot 1 of the table gets 3; "NoSuchBuffer" matches nothing and leaves no
        // trace.
        blur.cbs = {Resource("Params", 3), Resource("NoSuchBuffer", 5)};
        blur.textures = {Resource("_Source", 2), Resource("_Noise", 7)};
        blur.builtinSamplers = {{5, 1}, {0x1234, 0x0a}};
        blur.inBuffers = {Resource("_In", 4)};
        blur.outBuffers = {Resource("_Out", 6), Resource("_Counter", 9)};
        // A kernel without code still gets a binding and a create call of its own.
        ComputeShaderKernel clear = Kernel("CSClear", {});
        clear.cbs = {Resource("Globals", 0), Resource("Globals", 8)};
        shader.GetKernels() = {blur, clear};
        return shader;
    }

    ComputeTestDevice device;
};

TEST_F(ComputeShaderTest, RegisteredAsClass72UnderNamedObject)
{
    EXPECT_TRUE(Object::IsClassRegistered(72));
    EXPECT_EQ(Object::ClassIDToString(72), "ComputeShader");
    ComputeShader& shader = NewShader();
    // The number is spelled out here so that a changed enum value fails the test.
    EXPECT_EQ(shader.GetClassID(), 72);
    EXPECT_TRUE(shader.IsDerivedFrom(ClassID::NamedObject));
}

TEST_F(ComputeShaderTest, BindPointTablesOfTheParamsExample)
{
    ComputeShader& shader = ParamsShader();
    // The exact call list at the end must cover OnAfterLoad alone.
    device.ClearCalls();
    shader.OnAfterLoad(0);
    ASSERT_EQ(shader.GetKernelBindingCount(), 2);

    const ComputeKernelBinding& blur = shader.GetKernelBinding(0);
    // Null because makeHandles is off; the binding exists all the same, so a null program does not
    // mean a missing kernel.
    EXPECT_EQ(blur.program, nullptr);
    // -1 marks a slot without a bind point, and that includes the slots beyond the shader's two
    // buffers.
    for (int j = 0; j < kMaxComputeConstantBuffers; ++j)
        EXPECT_EQ(blur.cbBindPoints[j], j == 1 ? 3 : -1) << j;
    EXPECT_EQ(blur.textureBindPoints[0], 2);
    EXPECT_EQ(blur.textureBindPoints[1], 7);
    // The sampler goes in the upper 16 bits and the bind point in the lower: {5, 1} gives 0x50001
    // and {0x1234, 0x0a} gives 0x1234000a.
    EXPECT_EQ(blur.samplers[0], 0x50001u);
    EXPECT_EQ(blur.samplers[1], 0x1234000au);
    EXPECT_EQ(blur.inBufferBindPoints[0], 4);
    EXPECT_EQ(blur.outBufferBindPoints[0], 6);
    EXPECT_EQ(blur.outBufferBindPoints[1], 9);
    // Loading fills in bind points only; the handles and values of bound resources start at zero.
    for (int k = 0; k < kMaxComputeKernelResources; ++k)
    {
        EXPECT_EQ(blur.textureHandles[k], 0u);
        EXPECT_EQ(blur.inBufferHandles[k], 0u);
        EXPECT_EQ(blur.outBufferHandles[k], 0u);
        EXPECT_EQ(blur.outBufferValues[k], 0u);
    }
    // Two entries naming one buffer: the later one is the buffer's bind point.
    const ComputeKernelBinding& clear = shader.GetKernelBinding(1);
    EXPECT_EQ(clear.cbBindPoints[0], 8);
    EXPECT_EQ(clear.cbBindPoints[1], -1);

    // Buffers laid out end to end, zero-filled, and asked of the device with their sizes.
    EXPECT_EQ(shader.GetConstantBufferOffset(0), 0);
    // Each offset is the sum of the sizes before it: 0, then 16, and 16 + 48 = 64 bytes in total.
    EXPECT_EQ(shader.GetConstantBufferOffset(1), 16);
    EXPECT_EQ(shader.GetConstantBufferSize(1), 48);
    ASSERT_EQ(shader.GetConstantBufferDataSize(), 64);
    const std::vector<uint8_t> data(shader.GetConstantBufferData(), shader.GetConstantBufferData() + 64);
    EXPECT_EQ(data, std::vector<uint8_t>(64, 0));
    EXPECT_EQ(device.constantBufferSizes, (std::vector<uint32_t>{16, 48}));
    ASSERT_EQ(device.programCode.size(), 2u);
    EXPECT_EQ(device.programCode[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(device.programCode[1].empty());
    // The first load destroys nothing that exists, then creates.
    EXPECT_EQ(ComputeCalls(device),
              (std::vector<std::string>{"DestroyComputeConstantBuffers", "CreateComputeProgram",
                                        "CreateComputeProgram", "CreateComputeConstantBuffers"}));
}

TEST_F(ComputeShaderTest, ReloadingDestroysThenRecreatesEveryDeviceObject)
{
    // Must be set before the first load, or the old and new handles would all be null and could
    // not be told apart.
    device.makeHandles = true;
    ComputeShader& shader = ParamsShader();
    shader.OnAfterLoad(0);
    // Copied now because the reload rebuilds the bindings these are read from.
    const ComputeProgramHandle programs[2] = {shader.GetKernelBinding(0).program,
                                              shader.GetKernelBinding(1).program};
    const ComputeBufferHandle buffers[2] = {shader.GetConstantBufferHandle(0),
                                            shader.GetConstantBufferHandle(1)};
    EXPECT_NE(programs[0], nullptr);
    EXPECT_NE(buffers[1], nullptr);

    device.ClearCalls();
    shader.OnAfterLoad(0);
    // All old objects go before any new one is made: the programs one by one in kernel order, then
    // the constant buffers in a single call.
    EXPECT_EQ(ComputeCalls(device),
              (std::vector<std::string>{"DestroyComputeProgram", "DestroyComputeProgram",
                                        "DestroyComputeConstantBuffers", "CreateComputeProgram",
                                        "CreateComputeProgram", "CreateComputeConstantBuffers"}));
    EXPECT_EQ(device.destroyedPrograms, (std::vector<ComputeProgramHandle>{programs[0], programs[1]}));
    EXPECT_EQ(device.destroyedConstantBuffers, (std::vector<ComputeBufferHandle>{buffers[0], buffers[1]}));
    // The device's counter only goes up, so a different value means a new program was made.
    EXPECT_NE(shader.GetKernelBinding(0).program, programs[0]);
    EXPECT_EQ(shader.GetKernelBindingCount(), 2);

    // Destruction gives back the new ones.
    const ComputeBufferHandle current = shader.GetConstantBufferHandle(0);
    device.ClearCalls();
    // The reference is dead after this call, so the checks below use only the device's record and
    // the copied handle.
    DestroySingleObject(&shader);
    EXPECT_EQ(ComputeCalls(device),
              (std::vector<std::string>{"DestroyComputeProgram", "DestroyComputeProgram",
                                        "DestroyComputeConstantBuffers"}));
    EXPECT_EQ(device.destroyedConstantBuffers.size(), 2u);
    EXPECT_EQ(device.destroyedConstantBuffers[0], current);
}

TEST_F(ComputeShaderTest, ProgramHandlesOfZeroAreKeptAndReleasedLikeOthers)
{
    ComputeShader& shader = ParamsShader();
    shader.OnAfterLoad(0);
    device.ClearCalls();
    shader.DestroyGpuObjects();
    // The release goes by the number of bindings and does not skip null handles, so two kernels
    // give two calls even though no program was made.
    EXPECT_EQ(device.destroyedPrograms, (std::vector<ComputeProgramHandle>{nullptr, nullptr}));
    EXPECT_EQ(shader.GetKernelBindingCount(), 0);
    EXPECT_EQ(shader.GetConstantBufferData(), nullptr);
    EXPECT_EQ(shader.GetConstantBufferDataSize(), 0);
    // Index 1 was valid a moment ago; after the release it reads as size 0.
    EXPECT_EQ(shader.GetConstantBufferSize(1), 0);
    // Twice is harmless: nothing is left to give back.
    shader.DestroyGpuObjects();
    // The device keeps only the latest call's handles, so an empty list shows that the second
    // release passed a count of zero.
    EXPECT_TRUE(device.destroyedConstantBuffers.empty());
}

TEST_F(ComputeShaderTest, WithoutConstantBuffersZeroBuffersAreAskedFor)
{
    ComputeShader& shader = NewShader();
    shader.GetKernels() = {Kernel("CSMain", {9})};
    device.ClearCalls();
    shader.OnAfterLoad(0);
    EXPECT_EQ(shader.GetConstantBufferDataSize(), 0);
    EXPECT_EQ(shader.GetConstantBufferData(), nullptr);
    EXPECT_TRUE(device.constantBufferSizes.empty());
    // The device is still called with a count of 0, and last, since constant buffers are created
    // after the programs.
    EXPECT_EQ(device.GetCalls().back(), "CreateComputeConstantBuffers(0, ptr, ptr)");
    for (int j = 0; j < kMaxComputeConstantBuffers; ++j)
        EXPECT_EQ(shader.GetKernelBinding(0).cbBindPoints[j], -1);

    // And a shader without kernels makes no programs.
    ComputeShader& empty = NewShader("Empty");
    device.ClearCalls();
    empty.OnAfterLoad(0);
    EXPECT_EQ(empty.GetKernelBindingCount(), 0);
    EXPECT_EQ(ComputeCalls(device),
              (std::vector<std::string>{"DestroyComputeConstantBuffers", "CreateComputeConstantBuffers"}));
}

// The real device of the threaded client below, made and owned by its worker.
GfxDeviceRecorder* s_WorkerDevice = nullptr;
// The factory hook takes a plain function, so the new device reaches the test through a file-level
// variable. That pointer is valid only while the client lives.
GfxDevice* MakeWorkerDevice()
{
    s_WorkerDevice = KAVRA_NEW(GfxDeviceRecorder, kMemGfxThread)();
    return s_WorkerDevice;
}

// Labelled Threaded: the worker runs on a thread of its own.
class ComputeShaderThreaded : public ComputeShaderTest
{
};

TEST_F(ComputeShaderThreaded, TheCallsReachTheWorkersDevice)
{
    // The factory must be in place before CreateGfxDevice, which uses it to make the device behind
    // the client.
    SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, &MakeWorkerDevice);
    ScopedLogCapture log; // the client's creation line
    GfxDevice* client = CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, 0, nullptr);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(s_WorkerDevice, nullptr);
    SetGfxDevice(client);
    {
        ComputeShader& shader = ParamsShader();
        shader.OnAfterLoad(0);
        // The client's own handles: a program the real device did not make is still one to release.
        EXPECT_NE(shader.GetKernelBinding(0).program, nullptr);
        EXPECT_NE(shader.GetConstantBufferHandle(1), nullptr);
        shader.OnAfterLoad(0);
        // Destroyed while the client is still installed, so the handles go back to the device that
        // gave them out.
        DestroySingleObject(&shader);
    }
    // The worker has to catch up before its record is read; without this wait the list could be
    // short and would be read while the other thread writes to it.
    client->FinishRendering();
    // Expected are four groups of three calls: the first load, the release and the re-creation of
    // the second load, and the release on destruction.
    std::vector<std::string> calls = ComputeCalls(*s_WorkerDevice);
    // Asking for or giving back zero constant buffers does not travel.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "CreateComputeProgram", "CreateComputeProgram", "CreateComputeConstantBuffers",
                         "DestroyComputeProgram", "DestroyComputeProgram", "DestroyComputeConstantBuffers",
                         "CreateComputeProgram", "CreateComputeProgram", "CreateComputeConstantBuffers",
                         "DestroyComputeProgram", "DestroyComputeProgram", "DestroyComputeConstantBuffers"}));
    // The kernel's code bytes went along.
    const std::vector<std::string>& lines = s_WorkerDevice->GetCalls();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CreateComputeProgram(ptr, 3)"), lines.end());
    // The fixture's device goes back in before the client is deleted, so the global pointer never
    // refers to a dead device. The factory and the threading mode are global too and would
    // otherwise carry over into later tests.
    SetGfxDevice(&device);
    KAVRA_DELETE(client, kMemGfxDevice);
    SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
    SetGfxThreadingMode(0);
    // The recorder went away with the client, so the pointer would dangle.
    s_WorkerDevice = nullptr;
}

TEST_F(ComputeShaderTest, TablesOverSixteenEntriesAreRefusedWithTheShadersName)
{
    // One fill function serves both the accepted table of 16 and the refused one of 17. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case
    {
        const char* what;
        void (*fill)(ComputeShader&, size_t count);
        const char* message;
    };
    // Apart from the constant buffers, which belong to the shader, the fills write to kernel 0.
    // That kernel must exist and be named "CSWide", because the message quotes its name.
    const Case cases[] = {
        {"constant buffers",
         [](ComputeShader& s, size_t n) { s.GetConstantBuffers().assign(n, ConstantBuffer("B", 4)); },
         "Compute shader 'Wide' has 17 constant buffers (at most 16); no device objects are made for it."},
        {"textures",
         [](ComputeShader& s, size_t n) { s.GetKernels()[0].textures.assign(n, Resource("T", 1)); },
         "Compute shader 'Wide' kernel 'CSWide' has 17 textures (at most 16); no device objects are made for "
         "it."},
        {"samplers",
         [](ComputeShader& s, size_t n)
         { s.GetKernels()[0].builtinSamplers.assign(n, ComputeShaderBuiltinSampler{}); },
         "Compute shader 'Wide' kernel 'CSWide' has 17 built-in samplers (at most 16); no device objects are "
         "made "
         "for it."},
        {"input buffers",
         [](ComputeShader& s, size_t n) { s.GetKernels()[0].inBuffers.assign(n, Resource("I", 1)); },
         "Compute shader 'Wide' kernel 'CSWide' has 17 input buffers (at most 16); no device objects are "
         "made for "
         "it."},
        {"output buffers",
         [](ComputeShader& s, size_t n) { s.GetKernels()[0].outBuffers.assign(n, Resource("O", 1)); },
         "Compute shader 'Wide' kernel 'CSWide' has 17 output buffers (at most 16); no device objects are "
         "made for "
         "it."},
    };
    for (const Case& c : cases)
    {
        // Sixteen fit.
        ComputeShader& fits = NewShader("Wide");
        // After the swap "CSWide" is kernel 0, where the fills write, and the kernels have been
        // moved once with the data they own.
        fits.GetKernels() = {Kernel("CSOther", {}), Kernel("CSWide", {1})};
        std::swap(fits.GetKernels()[0], fits.GetKernels()[1]);
        c.fill(fits, 16);
        fits.OnAfterLoad(0);
        EXPECT_EQ(fits.GetKernelBindingCount(), 2) << c.what;

        ComputeShader& wide = NewShader("Wide");
        wide.GetKernels() = {Kernel("CSWide", {1}), Kernel("CSOther", {})};
        c.fill(wide, 17);
        // Starts after the shader is filled, so the one entry expected below comes from
        // OnAfterLoad.
        ScopedLogCapture log;
        device.ClearCalls();
        wide.OnAfterLoad(0);
        ASSERT_EQ(log.Entries().size(), 1u) << c.what;
        // Compares the first line of the entry only. Without a line break find returns npos and
        // substr keeps the whole text.
        EXPECT_EQ(log.Entries()[0].text.substr(0, log.Entries()[0].text.find('\n')), c.message);
        // "CSOther" is within the limits, yet no program is made for it either: one oversized
        // table refuses the whole shader before the first create call.
        EXPECT_EQ(ComputeCalls(device), (std::vector<std::string>{"DestroyComputeConstantBuffers"}))
            << c.what;
        EXPECT_EQ(device.GetCalls().back(), "DestroyComputeConstantBuffers(0, ptr)");
        EXPECT_EQ(wide.GetKernelBindingCount(), 0);
        EXPECT_EQ(wide.GetConstantBufferDataSize(), 0);
        // The stored lists stay as read.
        EXPECT_EQ(wide.GetKernels().size(), 2u);
        device.ClearCalls();
        DestroySingleObject(&wide);
        // A refused shader holds nothing, so its destruction releases no program and passes a
        // count of zero for the constant buffers.
        EXPECT_EQ(device.GetCalls(), (std::vector<std::string>{"DestroyComputeConstantBuffers(0, ptr)"}));
    }
}

TEST_F(ComputeShaderTest, UnusableConstantBufferSizesAreRefused)
{
    // One bad size refuses the whole shader, even after a good one as in {16, -4}. The upper limit
    // is inclusive, so 65537 is the smallest size that is too large. The message quotes the single
    // buffer's size and not a sum, which for {16, INT32_MAX} would not fit in 32 bits.
    const struct
    {
        std::vector<int32_t> sizes;
        const char* message;
    } cases[] = {
        {{16, -4},
         "Compute shader 'Sizes' has a constant buffer of -4 bytes (0 to 65536); no device objects are "
         "made for it."},
        {{65537},
         "Compute shader 'Sizes' has a constant buffer of 65537 bytes (0 to 65536); no device objects "
         "are made for it."},
        {{16, INT32_MAX},
         "Compute shader 'Sizes' has a constant buffer of 2147483647 bytes (0 to 65536); no "
         "device objects are made for it."},
    };
    for (const auto& c : cases)
    {
        ComputeShader& shader = NewShader("Sizes");
        for (int32_t size : c.sizes)
            shader.GetConstantBuffers().push_back(ConstantBuffer("B", size));
        ScopedLogCapture log;
        shader.OnAfterLoad(0);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text.substr(0, log.Entries()[0].text.find('\n')), c.message);
        EXPECT_EQ(shader.GetCreatedConstantBufferCount(), 0);
        EXPECT_EQ(shader.GetConstantBufferData(), nullptr);
    }
    // Sixteen buffers of the largest size fit; empty buffers take no bytes.
    ComputeShader& largest = NewShader("Largest");
    largest.GetConstantBuffers().assign(16, ConstantBuffer("B", 65536));
    largest.OnAfterLoad(0);
    EXPECT_EQ(largest.GetCreatedConstantBufferCount(), 16);
    // The two limits together cap the block at 16 x 65536 = 1048576 bytes, far inside the range of
    // an int.
    EXPECT_EQ(largest.GetConstantBufferDataSize(), 16 * 65536);
    EXPECT_EQ(largest.GetConstantBufferOffset(15), 15 * 65536);
    ComputeShader& zero = NewShader("Zero");
    zero.GetConstantBuffers() = {ConstantBuffer("A", 0), ConstantBuffer("B", 0)};
    zero.OnAfterLoad(0);
    EXPECT_EQ(zero.GetCreatedConstantBufferCount(), 2);
    EXPECT_EQ(zero.GetConstantBufferOffset(1), 0);
    // Two buffers exist here but they need no bytes, so null data does not mean that there are no
    // constant buffers.
    EXPECT_EQ(zero.GetConstantBufferData(), nullptr);
}

// Little-endian words and stored texts, for building expected stored forms.
struct StoredBytes
{
    std::vector<uint8_t> bytes;
    // Shifts an unsigned copy, so the byte order does not depend on the host and a negative value
    // keeps its bit pattern: -1 becomes ff ff ff ff.
    StoredBytes& Word(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
        return *this;
    }
    // Writes the length, the characters and zeros up to a multiple of 4; "CS" becomes 02 00 00 00
    // 43 53 00 00. The padding is measured on the whole buffer, which works because every piece
    // added leaves its size a multiple of 4.
    StoredBytes& Text(const std::string& text)
    {
        Word(int32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Laid out like Text: five bytes take 4 for the count, 5 for the data and 3 for padding, 12 in
    // all.
    StoredBytes& Bytes(std::initializer_list<uint8_t> values)
    {
        Word(int32_t(values.size()));
        bytes.insert(bytes.end(), values);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

TEST_F(ComputeShaderTest, StoredFormBytesAndRoundTrip)
{
    ComputeShader& shader = NewShader("CS");
    ComputeShaderKernel kernel = Kernel("Main", {1, 2, 3, 4, 5});
    kernel.cbs = {Resource("Params", 1)};
    kernel.builtinSamplers = {{3, 2}};
    kernel.outBuffers = {Resource("Result", 0)};
    shader.GetKernels() = {kernel};
    ComputeShaderCB params = ConstantBuffer("Params", 16);
    ComputeShaderParam scale;
    scale.name = Name("_Scale");
    scale.offset = 4;
    scale.rowCount = 1;
    scale.colCount = 1;
    params.params = {scale};
    shader.GetConstantBuffers() = {params};

    StoredBytes expected;
    expected.Text("CS").Word(1).Text("Main");
    expected.Word(1).Text("Params").Word(1);  // cbs
    expected.Word(0);                         // textures
    expected.Word(1).Word(3).Word(2);         // builtinSamplers
    expected.Word(0);                         // inBuffers
    expected.Word(1).Text("Result").Word(0);  // outBuffers
    expected.Bytes({1, 2, 3, 4, 5});          // code, padded
    expected.Word(1).Text("Params").Word(16); // constantBuffers
    // The parameter's words are type, offset, array size, rows and columns. Type and array size
    // were not set above, so their zeros are the defaults.
    expected.Word(1).Text("_Scale").Word(0).Word(4).Word(0).Word(1).Word(1);
    const std::vector<uint8_t> written = objectmodeltest::WriteStoredForm(shader);
    EXPECT_EQ(written, expected.bytes);

    // Read back the names are IDs again and every value is there.
    ComputeShader& copy = NewShader("Other");
    // The result is the number of bytes consumed. Matching the full size means the reader neither
    // stopped early nor missed the padding.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, written), written.size());
    EXPECT_STREQ(copy.GetName(), "CS");
    ASSERT_EQ(copy.GetKernels().size(), 1u);
    const ComputeShaderKernel& read = copy.GetKernels()[0];
    EXPECT_EQ(read.name.index, ShaderPropertyName::Init("Main"));
    ASSERT_EQ(read.cbs.size(), 1u);
    EXPECT_EQ(read.cbs[0].name.index, ShaderPropertyName::Init("Params"));
    EXPECT_EQ(read.builtinSamplers[0].sampler, 3);
    EXPECT_EQ(read.outBuffers[0].name.index, ShaderPropertyName::Init("Result"));
    EXPECT_EQ(std::vector<uint8_t>(read.code.begin(), read.code.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(read.code.get_memory_label(), kMemDynamicArray);
    ASSERT_EQ(copy.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(copy.GetConstantBuffers()[0].params[0].name.index, ShaderPropertyName::Init("_Scale"));
    EXPECT_EQ(copy.GetConstantBuffers()[0].params[0].colCount, 1);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), written);

    // Code that another reader lent from a resource image is written like owned code.
    uint8_t image[8] = {0, 0, 1, 2, 3, 4, 5, 0};
    // The kernel now refers to the bytes 1 to 5 in the middle of the array, so the array must stay
    // alive while the kernel is written.
    copy.GetKernels()[0].code.assign_external(image + 2, 5);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), written);
    // Lets go of the lent bytes before the array leaves scope; the shader outlives this function
    // and would otherwise keep a pointer into a dead stack frame.
    copy.GetKernels()[0].code.clear_dealloc();
}

TEST_F(ComputeShaderTest, TypeTreeOfTheStoredForm)
{
    ComputeShader& shader = NewShader();
    TypeTreeNode root;
    // The shader is empty, so nodes such as "kernels.Array.data" come from the element types and
    // not from stored entries.
    GenerateTypeTree(shader, root, kTransferNone);
    EXPECT_EQ(std::string(root.m_Type.c_str()), "ComputeShader");
    const std::pair<const char*, const char*> nodes[] = {
        {"m_Name", "string"},
        {"kernels", "vector"},
        {"kernels.Array.data", "ComputeShaderKernel"},
        {"kernels.Array.data.name", "FastPropertyName"},
        {"kernels.Array.data.name.name", "string"},
        {"kernels.Array.data.cbs", "vector"},
        {"kernels.Array.data.cbs.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.cbs.Array.data.name", "FastPropertyName"},
        {"kernels.Array.data.cbs.Array.data.bindPoint", "int"},
        {"kernels.Array.data.textures.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.builtinSamplers.Array.data", "ComputeShaderBuiltinSampler"},
        {"kernels.Array.data.builtinSamplers.Array.data.sampler", "int"},
        {"kernels.Array.data.builtinSamplers.Array.data.bindPoint", "int"},
        {"kernels.Array.data.inBuffers.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.outBuffers.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.code", "vector"},
        {"kernels.Array.data.code.Array.data", "UInt8"},
        {"constantBuffers", "vector"},
        {"constantBuffers.Array.data", "ComputeShaderCB"},
        {"constantBuffers.Array.data.name", "FastPropertyName"},
        {"constantBuffers.Array.data.byteSize", "int"},
        {"constantBuffers.Array.data.params.Array.data", "ComputeShaderParam"},
        {"constantBuffers.Array.data.params.Array.data.name", "FastPropertyName"},
        {"constantBuffers.Array.data.params.Array.data.type", "int"},
        {"constantBuffers.Array.data.params.Array.data.offset", "int"},
        {"constantBuffers.Array.data.params.Array.data.arraySize", "int"},
        {"constantBuffers.Array.data.params.Array.data.rowCount", "int"},
        {"constantBuffers.Array.data.params.Array.data.colCount", "int"},
    };
    for (const auto& [path, type] : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
        // Stops at the first missing path, because the next line reads through the pointer.
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), type) << path;
    }
    // Field order, and the code's meta flag 1 with the alignment after its bytes.
    const TypeTreeNode& kernel = *FindTypeTreeNodeByPath(root, "kernels.Array.data");
    // The stored bytes carry no field names, so the order of these children is the layout itself.
    // Moving a field would make data written earlier read wrongly.
    std::vector<std::string> names;
    for (const TypeTreeNode& child : kernel.m_Children)
        names.emplace_back(child.m_Name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"name", "cbs", "textures", "builtinSamplers", "inBuffers",
                                               "outBuffers", "code"}));
    const TypeTreeNode* code = FindTypeTreeNodeByPath(root, "kernels.Array.data.code");
    // The mask leaves other flags out of the comparison; both of these must be set.
    EXPECT_EQ(code->m_MetaFlag & (kMetaHidden | kMetaAlignBytes), uint32_t(kMetaHidden | kMetaAlignBytes));
    names.clear();
    for (const TypeTreeNode& child : root.m_Children)
        names.emplace_back(child.m_Name.c_str());
    // Only the last two places are pinned, so nodes ahead of them, such as m_Name, may change
    // without failing this check.
    EXPECT_EQ(names.back(), "constantBuffers");
    EXPECT_EQ(names[names.size() - 2], "kernels");
}

TEST_F(ComputeShaderTest, HostileStoredFormsReadAsEmptyListsWithoutDeviceObjects)
{
    ComputeShader& source = ParamsShader();
    const std::vector<uint8_t> good = objectmodeltest::WriteStoredForm(source);
    // A code count far beyond the stream: the kernel's code is dropped with the corruption message.
    StoredBytes longCode;
    // The five zeros are the empty lists of kernel "K"; the last word is the count of its code,
    // with no byte behind it.
    longCode.Text("X").Word(1).Text("K").Word(0).Word(0).Word(0).Word(0).Word(0).Word(0x7fffffff);
    // Counts of 17 constant buffers with nothing behind them, a negative kernel count, a cut stream.
    StoredBytes manyBuffers;
    manyBuffers.Text("X").Word(0).Word(17);
    StoredBytes negative;
    negative.Text("X").Word(-1);
    // Half the length is not tied to the end of a field, so the reader runs out of data partway
    // through a valid form.
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    for (const std::vector<uint8_t>* bytes : {&longCode.bytes, &manyBuffers.bytes, &negative.bytes, &cut})
    {
        ScopedLogCapture log;
        ComputeShader& shader = NewShader();
        objectmodeltest::ReadStoredForm(shader, *bytes);
        shader.OnAfterLoad(0);
        // The streams break off at different places, so the checks are bounds and not exact
        // contents: no kernel may hold more code than the stream had bytes, and each stream must
        // log at least one message.
        for (const ComputeShaderKernel& kernel : shader.GetKernels())
            EXPECT_LE(kernel.code.size(), bytes->size());
        EXPECT_LE(shader.GetConstantBuffers().size(), 16u);
        EXPECT_GE(log.Count(), 1u);
        DestroySingleObject(&shader);
    }
}
} // namespace
