# SPDX-License-Identifier: GPL-3.0-or-later
# Run as a script (cmake -P) before a library of pure rules is compiled: each
# of its files may include only the C++ standard library's own headers, the
# library's own headers, and the few named headers of other libraries that
# are pure too. A system header (<unistd.h>, <windows.h>, <sys/...>,
# <csignal>...) or a header of the acting code fails the build, naming the
# file and the header, so the rules stay testable without a system under them.
#
#   -DLIBRARY=name          the library, for the message
#   -DFOLDER=dir            where the sources are, and the include root
#   -DSOURCES=a;b;...       the library's sources, relative to FOLDER
#   -DOUTSIDE=x.h;...       headers of other libraries that may be included
#   -DSTAMP=file            touched when every file passes

cmake_minimum_required(VERSION 3.22)

# The standard library's headers have no dot and no folder in their names;
# of those, the one whose only use is the system's signals is left out.
set(system_only csignal)

set(own ${OUTSIDE})
foreach(source IN LISTS SOURCES)
    if(source MATCHES "\\.h$")
        list(APPEND own ${source})
    endif()
endforeach()

set(faults "")
foreach(source IN LISTS SOURCES)
    file(STRINGS "${FOLDER}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
            set(header ${CMAKE_MATCH_1})
            if(header MATCHES "[./]" OR header IN_LIST system_only)
                string(APPEND faults "\n  ${source}: <${header}> is a system header")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
            set(header ${CMAKE_MATCH_1})
            if(NOT header IN_LIST own)
                string(APPEND faults "\n  ${source}: \"${header}\" is not one of ${LIBRARY}'s own headers")
            endif()
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "${LIBRARY} is the pure rules and may include only the C++ standard "
        "library, its own headers and ${OUTSIDE}:${faults}")
endif()
file(TOUCH "${STAMP}")
