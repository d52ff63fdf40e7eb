#pragma once

// The race loading screen: the race controller queues the prefabs the race needs under short names, sets
// the screen's texts and starts it; the screen instantiates the queued prefabs, sets its loaded flag and
// runs its loaded callback once; the controller then fetches the loaded objects by name.
//
// This first form instantiates one queued prefab per frame once it began and reports loaded in the frame
// after the last (so the loaded objects have started); the progress bar's fade and the reveal of the race
// behind the two covers come with the screen's own prefab.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct RaceLoadingScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceLoadingScreen);

    using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;
    using ObjectList = vantor::List<vantor::Ref<kavraengine::GameObject>>;

    static vantor::Ref<RaceLoadingScreen> instance; // set when it wakes

    vantor::Ref<vantor::Action> onLoaded; // run once every queued prefab is loaded
    bool loaded;
    bool loading; // Begin ran
    bool destroyWhenLoaded;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UILabel> subtitleLabel;
    vantor::Ref<uikit::UISprite> pictureSprite;
    float progress; // 0-1
    int32_t loadedCount;
    int32_t itemCount;
    vantor::Ref<TextList> resourcePaths; // queued prefab paths, in order
    vantor::Ref<TextList> names;         // their short names, in the same order
    vantor::Ref<ObjectList> loadedObjects; // an entry is empty when the asset was not a game object

    void Construct();
    void Awake();
    // The title in upper case (a null text raises System.NullReferenceException).
    void SetTitle(vantor::ManagedString* text);
    void SetSubtitle(vantor::ManagedString* text);
    // The picture sprite named by the fixed prefix and the name.
    void SetPicture(vantor::ManagedString* name);
    // Queues the prefab under the name; a name queued before is refused with one error line.
    int32_t Enqueue(vantor::ManagedString* path, vantor::ManagedString* name);
    // Starts loading the queue in order; a path without a resource raises the runtime's exception in that
    // frame's step, which the next frame tries again.
    void Begin();
    void Update();
    // The loaded object of the name, or null for a name never queued.
    kavraengine::GameObject* GetLoadedObject(vantor::ManagedString* name);
};
} // namespace game
