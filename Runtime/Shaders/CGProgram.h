#pragma once

// CGProgram: a text asset kind the class registry knows (class 109, base TextAsset). Beyond the text
// asset it has two strings, empty when made and filled by nothing; its name accessor answers the second.
// Its stored form is the text asset's.

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    DECLARE_OBJECT_CLASS(CGProgram, TextAsset)

    CGProgram(MemoryLabel label, ObjectCreateMode mode);
    ~CGProgram() override;

    const EngineString& GetScriptClassName() const override { return m_ProgramName; }

private:
    EngineString m_ProgramSource;
    EngineString m_ProgramName;
};

// The shader layer's classes join the start-up class lists through this.
void RegisterShaderClasses();
