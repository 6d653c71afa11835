# Installs what the build needs on a Debian machine (when run as root), or says what to
# install. Sourced by scripts/run and scripts/test.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || need+=(libncurses-dev)
pkg-config --exists ncursesw 2>/dev/null || need+=(libncurses-dev)
pkg-config --exists termkey 2>/dev/null || need+=(libtermkey-dev)
pkg-config --exists libpng 2>/dev/null || need+=(libpng-dev)
pkg-config --exists sdl2 2>/dev/null || need+=(libsdl2-dev)
pkg-config --exists libsodium 2>/dev/null || need+=(libsodium-dev)
[ -f /usr/include/hersheyfont.h ] && [ -f /usr/share/hershey-fonts/rowmant.jhf ] || need+=(libhersheyfont-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -d /usr/lib/python3/dist-packages/numpy ] || need+=(python3-numpy)
[ -f /usr/share/unifont/unifont.hex ] || need+=(unifont)
command -v clang-format >/dev/null || need+=(clang-format)
# The collector's editor keys: the pager and the editor in their restricted modes.
command -v less >/dev/null || need+=(less)
command -v vim >/dev/null || need+=(vim)
# The sanitizer build and the fuzz targets of .ci/run (SETUP_SANITIZERS=1): clang, its
# sanitizer and fuzzer run-times, and the symbolizer that puts source lines into reports.
if [ -n "${SETUP_SANITIZERS:-}" ]; then
  command -v clang++ >/dev/null || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
    need+=(libclang-rt-14-dev)
  command -v llvm-symbolizer >/dev/null || need+=(llvm)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null || {
      echo "could not install: ${need[*]}" >&2; exit 1; }
  else
    echo "Please install these Debian packages first (as root):" >&2
    echo "  apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
