/*
 * Renders text in a fixed dot-matrix face by looking each character up in a small glyph table and
 * walking its lit dots. forEachDot is the single walker: it lays glyphs left to right one dot
 * apart and reports each lit dot. widthInDots uses the same spacing, so callers can centre or
 * right-align text before drawing it. draw and drawEmbossed scale each dot into a block of canvas
 * cells, and the embossed form makes two passes so the face lands on top of its shadow.
 */
#include "PixelLettering.h"

namespace art::lettering
{
namespace
{
    // A glyph's width is taken from the length of its first row, and every row is read up to that
    // width.
    struct Glyph
    {
        char character;
        const char* rows[glyphHeight]; // 'X' is a lit dot; every row has the glyph's width
    };

    // Characters not found fall back to the last entry, the blank space, so the space has to stay
    // last in this table.
    const Glyph kGlyphs[] = {
        { 'A', { ".XXXX.", "XX..XX", "XX..XX", "XXXXXX", "XX..XX", "XX..XX", "XX..XX" } },
        { 'B', { "XXXXX.", "XX..XX", "XX..XX", "XXXXX.", "XX..XX", "XX..XX", "XXXXX." } },
        { 'C', { ".XXXX.", "XX..XX", "XX....", "XX....", "XX....", "XX..XX", ".XXXX." } },
        { 'D', { "XXXX..", "XX.XX.", "XX..XX", "XX..XX", "XX..XX", "XX.XX.", "XXXX.." } },
        { 'E', { "XXXXXX", "XX....", "XX....", "XXXXX.", "XX....", "XX....", "XXXXXX" } },
        { 'F', { "XXXXXX", "XX....", "XX....", "XXXXX.", "XX....", "XX....", "XX...." } },
        { 'H', { "XX..XX", "XX..XX", "XX..XX", "XXXXXX", "XX..XX", "XX..XX", "XX..XX" } },
        { 'I', { "XXXX", ".XX.", ".XX.", ".XX.", ".XX.", ".XX.", "XXXX" } },
        { 'K', { "XX..XX", "XX.XX.", "XXXX..", "XXX...", "XXXX..", "XX.XX.", "XX..XX" } },
        { 'L', { "XX....", "XX....", "XX....", "XX....", "XX....", "XX....", "XXXXXX" } },
        { 'M', { "XX...XX", "XXX.XXX", "XXXXXXX", "XX.X.XX", "XX...XX", "XX...XX", "XX...XX" } },
        { 'N', { "XX..XX", "XXX.XX", "XXXXXX", "XX.XXX", "XX..XX", "XX..XX", "XX..XX" } },
        { 'O', { ".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXX." } },
        { 'P', { "XXXXX.", "XX..XX", "XX..XX", "XXXXX.", "XX....", "XX....", "XX...." } },
        { 'R', { "XXXXX.", "XX..XX", "XX..XX", "XXXXX.", "XX.XX.", "XX..XX", "XX..XX" } },
        { 'S', { ".XXXXX", "XX....", "XX....", ".XXXX.", "....XX", "....XX", "XXXXX." } },
        { 'T', { "XXXXXX", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX.." } },
        { 'U', { "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXX." } },
        { ' ', { "...", "...", "...", "...", "...", "...", "..." } },
    };

    // Linear search by exact character, so case matters: lower-case letters are not found and fall
    // back to the space.
    const Glyph& findGlyph (juce::juce_wchar c)
    {
        for (const auto& g : kGlyphs)
            if ((juce::juce_wchar) g.character == c)
                return g;

        jassertfalse; // the faceplate prints a letter the face does not have
        return kGlyphs[std::size (kGlyphs) - 1];
    }

    int glyphWidth (const Glyph& g) { return (int) std::strlen (g.rows[0]); }
} // namespace

// Sums glyph widths with one gap between neighbours and none after the last. Example: "CLIP" is 6
// + 6 + 4 + 6 plus three gaps, 25 dots; an empty string gives 0.
int widthInDots (const juce::String& text)
{
    int width = 0;
    for (int i = 0; i < text.length(); ++i)
        width += glyphWidth (findGlyph (text[i])) + (i > 0 ? 1 : 0);
    return width;
}

void forEachDot (const juce::String& text, const std::function<void (int, int)>& dot)
{
    int x = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto& glyph = findGlyph (text[i]);

        for (int row = 0; row < glyphHeight; ++row)
            for (int col = 0; col < glyphWidth (glyph); ++col)
                if (glyph.rows[row][col] == 'X')
                    dot (x + col, row);

        // Advances by the glyph width plus the one-dot gap, the same spacing widthInDots counts.
        x += glyphWidth (glyph) + 1;
    }
}

void draw (PixelCanvas& canvas, const juce::String& text, int x, int y, int dotSize, juce::Colour colour)
{
    forEachDot (text, [&] (int col, int row)
                { canvas.fillRect (x + col * dotSize, y + row * dotSize, dotSize, dotSize, colour); });
}

void drawEmbossed (PixelCanvas& canvas, const juce::String& text, int x, int y, int dotSize,
                   const std::function<juce::Colour (int row)>& face, juce::Colour shadow)
{
    // The shadow sits half a dot down and right, at least one cell: offset 1 for dotSize 1 or 2,
    // and 2 for dotSize 4.
    const int offset = juce::jmax (1, dotSize / 2);

    // The shadow pass has to run first; the face pass then covers it wherever they overlap,
    // leaving only the offset sliver visible.
    forEachDot (text, [&] (int col, int row)
                { canvas.fillRect (x + col * dotSize + offset, y + row * dotSize + offset, dotSize, dotSize, shadow); });

    forEachDot (text, [&] (int col, int row)
                { canvas.fillRect (x + col * dotSize, y + row * dotSize, dotSize, dotSize, face (row)); });
}
} // namespace art::lettering
