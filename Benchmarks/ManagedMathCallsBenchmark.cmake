# The managed math types and their internal calls beside glm (header-only) and Eigen.
find_package(Eigen3 REQUIRED)
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor
                      Eigen3::Eigen)
