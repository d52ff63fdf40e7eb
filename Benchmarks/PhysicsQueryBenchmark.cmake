# The peer is raw Bullet, called directly.
target_link_libraries(${stem} PRIVATE KavraPhysics KavraPhysicsKit Kavra::Bullet)
