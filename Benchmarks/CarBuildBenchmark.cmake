# The car builder (KavraGameData) on the prefabs the car builder's tests make in code, in the car tests' rig
# (the game services' rig: resources set in code).
target_sources(CarBuildBenchmark PRIVATE ${PROJECT_SOURCE_DIR}/Game/App/Tests/Services/ServicesTestSupport.cpp)
target_link_libraries(CarBuildBenchmark PRIVATE KavraGameTestSupport KavraGameImage KavraGameData KavraGameVehicle
                                                KavraGameRace KavraGameApp KavraText KavraPhysics
                                                KavraScriptingBindings KavraScripting KavraKavraEngine KavraVantor
                                                GTest::gtest)
