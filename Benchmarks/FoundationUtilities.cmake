# zlib's crc32 is the peer of the engine's CRC-32.
find_package(ZLIB REQUIRED)
target_link_libraries(${stem} PRIVATE ZLIB::ZLIB)
