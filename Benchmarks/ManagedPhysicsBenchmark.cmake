find_package(box2d REQUIRED)
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraPhysics2D KavraPhysics KavraCamera
                                      KavraVantor box2d::box2d)
