# Cross build for the handheld's CPU: ARMv4T in ARM state, soft float, linked statically.
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/armv4t.cmake -DDEMO_ARM_PREFIX=<clibs prefix>
#
# DEMO_ARM_PREFIX holds the C libraries and GoogleTest built for this target
# (scripts/clibs.sh armv4t, scripts/arm.sh). Programs run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

set(DEMO_ARM_PREFIX "" CACHE PATH "C libraries and GoogleTest built for armv4t")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMO_ARM_PREFIX)
# Static SDL_mixer and SDL need what their shared libraries would have pulled in.
set(CMAKE_C_STANDARD_LIBRARIES "-L${DEMO_ARM_PREFIX}/lib -lvorbisfile -lvorbis -logg -lpthread -lm")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}")
set(CMAKE_FIND_ROOT_PATH ${DEMO_ARM_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${DEMO_ARM_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Test lists are read when ctest runs, not by running every test program under qemu at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
