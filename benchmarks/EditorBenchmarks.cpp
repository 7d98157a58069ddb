#include "Benchmarks.h"
#include "EditorTestHelpers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The editor's costs on the message thread, which it shares with the host: a paint of the screen
// (either view) and of the whole editor into an offscreen 666 x 467 image, and one tick of each
// timer after 1024 new meter frames (the most a tick looks at).
namespace
{
namespace editorBench
{
    constexpr double frameSeconds = 1.0 / 60.0;
    constexpr std::uint32_t framesPerTick = SoftClipAudioProcessor::meterRingSize;
} // namespace editorBench

struct EditorFixture
{
    EditorFixture()
    {
        // A full ring of frames that clip now and then, so the history bars and the LED have work to do.
        for (int f = 0; f < SoftClipAudioProcessor::meterRingSize; ++f)
        {
            const float in = 0.5f + 0.5f * (float) std::sin (f * 0.07);
            pushFrame (processor, in, juce::jmin (in, 0.92f));
        }

        editor = std::make_unique<SoftClipAudioProcessorEditor> (processor);
    }

    void addMeterFrames() { setMeterCount (processor, meterCount (processor) + editorBench::framesPerTick); }

    GraphDisplay& screen() { return SoftClipEditorProbe::screen (*editor); }

    SoftClipAudioProcessor processor;
    std::unique_ptr<SoftClipAudioProcessorEditor> editor;
};

void setFrameShare (benchmark::State& state)
{
    using benchmark::Counter;
    state.counters["frame_share"] = Counter (editorBench::frameSeconds, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void paintInto (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    setFrameShare (state);
}

void paintScreen (benchmark::State& state, int view)
{
    EditorFixture fixture;
    SoftClipEditorProbe::mode (fixture.screen()) = view;
    paintInto (state, fixture.screen());
}

void paintEditor (benchmark::State& state)
{
    EditorFixture fixture;
    paintInto (state, *fixture.editor);
}

void tickEditor (benchmark::State& state)
{
    EditorFixture fixture;

    for (auto _ : state)
    {
        fixture.addMeterFrames();
        SoftClipEditorProbe::tick (*fixture.editor);
    }

    setFrameShare (state);
}

void tickScreen (benchmark::State& state)
{
    EditorFixture fixture;
    SoftClipEditorProbe::mode (fixture.screen()) = 0; // the curve view is the one that reads the meter on its tick

    for (auto _ : state)
    {
        fixture.addMeterFrames();
        SoftClipEditorProbe::tick (fixture.screen());
    }

    setFrameShare (state);
}
} // namespace

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("editor/paint/screen/knee", paintScreen, 0)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/paint/screen/wave", paintScreen, 1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/paint/editor", paintEditor)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/timer/editor", tickEditor)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/timer/screen", tickScreen)->Unit (benchmark::kMillisecond);
}
