#pragma once

// What script behaviours ask of the modules above the scripting bridge: the GUI manager's list and the
// immediate-mode GUI state, the render manager's OnRenderObject list, camera image filters and
// coroutines. Each module fills its entries when it starts; an empty entry means the module is absent and
// the behaviour skips that step (no GUI list, no image filter).
// Main thread only.

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class ScriptBehaviour;
struct BehaviourListNode;
class ControlIDList;

// Renders one camera image through a behaviour's OnRenderImage (source, destination render textures).
typedef void (*ImageFilterRenderFunction)(Object* behaviour, Object* source, Object* destination);

struct ImageFilter
{
    Object* behaviour;
    ImageFilterRenderFunction render;
    // OnRenderImage carries "ImageEffectTransformsToLDR", "ImageEffectOpaque".
    bool transformsToLDR;
    bool opaque;
};

struct ScriptBehaviourServices
{
    // GUI: appends the node to the GUI manager's list of behaviours.
    void (*addGUIBehaviour)(BehaviourListNode& node);
    // The per-behaviour list of control IDs, made on the first OnGUI call and freed with the behaviour.
    ControlIDList* (*createObjectGUIState)();
    void (*destroyObjectGUIState)(ControlIDList* state);
    // The clip stack of the current event: begin, end with the balance check, reset after an exception.
    void (*beginOnGUI)();
    void (*endOnGUI)();
    void (*endOnGUIThroughException)();
    // Makes the record the current object state (colours white, GUI enabled) and undoes it.
    void (*beginObjectState)(ControlIDList& state);
    void (*endObjectState)();
    // The current event's type (12: the event was used).
    int (*currentEventType)();

    // Rendering: appends the node to the render manager's OnRenderObject list.
    void (*addRenderObjectBehaviour)(BehaviourListNode& node);
    // Camera image filters; removal matches behaviour and render function.
    void (*addImageFilter)(Object& camera, const ImageFilter& filter);
    void (*removeImageFilter)(Object& camera, Object* behaviour, ImageFilterRenderFunction render);

    // Coroutines: runs an enumerator returned by a script method as a coroutine of the behaviour (the
    // method is its start method) and answers the running coroutine's record, null once it has ended;
    // without it the enumerator is dropped. Stops all of the behaviour's
    // coroutines; without it nothing runs that could be stopped.
    void* (*startCoroutine)(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator,
                            ScriptingMethod method);
    void (*stopAllCoroutines)(ScriptBehaviour& behaviour);
};

// Null uninstalls. The table is not copied.
void SetScriptBehaviourServices(const ScriptBehaviourServices* services);
// Never null: an empty table while none is installed.
const ScriptBehaviourServices& GetScriptBehaviourServices();
// The scripting bridge's own table (what its start-up installs): the modules above the bridge write
// their entries into it when they start and empty them when they stop.
ScriptBehaviourServices& GetBridgeBehaviourServices();
