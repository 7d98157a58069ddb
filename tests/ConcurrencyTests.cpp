#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Every thread that meets the processor in a host, at once, for a bounded time: the audio thread,
// host automation, state save and restore, and on this, the message thread, the editor's and the
// screen's timers and paint routines with the attachments' updates. Built with the thread
// sanitizer, any data race among them fails the run.
TEST (Concurrency, AudioAutomationStateAndEditorRunTogether)
{
    SoftClipAudioProcessor processor;
    processor.prepareToPlay (6000.0, 256); // 100 samples per frame, so frames arrive quickly
    SoftClipAudioProcessorEditor editor (processor);
    auto& screen = SoftClipEditorProbe::screen (editor);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, changes { 0 }, restores { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 3.0f - 1.5f);

            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (2);
        const auto& params = processor.getParameters();

        while (running)
        {
            auto* param = params[random.nextInt (params.size())];
            param->beginChangeGesture();
            param->setValueNotifyingHost (random.nextFloat());
            param->endChangeGesture();
            ++changes;
            std::this_thread::yield();
        }
    });

    std::thread state ([&]
    {
        juce::MemoryBlock blob;

        while (running)
        {
            processor.getStateInformation (blob);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            ++restores;
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 2000;

    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        SoftClipEditorProbe::mode (screen) = round % 2; // both views
        SoftClipEditorProbe::tick (editor);
        SoftClipEditorProbe::tick (screen);
        render (editor);
        pumpMessages (5);
    }

    running = false;
    for (auto* thread : { &audio, &automation, &state })
        thread->join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (changes.load(), 0);
    EXPECT_GT (restores.load(), 0);
}
