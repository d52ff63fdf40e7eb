# The saved profile on the script runtime with the engine and game images, beside RapidJSON's Writer and
# DOM, nlohmann's ordered_json and RE2 (header-only or benchmark-only peers, never linked into the game).
find_package(RapidJSON REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(BENCH_RE2 REQUIRED IMPORTED_TARGET re2)
target_include_directories(ProfileBenchmark SYSTEM PRIVATE ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries(ProfileBenchmark PRIVATE KavraGameData KavraGameImage KavraGameApp KavraKavraEngine
                      KavraScriptingBindings KavraScripting KavraCamera KavraVantor nlohmann_json::nlohmann_json
                      PkgConfig::BENCH_RE2)
