#include "Runtime/Player/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(KAVRA_MALLOC(kMemNewDelete, size));
    std::memcpy(copy, text, size);
    return copy;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
{
    CopyScalars(other);
    m_CommandName = DuplicateText(other.m_CommandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    CopyScalars(other);
    char* copy = DuplicateText(other.m_CommandName);
    KAVRA_FREE(kMemNewDelete, m_CommandName);
    m_CommandName = copy;
    return *this;
}

InputEvent::~InputEvent()
{
    KAVRA_FREE(kMemNewDelete, m_CommandName);
}

void InputEvent::CopyScalars(const InputEvent& other)
{
    type = other.type;
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = (name != nullptr && name[0] != '\0') ? DuplicateText(name) : nullptr;
    KAVRA_FREE(kMemNewDelete, m_CommandName);
    m_CommandName = copy;
}
