#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

// The meter counter passes 2^31 after about 414 days of audio and 2^32 after twice that. Setting it
// just short of either and processing across the wrap stands in for those days: the ring, the
// editor's LED timer and the screen's timer must still find the newest frames and must never look
// back further than the 1024 frames the ring holds.
class MeterWrap : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P (MeterWrap, ReadersSeeTheNewestFramesAndLookBackAtMost1024)
{
    constexpr float knee = 0.78125f; // the default threshold
    const std::uint32_t start = GetParam();

    SoftClipAudioProcessor processor;
    processor.prepareToPlay (60.0, 4096); // one sample per frame
    setMeterCount (processor, start);

    SoftClipAudioProcessorEditor editor (processor);
    auto& screen = SoftClipEditorProbe::screen (editor);
    SoftClipEditorProbe::mode (screen) = 0; // the curve view, whose timer follows the feed

    // 2000 frames across the wrap: the oldest 976 loud, then quiet, the newest at 0.9.
    constexpr int numFrames = 2000;
    juce::AudioBuffer<float> buffer (1, numFrames);
    for (int i = 0; i < numFrames; ++i)
        buffer.setSample (0, i, i < numFrames - 1024 ? 2.0f : (i == numFrames - 1 ? 0.9f : 0.5f));

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (meterCount (processor), start + (std::uint32_t) numFrames);
    EXPECT_EQ (processor.meterRing[(start + numFrames - 1u) % 1024u].load().inPeak, 0.9f);
    EXPECT_EQ (processor.meterRing[(start + numFrames - 1024u) % 1024u].load().inPeak, 0.5f);

    // Both readers start from 0, as after opening the editor on a long-running session.
    SoftClipEditorProbe::tick (editor);
    SoftClipEditorProbe::tick (screen);
    EXPECT_FLOAT_EQ (SoftClipEditorProbe::ledLevel (editor), 6.0f * (0.9f - knee)); // the loud frames lie too far back
    EXPECT_EQ (SoftClipEditorProbe::heldPeak (screen), 0.9f);
    EXPECT_EQ (SoftClipEditorProbe::lastMeterCount (editor), start + (std::uint32_t) numFrames);
    EXPECT_EQ (SoftClipEditorProbe::lastMeterCount (screen), start + (std::uint32_t) numFrames);

    // One more frame, well past the wrap: each reader sees exactly it, and painting finds it too.
    juce::AudioBuffer<float> loud (1, 1);
    loud.setSample (0, 0, 1.0f);
    processor.processBlock (loud, midi);

    EXPECT_EQ (SoftClipEditorProbe::computeLedLevel (editor), 1.0f);
    SoftClipEditorProbe::tick (editor);
    SoftClipEditorProbe::tick (screen);
    EXPECT_EQ (SoftClipEditorProbe::ledLevel (editor), 1.0f);
    EXPECT_EQ (SoftClipEditorProbe::heldPeak (screen), 1.0f);

    // The history view draws the newest frames straight from the ring.
    SoftClipEditorProbe::mode (screen) = 1;
    editor.setSize (editor.getWidth(), editor.getHeight());
    const auto image = render (editor);
    EXPECT_TRUE (image.isValid());
}

INSTANTIATE_TEST_SUITE_P (Counter, MeterWrap, ::testing::Values (0x7fffffffu - 700u, 0xffffffffu - 700u));
