# The game's JSON library beside RapidJSON's DOM and nlohmann's ordered_json (header-only benchmark
# peers, never linked into the game), on the same generated profile.
find_package(RapidJSON REQUIRED)
find_package(nlohmann_json REQUIRED)
target_sources(GameJsonBenchmark PRIVATE ${PROJECT_SOURCE_DIR}/Game/App/Tests/JsonProfileDocument.cpp
                                         ${PROJECT_SOURCE_DIR}/Game/App/Tests/AppRuntime.cpp)
target_include_directories(GameJsonBenchmark SYSTEM PRIVATE ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries(GameJsonBenchmark PRIVATE KavraGameImage KavraGameApp nlohmann_json::nlohmann_json)
