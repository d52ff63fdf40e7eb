# A race frame (KavraGameRace) in the race tests' code-built scene, in the game services' rig (resources set
# in code).
target_sources(RaceFrameBenchmark PRIVATE ${PROJECT_SOURCE_DIR}/Game/App/Tests/Services/ServicesTestSupport.cpp)
target_link_libraries(RaceFrameBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameRace KavraGameMenus
                                                 KavraGameVehicle KavraGameData KavraGameApp KavraUiKit KavraText
                                                 KavraPhysics KavraScriptingBindings KavraScripting
                                                 KavraKavraEngine KavraVantor GTest::gtest)
