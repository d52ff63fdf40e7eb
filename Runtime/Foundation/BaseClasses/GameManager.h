#pragma once

// The abstract bases of every manager object. A manager's destructor clears the manager-context slots
// that hold it, so a slot never points at a dead object.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"

class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object)

    GameManager(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    ~GameManager() override;

    // Slots after Object's nineteen: the player loop calls Update on the managers of context slots 13
    // and 14 once per frame, the quit path ApplicationQuit.
    virtual void ApplicationQuit() {}
    virtual void Update() {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Object::Transfer(transfer);
    }
};

// Per-scene managers.
class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)

    LevelGameManager(MemoryLabel label, ObjectCreateMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override = default;

    // The class name.
    const char* GetName() const override;

    // Stores nothing of its own; derived managers transfer it first.
    DECLARE_OBJECT_SERIALIZE()
};

// Project-wide managers, stored in the main data file.
class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)

    GlobalGameManager(MemoryLabel label, ObjectCreateMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override = default;

    // The class name.
    const char* GetName() const override;

    // Stores nothing of its own; derived managers transfer it first.
    DECLARE_OBJECT_SERIALIZE()
};
