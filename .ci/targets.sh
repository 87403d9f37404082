# The targets the programs are built for, and the one way the scripts build the programs: sourced
# by .ci/cross.sh, .ci/sweep.sh, .ci/release.sh and .ci/release-check.sh.
#
# One line a target:
#   toolchain  its file in cmake/toolchains/ (- : the build machine's own compiler, amd64's)
#   release    what the release names it: the Debian architecture of its .deb, or windows
#   tarball    the architecture in the name of its static tarball (- : none)
#   rpm        the architecture of its RPM (- : none)
#   runner     what runs its programs here: qemu-user's program, wine, or - (natively)
#   tested     yes where .ci/cross.sh tests it and .ci/sweep.sh sweeps it unless told otherwise
# .ci/cross.sh goes through the tested ones in this order.
target_table='
toolchain                release   tarball  rpm      runner         tested
-                        amd64     x86_64   x86_64   -              no
aarch64-linux-gnu        arm64     aarch64  aarch64  qemu-aarch64   yes
s390x-linux-gnu          s390x     s390x    -        qemu-s390x     yes
arm-linux-gnueabihf      armhf     armv7    -        qemu-arm       yes
powerpc64le-linux-gnu    ppc64el   ppc64le  -        qemu-ppc64le   yes
riscv64-linux-gnu        riscv64   riscv64  -        qemu-riscv64   yes
i686-linux-gnu           i386      i686     -        qemu-i386      yes
arm-linux-gnueabi        armel     -        -        qemu-arm       no
mips64el-linux-gnuabi64  mips64el  -        -        qemu-mips64el  no
mipsel-linux-gnu         mipsel    -        -        qemu-mipsel    no
x86_64-w64-mingw32       windows   -        -        wine           yes
'

# Prints a column of the table, one value a line, in the table's order; with COLUMN=VALUE after
# it, of the lines holding VALUE in COLUMN only, and never a "-":
#   target_column toolchain tested=yes
#   target_column runner release=arm64
target_column() {
  awk -v want="$1" -v where="${2:-}" '
    NF == 0 { next }
    !header { for (i = 1; i <= NF; i++) column[$i] = i; header = 1; split(where, w, "=");
              if (where != "" && !(w[1] in column)) { print "no column " w[1] > "/dev/stderr"; exit 1 }
              if (!(want in column)) { print "no column " want > "/dev/stderr"; exit 1 }
              next }
    (where == "" || $column[w[1]] == w[2]) && $column[want] != "-" { print $column[want] }
  ' <<<"$target_table"
}

# The Debian packages of a toolchain's compilers and binutils.
compiler_packages() {
  case $1 in
    -) echo g++ ;;
    x86_64-w64-mingw32) echo g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 ;;
    *) echo "g++-$1" ;;
  esac
}

# Configures and builds the two programs of the source tree SOURCE in BUILD_DIR, a release
# build without tests and benchmarks; the arguments after the directory go to CMake. The
# configure output goes to BUILD_DIR.configure.log, shown when it fails. Builds with $jobs jobs.
#   build_programs SOURCE BUILD_DIR [CMAKE_ARGUMENT...]
build_programs() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTESK_VARU_BENCHMARKS=OFF "$@" >"$build.configure.log" ||
    { cat "$build.configure.log" >&2 && return 1; }
  cmake --build "$build" -j"$jobs" --target tesk varu
}
