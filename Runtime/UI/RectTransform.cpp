/*
 * Keeps a rectangle and the Transform's local position in step, in both directions. A changed
 * layout field runs UpdateRect, which derives the rectangle from the parent's, writes the local
 * position and caches the rectangle relative to the pivot; a changed rectangle then goes down to
 * the children before the element's own message. A position set from elsewhere comes back through
 * OnTransformChanged and is folded into the anchored position. Moves made by UpdateRect carry
 * kExtraDataChanged, so they are not folded back.
 */
#include "Runtime/UI/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace UI
{
namespace
{
const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

bool IsFinite(const Vector2f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}
} // namespace

RectTransform* IsRectTransform(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID::RectTransform))
        return nullptr;
    return static_cast<RectTransform*>(object);
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreateMode mode) : Transform(label, mode)
{
    SetDefaults();
    // OnTransformChanged depends on this message; without it a position set directly would not
    // reach the anchored position.
    SetWantsChangeMessage(true);
}

RectTransform::~RectTransform() = default;

void RectTransform::InitializeClass()
{
    RegisterFieldNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
}

void RectTransform::SetDefaults()
{
    // An all-zero rectangle stands for "not computed yet": the next GetRect computes it.
    m_Rect = Rectf();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
}

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

void RectTransform::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // m_Rect is not part of the stored form, so it has to be derived once the fields are loaded.
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored data is outside input: a non-finite field would spread through every rectangle below.
    if (!IsFinite(m_AnchorMin))
        m_AnchorMin = kDefaultAnchor;
    if (!IsFinite(m_AnchorMax))
        m_AnchorMax = kDefaultAnchor;
    if (!IsFinite(m_AnchoredPosition))
        m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    if (!IsFinite(m_SizeDelta))
        m_SizeDelta = kDefaultSizeDelta;
    if (!IsFinite(m_Pivot))
        m_Pivot = kDefaultPivot;
}

void RectTransform::Reset()
{
    Super::Reset();
    SetDefaults();
}

void RectTransform::ApplyDefaultsOnCreate()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer =
        static_cast<SpriteRenderer*>(gameObject->FindComponentDerivedFrom(ClassID::SpriteRenderer));
    if (renderer == nullptr)
        return;
    Sprite* sprite = renderer->GetSprite();
    const float unitsScale = sprite != nullptr ? sprite->GetPixelsToUnits() : 0.0f;
    // Without a sprite, and for a sprite whose pixels-to-units cannot divide, the unit size.
    if (sprite == nullptr || !(unitsScale != 0.0f) || !std::isfinite(unitsScale))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    const Rectf& rect = sprite->GetRect();
    // A 200 × 100 sprite at 100 pixels per unit gives 2 × 1. The size delta equals the full size
    // while both anchors coincide, as they do by default.
    const Vector2f size(rect.width / unitsScale, rect.height / unitsScale);
    SetSizeDelta(size);
    if (size.x != 0.0f && size.y != 0.0f)
    {
        const Vector3f lower = sprite->GetBounds(0.0f, 0.0f).GetMin();
        // The pivot is the sprite's origin as a fraction of its size: a lower bound of (-1, -0.5)
        // with size 2 × 1 gives (0.5, 0.5). The check above keeps a zero size out of the division.
        SetPivot(Vector2f(-lower.x / size.x, -lower.y / size.y));
    }
}

void RectTransform::OnSupportedMessagesChanged(int)
{
    SetWantsChangeMessage(true);
}

