#pragma once

// Base of GameObject, Component and NamedObject; adds nothing to Object but its place in the tree.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"

class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)

    EditorExtension(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    ~EditorExtension() override = default;

    // A concrete class of the table: its own routines give it a type tree rooted at its name.
    DECLARE_OBJECT_SERIALIZE()
};
