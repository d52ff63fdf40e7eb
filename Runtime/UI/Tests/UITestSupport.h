#pragma once

// The engine started as far as the UI classes need it: the camera fixture's classes with shaders and
// materials, the UI module's classes entered through the module table, a shader builder whose shaders
// declare the float properties their text names (so that materials hold exactly those), and rect
// transform game objects. "OnRectTransformDimensionsChange" and "OnRectTransformRemoved" are recorded by
// game-object name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"

namespace uitest
{
// Every float property among these whose name appears in the shader text is declared (value 0).
class NamedFloatShaderBuilder : public Surfex::IShaderBuilder
{
public:
    Surfex::RuntimeShader* ParseAndBuildShader(const char* text, size_t length, Surfex::ShaderReferenceIDs&,
                                               bool, int, Shader*, ShaderErrors&) override
    {
        const std::string source(text, length);
        auto* runtime = KAVRA_NEW(Surfex::RuntimeShader, kMemShader)();
        auto* sheet = KAVRA_NEW(Surfex::PropertySheet, kMemShader)();
        for (const char* name :
             {"_Stencil", "_StencilOp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"})
            if (source.find(std::string(name) + " ") != std::string::npos)
                sheet->SetFloat(ShaderPropertyName::Init(name), 0.0f);
        runtime->SetPropertySheet(sheet);
        runtime->AddSubShader(KAVRA_NEW(Surfex::SubShader, kMemShader)());
        return runtime;
    }
};

inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> s_Messages;
    return s_Messages;
}

inline void RecordDimensions(Object* receiver, int, MessageData&)
{
    Messages().push_back(std::string("dimensions ") +
                         static_cast<Component*>(receiver)->GetGameObject().GetName());
}

inline void RecordRemoved(Object* receiver, int, MessageData&)
{
    Messages().push_back(std::string("removed ") +
                         static_cast<Component*>(receiver)->GetGameObject().GetName());
}

class UITest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        CreateFieldNameConversionTable();
        RegisterClassCallbacksOf<Shader>(nullptr, nullptr, &Shader::Cleanup);
        RegisterMaterialClass();
        RegisterClassCallbacksOf<ScriptMapper>();
        RegisterUIModule();
        RegisterAllModuleClasses();
        // The module entered the rect transform's callbacks; the recorders join its initialisation.
        UnregisterClassCallbacks(ClassID::RectTransform);
        RegisterClassCallbacks(ClassID::RectTransform, &UI::RectTransform::RegisterClass,
                               &InitializeWithRecorders, nullptr, nullptr);
    }
    static void InitializeWithRecorders()
    {
        UI::RectTransform::InitializeClass();
        GameObject::RegisterMessageHandler(
            ClassID::RectTransform, EngineMessages::kOnRectTransformDimensionsChange, &RecordDimensions, 0);
        GameObject::RegisterMessageHandler(ClassID::RectTransform, EngineMessages::kOnRectTransformRemoved,
                                           &RecordRemoved, 0);
    }
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        previousBuilder = Surfex::GetShaderBuilder();
        Surfex::SetShaderBuilder(&builder);
        Messages().clear();
    }
    void TearDown() override
    {
        cameratest::CameraTest::TearDown();
        Surfex::SetShaderBuilder(previousBuilder);
        ResetEngineModules();
        DestroyFieldNameConversionTable();
        Messages().clear();
    }

    // An active game object with a rect transform, under parent when given (local values kept).
    static UI::RectTransform& MakeRect(const char* name, UI::RectTransform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", nullptr);
        auto* rect =
            static_cast<UI::RectTransform*>(gameObject->FindComponentExactClass(ClassID::RectTransform));
        if (parent != nullptr)
            rect->SetParent(parent, 0);
        gameObject->Activate();
        return *rect;
    }

    // A material on a shader declaring the float properties named in properties (space separated).
    static Kavra::Material* MakeMaterial(const std::string& properties)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString(("Shader \"Test/UI\" { " + properties + " }").c_str()));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr);
        return Kavra::Material::CreateMaterial(shader, 0);
    }

    NamedFloatShaderBuilder builder;
    Surfex::IShaderBuilder* previousBuilder = nullptr;
};
} // namespace uitest
