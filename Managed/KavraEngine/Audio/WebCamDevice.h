#pragma once

// KavraEngine.WebCamDevice: one camera of the device as scripts see it, its name then a flag word whose
// bit 0 marks a camera on the screen's side.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct WebCamDevice
{
    VANTOR_DECLARE_CLASS(WebCamDevice);

    static constexpr int32_t kFrontFacing = 1;

    vantor::Ref<vantor::ManagedString> m_Name;
    int32_t m_Flags;

    vantor::ManagedString* GetName() const { return m_Name.ptr; }
    // Bit 0 only; the other bits say nothing about the side.
    bool IsFrontFacing() const { return (m_Flags & kFrontFacing) != 0; }
};
static_assert(sizeof(WebCamDevice) == 16);
} // namespace kavraengine
