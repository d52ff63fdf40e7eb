/*
 * Holds an object's name and carries it through serialization; SetName and a reading Transfer both
 * store the text under the object's own memory label.
 */
#include "Runtime/Foundation/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Foundation/Containers/EngineString.h"

NamedObject::NamedObject(MemoryLabel label, ObjectCreateMode mode) : EditorExtension(label, mode)
{
    m_Name.InitEmpty();
}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty text, because strcmp needs a real string.
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Set(name, GetMemoryLabel());
}

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A name holds no references.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        // The name passes through a temporary string: writing only reads it, and reading copies
        // the result back into m_Name.
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kMetaHidden);
        if constexpr (TransferFunction::IsReading())
            m_Name.Set(name.c_str(), GetMemoryLabel());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
