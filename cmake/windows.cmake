# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build. Without Qt (the core, the formats and their tests, and always the tool)
# programs are linked statically, so that one .exe runs on its own. With Qt they share the
# compiler's runtime with the Qt DLLs, which packaging/windows puts beside them.

enable_language(RC)
if(EXAMORA_CORE_ONLY)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Icon and version information of each program, from the one version number.
set(EXAMORA_RC_TEMPLATE ${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in)
# examora_windows_program(TARGET DESCRIPTION [GUI] [STATIC] [DOCUMENT_ICON])
# GUI: a windowed program, no console of its own. DOCUMENT_ICON: the test file's icon as the
# program's second icon, which the file type names.
function(examora_windows_program target description)
    cmake_parse_arguments(P "GUI;STATIC;DOCUMENT_ICON" "" "" ${ARGN})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    target_sources(${target} PRIVATE ${rc})
    if(P_GUI)
        set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    endif()
    if(P_STATIC)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
    # Written when the whole tree is read: the maker's notice is set after the tool's folder.
    # A deferred call reads its arguments when it runs, so they go in as text now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
        examora_write_rc [[${rc}]] [[${target}]] [[${description}]] [[${P_DOCUMENT_ICON}]])")
endfunction()

function(examora_write_rc rc target description document_icon)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set(EXAMORA_RC_FILE_NAME ${name}.exe)
    set(EXAMORA_RC_DESCRIPTION "${description}")
    set(icons ${PROJECT_SOURCE_DIR}/packaging/windows)
    set(EXAMORA_RC_ICONS "1 ICON \"${icons}/examora.ico\"")
    if(document_icon)
        string(APPEND EXAMORA_RC_ICONS "\n2 ICON \"${icons}/examora-test.ico\"")
    endif()
    configure_file(${EXAMORA_RC_TEMPLATE} ${rc} @ONLY)
endfunction()
