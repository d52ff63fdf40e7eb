# The engine side needs the camera and graphics classes; the peers are glm and the tessellation layer.
target_link_libraries(${stem} PRIVATE KavraCamera)
