# Particle world collision beside the ray-cast service and raw Bullet; the motion modules beside a plain loop.
target_link_libraries(${stem} PRIVATE KavraParticles KavraCamera KavraPhysics KavraPhysicsKit Kavra::Bullet)
