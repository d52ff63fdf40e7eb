/*
 * Lays out text through the engine's generator and remembers the last request so that an equal one
 * is not generated twice. A request that misses the check in Populate goes to PopulateAlways,
 * which records it, marks the three result lists stale and hands validated settings to the engine.
 * The list getters then have the engine fill their lists on demand, while counts and extents are
 * not cached here. The two preferred-size methods also go through Populate, so they can replace
 * the current layout. Construct has to run first, since it creates the lists and initialises the
 * engine's side.
 */
#include "Managed/KavraEngine/Text/TextGenerator.h"

#include <algorithm>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

namespace
{
// One text covers both fields, so a size and a style override together give a single warning.
constexpr const char* kSizeAndStyleWarning =
    "Font size and style overrides are only supported for dynamic fonts: they are left out of this text.";
constexpr const char* kBestFitWarning =
    "Best fit is only supported for dynamic fonts: it is left out of this text.";

// Swaps in a backing array of the wanted length and does not touch the element count, so the new
// list gains room but no items.
template <class T> Ref<vantor::List<T>> ListWithCapacity(int32_t capacity)
{
    Ref<vantor::List<T>> list = vantor::List<T>::New();
    list->_items = vantor::ArrayOf<T>::New(capacity);
    return list;
}

} // namespace

TextGenerator* TextGenerator::New(int32_t initialCapacity)
{
    Ref<TextGenerator> generator = vantor::New<TextGenerator>();
    generator->Construct(initialCapacity);
    return generator.Get();
}

void TextGenerator::Construct(int32_t initialCapacity)
{
    // A character's quad takes four vertices and one extra character is reserved: the default 50
    // gives (50 + 1) × 4 = 204 vertices and 51 characters. The line list starts at 20 whatever the
    // capacity.
    verts = ListWithCapacity<UIVertex>((initialCapacity + 1) * 4);
    characters = ListWithCapacity<UICharInfo>(initialCapacity + 1);
    lines = ListWithCapacity<UILineInfo>(20);
    // The engine receives the managed object itself, as in the other engine calls here, not
    // nativePtr.
    icall::Get_TextGenerator_Init()(this);
}

void TextGenerator::Finalize()
{
    FinalizeThenBase(this, [this] { Dispose(); });
}

void TextGenerator::Dispose()
{
    icall::Get_TextGenerator_Dispose_cpp()(this);
}

TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings)
{
    // The changes go into a copy, so the caller's settings keep the values that are dropped for
    // the engine.
    TextGenerationSettings validated = settings;
    // Exists is tested first so that get_dynamic is not called on a missing font. A missing font
    // falls through and is treated like one that is not dynamic.
    if (kavraengine::Object::Exists(settings.font.ptr) && settings.font->get_dynamic())
        return validated;
    if (validated.fontSize != 0 || validated.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning(vantor::StringNew(kSizeAndStyleWarning));
        validated.fontSize = 0;
        validated.fontStyle = FontStyle::Normal;
    }
    if (validated.resizeTextForBestFit)
    {
        Debug::LogWarning(vantor::StringNew(kBestFitWarning));
        // Only the switch is turned off; the minimum and maximum sizes are passed on as they were.
        validated.resizeTextForBestFit = false;
    }
    return validated;
}

bool TextGenerator::PopulateAlways(vantor::ManagedString* str, const TextGenerationSettings& settings)
{
    // Kept for Populate's comparison and for get_characterCountVisible, which limits its answer by
    // the text's length.
    lastString = str;
    hasGenerated = true;
    // The lists still hold the previous layout at this point; clearing the flags makes each getter
    // refill its list on its next read.
    cachedVerts = false;
    cachedCharacters = false;
    cachedLines = false;
    // The settings are stored as passed, not as validated, because Populate compares them with
    // what callers pass. With a font that is not dynamic and size 14, storing the validated 0
    // would make each repeat miss, generate again and warn again.
    lastSettings = settings;
    TextGenerationSettings s = ValidatedSettings(settings);
    // A failed result is remembered too: Populate returns this false for an equal request without
    // trying again until Invalidate is called or another request comes between.
    lastValid =
        icall::Get_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp()(
            this, str, s.font.ptr, &s.color, s.fontSize, s.scaleFactor, s.lineSpacing, int32_t(s.fontStyle),
            s.richText, s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize, s.verticalOverflow,
            s.horizontalOverflow, s.updateBounds, int32_t(s.textAnchor), s.generationExtents.x,
            s.generationExtents.y, s.pivot.x, s.pivot.y, s.generateOutOfBounds) != 0;
    return lastValid;
}

