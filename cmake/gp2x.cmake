# Cross build for the GP2X itself: a static ARMv4T program that its Linux 2.4 runs.
#
#   cmake -S . -B build-gp2x/demo -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake -DDEMO_GP2X_PREFIX=<prefix>
#
# arm-none-eabi-gcc with newlib (ARMv4T, ARM state, soft float), and around it
# the program's own system layer (gp2x/sys): its start-up object, the old ARM
# system-call form, no kernel user helpers and no thread register. The prefix
# holds that layer and the C libraries built for it by gp2x/clibs.sh
# (scripts/gp2x.sh), and GoogleTest. Programs run under qemu-arm -cpu ti925t.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)

set(DEMO_GP2X_PREFIX "" CACHE PATH "The system layer, the C libraries and GoogleTest built for the GP2X")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMO_GP2X_PREFIX)
get_filename_component(gp2x_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# newlib hides POSIX names from strict C++17 unless asked; the system layer's
# headers stand in for the kernel's (mmap, ioctl, no dynamic loading).
# GoogleTest's own regular expressions: newlib has regex.h but no regcomp.
set(gp2x_flags "-march=armv4t -marm -mfloat-abi=soft -D_GNU_SOURCE -DGTEST_HAS_POSIX_RE=0 -isystem ${gp2x_root}/gp2x/sys/include")
set(CMAKE_C_FLAGS_INIT "${gp2x_flags}")
set(CMAKE_CXX_FLAGS_INIT "${gp2x_flags}")

# gcc's own constructor sections around ours: an own _start comes with -nostartfiles.
foreach(part crti crtbegin crtend crtn)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -march=armv4t -marm -mfloat-abi=soft -print-file-name=${part}.o
                  OUTPUT_VARIABLE gp2x_${part} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
set(gp2x_first "-nostartfiles -static -Wl,-Ttext-segment=0x8000 -L${DEMO_GP2X_PREFIX}/lib ${DEMO_GP2X_PREFIX}/lib/gp2x_start.o ${gp2x_crti} ${gp2x_crtbegin}")
# The system layer whole, so that newlib's calls find it, and no stand-in of newlib's wins.
set(gp2x_last "-Wl,--whole-archive ${DEMO_GP2X_PREFIX}/lib/libgp2xsys.a -Wl,--no-whole-archive ${gp2x_crtend} ${gp2x_crtn}")
set(CMAKE_C_LINK_EXECUTABLE
    "<CMAKE_C_COMPILER> <FLAGS> <CMAKE_C_LINK_FLAGS> <LINK_FLAGS> ${gp2x_first} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${gp2x_last}")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${gp2x_first} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${gp2x_last}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ti925t)
set(CMAKE_FIND_ROOT_PATH ${DEMO_GP2X_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${DEMO_GP2X_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# No threads for the stop signals' grace period: a timer instead.
set(DEMO_STOP_DEADLINE_SOURCE ${gp2x_root}/gp2x/stop_deadline_timer.cpp CACHE INTERNAL "")
# The fire's sparks follow glibc's rand(), the C library the handheld's own programs had.
set(DEMO_GLIBC_RAND ON CACHE INTERNAL "")
