# ICU is a peer of the UTF conversion only; it is linked into this benchmark and nowhere else.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(${stem} PRIVATE KavraScripting KavraVantor PkgConfig::ICU_UC)
