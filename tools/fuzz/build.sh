#!/usr/bin/env bash
# Builds the reader fuzzers (libFuzzer, with AddressSanitizer and UBSan) and their seeds.
# Not part of the project's build: run by hand after a normal build, e.g.
#   tools/fuzz/build.sh build build/fuzz
#   build/fuzz/fuzz-opus   -max_total_time=300 -timeout=10 build/fuzz/corpus-opus   build/fuzz/seeds/opus
#   build/fuzz/fuzz-system -max_total_time=300 -timeout=10 build/fuzz/corpus-system build/fuzz/seeds/system
# Needs Debian's clang (libFuzzer ships with it). JUCE comes precompiled from the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/fuzz}
mkdir -p "$out"

flags="$build/analysis/audio/CMakeFiles/tc_audio.dir/flags.make"
juce="$build/libtc_juce.a $build/libtc_juce_core.a"
[ -f "$flags" ] && [ -f "$build/libtc_juce.a" ] || { echo "build the project in $build first" >&2; exit 1; }

defines=$(sed -n "s/^CXX_DEFINES = //p" "$flags" | tr " " "\n" | grep -v "^-DTACTORA_" | tr "\n" " ")
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$flags")
libs=$(pkg-config --libs opusfile libavformat libavcodec libswresample libavutil flac vorbisfile vorbisenc vorbis ogg \
       libcurl libpng libjpeg zlib alsa freetype2 fontconfig)
common=(-std=c++20 -g -O1 $defines $includes -I"$root/tests")
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

# shellcheck disable=SC2086
clang++ "${common[@]}" "${sanitize[@]}" -o "$out/fuzz-opus" \
    "$root/tools/fuzz/OpusReaderFuzz.cpp" "$root/analysis/audio/OpusAudioFormat.cpp" "$root/analysis/audio/ReadOnlyAudioFormat.cpp" $juce $libs -ldl -lpthread
# shellcheck disable=SC2086
clang++ "${common[@]}" "${sanitize[@]}" -o "$out/fuzz-system" \
    "$root/tools/fuzz/SystemReaderFuzz.cpp" "$root/analysis/audio/SystemAudioFormat.cpp" "$root/analysis/audio/ReadOnlyAudioFormat.cpp" $juce $libs -ldl -lpthread
# shellcheck disable=SC2086
clang++ "${common[@]}" -o "$out/make-seeds" "$root/tools/fuzz/MakeSeeds.cpp" "$root/tests/support/EncodedAudio.cpp" $juce $libs -ldl -lpthread

(cd "$out" && ./make-seeds seeds)
mkdir -p "$out/corpus-opus" "$out/corpus-system"
echo "fuzzers in $out"
