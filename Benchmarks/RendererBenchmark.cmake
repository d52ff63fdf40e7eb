# The engine side is the camera library's Renderer component and renderer scene.
target_link_libraries(${stem} PRIVATE KavraCamera)
