#pragma once

// KavraEngine.KavraException: the engine's own exception, raised by the bindings with their texts and by
// managed members. Every constructor sets the result code 0x80004003.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
constexpr int32_t kKavraExceptionHResult = static_cast<int32_t>(0x80004003u);

struct KavraException : vantor::SystemException
{
    VANTOR_DECLARE_CLASS(KavraException);
};
} // namespace kavraengine
