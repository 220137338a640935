# The app in a browser: one program built with the web toolchain from the platform, the player, app code,
# the POSIX file pieces (served by the toolchain's file system) and src/backends/web/, into a static site.
# Nothing here needs a library of the host: the few header-only ones it reads are reached through a folder
# of their own, never the host's whole include folder.

set(QUORANE_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the static site is made")
set(web "${CMAKE_SOURCE_DIR}/src/backends/web")
# The scenes and the Bible's verse table as the app's own build prepares them (`quorane prepare`): the page
# reads no scene file and parses no XML of its own.
set(QUORANE_WEB_PREPARED "${CMAKE_SOURCE_DIR}/build/prepared" CACHE PATH "The prepared assets of a build of the app")
if(NOT EXISTS "${QUORANE_WEB_PREPARED}/scenes.json")
  message(FATAL_ERROR "no prepared scenes in ${QUORANE_WEB_PREPARED}: build the app first (scripts/web.sh does)")
endif()

# The header-only libraries, alone in a folder.
set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(lib nlohmann stb)
  if(NOT EXISTS "${web_headers}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${web_headers}/${lib}" SYMBOLIC)
  endif()
endforeach()

file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/platform/*.cpp" "${CMAKE_SOURCE_DIR}/src/runtime/*.cpp"
  "${CMAKE_SOURCE_DIR}/src/core/*.cpp" "${CMAKE_SOURCE_DIR}/src/scripture/*.cpp"
  "${CMAKE_SOURCE_DIR}/src/prayer/*.cpp" "${CMAKE_SOURCE_DIR}/src/records/*.cpp"
  "${CMAKE_SOURCE_DIR}/src/calm/*.cpp" "${CMAKE_SOURCE_DIR}/src/stats/*.cpp"
  "${web}/*.cpp")
# What reads scene files with the host's library is not part of the page: the page reads the prepared
# scenes. Zips (backups, Bibles in zips) go through the page's own reader and writer (backends/web/zip_*.cpp).
set(QUORANE_WEB_LEFT_OUT runtime/scene_files.cpp)
foreach(f ${QUORANE_WEB_LEFT_OUT})
  list(REMOVE_ITEM web_sources "${CMAKE_SOURCE_DIR}/src/${f}")
endforeach()
foreach(f posix_files posix_read_stream posix_write_stream file_settings file_resources file_copier local_clock
    memory_settings stb_pictures picture_budget back_control music_bridge data_folder_lock)
  list(APPEND web_sources "${CMAKE_SOURCE_DIR}/src/backends/common/${f}.cpp")
endforeach()
list(APPEND web_sources "${CMAKE_SOURCE_DIR}/src/app/app_registry.cpp")

# The built-in sounds are files of the site of their own, fetched when first played, never part of what the
# page loads to start; the table of what each holds (length, channels, rate) goes into the page's script.
set(web_sound_folders Sons Trilhas)
set(web_sound_table "${CMAKE_BINARY_DIR}/sound-table.js")
file(GLOB_RECURSE web_sound_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/Sons/*.ogg"
  "${CMAKE_SOURCE_DIR}/resources/Trilhas/*.ogg")
set(web_sound_files "")
foreach(f ${web_sound_sources})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/resources" "${f}")
  list(APPEND web_sound_files "${QUORANE_WEB_SITE}/sounds/${rel}")
endforeach()
find_program(QUORANE_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_custom_command(OUTPUT "${web_sound_table}" ${web_sound_files}
  COMMAND "${QUORANE_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/make-web-sounds.py" "${CMAKE_SOURCE_DIR}/resources"
    "${QUORANE_WEB_SITE}" "${web_sound_table}" ${web_sound_folders}
  DEPENDS ${web_sound_sources} "${CMAKE_SOURCE_DIR}/scripts/make-web-sounds.py"
  COMMENT "Copying the page's sounds and describing them")
add_custom_target(quorane_web_sounds DEPENDS "${web_sound_table}" ${web_sound_files})

# The English Bible's verse table and head are files of the site of their own (extra/), fetched only when the
# app is first in English, never part of what the page loads to start; the page's script lists them.
file(GLOB web_extra_sources "${QUORANE_WEB_PREPARED}/text/bible-en.*")
set(web_extra_files "")
set(web_extra_names "")
foreach(f ${web_extra_sources})
  file(RELATIVE_PATH rel "${QUORANE_WEB_PREPARED}" "${f}")
  add_custom_command(OUTPUT "${QUORANE_WEB_SITE}/extra/${rel}"
    COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${QUORANE_WEB_SITE}/extra/${rel}" DEPENDS "${f}")
  list(APPEND web_extra_files "${QUORANE_WEB_SITE}/extra/${rel}")
  list(APPEND web_extra_names "\"${rel}\"")
endforeach()
list(JOIN web_extra_names ", " web_extra_list)
set(web_extra_table "${CMAKE_BINARY_DIR}/extras-table.js")
file(CONFIGURE OUTPUT "${web_extra_table}" CONTENT "Module.quoraneExtras = [${web_extra_list}];\n")
add_custom_target(quorane_web_extras DEPENDS ${web_extra_files})

# The words the page says before the app runs (the data open in another tab), taken from the app's code so
# that the page says what the desktop says.
file(STRINGS "${CMAKE_SOURCE_DIR}/src/core/data_in_use.h" web_in_use_line REGEX "kDataInUse = " ENCODING UTF-8)
if(NOT web_in_use_line MATCHES "kDataInUse = (\"[^\"]*\")")
  message(FATAL_ERROR "no kDataInUse text in src/core/data_in_use.h")
endif()
set(web_texts "${CMAKE_BINARY_DIR}/page-texts.js")
file(CONFIGURE OUTPUT "${web_texts}" CONTENT "Module.quoraneTexts = {dataInUse: ${CMAKE_MATCH_1}};\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/core/data_in_use.h")

add_executable(quorane_web ${web_sources})
set_target_properties(quorane_web PROPERTIES OUTPUT_NAME quorane SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${QUORANE_WEB_SITE}")
target_include_directories(quorane_web PRIVATE "${web}/compat" "${CMAKE_SOURCE_DIR}/src" "${web_headers}")
target_compile_definitions(quorane_web PRIVATE QUORANE_VERSION="${PROJECT_VERSION}"
  QUORANE_SOURCE_RESOURCES="/resources" QUORANE_BUILD_RESOURCES="/resources" QUORANE_SCENES="/prepared")
target_compile_options(quorane_web PRIVATE -Wno-deprecated-experimental-coroutine)
target_link_options(quorane_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=2MB -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_quorane_element_rect,_quorane_tap_point,_quorane_shows_text,_quorane_element_text,_quorane_back,_quorane_field_at
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,allocateUTF8,addRunDependency,removeRunDependency
  "--pre-js=${web}/site/canvas.js" "--pre-js=${CMAKE_BINARY_DIR}/web-sha256.js"
  "--pre-js=${web}/site/http.js" "--pre-js=${web}/site/notifications.js" "--pre-js=${web}/site/system.js"
  "--pre-js=${web_sound_table}" "--pre-js=${web}/site/audio.js"
  "--pre-js=${web_texts}" "--pre-js=${web}/site/lock.js"
  "--pre-js=${web}/site/files.js" "--pre-js=${web}/site/picker.js"
  "--pre-js=${web_extra_table}" "--pre-js=${web}/site/extras.js"
  "SHELL:--exclude-file */text/bible-en.*"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources/img@/resources/img"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources/text@/resources/text"
  "SHELL:--preload-file ${QUORANE_WEB_PREPARED}@/prepared")
