# The browser game: the engine and the game as on the desktop, the platform parts that need no
# desktop service, the browser's own services (src/platform/web) and the web main.
set(W ${TWINLINE_WEB_LIBS})
set(web_includes ${W}/include ${W}/include/SDL2 ${W}/include/freetype2 ${W}/include/harfbuzz)

set(web_platform_src)
foreach(pattern
    src/platform/resources/*.cpp src/platform/sdl/*.cpp src/platform/images/*.cpp src/platform/ads/*.cpp
    src/platform/web/*.cpp src/platform/web/common/*.cpp)
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
  list(APPEND web_platform_src ${found})
endforeach()
# fontconfig finds the desktop's fonts; the page brings its own (platform/web/WebFonts.cpp).
list(FILTER web_platform_src EXCLUDE REGEX ".*/src/platform/resources/Fonts\\.cpp$")
list(APPEND web_platform_src
  ${CMAKE_SOURCE_DIR}/src/platform/device/LinkPolicy.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/LocaleLanguage.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/DeviceIdFile.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/net/HttpUrl.cpp)

add_library(tw_platform_web STATIC ${web_platform_src})
target_include_directories(tw_platform_web SYSTEM PUBLIC ${web_includes})
target_link_libraries(tw_platform_web PUBLIC tw_engine)

add_executable(twinline_web ${CMAKE_SOURCE_DIR}/src/app/WebMain.cpp ${CMAKE_SOURCE_DIR}/src/app/WebDriver.cpp
  ${CMAKE_SOURCE_DIR}/src/app/DriverCommands.cpp)
set_target_properties(twinline_web PROPERTIES OUTPUT_NAME app SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
target_link_libraries(twinline_web PRIVATE tw_platform_web tw_game)
set(prerun ${CMAKE_SOURCE_DIR}/src/platform/web/prerun.js)
set_target_properties(twinline_web PROPERTIES LINK_DEPENDS ${prerun})
# tw_game links the game libraries whole: controllers register themselves from static initialisers.
target_link_options(twinline_web PRIVATE
  ${W}/lib/libSDL2_ttf.a ${W}/lib/libSDL2_mixer.a ${W}/lib/libSDL2_image.a
  ${W}/lib/libharfbuzz.a ${W}/lib/libfreetype.a ${W}/lib/libpng16.a ${W}/lib/libz.a ${W}/lib/libSDL2.a
  -fwasm-exceptions -lGL -lidbfs.js
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
  # SDL's audio needs these JavaScript helpers; a file keeps the "$" away from make and the shell.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-funcs.json
  "SHELL:-sEXPORTED_FUNCTIONS=[\"_main\",\"_twinline_drive\",\"_twinline_field_tap\",\"_twinline_set_hidden\",\"_malloc\",\"_free\"]"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"cwrap\",\"UTF8ToString\"]"
  "SHELL:--pre-js ${prerun}")

set_target_properties(tw_engine tw_platform_web PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
# The headers nearly every file of the game reads, parsed once for the whole browser build rather
# than once per unity file (about 0.8 CPU-s each at -Oz).
target_precompile_headers(tw_engine PRIVATE <nlohmann/json.hpp> <spdlog/spdlog.h> <functional> <map>
  <memory> <optional> <string> <vector>)
foreach(t ${TWINLINE_GAME_LIBS} tw_platform_web twinline_web)
  target_precompile_headers(${t} REUSE_FROM tw_engine)
endforeach()
