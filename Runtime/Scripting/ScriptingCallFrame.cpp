#include "Runtime/Scripting/ScriptingCallFrame.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

Object* NativeObjectOfClassFromInstanceID(int instanceID, int classID)
{
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !Object::IsDerivedFromClassID(object->GetCachedClassID(), classID))
        return nullptr;
    return object;
}

void RaiseNullWrapperArgument()
{
    ScriptingRaiseNullReferenceException(nullptr);
}

int WrapperInstanceIDArgument(ScriptingObjectPtr wrapper)
{
    return ScriptingObjectGetInstanceID(wrapper);
}

ScriptStringArg::ScriptStringArg(ScriptingStringPtr string)
    : m_Text(ScriptingStringToUtf8(string)), m_IsNull(string == nullptr)
{
}

ScriptingArrayPtr ScriptingArrayFromObjects(ScriptingClassPtr elementClass, Object* const* objects, int count,
                                            int arrayLength)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), arrayLength);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count && i < arrayLength; ++i)
        ScriptingArraySetElement(array, i, ScriptingWrapperForObject(objects[i]));
    return array;
}

namespace
{
// The runtime cuts the text again at its own buffer; formatting here keeps the cost of a huge argument
// bounded to the buffer.
void FormatInto(char (&buffer)[vantor::kExceptionMessageBufferSize], const char* format, va_list args)
{
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (length < 0)
    {
        buffer[0] = '\0';
        return;
    }
    if (static_cast<size_t>(length) < sizeof(buffer))
        return;
    // Cut: drop a character whose bytes did not all fit, so the message stays valid UTF-8.
    size_t end = sizeof(buffer) - 1;
    size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0u) == 0x80u)
        --start;
    if (start > 0)
    {
        const unsigned char lead = static_cast<unsigned char>(buffer[start - 1]);
        const size_t needed = lead >= 0xF0u ? 4 : lead >= 0xE0u ? 3 : lead >= 0xC0u ? 2 : 1;
        if (end - (start - 1) < needed)
            buffer[start - 1] = '\0';
    }
}
} // namespace

void ScriptingRaiseKavraException(const char* format, ...)
{
    char text[vantor::kExceptionMessageBufferSize];
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    RaiseKavraException("%s", text);
}

void ScriptingRaiseFormattedException(const char* nameSpace, const char* name, const char* format, ...)
{
    char text[vantor::kExceptionMessageBufferSize];
    va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    vantor::RaiseByName(nameSpace, name, "%s", text);
}

int ScriptingMethodGetParameterCountThunk(ScriptingMethod method)
{
    return ScriptingMethodGetParamCount(method);
}

ScriptingTypePtr ScriptingMethodGetParameterTypeThunk(ScriptingMethod method, int index)
{
    return ScriptingMethodGetParamType(method, index);
}

ScriptingClassPtr ScriptingObjectGetClassThunk(ScriptingObjectPtr object)
{
    return ScriptingObjectGetClass(object);
}

ScriptingClassPtr ScriptingClassFromSystemTypeThunk(ScriptingObjectPtr systemType)
{
    return ScriptingClassFromSystemType(systemType);
}
