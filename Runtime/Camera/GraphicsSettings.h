#pragma once

// GraphicsSettings: the renderer's project-wide settings (manager-context slot of the same name), read
// from "mainData" with the other global managers and kept until shutdown. Its one stored field lists the
// shaders the project always includes; at run time the list is only loaded and kept, never resolved.

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)

    using ShaderList = DynamicArray<PPtr<Shader>>;

    GraphicsSettings(MemoryLabel label, ObjectCreateMode mode);
    ~GraphicsSettings() override;

    // Reset keeps the list: the settings have no defaults of their own.

    // Stored form after the manager's (nothing): "m_AlwaysIncludedShaders", a 32-bit count then each
    // reference (file ID, path ID); type version 2.
    DECLARE_OBJECT_SERIALIZE()

    const ShaderList& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    void SetAlwaysIncludedShaders(const ShaderList& shaders) { m_AlwaysIncludedShaders = shaders; }

private:
    ShaderList m_AlwaysIncludedShaders;
};

// The settings in the manager context; null before they are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
