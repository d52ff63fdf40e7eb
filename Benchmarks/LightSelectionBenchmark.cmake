# The engine side is the camera library's light manager and forward light selection.
target_link_libraries(${stem} PRIVATE KavraCamera)
