# The web platform's compiler: Debian's clang for wasm32-wasi, with wasi-libc and libc++ for wasm32
# under /usr (packages wasi-libc, libc++-14-dev-wasm32, libclang-rt-14-dev-wasm32).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--sysroot=/usr")
set(CMAKE_EXECUTABLE_SUFFIX .raw.wasm)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(DOSDIENSTEN_WEB ON CACHE BOOL "The web platform: the programs as a page" FORCE)
