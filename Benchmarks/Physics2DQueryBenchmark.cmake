find_package(box2d REQUIRED)
target_link_libraries(${stem} PRIVATE KavraPhysics2D box2d::box2d)