void RectTransform::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The removal message is limited to this one operation, while the driven properties are
    // reapplied after every deactivation.
    if (operation == kWillDestroySingleComponentDeactivate)
    {
        MessageData data;
        SendMessageToHierarchy(EngineMessages::kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

const Rectf& RectTransform::GetRect()
{
    // This getter can move the transform, since UpdateRect also writes the local position. A
    // rectangle that really is all zero is recomputed on each call.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRect();
    return m_Rect;
}

bool RectTransform::ApproximatelyEqual(float a, float b)
{
    // Relative above a magnitude of 80, fixed below it: around 100 the tolerance is 1e-4, around 1
    // it is 8e-5.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
    return std::fabs(b - a) < tolerance;
}

void RectTransform::SetValue(Vector2f& field, const Vector2f& value)
{
    // Has to come before the comparison: NaN is never within tolerance and would be stored.
    if (!IsFinite(value))
        return;
    if (ApproximatelyEqual(field.x, value.x) && ApproximatelyEqual(field.y, value.y))
        return;
    field = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetValue(m_Pivot, value);
}

// With a parent rect of x -50 and width 100, anchors 0 and 1, size delta -20, pivot 0.5 and
// anchored position 0, x is -50 + 10 = -40 and the width 100 - 20 = 80. The pivot then lies at 0;
// the size delta cancels out of its place. Under a parent that is no rectangle transform the
// anchors have no effect.
Rectf RectTransform::GetParentRelativeRect()
{
    Rectf parent;
    if (RectTransform* parentRect = IsRectTransform(GetParent()))
        parent = parentRect->GetRect();
    const float ax0 = parent.x + parent.width * m_AnchorMin.x;
    const float ay0 = parent.y + parent.height * m_AnchorMin.y;
    const float ax1 = parent.x + parent.width * m_AnchorMax.x;
    const float ay1 = parent.y + parent.height * m_AnchorMax.y;
    Rectf rect;
    rect.x = ax0 + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    rect.y = ay0 + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    rect.width = ax1 - ax0 + m_SizeDelta.x;
    rect.height = ay1 - ay0 + m_SizeDelta.y;
    return rect;
}

Vector3f RectTransform::GetPivotPosition()
{
    const Rectf rect = GetParentRelativeRect();
    return Vector3f(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateRect()
{
    const Rectf parentRelative = GetParentRelativeRect();
    const Vector3f pivot(parentRelative.x + parentRelative.width * m_Pivot.x,
                         parentRelative.y + parentRelative.height * m_Pivot.y, GetLocalPosition().z);
    int result = 0;
    const Vector3f& local = GetLocalPosition();
    if (local.x != pivot.x || local.y != pivot.y || local.z != pivot.z)
    {
        SetHasChanged(true);
        // The second bit marks the move as coming from the layout, for OnTransformChanged. m_Rect
        // still holds the previous rectangle here.
        SetLocalPositionAndNotify(pivot, kPositionChanged | kExtraDataChanged);
        result |= kLocalPositionMoved;
    }
    // Shifts the rectangle so that the pivot is the origin: x 10, width 80 and pivot 0.25 put the
    // pivot at 30 and the cached x at -20. A pure move therefore leaves the cached rectangle as it
    // was, apart from rounding.
    Rectf rect;
    rect.x = parentRelative.x - pivot.x;
    rect.y = parentRelative.y - pivot.y;
    rect.width = parentRelative.width;
    rect.height = parentRelative.height;
    if (rect != m_Rect)
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::UpdateRectAndNotify()
{
    // Children depend on this rectangle relative to its pivot, not on its place in the parent, so
    // a pure move ends here.
    if ((UpdateRect() & kRectChanged) == 0)
        return;
    UpdateChildRects();
    if (GetGameObjectPtr() != nullptr)
        SendMessageToGameObject(EngineMessages::kOnRectTransformDimensionsChange);
}

void RectTransform::UpdateChildRects()
{
    // Messages may edit the hierarchy: the count is read again on every step.
    for (size_t i = 0; i < GetChildrenCount(); ++i)
    {
        RectTransform* child = IsRectTransform(GetChildPtr(i));
        // A plain Transform child is passed over with its whole subtree: rectangles directly below
        // it use a zero parent rectangle and do not depend on this one.
        if (child == nullptr)
            continue;
        if ((child->UpdateRect() & kRectChanged) == 0)
            continue;
        child->UpdateChildRects();
        if (child->GetGameObjectPtr() != nullptr)
            child->SendMessageToGameObject(EngineMessages::kOnRectTransformDimensionsChange);
    }
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation("KavraEngine.dll", "KavraEngine", "RectTransform",
                                   "SendReapplyDrivenProperties");
    if (invocation.method.method == nullptr)
        return;
    invocation.arguments.AddObject(ScriptingWrapperForObject(this));
    invocation.Invoke();
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kParentChanged) != 0)
    {
        // The layout fields are kept and applied to the new parent; returning here keeps a
        // position bit in the same mask from changing the anchored position.
        UpdateRectAndNotify();
        return;
    }
    if ((mask & kPositionChanged) != 0 && (mask & (kExtraDataChanged | kSiblingOrderChanged)) == 0)
    {
        const Vector3f pivot = GetPivotPosition();
        const Vector3f& local = GetLocalPosition();
        // The anchored position takes up the difference between the actual and the computed pivot:
        // at 10, with the pivot computed at 30 and the local x set to 35, it becomes 15. The
        // update that follows then arrives at the position already set.
        SetAnchoredPosition(
            Vector2f(local.x + m_AnchoredPosition.x - pivot.x, local.y + m_AnchoredPosition.y - pivot.y));
    }
}

void RectTransform::RecordRectBeforeParentChange()
{
    m_CapturedRect = GetRect();
    m_CapturedWorldPosition = GetPosition();
}

void RectTransform::RestoreRectAfterParentChange()
{
    // Measures the size under the new parent. Width follows the size delta one to one, so adding
    // the difference restores it: captured 80, now 120, adds -40. The fields are written directly,
    // which avoids a round of messages for each intermediate state.
    UpdateRect();
    m_SizeDelta.x += m_CapturedRect.width - m_Rect.width;
    m_SizeDelta.y += m_CapturedRect.height - m_Rect.height;
    UpdateRect();
    // The remaining world offset is turned into the parent's space. As a difference it takes the
    // matrix without its translation: under a parent scaled by 2, a world offset of 10 adds 5.
    const Vector3f d = m_CapturedWorldPosition - GetPosition();
    Transform* parent = GetParent();
    const Matrix4x4f w = parent != nullptr ? parent->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += w(0, 0) * d.x + w(0, 1) * d.y + w(0, 2) * d.z;
    m_AnchoredPosition.y += w(1, 0) * d.x + w(1, 1) * d.y + w(1, 2) * d.z;
    UpdateRectAndNotify();
}
} // namespace UI
