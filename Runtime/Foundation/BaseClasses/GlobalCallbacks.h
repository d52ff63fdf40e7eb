#pragma once

// Fixed arrays of hook functions that engine modules register at start-up and the engine calls at a
// few fixed points. Main thread only.

typedef void (*GlobalCallbackFunction)();

class CallbackArray
{
public:
    static constexpr int kSlotCount = 6;

    // Stores the function in the first empty slot. A full array refuses it with an error and returns
    // false.
    bool Register(GlobalCallbackFunction function);
    // Clears every slot that holds the function.
    void Unregister(GlobalCallbackFunction function);
    // Calls every non-empty slot, slot 0 first.
    void Invoke() const;
    void Clear();
    int GetRegisteredCount() const;

private:
    GlobalCallbackFunction m_Slots[kSlotCount] = {};
};

struct GlobalCallbacks
{
    static constexpr int kArrayCount = 8;

    enum Index
    {
        kAfterLevelLoaded = 0,
        kAnimationBindingCacheClear = 1,
        kAfterSceneUnloaded = 2,
        kAfterEngineGraphicsInitialized = 5,
    };

    CallbackArray arrays[kArrayCount];

    // End of a level load, after the loaded objects were awakened and OnLevelWasLoaded was sent.
    CallbackArray& afterLevelLoaded() { return arrays[kAfterLevelLoaded]; }
    // After the previous scene's objects were destroyed.
    CallbackArray& afterSceneUnloaded() { return arrays[kAfterSceneUnloaded]; }
    // End of the graphics part of engine initialisation.
    CallbackArray& afterEngineGraphicsInitialized() { return arrays[kAfterEngineGraphicsInitialized]; }
};

// Cleared when the program starts.
GlobalCallbacks& GetGlobalCallbacks();
