# The header-only libraries the engine uses (nlohmann-json, Boost, {fmt}), taken from Debian's
# packages for the WebAssembly build through a folder that holds only them: adding the host's
# /usr/include itself would shadow emscripten's C library headers.
set(ZENTRIVOX_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${ZENTRIVOX_HOST_HEADERS}")
foreach(library nlohmann boost fmt)
    if(NOT EXISTS "${ZENTRIVOX_HOST_HEADERS}/${library}")
        file(CREATE_LINK "/usr/include/${library}" "${ZENTRIVOX_HOST_HEADERS}/${library}" SYMBOLIC)
    endif()
endforeach()
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}/nlohmann_json" CACHE PATH "" FORCE)
# FindBoost's own search, on the headers alone (Debian's BoostConfig names host paths).
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_INCLUDE_DIR "${ZENTRIVOX_HOST_HEADERS}" CACHE PATH "" FORCE)
