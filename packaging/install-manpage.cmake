# Installs the manual page with the paths of the installation it belongs to.
#
# Runs at install time (install(CODE) includes it), so that the page names the
# prefix actually installed to: the one given to `cmake --install --prefix`,
# or /usr when CPack builds the Debian package. Expects:
#   COMETFALL_MAN_SOURCE    the page template
#   COMETFALL_MAN_SCRATCH   a folder of the build tree to write the page in
#   COMETFALL_MAN_DIR       where the page goes
#   COMETFALL_GAMES_DIR     where the command is installed
#   COMETFALL_GAME_DIR      where the game's executable is installed
#   COMETFALL_DATA_DIR      where the images are installed
#   COMETFALL_VERSION       the game's version
# The folders may be relative to the installation prefix or absolute.

foreach(dir IN ITEMS MAN GAMES GAME DATA)
  cmake_path(ABSOLUTE_PATH COMETFALL_${dir}_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    NORMALIZE OUTPUT_VARIABLE full_${dir})
endforeach()
set(COMETFALL_MAN_COMMAND "${full_GAMES}/cometfall")
set(COMETFALL_MAN_GAME "${full_GAME}/cometfall")
set(COMETFALL_MAN_DATA "${full_DATA}")

# A folder of its own for every run, so that two installs at once do not
# write over each other's page.
string(RANDOM LENGTH 12 run)
set(scratch "${COMETFALL_MAN_SCRATCH}/${run}")
file(MAKE_DIRECTORY "${scratch}")
configure_file("${COMETFALL_MAN_SOURCE}" "${scratch}/cometfall.6" @ONLY)

# Compressed the Debian way: best compression, no name or time stamp inside.
execute_process(
  COMMAND gzip -9 -n -c cometfall.6
  WORKING_DIRECTORY "${scratch}"
  OUTPUT_FILE "${scratch}/cometfall.6.gz"
  RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "gzip could not compress the manual page (${gzip_status})")
endif()

file(INSTALL "${scratch}/cometfall.6.gz"
  DESTINATION "${full_MAN}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${scratch}")
