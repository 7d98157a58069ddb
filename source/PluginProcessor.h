#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// Marks the audio callback as real-time: clang's realtime sanitizer then fails any allocation, lock or
// system call made while it runs. Other compilers do without it.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(clang::nonblocking)
 #define BRASKO_NONBLOCKING [[clang::nonblocking]]
#else
 #define BRASKO_NONBLOCKING
#endif

namespace softclip
{
// Linear post gain per "post" step: 0 is silence, 128 is unity, 160 is about +5.59 dB.
// The fader law at its 161 steps follows no closed formula, so every entry is listed exactly.
inline constexpr std::array<float, 161> kPostGainTable {
    0.0f,        0.0018910131f, 0.0038177855f, 0.0057809935f, 0.0077813263f, 0.009819485f, 0.0118961865f, 0.014012157f,
    0.016168142f, 0.018364897f, 0.020603195f,  0.022883816f,  0.025207564f,  0.027575256f, 0.02998772f,   0.032445807f,
    0.03495037f, 0.037502304f,  0.04010249f,   0.04275185f,   0.045451306f,  0.048201803f, 0.05100432f,   0.053859834f,
    0.05676934f, 0.05973387f,   0.06275446f,   0.06583217f,   0.06896807f,   0.072163284f, 0.07541891f,   0.07873611f,
    0.08211603f, 0.085559875f,  0.08906884f,   0.09264415f,   0.09628708f,   0.09999889f,  0.1037809f,    0.107634425f,
    0.11156082f, 0.11556145f,   0.11963774f,   0.12379113f,   0.12802304f,   0.13233499f,  0.13672848f,   0.14120504f,
    0.14576627f, 0.15041374f,   0.1551491f,    0.159974f,     0.16489014f,   0.16989926f,  0.17500307f,   0.18020342f,
    0.1855021f,  0.190901f,     0.19640195f,   0.20200698f,   0.20771796f,   0.21353696f,  0.21946597f,   0.22550713f,
    0.2316625f,  0.23793426f,   0.24432465f,   0.25083587f,   0.25747025f,   0.26423f,     0.2711177f,    0.27813554f,
    0.28528616f, 0.29257196f,   0.29999557f,   0.30755952f,   0.31526655f,   0.32311928f,  0.33112055f,   0.33927307f,
    0.3475798f,  0.35604358f,   0.3646674f,    0.37345433f,   0.3824074f,    0.3915298f,   0.40082467f,   0.41029537f,
    0.4199451f,  0.42977735f,   0.4397955f,    0.45000312f,   0.4604037f,    0.47100106f,  0.48179874f,   0.49280065f,
    0.50401056f, 0.5154325f,    0.5270704f,    0.53892833f,   0.5510106f,    0.5633213f,   0.5758648f,    0.58864546f,
    0.6016679f,  0.6149365f,    0.62845606f,   0.6422312f,    0.65626687f,   0.6705681f,   0.6851396f,    0.69998664f,
    0.7151145f,  0.73052835f,   0.7462339f,    0.76223624f,   0.7785412f,    0.79515445f,  0.8120821f,    0.82932967f,
    0.8469034f,  0.8648094f,    0.88305426f,   0.9016439f,    0.92058504f,   0.93988436f,  0.9595489f,    0.97958505f,
    1.0f,        1.0208012f,    1.0419956f,    1.0635911f,    1.0855947f,    1.1080143f,   1.1308581f,    1.1541339f,
    1.1778497f,  1.202014f,     1.2266351f,    1.2517222f,    1.2772834f,    1.3033279f,   1.329865f,     1.3569041f,
    1.3844543f,  1.4125254f,    1.4411274f,    1.4702703f,    1.4999646f,    1.53022f,     1.5610476f,    1.5924581f,
    1.6244631f,  1.6570728f,    1.6902992f,    1.7241539f,    1.7586491f,    1.7937963f,   1.8296082f,    1.8660972f,
    1.9032767f,
};

constexpr int minThreshold = 1;
constexpr int maxThreshold = 127;
constexpr int maxPost = static_cast<int> (kPostGainTable.size()) - 1;

// The knee of the curve for a "threshold" value: v / 128 with v clamped to 1..127, never 0 and never 1.
// The audio path, the screen and the clip LED all take it from here.
inline float kneeForThreshold (int threshold) noexcept
{
    return static_cast<float> (juce::jlimit (minThreshold, maxThreshold, threshold)) * 0.0078125f;
}

inline float postGainForStep (int post) noexcept
{
    return kPostGainTable[static_cast<size_t> (juce::jlimit (0, maxPost, post))];
}
} // namespace softclip

// The channel and pan routing gain of a default mixer track (about -8.19 dB), applied before the
// clipper so that levels match a project that routes through such a track.
inline constexpr float kFlTrimGain = 0.3896114f;

// Peak levels of 1/60 s of audio: before the clipper (after input gain and trim) and after the post gain.
struct MeterFrame
{
    float inPeak = 0.0f;
    float outPeak = 0.0f;
};

class SoftClipAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int meterRingSize = 1024;
    static constexpr int maxClippedChannels = 64;

    SoftClipAudioProcessor();
    ~SoftClipAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) BRASKO_NONBLOCKING override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    juce::AudioProcessorValueTreeState parameters;

    // Read by the editor without locks: load meterWriteCount with acquire ordering, then read
    // only the entries of the newest min(count, 1024) frames; frame f lives in entry f % 1024.
    std::array<std::atomic<MeterFrame>, meterRingSize> meterRing {};
    std::atomic<std::int32_t> meterWriteCount { 0 };

private:
    float pendingInPeak = 0.0f;
    float pendingOutPeak = 0.0f;
    std::int32_t pendingSamples = 0;
    std::int32_t samplesPerMeterFrame = 735;

public:
    juce::AudioParameterFloat* inputGainParam = nullptr;
    juce::AudioParameterInt* thresholdParam = nullptr;
    juce::AudioParameterInt* postParam = nullptr;
    juce::AudioParameterBool* flTrimParam = nullptr;

private:
    float currentGain = 1.0f;

    float computeTargetGain() const noexcept;
    void publishMeterFrame() noexcept;

    friend struct SoftClipProcessorProbe;

    static_assert (std::atomic<MeterFrame>::is_always_lock_free, "meter frames must be published without locks");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoftClipAudioProcessor)
};
