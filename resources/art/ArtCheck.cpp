/*
 * Checks two PNG art files, a shell image and a sprite sheet, against the sizes and regions in
 * artLayout, and prints each failure and a summary to standard output. The headers are read first
 * as raw bytes; only when both pass are the images decoded and their pixels checked. A Checker
 * collects every failure instead of stopping at the first, and its ok flag also decides whether
 * later pixel checks run. The shell must be see-through inside its windows and opaque well clear
 * of them, and each sprite frame must keep its figure inside a fixed box. After placement in the
 * editor, everything that changes between frames must lie inside the sprite's repaint area.
 */
#include "ArtCheck.h"

#include "ArtLayout.h"

namespace art
{
namespace
{
    // Once any expectation fails, ok stays false for the rest of the run, and every later check
    // that tests ok is skipped.
    struct Checker
    {
        bool ok = true;

        void expect (bool condition, const juce::String& message)
        {
            if (! condition)
            {
                ok = false;
                std::cout << "FAIL: " << message << std::endl;
            }
        }
    };

    // The header must say 8-bit RGBA (colour type 6), not interlaced.
    void checkPngHeader (Checker& check, const juce::File& file, int width, int height)
    {
        juce::MemoryBlock data;
        // 33 bytes is the 8-byte signature plus the whole IHDR chunk (4 length, 4 type, 13 data, 4
        // CRC), so anything shorter cannot hold the fields read below.
        check.expect (file.loadFileAsData (data) && data.getSize() > 33, file.getFileName() + " cannot be read");
        // Returning here keeps the byte reads below inside the loaded data when the file is
        // missing or short.
        if (data.getSize() <= 33)
            return;

        const auto* bytes = static_cast<const uint8_t*> (data.getData());
        // PNG stores its integers big-endian, so each header field is read as a big-endian 32-bit
        // value at its byte offset.
        auto be32 = [bytes] (int at) { return (int) juce::ByteOrder::bigEndianInt (bytes + at); };
        const auto name = file.getFileName();

        // The signature fills bytes 0 to 7, and after the 4-byte chunk length the first chunk's
        // type must be IHDR at byte 12.
        check.expect (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp (bytes + 12, "IHDR", 4) == 0,
                      name + " is not a PNG");
        // In IHDR the width sits at byte 16 and the height at byte 20.
        check.expect (be32 (16) == width && be32 (20) == height,
                      name + " is " + juce::String (be32 (16)) + " x " + juce::String (be32 (20)));
        // Byte 24 is the bit depth and byte 25 the colour type.
        check.expect (bytes[24] == 8 && bytes[25] == 6, name + " is not 8-bit RGBA");
        // Byte 28 is the interlace method, which follows the compression and filter bytes.
        check.expect (bytes[28] == 0, name + " is interlaced");
    }

    juce::Image load (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        // An unopened file yields an empty image, so the size checks that follow report it.
        return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
    }

    void checkShell (Checker& check, const juce::Image& shell)
    {
        check.expect (shell.getWidth() == artLayout::shellWidth && shell.getHeight() == artLayout::shellHeight,
                      "shell decodes to the wrong size");
        if (! check.ok)
            return;

        const juce::Image::BitmapData pixels (shell, juce::Image::BitmapData::readOnly);
        int leaksInWindows = 0, holesInBody = 0;

        for (int y = 0; y < shell.getHeight(); ++y)
            for (int x = 0; x < shell.getWidth(); ++x)
            {
                const auto alpha = pixels.getPixelColour (x, y).getAlpha();
                // A pixel with d <= 0 counts as inside a window and may have alpha of at most 2.
                // One at rimWidth + 1 or more away must be fully opaque, and the band between is
                // not checked.
                const auto d = artLayout::distanceOutsideWindows (x, y);

                if (d <= 0.0f && alpha > 2)
                    ++leaksInWindows;
                else if (d >= artLayout::rimWidth + 1.0f && alpha != 255)
                    ++holesInBody;
            }

        check.expect (leaksInWindows == 0, juce::String (leaksInWindows) + " shell pixels inside the windows have alpha > 2");
        check.expect (holesInBody == 0, juce::String (holesInBody) + " shell pixels away from the windows are not opaque");
    }

