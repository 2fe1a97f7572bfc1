# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler's warnings on everything we compile, so a slip shows in the
# build output; they stay warnings, and a build never fails on one. The
# Windows build is MinGW's GCC, so GCC's and Clang's words are all needed.
function(vexor_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
            -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough>)
endfunction()

# Every library and program made in the folder and the folders below it;
# called once at the end of the top folder, so no target is left out.
function(vexor_warnings_below folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            vexor_warnings(${target})
        endif()
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(below IN LISTS folders)
        vexor_warnings_below(${below})
    endforeach()
endfunction()
