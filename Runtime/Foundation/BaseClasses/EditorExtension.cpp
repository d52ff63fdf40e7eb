/*
 * Serializes an EditorExtension by passing the transfer straight to its base class.
 */
#include "Runtime/Foundation/BaseClasses/EditorExtension.h"

template <class TransferFunction> void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(EditorExtension)
