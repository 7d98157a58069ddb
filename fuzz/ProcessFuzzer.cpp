// Drives processBlock with fuzzed parameters, channel counts, block sizes and samples (NaN,
// infinities and denormals included) and checks the clip stage and the meter feed after each block.
#include "FuzzTarget.h"
#include "../tests/ProcessorTestHelpers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xmmintrin.h>

namespace
{
namespace limits
{
    // Channel counts run from 0 to 70; checkBlock bounds only the first maxClippedChannels of them
    // and holds the rest to the NaN rule alone.
    constexpr int maxChannels = 70;
    // This is also the block size passed to prepareToPlay, so no fuzzed block is longer than the
    // processor was prepared for.
    constexpr int maxBlockSize = 4096;
    constexpr int maxBlocks = 8;
} // namespace limits

// Aborting lets libFuzzer report a crash and keep the input; -1 marks a failure that has no single
// channel or sample.
[[noreturn]] void fail (const char* what, int channel = -1, int sample = -1)
{
    std::fprintf (stderr, "ProcessFuzzer: %s (channel %d, sample %d)\n", what, channel, sample);
    std::abort();
}

float fuzzedSample (FuzzedDataProvider& input)
{
    // Mostly raw bit patterns, so NaN payloads, infinities and denormals all turn up.
    static constexpr float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 0.78125f, 1.0e-39f, -1.0e-39f,
                                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() };
    if (input.ConsumeBool())
        return specials[input.ConsumeIntegralInRange<size_t> (0, std::size (specials) - 1)];

    return floatFromBits (input.ConsumeIntegral<std::uint32_t>());
}

// A parameter is touched only when a fuzzed bool says so, and once its data runs out
// FuzzedDataProvider gives false, so a short input leaves the remaining parameters as they were.
void setFuzzedParameters (FuzzedDataProvider& input, SoftClipAudioProcessor& processor)
{
    for (auto* param : processor.getParameters())
    {
        if (! input.ConsumeBool())
            continue;

        // Hosts should send 0..1, but a careless one may send anything.
        const float normalised = input.ConsumeBool() ? input.ConsumeProbability<float>()
                                                     : floatFromBits (input.ConsumeIntegral<std::uint32_t>());
        param->setValueNotifyingHost (normalised);
    }
}

// The fuzzer's own account of the meter, advanced by checkBlock after each block and compared with
// the processor's counter and partial frame.
struct MeterModel
{
    // Compared as unsigned, so the count stays right across the wrap of the processor's signed
    // counter.
    std::uint32_t count = 0;
    // Sample positions already fed into the frame still in progress; it stays below
    // samplesPerFrame.
    int pending = 0;
    float pendingCeiling = 0.0f; // largest post gain of the blocks that fed the pending frame
};

