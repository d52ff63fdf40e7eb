#pragma once

// What a new KavraEngine.TouchScreenKeyboard hands to the engine by reference: five unsigned words, the
// keyboard type then the flags autocorrection, multi-line, secure and alert (each 0 or 1).

#include <cstddef>
#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    VANTOR_DECLARE_CLASS(TouchScreenKeyboard_InternalConstructorHelperArguments);

    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 20 &&
                  offsetof(TouchScreenKeyboard_InternalConstructorHelperArguments, keyboardType) == 0 &&
                  offsetof(TouchScreenKeyboard_InternalConstructorHelperArguments, autocorrection) == 4 &&
                  offsetof(TouchScreenKeyboard_InternalConstructorHelperArguments, multiline) == 8 &&
                  offsetof(TouchScreenKeyboard_InternalConstructorHelperArguments, secure) == 12 &&
                  offsetof(TouchScreenKeyboard_InternalConstructorHelperArguments, alert) == 16,
              "the engine reads the five words in this order");
} // namespace kavraengine
