# Read by CPack before it builds a package (CPACK_PROJECT_CONFIG_FILE).
#
# The package is to be the same, byte for byte, whoever builds it where and
# when: CPack stamps every archive member, the archives and their gzip headers
# with SOURCE_DATE_EPOCH when it is set, and with the current time otherwise.
# So, as Debian's own tools do, an unset SOURCE_DATE_EPOCH is taken from the
# time of the last commit, or, outside a git clone, from the date of the
# changelog's latest entry.

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "")
  find_program(COMETFALL_GIT git)
  if(COMETFALL_GIT AND EXISTS "${CPACK_COMETFALL_SOURCE_DIR}/.git")
    execute_process(
      COMMAND "${COMETFALL_GIT}" -C "${CPACK_COMETFALL_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    find_program(COMETFALL_DPKG_PARSECHANGELOG dpkg-parsechangelog)
    if(COMETFALL_DPKG_PARSECHANGELOG)
      execute_process(
        COMMAND "${COMETFALL_DPKG_PARSECHANGELOG}"
          -l "${CPACK_COMETFALL_SOURCE_DIR}/packaging/changelog" -STimestamp
        OUTPUT_VARIABLE epoch
        RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      if(NOT status EQUAL 0)
        set(epoch "")
      endif()
    endif()
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  else()
    message(WARNING "Neither git nor dpkg-parsechangelog gave a date for SOURCE_DATE_EPOCH: "
      "the package will carry the current time and differ from build to build.")
  endif()
endif()
