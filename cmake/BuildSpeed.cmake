# SPDX-License-Identifier: GPL-3.0-or-later
# What makes the build faster without changing what it builds: one precompiled header for the
# tests, and ccache where it is installed.

option(NUV_PRECOMPILED_HEADERS "Precompile the headers of the tests once for all of them" ON)

find_program(NUV_CCACHE ccache)
if(NUV_CCACHE)
    # Without these a source built with a precompiled header is never taken from the cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${NUV_CCACHE})
endif()

# Called once every target is defined, so that every test target, new ones too, takes the
# tests' precompiled header without a line of its own: nuv_test_main compiles it, the
# targets built on it reuse it.
function(nuv_precompile_tests)
    if(NOT NUV_PRECOMPILED_HEADERS OR NOT TARGET nuv_test_main)
        return()
    endif()
    target_precompile_headers(nuv_test_main PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Tests.h)
    nuv_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(NOT target STREQUAL "nuv_test_main" AND "nuv_test_main" IN_LIST libraries)
            target_precompile_headers(${target} REUSE_FROM nuv_test_main)
        endif()
    endforeach()
endfunction()

# Every library and executable defined in DIRECTORY and below it.
function(nuv_collect_targets directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        nuv_collect_targets(${subdirectory} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()
