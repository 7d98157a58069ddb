#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Runs fixed stereo blocks through the processor at its default settings so that callgrind can count
// the instructions of processBlock alone (it collects only inside processOneBlock). Prints the
// number of samples that went through processOneBlock.
namespace
{
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr int measuredBlocks = 8;

struct Case
{
    const char* name;
    float amplitude; // of a 1500 Hz sine at 48 kHz; the default knee is 0.78125
    bool rampedGain; // the input gain moves every block
};

constexpr Case cases[] = {
    { "below", 0.5f, false },
    { "above", 4.0f, false },
    { "ramped", 1.0f, true },
};
} // namespace

// Kept out of line, called only through a pointer the compiler cannot see through (so it is not
// specialised under another name) and without a tail call, so that callgrind sees it entered and left.
extern "C" __attribute__ ((noinline)) void processOneBlock (SoftClipAudioProcessor& processor,
                                                            juce::AudioBuffer<float>& buffer,
                                                            juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
    asm volatile ("" ::: "memory");
}

static void (*volatile countedProcessBlock) (SoftClipAudioProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&) = processOneBlock;

int main (int argc, char** argv)
{
    const Case* chosen = nullptr;

    for (const auto& c : cases)
        if (argc == 2 && std::strcmp (argv[1], c.name) == 0)
            chosen = &c;

    if (chosen == nullptr)
    {
        std::fprintf (stderr, "usage: InstructionCountProbe below|above|ramped\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SoftClipAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> source (numChannels, blockSize), buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, chosen->amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * i / 32.0 + 0.3 + ch));

    auto& inputGain = static_cast<juce::AudioProcessorParameter&> (*processor.inputGainParam);

    // The first block binds exp and warms nothing that an instruction count could see; it is not counted.
    for (int block = -1; block < measuredBlocks; ++block)
    {
        buffer.makeCopyOf (source, true);

        if (chosen->rampedGain)
            inputGain.setValue (processor.inputGainParam->convertTo0to1 (block % 2 == 0 ? 1.0f : -1.0f));

        if (block < 0)
            processor.processBlock (buffer, midi);
        else
            countedProcessBlock (processor, buffer, midi);
    }

    std::printf ("%d\n", numChannels * blockSize * measuredBlocks);
    return 0;
}
