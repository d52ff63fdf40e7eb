#include "Runtime/IMGUI/RegisterIMGUIClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"

namespace
{
void InitializeIMGUIState()
{
    CreateGUIState();
    InstallGUIBehaviourServices();
}

void CleanupIMGUIState()
{
    UninstallGUIBehaviourServices();
    DestroyGUIState();
    CleanupGUIStyleMaterials();
    CleanupGUIStyleDefaults();
}
} // namespace

void RegisterIMGUIClasses()
{
    // Replaces the text layer's services (after it registered), keeping its cache rows.
    InstallGUIServices();
    // The GUI state and the script behaviours' GUI entries of the scripting bridge live with the element
    // base class.
    RegisterClassCallbacksOf<GUIElement>(&InitializeIMGUIState, nullptr, &CleanupIMGUIState);
    RegisterClassCallbacksOf<GUILayer>(&GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    RegisterClassCallbacksOf<GUIText>();
    RegisterClassCallbacksOf<GUITexture>(&GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass);
}
