/*
 * Collects the messages of a shader build, each marked as warning or error, and answers whether a
 * real error is among them.
 */
#include "Runtime/Shaders/ShaderErrors.h"

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    m_Errors.insert(std::move(error));
}

void ShaderErrors::AddError(const char* message, int line, int a, int b)
{
    // A null message is stored as empty text; any nonzero flag counts as true, so a = 2 still
    // makes a warning.
    AddShaderError(message != nullptr ? message : "", line, a != 0, b != 0);
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
        if (!error.warning)
            return true;
    return false;
}

bool ShaderErrors::Contains(const std::string& message, int line, bool warning) const
{
    // The program error flag is not compared, so entries differing only in it both match.
    for (const ShaderError& error : m_Errors)
        if (error.message == message && error.line == line && error.warning == warning)
            return true;
    return false;
}
