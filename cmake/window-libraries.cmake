# The window's libraries, as five targets whatever their source:
#   veloran_imgui (Dear ImGui 1.86 with its GLFW and OpenGL 3 backends),
#   veloran_glfw, veloran_png, veloran_stb (stb_truetype, which our font code
#   calls itself), veloran_fontconfig and veloran_freetype (Linux only: Debian's
#   ImGui draws its atlas with FreeType, and so do we the glyphs added later).
# Sets VELORAN_WINDOW_LIBRARIES_FOUND.
#
# Linux: Debian's packages through pkg-config.
# Windows, cross-built: Debian's source packages, fetched and unpacked by
#   scripts/install-deps windows, compiled here with the MinGW toolchain.
# Windows, native: the CMake configs of vcpkg or MSYS2 (imgui, glfw3, PNG) and
#   stb's header.
include_guard(GLOBAL)

set(VELORAN_WINDOW_LIBRARIES_FOUND OFF)

if(NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
    pkg_check_modules(GLFW QUIET IMPORTED_TARGET glfw3)
    pkg_check_modules(PNG QUIET IMPORTED_TARGET libpng)
    pkg_check_modules(STB QUIET IMPORTED_TARGET stb)
    pkg_check_modules(FONTCONFIG QUIET IMPORTED_TARGET fontconfig)
    pkg_check_modules(FREETYPE QUIET IMPORTED_TARGET freetype2)
  endif()
  if(IMGUI_FOUND AND GLFW_FOUND AND PNG_FOUND AND STB_FOUND AND FONTCONFIG_FOUND AND FREETYPE_FOUND)
    add_library(veloran_imgui INTERFACE)
    target_link_libraries(veloran_imgui INTERFACE PkgConfig::IMGUI)
    add_library(veloran_glfw INTERFACE)
    target_link_libraries(veloran_glfw INTERFACE PkgConfig::GLFW)
    add_library(veloran_png INTERFACE)
    target_link_libraries(veloran_png INTERFACE PkgConfig::PNG)
    add_library(veloran_stb INTERFACE)
    target_link_libraries(veloran_stb INTERFACE PkgConfig::STB)
    add_library(veloran_fontconfig INTERFACE)
    target_link_libraries(veloran_fontconfig INTERFACE PkgConfig::FONTCONFIG)
    add_library(veloran_freetype INTERFACE)
    target_link_libraries(veloran_freetype INTERFACE PkgConfig::FREETYPE)
    set(VELORAN_WINDOW_LIBRARIES_FOUND ON)
  endif()
  return()
endif()

if(DEFINED ENV{VELORAN_SOURCES_CACHE})
  set(default_cache "$ENV{VELORAN_SOURCES_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(default_cache "$ENV{XDG_CACHE_HOME}/veloran/debian-sources")
else()
  set(default_cache "$ENV{HOME}/.cache/veloran/debian-sources")
endif()
set(VELORAN_DEBIAN_SOURCES "${default_cache}" CACHE PATH
    "Debian's unpacked sources of imgui, glfw3 and libpng1.6 (scripts/install-deps windows)")

# stb_truetype's functions, compiled once from the header at stb_header.
function(veloran_stb_target stb_header)
  set(dir ${CMAKE_BINARY_DIR}/veloran-stb)
  file(WRITE ${dir}/include/stb_truetype.h.in "#include \"${stb_header}\"\n")
  configure_file(${dir}/include/stb_truetype.h.in ${dir}/include/stb_truetype.h COPYONLY)
  file(WRITE ${dir}/stb_truetype.c.in "#define STB_TRUETYPE_IMPLEMENTATION\n#include \"${stb_header}\"\n")
  configure_file(${dir}/stb_truetype.c.in ${dir}/stb_truetype.c COPYONLY)
  add_library(veloran_stb STATIC ${dir}/stb_truetype.c)
  target_include_directories(veloran_stb SYSTEM PUBLIC ${dir}/include)
  target_compile_options(veloran_stb PRIVATE -w)
endfunction()

set(imgui_dir ${VELORAN_DEBIAN_SOURCES}/imgui)
set(glfw_dir ${VELORAN_DEBIAN_SOURCES}/glfw3)
set(png_dir ${VELORAN_DEBIAN_SOURCES}/libpng1.6)
find_package(OpenGL QUIET)

# zlib's archive from libz-mingw-w64-dev: its import library would make
# veloran.exe need zlib1.dll, which no Windows ships.
find_library(VELORAN_ZLIB_ARCHIVE NAMES libz.a)
find_path(VELORAN_ZLIB_INCLUDE_DIR zlib.h)

if(EXISTS ${imgui_dir}/imgui.h AND EXISTS ${glfw_dir}/src/win32_window.c AND EXISTS ${png_dir}/png.c
   AND OpenGL_FOUND AND VELORAN_ZLIB_ARCHIVE AND VELORAN_ZLIB_INCLUDE_DIR)
  message(STATUS "Veloran: window libraries from Debian's sources in ${VELORAN_DEBIAN_SOURCES}")

  # GLFW's Win32 backend with WGL (and the EGL and OSMesa loaders GLFW always carries).
  add_library(veloran_glfw STATIC
    ${glfw_dir}/src/context.c ${glfw_dir}/src/init.c ${glfw_dir}/src/input.c ${glfw_dir}/src/monitor.c
    ${glfw_dir}/src/vulkan.c ${glfw_dir}/src/window.c
    ${glfw_dir}/src/win32_init.c ${glfw_dir}/src/win32_joystick.c ${glfw_dir}/src/win32_monitor.c
    ${glfw_dir}/src/win32_time.c ${glfw_dir}/src/win32_thread.c ${glfw_dir}/src/win32_window.c
    ${glfw_dir}/src/wgl_context.c ${glfw_dir}/src/egl_context.c ${glfw_dir}/src/osmesa_context.c)
  target_compile_definitions(veloran_glfw PRIVATE _GLFW_WIN32 UNICODE _UNICODE)
  target_include_directories(veloran_glfw SYSTEM PUBLIC ${glfw_dir}/include)
  target_link_libraries(veloran_glfw PUBLIC gdi32 user32 shell32)
  target_compile_options(veloran_glfw PRIVATE -w)

  # libpng with its stock configuration header.
  set(png_build ${CMAKE_BINARY_DIR}/veloran-png)
  configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_build}/pnglibconf.h COPYONLY)
  add_library(veloran_png STATIC
    ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c ${png_dir}/pngpread.c
    ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c ${png_dir}/pngrutil.c ${png_dir}/pngset.c
    ${png_dir}/pngtrans.c ${png_dir}/pngwio.c ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
  target_include_directories(veloran_png SYSTEM PUBLIC ${png_dir} ${png_build})
  add_library(veloran_zlib STATIC IMPORTED)
  set_target_properties(veloran_zlib PROPERTIES IMPORTED_LOCATION ${VELORAN_ZLIB_ARCHIVE}
                                                INTERFACE_INCLUDE_DIRECTORIES ${VELORAN_ZLIB_INCLUDE_DIR})
  target_link_libraries(veloran_png PUBLIC veloran_zlib)
  target_compile_options(veloran_png PRIVATE -w)

  # Dear ImGui with the GLFW and OpenGL 3 backends (its own OpenGL loader,
  # which loads opengl32.dll at run time: nothing to link).
  add_library(veloran_imgui STATIC
    ${imgui_dir}/imgui.cpp ${imgui_dir}/imgui_draw.cpp ${imgui_dir}/imgui_tables.cpp
    ${imgui_dir}/imgui_widgets.cpp
    ${imgui_dir}/backends/imgui_impl_glfw.cpp ${imgui_dir}/backends/imgui_impl_opengl3.cpp)
  target_include_directories(veloran_imgui SYSTEM PUBLIC ${imgui_dir})
  target_link_libraries(veloran_imgui PUBLIC veloran_glfw imm32)
  target_compile_options(veloran_imgui PRIVATE -w)

  veloran_stb_target(${imgui_dir}/imstb_truetype.h)
  set(VELORAN_WINDOW_LIBRARIES_FOUND ON)
  return()
endif()

find_package(imgui CONFIG QUIET)
find_package(glfw3 CONFIG QUIET)
find_package(PNG QUIET)
find_path(VELORAN_STB_TRUETYPE_DIR stb_truetype.h PATH_SUFFIXES stb)
find_path(VELORAN_IMGUI_BACKENDS_DIR imgui_impl_glfw.h PATH_SUFFIXES imgui imgui/backends backends)
if(TARGET imgui::imgui AND TARGET glfw AND TARGET PNG::PNG AND VELORAN_STB_TRUETYPE_DIR AND VELORAN_IMGUI_BACKENDS_DIR
   AND OpenGL_FOUND)
  message(STATUS "Veloran: window libraries from the installed CMake configs (vcpkg, MSYS2)")
  # Our code names the backends as <backends/…>, as Debian installs them.
  set(backends ${CMAKE_BINARY_DIR}/veloran-imgui)
  foreach(header imgui_impl_glfw.h imgui_impl_opengl3.h)
    file(WRITE ${backends}/backends/${header}.in "#include \"${VELORAN_IMGUI_BACKENDS_DIR}/${header}\"\n")
    configure_file(${backends}/backends/${header}.in ${backends}/backends/${header} COPYONLY)
  endforeach()
  add_library(veloran_imgui INTERFACE)
  target_include_directories(veloran_imgui SYSTEM INTERFACE ${backends})
  target_link_libraries(veloran_imgui INTERFACE imgui::imgui OpenGL::GL)
  add_library(veloran_glfw INTERFACE)
  target_link_libraries(veloran_glfw INTERFACE glfw)
  add_library(veloran_png INTERFACE)
  target_link_libraries(veloran_png INTERFACE PNG::PNG)
  veloran_stb_target(${VELORAN_STB_TRUETYPE_DIR}/stb_truetype.h)
  set(VELORAN_WINDOW_LIBRARIES_FOUND ON)
endif()
