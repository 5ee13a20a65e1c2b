# Run by CPack on every package it has built (CPACK_POST_BUILD_SCRIPTS).
#
# A .deb is an ar archive of three members, and CPack gives each the mode of
# the file it wrote, which follows the umask of whoever builds: rw-rw-r-- under
# umask 002. dpkg-deb gives them all rw-r--r--; so does this, by writing the
# mode field of each member's header in place. The headers are fixed-width
# text: 16 bytes of name, 12 of time, 6 of owner, 6 of group, 8 of mode, 10
# of size and a 2-byte end mark, each member's data padded to an even length.

set(wanted_mode "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" package_size)
  get_filename_component(scratch "${package}" DIRECTORY)
  set(mode_file "${scratch}/ar-member-mode")
  file(WRITE "${mode_file}" "${wanted_mode}")
  set(offset 8)
  while(offset LESS package_size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" header_length)
    if(NOT header_length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT mode STREQUAL wanted_mode)
      math(EXPR mode_offset "${offset} + 40")
      execute_process(
        COMMAND dd "of=${package}" bs=1 seek=${mode_offset} count=8 conv=notrunc status=none
        INPUT_FILE "${mode_file}"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${package}: could not set the mode of the member at byte ${offset}")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
