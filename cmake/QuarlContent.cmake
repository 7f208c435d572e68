# The content build: turns editable sources (SVG art, XML, sound recipes) into the files the
# engine reads, inside the build folder only. Every step is a custom command whose outputs
# depend on their sources and on the tool that makes them, so a changed source is rebuilt.
# Each step writes a temporary file and renames it, so an interrupted build never leaves a
# half-written file under an output name.

find_program(QUARL_RSVG_CONVERT rsvg-convert)
find_program(QUARL_SOX sox)
find_program(QUARL_OGGENC oggenc)

set(QUARL_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu TrueType faces")

function(quarl_content_require program name package)
  if(NOT ${program})
    message(FATAL_ERROR "The content build needs ${name} (Debian package ${package}; scripts/install-deps.sh installs it)")
  endif()
endfunction()

# quarl_content_svg(<out var> <source.svg> <output.png>): renders at the SVG's own size.
function(quarl_content_svg out_var source output)
  quarl_content_require(QUARL_RSVG_CONVERT rsvg-convert librsvg2-bin)
  get_filename_component(dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${QUARL_RSVG_CONVERT}" -f png -o "${output}.tmp" "${source}"
    COMMAND ${CMAKE_COMMAND} -E rename "${output}.tmp" "${output}"
    DEPENDS "${source}"
    COMMENT "Rendering ${source}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()

# quarl_content_atlas(<out var> <collection.xml> PREFIX <name prefix> [PAGES <n>] [GROUPS <patterns>...]
#                     FRAMES <png>...)
# Packs the frames with atlaspack; frames are named <prefix><file name>. Each GROUPS entry is one
# comma-separated list of file name patterns (atlaspack --page-group) whose frames get pages of
# their own. PAGES (default 1) is the number of pages the packing makes: the tool fails when it
# makes another number, so the build never lists a page it does not write nor leaves one unlisted.
function(quarl_content_atlas out_var collection)
  cmake_parse_arguments(A "" "PREFIX;PAGES" "GROUPS;FRAMES" ${ARGN})
  if(A_GROUPS AND NOT A_PAGES)
    message(FATAL_ERROR "quarl_content_atlas(${collection}): GROUPS needs PAGES, the number of pages made")
  endif()
  if(NOT A_PAGES)
    set(A_PAGES 1)
  endif()
  get_filename_component(dir "${collection}" DIRECTORY)
  get_filename_component(stem "${collection}" NAME_WE)
  set(pages "")
  math(EXPR last "${A_PAGES} - 1")
  foreach(i RANGE ${last})
    list(APPEND pages "${dir}/${stem}_${i}.png")
  endforeach()
  set(groups "")
  foreach(group ${A_GROUPS})
    list(APPEND groups --page-group "${group}")
  endforeach()
  add_custom_command(OUTPUT "${collection}" ${pages}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND $<TARGET_FILE:atlaspack> -o "${collection}" --prefix "${A_PREFIX}" --expect-pages ${A_PAGES} ${groups}
            ${A_FRAMES}
    DEPENDS atlaspack ${A_FRAMES}
    COMMENT "Packing ${collection}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${collection}" ${pages} PARENT_SCOPE)
endfunction()

# quarl_content_font(<out var> <font.qfnt> FACE <ttf> SIZE <pixels> [CHARS <set>] [PAGES <n>])
function(quarl_content_font out_var font)
  cmake_parse_arguments(F "" "FACE;SIZE;CHARS;PAGES" "" ${ARGN})
  if(NOT F_CHARS)
    set(F_CHARS "ascii,latin1")
  endif()
  if(NOT F_PAGES)
    set(F_PAGES 1)
  endif()
  if(NOT EXISTS "${F_FACE}")
    message(FATAL_ERROR "The content build needs the font face ${F_FACE} (Debian package fonts-dejavu-core)")
  endif()
  get_filename_component(dir "${font}" DIRECTORY)
  get_filename_component(stem "${font}" NAME_WE)
  set(pages "")
  math(EXPR last "${F_PAGES} - 1")
  foreach(i RANGE ${last})
    list(APPEND pages "${dir}/${stem}_${i}.png")
  endforeach()
  add_custom_command(OUTPUT "${font}" ${pages}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND $<TARGET_FILE:fontgen> --face "${F_FACE}" --size ${F_SIZE} --chars "${F_CHARS}" -o "${font}"
    DEPENDS fontgen "${F_FACE}"
    COMMENT "Generating ${font}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${font}" ${pages} PARENT_SCOPE)
endfunction()

# quarl_content_sound(<out var> <recipe.sound> <output.wav|output.ogg>)
function(quarl_content_sound out_var recipe output)
  quarl_content_require(QUARL_SOX sox sox)
  quarl_content_require(QUARL_OGGENC oggenc vorbis-tools)
  get_filename_component(dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -DRECIPE=${recipe} -DOUTPUT=${output} -DSOX=${QUARL_SOX} -DOGGENC=${QUARL_OGGENC}
            -P "${PROJECT_SOURCE_DIR}/cmake/RenderSound.cmake"
    DEPENDS "${recipe}" "${PROJECT_SOURCE_DIR}/cmake/RenderSound.cmake"
    COMMENT "Rendering ${recipe}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()

# quarl_content_copy(<out var> <source> <output>): XML and other files used as written.
function(quarl_content_copy out_var source output)
  get_filename_component(dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${output}.tmp"
    COMMAND ${CMAKE_COMMAND} -E rename "${output}.tmp" "${output}"
    DEPENDS "${source}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()

# quarl_content_check(<name> <folder> <content target> [OPTIONS <contentcheck option>...]): a
# test that runs contentcheck over the built folder.
function(quarl_content_check name folder content_target)
  cmake_parse_arguments(C "" "" "OPTIONS" ${ARGN})
  if(QUARL_TESTS)
    add_test(NAME ${name} COMMAND $<TARGET_FILE:contentcheck> ${C_OPTIONS} "${folder}")
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# quarl_content_levels(<out var> <table> <scenes folder>): every row of the level design table
# becomes <folder>/SceneN.qscn and <folder>/LevelConfigurationN.xml. The rows are counted here so
# that the outputs are known; a changed table reconfigures and regenerates.
function(quarl_content_levels out_var table folder)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(STRINGS "${table}" rows REGEX "^[ \t]*[0-9]+[ \t]*\\|")
  list(LENGTH rows count)
  if(count EQUAL 0)
    message(FATAL_ERROR "The level table ${table} has no level rows")
  endif()
  set(files "")
  foreach(n RANGE 1 ${count})
    list(APPEND files "${folder}/Scene${n}.qscn" "${folder}/LevelConfiguration${n}.xml")
  endforeach()
  add_custom_command(OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND $<TARGET_FILE:levelgen> --table "${table}" -o "${folder}" --levels ${count}
    DEPENDS levelgen "${table}"
    COMMENT "Generating ${count} levels from ${table}"
    VERBATIM)
  set(${out_var} ${${out_var}} ${files} PARENT_SCOPE)
endfunction()
