#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

// processBlock splits its loops for speed (the meter works in frame-sized spans, each span goes
// channel by channel, chunks below the knee skip the curve, the ramp's gains are formed a chunk at
// a time). These models do every step one sample position at a time, as written down, and the
// processor must match them in every output bit and every meter frame.
namespace
{
struct ReferenceEngine
{
    explicit ReferenceEngine (int frameLength) : samplesPerFrame (frameLength) {}

    int samplesPerFrame;
    float pendingIn = 0.0f;
    float pendingOut = 0.0f;
    int pendingSamples = 0;
    std::vector<MeterFrame> frames;

    static float magnitude (float x) { return floatFromBits (bitsOf (x) & 0x7fffffffu); }
    static float runningMax (float current, float candidate) { return candidate > current ? candidate : current; }

    void process (std::vector<std::vector<float>>& channels, int numSamples, int threshold, int post)
    {
        const juce::ScopedNoDenormals noDenormals;
        const float knee = static_cast<float> (threshold) * 0.0078125f;
        const float headroom = 1.0f - knee;
        const float inverseHeadroom = 1.0f / headroom;
        const float postGain = softclip::kPostGainTable[(size_t) post];

        for (int i = 0; i < numSamples; ++i)
        {
            float sampleIn = 0.0f;
            float sampleOut = 0.0f;

            for (auto& channel : channels)
            {
                const float x = channel[(size_t) i];
                const float a = magnitude (x);
                float y = x;

                if (! (a <= knee))
                {
                    const double e = std::exp (static_cast<double> (-(a - knee) * inverseHeadroom));
                    y = std::copysign (static_cast<float> (1.0 - e * static_cast<double> (headroom)), x);
                }

                const float out = y * postGain;
                channel[(size_t) i] = out;
                sampleIn = runningMax (sampleIn, a);
                sampleOut = runningMax (sampleOut, magnitude (out));
            }

            pendingIn = runningMax (pendingIn, sampleIn);
            pendingOut = runningMax (pendingOut, sampleOut);

            if (++pendingSamples >= samplesPerFrame)
            {
                frames.push_back ({ pendingIn, pendingOut });
                pendingIn = pendingOut = 0.0f;
                pendingSamples = 0;
            }
        }
    }
};

enum class Material { loud, quiet, nearSilence };

// Loud material hits every branch of the curve; quiet material stays mostly at or under the knee
// with the odd special value, so whole chunks go the fast way and some do not; near-silence is only
// zeros and denormals, whose peaks must read as 0.
float randomSample (juce::Random& random, Material material, float knee)
{
    const float sign = random.nextBool() ? -1.0f : 1.0f;

    if (material == Material::nearSilence)
        return random.nextBool() ? 0.0f : sign * floatFromBits ((std::uint32_t) random.nextInt (0x7fffff));

    if (material == Material::quiet && random.nextInt (400) != 0)
    {
        switch (random.nextInt (50))
        {
            case 0: return sign * floatFromBits ((std::uint32_t) random.nextInt (0x7fffff));
            case 1: return sign * knee;
            case 2: return sign * std::nextafter (knee, 2.0f);
            default: return (random.nextFloat() * 2.0f - 1.0f) * knee;
        }
    }

    switch (random.nextInt (24))
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return floatFromBits (0xffc00000u | (std::uint32_t) random.nextInt (0x3fffff)); // negative NaN, payload
        case 2: return random.nextBool() ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 3: return floatFromBits ((std::uint32_t) random.nextInt (0x7fffff) | (random.nextBool() ? 0x80000000u : 0u)); // denormal
        case 4: return floatFromBits ((std::uint32_t) random.nextInt()); // any encoding
        default: return (random.nextFloat() * 2.0f - 1.0f) * 6.0f;
    }
}

// channels, samples per meter frame (as 60 * frame length Hz)
using EngineCase = std::tuple<int, int>;
struct ClipEngine : ::testing::TestWithParam<EngineCase>
{
};
} // namespace

