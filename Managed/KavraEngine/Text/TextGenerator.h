#pragma once

// KavraEngine.TextGenerator: lays texts out through the engine's generator and keeps the last result.
// Populate generates only for another text or other settings (or after Invalidate); the vertex,
// character and line lists are filled from the engine on their first read after a generation and reused
// from then on. The generator owns its native generator until Dispose (explicit or from the finaliser; a
// second disposal does nothing). Members of a disposed generator raise System.NullReferenceException
// "GetRef".

#include <cstdint>

#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Text/TextGenerationSettings.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
struct TextGenerator : vantor::Object
{
    VANTOR_DECLARE_CLASS(TextGenerator);
    void* nativePtr;
    vantor::Ref<vantor::ManagedString> lastString;
    TextGenerationSettings lastSettings;
    bool hasGenerated;
    bool lastValid;
    vantor::Ref<vantor::List<UIVertex>> verts;
    vantor::Ref<vantor::List<UICharInfo>> characters;
    vantor::Ref<vantor::List<UILineInfo>> lines;
    bool cachedVerts;
    bool cachedCharacters;
    bool cachedLines;

    // new TextGenerator() (capacity 50) and new TextGenerator(initialCapacity): lists of
    // (initialCapacity + 1) × 4 vertices, initialCapacity + 1 characters and 20 lines.
    static TextGenerator* New(int32_t initialCapacity = 50);
    void Construct(int32_t initialCapacity);
    void Finalize();
    void Dispose();

    // The next Populate generates even for an equal text and settings.
    void Invalidate() { hasGenerated = false; }
    // The last result for an equal text and equal settings, else a new generation; true when valid.
    // Inline: UI components call it on every rebuild, and a hit is the usual answer.
    bool Populate(vantor::ManagedString* str, const TextGenerationSettings& settings)
    {
        if (hasGenerated && SameString(str, lastString.ptr) && settings.Equals(lastSettings))
            return lastValid;
        return PopulateAlways(str, settings);
    }
    // Width without wrapping; height wrapped at the extents' width as the settings say.
    float GetPreferredWidth(vantor::ManagedString* str, const TextGenerationSettings& settings);
    float GetPreferredHeight(vantor::ManagedString* str, const TextGenerationSettings& settings);

    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    // The characters with a quad of their own: the last quad is the cursor's.
    int32_t get_characterCountVisible();
    int32_t get_lineCount();
    int32_t get_fontSizeUsedForBestFit();
    vantor::List<UIVertex>* get_verts();
    vantor::List<UICharInfo>* get_characters();
    vantor::List<UILineInfo>* get_lines();
    // New arrays on every call.
    vantor::ArrayOf<UIVertex>* GetVerticesArray();
    vantor::ArrayOf<UICharInfo>* GetCharactersArray();
    vantor::ArrayOf<UILineInfo>* GetLinesArray();

private:
    static bool SameString(vantor::ManagedString* a, vantor::ManagedString* b)
    {
        return a == b || (a != nullptr && b != nullptr && vantor::StringEquals(a, b));
    }
    bool PopulateAlways(vantor::ManagedString* str, const TextGenerationSettings& settings);
    // A font that is not dynamic takes no size, style or best fit: each is dropped with a warning.
    static TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings);
};
} // namespace kavraengine
