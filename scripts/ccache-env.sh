# Sourced by the build scripts: compiles through ccache when it is installed. Paths are
# hashed relative to the source folder, so a fresh clone in another folder still finds
# what an earlier build of the same sources left in the cache.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
fi
