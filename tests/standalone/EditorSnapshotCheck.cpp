// Draws the editor of a newly made processor offscreen, writes that picture for a person to compare,
// and finds it pixel for pixel inside a screenshot of the running standalone application, whose
// state is new as well.
// usage: EditorSnapshotCheck <screenshot.png> <offscreen.png to write>

#include "EditorTestHelpers.h"

#include <iostream>
#include <limits>
#include <memory>

namespace
{
// The window shows the editor over its own opaque background, so where the editor leaves a pixel
// partly transparent the shown colour may move by up to the uncovered part; elsewhere it is exact.
bool shownAsDrawn (juce::Colour shown, juce::Colour drawn)
{
    const int alpha = drawn.getAlpha();
    return channelsWithin (shown, drawn, alpha == 255 ? 0 : 256 - alpha);
}

// The screen stretches its quarter-size picture over its rectangle without smoothing. Where an edge
// between two source columns falls exactly on an edge between editor pixels (column 37 of 74 at
// x = 149.0 of the 298-pixel screen), nearest-pixel mapping meets a tie, which JUCE 8 resolves one
// way offscreen and the other in a window: the pixel right of that edge may show either column.
bool isTieColumn (int editorX, int editorY)
{
    const auto screen = layout::screen;
    const int sourceWidth = juce::jmax (8, screen.getWidth() / 4);
    const int x = editorX - screen.getX();
    return screen.contains (editorX, editorY) && x > 0 && (x * sourceWidth) % screen.getWidth() == 0;
}

// Pixels that differ with the offscreen picture placed at (x, y); stops counting past `limit`.
int mismatches (const juce::Image& screenshot, const juce::Image& offscreen, int x, int y, int limit)
{
    int count = 0;
    for (int row = 0; row < offscreen.getHeight() && count <= limit; ++row)
        for (int column = 0; column < offscreen.getWidth(); ++column)
        {
            const auto shown = screenshot.getPixelAt (x + column, y + row);
            if (! shownAsDrawn (shown, offscreen.getPixelAt (column, row))
                && ! (isTieColumn (column, row) && shownAsDrawn (shown, offscreen.getPixelAt (column - 1, row))))
                ++count;
        }
    return count;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: EditorSnapshotCheck <screenshot.png> <offscreen.png to write>\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SoftClipAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto offscreen = render (*editor);

    const juce::File offscreenFile (juce::String::fromUTF8 (argv[2]));
    offscreenFile.deleteFile();
    {
        juce::FileOutputStream stream (offscreenFile);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (offscreen, stream))
        {
            std::cerr << "cannot write " << argv[2] << "\n";
            return 1;
        }
    }

    const auto screenshot = juce::ImageFileFormat::loadFrom (juce::File (juce::String::fromUTF8 (argv[1])));
    if (! screenshot.isValid())
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    int best = std::numeric_limits<int>::max(), bestX = 0, bestY = 0;
    for (int y = 0; y + offscreen.getHeight() <= screenshot.getHeight() && best > 0; ++y)
        for (int x = 0; x + offscreen.getWidth() <= screenshot.getWidth() && best > 0; ++x)
            if (const auto count = mismatches (screenshot, offscreen, x, y, best); count < best)
            {
                best = count;
                bestX = x;
                bestY = y;
            }

    if (best != 0)
    {
        std::cerr << "the offscreen editor is not in the screenshot; closest at (" << bestX << ", " << bestY
                  << ") with " << best << " differing pixels\n";
        return 1;
    }

    std::cout << "the offscreen editor (" << offscreen.getWidth() << " x " << offscreen.getHeight()
              << ") matches the screenshot at (" << bestX << ", " << bestY << ")\n";
    return 0;
}
