/*
 * Gives texture tests a device whose uploads and call lines can be inspected, and a fixture that
 * installs it around each test. Texture code reaches the device through the global pointer set in
 * SetUp, the device stores what it receives, and the test then reads uploads or Calls(). The
 * fixture works on process-wide state, so graphics caps and texture state are reset both before
 * and after a test to keep one test from influencing the next.
 */
#pragma once

// A recording device that also keeps the bytes of every 2D upload, and the object-model fixture of the
// texture tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace texturetest
{
struct Upload
{
    TextureID texture;
    int width, height, format, mipCount, skip;
    uint32_t flags;
    std::vector<uint8_t> bytes; // one image of srcSize bytes
};

class CapturingDevice : public GfxDeviceRecorder
{
public:
    using GfxDevice::SetRendererKind;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                         int colorSpace) override
    {
        GfxDeviceRecorder::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount,
                                           uploadFlags, skipMipLevels, usageMode, colorSpace);
        Upload upload{texture, width, height, format, mipCount, skipMipLevels, uploadFlags, {}};
        // A null or empty source still adds an entry, with bytes left empty, so the size of
        // uploads counts calls rather than images.
        if (srcData != nullptr && srcSize > 0)
            upload.bytes.assign(srcData, srcData + srcSize);
        uploads.push_back(upload);
        // Runs after the entry is stored, so a callback can already read this upload as
        // uploads.back().
        if (onUpload)
            onUpload();
    }
    // Lines whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : GetCalls())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        return lines;
    }
    // Separate from the recorded call lines: ClearCalls leaves it alone, so a test that counts
    // uploads from zero must clear it too.
    std::vector<Upload> uploads;
    std::function<void()> onUpload;
};

inline std::vector<std::string> Lines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    // Keeps the first line of a message; without a newline, find returns npos and substr keeps the
    // whole text.
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

class TextureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        ResetGraphicsCaps();
        // Must follow the reset above, which would otherwise overwrite it.
        GetGraphicsCaps().npotSupport = 2;
        Texture::ResetProcessState();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Stops the object model while the device is still installed, so texture cleanup done here
        // has a device to call. The global pointer is cleared next, before the fixture and its
        // device member are destroyed.
        objectmodeltest::StopObjectModel();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }
    Texture2D* NewTexture()
    {
        return static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }
    std::string Id(TextureID id) { return std::to_string(id); }

    CapturingDevice device;
};
} // namespace texturetest
