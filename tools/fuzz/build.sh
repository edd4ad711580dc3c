#!/usr/bin/env bash
# Builds the fuzzers (libFuzzer, with AddressSanitizer and UBSan) and their seeds.
# Not part of the project's build: run by hand after a normal build, e.g.
#   tools/fuzz/build.sh build build/fuzz
#   nice build/fuzz/fuzz-wav -max_total_time=600 -timeout=10 build/fuzz/corpus-wav build/fuzz/seeds/wav
#
#   fuzz-wav fuzz-aiff fuzz-flac fuzz-ogg fuzz-opus fuzz-system fuzz-mp3
#       each entry of the format registry as the application opens files with it: the
#       registry's header checks and counted lengths in front of the reader
#   fuzz-opus-bare fuzz-system-bare   our own Opus and FFmpeg readers without the registry
#   fuzz-json      the harness's reader of analysis JSON (checked JSON, typed fields)
#   fuzz-liveset   the Live Set writer fed with random analyses and clip descriptions
#
# Debian's libvorbisfile leaks 8 bytes when some malformed streams fail to open; run
# fuzz-ogg with ASAN_OPTIONS=detect_leaks=0.
#
# JUCE's core and audio modules are compiled here with the sanitizers and coverage, so
# libFuzzer steers into JUCE's own parsers and the sanitizers watch them too. Needs
# Debian's clang (libFuzzer ships with it); the normal build provides the generated
# resources and the compile definitions.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/fuzz}
mkdir -p "$out/obj"

flags="$build/analysis/audio/CMakeFiles/tc_audio.dir/flags.make"
[ -f "$flags" ] && [ -f "$build/resources/binarydata/BinaryData.cpp" ] || { echo "build the project in $build first" >&2; exit 1; }

defines=$(sed -n "s/^CXX_DEFINES = //p" "$flags" | tr " " "\n" | grep -v "^-DTACTORA_" | tr "\n" " ")
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$flags")
libs=$(pkg-config --libs opusfile libavformat libavcodec libswresample libavutil flac vorbisfile vorbisenc vorbis ogg \
       libcurl libpng libjpeg zlib alsa freetype2 fontconfig)
modules="-DJUCE_MODULE_AVAILABLE_juce_core=1 -DJUCE_MODULE_AVAILABLE_juce_audio_basics=1 -DJUCE_MODULE_AVAILABLE_juce_audio_formats=1"
common=(-std=c++20 -g -O1 $defines $modules $includes -I"$root/tests" -I"$root/tools/harness" -I"$build/resources/binarydata")
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
instrumented=("${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link)

# Compiles a source into obj/ once, again only when it changed.
compile() {
    local src=$1 name
    name=$(echo "${src#"$root"/}" | tr "/" "_")
    local obj="$out/obj/${name%.cpp}.o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
        # shellcheck disable=SC2086
        clang++ "${instrumented[@]}" -w -c "$src" -o "$obj"
    fi
    echo "$obj"
}

echo "[fuzz] compiling JUCE's modules with the sanitizers"
juce=()
for m in juce_core juce_audio_basics juce_audio_formats; do
    juce+=("$(compile "/usr/share/juce/modules/$m/$m.cpp")")
done

echo "[fuzz] compiling the program's code the fuzzers reach"
ours=()
for src in analysis/audio/AudioFormats.cpp analysis/audio/DecodedLength.cpp analysis/audio/HeaderCheck.cpp analysis/audio/HiddenChunks.cpp \
           analysis/audio/OpusAudioFormat.cpp analysis/audio/ReadOnlyAudioFormat.cpp analysis/audio/Mp3AudioFormat.cpp \
           analysis/audio/SystemAudioFormat.cpp \
           analysis/tracking/Grid.cpp services/CheckedJson.cpp text/LocaleFreeNumbers.cpp text/Translations.cpp text/TranslationTable.cpp \
           platform/RunningProcessLinux.cpp tools/harness/AnalysisJson.cpp \
           writers/ArrangementLayout.cpp writers/AudioFileWriting.cpp writers/ClipFilling.cpp writers/ClipSpec.cpp \
           writers/ExportNaming.cpp writers/GridCheck.cpp writers/LiveSetWriter.cpp writers/LiveXml.cpp writers/MainClip.cpp \
           writers/MarkerChoice.cpp; do
    ours+=("$(compile "$root/$src")")
done
ours+=("$(compile "$build/resources/binarydata/BinaryData.cpp")")
rm -f "$out/libfuzzed.a"
ar rcs "$out/libfuzzed.a" "${ours[@]}" "${juce[@]}"

link() {
    local name=$1
    shift
    # shellcheck disable=SC2086
    clang++ "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer -o "$out/$name" "$@" "$out/libfuzzed.a" $libs -ldl -lpthread
}

echo "[fuzz] linking"
index=0
for entry in wav aiff flac ogg opus system mp3; do
    link "fuzz-$entry" -DTC_FUZZ_FORMAT=$index "$root/tools/fuzz/RegistryFuzz.cpp"
    index=$((index + 1))
done
link fuzz-opus-bare "$root/tools/fuzz/OpusReaderFuzz.cpp"
link fuzz-system-bare "$root/tools/fuzz/SystemReaderFuzz.cpp"
link fuzz-json "$root/tools/fuzz/AnalysisJsonFuzz.cpp"
link fuzz-liveset "$root/tools/fuzz/LiveSetFuzz.cpp"

echo "[fuzz] seeds"
# shellcheck disable=SC2086
clang++ -std=c++20 -O1 $defines $includes -I"$root/tests" -I"$root/tools/harness" -o "$out/make-seeds" \
    "$root/tools/fuzz/MakeSeeds.cpp" "$root/tests/support/EncodedAudio.cpp" "$root/tools/harness/AnalysisJson.cpp" \
    "$root/services/CheckedJson.cpp" "$root/text/LocaleFreeNumbers.cpp" "$build/libtc_juce.a" "$build/libtc_juce_core.a" $libs -ldl -lpthread
(cd "$out" && ./make-seeds seeds)
for f in wav aiff flac ogg opus system mp3 json liveset; do mkdir -p "$out/corpus-$f" "$out/seeds/$f"; done
echo "fuzzers in $out"
