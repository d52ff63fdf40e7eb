// The callbacks of KavraEngine.TextGenerator: the managed generator holds its native TextGeneratorData in
// its first field, made by Init and freed by Dispose_cpp, which clears the field so that the finaliser's
// second disposal does nothing. A null generator, or one without its native generator, raises
// System.NullReferenceException "GetRef" before any effect; a null list given to a fill raises
// System.ArgumentException "The results list cannot be null" first.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"

namespace
{
constexpr MemoryLabel kGeneratorLabel = kMemScriptingNativeRuntime;

TextGeneratorData*& NativeGeneratorSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<TextGeneratorData**>(reinterpret_cast<char*>(self) +
                                                  sizeof(vantor::ManagedObjectHeader));
}

TextGeneratorData& GeneratorOf(ScriptingObjectPtr self)
{
    TextGeneratorData* generator = self != nullptr ? NativeGeneratorSlot(self) : nullptr;
    if (generator == nullptr)
        RaiseNullReferenceException("GetRef");
    return *generator;
}

// Clamped to 0…1 (not a number gives 0), times 255, rounded half up.
uint8_t ChannelByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// The list's items replaced by a new array of exactly count elements when shorter, the count records
// copied to its front, its size set to count and its version advanced. Elements beyond count keep their
// values.
template <class Record>
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const DynamicArray<Record>& records)
{
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(ScriptingObjectGetClass(list));
    if (itemsField == nullptr)
        RaiseArgumentException("The results list cannot be null");
    const int count = int(records.size());
    // The list's 32-bit count follows its items reference, and its 32-bit version follows the count.
    char* itemsSlot = reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(itemsField);
    char* countSlot = itemsSlot + sizeof(ScriptingArrayPtr);
    char* versionSlot = countSlot + sizeof(int32_t);
    ScriptingArrayPtr items;
    std::memcpy(&items, itemsSlot, sizeof(items));
    if (items == nullptr || int(ScriptingArrayGetLength(items)) < count)
    {
        items = ScriptingArrayNew(elementClass, int(sizeof(Record)), count);
        if (items == nullptr)
            return;
        std::memcpy(itemsSlot, &items, sizeof(items));
    }
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(items, 0, int(sizeof(Record))), records.data(),
                    size_t(count) * sizeof(Record));
    int32_t version;
    std::memcpy(&version, versionSlot, sizeof(version));
    version = int32_t(uint32_t(version) + 1u); // wraps like the managed counter
    std::memcpy(countSlot, &count, sizeof(count));
    std::memcpy(versionSlot, &version, sizeof(version));
}

// A new array of the first count records.
template <class Record>
ScriptingArrayPtr ArrayOfRecords(ScriptingClassPtr elementClass, const DynamicArray<Record>& records,
                                 int count)
{
    if (count < 0 || size_t(count) > records.size())
        count = 0;
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, int(sizeof(Record)), count);
    if (array != nullptr && count != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, int(sizeof(Record))), records.data(),
                    size_t(count) * sizeof(Record));
    return array;
}

template <class Record>
void FillFromGenerator(ScriptingObjectPtr self, ScriptingObjectPtr list, ScriptingClassPtr elementClass,
                       const DynamicArray<Record>& (TextGeneratorData::*records)() const)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    FillList(list, elementClass, (GeneratorOf(self).*records)());
}
} // namespace

// A generator the object held already is freed first.
void TextGenerator_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    TextGeneratorData*& slot = NativeGeneratorSlot(self);
    TextGeneratorData* previous = slot;
    slot = KAVRA_NEW(TextGeneratorData, kGeneratorLabel)();
    if (previous != nullptr)
        KAVRA_DELETE(previous, kGeneratorLabel);
}

void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    TextGeneratorData*& slot = NativeGeneratorSlot(self);
    TextGeneratorData* generator = slot;
    slot = nullptr;
    if (generator != nullptr)
        KAVRA_DELETE(generator, kGeneratorLabel);
}

uint32_t TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font, ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, int32_t richText,
    int32_t resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds, int32_t anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, int32_t generateOutOfBounds)
{
    TextGeneratorData& generator = GeneratorOf(self);
    ScriptStringArg text(str);
    const ColorRGBAf tint = color != nullptr ? *color : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const ColorRGBA32 bytes(ChannelByte(tint.r), ChannelByte(tint.g), ChannelByte(tint.b),
                            ChannelByte(tint.a));
    generator.Populate(text.AsUtf8(), WrapperToNativeObject<Font>(font), bytes, fontSize, style,
                       richText != 0, resizeTextForBestFit != 0, scaleFactor, lineSpacing, resizeTextMinSize,
                       resizeTextMaxSize, verticalOverflow, horizontalOverflow, updateBounds != 0, anchor,
                       Vector2f(extentsX, extentsY), Vector2f(pivotX, pivotY), generateOutOfBounds != 0);
    return generator.IsPopulated() ? 1u : 0u;
}

void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* value)
{
    const Rectf extents = GeneratorOf(self).GetRectExtents();
    if (value != nullptr)
        *value = extents;
}

int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetVertexCount();
}

int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetCharacterCount();
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetLineCount();
}

int32_t TextGenerator_get_fontSizeUsedForBestFit(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetFontSizeUsedForBestFit();
}

// The fills copy every record of the last generation, valid or not.
void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillFromGenerator(self, list, GetCommonScriptingClasses().uiVertex, &TextGeneratorData::GetVertices);
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillFromGenerator(self, list, GetCommonScriptingClasses().uiCharInfo, &TextGeneratorData::GetCharacters);
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillFromGenerator(self, list, GetCommonScriptingClasses().uiLineInfo, &TextGeneratorData::GetLines);
}

// The arrays hold the records the counts report: none unless the last generation was valid.
ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    const TextGeneratorData& generator = GeneratorOf(self);
    return ArrayOfRecords(GetCommonScriptingClasses().uiVertex, generator.GetVertices(),
                          generator.GetVertexCount());
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    const TextGeneratorData& generator = GeneratorOf(self);
    return ArrayOfRecords(GetCommonScriptingClasses().uiCharInfo, generator.GetCharacters(),
                          generator.GetCharacterCount());
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    const TextGeneratorData& generator = GeneratorOf(self);
    return ArrayOfRecords(GetCommonScriptingClasses().uiLineInfo, generator.GetLines(),
                          generator.GetLineCount());
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TextGeneratorBindings.def"
#undef KAVRA_BINDING
