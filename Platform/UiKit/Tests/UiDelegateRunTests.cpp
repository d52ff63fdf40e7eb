// Event delegates, the event trigger, the button and the kit's object helpers in runs of the player.

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Physics/Collider.h"

namespace uikittest
{
namespace
{
size_t CountOfText(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class UiKitDelegateRun : public UiKitRunTest
{
public:
    UiKitProbe* ProbeOn(const std::string& path)
    {
        GameObject* object = Find(path);
        return object != nullptr ? uikit::FindKit<UiKitProbe>(*object) : nullptr;
    }

    // A delegate to the probe's method by name, with object parameters.
    static uikit::EventDelegate* ByName(kavraengine::ScriptBehaviour* target, const char* method,
                                        std::vector<kavraengine::Object*> parameters = {})
    {
        uikit::EventDelegate* made = uikit::EventDelegate::EventDelegateFromMethod(target, S(method));
        auto* slots = made->GetParameters(int32_t(parameters.size()));
        for (size_t i = 0; i < parameters.size(); ++i)
            slots->Elements()[i].ptr->obj = parameters[i];
        return made;
    }

    static kavraengine::GameObject* Managed(GameObject& object) { return Wrap<kavraengine::GameObject>(object); }
};

TEST_F(UiKitDelegateRun, ButtonsAndTriggersRunTheirListsWithCurrentSet)
{
    const auto build = [&]
    {
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);

        GameObject& button = MakeButton("Button", *panelObject, -150, 0, 100, 60, 1, false);
        uikit::UIButton* kitButton = AddKit<uikit::UIButton>(button);
        kitButton->onClick->Add(ByName(probe, "Clicked"));

        GameObject& trigger = MakeButton("Trigger", *panelObject, 150, 0, 100, 60, 1, false);
        uikit::UIEventTrigger* kitTrigger = AddKit<uikit::UIEventTrigger>(trigger);
        kitTrigger->onPress->Add(ByName(probe, "Clicked"));
        kitTrigger->onRelease->Add(ByName(probe, "Other"));
        kitTrigger->onClick->Add(ByName(probe, "ClickedWith", {Managed(trigger)}));
        kitTrigger->onDragStart->Add(ByName(probe, "ClickedWith", {Managed(listener)}));
        kitTrigger->onDrag->Add(ByName(probe, "Other"));
        kitTrigger->onDragEnd->Add(ByName(probe, "ClickedWith", {Managed(button)}));
    };
    Heard tapped;
    const std::vector<JourneyRow> rows = {
        {4, [&] { Tap(0, "UI Root/Panel/Button"); }, {}},
        {8, [&] { Tap(0, "UI Root/Panel/Trigger"); }, {}},
        {12, {}, [&] {
             tapped = HeardBy("Listener");
             ProbeLog().clear();
             EXPECT_EQ(uikit::UIButton::current.ptr, nullptr);
             EXPECT_EQ(uikit::UIEventTrigger::current.ptr, nullptr);
         }},
        {14, [&] { Touch(0, kHostTouchBegan, "UI Root/Panel/Trigger"); }, {}},
        {16, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/Trigger", 50, 0); }, {}},
        {18, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/Trigger", 50, 0); }, {}},
        {22, {}, [&] {
             EXPECT_EQ(HeardBy("Listener"), (Heard{"Clicked trigger", "ClickedWith(Listener)", "Other",
                                                   "ClickedWith(Button)", "Other"}));
         }},
        // A button whose collider is off is not enabled: its list stays quiet.
        {24, [&] {
             GameObject* button = Find("UI Root/Panel/Button");
             auto* kitButton = uikit::FindKit<uikit::UIButton>(*button);
             EXPECT_TRUE(kitButton->GetIsEnabled());
             kitButton->SetIsEnabled(false);
             EXPECT_FALSE(kitButton->GetIsEnabled());
             EXPECT_FALSE(button->QueryComponent<::Collider>()->GetEnabled());
             ProbeLog().clear();
             NativeOf(kitButton).CallMethodByName("OnClick");
             EXPECT_TRUE(ProbeLog().empty());
         }, {}},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 25);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(tapped, (Heard{"Clicked button", "Clicked trigger", "Other", "ClickedWith(Trigger)"}));
}

TEST_F(UiKitDelegateRun, DelegatesByNameAndByCallback)
{
    const std::vector<JourneyRow> rows = {
        {2, [&] {
             GameObject& a = MakeObject("A", rootObject, kUiLayer);
             GameObject& doomed = MakeObject("Doomed", rootObject, kUiLayer);
             UiKitProbe* probe = AddKit<UiKitProbe>(a);
             UiKitProbe* doomedProbe = AddKit<UiKitProbe>(doomed);
             auto* list = uikit::EventDelegate::List::New();
             // In order: by name with an object parameter, a missing method, a method of that name with
             // another parameter count, a target of another class, a destroyed target, no target, a
             // callback.
             list->Add(ByName(probe, "ClickedWith", {Managed(doomed)}));
             list->Add(ByName(probe, "Missing"));
             list->Add(ByName(probe, "ClickedWith"));
             list->Add(ByName(root, "Clicked"));
             list->Add(ByName(doomedProbe, "Clicked"));
             list->Add(ByName(nullptr, "Clicked"));
             uikit::EventDelegate::Add(list, probe->Callback("Other"));
             DestroyGameObjectHierarchy(doomed);

             uikit::EventDelegate::Execute(list);
             uikit::EventDelegate::Execute(list);
             // The destroyed parameter reads as null; the inert delegates stay in the list.
             EXPECT_EQ(HeardBy("A"), (Heard{"ClickedWith(null)", "Other", "ClickedWith(null)", "Other"}));
             EXPECT_EQ(list->Count(), 7);

             // No duplicates: the same callback, or the same target and method name.
             uikit::EventDelegate::Add(list, probe->Callback("Other"));
             uikit::EventDelegate::Add(list, ByName(probe, "Missing"));
             EXPECT_EQ(list->Count(), 7);
             EXPECT_TRUE(uikit::EventDelegate::Remove(list, probe->Callback("Other")));
             EXPECT_FALSE(uikit::EventDelegate::Remove(list, probe->Callback("Other")));
             EXPECT_EQ(list->Count(), 6);
             uikit::EventDelegate::Set(list, probe->Callback("Clicked"));
             EXPECT_EQ(list->Count(), 1);
         }, {}},
        // A callback that takes itself out of its list and puts another in runs over a copy: the new one
        // runs from the next run on, the one after it in this run.
        {3, [&] {
             ProbeLog().clear();
             UiKitProbe* probe = uikit::FindKit<UiKitProbe>(*Find("UI Root/A"));
             probe->list = uikit::EventDelegate::List::New();
             probe->selfCallback = probe->Callback("RemoveSelfAndAdd");
             probe->otherCallback = probe->Callback("Other");
             uikit::EventDelegate::Add(probe->list.ptr, probe->selfCallback.ptr);
             uikit::EventDelegate::Add(probe->list.ptr, probe->Callback("Clicked"));
             uikit::EventDelegate::Execute(probe->list.ptr);
             EXPECT_EQ(HeardBy("A"), (Heard{"RemoveSelfAndAdd", "Clicked"}));
             ProbeLog().clear();
             uikit::EventDelegate::Execute(probe->list.ptr);
             EXPECT_EQ(HeardBy("A"), (Heard{"Clicked", "Other"}));

             // One-shot delegates leave the list after their run.
             ProbeLog().clear();
             auto* once = uikit::EventDelegate::List::New();
             uikit::EventDelegate::Add(once, probe->Callback("Clicked"), true);
             uikit::EventDelegate::Execute(once);
             uikit::EventDelegate::Execute(once);
             EXPECT_EQ(HeardBy("A"), Heard{"Clicked"});
             EXPECT_EQ(once->Count(), 0);
         }, {}},
    };
    const shelltest::RunResult result = RunJourney({}, rows, 4);
    EXPECT_EQ(result.status, 0) << result.log;
    // One error line per inert delegate, however often it runs.
    EXPECT_EQ(CountOfText(result.log, "EventDelegate: UiKitProbe has no method Missing"), 1u) << result.log;
    EXPECT_EQ(CountOfText(result.log, "EventDelegate: UiKitProbe has no method ClickedWith"), 1u);
    EXPECT_EQ(CountOfText(result.log, "EventDelegate: UIRoot has no method Clicked"), 1u);
    EXPECT_EQ(CountOfText(result.log, "has no method"), 3u);
}

TEST_F(UiKitDelegateRun, StoredDelegatesFollowTheirObjectsIntoCopies)
{
    // A button whose click list names its own probe and its own object; its copy (made through the
    // stored form) calls the copy's probe with the copy.
    const auto build = [&]
    {
        GameObject& original = MakeButton("Original", *panelObject, -150, 0, 100, 60, 1);
        uikit::UIButton* button = AddKit<uikit::UIButton>(original);
        button->onClick->Add(ByName(uikit::FindKit<UiKitProbe>(original), "ClickedWith", {Managed(original)}));
        auto* copy = vantor::As<kavraengine::GameObject>(kavraengine::Object::Instantiate(Managed(original)));
        ASSERT_NE(copy, nullptr);
        auto* native = static_cast<GameObject*>(copy->cachedPtr);
        native->SetName("Copy");
        native->GetTransform().SetParent(panelObject->GetTransformPtr(), 0);
        native->GetTransform().SetLocalPosition(Vector3f(150, 0, 0));
    };
    const std::vector<JourneyRow> rows = {
        {4, [&] { Tap(0, "UI Root/Panel/Copy"); }, {}},
        {10, {}, [&] {
             EXPECT_EQ(PressesAndClicks("Copy"), (Heard{"OnPress(true)", "OnPress(false)", "OnClick", "ClickedWith(Copy)"}));
             EXPECT_TRUE(HeardBy("Original").empty());
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 11);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitDelegateRun, AStoredDelegateInAPrefabFileCallsItsMethod)
{
    // Frame 2 writes a prefab (a button whose click list names its own probe, with its own object as the
    // parameter) with the serialized-file writer and destroys it; frame 3 loads it and puts an instance
    // under the panel, and a tap clicks it: the delegate calls the instance's probe with the instance.
    const std::string path = folder / "prefab";
    const std::vector<JourneyRow> rows = {
        {2, [&] {
             GameObject& prefab = MakeButton("Prefab", *panelObject, 0, 0, 100, 60, 1);
             uikit::UIButton* button = AddKit<uikit::UIButton>(prefab);
             button->onClick->Add(ByName(uikit::FindKit<UiKitProbe>(prefab), "ClickedWith", {Managed(prefab)}));
             prefab.GetTransform().SetParent(nullptr, 0);
             // The object, its components and the script assets of its behaviours (a widget without a
             // panel above it got one of its own).
             SerializedFileWriter writer;
             writer.AddObject(1, prefab);
             int pathID = 2;
             for (int i = 0; i < prefab.GetComponentCount(); ++i)
             {
                 ::Component* component = prefab.GetComponentPtrAtIndex(i);
                 writer.AddObject(pathID++, *component);
                 if (auto* behaviour = dynamic_cast<::ScriptBehaviour*>(component))
                     writer.AddObject(pathID++, *behaviour->GetScriptAsset());
             }
             ASSERT_TRUE(writer.WriteToFile(path.c_str()));
             DestroyGameObjectHierarchy(prefab);
         }, {}},
        {3, [&] {
             // Objects of a file are assets: the scene gets an instance, as a game instantiates a prefab.
             const int id = GetPersistentManager().InstanceIDForPathAndPathID(path, 1);
             auto* loaded = dynamic_cast<GameObject*>(LoadObjectFromInstanceID(id));
             ASSERT_NE(loaded, nullptr);
             auto* instance = vantor::As<kavraengine::GameObject>(kavraengine::Object::Instantiate(Managed(*loaded)));
             ASSERT_NE(instance, nullptr);
             auto* native = static_cast<GameObject*>(instance->cachedPtr);
             native->SetName("Instance");
             native->GetTransform().SetParent(panelObject->GetTransformPtr(), 0);
             native->GetTransform().SetLocalPosition(Vector3f(0, 0, 0));
             native->GetTransform().SetLocalScale(Vector3f(1, 1, 1));
         }, {}},
        {5, [&] { Tap(0, "UI Root/Panel/Instance"); }, {}},
        {11, {}, [&] {
             EXPECT_EQ(PressesAndClicks("Instance"),
                       (Heard{"OnPress(true)", "OnPress(false)", "OnClick", "ClickedWith(Instance)"}));
             EXPECT_TRUE(HeardBy("Prefab").empty());
         }},
    };
    const shelltest::RunResult result = RunJourney({}, rows, 12);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(CountOfText(result.log, "The referenced script on this Behaviour is missing!"), 0u) << result.log;
    EXPECT_EQ(CountOfText(result.log, "serialization layout"), 0u);
}

TEST_F(UiKitDelegateRun, KitToolsAddChildrenCollidersAndDestroy)
{
    const std::vector<JourneyRow> rows = {
        {2, [&] {
             // A widget of 100 x 60 on the object and a child widget of 20 x 10 at (80, 10) scaled 2: the
             // collider spans x -50 .. 100 and y -30 .. 30 in the object's space.
             GameObject& holder = MakeObject("Holder", panelObject, kUiLayer);
             holder.GetTransform().SetLocalPosition(Vector3f(30, 40, 0));
             AddKit<uikit::UITexture>(holder)->SetDimensions(100, 60);
             kavraengine::GameObject* child = uikit::NGUITools::AddChild(Managed(holder));
             ASSERT_NE(child, nullptr);
             auto* childObject = static_cast<GameObject*>(child->cachedPtr);
             EXPECT_EQ(childObject->GetLayer(), uint32_t(kUiLayer));
             EXPECT_EQ(childObject->GetTransform().GetParent(), holder.GetTransformPtr());
             EXPECT_EQ(childObject->GetTransform().GetLocalScale(), Vector3f(1, 1, 1));
             childObject->GetTransform().SetLocalPosition(Vector3f(80, 10, 0));
             childObject->GetTransform().SetLocalScale(Vector3f(2, 2, 2));
             AddKit<uikit::UITexture>(*childObject)->SetDimensions(20, 10);

             kavraengine::BoxCollider* box = uikit::NGUITools::AddWidgetCollider(Managed(holder));
             ASSERT_NE(box, nullptr);
             auto* native = holder.QueryComponent<::BoxCollider>();
             ASSERT_NE(native, nullptr);
             EXPECT_EQ(native->GetCenter(), Vector3f(25, 0, 0));
             EXPECT_EQ(native->GetSize(), Vector3f(150, 60, 0));
             const kavraengine::Bounds bounds =
                 uikit::NGUITools::CalculateRelativeWidgetBounds(Wrap<kavraengine::Transform>(holder.GetTransform()));
             EXPECT_EQ(bounds.m_Center.x, 25.0f);
             EXPECT_EQ(bounds.m_Extents.x, 75.0f);
             EXPECT_EQ(bounds.m_Extents.y, 30.0f);

             // An existing collider is resized, not doubled.
             childObject->GetTransform().SetLocalScale(Vector3f(1, 1, 1));
             uikit::NGUITools::AddWidgetCollider(Managed(holder));
             // The child now spans x 70 .. 90.
             EXPECT_EQ(native->GetCenter(), Vector3f(20, 0, 0));
             EXPECT_EQ(native->GetSize(), Vector3f(140, 60, 0));
             int boxes = 0;
             for (int i = 0; i < holder.GetComponentCount(); ++i)
                 boxes += holder.GetComponentClassIDAtIndex(i) == ClassID::BoxCollider ? 1 : 0;
             EXPECT_EQ(boxes, 1);

             // An object without widgets gets a zero-size box (and one log line).
             GameObject& bare = MakeObject("Bare", panelObject, kUiLayer);
             uikit::NGUITools::AddWidgetCollider(Managed(bare));
             ASSERT_NE(bare.QueryComponent<::BoxCollider>(), nullptr);
             EXPECT_EQ(bare.QueryComponent<::BoxCollider>()->GetSize(), Vector3f(0, 0, 0));

             // A prefab's instance is parented the same way.
             GameObject& prefab = MakeObject("Row", nullptr, 0);
             prefab.GetTransform().SetLocalScale(Vector3f(3, 3, 3));
             kavraengine::GameObject* row = uikit::NGUITools::AddChild(Managed(holder), Managed(prefab));
             ASSERT_NE(row, nullptr);
             auto* rowObject = static_cast<GameObject*>(row->cachedPtr);
             EXPECT_NE(rowObject, &prefab);
             EXPECT_EQ(rowObject->GetTransform().GetParent(), holder.GetTransformPtr());
             EXPECT_EQ(rowObject->GetTransform().GetLocalScale(), Vector3f(1, 1, 1));
             EXPECT_EQ(rowObject->GetLayer(), uint32_t(kUiLayer));

             // Destroy detaches at once: a loop over the children sees the count fall.
             ::Transform& list = holder.GetTransform();
             ASSERT_EQ(list.GetChildrenCount(), 2u);
             int rounds = 0;
             while (list.GetChildrenCount() > 0 && rounds < 10)
             {
                 uikit::NGUITools::Destroy(Managed(*list.GetChildPtr(0)->GetGameObjectPtr()));
                 ++rounds;
             }
             EXPECT_EQ(rounds, 2);
             uikit::NGUITools::SetActive(Managed(bare), false);
             EXPECT_FALSE(bare.IsActiveInHierarchy());
         }, {}},
        {3, {}, [&] {
             EXPECT_EQ(Find("UI Root/Panel/Holder")->GetTransform().GetChildrenCount(), 0u);
         }},
    };
    const shelltest::RunResult result = RunJourney({}, rows, 4);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(CountOfText(result.log, "NGUITools: Bare has no widgets; its collider has zero size"), 1u) << result.log;
}

TEST_F(UiKitDelegateRun, AJourneyWithACollectionEveryFrameLosesNothing)
{
    collectEveryFrame = true;
    const auto build = [&]
    {
        GameObject& button = MakeButton("Button", *panelObject, 0, 0, 100, 60, 1);
        uikit::UIButton* kitButton = AddKit<uikit::UIButton>(button);
        kitButton->onClick->Add(ByName(uikit::FindKit<UiKitProbe>(button), "ClickedWith", {Managed(button)}));
        uikit::UIEventTrigger* trigger = AddKit<uikit::UIEventTrigger>(button);
        uikit::EventDelegate::Add(trigger->onRelease.ptr, uikit::FindKit<UiKitProbe>(button)->Callback("Other"));
    };
    std::vector<JourneyRow> rows;
    for (int i = 0; i < 4; ++i)
    {
        rows.push_back({4 + 6 * i, [&] { Tap(0, "UI Root/Panel/Button"); }, {}});
        rows.push_back({9 + 6 * i, {}, [&, i] {
                            const Heard heard = PressesAndClicks("Button");
                            EXPECT_EQ(std::count(heard.begin(), heard.end(), "ClickedWith(Button)"), i + 1);
                            EXPECT_EQ(std::count(heard.begin(), heard.end(), "Other"), i + 1);
                            EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnClick"), i + 1);
                        }});
    }
    const shelltest::RunResult result = RunJourney(build, rows, 30);
    EXPECT_EQ(result.status, 0) << result.log;
}
} // namespace
} // namespace uikittest
