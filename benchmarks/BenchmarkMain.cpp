#include "Benchmarks.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The parameter tree and the editor need the framework's message machinery.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerAudioBenchmarks();
    registerEditorBenchmarks();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
