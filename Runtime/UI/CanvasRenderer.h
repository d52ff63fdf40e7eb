#pragma once

// UI::CanvasRenderer (class 222): the component through which one UI element hands its geometry to the
// canvas above it: colour, material and texture, a list of UIVertex quads and a mask switch. Every change
// becomes dirty bits; when the canvas is prepared the bits are written into the renderer's records (its
// main record and, for a mask, its unmask record). Main thread only.

#include <cstdint>

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/UI/CanvasRecordList.h"

namespace UI
{
class Canvas;

// Dirty bits: what a preparation writes into the records.
enum CanvasRendererDirty : uint16_t
{
    kDirtyRect = 0x001,
    kDirtyMatrix = 0x002,
    kDirtyBounds = 0x004,
    kDirtyMaterial = 0x008,
    kDirtyKind = 0x010,
    kDirtyVertices = 0x020,
    kDirtyColor = 0x040,
    kDirtyAlpha = 0x080,
    kDirtyOrder = 0x100,
    kDirtyApplyWhileInactive = 0x200,
    kDirtyRebuildOnMove = 0x400,
};

class CanvasRenderer : public Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Component)

    CanvasRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~CanvasRenderer() override;

    // The "OnTransformChanged" and "OnCanvasGroupChanged" handlers.
    static void InitializeClass();

    // Stores nothing beyond the Component's.
    DECLARE_OBJECT_SERIALIZE()
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetIsMask(bool mask);
    bool IsMask() const { return m_IsMask; }
    // IDs of the objects, 0 for null.
    void SetMaterial(int materialID, int textureID);
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    // count below 0 counts as 0.
    void SetVertices(const UIVertex* vertices, int count);
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    void Clear();
    int GetAbsoluteDepth() const { return m_MainSlot.IsInList() ? m_MainSlot.absoluteDepth : -1; }
    uint16_t GetDirtyBits() const { return m_Dirty; }
    Canvas* GetCanvas() const { return m_Canvas; }
    void SetCanvasMoved() { m_CanvasMoved = 1; }

    // Gathering: the renderer's canvas is looked up again; when it is canvas, the slot (which 0 or 1: main,
    // 2: unmask) joins its list. The canvas found.
    Canvas* RegisterWithCanvas(Canvas& canvas, int which);
    // Writes the dirty bits into the records (nothing while inactive unless 0x200).
    void ApplyChanges();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();

    CanvasRecordSlot& GetMainSlot() { return m_MainSlot; }
    CanvasRecordSlot& GetUnmaskSlot() { return m_UnmaskSlot; }

private:
    void Raise(uint16_t bits);
    void RegisterChanged();
    void UnregisterChanged();
    Canvas* FindCanvas();
    // The lists of canvas and its ancestors get their dirty flag, up to the first that holds records.
    static void MarkCanvasesDirty(Canvas* canvas);
    void WriteRecord(CanvasRenderRecord& record, uint16_t bit, int kind, CanvasRecordList& list);
    void FreeVertices();

    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The vertices lie in m_VertexBlock, at its start or kPlacementRoom bytes on (CanvasRenderer.cpp).
    void* m_VertexBlock = nullptr;
    UIVertex* m_Vertices = nullptr;
    int32_t m_VertexCount = 0;
    int32_t m_Material = 0;
    int32_t m_MaskMaterial = 0;
    int32_t m_UnmaskMaterial = 0;
    int32_t m_Texture = 0;
    uint16_t m_Dirty = 0;
    bool m_IsMask = false;
    Canvas* m_Canvas = nullptr;
    uint8_t m_CanvasMoved = 0;
    CanvasRecordSlot m_MainSlot;
    CanvasRecordSlot m_UnmaskSlot;
};
} // namespace UI
