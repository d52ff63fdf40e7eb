/*
 * Stores and loads the project's always-included shader list, and fetches the one settings object
 * from its manager-context slot.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

// The list's storage is allocated under the renderer's memory label.
GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(kMemRenderer)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}
