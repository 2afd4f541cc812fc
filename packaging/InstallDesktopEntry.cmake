# SPDX-License-Identifier: GPL-3.0-or-later
# Install-time rules for the desktop entry, whose TryExec and Exec name the installed program
# (its path is known only now: the prefix can be given at install time), and, when asked for
# with NUV_AUTOSTART, the user's XDG autostart entry, a copy of it.
# Set by the caller: NUV_DESKTOP_TEMPLATE, NUV_SUMMARY, NUV_AUTOSTART.

# The value of a string key for a path: the format's escapes for a backslash and blanks.
function(nuv_desktop_string path out)
    if(path MATCHES "[\n\r\t]")
        message(FATAL_ERROR "Nuv cannot be installed under a path with a control character: ${path}")
    endif()
    string(REPLACE "\\" "\\\\" value "${path}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The Exec value for a program path: quoted where the path holds a character the desktop
# entry format reserves, then escaped as the string value that Exec also is.
function(nuv_desktop_exec path out)
    set(value "${path}")
    if(value MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
        foreach(special "\\" "\"" "`" "$")
            string(REPLACE "${special}" "\\${special}" value "${value}")
        endforeach()
        set(value "\"${value}\"")
    endif()
    nuv_desktop_string("${value}" value)
    string(REPLACE "%" "%%" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The package's program is on every user's PATH; another prefix's is named by its path,
# since its bin folder may not be on PATH when the desktop starts it.
set(nuv_program "${CMAKE_INSTALL_PREFIX}/bin/nuv")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(NUV_DESKTOP_TRYEXEC nuv)
    set(NUV_DESKTOP_EXEC nuv)
else()
    nuv_desktop_string("${nuv_program}" NUV_DESKTOP_TRYEXEC)
    nuv_desktop_exec("${nuv_program}" NUV_DESKTOP_EXEC)
endif()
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