void checkBlock (const SoftClipAudioProcessor& processor, const juce::AudioBuffer<float>& before,
                 const juce::AudioBuffer<float>& after, float postGain, MeterModel& meter, int samplesPerFrame)
{
    // Only these leading channels must stay within the post gain; every channel must still keep
    // NaN as NaN.
    const int numClipped = juce::jmin (after.getNumChannels(), SoftClipAudioProcessor::maxClippedChannels);

    for (int ch = 0; ch < after.getNumChannels(); ++ch)
    {
        for (int i = 0; i < after.getNumSamples(); ++i)
        {
            const float x = before.getSample (ch, i);
            const float y = after.getSample (ch, i);

            if (std::isnan (x) && ! std::isnan (y))
                fail ("NaN input did not stay NaN", ch, i);

            if (ch >= numClipped)
                continue;

            // The negated test also fails a NaN output from finite input.
            if (std::isfinite (x) && ! (std::abs (y) <= postGain))
                fail ("finite input left with a magnitude above the post gain", ch, i);

            if (std::isinf (x) && ! std::isnan (y) && ! (std::abs (y) <= postGain))
                fail ("infinite input left above the post gain", ch, i);
        }
    }

    // Frames complete every samplesPerFrame sample positions, across block boundaries.
    const int positions = meter.pending + after.getNumSamples();
    // With samplesPerFrame 64, pending 50 and a 100-sample block, positions is 150, two frames
    // complete and 22 samples stay pending.
    const int completed = positions / samplesPerFrame;
    // The oldest completed frame may hold samples from earlier blocks with a higher post gain, so
    // the bound is the larger of the two.
    const float ceiling = juce::jmax (meter.pendingCeiling, postGain);

    const auto expectedCount = meter.count + (std::uint32_t) completed;
    if ((std::uint32_t) processor.meterWriteCount.load() != expectedCount)
        fail ("meter counter moved by the wrong number of frames");

    // Walks back from the newest frame (f = 1), checking at most one ring's worth of frames.
    for (int f = 1; f <= juce::jmin (completed, SoftClipAudioProcessor::meterRingSize); ++f)
    {
        const auto frame = processor.meterRing[(expectedCount - (std::uint32_t) f) % SoftClipAudioProcessor::meterRingSize].load();

        // The negated tests also reject a NaN peak.
        if (! (frame.inPeak >= 0.0f) || ! (frame.outPeak >= 0.0f))
            fail ("meter peak negative or NaN");
        if (! (frame.outPeak <= ceiling))
            fail ("meter output peak above the post gain");
        // Without channels only the oldest of these frames can hold a level, carried over from earlier blocks.
        const bool coversOnlyThisBlock = f < completed || meter.pending == 0;
        if (numClipped == 0 && coversOnlyThisBlock && (frame.inPeak != 0.0f || frame.outPeak != 0.0f))
            fail ("a block without channels metered a level");
    }

    meter.count = expectedCount;
    meter.pending = positions % samplesPerFrame;
    // In the example above, frames completed, so the 22 leftover samples came only from this block
    // and its post gain alone bounds them; without a completed frame the partial frame keeps the
    // larger ceiling.
    meter.pendingCeiling = meter.pending == 0 ? 0.0f : (completed > 0 ? postGain : ceiling);

    if (SoftClipProcessorProbe::pendingSamples (processor) != meter.pending)
        fail ("partial meter frame lost track of its samples");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A new processor for every input, so nothing carries over from earlier runs.
    FuzzedDataProvider input (data, size);
    SoftClipAudioProcessor processor;
    juce::MidiBuffer midi;
    MeterModel meter;

    // Start anywhere, the wrap of the counter included.
    meter.count = input.ConsumeIntegral<std::uint32_t>();
    // A fuzzed start near the top of the unsigned range makes the counter wrap within a few
    // frames.
    processor.meterWriteCount.store ((std::int32_t) meter.count);

    const int numBlocks = input.ConsumeIntegralInRange (1, limits::maxBlocks);

    for (int block = 0; block < numBlocks && input.remaining_bytes() > 0; ++block)
    {
        if (input.ConsumeBool())
        {
            const double rates[] = { 0.0, 30.0, 240.0, 44100.0, 48000.0, 192000.0 };
            // The model takes prepareToPlay as dropping any partial meter frame, so it clears its
            // own pending count and ceiling.
            processor.prepareToPlay (rates[input.ConsumeIntegralInRange<size_t> (0, std::size (rates) - 1)], limits::maxBlockSize);
            meter.pending = 0;
            meter.pendingCeiling = 0.0f;
        }

        setFuzzedParameters (input, processor);

        const int numChannels = input.ConsumeIntegralInRange (0, limits::maxChannels);
        const int numSamples = input.ConsumeIntegralInRange (0, limits::maxBlockSize);
        // Zero channels and zero samples are both allowed.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        // A short input fills the rest of the block with one repeated sample.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, input.remaining_bytes() > 0 ? fuzzedSample (input) : 0.5f);

        if (input.ConsumeBool())
            buffer.clear();

        const juce::AudioBuffer<float> before (buffer);
        // Read after the fuzzed parameters are set and before the block runs, clamped to the
        // table's 0..160.
        const float postGain = softclip::kPostGainTable[(size_t) juce::jlimit (0, 160, processor.postParam->get())];
        const int samplesPerFrame = SoftClipProcessorProbe::samplesPerMeterFrame (processor);

        // MXCSR holds the SSE rounding and denormal-flush flags; processBlock must hand back the
        // caller's flags unchanged.
        const unsigned int callersMode = _mm_getcsr();
        processor.processBlock (buffer, midi);
        if (_mm_getcsr() != callersMode)
            fail ("floating-point mode not restored");

        checkBlock (processor, before, buffer, postGain, meter, samplesPerFrame);
    }

    return 0;
}
