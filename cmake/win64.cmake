# Cross build for 64-bit Windows with mingw-w64 (posix threads), linked statically.
#
#   cmake -S . -B build-win/demo -DCMAKE_TOOLCHAIN_FILE=cmake/win64.cmake -DDEMO_WIN_PREFIX=<clibs prefix>
#
# DEMO_WIN_PREFIX holds the C libraries and GoogleTest built for this target
# (scripts/clibs.sh win64, scripts/windows.sh). Programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Win64 GCC cannot realign the stack for 32-byte vector spills: unaligned moves are safe either way.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
# No DLL beside Windows' own: the C++ runtime and the thread library go into the exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

set(DEMO_WIN_PREFIX "" CACHE PATH "C libraries and GoogleTest built for win64")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMO_WIN_PREFIX)
# What sdl.pc keeps in Libs.private (pkg_check_modules ignores it): SDLmain's
# entry point, then SDL again after it, the mixer's Ogg decoder and Windows'
# own libraries. A cache entry, or the Windows-GNU platform file replaces it.
set(CMAKE_C_STANDARD_LIBRARIES
  "-L${DEMO_WIN_PREFIX}/lib -lmingw32 -lSDLmain -lSDL_mixer -lvorbisfile -lvorbis -logg -lSDL -luser32 -lgdi32 -lwinmm -lkernel32 -ladvapi32"
  CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}" CACHE STRING "" FORCE)
set(CMAKE_FIND_ROOT_PATH ${DEMO_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${DEMO_WIN_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Test lists are read when ctest runs, not by starting every test program under wine at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
