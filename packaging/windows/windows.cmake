# The Windows executable's own parts, included from the top CMakeLists.txt
# for the windows platform: a GUI program (no console window of its own; its
# standard streams still work when it is started with them redirected), with
# the game's icon and version information as resources. The icon is made at
# build time from assets/cometfall.png (icotool, package icoutils).
# tools/windows/build.sh packs the zip and the installer from the result.

enable_language(RC)

find_program(COMETFALL_ICOTOOL icotool REQUIRED)
set(cometfall_ico "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/cometfall.ico")
add_custom_command(
  OUTPUT "${cometfall_ico}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows"
  COMMAND "${COMETFALL_ICOTOOL}" -c -o "${cometfall_ico}" "${CMAKE_CURRENT_SOURCE_DIR}/assets/cometfall.png"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/cometfall.png"
  COMMENT "Making cometfall.ico"
  VERBATIM)
add_custom_target(cometfall_icon DEPENDS "${cometfall_ico}")

# The resource script names the icon by a path relative to its own folder,
# so that nothing of the build's place goes into the executable.
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/cometfall.rc.in"
  "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/cometfall.rc" @ONLY)
target_sources(cometfall PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/cometfall.rc")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/cometfall.rc"
  PROPERTIES OBJECT_DEPENDS "${cometfall_ico}"
    INCLUDE_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows")
add_dependencies(cometfall cometfall_icon)
target_link_options(cometfall PRIVATE -mwindows)
