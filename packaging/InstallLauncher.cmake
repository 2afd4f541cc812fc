# SPDX-License-Identifier: GPL-3.0-or-later
# Install-time rules for the launcher <prefix>/bin/nuv, the desktop entry whose Exec is
# that launcher (its path is known only now: the prefix can be given at install time),
# and, when asked for with NUV_AUTOSTART, the user's XDG autostart entry.
# Set by the caller: NUV_LAUNCHERS_DIR, NUV_DESKTOP_TEMPLATE, PROJECT_DESCRIPTION,
# NUV_AUTOSTART.

# The Exec value for a program path: quoted where the path holds a character the desktop
# entry format reserves, then escaped as the string value that Exec also is.
function(nuv_desktop_exec path out)
    if(path MATCHES "[\n\r\t]")
        message(FATAL_ERROR "Nuv cannot be installed under a path with a control character: ${path}")
    endif()
    set(value "${path}")
    if(value MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
        foreach(special "\\" "\"" "`" "$")
            string(REPLACE "${special}" "\\${special}" value "${value}")
        endforeach()
        set(value "\"${value}\"")
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "%" "%%" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A staged install (DESTDIR) is a package for every user of a machine.
if("$ENV{DESTDIR}" STREQUAL "")
    set(nuv_launcher "${NUV_LAUNCHERS_DIR}/in-place/nuv")
else()
    set(nuv_launcher "${NUV_LAUNCHERS_DIR}/user-copy/nuv")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE PROGRAM FILES "${nuv_launcher}")

nuv_desktop_exec("${CMAKE_INSTALL_PREFIX}/bin/nuv" NUV_DESKTOP_EXEC)
set(nuv_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/nuv.desktop")
message(STATUS "Installing: ${nuv_entry}")
configure_file("${NUV_DESKTOP_TEMPLATE}" "${nuv_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${nuv_entry}")

if(NUV_AUTOSTART)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        message(STATUS "No autostart entry in a staged install: users run  nuv --autostart on")
    else()
        if("$ENV{XDG_CONFIG_HOME}" MATCHES "^/")
            set(nuv_config "$ENV{XDG_CONFIG_HOME}")
        else()
            set(nuv_config "$ENV{HOME}/.config")
        endif()
        file(INSTALL DESTINATION "${nuv_config}/autostart" TYPE FILE FILES "${nuv_entry}")
    endif()
endif()
