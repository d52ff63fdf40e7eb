#pragma once

// Two icon menus that open and close with the tween engine's quartic pair. RadialIconMenu fans its items
// out on an arc (60° apart from 80°, one after another) around a centre that grows, with two widgets that
// cross-fade; ExpandingIconBar builds a row of icon sprites from sprite names, parks them at zero width on
// an anchor and expands them into a row two cells to the right of it. An icon's release runs its action
// with no object through InvokeAction (the kit's delegate calls the bar's instance entry by name, with the
// action as parameter); an icon without an action is inert.

#include <cstdint>

#include "Game/Menus/Widgets/MenuBars.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct RadialIconMenu : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RadialIconMenu);
    static constexpr float kSeconds = 0.3f;

    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::Component>>> items;
    vantor::Ref<kavraengine::Component> centre;
    vantor::Ref<kavraengine::Component> fadeOutOnOpen;
    vantor::Ref<kavraengine::Component> fadeInOnOpen;
    bool collapsed;
    kavraengine::Vector3 collapsedScale;
    vantor::Ref<uikit::TweenAlpha> centreTween;
    vantor::Ref<uikit::TweenAlpha> fadeOutOnOpenTween;
    vantor::Ref<uikit::TweenAlpha> fadeInOnOpenTween;
    float radius;

    void Construct();
    void Start();
    void Toggle();
};

struct ExpandingIconBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ExpandingIconBar);
    using NameList = vantor::List<vantor::Ref<vantor::ManagedString>>;
    using ActionList = vantor::List<vantor::Ref<GameObjectCallback>>;
    using PositionList = vantor::List<kavraengine::Vector3>;
    using NameArray = vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>;
    static constexpr float kSeconds = 0.4f;

    vantor::Ref<kavraengine::Transform> anchor;
    bool expanded;
    vantor::Ref<uikit::UIAtlas> atlas;
    vantor::Ref<uikit::UIGrid> grid;
    int32_t iconSize;
    vantor::Ref<ActionList> itemActions;
    vantor::Ref<NameList> iconNames;
    vantor::Ref<PositionList> iconPositions;
    int32_t moveTweenId;
    int32_t scaleTweenId;

    void Construct();
    void Start();
    void Build(NameArray* names);
    void SetIconNames(NameList* names) { iconNames = names; }
    void SetItemActions(ActionList* actions) { itemActions = actions; }
    void AddIconName(vantor::ManagedString* name);
    void AddItemAction(GameObjectCallback* action);
    static void InvokeAction(GameObjectCallback* action);
    void Toggle();
    void Expand();
    void Collapse();

private:
    void BuildIcon(int32_t index, vantor::ManagedString* name);
    bool HasParts();
};
} // namespace game
