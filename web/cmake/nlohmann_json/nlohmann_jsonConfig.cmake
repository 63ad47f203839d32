# nlohmann-json for the WebAssembly build: Debian's header-only library, seen through a folder
# that holds only its headers, since the host's /usr/include must not shadow emscripten's.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
if(NOT EXISTS "${host_headers}/nlohmann")
    file(MAKE_DIRECTORY "${host_headers}")
    file(CREATE_LINK /usr/include/nlohmann "${host_headers}/nlohmann" SYMBOLIC)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${host_headers}")
endif()
