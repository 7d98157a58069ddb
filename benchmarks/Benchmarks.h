#pragma once

// Each file registers its cases with Google Benchmark; main() calls these after the framework is up.
void registerAudioBenchmarks();
void registerEditorBenchmarks();
