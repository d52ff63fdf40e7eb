# Peers for the managed math benchmark: glm (header-only, in the default include path) and Eigen.
find_package(Eigen3 REQUIRED)
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor
                                      Eigen3::Eigen)