TEST_P (ClipEngine, MatchesThePerSampleModelBitForBit)
{
    const auto [numChannels, samplesPerFrame] = GetParam();
    juce::Random random (numChannels * 1000 + samplesPerFrame);

    for (const auto& [threshold, post] : { std::pair { 100, 128 }, std::pair { 1, 160 }, std::pair { 127, 0 }, std::pair { 64, 77 } })
    {
        SoftClipAudioProcessor processor;
        setPlain (*processor.thresholdParam, (float) threshold);
        setPlain (*processor.postParam, (float) post);
        processor.prepareToPlay (60.0 * samplesPerFrame, 2048);
        ReferenceEngine model (samplesPerFrame);
        juce::MidiBuffer midi;

        for (int block = 0; block < 12; ++block)
        {
            const int numSamples = block == 3 ? 0 : random.nextInt (1500);
            const auto material = block == 5 ? Material::nearSilence : block % 2 == 0 ? Material::loud : Material::quiet;
            std::vector<std::vector<float>> expected ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
            juce::AudioBuffer<float> buffer (numChannels, numSamples);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (ch, i, expected[(size_t) ch][(size_t) i] = randomSample (random, material, (float) threshold * 0.0078125f));

            processor.processBlock (buffer, midi);
            model.process (expected, numSamples, threshold, post);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (bitsOf (buffer.getSample (ch, i)), bitsOf (expected[(size_t) ch][(size_t) i]))
                        << "threshold " << threshold << " post " << post << " block " << block << " channel " << ch << " sample " << i;
        }

        const int written = processor.meterWriteCount.load();
        ASSERT_EQ (written, (int) model.frames.size());

        for (int f = juce::jmax (0, written - SoftClipAudioProcessor::meterRingSize); f < written; ++f)
        {
            const auto frame = processor.meterRing[(size_t) (f % SoftClipAudioProcessor::meterRingSize)].load();
            ASSERT_EQ (bitsOf (frame.inPeak), bitsOf (model.frames[(size_t) f].inPeak)) << "frame " << f;
            ASSERT_EQ (bitsOf (frame.outPeak), bitsOf (model.frames[(size_t) f].outPeak)) << "frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ChannelCountsAndFrameLengths, ClipEngine,
                          ::testing::Combine (::testing::Values (0, 1, 2, 3), ::testing::Values (1, 4, 735)));

// Ramps that cross binades, start next to the denormals, hold still, or step by half a unit in the
// last place (each sum a tie, rounded to even), over blocks shorter and longer than a chunk. The
// knee sits above every ramped sample and the post gain is 1, so the output is the ramped input.
TEST (InputGainRamp, MatchesTheSampleBySampleSum)
{
    struct Case
    {
        float startGain;
        float targetDecibels;
        bool trim;
        int numSamples;
        int numChannels;
    };

    const Case cases[] = {
        { 1.0f, 24.0f, false, 1000, 2 },
        { 15.848932f, -24.0f, true, 777, 3 },
        { 1.0e-38f, 0.0f, false, 300, 1 },
        { 1.0f - 64 * 0x1p-25f, 0.0f, false, 64, 1 },
        { 1.0f - 640 * 0x1p-25f, 0.0f, false, 640, 2 },
        { kFlTrimGain, 0.0f, true, 200, 2 },
        { 2.0f, 6.0f, false, 63, 2 },
        { 0.5f, -6.0f, false, 4096, 1 },
    };

    juce::Random random (77);

    for (const auto& c : cases)
    {
        SoftClipAudioProcessor processor;
        setPlain (*processor.thresholdParam, 127.0f);
        setPlain (*processor.inputGainParam, c.targetDecibels);
        setPlain (*processor.flTrimParam, c.trim ? 1.0f : 0.0f);
        SoftClipProcessorProbe::currentGain (processor) = c.startGain;

        juce::AudioBuffer<float> input (c.numChannels, c.numSamples);

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < c.numSamples; ++i)
                input.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.06f);

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        processor.processBlock (output, midi);

        const juce::ScopedNoDenormals noDenormals;
        const float target = SoftClipProcessorProbe::currentGain (processor);
        const float increment = (target - c.startGain) / static_cast<float> (c.numSamples);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            float gain = c.startGain;

            for (int i = 0; i < c.numSamples; ++i, gain += increment)
                ASSERT_EQ (bitsOf (output.getSample (ch, i)), bitsOf (input.getSample (ch, i) * gain))
                    << "start " << c.startGain << " target " << target << " channel " << ch << " sample " << i;
        }
    }
}
