# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack around making the package: what the builder's umask would otherwise decide. Before:
# the staged folders, made with the umask, become 0755. After: the modes of the .deb's ar members
# (debian-binary, control and data), written with the umask too, become 0644 as dpkg-deb writes
# them; ar headers are fixed-width text, so the field is overwritten in place.
set(mode_field_offset 40)
set(header_size 60)
if(CPACK_PACKAGE_FILES)
    foreach(deb ${CPACK_PACKAGE_FILES})
        file(SIZE "${deb}" deb_size)
        set(offset 8)
        while(offset LESS deb_size)
            file(READ "${deb}" header OFFSET ${offset} LIMIT ${header_size})
            string(SUBSTRING "${header}" 48 10 member_size)
            string(STRIP "${member_size}" member_size)
            math(EXPR field "${offset} + ${mode_field_offset}")
            execute_process(
                COMMAND sh -c "printf '100644  ' | dd of='${deb}' bs=1 seek=${field} conv=notrunc status=none"
                COMMAND_ERROR_IS_FATAL ANY)
            # Members start at even offsets.
            math(EXPR offset "${offset} + ${header_size} + ${member_size} + ${member_size} % 2")
        endwhile()
    endforeach()
else()
    file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(path "${CPACK_TEMPORARY_DIRECTORY}" ${staged})
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                 GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
endif()
