#!/usr/bin/env bash
# Builds static Windows x64 libraries for the cross build into <deps-dir>/prefix:
# zlib from Debian's libz-mingw-w64-dev; libpng, libjpeg-turbo, FLAC, libogg and libvorbis from
# Debian's source packages, at the same Debian versions as the Linux build's -dev packages.
# Usage: scripts/build-windows-deps.sh <deps-dir>   (a library already built at its version is kept)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$(realpath -m "${1:?usage: $0 <deps-dir>}")
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${BRASKO_JOBS:-$(nproc)}
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$deps/src"

# A private apt configuration with deb-src entries mirroring the system's deb ones: fetching
# sources needs no change to the machine's apt set-up.
apt_dir=$deps/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")

prepare_apt_sources() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt_dir/sources.list"
    else
        : > "$apt_dir/sources.list"
    fi
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    apt-get "${apt_opts[@]}" -qq update
}

# Unpacks the Debian source package (with Debian's patches applied) behind a Linux -dev package,
# at the version installed here, and prints the source tree. When the archive no longer serves that
# version's source (security updates are not always mirrored), the newest source of the same
# upstream release that it does serve is taken instead, and said so.
fetch_source() {
    local dev_package=$1 source_name installed upstream version tree
    source_name=$(dpkg-query -W -f='${source:Package}' "$dev_package")
    installed=$(dpkg-query -W -f='${source:Version}' "$dev_package")
    upstream=${installed%-*}
    for version in $installed $(apt-cache "${apt_opts[@]}" showsrc "$source_name" \
            | sed -n "s/^Version: \(${upstream//./\\.}-.*\)/\1/p" | sort -u -r -V); do
        tree=$deps/src/$source_name-${version#*:}
        rm -rf "$deps/src/fetch" && mkdir -p "$deps/src/fetch"
        if [ -d "$tree" ] || (cd "$deps/src/fetch" && apt-get "${apt_opts[@]}" -qq source "$source_name=$version" >/dev/null 2>&1); then
            [ "$version" = "$installed" ] || echo "-- $source_name $installed: source not served, using $version" >&2
            [ -d "$tree" ] || mv "$(find "$deps/src/fetch" -mindepth 1 -maxdepth 1 -type d)" "$tree"
            rm -rf "$deps/src/fetch"
            echo "$tree"
            return
        fi
    done
    echo "No Debian source of $source_name $upstream could be fetched" >&2
    return 1
}

# A library is rebuilt when its source tree changed: the stamp names the tree it was built from.
needs_build() { [ "$(cat "$prefix/.stamp-$1" 2>/dev/null)" != "$2" ]; }
mark_built() { echo "$2" > "$prefix/.stamp-$1"; }

# Configures, builds and installs one CMake project as static libraries into the prefix.
build_static() {
    local name=$1 tree=$2
    shift 2
    echo "-- Building $name for Windows from $(basename "$tree")"
    rm -rf "$deps/build/$name"
    if ! { cmake -S "$tree" -B "$deps/build/$name" -G "Unix Makefiles" -Wno-dev \
               -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRASKO_WIN_DEPS_PREFIX="$prefix" \
               -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
               -DBUILD_SHARED_LIBS=OFF "$@" \
           && cmake --build "$deps/build/$name" -j"$jobs" \
           && cmake --install "$deps/build/$name"; } > "$deps/build-$name.log" 2>&1; then
        tail -n 40 "$deps/build-$name.log" >&2
        echo "Building $name failed: see $deps/build-$name.log" >&2
        exit 1
    fi
}

prepare_apt_sources

# zlib: Debian already ships it for MinGW. Only the static library goes into the prefix, so that
# nothing links the DLL's import library.
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
if needs_build zlib "$zlib_version"; then
    mingw=/usr/x86_64-w64-mingw32
    cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
    cp "$mingw/lib/libz.a" "$prefix/lib/"
    sed -e "s|^prefix=.*|prefix=$prefix|" -e 's|^exec_prefix=.*|exec_prefix=${prefix}|' \
        -e 's|^libdir=.*|libdir=${prefix}/lib|' -e 's|^sharedlibdir=.*|sharedlibdir=${libdir}|' \
        -e 's|^includedir=.*|includedir=${prefix}/include|' \
        "$mingw/lib/pkgconfig/zlib.pc" > "$prefix/lib/pkgconfig/zlib.pc"
    mark_built zlib "$zlib_version"
fi

png_tree=$(fetch_source libpng-dev)
if needs_build libpng "$png_tree"; then
    build_static libpng "$png_tree" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
    mark_built libpng "$png_tree"
fi

jpeg_tree=$(fetch_source libjpeg62-turbo-dev)
if needs_build libjpeg "$jpeg_tree"; then
    build_static libjpeg "$jpeg_tree" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE's JPEG loader defines JPEG_INTERNALS, which makes jpeglib.h include jpegint.h.
    cp "$jpeg_tree/jpegint.h" "$prefix/include/"
    # libjpeg-turbo's Windows jconfig.h skips its 'boolean' typedef once <rpcndr.h> was read. JUCE
    # reads <windows.h> first, then jpeglib.h inside a namespace of its own, and names the type
    # through that namespace: it must be declared there too.
    sed -i 's|^#ifndef __RPCNDR_H__.*$|/* Declared even after rpcndr.h: JUCE includes this header inside its own namespace and\
   names the type there (the same type as rpcndr.h declares). */\
#if 1|' "$prefix/include/jconfig.h"
    grep -q 'Declared even after rpcndr.h' "$prefix/include/jconfig.h"
    mark_built libjpeg "$jpeg_tree"
fi

ogg_tree=$(fetch_source libogg-dev)
if needs_build libogg "$ogg_tree"; then
    build_static libogg "$ogg_tree" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
    mark_built libogg "$ogg_tree"
fi

vorbis_tree=$(fetch_source libvorbis-dev)
if needs_build libvorbis "$vorbis_tree"; then
    build_static libvorbis "$vorbis_tree"
    # A static library has to come before the one it calls into: as a public requirement, libvorbis
    # is listed after libvorbisenc and libvorbisfile by pkg-config.
    sed -i 's|^Requires.private: vorbis|Requires: vorbis|' "$prefix"/lib/pkgconfig/vorbis{enc,file}.pc
    mark_built libvorbis "$vorbis_tree"
fi

flac_tree=$(fetch_source libflac-dev)
if needs_build flac "$flac_tree"; then
    build_static flac "$flac_tree" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF
    # The static library's users must not look for FLAC's functions in a DLL: its CMake package
    # says so, its pkg-config file does not.
    sed -i 's|^Cflags: .*|& -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"
    mark_built flac "$flac_tree"
fi
