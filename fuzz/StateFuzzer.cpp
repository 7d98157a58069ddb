// Feeds arbitrary bytes to setStateInformation of a new processor, as a damaged or foreign
// project file would, then checks that the parameters stayed legal and the state is stable.
#include "FuzzTarget.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "StateFuzzer: %s\n", what);
    std::abort();
}

void expectLegal (const juce::RangedAudioParameter& param)
{
    const float normalised = param.getValue();
    if (! (normalised >= 0.0f && normalised <= 1.0f))
        fail ("normalised parameter value outside 0..1");

    const auto& range = param.getNormalisableRange();
    const float plain = param.convertFrom0to1 (normalised);
    if (! (plain >= range.start && plain <= range.end) || plain != range.snapToLegalValue (plain))
        fail ("parameter value outside its range or off its grid");
}

void expectLegal (const SoftClipAudioProcessor& processor)
{
    for (auto* param : processor.getParameters())
        expectLegal (*static_cast<const juce::RangedAudioParameter*> (param));

    const float inputGain = processor.inputGainParam->get();
    if (! (inputGain >= -24.0f && inputGain <= 24.0f))
        fail ("input gain outside -24..24 dB");
    if (processor.thresholdParam->get() < 1 || processor.thresholdParam->get() > 127)
        fail ("threshold outside 1..127");
    if (processor.postParam->get() < 0 || processor.postParam->get() > 160)
        fail ("post outside 0..160");
}

juce::MemoryBlock save (SoftClipAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

[[noreturn]] void failUnstable (const char* what, const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    // Past the magic and the length field, a blob is XML text.
    for (const auto* block : { &first, &second })
        std::fprintf (stderr, "%s\n", juce::String::fromUTF8 (static_cast<const char*> (block->getData()) + 8,
                                                             (int) block->getSize() - 8).toRawUTF8());
    fail (what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    SoftClipAudioProcessor processor;
    processor.setStateInformation (data, (int) size);
    expectLegal (processor);

    const auto saved = save (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    expectLegal (processor);

    if (const auto again = save (processor); again != saved)
        failUnstable ("save, restore, save changed the state blob", saved, again);

    // A project reopened in a new instance must come back the same too.
    SoftClipAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    if (const auto again = save (reopened); again != saved)
        failUnstable ("restoring a saved blob into a new processor changed it", saved, again);

    return 0;
}
