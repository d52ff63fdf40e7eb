# The engine side needs the camera classes; the peer is glm (header-only, in the default include path).
target_link_libraries(${stem} PRIVATE KavraCamera)
