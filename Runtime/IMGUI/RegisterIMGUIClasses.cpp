#include "Runtime/IMGUI/RegisterIMGUIClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"

void RegisterIMGUIClasses()
{
    RegisterClassCallbacksOf<GUIElement>();
    RegisterClassCallbacksOf<GUILayer>(&GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    RegisterClassCallbacksOf<GUIText>();
    RegisterClassCallbacksOf<GUITexture>(&GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass);
}