float TextGenerator::GetPreferredWidth(vantor::ManagedString* str, const TextGenerationSettings& settings)
{
    // The overrides go into a copy and become part of the remembered request. Width and height
    // queries for one text therefore miss each other's result when the caller's horizontalOverflow
    // is not 1.
    TextGenerationSettings unbounded = settings;
    unbounded.horizontalOverflow = 1;
    unbounded.verticalOverflow = 1;
    unbounded.updateBounds = true;
    Populate(str, unbounded);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(vantor::ManagedString* str, const TextGenerationSettings& settings)
{
    TextGenerationSettings unbounded = settings;
    // horizontalOverflow stays as passed, since the height depends on where the lines wrap.
    unbounded.verticalOverflow = 1;
    unbounded.updateBounds = true;
    Populate(str, unbounded);
    return get_rectExtents().height;
}

Rect TextGenerator::get_rectExtents()
{
    Rect extents{};
    icall::Get_TextGenerator_INTERNAL_get_rectExtents()(this, &extents);
    return extents;
}

int32_t TextGenerator::get_vertexCount()
{
    return icall::Get_TextGenerator_get_vertexCount()(this);
}

int32_t TextGenerator::get_characterCount()
{
    return icall::Get_TextGenerator_get_characterCount()(this);
}

int32_t TextGenerator::get_characterCountVisible()
{
    if (lastString.ptr == nullptr || vantor::StringLength(lastString.ptr) == 0)
        return 0;
    // Four vertices are taken off for the last quad before dividing: 24 vertices give (24 - 4) / 4
    // = 5 characters. With no vertices the division gives -1, which the inner max raises to 0, and
    // the text's length is the upper limit.
    return std::min(vantor::StringLength(lastString.ptr), std::max(0, (get_vertexCount() - 4) / 4));
}

int32_t TextGenerator::get_lineCount()
{
    return icall::Get_TextGenerator_get_lineCount()(this);
}

int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return icall::Get_TextGenerator_get_fontSizeUsedForBestFit()(this);
}

vantor::List<UIVertex>* TextGenerator::get_verts()
{
    if (!cachedVerts)
    {
        icall::Get_TextGenerator_GetVerticesInternal()(this, verts.ptr);
        // Set after the engine call, so a call that raises leaves the list marked stale and the
        // next read tries again.
        cachedVerts = true;
    }
    // This is the generator's own list, not a copy: a read after the next generation refills the
    // same object under anyone still holding it.
    return verts.Get();
}

vantor::List<UICharInfo>* TextGenerator::get_characters()
{
    if (!cachedCharacters)
    {
        icall::Get_TextGenerator_GetCharactersInternal()(this, characters.ptr);
        cachedCharacters = true;
    }
    return characters.Get();
}

vantor::List<UILineInfo>* TextGenerator::get_lines()
{
    if (!cachedLines)
    {
        icall::Get_TextGenerator_GetLinesInternal()(this, lines.ptr);
        cachedLines = true;
    }
    return lines.Get();
}

// Goes past the cached list: it neither uses verts nor marks it as filled. The two array getters
// below do the same for characters and lines.
vantor::ArrayOf<UIVertex>* TextGenerator::GetVerticesArray()
{
    return static_cast<vantor::ArrayOf<UIVertex>*>(icall::Get_TextGenerator_GetVerticesArray()(this));
}

vantor::ArrayOf<UICharInfo>* TextGenerator::GetCharactersArray()
{
    return static_cast<vantor::ArrayOf<UICharInfo>*>(icall::Get_TextGenerator_GetCharactersArray()(this));
}

vantor::ArrayOf<UILineInfo>* TextGenerator::GetLinesArray()
{
    return static_cast<vantor::ArrayOf<UILineInfo>*>(icall::Get_TextGenerator_GetLinesArray()(this));
}

namespace
{
void TextGenerator_ctor(TextGenerator* self, const Method*)
{
    // The 50 repeats the default argument of TextGenerator::New; the two have to stay equal for
    // both ways of construction to agree.
    Ref<TextGenerator>(self)->Construct(50);
}
void TextGenerator_ctor_capacity(TextGenerator* self, int32_t initialCapacity, const Method*)
{
    Ref<TextGenerator>(self)->Construct(initialCapacity);
}
void TextGenerator_Finalize(TextGenerator* self, const Method*)
{
    Ref<TextGenerator>(self)->Finalize();
}
void TextGenerator_Dispose(TextGenerator* self, const Method*)
{
    Ref<TextGenerator>(self)->Dispose();
}
} // namespace

// The fields are listed in the order of the struct. Both constructors share the name .ctor and
// differ only in their parameters.
VANTOR_CLASS_BEGIN(TextGenerator, "KavraEngine", "TextGenerator", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IDisposable)
VANTOR_FIELD(nativePtr, vantor::kFieldPrivate)
VANTOR_FIELD(lastString, vantor::kFieldPrivate)
VANTOR_FIELD(lastSettings, vantor::kFieldPrivate)
VANTOR_FIELD(hasGenerated, vantor::kFieldPrivate)
VANTOR_FIELD(lastValid, vantor::kFieldPrivate)
VANTOR_FIELD(verts, vantor::kFieldPrivate)
VANTOR_FIELD(characters, vantor::kFieldPrivate)
VANTOR_FIELD(lines, vantor::kFieldPrivate)
VANTOR_FIELD(cachedVerts, vantor::kFieldPrivate)
VANTOR_FIELD(cachedCharacters, vantor::kFieldPrivate)
VANTOR_FIELD(cachedLines, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TextGenerator_ctor)
VANTOR_METHOD(".ctor", &TextGenerator_ctor_capacity)
VANTOR_VIRTUAL_METHOD("Finalize", &TextGenerator_Finalize)
VANTOR_VIRTUAL_METHOD("Dispose", &TextGenerator_Dispose)
VANTOR_CLASS_END()
} // namespace kavraengine
