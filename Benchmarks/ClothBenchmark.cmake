# The cloth pass is the physics module's, the skinning the camera library's; the peer steps the same kit
# scenes with plain kit calls.
target_link_libraries(${stem} PRIVATE KavraPhysics KavraPhysicsKit KavraCamera)
