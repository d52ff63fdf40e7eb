find_package(box2d REQUIRED)
# KavraTessellation brings GLU, which the peer calls directly.
target_link_libraries(${stem} PRIVATE KavraPhysics2D KavraTessellation box2d::box2d)
