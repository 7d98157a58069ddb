#include "Benchmarks.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Every case runs over the same source buffers: the processor at its default settings next to
// a floor (a plain gain multiply), a peer (tanh through a function pointer, as the framework's
// waveshaper calls it), a bare double-precision exp per sample and the limit: the clip stage's
// own arithmetic per sample, without the parameters, ramp, meter or block bookkeeping. Names read
// audio/<kernel>/<signal>/<channels>ch/<block size>; scripts/bench.sh turns them into ratios.
namespace
{
namespace audioBench
{
    constexpr double sampleRate = 48000.0;
    constexpr double toneHz = 1500.0; // 32 samples a cycle, so every block size holds whole cycles
    constexpr float noiseAmplitude = 1.5625f; // twice the default knee: half the samples lie above it
    constexpr float rampDecibels = 1.0f;
    constexpr int blockSizes[] = { 32, 512, 4096 };
    constexpr int channelCounts[] = { 1, 2 };
} // namespace audioBench

enum class Shape
{
    sine,
    noise
};

// The default knee is 0.78125.
struct Signal
{
    const char* name;
    Shape shape;
    float amplitude;
    bool rampedGain; // the input gain moves every block
};

constexpr Signal signals[] = {
    { "below", Shape::sine, 0.5f, false },
    { "above", Shape::sine, 4.0f, false },
    { "mixSine", Shape::sine, 1.0f, false },
    { "mixNoise", Shape::noise, audioBench::noiseAmplitude, false },
    { "ramped", Shape::sine, 1.0f, true },
};

struct Buffers
{
    Buffers (const Signal& signal, int channels, int samples)
        : numChannels (channels), numSamples (samples), source (channels, samples), work (channels, samples)
    {
        juce::Random random (0x5eed);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double phase = 0.3 + ch;

            for (int i = 0; i < numSamples; ++i)
            {
                const double angle = juce::MathConstants<double>::twoPi * audioBench::toneHz * i / audioBench::sampleRate + phase;
                const float x = signal.shape == Shape::sine ? static_cast<float> (std::sin (angle))
                                                            : random.nextFloat() * 2.0f - 1.0f;
                source.setSample (ch, i, signal.amplitude * x);
            }
        }

        work.makeCopyOf (source);
    }

    const float* in (int ch) const { return source.getReadPointer (ch); }
    float* out (int ch) { return work.getWritePointer (ch); }

    int numChannels;
    int numSamples;
    juce::AudioBuffer<float> source;
    juce::AudioBuffer<float> work;
};

