#pragma once

// The GUI library's classes (GUIElement, GUILayer, GUIText, GUITexture) with their start-up and clean-up,
// entered into the class registry in one list that the host hands to start-up as a class list: the GUI
// state and the script behaviours' GUI entries live with the GUIElement class, the GUI element registry
// and the camera's GUI layer hook with the GUILayer class; the shared GUI texture material is forgotten
// with the GUITexture class.
void RegisterIMGUIClasses();
