/*
 * Stores a named object together with a list of object references, which
 * PreloadLevelOperation::Perform turns into instance IDs and loads ahead of the scene.
 */
#include "Runtime/Player/Loading/PreloadData.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"

PreloadData::PreloadData(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode), m_Assets(label)
{
}

PreloadData::~PreloadData() = default;

void PreloadData::AddClassCallbacks()
{
    RegisterClassCallbacksOf<PreloadData>();
}

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
