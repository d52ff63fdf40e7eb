/*
 * Shortens the set-up and checks of tests that run against the Metal shim: a texture is made from
 * a few arguments, a command buffer is run to its end before its frame log is read, and captured
 * log texts are cut to their first lines.
 */
#pragma once

#include <string>
#include <vector>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"

// First line of every captured log text (the rest is the entry's position and stack).
inline std::vector<std::string> LogLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> lines;
    // For a text without a newline, find gives npos and substr keeps the whole text.
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

inline MetalTexture MakeTexture(MetalPixelFormat format, uint64_t width, uint64_t height, uint64_t levels = 1,
                                MetalTextureType type = MetalTextureType::Type2D, uint64_t depth = 1,
                                uint64_t samples = 1)
{
    MetalTextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = depth;
    descriptor.mipmapLevelCount = levels;
    descriptor.sampleCount = samples;
    return MetalCreateSystemDefaultDevice().newTextureWithDescriptor(descriptor);
}

// Commits and waits; returns the frame log.
inline const MetalFrameLog& Finish(MetalCommandBuffer& buffer)
{
    buffer.commit();
    buffer.waitUntilCompleted();
    return buffer.shimFrameLog();
}
