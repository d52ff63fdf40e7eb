#pragma once

// The base of GL tests: the process's EGL context made current, a fake shell installed, the capability
// record at its defaults, the GL call counts at zero and every platform folder (so the program binary
// cache) under a fresh temporary folder. After each test: no GL error pending, and no error message
// from the driver's debug output during the test unless the test allowed them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLCallCounter.h"

class TemporaryFolder;

// SetupGLESRendering makes the test context current and reports 64x64; memory, generation and the OS
// range are settable.
class FakeGLShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return api; }
    void SendFrameStats() override {}
    bool SetupGLESRendering(int requestedAPI, int& width, int& height) override;
    int GetPhysicalMemoryMB() override { return physicalMemoryMB; }
    int GetDeviceGeneration() override { return deviceGeneration; }
    bool IsOSVersionInRange(const char* lowest, const char* limit) override;

    int api = 3;
    int physicalMemoryMB = 1024;
    int deviceGeneration = 0;
    // The OS version IsOSVersionInRange compares with.
    std::string osVersion = "9.0";
    int setupCalls = 0;
    int lastSetupAPI = 0;
};

class GLTest : public testing::Test
{
protected:
    GLTest();
    ~GLTest() override;
    void SetUp() override;
    void TearDown() override;

    // The context was asked for ES 2 (the ES 2.0 program).
    bool IsES2() const { return EglTestContext::Get().GetRequestedVersion() == 2; }
    // The capability rule of the context's version on the process-wide record (its console lines kept
    // out of the output).
    void FillCaps();
    // Driver error messages are expected from here to the end of the test.
    void AllowGLDebugErrors();
    // Driver error messages seen so far.
    int GetGLDebugErrorCount() const;
    const std::string& GetCachesRoot() const;

    FakeGLShell shell;

private:
    std::unique_ptr<TemporaryFolder> m_Folder;
};
