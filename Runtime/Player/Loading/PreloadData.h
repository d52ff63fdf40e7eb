#pragma once

// The list of assets a scene's shared-asset file must load before the scene, kept under path ID 1 of
// that file.

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"

class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)

    PreloadData(MemoryLabel label, ObjectCreateMode mode);
    ~PreloadData() override;

    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Records RegisterClass under class ID 150 in the class-callbacks table.
    static void AddClassCallbacks();

    // Stored form after the NamedObject part: "m_Assets", a vector of object references.
    DECLARE_OBJECT_SERIALIZE()

    DynamicArray<PPtr<Object>> m_Assets;
};
