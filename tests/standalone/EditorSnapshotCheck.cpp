// The reference of the standalone window tests and the comparison with it:
//   EditorSnapshotCheck draw <offscreen.png to write>
//     draws the editor of a newly made processor offscreen, as its window shows it, and writes it;
//     fails if that drawing is blank or, but for a few pixels, not opaque: a reference that matches
//     anything checks nothing
//   EditorSnapshotCheck compare <offscreen.png> <screenshot.png> <editor x> <editor y>
//     compares the screenshot's area at (editor x, editor y) with the offscreen drawing; on a
//     difference says how many pixels differ and within which rectangle of the editor
// The running standalone application's state is new as well.

#include "EditorTestHelpers.h"
#include "LooksBlank.h"

#include <iostream>
#include <memory>

namespace
{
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

// The window shows the editor over its own opaque background, so where the editor leaves a pixel
// partly transparent the shown colour may move by up to the uncovered part; elsewhere it is exact.
bool shownAsDrawn (juce::Colour shown, juce::Colour drawn)
{
    const int alpha = drawn.getAlpha();
    return channelsWithin (shown, drawn, alpha == 255 ? 0 : 256 - alpha);
}

juce::Image load (const char* path)
{
    return juce::ImageFileFormat::loadFrom (juce::File (juce::String::fromUTF8 (path)));
}

int draw (const char* path)
{
    SoftClipAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto offscreen = render (*editor);

    const juce::File file (juce::String::fromUTF8 (path));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (offscreen, stream))
    {
        std::cout << "cannot write " << path << "\n";
        return 1;
    }

    int notOpaque = 0;
    for (int y = 0; y < offscreen.getHeight(); ++y)
        for (int x = 0; x < offscreen.getWidth(); ++x)
            notOpaque += offscreen.getPixelAt (x, y).isOpaque() ? 0 : 1;

    // Where the drawing is transparent, any colour in the window passes; a few stray pixels (an edge
    // drawn at a fraction of a pixel) are what a painted editor leaves.
    const auto blank = looksBlank (offscreen.getWidth(), offscreen.getHeight(), [&] (int x, int y) { return offscreen.getPixelAt (x, y); });
    const bool seeThrough = notOpaque * 100 >= offscreen.getWidth() * offscreen.getHeight();
    if (blank || seeThrough)
    {
        std::cout << "the offscreen drawing (" << path << ") cannot serve as the reference: "
                  << (blank ? "it is blank" : std::to_string (notOpaque) + " of its pixels are not opaque") << "\n";
        return 1;
    }

    std::cout << "the offscreen drawing, " << offscreen.getWidth() << " x " << offscreen.getHeight() << ", is painted, with "
              << notOpaque << " pixels not opaque: " << path << "\n";
    return 0;
}

int compare (const char* offscreenPath, const char* screenshotPath, int editorX, int editorY)
{
    const auto offscreen = load (offscreenPath), screenshot = load (screenshotPath);
    if (! offscreen.isValid() || ! screenshot.isValid())
    {
        std::cout << "cannot read " << (offscreen.isValid() ? screenshotPath : offscreenPath) << "\n";
        return 1;
    }

    const juce::Rectangle<int> area { editorX, editorY, offscreen.getWidth(), offscreen.getHeight() };
    if (! screenshot.getBounds().contains (area))
    {
        std::cout << "the screenshot, " << screenshot.getWidth() << " x " << screenshot.getHeight()
                  << ", does not hold the editor's area " << area.toString() << "\n";
        return 1;
    }

    int differing = 0;
    juce::Rectangle<int> bounds;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto shown = screenshot.getPixelAt (editorX + x, editorY + y);
            if (! shownAsDrawn (shown, offscreen.getPixelAt (x, y))
                && ! (isTieColumn (x, y) && shownAsDrawn (shown, offscreen.getPixelAt (x - 1, y))))
            {
                const juce::Rectangle<int> pixel { x, y, 1, 1 };
                bounds = differing++ == 0 ? pixel : bounds.getUnion (pixel);
            }
        }

    if (differing > 0)
    {
        std::cout << differing << " pixels of the window's editor area differ from the offscreen drawing, within x "
                  << bounds.getX() << ".." << bounds.getRight() - 1 << ", y " << bounds.getY() << ".." << bounds.getBottom() - 1
                  << " of the editor (its top-left at (" << editorX << ", " << editorY << ") in the window)\n";
        return 1;
    }

    std::cout << "the window's editor area at (" << editorX << ", " << editorY << ") shows the offscreen drawing ("
              << area.getWidth() << " x " << area.getHeight() << ") pixel for pixel\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::String mode (argc > 1 ? argv[1] : "");

    if (mode == "draw" && argc == 3)
        return draw (argv[2]);
    if (mode == "compare" && argc == 6)
        return compare (argv[2], argv[3], std::atoi (argv[4]), std::atoi (argv[5]));

    std::cout << "usage: EditorSnapshotCheck draw <offscreen.png to write>\n"
                 "       EditorSnapshotCheck compare <offscreen.png> <screenshot.png> <editor x> <editor y>\n";
    return 1;
}
