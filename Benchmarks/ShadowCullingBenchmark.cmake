# The engine side is the camera library's shadow-caster culling.
target_link_libraries(${stem} PRIVATE KavraCamera)
