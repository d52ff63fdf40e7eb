/*
 * Runs a selector assembled from prefab instances: a button that shows the chosen text and a
 * temporary list with one row per option. Setup has to come first, because it stores the options
 * and places the button whose position OpenList reads. OpenList appends rows in option order, so
 * selectedIndex addresses an option and its row alike; MoveUp and MoveDown shift that index and
 * repaint the highlights. Confirm copies the indexed text into current, removes the list and
 * rewrites the button's label. Prefab parts are found by name among the direct children, and a
 * name without a match is skipped silently.
 */
#include "Game/Race/Track/OptionSelector3D.h"

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr Vector3 kLift{0.0f, 1.0f, 0.0f};

ke::Transform* LoadPrefab(const char* path)
{
    return vantor::As<ke::Transform>(ke::Resources::Load(vantor::StringNew(path), ke::TypeOf<ke::Transform>()));
}

// An instance of the prefab at the position with identity rotation; null when the prefab is missing or
// not a transform.
ke::Transform* Place(const char* path, Vector3 position)
{
    // The null result is passed on instead of raised here; the caller raises when it first uses
    // the instance through a Ref.
    Ref<ke::Transform> prefab = LoadPrefab(path);
    if (!prefab)
        return nullptr;
    return vantor::As<ke::Transform>(ke::Object::Instantiate(prefab.Get(), position, ke::Quaternion::Identity()));
}

bool Named(ke::Transform* child, const char* name)
{
    return vantor::StringEqualsUtf8(Ref<ke::Transform>(child)->get_name(), name);
}

// The child has to carry a text mesh, since the component is used without a check.
void ShowText(ke::Transform* child, ManagedString* text)
{
    Ref<ke::TextMesh>(Ref<ke::Transform>(child)->GetComponent<ke::TextMesh>())->set_text(text);
}

// Only drawing is switched; the child object stays in place, so later passes still find it by
// name.
void EnableRenderer(ke::Transform* child, bool on)
{
    Ref<ke::Renderer>(vantor::As<ke::Renderer>(Ref<ke::Transform>(child)->get_renderer()))->set_enabled(on);
}

// The offset applies to the local position, so it is measured along the parent's axes. Callers
// therefore parent the transform first.
void LiftLocally(ke::Transform* transform)
{
    Ref<ke::Transform> t(transform);
    t->set_localPosition(Vector3::Add(t->get_localPosition(), kLift));
}
} // namespace

void OptionSelector3D::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The list exists from construction on, so HighlightRows before OpenList walks zero rows and
    // does nothing.
    rows = RowList::New();
}

void OptionSelector3D::Setup(TextArray* options, ManagedString* value)
{
    // 1.
    items = options;
    current = value;
    Ref<TextArray> list = items;
    // The loop runs on after a match: with options A, B, A and value A, the index ends at 2.
    for (int32_t i = 0; i < list->Count(); ++i)
        if (vantor::StringEquals((*list)[i].Get(), value))
            selectedIndex = i;
    // 2.
    Ref<ke::Transform> own = GetTransform();
    button = Place(texts::kSelectorButtonPrefab, own->get_position());
    Ref<ke::Transform> made = button;
    made->set_parent(own.Get());
    // 3.
    for (int32_t c = 0; c < made->get_childCount(); ++c)
    {
        Ref<ke::Transform> child = made->GetChild(c);
        if (Named(child.Get(), texts::kSelectorHighlightChild))
            EnableRenderer(child.Get(), false);
        if (Named(child.Get(), texts::kSelectorLabelChild))
            ShowText(child.Get(), current.Get());
    }
}

void OptionSelector3D::OpenList()
{
    // 1.
    Ref<ke::Transform> own = GetTransform();
    // One holder groups the frame and the rows, which lets Confirm remove them all by destroying a
    // single object.
    Ref<ke::GameObject> holder = vantor::New<ke::GameObject>();
    holder->Construct(vantor::StringNew(texts::kSelectorHolderName));
    rowsHolder = holder;
    Ref<ke::Transform> holderPose = holder->get_transform();
    holderPose->set_parent(own.Get());
    // 2.
    const Vector3 at = button->get_position();
    frame = Place(texts::kSelectorFramePrefab, at);
    Ref<ke::Transform> framePose = frame;
    framePose->set_parent(holderPose.Get());
    LiftLocally(framePose.Get());
    // 3.
    Ref<TextArray> options = items;
    Ref<RowList> list = rows;
    // Declared outside the loop because the end marker below needs the last row. With no options
    // it stays null, and a frame that has an end marker then raises there.
    Ref<ke::Transform> row;
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        row = Place(texts::kSelectorRowPrefab, at);
        // Row i is shifted by i times the row's z scale: at scale 1.5, row 0 stays at the button's
        // z and row 3 lies 4.5 further. The scale is read before the row gets a parent, while it
        // is still the instance's own.
        const float step = static_cast<float>(i) * row->get_localScale().z;
        row->set_position(Vector3::Add(row->get_position(), Vector3{0.0f, 0.0f, step}));
        row->set_parent(holderPose.Get());
        LiftLocally(row.Get());
        // Adding in option order is what lets HighlightRows compare a row's position in the list
        // with selectedIndex.
        list->Add(row);
        // The comparison is by text, so equal options are all marked when the list opens. The
        // first move narrows the highlight to one index, while the current mark stays as set here.
        const bool isCurrent = vantor::StringEquals((*options)[i].Get(), current.Get());
        for (int32_t c = 0; c < row->get_childCount(); ++c)
        {
            Ref<ke::Transform> child = row->GetChild(c);
            if (Named(child.Get(), texts::kSelectorLabelChild))
                ShowText(child.Get(), (*options)[i].Get());
            if (Named(child.Get(), texts::kSelectorHighlightChild) ||
                Named(child.Get(), texts::kSelectorCurrentMarkChild))
                EnableRenderer(child.Get(), isCurrent);
        }
    }
    // 4. The end marker closes the frame one unit after the last row.
    for (int32_t c = 0; c < framePose->get_childCount(); ++c)
    {
        Ref<ke::Transform> child = framePose->GetChild(c);
        if (Named(child.Get(), texts::kSelectorFrameEndChild))
            child->set_position(Vector3{button->get_position().x, 1.0f, row->get_localPosition().z + 1.0f});
    }
}

