#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

// The editor as hosts open it: its message loop runs on the main thread (MessageLoopMain.cpp) while
// these tests play the host's own threads.
namespace
{
using Probe = SoftClipEditorProbe;

bool showsReadOut (const juce::Image& editorImage)
{
    return readOutFirstRowShows ([&] (int x, int y) { return isNearly (editorImage.getPixelAt (x, y), col::white); });
}

// Audio and host automation on their own threads, as a host runs them while editors come and go.
struct RunningHost
{
    explicit RunningHost (SoftClipAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        setParameter (processor, "inputGain", 6.0f);

        audio = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            double phase = 0.0;

            while (running)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.0575)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.9f * static_cast<float> (std::sin (phase)));

                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        automation = std::thread ([this]
        {
            for (int i = 0; running; ++i)
            {
                setParameter (processor, "threshold", i % 2 == 0 ? 90.0f : 100.0f);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        });
    }

    ~RunningHost()
    {
        running = false;
        audio.join();
        automation.join();
    }

    SoftClipAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread audio, automation;
};

// Live: both timers have seen the clipping frames, and the host's automation shows its read-out,
// which painting draws.
bool isLive (SoftClipAudioProcessorEditor& editor)
{
    auto& screen = Probe::screen (editor);
    return Probe::ledLevel (editor) > 0.0f && Probe::heldPeak (screen) > 1.0f
        && screen.overlayText.startsWith ("THRESH") && showsReadOut (render (editor));
}
} // namespace

TEST (EditorLifetime, OpensAndClosesTwiceAndTwoAtOnceWhileAudioRuns)
{
    SoftClipAudioProcessor processor;
    RunningHost host (processor);
    std::unique_ptr<SoftClipAudioProcessorEditor> first, second;

    const auto open = [&processor] (std::unique_ptr<SoftClipAudioProcessorEditor>& editor)
    {
        editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (Probe::screen (*editor).overlayText.isEmpty()); // each editor starts afresh
        EXPECT_EQ (Probe::ledLevel (*editor), 0.0f);
    };

    for (int round = 0; round < 2; ++round)
    {
        onMessageThread ([&] { open (first); });
        ASSERT_NE (first, nullptr);
        EXPECT_TRUE (eventually ([&] { return isLive (*first); })) << "round " << round;
        onMessageThread ([&] { first.reset(); });
    }

    onMessageThread ([&] { open (first); open (second); });
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (eventually ([&] { return isLive (*first) && isLive (*second); }));

    // The second goes on alone once the first has closed.
    onMessageThread ([&]
    {
        first.reset();
        Probe::screen (*second).overlayText = {};
    });
    EXPECT_TRUE (eventually ([&] { return isLive (*second); }));

    onMessageThread ([&] { second.reset(); });
}

// Some hosts build the editor on the message thread; a Linux VST3 host builds it on a thread of its
// own while it holds the message manager's lock, and the attachments then post their first updates.
// Either way the editor opens showing the parameters and no read-out, and every later change shows
// one.
TEST (EditorLifetime, OpensWithoutAReadOutOnAnyThreadAndShowsEveryLaterChange)
{
    struct Case
    {
        const char* builtOn;
        std::function<void (std::function<void()>)> build;
    };

    const Case cases[] {
        { "the message thread", [] (std::function<void()> f) { onMessageThread (f); } },
        { "a host thread holding the message manager's lock", [] (std::function<void()> f)
          {
              const juce::MessageManagerLock lock;
              ASSERT_TRUE (lock.lockWasGained());
              f();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.builtOn);
        // Every control away from both its default and the value a new control starts at (0, or its
        // range's start), so a control that never took its parameter's value shows.
        SoftClipAudioProcessor processor;
        setParameter (processor, "inputGain", -7.5f);
        setParameter (processor, "threshold", 64.0f);
        setParameter (processor, "post", 100.0f);
        setParameter (processor, "flTrim", 1.0f);

        std::unique_ptr<SoftClipAudioProcessorEditor> editor;
        c.build ([&]
        {
            editor = openEditor (processor);
            ASSERT_NE (editor, nullptr);
            EXPECT_NEAR (Probe::inputKnob (*editor).getValue(), -7.5, 1e-6);
            EXPECT_EQ (Probe::thresholdKnob (*editor).getValue(), 64.0);
            EXPECT_EQ (Probe::postKnob (*editor).getValue(), 100.0);
            EXPECT_TRUE (Probe::trimToggle (*editor).getToggleState());
        });
        ASSERT_NE (editor, nullptr);

        // Runs after every update posted while the editor was built.
        onMessageThread ([&]
        {
            EXPECT_TRUE (Probe::screen (*editor).overlayText.isEmpty()) << Probe::screen (*editor).overlayText;
            EXPECT_EQ (Probe::screen (*editor).overlayTicks, 0);
            EXPECT_NEAR (Probe::inputKnob (*editor).getValue(), -7.5, 1e-6);
            EXPECT_EQ (Probe::thresholdKnob (*editor).getValue(), 64.0);
            EXPECT_EQ (Probe::postKnob (*editor).getValue(), 100.0);
            EXPECT_TRUE (Probe::trimToggle (*editor).getToggleState());
            EXPECT_FALSE (showsReadOut (render (*editor)));
        });

        const auto readOut = [&] { return Probe::screen (*editor).overlayText; };

        setParameter (processor, "threshold", 90.0f); // host automation, from this thread
        EXPECT_TRUE (eventually ([&] { return readOut().startsWith ("THRESH ") && showsReadOut (render (*editor)); }));

        SoftClipAudioProcessor saved; // differs in "post" alone, so its read-out is the last
        setParameter (saved, "threshold", 90.0f);
        setParameter (saved, "post", 160.0f);
        setParameter (saved, "flTrim", 1.0f);
        juce::MemoryBlock state;
        saved.getStateInformation (state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize())); // a restore
        EXPECT_TRUE (eventually ([&] { return readOut().startsWith ("POST 100% ("); }));

        onMessageThread ([&]
        {
            Probe::inputKnob (*editor).setValue (3.0, juce::sendNotificationSync); // a drag
            EXPECT_EQ (readOut(), "INPUT 3.0 dB");
            editor.reset();
        });
    }
}
