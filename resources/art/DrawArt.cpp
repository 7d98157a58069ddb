// Draws the editor's two images and writes them as PNGs, or checks written ones.
//
//   BraskoArt <resources dir>           draw and write both images
//   BraskoArt --check <resources dir>   verify the images in that folder

#include "ArtCheck.h"
#include "ShellArt.h"
#include "SpriteArt.h"

namespace
{
const char* const shellFileName = "Brasko clip UI shell v2.png";
const char* const sheetFileName = "Plemora-Brasko-Clip-character-sprites-3x2 (3).png";

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    const auto ok = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    std::cout << (ok ? "wrote " : "could not write ") << file.getFullPathName() << std::endl;
    return ok;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::cerr << "usage: BraskoArt [--check] <resources dir>" << std::endl;
        return 2;
    }

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));

    if (check)
        return art::checkArt (dir.getChildFile (shellFileName), dir.getChildFile (sheetFileName)) ? 0 : 1;

    const auto written = writePng (art::drawShell(), dir.getChildFile (shellFileName))
                      && writePng (art::drawSpriteSheet(), dir.getChildFile (sheetFileName));
    return written ? 0 : 1;
}
