#include "Runtime/Shaders/PassState.h"

#include "Runtime/Shaders/ShaderProgram.h"

namespace Surfex
{
PassState::~PassState()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void PassState::SetProgram(int slot, Program* program)
{
    if (slot < 0 || slot >= kShaderTypeCount || m_Programs[slot] == program)
        return;
    if (program != nullptr)
        program->AddRef();
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}
} // namespace Surfex
