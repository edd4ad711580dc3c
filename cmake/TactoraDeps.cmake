# Third-party libraries: JUCE compiled once into static libraries that every target
# shares, ONNX Runtime from tools/deps.sh, and the system codecs.

pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(OPUSFILE REQUIRED IMPORTED_TARGET opusfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3f)
# What Debian's JUCE build takes from the system rather than its own sources.
pkg_check_modules(JUCE_SYSTEM REQUIRED IMPORTED_TARGET libcurl libpng libjpeg zlib alsa freetype2 fontconfig)

# JUCE's core module compiled on its own, so the libraries that need nothing more (the
# tracking code, the translations) link it alone; the other modules go into tc_juce on top.
# The core's sources are taken off its interface target, or every module would compile them
# again.
get_target_property(tc_juce_core_sources juce_core INTERFACE_SOURCES)
set_target_properties(juce_core PROPERTIES INTERFACE_SOURCES "")
add_library(tc_juce_core STATIC ${tc_juce_core_sources})
target_link_libraries(tc_juce_core
  PRIVATE
    juce::juce_core
  PUBLIC
    juce::juce_recommended_config_flags juce::juce_atomic_wrapper
    PkgConfig::JUCE_SYSTEM ${CMAKE_DL_LIBS} pthread)
target_compile_definitions(tc_juce_core
  PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_include_directories(tc_juce_core SYSTEM INTERFACE
  $<TARGET_PROPERTY:tc_juce_core,INCLUDE_DIRECTORIES>)
set_target_properties(tc_juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(tc_juce_core PRIVATE -w)

# The remaining modules the application uses. juce_dsp is not among them: its FFT is built
# alone (analysis/fft), since the rest of that module would bring the audio modules along.
add_library(tc_juce STATIC)
target_link_libraries(tc_juce
  PRIVATE
    juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_devices
  PUBLIC
    tc_juce_core PkgConfig::CODECS)
target_include_directories(tc_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:tc_juce,INCLUDE_DIRECTORIES>)
set_target_properties(tc_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's own sources are not ours to keep warning-free.
target_compile_options(tc_juce PRIVATE -w)

set(ORT_DIR "${TACTORA_DEPS_DIR}/onnxruntime")
if(NOT EXISTS "${ORT_DIR}/include/onnxruntime_cxx_api.h" OR NOT EXISTS "${ORT_DIR}/lib/libonnxruntime.so.1")
  message(FATAL_ERROR "ONNX Runtime not found in ${ORT_DIR}: run tools/deps.sh first")
endif()
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES
  IMPORTED_LOCATION "${ORT_DIR}/lib/libonnxruntime.so.1"
  IMPORTED_SONAME "libonnxruntime.so.1"
  INTERFACE_INCLUDE_DIRECTORIES "${ORT_DIR}/include")
set(CMAKE_BUILD_RPATH "${ORT_DIR}/lib")
set(CMAKE_INSTALL_RPATH "${ORT_DIR}/lib")
