#pragma once

// Base of GameObject, Component and NamedObject; adds nothing to Object but its place in the tree.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)

    EditorExtension(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    ~EditorExtension() override = default;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Object::Transfer(transfer); }
};
