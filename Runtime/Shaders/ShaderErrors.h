#pragma once

// The error set of one shader: what parsing and building found. Records are kept ordered and equal
// records collapse: errors before warnings, then by line, then by message. Program creation of the
// device layer reports into it through IShaderErrorList.

#include <set>
#include <string>
#include <tuple>

#include "Runtime/GfxDevice/GpuProgram.h"

struct ShaderError
{
    std::string message;
    std::string messageDetails;
    std::string file;
    int platform = -1;
    int line = 0;
    bool warning = false;
    bool programError = false;

    // Errors before warnings, then by line (signed), then by message bytes (a prefix first); the other
    // fields only tell apart records equal in those three.
    bool operator<(const ShaderError& other) const
    {
        return std::tie(warning, line, message, messageDetails, file, platform, programError) <
               std::tie(other.warning, other.line, other.message, other.messageDetails, other.file,
                        other.platform, other.programError);
    }
};

class ShaderErrors : public IShaderErrorList
{
public:
    using Container = std::set<ShaderError>;

    // Inserts {message, "", "", -1, line, warning, programError}.
    void AddShaderError(const std::string& message, int line, bool warning, bool programError = false);
    // The device layer's form: a is the warning flag, b the program-error flag.
    void AddError(const char* message, int line, int a, int b) override;

    // Adds every message of the other list (each message once).
    void Merge(const ShaderErrors& other) { m_Errors.insert(other.m_Errors.begin(), other.m_Errors.end()); }

    bool HasErrors() const;
    bool HasErrorsOrWarnings() const { return !m_Errors.empty(); }
    bool Contains(const std::string& message, int line, bool warning) const;
    const Container& GetErrors() const { return m_Errors; }
    void Clear() { m_Errors.clear(); }

private:
    Container m_Errors;
};
