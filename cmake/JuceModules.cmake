# JUCE is compiled exactly once, into one static library that every target links.
# Debian strips JUCE's bundled codecs, so the system codec libraries are linked instead.

add_library(juce_modules STATIC)

target_link_libraries(juce_modules
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::CODECS)

target_compile_definitions(juce_modules
    PUBLIC
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
    INTERFACE
        $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)

target_include_directories(juce_modules
    INTERFACE $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)

set_target_properties(juce_modules PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The Standalone offers JACK beside ALSA. Only the audio-devices module reads JUCE_JACK, so it is
# set on that one source: JUCE needs JACK's headers (libjack-jackd2-dev) and opens libjack.so.0
# when the JACK device type is first used, so nothing links against JACK. The JACK client takes
# the product's name (JUCE's default outside a plug-in target is "JUCEJack").
get_target_property(juce_audio_devices_path juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
set_source_files_properties("${juce_audio_devices_path}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK=1;JUCE_JACK_CLIENT_NAME=\"${PROJECT_NAME}\"")

