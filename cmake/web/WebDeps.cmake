# The header-only libraries of the browser build: private copies of Debian's headers, so that no
# other header of the build machine's /usr/include reaches the emscripten compiler.
set(TW_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
foreach(dir nlohmann fmt spdlog)
  if(NOT EXISTS ${TW_WEB_HEADERS}/${dir})
    file(COPY /usr/include/${dir} DESTINATION ${TW_WEB_HEADERS})
  endif()
endforeach()

add_library(tw_web_headers INTERFACE)
target_include_directories(tw_web_headers SYSTEM INTERFACE ${TW_WEB_HEADERS})
target_compile_definitions(tw_web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_COMPILED_LIB)
# spdlog's bodies in one file of their own rather than in every file that logs.
add_library(tw_web_spdlog STATIC ${CMAKE_CURRENT_LIST_DIR}/spdlog-compiled.cpp)
target_include_directories(tw_web_spdlog SYSTEM PUBLIC ${TW_WEB_HEADERS})
target_compile_definitions(tw_web_spdlog PUBLIC FMT_HEADER_ONLY SPDLOG_COMPILED_LIB)
target_link_libraries(tw_web_headers INTERFACE tw_web_spdlog)
add_library(nlohmann_json::nlohmann_json ALIAS tw_web_headers)
add_library(fmt::fmt ALIAS tw_web_headers)
add_library(spdlog::spdlog ALIAS tw_web_headers)

if(NOT TWINLINE_WEB_LIBS)
  message(FATAL_ERROR "TWINLINE_WEB_LIBS: the prefix of the browser's C libraries (scripts/web.sh sets it)")
endif()
