#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Every thread that meets the processor in a host, at once, for a bounded time: the audio thread,
// host automation, state save and restore, and on the message thread (MessageLoopMain.cpp) the
// editor's and the screen's timers and paint routines with the attachments' updates. Built with the
// thread sanitizer, any data race among them fails the run.
TEST (Concurrency, AudioAutomationStateAndEditorRunTogether)
{
    SoftClipAudioProcessor processor;
    processor.prepareToPlay (6000.0, 256); // 100 samples per frame, so frames arrive quickly
    std::unique_ptr<SoftClipAudioProcessorEditor> editor;
    onMessageThread ([&] { editor = std::make_unique<SoftClipAudioProcessorEditor> (processor); });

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

    // At least two seconds, and until every thread has come round often enough to meet the others.
    constexpr int enoughRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;

    const auto metEnough = [&]
    {
        return std::chrono::steady_clock::now() - start > std::chrono::seconds (2) && rounds >= enoughRounds
            && blocks >= enoughRounds && changes >= enoughRounds && restores >= enoughRounds;
    };

    for (; ! metEnough() && std::chrono::steady_clock::now() - start < std::chrono::minutes (1); ++rounds)
    {
        // Between these calls the message loop delivers the attachments' updates and runs the timers.
        onMessageThread ([&]
        {
            auto& screen = SoftClipEditorProbe::screen (*editor);
            SoftClipEditorProbe::mode (screen) = rounds % 2; // both views
            SoftClipEditorProbe::tick (*editor);
            SoftClipEditorProbe::tick (screen);
            render (*editor);
        });
    }

    running = false;
    for (auto* thread : { &audio, &automation, &state })
        thread->join();

    EXPECT_TRUE (metEnough()) << rounds << " rounds, " << blocks << " blocks, " << changes << " changes, "
                              << restores << " restores";
    onMessageThread ([&] { editor.reset(); });
}
