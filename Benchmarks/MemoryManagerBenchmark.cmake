# mimalloc is the peer of the labelled memory manager; it is linked only here. Its shared library exports
# malloc itself, and the first library in the search order wins: glibc is named first so that plain malloc
# (and the engine's raw block source) stays glibc's in this program too.
find_package(mimalloc REQUIRED)
find_library(KAVRA_GLIBC NAMES libc.so.6 REQUIRED)
target_link_libraries(MemoryManagerBenchmark PRIVATE ${KAVRA_GLIBC} mimalloc)
