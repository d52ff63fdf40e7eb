#include "Runtime/Foundation/BaseClasses/NamedObject.h"

#include <cstring>

NamedObject::NamedObject(MemoryLabel label, ObjectCreateMode mode) : EditorExtension(label, mode)
{
    m_Name.InitEmpty();
}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Set(name, GetMemoryLabel());
}
