# nlohmann-json for the WebAssembly build: Debian's headers, through the folder of
# web/cmake/host-headers.cmake.
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${ZENTRIVOX_HOST_HEADERS}")
endif()
