# Curve binding over a hierarchy of game objects; zlib's CRC-32 as the hashing peer.
find_package(ZLIB REQUIRED)
target_link_libraries(${stem} PRIVATE KavraAnimation KavraCamera ZLIB::ZLIB)
