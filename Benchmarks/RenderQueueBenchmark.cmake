# The engine side is the camera library's render loop with materials and shaders of the shader layer.
target_link_libraries(${stem} PRIVATE KavraCamera KavraShaders)
