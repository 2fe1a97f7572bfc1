# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's own parts: its icon and version in the .exe (a
# resource file), and the folder that runs it, build-windows/deploy/, made by
# the windows-deploy target, which every build brings up to date:
#   vexor-video-converter.exe, ffmpeg.exe (the encoder front),
#   the Qt DLLs, platforms/qwindows.dll, styles/qwindowsvistastyle.dll,
#   the MinGW runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1).
# The program itself links the C++ runtime statically (the toolchain file);
# the Qt DLLs link it as DLLs, so those ship beside them.

enable_language(RC)

# The .ico is made from the drawn icons (assets/hicolor), one image a size,
# with ImageMagick, so it never falls out of step with them.
find_program(VEXOR_CONVERT NAMES convert REQUIRED)
set(icon_pngs)
foreach(size 16x16 24x24 32x32 48x48 64x64 128x128 256x256)
    list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/assets/hicolor/${size}/apps/app-icon.png)
endforeach()
set(VEXOR_ICO ${CMAKE_CURRENT_BINARY_DIR}/vexor-video-converter.ico)
add_custom_command(OUTPUT ${VEXOR_ICO}
    COMMAND ${VEXOR_CONVERT} ${icon_pngs} ${VEXOR_ICO}
    DEPENDS ${icon_pngs}
    COMMENT "Making the program's Windows icon"
    VERBATIM)
set(rc ${CMAKE_CURRENT_BINARY_DIR}/Project1_win.rc)
configure_file(Project1_win.rc.in ${rc} @ONLY)
set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VEXOR_ICO})
target_sources(vexor-video-converter PRIVATE ${rc})

# The MinGW runtime DLLs the Qt DLLs need, where the compiler keeps them.
set(runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime ${dll} is not there (package g++-mingw-w64-x86-64-posix)")
    endif()
    list(APPEND runtime_dlls ${path})
endforeach()

set(VEXOR_DEPLOY_DIR ${CMAKE_BINARY_DIR}/deploy CACHE INTERNAL "The folder the Windows program runs from")
set(deploy ${VEXOR_DEPLOY_DIR})
set(targets vexor-video-converter encoderfront Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent)
set(files ${runtime_dlls})
set(deployed)
foreach(target IN LISTS targets)
    list(APPEND files $<TARGET_FILE:${target}>)
    list(APPEND deployed ${deploy}/$<TARGET_FILE_NAME:${target}>)
endforeach()
foreach(dll IN LISTS runtime_dlls)
    get_filename_component(name ${dll} NAME)
    list(APPEND deployed ${deploy}/${name})
endforeach()
set(platform Qt6::QWindowsIntegrationPlugin)
set(style Qt6::QWindowsVistaStylePlugin)
list(APPEND deployed ${deploy}/platforms/$<TARGET_FILE_NAME:${platform}> ${deploy}/styles/$<TARGET_FILE_NAME:${style}>)
set(stamp ${CMAKE_CURRENT_BINARY_DIR}/windows-deploy.stamp)
# Made anew each time, so nothing left from an earlier build stays in it.
add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${deploy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${deploy}/platforms ${deploy}/styles
    COMMAND ${CMAKE_COMMAND} -E copy ${files} ${deploy}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${platform}> ${deploy}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${style}> ${deploy}/styles
    # Debian's MinGW runtime comes with its symbols, a third of the folder.
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${deployed}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${targets} ${files}
        $<TARGET_FILE:${platform}> $<TARGET_FILE:${style}>
    COMMENT "Deploying the Windows program into ${deploy}"
    VERBATIM)
add_custom_target(windows-deploy ALL DEPENDS ${stamp})
