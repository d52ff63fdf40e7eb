#pragma once

// The class name and message of the managed exception a piece of test code raises.

#include <string>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorTypes.h"

namespace scriptingtest
{
struct Raised
{
    std::string className;
    std::string message;
};

template <class Body> Raised Catch(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        char text[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), text, sizeof(text));
        return {e.GetObject()->klass->name, text};
    }
    return {"(nothing raised)", ""};
}
} // namespace scriptingtest
