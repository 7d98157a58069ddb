// Renders the editor offscreen to PNG pictures for people: once as it opens with default settings,
// once with a drum-like signal driven through the clipper, the trim on and the screen on its history.
// Usage: EditorSnapshot <output folder>

#include "PluginEditor.h"

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
namespace picture
{
    constexpr float scale = 2.0f; // the shell's own resolution: one art pixel per image pixel
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int seconds = 3;
} // namespace picture

void setPlain (SoftClipAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A kick-like hit every 0.3 s: a falling low sine over a little noise, decaying between hits,
// so the history shows peaks that clip and tails that do not. The last block ends on a hit.
void feedDrumLoop (SoftClipAudioProcessor& processor)
{
    processor.prepareToPlay (picture::sampleRate, picture::blockSize);

    juce::AudioBuffer<float> buffer (2, picture::blockSize);
    juce::MidiBuffer midi;
    juce::Random noise (1234);
    const int totalSamples = static_cast<int> (picture::sampleRate) * picture::seconds;
    const int hitSpacing = static_cast<int> (0.3 * picture::sampleRate);
    const int lastHitStart = totalSamples - picture::blockSize / 2;
    double phase = 0.0;

    for (int start = 0; start < totalSamples; start += picture::blockSize)
    {
        for (int i = 0; i < picture::blockSize; ++i)
        {
            const int n = start + i;
            const int sinceHit = (n - lastHitStart % hitSpacing + hitSpacing) % hitSpacing;
            const double t = sinceHit / picture::sampleRate;
            const double envelope = 0.85 * std::exp (-t * 9.0);
            phase += juce::MathConstants<double>::twoPi * (45.0 + 120.0 * std::exp (-t * 30.0)) / picture::sampleRate;
            const double hum = 0.05 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * n / picture::sampleRate);
            const auto sample = static_cast<float> (envelope * std::sin (phase) + hum + 0.02 * (noise.nextDouble() - 0.5));

            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
    }
}

bool writePicture (SoftClipAudioProcessor& processor, const juce::File& file, bool showHistory)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setVisible (true);

    if (showHistory)
    {
        // A click on the screen, the editor's bottom child, switches it to the history view.
        auto* screen = editor->getChildComponent (0);
        const auto now = juce::Time::getCurrentTime();
        screen->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, screen, screen, now, {}, now, 1, false));
    }

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, picture::scale);

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: EditorSnapshot <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    SoftClipAudioProcessor atDefaults;
    const auto defaultFile = folder.getChildFile ("editor-default.png");

    SoftClipAudioProcessor driven;
    setPlain (driven, "inputGain", 12.0f);
    setPlain (driven, "flTrim", 1.0f);
    feedDrumLoop (driven);
    const auto drivenFile = folder.getChildFile ("editor-driven.png");

    if (! writePicture (atDefaults, defaultFile, false) || ! writePicture (driven, drivenFile, true))
    {
        std::cerr << "EditorSnapshot: could not write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << defaultFile.getFullPathName() << "\n" << drivenFile.getFullPathName() << "\n";
    return 0;
}
