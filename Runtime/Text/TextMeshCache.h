#pragma once

// The shared cache of laid-out text meshes: text meshes, GUI texts and the immediate-mode GUI ask for the
// entry of a text with its settings; an exact match is used again, otherwise the text is laid out into a
// new mesh. Entries unused for more than five frames go at the player loop's aging pass; a font whose
// glyph set was rebuilt and the engine's clean-up flush the whole cache. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Text/UTF16String.h"

class Font;
class Mesh;

struct CachedTextMesh
{
    float wrapWidth = 0.0f; // ≤ 0: no wrapping
    int32_t anchor = 0;     // 0…8, upper left to lower right
    int32_t alignment = 0;  // 0 left, 1 centre, 2 right
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int32_t fontID = 0;
    int32_t size = 0;  // 0 unless the font is dynamic
    int32_t style = 0; // 0 unless the font is dynamic
    ColorRGBA32 color{255, 255, 255, 255};
    bool pixelCorrect = false;
    Rectf bounds;
    UTF16String text;
    PPtr<Mesh> mesh; // owned; looked up, so an engine shutdown that took it first is no fault
    DynamicArray<Vector2f> cursorPositions;
    int32_t lastUsedFrame = 0;

    CachedTextMesh() = default;
    CachedTextMesh(const CachedTextMesh&) = delete;
    CachedTextMesh& operator=(const CachedTextMesh&) = delete;
    ~CachedTextMesh();

    // Where the text's origin goes so that it sits in rect by the anchor; (0, 0) for other anchors.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // The pen before character index (clamped to the text) placed in rect.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    // Streams the mesh through the device's dynamic buffer with the caller's channels (the current pass's
    // source mask); nothing when no chunk is granted. Marks the entry used.
    void Draw(uint32_t channelMask);
    // Lays the text out into the mesh (made on first use).
    void Generate(Font& font);
};

class TextMeshCache
{
public:
    // Drops entries whose frame count - last use ≥ 6, from last to first, keeping the order of the rest.
    static void AgeEntries();
    // Drops every entry.
    static void Flush();
    static size_t GetEntryCount();
    static const std::vector<CachedTextMesh*>& GetEntries();
    // The frame count the cache stamps and ages by: the time manager's (0 without one); tests set theirs.
    using FrameCountFunction = int (*)();
    static void SetFrameCountFunction(FrameCountFunction function);
    static int GetFrameCount();
};

// The entry of the text with these settings (anchor 9: any anchor; alignment 3: from the anchor). A null
// font is the built-in "Arial.ttf"; without it the answer is null and the caller draws nothing. The entry
// stays the cache's: use it within the frame.
CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                  bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t size, float wrapWidth,
                                  float tabSize, float lineSpacing, int32_t style);

// The built-in "Arial.ttf" font, fetched once and kept (asked again only while it is missing); null
// without it.
Font* GetBuiltinTextFont();

// The player's text services: the aging pass and the flush; the GUI's entries do nothing here (the GUI
// layer's services derive from these).
class TextMeshCacheServices : public IGUIServices
{
public:
    void CreateGUIManager() override {}
    void ReleaseGUIManager() override {}
    void GarbageCollectTextGenerationCache(int frames) override;
    void FlushTextGenerationCache() override;
    void DispatchQueuedInputEvents() override {}
    bool GetMouseUsed() override { return false; }
    void RepaintGUI() override {}
    void SetDefaultGUIFont(Object*) override {}
};
void InstallTextMeshCacheServices();
