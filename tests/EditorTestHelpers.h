#pragma once

#include "PluginEditor.h"
#include "ProcessorTestHelpers.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// Reaches the editor's and the screen's private state and callbacks, which no public call exposes.
struct SoftClipEditorProbe
{
    static GraphDisplay& screen (SoftClipAudioProcessorEditor& e) { return e.screen; }
    static juce::Slider& inputKnob (SoftClipAudioProcessorEditor& e) { return e.inputKnob; }
    static juce::Slider& thresholdKnob (SoftClipAudioProcessorEditor& e) { return e.thresholdKnob; }
    static juce::Slider& postKnob (SoftClipAudioProcessorEditor& e) { return e.postKnob; }
    static juce::ToggleButton& trimToggle (SoftClipAudioProcessorEditor& e) { return e.trimToggle; }

    static void tick (SoftClipAudioProcessorEditor& e) { e.timerCallback(); }
    static float& ledLevel (SoftClipAudioProcessorEditor& e) { return e.ledLevel; }
    static std::uint32_t& lastMeterCount (SoftClipAudioProcessorEditor& e) { return e.lastMeterCount; }
    static int spriteFrame (const SoftClipAudioProcessorEditor& e) { return e.spriteFrame; }
    static float computeLedLevel (const SoftClipAudioProcessorEditor& e) { return e.computeLedLevel(); }
    static int computeSpriteFrame (const SoftClipAudioProcessorEditor& e) { return e.computeSpriteFrame(); }

    static void tick (GraphDisplay& s) { s.timerCallback(); }
    static int& mode (GraphDisplay& s) { return s.mode; }
    static float& heldPeak (GraphDisplay& s) { return s.heldPeak; }
    static std::uint32_t& lastMeterCount (GraphDisplay& s) { return s.lastMeterCount; }
};

// The meter feed as the audio thread writes it: the frame first, then the count.
inline std::uint32_t meterCount (const SoftClipAudioProcessor& p)
{
    return static_cast<std::uint32_t> (p.meterWriteCount.load());
}

inline void setMeterCount (SoftClipAudioProcessor& p, std::uint32_t count)
{
    p.meterWriteCount.store (static_cast<std::int32_t> (count));
}

inline void pushFrame (SoftClipAudioProcessor& p, float inPeak, float outPeak = 0.0f)
{
    const auto count = meterCount (p);
    p.meterRing[count % SoftClipAudioProcessor::meterRingSize].store ({ inPeak, outPeak });
    setMeterCount (p, count + 1);
}

inline void setParameter (SoftClipAudioProcessor& p, const char* id, float plainValue)
{
    setPlain (*p.parameters.getParameter (id), plainValue);
}

// Opens the editor as a host does, through the processor's hook.
inline std::unique_ptr<SoftClipAudioProcessorEditor> openEditor (SoftClipAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* typed = dynamic_cast<SoftClipAudioProcessorEditor*> (editor.get());
    EXPECT_NE (typed, nullptr);

    if (typed == nullptr)
        return {};

    editor.release();
    typed->setVisible (true); // as inside its window, so that hit tests see it
    return std::unique_ptr<SoftClipAudioProcessorEditor> (typed);
}

// Paints a component and its children into a fresh image, as a window would show them at scale 1.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Stands in for a component's cached image to record every area that the component asks to repaint,
// which without a window would go nowhere. Installed with setCachedComponentImage on a visible component.
struct RepaintRecorder : juce::CachedComponentImage
{
    RepaintRecorder (juce::Component& c, std::vector<juce::Rectangle<int>>& areasToFill) : component (c), areas (areasToFill) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>>& areas;
};

inline std::uint32_t argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// The shell's screen window lets the screen's colours through all but unchanged.
inline bool isNearly (juce::Colour seen, juce::Colour drawn)
{
    return channelsWithin (seen, drawn, 3);
}

// Compares two images pixel for pixel and reports the bounds of every difference.
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel { x, y, 1, 1 };
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}

namespace juce
{
// Lets the test framework print rectangles readably.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

// For tests whose message loop runs on another thread (MessageLoopMain.cpp): runs `f` there and
// returns once it has run, so everything posted to the message thread before this call has run too.
template <typename Function>
void onMessageThread (Function&& f)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* function) -> void*
        {
            (*static_cast<std::remove_reference_t<Function>*> (function))();
            return nullptr;
        },
        &f);
}

// Checks `condition` on the message thread until it holds or a deadline generous enough for a
// loaded machine under a sanitizer passes; the message loop runs freely in between.
template <typename Condition>
bool eventually (Condition&& condition, std::chrono::milliseconds deadline = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    for (;;)
    {
        bool holds = false;
        onMessageThread ([&] { holds = condition(); });

        if (holds)
            return true;

        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
