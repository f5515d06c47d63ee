# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's build flags with every hardening feature: stack protector, FORTIFY, format security,
# RELRO and BIND_NOW, stack clash and control-flow protection. The package is built with them and
# the package check looks for them in every binary.
find_program(EXAMORA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(examora_dpkg_buildflags kind out)
    # Run in the source folder, so that its path is mapped to "." in what the compiler records.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${EXAMORA_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

examora_dpkg_buildflags(CPPFLAGS examora_cppflags)
examora_dpkg_buildflags(CXXFLAGS examora_cxxflags)
examora_dpkg_buildflags(LDFLAGS examora_ldflags)
# Debian 12's dpkg-buildflags does not give these two yet; later ones do.
foreach(flag -fstack-clash-protection -fcf-protection)
    if(NOT " ${examora_cxxflags} " MATCHES " ${flag} ")
        string(APPEND examora_cxxflags " ${flag}")
    endif()
endforeach()
# Generated sources live in the build folder; its path must not make two builds differ either.
string(APPEND examora_cxxflags " -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")

string(APPEND CMAKE_CXX_FLAGS " ${examora_cppflags} ${examora_cxxflags}")
foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${examora_ldflags}")
endforeach()