# SHA-256 for the page's backups: Debian's hash.js, wrapped as one script.
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web-sha256.js"
  COMMAND "${QUORANE_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/make-web-sha256.py" "${CMAKE_BINARY_DIR}/web-sha256.js"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/make-web-sha256.py" /usr/share/nodejs/hash.js/lib/hash/sha/256.js
  COMMENT "Wrapping hash.js's SHA-256 for the page")
add_custom_target(quorane_web_sha256 DEPENDS "${CMAKE_BINARY_DIR}/web-sha256.js")
add_dependencies(quorane_web quorane_web_sha256)
set_property(TARGET quorane_web APPEND PROPERTY LINK_DEPENDS "${CMAKE_BINARY_DIR}/web-sha256.js" "${web}/site/canvas.js"
  "${web}/site/http.js" "${web}/site/notifications.js" "${web}/site/system.js" "${web}/site/audio.js"
  "${web}/site/files.js" "${web}/site/picker.js" "${web}/site/extras.js" "${web_extra_table}" "${web_texts}"
  "${web}/site/lock.js"
  "${web_sound_table}" "${QUORANE_WEB_PREPARED}/scenes.json")
add_dependencies(quorane_web quorane_web_sounds quorane_web_extras)

# The page, its fonts (from the fonts the system has, as WOFF2: the text fonts cut to the characters the app
# shows), its manifest, icons and offline worker.
find_program(QUORANE_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(font_dirs /usr/share/fonts/truetype/noto /usr/share/fonts/truetype/material-design-icons-iconfont)
set(text_fonts NotoSans-Regular NotoSans-Bold NotoSans-Italic NotoSans-BoldItalic NotoSerif-Regular NotoSerif-Bold
    NotoSerif-Italic NotoSerif-BoldItalic)
set(site_files "")
set(font_sources "")
set(font_outputs "")
foreach(font ${text_fonts} MaterialIcons-Regular)
  find_file(font_${font} "${font}.ttf" PATHS ${font_dirs} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  list(APPEND font_outputs "${QUORANE_WEB_SITE}/fonts/${font}.woff2")
endforeach()
foreach(font ${text_fonts})
  list(APPEND font_sources "${font_${font}}")
endforeach()
file(GLOB font_texts "${CMAKE_SOURCE_DIR}/resources/text/*.xml")
list(APPEND font_texts "${QUORANE_WEB_PREPARED}/scenes.json")
file(GLOB prepared_bibles "${QUORANE_WEB_PREPARED}/text/bible*.verses")
if(prepared_bibles)
  list(APPEND font_texts ${prepared_bibles})
endif()
add_custom_command(OUTPUT ${font_outputs}
  COMMAND "${QUORANE_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/make-web-fonts.py" "${QUORANE_WEB_SITE}/fonts"
    --texts ${font_texts} --text-fonts ${font_sources} --whole-fonts "${font_MaterialIcons-Regular}"
  DEPENDS ${font_sources} "${font_MaterialIcons-Regular}" ${font_texts} "${CMAKE_SOURCE_DIR}/scripts/make-web-fonts.py"
  COMMENT "Making the page's fonts")
list(APPEND site_files ${font_outputs})
foreach(f index.html site.css manifest.webmanifest)
  add_custom_command(OUTPUT "${QUORANE_WEB_SITE}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${web}/site/${f}" "${QUORANE_WEB_SITE}/${f}" DEPENDS "${web}/site/${f}")
  list(APPEND site_files "${QUORANE_WEB_SITE}/${f}")
endforeach()
add_custom_target(quorane_web_site ALL DEPENDS ${site_files})
add_dependencies(quorane_web quorane_web_site)

# Last, the icons and the offline worker, whose cache is named after everything the site holds.
add_custom_command(OUTPUT "${QUORANE_WEB_SITE}/sw.js"
  COMMAND "${QUORANE_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/make-web-site.py" "${QUORANE_WEB_SITE}"
    "${CMAKE_SOURCE_DIR}/resources/img/icon.png"
  DEPENDS quorane_web ${site_files} ${web_sound_files} ${web_extra_files} "${web}/site/sw.js" "${CMAKE_SOURCE_DIR}/scripts/make-web-site.py"
    "${CMAKE_SOURCE_DIR}/resources/img/icon.png"
  COMMENT "Making the page's icons and offline worker")
add_custom_target(quorane_web_worker ALL DEPENDS "${QUORANE_WEB_SITE}/sw.js")
