// Built shaders dropped on the main thread while the threaded device's worker frees their variants: the
// variants of a program share blocks, and the worker's frees (not the main thread's drop) give them back.
// Labelled Threaded: the worker runs on a thread of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

namespace
{
// The thread that runs the tests.
ThreadID s_TestThread{};

// The worker's device: counts the variants it frees, and those among them that it freed on the tests'
// thread.
class VariantFreeingDevice : public GfxDeviceRecorder
{
public:
    VariantFreeingDevice() { SetRendererKind(kGfxRendererOpenGLES20); }
    void DestroySubProgram(Surfex::SubProgram* subProgram) override
    {
        if (subProgram != nullptr)
        {
            freed.fetch_add(1);
            if (GetCurrentThreadID() == s_TestThread)
                freedOnMainThread.fetch_add(1);
        }
        GfxDeviceRecorder::DestroySubProgram(subProgram);
    }
    std::atomic<int> freed{0};
    std::atomic<int> freedOnMainThread{0};
};

VariantFreeingDevice* s_VariantFreeingDevice = nullptr;
GfxDevice* MakeVariantFreeingDevice()
{
    s_VariantFreeingDevice = KAVRA_NEW(VariantFreeingDevice, kMemGfxThread)();
    return s_VariantFreeingDevice;
}

// One pass whose vertex program has `variants` keyword variants (and whose fragment program has one).
std::string ShaderWithVariants(int variants)
{
    std::string text = "Shader \"Blocks\" { SubShader { Pass { Program \"vp\" {\n";
    for (int i = 0; i < variants; ++i)
        text += "SubProgram \"gles \" { Keywords { \"BLOCK_KEYWORD_" + std::to_string(i) +
                "\" } \"!!GLES normal\" }\n";
    return text + "}\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}

class SubProgramBlockThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_TestThread = GetCurrentThreadID();
        Surfex::InitializeShaderSystem();
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, &MakeVariantFreeingDevice);
        ScopedLogCapture quiet; // the client's creation line
        client = CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, 0, nullptr);
        ASSERT_NE(client, nullptr);
        ASSERT_NE(s_VariantFreeingDevice, nullptr);
        SetGfxDevice(client);
    }
    // Builds and drops the shader once, so that the name and keyword registries hold its names, and
    // answers what the label Shader holds then.
    int64_t WarmUp(const std::string& text)
    {
        Surfex::DestroyTestShader(Surfex::BuildShaderFromText(text));
        client->FinishRendering();
        s_VariantFreeingDevice->freed.store(0);
        return GetMemoryManager().GetAllocationCount(kMemShader);
    }
    void TearDown() override
    {
        SetGfxDevice(&mainDevice);
        if (client != nullptr)
            KAVRA_DELETE(client, kMemGfxDevice);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(0);
        s_VariantFreeingDevice = nullptr;
        Surfex::CleanupShaderSystem();
    }

    ShaderTestDevice mainDevice;
    Surfex::ScopedFakeProgramMaker maker;
    GfxDevice* client = nullptr;
};
} // namespace

TEST_F(SubProgramBlockThreads, TheWorkerFreesTheVariantsAndTheirBlockAfterTheShaderIsGone)
{
    const int64_t shaderBlocks = WarmUp(ShaderWithVariants(24));
    Surfex::RuntimeShader* shader = Surfex::BuildShaderFromText(ShaderWithVariants(24));
    ASSERT_NE(shader, nullptr);
    Surfex::Program* program = Surfex::FirstPass(*shader).GetState()->GetProgram(Surfex::kProgramVertex);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetVariantCount(), 24u);
    // The variants fill blocks of the small capacity in text order, one block after another.
    const size_t capacity = Surfex::SubProgramBlock::GetSmallCapacity();
    size_t blocks = 0;
    for (size_t i = 0; i < program->GetVariantCount(); ++i)
    {
        const Surfex::SubProgramBlock* block = program->GetVariant(i)->GetBlock();
        ASSERT_NE(block, nullptr) << i;
        const Surfex::SubProgram* first = program->GetVariant(i - i % capacity);
        EXPECT_EQ(block, first->GetBlock()) << i;
        EXPECT_EQ(program->GetVariant(i), first + i % capacity) << i;
        if (i % capacity == 0)
        {
            ++blocks;
            if (i != 0)
            {
                EXPECT_NE(block, program->GetVariant(i - 1)->GetBlock()) << i;
            }
        }
    }
    EXPECT_EQ(blocks, (24 + capacity - 1) / capacity);

    Surfex::DestroyTestShader(shader);
    client->FinishRendering();
    EXPECT_EQ(s_VariantFreeingDevice->freed.load(), 24 + 1);
    EXPECT_EQ(s_VariantFreeingDevice->freedOnMainThread.load(), 0);
    // The blocks went with the worker's last frees; nothing else of the shader is left either.
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), shaderBlocks);
}

TEST_F(SubProgramBlockThreads, BuildsGoOnWhileTheWorkerFreesEarlierShadersVariants)
{
    const std::string text = ShaderWithVariants(32);
    const int64_t shaderBlocks = WarmUp(text);
    int built = 0;
    for (int round = 0; round < 40; ++round)
    {
        Surfex::RuntimeShader* shader = Surfex::BuildShaderFromText(text);
        ASSERT_NE(shader, nullptr) << round;
        ++built;
        Surfex::DestroyTestShader(shader);
    }
    client->FinishRendering();
    EXPECT_EQ(s_VariantFreeingDevice->freed.load(), (32 + 1) * built);
    EXPECT_EQ(s_VariantFreeingDevice->freedOnMainThread.load(), 0);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemShader), shaderBlocks);
}
