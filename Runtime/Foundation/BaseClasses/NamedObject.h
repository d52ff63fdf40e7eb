#pragma once

// Base of every asset class: an engine object that carries its own name, stored as "m_Name".

#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/EditorExtension.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"

class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)

    // A new object's name is the common empty text.
    NamedObject(MemoryLabel label, ObjectCreateMode mode);
    ~NamedObject() override;

    // Never null.
    const char* GetName() const override { return m_Name.c_str(); }
    // An equal text changes nothing; another is stored with the object's own memory label.
    void SetName(const char* name) override;

    // Stored form after the Object part: "m_Name" as a string (int32 length, bytes, padding to 4).
    DECLARE_OBJECT_SERIALIZE()

protected:
    ConstantString m_Name;
};
