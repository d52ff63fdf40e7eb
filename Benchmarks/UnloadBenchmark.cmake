# The collector and its peer need only the core and player libraries that every benchmark links; the
# peer is written out in the program itself.
