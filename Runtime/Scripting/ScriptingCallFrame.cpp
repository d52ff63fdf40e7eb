/*
 * Helpers for the boundary between engine code and managed scripts: they turn instance IDs,
 * strings, arrays and records into the other side's form and raise managed exceptions. Object
 * arrays are built from wrappers, while record lists travel through a two-reference pair that a
 * caller-supplied converter fills or reads. Both record directions find the pair inside the
 * managed object through the same field look-up, so they agree on its place. The exception
 * functions format into a fixed stack buffer before raising. The closing thunks only forward to
 * the scripting API.
 */
#include "Runtime/Scripting/ScriptingCallFrame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

Object* NativeObjectOfClassFromInstanceID(int instanceID, int classID)
{
    Object* object = DereferenceInstanceID(instanceID);
    // The ID can be stale or name an object of another type, so both cases give null. Classes
    // derived from classID pass.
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
    return ScriptingObjectGetReferencedInstanceID(wrapper);
}

// A null string and an empty one both convert to "", so the null test is kept separately.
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
    // Stops at the shorter of the two lengths. With count 3 and arrayLength 5, slots 3 and 4 keep
    // the null of the zero-filled array.
    for (int i = 0; i < count && i < arrayLength; ++i)
        ScriptingArraySetElement(array, i, ScriptingWrapperForObject(objects[i]));
    return array;
}

namespace
{
// The first two instance fields of an object of the class; null when it has fewer, or they are no
// references.
ScriptingObjectPtr* ReferencePairFields(ScriptingObjectPtr object)
{
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(ScriptingObjectGetClass(object), fields);
    int offset = -1;
    for (ScriptingFieldPtr field : fields)
        if ((ScriptingFieldGetFlags(field) & vantor::kFieldStatic) == 0)
        {
            const int fieldOffset = ScriptingFieldGetOffset(field);
            // Takes the lowest offset, so the order in which the fields are listed does not
            // matter: offsets 24 and 16 give 16.
            if (offset < 0 || fieldOffset < offset)
                offset = fieldOffset;
        }
    // Offset and instance size both count the object header. With 8-byte pointers, offset 16 needs
    // a size of at least 32; an object of 24 bytes gives null.
    if (offset < 0 || uint32_t(offset) + sizeof(ScriptingReferencePair) >
                          ScriptingClassGetInstanceSize(ScriptingObjectGetClass(object)))
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + offset);
}
} // namespace

ScriptingArrayPtr ScriptingArrayFromRecordList(const DynamicArray<ScriptingReferencePairRecord>& records,
                                               ScriptingClassPtr klass, RecordToReferencePair convert)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), int(records.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < records.size(); ++i)
    {
        // No instance constructor runs, so the fields hold zero until the pair is copied in. If
        // creation fails, the field look-up gives null and the slot stays null.
        ScriptingObjectPtr object = ScriptingObjectNew(klass);
        ScriptingReferencePair pair = {nullptr, nullptr};
        convert(records[i], pair);
        if (ScriptingObjectPtr* fields = ReferencePairFields(object))
            std::memcpy(static_cast<void*>(fields), pair, sizeof(pair));
        ScriptingArraySetElement(array, int(i), object);
    }
    return array;
}

void RecordListFromScriptingArray(ScriptingArrayPtr array, DynamicArray<ScriptingReferencePairRecord>& list,
                                  ReferencePairToRecord convert)
{
    list.clear();
    if (array == nullptr)
        return;
    const uint32_t length = ScriptingArrayGetLength(array);
    list.resize(length);
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetElement(array, int(i));
        // The list already has its full length here, and the entries before this one are
        // converted.
        if (element == nullptr)
            RaiseNullReferenceException("Element %d is null", int(i));
        ScriptingReferencePair pair = {nullptr, nullptr};
        // An element without room for a pair reaches the converter as two nulls.
        if (const ScriptingObjectPtr* fields = ReferencePairFields(element))
            std::memcpy(static_cast<void*>(pair), fields, sizeof(pair));
        convert(pair, list[i]);
    }
}

namespace
{
// The runtime cuts the text again at its own buffer; formatting here keeps the cost of a huge argument
// bounded to the buffer.
void FormatInto(char (&buffer)[vantor::kExceptionMessageBufferSize], const char* format, va_list args)
{
    // The result is the length the whole text needs, so a value equal to the buffer size already
    // means a cut.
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
    // Steps back over continuation bytes to just after the lead byte. If two bytes of a three-byte
    // character fit, needed is 3 but only 2 are present, and the lead byte is overwritten with the
    // terminator.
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
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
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

// Like the thunks below, adds no check of its own; a null method counts 0 parameters, as the API
// answers.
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