    // Cuts and scales frame k the way the editor does.
    juce::Image scaledFrame (const juce::Image& sheet, int k)
    {
        const auto s = artLayout::cellSize;
        // Frame k sits at column k % sheetColumns and row k / sheetColumns; with 4 columns, for
        // instance, frame 5 is column 1, row 1.
        return sheet.getClippedImage ({ s * (k % artLayout::sheetColumns), s * (k / artLayout::sheetColumns), s, s })
            .rescaled (artLayout::scaledFrameSize, artLayout::scaledFrameSize, juce::Graphics::highResamplingQuality);
    }

    void checkSheet (Checker& check, const juce::Image& sheet)
    {
        check.expect (sheet.getWidth() == artLayout::sheetWidth && sheet.getHeight() == artLayout::sheetHeight,
                      "sprite sheet decodes to the wrong size");
        if (! check.ok)
            return;

        {
            const juce::Image::BitmapData pixels (sheet, juce::Image::BitmapData::readOnly);

            for (int k = 0; k < artLayout::frameCount; ++k)
            {
                juce::Rectangle<int> used;
                const int x0 = artLayout::cellSize * (k % artLayout::sheetColumns);
                const int y0 = artLayout::cellSize * (k / artLayout::sheetColumns);

                for (int y = 0; y < artLayout::cellSize; ++y)
                    for (int x = 0; x < artLayout::cellSize; ++x)
                        if (pixels.getPixelColour (x0 + x, y0 + y).getAlpha() != 0)
                            used = used.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : used.getUnion ({ x, y, 1, 1 });

                std::cout << "frame " << k << " figure spans x " << used.getX() << ".." << used.getRight() - 1
                          << ", y " << used.getY() << ".." << used.getBottom() - 1 << std::endl;
                check.expect (! used.isEmpty(), "frame " + juce::String (k) + " is empty");
                // The figure bounds are inclusive, hence the -1 on the right and bottom edges.
                check.expect (used.getX() >= artLayout::figureLeft && used.getRight() - 1 <= artLayout::figureRight
                                  && used.getY() >= artLayout::figureTop && used.getBottom() - 1 <= artLayout::figureBottom,
                              "frame " + juce::String (k) + " leaves the figure box");
            }
        }

        // Everything that differs between frames, once placed in the editor, must be repainted on a frame change.
        const auto first = scaledFrame (sheet, 0);
        juce::Rectangle<int> changed;

        // Comparing each frame only with frame 0 is enough: a pixel that two later frames show
        // differently must differ from frame 0 in at least one of them.
        for (int k = 1; k < artLayout::frameCount; ++k)
        {
            const auto other = scaledFrame (sheet, k);
            const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (other, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < artLayout::scaledFrameSize; ++y)
                for (int x = 0; x < artLayout::scaledFrameSize; ++x)
                    if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                    {
                        // Shifts the pixel by frameX and frameY into the editor's coordinates,
                        // where the repaint area is defined.
                        const juce::Rectangle<int> p (x + artLayout::frameX, y + artLayout::frameY, 1, 1);
                        changed = changed.isEmpty() ? p : changed.getUnion (p);
                    }
        }

        std::cout << "frames differ within editor x " << changed.getX() << ".." << changed.getRight() - 1
                  << ", y " << changed.getY() << ".." << changed.getBottom() - 1 << std::endl;
        check.expect (layout::mirtoRepaint.contains (changed),
                      "frame differences reach outside the sprite's repaint area");
    }
} // namespace

// Both headers are checked even when the first fails. The pixel checks run only after both headers
// pass, and a shell failure also skips the sheet's pixel checks.
bool checkArt (const juce::File& shellFile, const juce::File& sheetFile)
{
    Checker check;
    checkPngHeader (check, shellFile, artLayout::shellWidth, artLayout::shellHeight);
    checkPngHeader (check, sheetFile, artLayout::sheetWidth, artLayout::sheetHeight);

    if (check.ok)
    {
        checkShell (check, load (shellFile));
        checkSheet (check, load (sheetFile));
    }

    std::cout << (check.ok ? "art check passed" : "art check FAILED") << std::endl;
    return check.ok;
}
} // namespace art