void setCounters (benchmark::State& state, const Buffers& buffers)
{
    using benchmark::Counter;
    const double samples = buffers.numChannels * buffers.numSamples;
    const double audioSeconds = buffers.numSamples / audioBench::sampleRate;

    state.counters["ns_per_sample"] = Counter (samples * 1.0e-9, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["rt_share"] = Counter (audioSeconds, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// Moved the way a host's automation does, without the notifications that are no part of processBlock.
struct InputGainMover
{
    explicit InputGainMover (SoftClipAudioProcessor& p) : processor (p) {}

    void set (bool up) { parameter.setValue (up ? upValue : downValue); }
    float decibels() const { return processor.inputGainParam->get(); }

    SoftClipAudioProcessor& processor;
    juce::AudioProcessorParameter& parameter { *processor.inputGainParam };
    const float upValue = processor.inputGainParam->convertTo0to1 (audioBench::rampDecibels);
    const float downValue = processor.inputGainParam->convertTo0to1 (-audioBench::rampDecibels);
};

// The processor works in place, so each block first restores its input; the copy kernel shows that cost.
void runProcessor (benchmark::State& state, const Signal& signal, Buffers& buffers)
{
    SoftClipAudioProcessor processor;
    processor.prepareToPlay (audioBench::sampleRate, buffers.numSamples);
    juce::MidiBuffer midi;
    InputGainMover inputGain (processor);
    bool up = true;

    for (auto _ : state)
    {
        for (int ch = 0; ch < buffers.numChannels; ++ch)
            std::memcpy (buffers.out (ch), buffers.in (ch), sizeof (float) * (size_t) buffers.numSamples);

        if (signal.rampedGain)
        {
            inputGain.set (up);
            up = ! up;
        }

        processor.processBlock (buffers.work, midi);
        benchmark::ClobberMemory();
    }
}

template <typename PerSample>
void runOutOfPlace (benchmark::State& state, Buffers& buffers, PerSample perSample)
{
    for (auto _ : state)
    {
        for (int ch = 0; ch < buffers.numChannels; ++ch)
        {
            const float* in = buffers.in (ch);
            float* out = buffers.out (ch);

            for (int i = 0; i < buffers.numSamples; ++i)
                out[i] = perSample (in[i]);
        }

        benchmark::ClobberMemory();
    }
}

void runFloor (benchmark::State& state, const Signal&, Buffers& buffers)
{
    float gain = 1.0f;
    benchmark::DoNotOptimize (gain);
    runOutOfPlace (state, buffers, [gain] (float x) { return x * gain; });
}

void runPeer (benchmark::State& state, const Signal&, Buffers& buffers)
{
    using Shaper = float (*) (float);
    Shaper shaper = std::tanh;
    benchmark::DoNotOptimize (shaper); // keeps the indirect call, as a waveshaper holding a function pointer makes it
    runOutOfPlace (state, buffers, shaper);
}

void runBareExp (benchmark::State& state, const Signal&, Buffers& buffers)
{
    runOutOfPlace (state, buffers, [] (float x) { return static_cast<float> (std::exp (static_cast<double> (x))); });
}

// The processor's clip stage at its default settings, one sample at a time, as plainly as the curve
// allows, over what that stage receives: for the ramped signal the source under the input-gain
// ramp, upwards in one block and downwards in the next, summed sample by sample. Afterwards the
// processor must give the same bits for the same input, so the two compute the same thing.
void runLimit (benchmark::State& state, const Signal& signal, Buffers& buffers)
{
    SoftClipAudioProcessor processor;
    const float knee = softclip::kneeForThreshold (processor.thresholdParam->get());
    const float headroom = 1.0f - knee;
    const float inverseHeadroom = 1.0f / headroom;
    const float postGain = softclip::postGainForStep (processor.postParam->get());

    const auto limit = [=] (float x)
    {
        const float a = std::fabs (x);
        float y = x;

        if (! (a <= knee))
        {
            const double e = std::exp (static_cast<double> (-(a - knee) * inverseHeadroom));
            y = std::copysign (static_cast<float> (1.0 - e * static_cast<double> (headroom)), x);
        }

        return y * postGain;
    };

    const auto applyLimit = [&limit, &buffers] (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
    {
        for (int ch = 0; ch < buffers.numChannels; ++ch)
        {
            const float* in = input.getReadPointer (ch);
            float* out = output.getWritePointer (ch);

            for (int i = 0; i < buffers.numSamples; ++i)
                out[i] = limit (in[i]);
        }
    };

    // Input k of the ramped signal ramps upwards when k is 0 and downwards when it is 1.
    InputGainMover inputGain (processor);
    const int numInputs = signal.rampedGain ? 2 : 1;
    std::vector<juce::AudioBuffer<float>> inputs;

    for (int k = 0; k < numInputs; ++k)
    {
        auto& input = inputs.emplace_back (buffers.source);

        if (! signal.rampedGain)
            continue;

        inputGain.set (k != 0);
        const float from = juce::Decibels::decibelsToGain (inputGain.decibels());
        inputGain.set (k == 0);
        const float increment = (juce::Decibels::decibelsToGain (inputGain.decibels()) - from) / static_cast<float> (buffers.numSamples);

        for (int ch = 0; ch < buffers.numChannels; ++ch)
        {
            float* samples = input.getWritePointer (ch);
            float gain = from;

            for (int i = 0; i < buffers.numSamples; ++i)
            {
                samples[i] *= gain;
                gain += increment;
            }
        }
    }

    size_t block = 0;

    for (auto _ : state)
    {
        applyLimit (inputs[block++ % inputs.size()], buffers.work);
        benchmark::ClobberMemory();
    }

    juce::MidiBuffer midi;

    for (int k = 0; k < numInputs; ++k)
    {
        if (signal.rampedGain)
            inputGain.set (k != 0);

        processor.prepareToPlay (audioBench::sampleRate, buffers.numSamples);

        if (signal.rampedGain)
            inputGain.set (k == 0);

        juce::AudioBuffer<float> processed (buffers.source);
        processor.processBlock (processed, midi);
        applyLimit (inputs[(size_t) k], buffers.work);

        for (int ch = 0; ch < buffers.numChannels; ++ch)
            if (std::memcmp (processed.getReadPointer (ch), buffers.out (ch), sizeof (float) * (size_t) buffers.numSamples) != 0)
                state.SkipWithError ("the limit's output differs from the processor's");
    }
}

void runCopy (benchmark::State& state, const Signal&, Buffers& buffers)
{
    for (auto _ : state)
    {
        for (int ch = 0; ch < buffers.numChannels; ++ch)
            std::memcpy (buffers.out (ch), buffers.in (ch), sizeof (float) * (size_t) buffers.numSamples);

        benchmark::ClobberMemory();
    }
}

using Kernel = void (*) (benchmark::State&, const Signal&, Buffers&);

struct KernelEntry
{
    const char* name;
    Kernel run;
    bool forRampedSignal; // the others do without a ramp and reuse mixSine's figures
};

constexpr KernelEntry kernels[] = {
    { "processor", runProcessor, true },
    { "floor", runFloor, false },
    { "peer", runPeer, false },
    { "exp", runBareExp, false },
    { "limit", runLimit, true },
    { "copy", runCopy, false },
};
} // namespace

void registerAudioBenchmarks()
{
    for (const auto& kernel : kernels)
    {
        for (const auto& signal : signals)
        {
            if (signal.rampedGain && ! kernel.forRampedSignal)
                continue;

            for (const int channels : audioBench::channelCounts)
            {
                for (const int blockSize : audioBench::blockSizes)
                {
                    const auto name = std::string ("audio/") + kernel.name + "/" + signal.name + "/"
                                      + std::to_string (channels) + "ch/" + std::to_string (blockSize);

                    benchmark::RegisterBenchmark (name.c_str(),
                                                  [run = kernel.run, &signal, channels, blockSize] (benchmark::State& state)
                                                  {
                                                      Buffers buffers (signal, channels, blockSize);
                                                      run (state, signal, buffers);
                                                      setCounters (state, buffers);
                                                  })
                        ->Unit (benchmark::kNanosecond);
                }
            }
        }
    }
}
