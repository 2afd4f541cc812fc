# SPDX-License-Identifier: GPL-3.0-or-later
# Install-time check: refuses a program directory its installer cannot write to, because
# Nuv keeps its settings file (pop3c.ini) beside its program and could never save them.
# A DESTDIR install stages a package for a system-wide install, which is not checked: its
# launcher runs a per-user copy of the program.
#   cmake -DCMAKE_INSTALL_PREFIX=<prefix> -P RequireWritablePrefix.cmake
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
if(NOT DEFINED NUV_PROGRAM_DIR)
    set(NUV_PROGRAM_DIR lib/nuv)
endif()

get_filename_component(nuv_program_dir "${CMAKE_INSTALL_PREFIX}/${NUV_PROGRAM_DIR}" ABSOLUTE)
# A directory that does not exist yet is made in the nearest one that does.
set(nuv_nearest "${nuv_program_dir}")
while(NOT EXISTS "${nuv_nearest}")
    get_filename_component(nuv_nearest "${nuv_nearest}" DIRECTORY)
endwhile()
execute_process(COMMAND test -d "${nuv_nearest}" -a -w "${nuv_nearest}" -a -x "${nuv_nearest}"
                RESULT_VARIABLE nuv_not_writable)
if(nuv_not_writable)
    message(FATAL_ERROR
        "Nuv cannot be installed into ${nuv_program_dir}: you cannot write to "
        "${nuv_nearest}. Nuv keeps its settings in pop3c.ini beside its program, so they "
        "could never be saved there. Install it into a directory of your own, such as "
        "the default ~/.local:\n"
        "  cmake --install <build dir> --prefix ~/.local\n"
        "or build the Debian package (cpack) for a system-wide install.")
endif()
