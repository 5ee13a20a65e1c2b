# The distribution's hardening flags, for the game and everything built with
# it: what dpkg-buildflags gives with hardening=+all (fortify, stack
# protector, format checks, PIE, full RELRO with immediate binding), less what
# it gives with hardening=-all (optimisation, debug information, path
# mapping), so that the build type keeps choosing those.
#
# dpkg before 1.22 (Debian 12 has 1.21) does not know stack-clash protection
# and control-flow protection yet; later versions add exactly
# -fstack-clash-protection and -fcf-protection for them under hardening=+all,
# so they are added here when dpkg-buildflags did not.
#
# Fortify needs optimisation, so Debug builds go without it (glibc would warn
# on every file), and a sanitizer build never has it: its checked functions
# would slip past the sanitizers' interceptors. The sanitizer build leaves the
# hardening off altogether by default.

include(CheckCXXCompilerFlag)

set(cometfall_hardening_default ON)
if(COMETFALL_SANITIZE)
  set(cometfall_hardening_default OFF)
endif()
option(COMETFALL_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)"
  ${cometfall_hardening_default})

# Windows has no dpkg-buildflags to ask, and expects other things: the same
# stack protector and fortify (the fortified functions come from GCC's libssp,
# linked statically through -fstack-protector-strong), and executables that
# load anywhere in the 64-bit address space (ASLR with high entropy:
# --dynamicbase, --high-entropy-va) from pages that are never both written and
# run (DEP: --nxcompat). Left out on Windows only: -fstack-clash-protection,
# on which GCC 12's mingw-w64 compiler crashes, and -z relro, which the PE
# linker does not take. tools/windows/deps.sh gives Allegro the same compile
# flags.
if(COMETFALL_HARDENING AND COMETFALL_PLATFORM STREQUAL "windows")
  add_compile_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-fstack-protector-strong
    -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  message(STATUS "Hardening (Windows): stack protector, fortify, ASLR with high entropy, DEP")
  return()
endif()

# Sets `out` to the list of flags dpkg-buildflags gives for `variable`
# (CPPFLAGS, CXXFLAGS, LDFLAGS) with the hardening setting `setting`.
function(cometfall_dpkg_buildflags setting variable out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=hardening=${setting}"
      "${COMETFALL_DPKG_BUILDFLAGS}" --get ${variable}
    OUTPUT_VARIABLE flags
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(COMETFALL_HARDENING)
  find_program(COMETFALL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT COMETFALL_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "The hardening flags come from dpkg-buildflags (package dpkg-dev: "
      "tools/install-deps.sh installs it); -DCOMETFALL_HARDENING=OFF builds without them.")
  endif()

  set(cometfall_hardening_compile "")
  set(cometfall_hardening_link "")
  foreach(variable IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    cometfall_dpkg_buildflags(+all ${variable} hardened)
    cometfall_dpkg_buildflags(-all ${variable} plain)
    if(plain)
      list(REMOVE_ITEM hardened ${plain})
    endif()
    if(variable STREQUAL "LDFLAGS")
      list(APPEND cometfall_hardening_link ${hardened})
    else()
      list(APPEND cometfall_hardening_compile ${hardened})
    endif()
  endforeach()

  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    if(NOT flag IN_LIST cometfall_hardening_compile)
      string(MAKE_C_IDENTIFIER "COMETFALL_HAS${flag}" supported)
      check_cxx_compiler_flag(${flag} ${supported})
      if(${supported})
        list(APPEND cometfall_hardening_compile ${flag})
      endif()
    endif()
  endforeach()

  foreach(flag IN LISTS cometfall_hardening_compile)
    if(flag MATCHES "_FORTIFY_SOURCE")
      if(NOT COMETFALL_SANITIZE)
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
      endif()
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${cometfall_hardening_link})
  list(JOIN cometfall_hardening_compile " " compile_text)
  list(JOIN cometfall_hardening_link " " link_text)
  message(STATUS "Hardening: compile with ${compile_text}; link with ${link_text}")
endif()
