# The engine side is the camera library: LOD selection and the intermediate renderers.
target_link_libraries(${stem} PRIVATE KavraCamera)
