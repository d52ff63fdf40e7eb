# The engine side is the camera library: shadow-caster culling, LOD selection and the intermediate renderers.
target_link_libraries(${stem} PRIVATE KavraCamera)
