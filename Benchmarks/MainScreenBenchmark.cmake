# The main screen's idle frame in the showroom (KavraGameMenus), on the menus' test rig: the game test rig
# with the scene's resources and the car factory's prefabs, the scene built by its own builder.
target_sources(MainScreenBenchmark PRIVATE ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/MainScreenRig.cpp
                                           ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/MenuTestSupport.cpp
                                           ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/Support/EchoLocalisation.cpp
                                           ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/Support/PopupRig.cpp
                                           ${PROJECT_SOURCE_DIR}/Game/Menus/Tests/Support/SoundProbe.cpp
                                           ${PROJECT_SOURCE_DIR}/Game/App/Tests/Services/ServicesTestSupport.cpp)
target_link_libraries(MainScreenBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameMenus KavraGameVehicle
                                                  KavraGameApp KavraGameData KavraText KavraCamera KavraShaders
                                                  KavraGraphics KavraPhysics KavraScriptingBindings KavraScripting
                                                  KavraClasses KavraKavraEngine KavraVantor)
