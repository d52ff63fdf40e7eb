/*
 * Holds one heap string behind a pointer: both accessors go through CopyBuffer, which creates it
 * when absent, and the static clean-up destroys it.
 */
#include "Runtime/Foundation/Utilities/SystemCopyBuffer.h"

#include <new>

#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
// Created on first use and destroyed by the static clean-up, before the memory manager goes.
EngineString* s_CopyBuffer = nullptr;

EngineString& CopyBuffer()
{
    if (s_CopyBuffer == nullptr)
        s_CopyBuffer =
            new (AllocateLabeled(sizeof(EngineString), alignof(EngineString), kMemString)) EngineString();
    return *s_CopyBuffer;
}

void DestroyCopyBuffer()
{
    if (s_CopyBuffer == nullptr)
        return;
    // Placement new built the string in labelled memory, so the destructor and the release under
    // the same label are separate steps.
    s_CopyBuffer->~EngineString();
    FreeLabeled(s_CopyBuffer, kMemString);
    s_CopyBuffer = nullptr;
}

StaticInitCleanupRegistration s_CopyBufferRegistration(nullptr, DestroyCopyBuffer, 0);
} // namespace

EngineString GetSystemCopyBuffer()
{
    return CopyBuffer();
}

void SetSystemCopyBuffer(const char* text)
{
    CopyBuffer() = text != nullptr ? text : "";
}
