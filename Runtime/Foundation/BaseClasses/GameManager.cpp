/*
 * Implements the shared behaviour of the manager bases: a destroyed manager leaves the context
 * slots, a name comes from the class ID, and transfers go on to the base class.
 */
#include "Runtime/Foundation/BaseClasses/GameManager.h"

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

GameManager::~GameManager()
{
    // The search continues after a match, so a manager entered in two slots is cleared from both.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) == this)
            SetManagerPtrInContext(slot, nullptr);
}

const char* LevelGameManager::GetName() const
{
    return ClassIDToString(GetClassID()).c_str();
}

const char* GlobalGameManager::GetName() const
{
    return ClassIDToString(GetClassID()).c_str();
}

template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
