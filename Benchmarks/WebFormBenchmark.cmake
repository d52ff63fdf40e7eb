# libcurl, the web back end's library, is the peer of the form encoders.
find_package(CURL REQUIRED)
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera KavraVantor
                      CURL::libcurl)
