# The engine side is the camera library's culling and renderer scene.
target_link_libraries(${stem} PRIVATE KavraCamera)
