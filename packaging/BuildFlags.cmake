# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags for an optimised build: fortified libc calls, a strong stack
# protector, format-string errors and a read-only relocation table bound at start-up
# (relro, bindnow). They come from dpkg-buildflags, so the program is built as a Debian
# package build would build it; optimisation and debug information stay the build type's.
# The sanitizer build goes without them: the sanitizers replace the checked libc calls
# that fortification would add. The Debian package's build (build type None) gets the same
# flags from debhelper instead. Where dpkg-dev is not installed their absence is reported.

set(nuv_optimised_types Release RelWithDebInfo MinSizeRel)
if(NUV_SANITIZE OR NOT CMAKE_BUILD_TYPE IN_LIST nuv_optimised_types)
    return()
endif()

find_program(NUV_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT NUV_DPKG_BUILDFLAGS)
    message(STATUS "Built without Debian's hardening flags: dpkg-buildflags (dpkg-dev) is missing")
    return()
endif()

# Run in the source directory, whose path the flags map away from the debug information.
function(nuv_dpkg_buildflag flag out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "DEB_${flag}_MAINT_STRIP=-g -O2" ${NUV_DPKG_BUILDFLAGS} --get ${flag}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(value UNIX_COMMAND "${value}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

nuv_dpkg_buildflag(CPPFLAGS nuv_cppflags)
nuv_dpkg_buildflag(CXXFLAGS nuv_cxxflags)
nuv_dpkg_buildflag(LDFLAGS nuv_ldflags)
add_compile_options(${nuv_cppflags} ${nuv_cxxflags})
add_link_options(${nuv_ldflags})
message(STATUS "Hardening flags from dpkg-buildflags: ${nuv_cppflags} ${nuv_cxxflags} ${nuv_ldflags}")
