#include "Game/Vehicle/ScrollListPanel.h"

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

int32_t ScrollListPanel::GetItemWidth()
{
    return ke::Object::Exists(clipWidget.Get()) ? Ref<uikit::UIWidget>(clipWidget)->GetWidth() : 0;
}

void ScrollListPanel::SetRowHeight(int32_t height)
{
    Ref<uikit::UIWidget> clip(ke::Object::Exists(clipWidget.Get()) ? clipWidget.Get() : nullptr);
    if (ke::Object::Exists(grid.Get()))
    {
        grid->cellWidth = static_cast<float>(clip ? clip->GetWidth() : 0);
        grid->cellHeight = static_cast<float>(height);
    }
    if (clip && ke::Object::Exists(panel.Get()))
    {
        const ke::Vector3 at = Ref<ke::Transform>(clip->GetTransform())->get_localPosition();
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion(ke::Vector4{at.x, at.y, static_cast<float>(clip->GetWidth()),
                                             static_cast<float>(clip->GetHeight())});
    }
    if (ke::Object::Exists(scrollView.Get()))
    {
        scrollView->onDragStarted = vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnDragStarted", 0));
        scrollView->onDragFinished =
            vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnDragFinished", 0));
    }
}

void ScrollListPanel::AddItem(ke::Transform* item, int32_t)
{
    Ref<ke::Transform> row(item);
    if (!ke::Object::Exists(row.Get()))
        return;
    if (ke::Object::Exists(grid.Get()))
        grid->AddChild(row.Get());
    row->set_localScale(ke::Vector3::One());
    if (ke::Object::Exists(scrollView.Get()))
        scrollView->ResetPosition();
}

void ScrollListPanel::OnDragStarted()
{
    isDragging = true;
}

void ScrollListPanel::OnDragFinished()
{
    isDragging = false;
}

namespace
{
void ScrollListPanel_ctor(ScrollListPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ScrollListPanel>(self).Get());
}
int32_t ScrollListPanel_GetItemWidth(ScrollListPanel* self, const Method*)
{
    return Ref<ScrollListPanel>(self)->GetItemWidth();
}
void ScrollListPanel_SetRowHeight(ScrollListPanel* self, int32_t height, const Method*)
{
    Ref<ScrollListPanel>(self)->SetRowHeight(height);
}
void ScrollListPanel_AddItem(ScrollListPanel* self, ke::Transform* item, int32_t index, const Method*)
{
    Ref<ScrollListPanel>(self)->AddItem(item, index);
}
void ScrollListPanel_OnDragStarted(ScrollListPanel* self, const Method*)
{
    Ref<ScrollListPanel>(self)->OnDragStarted();
}
void ScrollListPanel_OnDragFinished(ScrollListPanel* self, const Method*)
{
    Ref<ScrollListPanel>(self)->OnDragFinished();
}
} // namespace

VANTOR_CLASS_BEGIN(ScrollListPanel, "", "ScrollListPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(clipWidget, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_FIELD(panel, vantor::kFieldPublic)
VANTOR_FIELD(isDragging, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ScrollListPanel_ctor)
VANTOR_METHOD("GetItemWidth", &ScrollListPanel_GetItemWidth)
VANTOR_METHOD("SetRowHeight", &ScrollListPanel_SetRowHeight)
VANTOR_METHOD("AddItem", &ScrollListPanel_AddItem)
VANTOR_METHOD("OnDragStarted", &ScrollListPanel_OnDragStarted)
VANTOR_METHOD("OnDragFinished", &ScrollListPanel_OnDragFinished)
VANTOR_CLASS_END()
} // namespace game