void OptionSelector3D::MoveUp()
{
    // The index stops at the first option and does not wrap round to the last.
    selectedIndex = selectedIndex <= 0 ? 0 : selectedIndex - 1;
    HighlightRows();
}

void OptionSelector3D::MoveDown()
{
    const int32_t last = Ref<TextArray>(items)->Count() - 1;
    // With four options last is 3, so index 1 becomes 2 and index 3 stays. An empty array gives
    // last = -1, and the index becomes -1 too.
    selectedIndex = selectedIndex >= last ? last : selectedIndex + 1;
    HighlightRows();
}

// Writes the state of every row, so the previously highlighted one goes dark without having to be
// remembered.
void OptionSelector3D::HighlightRows()
{
    Ref<RowList> list = rows;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Ref<ke::Transform> row = list->At(i);
        for (int32_t c = 0; c < row->get_childCount(); ++c)
        {
            Ref<ke::Transform> child = row->GetChild(c);
            if (Named(child.Get(), texts::kSelectorHighlightChild))
                EnableRenderer(child.Get(), i == selectedIndex);
        }
    }
}

void OptionSelector3D::Confirm()
{
    current = (*Ref<TextArray>(items))[selectedIndex];
    // The holder is reached through the first row's parent, which is why an open list is required.
    Ref<ke::Transform> first = Ref<RowList>(rows)->At(0);
    ke::Object::Destroy(Ref<ke::Transform>(first->get_parent())->GetGameObject());
    // A fresh list drops the references to the destroyed rows and makes the next OpenList start
    // again at row 0.
    rows = RowList::New();
    UpdateLabel();
}

void OptionSelector3D::UpdateLabel()
{
    Ref<ke::Transform> made = button;
    for (int32_t c = 0; c < made->get_childCount(); ++c)
    {
        Ref<ke::Transform> child = made->GetChild(c);
        if (Named(child.Get(), texts::kSelectorLabelChild))
            ShowText(child.Get(), current.Get());
    }
}

namespace
{
// Touches the button's own highlight only; the rows' highlights belong to HighlightRows.
void EnableButtonHighlight(ke::Transform* button, bool on)
{
    Ref<ke::Transform> made(button);
    for (int32_t c = 0; c < made->get_childCount(); ++c)
    {
        Ref<ke::Transform> child = made->GetChild(c);
        if (Named(child.Get(), texts::kSelectorHighlightChild))
            EnableRenderer(child.Get(), on);
    }
}
} // namespace

void OptionSelector3D::ShowHighlight()
{
    EnableButtonHighlight(button.Get(), true);
}

void OptionSelector3D::HideHighlight()
{
    EnableButtonHighlight(button.Get(), false);
}

namespace
{
void OptionSelector3D_Setup(OptionSelector3D* self, OptionSelector3D::TextArray* options, ManagedString* value,
                            const Method*)
{
    Ref<OptionSelector3D>(self)->Setup(options, value);
}
// The operation is a template argument, so each instantiation is a separate plain function whose
// address fits the method table.
template <void (OptionSelector3D::*Op)()> void Call(OptionSelector3D* self, const Method*)
{
    (Ref<OptionSelector3D>(self).Get()->*Op)();
}
ManagedString* OptionSelector3D_GetCurrent(OptionSelector3D* self, const Method*)
{
    return Ref<OptionSelector3D>(self)->GetCurrent();
}
} // namespace

// The flags state the fields' managed visibility; the C++ struct itself leaves them all public.
VANTOR_CLASS_BEGIN(OptionSelector3D, "", "OptionSelector3D", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(button, vantor::kFieldPrivate)
VANTOR_FIELD(frame, vantor::kFieldPrivate)
VANTOR_FIELD(selectedIndex, vantor::kFieldPrivate)
VANTOR_FIELD(items, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(rows, vantor::kFieldPrivate)
VANTOR_FIELD(rowsHolder, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<OptionSelector3D>)
VANTOR_METHOD("Setup", &OptionSelector3D_Setup)
VANTOR_METHOD("OpenList", &Call<&OptionSelector3D::OpenList>)
VANTOR_METHOD("MoveUp", &Call<&OptionSelector3D::MoveUp>)
VANTOR_METHOD("MoveDown", &Call<&OptionSelector3D::MoveDown>)
VANTOR_METHOD("HighlightRows", &Call<&OptionSelector3D::HighlightRows>)
VANTOR_METHOD("Confirm", &Call<&OptionSelector3D::Confirm>)
VANTOR_METHOD("UpdateLabel", &Call<&OptionSelector3D::UpdateLabel>)
VANTOR_METHOD("ShowHighlight", &Call<&OptionSelector3D::ShowHighlight>)
VANTOR_METHOD("HideHighlight", &Call<&OptionSelector3D::HideHighlight>)
VANTOR_METHOD("GetCurrent", &OptionSelector3D_GetCurrent)
VANTOR_CLASS_END()
} // namespace game
