/*
 * Holds what one UI element draws (vertices, colour, material, texture, mask state) and copies it
 * into the draw records of its canvas. Setters store the value, raise bits in m_Dirty and register
 * the renderer with the canvas manager; ApplyChanges later writes just the parts whose bits are
 * set. A main slot and an unmask slot say where the records live, and RegisterWithCanvas fills
 * them. Transform and group messages feed the same bits, or mark the record list dirty when the
 * hierarchy itself changed. The records borrow the vertex array, which this renderer owns.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

// The order in which the bits are written.
constexpr uint16_t kApplyOrder[] = {kDirtyOrder, kDirtyMatrix, kDirtyVertices, kDirtyBounds,  kDirtyRect,
                                    kDirtyKind,  kDirtyColor,  kDirtyAlpha,    kDirtyMaterial};
constexpr uint16_t kAllRecordBits = 0x5FF; // every update bit but apply-while-inactive

// Vertex lists come from the managed heap, whose large arrays start 16 bytes before the page offset at
// which this allocator's large blocks start. A forward copy whose target lies just past its source's page
// offset runs many times slower (loads wait on stores of the same page offset), so the vertices are placed
// in a block with room to start them kPlacementRoom further on when they would lie that close.
constexpr uintptr_t kPageSize = 4096;
// A multiple of 16, so moving the start by this much keeps the block's 16-byte alignment.
constexpr size_t kPlacementRoom = 128;

UIVertex* PlaceAwayFrom(void* block, const UIVertex* source)
{
    char* start = static_cast<char*>(block);
    // The unsigned difference masked to 12 bits is how far the block starts past the source within
    // a page, wrapping included. With page offsets 0xFF0 for the source and 0x010 for the block it
    // is 32, so the start moves on and the distance becomes 160.
    const uintptr_t distance =
        (reinterpret_cast<uintptr_t>(start) - reinterpret_cast<uintptr_t>(source)) & (kPageSize - 1);
    return reinterpret_cast<UIVertex*>(distance < kPlacementRoom ? start + kPlacementRoom : start);
}
} // namespace

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

CanvasRenderer::~CanvasRenderer()
{
    // The list points at these member slots, so they have to leave it before the memory goes.
    if (m_MainSlot.list != nullptr)
        m_MainSlot.list->RemoveSlot(m_MainSlot);
    if (m_UnmaskSlot.list != nullptr)
        m_UnmaskSlot.list->RemoveSlot(m_UnmaskSlot);
    Clear();
    // Clear may have made mask materials for material 0 again, so they are destroyed after it.
    DestroyCanvasMaskMaterials(m_MaskMaterial, m_UnmaskMaterial);
    // This comes last because Clear registers the renderer as changed; done earlier, the manager
    // would keep a pointer to a destroyed renderer.
    UnregisterChanged();
}

void CanvasRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kOnCanvasGroupChanged,
                                       &MessageHandler<CanvasRenderer, &CanvasRenderer::OnCanvasGroupChanged>,
                                       0);
}

template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

Canvas* CanvasRenderer::FindCanvas()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? FindCanvasInParents(*gameObject) : nullptr;
}

void CanvasRenderer::MarkCanvasesDirty(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    canvas->SetDirty();
    // The mark climbs through ancestors that hold no records and ends at the first one that does,
    // which is marked as well. For a canvas inside an empty B inside a filled A, all three become
    // dirty and nothing above A does.
    for (Canvas* parent = canvas->GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        const bool holdsRecords = !parent->GetRecordList().records.empty();
        parent->SetDirty();
        if (holdsRecords)
            break;
    }
}

void CanvasRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // A renderer that is already in a list, or is loaded with mode bit 1, keeps the canvas it has.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_MainSlot.IsInList() ||
        (mode & 1) != 0)
        return;
    m_Canvas = FindCanvas();
    MarkCanvasesDirty(m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainSlot.list != nullptr)
        m_MainSlot.list->dirty = 1;
}

void CanvasRenderer::Raise(uint16_t bits)
{
    // Bits pile up until ApplyChanges has written them, so several setters in one frame cost a
    // single pass over the records.
    m_Dirty = uint16_t(m_Dirty | bits);
}

void CanvasRenderer::RegisterChanged()
{
    // Without a canvas the bits just stay in m_Dirty; RegisterWithCanvas registers the renderer
    // once it has one.
    if (m_Canvas != nullptr)
        if (CanvasManager* manager = GetCanvasManager())
            manager->MarkRendererChanged(m_Canvas, *this);
}

void CanvasRenderer::UnregisterChanged()
{
    if (m_Canvas != nullptr)
        if (CanvasManager* manager = GetCanvasManager())
            manager->UnmarkRendererChanged(m_Canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (!(color == m_Color))
        m_Color = color;
    // Raised every time: the same colour set twice still re-batches.
    Raise(kDirtyColor | kDirtyRebuildOnMove);
    RegisterChanged();
}

void CanvasRenderer::SetIsMask(bool mask)
{
    if (mask == m_IsMask)
        return;
    m_IsMask = mask;
    if (mask)
        CreateCanvasMaskMaterials(m_Material, m_MaskMaterial, m_UnmaskMaterial);
    else
        DestroyCanvasMaskMaterials(m_MaskMaterial, m_UnmaskMaterial);
    // Called for its effect on the list: the sibling-order bit marks it dirty, so the canvas
    // gathers its records again after the change of mask state.
    OnTransformChanged(kSiblingOrderChanged);
    Raise(kDirtyMaterial | kDirtyRebuildOnMove);
    RegisterChanged();
}

void CanvasRenderer::SetMaterial(int materialID, int textureID)
{
    bool changed = false;
    if (materialID != m_Material)
    {
        m_Material = materialID;
        // The mask materials are made from m_Material, so a new material replaces them; a new
        // texture alone leaves them as they are.
        DestroyCanvasMaskMaterials(m_MaskMaterial, m_UnmaskMaterial);
        if (m_IsMask)
            CreateCanvasMaskMaterials(m_Material, m_MaskMaterial, m_UnmaskMaterial);
        changed = true;
    }
    if (textureID != m_Texture)
    {
        m_Texture = textureID;
        changed = true;
    }
    if (!changed)
        return;
    Raise(kDirtyMaterial | kDirtyRebuildOnMove);
    RegisterChanged();
}

void CanvasRenderer::FreeVertices()
{
    // The block is what gets freed, since m_Vertices may point kPlacementRoom bytes into it.
    if (m_VertexBlock != nullptr)
        FreeLabeled(m_VertexBlock, GetMemoryLabel());
    m_VertexBlock = nullptr;
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    // A null array or a negative count means no vertices.
    if (count < 0 || vertices == nullptr)
        count = 0;
    // An equal count reuses the block; any other count frees it first, which also leaves
    // m_Vertices null for an empty list.
    if (count != m_VertexCount)
    {
        FreeVertices();
        // The extra room lets the vertices start later in the block without running past its end.
        if (count > 0)
            m_VertexBlock = AllocateLabeled(size_t(count) * sizeof(UIVertex) + kPlacementRoom, 16,
                                            GetMemoryLabel(), 0, __FILE__, __LINE__);
        // A failed allocation leaves the renderer empty, and the copy below is skipped.
        m_VertexCount = m_VertexBlock != nullptr ? count : 0;
    }
    if (m_VertexCount > 0)
    {
        // Chosen anew even for a reused block, because this source may lie at another page offset.
        // The array can therefore move within the block, and kDirtyVertices makes the record take
        // the new pointer.
        m_Vertices = PlaceAwayFrom(m_VertexBlock, vertices);
        std::memcpy(m_Vertices, vertices, size_t(m_VertexCount) * sizeof(UIVertex));
    }
    Raise(kDirtyVertices | kDirtyBounds | kDirtyRect | kDirtyRebuildOnMove);
    RegisterChanged();
}

void CanvasRenderer::Clear()
{
    FreeVertices();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!(m_Color == white))
        m_Color = white;
    if (m_Material != 0)
    {
        m_Material = 0;
        DestroyCanvasMaskMaterials(m_MaskMaterial, m_UnmaskMaterial);
        // The mask state survives clearing, so a mask gets materials again, now built from
        // material 0.
        if (m_IsMask)
            CreateCanvasMaskMaterials(m_Material, m_MaskMaterial, m_UnmaskMaterial);
    }
    m_Texture = 0;
    Raise(0x66D);
    RegisterChanged();
}

Canvas* CanvasRenderer::RegisterWithCanvas(Canvas& canvas, int which)
{
    m_Canvas = FindCanvas();
    // If the nearest canvas is another one, no record is added; the caller can tell by comparing
    // the returned pointer with its own canvas.
    if (m_Canvas != &canvas)
        return m_Canvas;
    canvas.GetRecordList().AddRecord(which == 2 ? m_UnmaskSlot : m_MainSlot);
    // The new record holds just default values, so each part of it has to be written once.
    Raise(kAllRecordBits);
    RegisterChanged();
    return m_Canvas;
}

void CanvasRenderer::WriteRecord(CanvasRenderRecord& record, uint16_t bit, int kind, CanvasRecordList& list)
{
    switch (bit)
    {
    case kDirtyOrder:
        // The unmask record carries the index of the main record, which ties it to the mask it
        // belongs to, or -1 when there is none.
        record.order = kind == kCanvasRecordUnmask ? (m_MainSlot.IsInList() ? m_MainSlot.recordIndex : -1)
                                                   : m_MainSlot.recordIndex;
        break;
    case kDirtyMatrix:
        MultiplyMatrices3x4(list.canvasMatrix, GetGameObject().GetTransform().GetLocalToWorldMatrix(),
                            record.matrix);
        break;
    case kDirtyVertices:
        // Just the pointer is stored, so the record depends on m_Vertices staying allocated.
        record.vertices = m_Vertices;
        record.vertexCount = m_VertexCount;
        break;
    case kDirtyBounds:
    {
        // Starting from infinities lets the first vertex set both corners: x values 5 and -2 give
        // -2 and 5. Without vertices the box stays inverted, with its minimum above its maximum.
        Vector3f lower(INFINITY, INFINITY, INFINITY);
        Vector3f upper(-INFINITY, -INFINITY, -INFINITY);
        for (int i = 0; i < m_VertexCount; ++i)
        {
            const Vector3f& p = m_Vertices[i].position;
            lower = Vector3f(std::min(lower.x, p.x), std::min(lower.y, p.y), std::min(lower.z, p.z));
            upper = Vector3f(std::max(upper.x, p.x), std::max(upper.y, p.y), std::max(upper.z, p.z));
        }
        record.boundsMin = lower;
        record.boundsMax = upper;
        break;
    }
    case kDirtyRect:
        // Computed from the record and not from the renderer, so the bounds must have been written
        // before; kApplyOrder sees to that.
        record.rect = CanvasRectOfRecordBounds(record);
        break;
    case kDirtyKind:
        record.kind = kind;
        break;
    case kDirtyColor:
        record.color = m_Color;
        break;
    case kDirtyAlpha:
    {
        // The walk ends below the canvas's own transform, so groups on the canvas object or above
        // it do not enter this alpha. Without a canvas it runs up to the root.
        Transform* stop = m_Canvas != nullptr && m_Canvas->GetGameObjectPtr() != nullptr
                              ? m_Canvas->GetGameObject().GetTransformPtr()
                              : nullptr;
        record.alpha = CanvasGroup::GetGroupAlpha(GetGameObject().GetTransformPtr(), stop, 1.0f);
        break;
    }
    case kDirtyMaterial:
        record.material = kind == kCanvasRecordUnmask ? m_UnmaskMaterial
                          : kind == kCanvasRecordMask ? m_MaskMaterial
                                                      : m_Material;
        record.texture = m_Texture;
        break;
    default:
        break;
    }
}

void CanvasRenderer::ApplyChanges()
{
    // Returning early keeps m_Dirty, so the changes wait for a later registration. The manager has
    // already dropped the renderer from its set by then.
    if (m_Dirty == 0 || (!m_MainSlot.IsInList() && !m_UnmaskSlot.IsInList()))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr ||
        (!gameObject->IsActiveInHierarchy() && (m_Dirty & kDirtyApplyWhileInactive) == 0))
        return;
    const uint16_t bits = m_Dirty;
    const bool rebuildOnMove = (bits & kDirtyRebuildOnMove) != 0;
    for (uint16_t bit : kApplyOrder)
    {
        if ((bits & bit) == 0)
            continue;
        // A new matrix or rectangle alone does not ask for a re-batch. A move of the whole canvas
        // raises just those two bits and leaves rebuild as it was, while an ordinary move adds
        // kDirtyRebuildOnMove and sets it.
        const bool rebuild = rebuildOnMove || (bit != kDirtyMatrix && bit != kDirtyRect);
        if (CanvasRecordList* list = m_MainSlot.list)
        {
            WriteRecord(list->RecordOf(m_MainSlot), bit, m_IsMask ? kCanvasRecordMask : kCanvasRecordRegular,
                        *list);
            if (rebuild)
                list->rebuild = 1;
        }
        if (CanvasRecordList* list = m_UnmaskSlot.list)
        {
            WriteRecord(list->RecordOf(m_UnmaskSlot), bit, kCanvasRecordUnmask, *list);
            if (rebuild)
                list->rebuild = 1;
        }
    }
    m_Dirty = 0;
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    const bool pixelPerfect = m_Canvas != nullptr && m_Canvas->GetEffectiveRenderMode() != kRenderModeWorld &&
                              m_Canvas->IsPixelPerfect();
    if (m_CanvasMoved != 0)
    {
        // The flag covers one notification: it is cleared even if the change turns out to need the
        // full handling below.
        m_CanvasMoved = 0;
        // The canvas moved as a whole: no canvas-space geometry changed.
        if ((mask & kChangedByAncestor) != 0 && !pixelPerfect)
        {
            Raise(kDirtyRect | kDirtyMatrix);
            RegisterChanged();
            return;
        }
    }
    if ((mask & kParentChanged) != 0)
    {
        // The manager files changes under m_Canvas, so the old entry has to go before that pointer
        // is replaced.
        UnregisterChanged();
        CanvasRecordList* oldList = m_MainSlot.list;
        m_Canvas = FindCanvas();
        if (m_Canvas != nullptr)
        {
            m_Canvas->SetDirty();
            // The slot still sits in the old list, so that list has to be gathered again as well.
            if (oldList != nullptr && oldList != &m_Canvas->GetRecordList())
                oldList->dirty = 1;
            MarkCanvasesDirty(m_Canvas);
        }
        else if (oldList != nullptr)
            oldList->dirty = 1;
    }
    if ((mask & kSiblingOrderChanged) != 0 && m_MainSlot.list != nullptr)
        m_MainSlot.list->dirty = 1;
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && pixelPerfect)
        SendMessageToGameObject(EngineMessages::kOnRectTransformDimensionsChange);
    // A dirty list is due to be gathered again, and RegisterWithCanvas then raises the matrix and
    // rectangle bits anyway.
    if (m_MainSlot.list != nullptr && m_MainSlot.list->dirty != 0)
        return;
    Raise(kDirtyRect | kDirtyMatrix | kDirtyRebuildOnMove);
    RegisterChanged();
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // The alpha is worked out in WriteRecord, so several group messages before the next
    // ApplyChanges cost one walk up the hierarchy per record.
    Raise(kDirtyAlpha | kDirtyRebuildOnMove);
    RegisterChanged();
}
} // namespace UI
