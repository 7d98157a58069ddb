/*
 * Paints the editor's background shell on a cell canvas at editor size, enlarges it to image size,
 * then punches see-through windows. drawShell runs the painters in a fixed order in which later
 * ones overwrite earlier ones: the casing first, then the bay, bezel, sockets, knob plate and
 * surrounds, and the lettering and vents last. cutWindows works on the enlarged image, not the
 * canvas, so its soft rim is measured in image pixels. Positions come from the editor's layout and
 * artLayout, so the art lines up with the editor's children.
 */
#include "ShellArt.h"

#include "ArtLayout.h"
#include "PixelLettering.h"
#include "Shapes.h"

namespace art
{
namespace
{
    // The editor's own colours (col) for everything it shares with the screen; these for the casing.
    namespace palette
    {
        const juce::Colour voidBlack { 0xff0a0705 };
        const juce::Colour outline { 0xff120c09 };
        const juce::Colour bodyDeep { 0xff1d1612 };
        const juce::Colour body { 0xff2b221c };
        const juce::Colour bodyLight { 0xff382d25 };
        const juce::Colour bodyHigh { 0xff54453a };
        const juce::Colour frame { 0xff221a15 };

        // Dark-to-light ramp for pickFromRamp; screws, sockets and knob rings choose from it by
        // their lighting.
        const std::vector<juce::Colour> metal { juce::Colour (0xff1e1915), juce::Colour (0xff3b332d),
                                                juce::Colour (0xff5d5249), juce::Colour (0xff857769),
                                                juce::Colour (0xffb3a493), juce::Colour (0xffe0d3c0) };
    } // namespace palette

    using Rect = juce::Rectangle<int>;

    // Cast metal: the base colour with a sparse, position-stable speckle.
    juce::Colour castMetal (juce::Colour base, int x, int y)
    {
        // About 8 percent of cells darken and 2.5 percent brighten; the noise depends only on
        // position, so the speckle is the same on every run.
        const auto n = hashNoise (x, y, 7);
        if (n < 0.08f) return base.darker (0.15f);
        if (n > 0.975f) return base.brighter (0.08f);
        return base;
    }

    void drawScrew (PixelCanvas& c, int cx, int cy, float slotAngle)
    {
        // Centring on the middle of the cell keeps the round parts symmetric about cell (cx, cy).
        // The radius-7 outline disc leaves a one-cell dark ring around the radius-6 head.
        const auto fcx = (float) cx + 0.5f, fcy = (float) cy + 0.5f;
        c.fillEllipse (fcx, fcy, 7.0f, 7.0f, palette::outline);
        c.forEachInEllipse (fcx, fcy, 6.0f, 6.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, sphereLight (nx, ny) * 0.9f, x, y)); });

        // The slot is sampled in half-cell steps across the head at slotAngle, each sample floored
        // to a cell; the second line, 0.8 cells to one side, gives the slot a lighter lip.
        const auto dx = std::cos (slotAngle), dy = std::sin (slotAngle);
        for (float t = -4.5f; t <= 4.5f; t += 0.5f)
        {
            c.set ((int) std::floor (fcx + t * dx), (int) std::floor (fcy + t * dy), palette::outline);
            c.set ((int) std::floor (fcx + t * dx + dy * 0.8f), (int) std::floor (fcy + t * dy - dx * 0.8f), palette::metal[1]);
        }
    }

    void drawDevice (PixelCanvas& c)
    {
        const Rect all { 0, 0, c.getWidth(), c.getHeight() };
        // The void colour goes down first, so the corners outside the rounded frame stay
        // near-black.
        c.fillRect (0, 0, c.getWidth(), c.getHeight(), palette::voidBlack);

        // The frame leaves a two-cell margin on every side: 2 + 662 + 2 is the 666-cell width.
        const auto outer = roundedRect (2, 2, 662, 463, 16);
        fill (c, all, outer, [] (int x, int y) { return castMetal (palette::frame, x, y); });
        bevel (c, all, outer, 3, palette::bodyHigh, palette::bodyDeep, true);
        edge (c, all, outer, palette::outline);

        // The face plate sits a step lower inside the frame.
        const auto face = roundedRect (12, 12, 642, 443, 8);
        fill (c, all, face, [] (int x, int y) { return castMetal (palette::body, x, y); });
        // The colours are passed swapped and raised is false, so upper-left cells get bodyLight
        // and lower-right cells bodyDeep.
        bevel (c, all, face, 2, palette::bodyDeep, palette::bodyLight, false);
        edge (c, all, face, palette::outline);

        // Each screw sits 8 cells inside the face plate's corner, with its own slot angle.
        drawScrew (c, 20, 20, 0.6f);
        drawScrew (c, 645, 20, 2.1f);
        drawScrew (c, 20, 446, 1.2f);
        drawScrew (c, 645, 446, 0.2f);
    }

    void drawCharacterBay (PixelCanvas& c)
    {
        // The bay spans x 26..243 and y 24..281; floorY splits it into a backdrop above and a
        // floor below.
        const Rect area { 26, 24, 218, 258 };
        const auto bay = roundedRect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6);
        const int floorY = 248;

        // A dim spotlight behind the character, in dithered steps, over a faint dot grid.
        const std::vector<juce::Colour> spot { col::screenBg, juce::Colour (0xff140d09), juce::Colour (0xff1f140e),
                                               juce::Colour (0xff2a1b12) };
        fill (c, area, bay, [&] (int x, int y)
              {
                  // Distance from the spotlight centre (134, 150) is scaled per axis, so the glow
                  // is an ellipse. Example: at (134, 202), dy is 52 / 120, about 0.43, light 0.57,
                  // and the 1.1 gain gives a ramp value of about 0.62.
                  const auto dx = ((float) x - 134.0f) / 105.0f, dy = ((float) y - 150.0f) / 120.0f;
                  const auto light = juce::jmax (0.0f, 1.0f - std::sqrt (dx * dx + dy * dy));
                  auto colour = pickFromRamp (spot, light * 1.1f, x, y);

                  // Grid dots fall every 8 cells, 4 in from the bay's corner, mixed 65 percent
                  // grid colour and 35 percent backdrop.
                  if ((x - area.getX()) % 8 == 4 && (y - area.getY()) % 8 == 4)
                      colour = col::grid.interpolatedWith (colour, 0.35f);
                  return colour;
              });

        // The stage floor in perspective, its horizon lit red.
        const float vanishX = 134.0f, vanishY = 160.0f;
        for (int y = floorY; y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // Cells outside the rounded bay are skipped, so the floor keeps the bay's corners.
                if (! bay (x, y))
                    continue;

                // depth runs from 0 at floorY to just under 1 at the last row, so the lighter
                // dither grows denser toward the front.
                const auto depth = (float) (y - floorY) / (float) (area.getBottom() - floorY);
                auto colour = ditherOn (x, y, 0.3f + 0.6f * depth) ? juce::Colour (0xff24170f) : juce::Colour (0xff160e0a);

                // Every cell on a line through the vanishing point has the same x/y slope, so
                // evenly spaced slopes become perspective lines. fmod repeats them every 0.4, and
                // the added 8.2 keeps the argument positive across the bay.
                const auto slope = ((float) x + 0.5f - vanishX) / ((float) y + 0.5f - vanishY);
                const auto phase = std::fmod (slope + 8.0f + 0.2f, 0.4f);
                // The line width in slope units shrinks with the rows below the horizon: about
                // 0.145 at floorY and about 0.023 at the bay's last row, 33 rows down.
                if (phase < 0.4f * (float) 1 / (float) (y - floorY + 3) + 0.012f)
                    colour = juce::Colour (0xff3a2a20);
                // Rows 5, 13 and 25 below the horizon are brightened as cross lines, spaced wider
                // toward the front.
                if ((y - floorY) == 5 || (y - floorY) == 13 || (y - floorY) == 25)
                    colour = colour.brighter (0.25f);

                c.set (x, y, colour);
            }

        // Where he stands: a soft shadow on the floor.
        c.forEachInEllipse (134.0f, 269.0f, 42.0f, 5.0f, [&] (int x, int y, float nx, float ny)
                            { if (ditherOn (x, y, 1.4f - std::sqrt (nx * nx + ny * ny))) c.set (x, y, juce::Colour (0xff0b0705)); });

        // The horizon line is drawn after the floor and the shadow so that it stays unbroken; the
        // two dithered rows above it fade the glow upward, and a solid dim row sits below.
        c.fillRect (area.getX(), floorY, area.getWidth(), 1, col::curve);
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (ditherOn (x, floorY - 1, 0.5f)) c.set (x, floorY - 1, col::curveDim);
            if (ditherOn (x, floorY - 2, 0.2f)) c.set (x, floorY - 2, col::curveDim);
            c.set (x, floorY + 1, col::curveDim);
        }

        // raised false with bodyHigh as the light colour puts the highlight on the lower-right
        // inner edge, so the bay reads as sunk into the face.
        bevel (c, area.expanded (2), bay, 2, palette::bodyHigh, palette::outline, false);
        edge (c, area, bay, palette::outline);
    }

    void drawScreenBezel (PixelCanvas& c)
    {
        const Rect area { 266, 117, 322, 162 };
        const auto plate = roundedRect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6);
        fill (c, area, plate, [] (int x, int y) { return castMetal (palette::bodyLight, x, y); });
        bevel (c, area, plate, 2, palette::bodyHigh, palette::bodyDeep, true);
        edge (c, area, plate, palette::outline);

        // A dark recess around the glass, lit from below, with a thin bright frame hugging the
        // screen so its edge still reads against the near-black display.
        const Rect lipArea { 273, 124, 310, 149 };
        const auto lip = roundedRect (lipArea.getX(), lipArea.getY(), lipArea.getWidth(), lipArea.getHeight(), 3);
        fill (c, lipArea, lip, [] (int, int) { return palette::bodyDeep; });
        bevel (c, lipArea, lip, 2, palette::bodyHigh.darker (0.3f), palette::outline, false);

        // The frame is the editor's screen grown by two cells. cutWindows later clears the screen
        // and fades a rim of rimWidth 4 image pixels, two cells, which falls on this band.
        const auto frame = layout::screen.expanded (2);
        fill (c, frame, roundedRect (frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight(), 2),
              [] (int, int) { return palette::bodyHigh; });
    }

    void drawLedSocket (PixelCanvas& c)
    {
        // The centre comes from artLayout, so the socket lines up with the LED window cut later.
        // The discs step inward at 12, 11, 8 and 7 cells, ending in a dark hole wider than the LED
        // window's 6-cell radius.
        const auto cx = artLayout::ledCentre.x, cy = artLayout::ledCentre.y;
        c.fillEllipse (cx, cy, 12.0f, 12.0f, palette::outline);
        c.forEachInEllipse (cx, cy, 11.0f, 11.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, sphereLight (nx, ny), x, y)); });
        // Inverting the light makes the inner ring dark at the upper left and bright at the lower
        // right, so it reads as a hollow.
        c.forEachInEllipse (cx, cy, 8.0f, 8.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, 1.0f - sphereLight (nx, ny), x, y)); });
        c.fillEllipse (cx, cy, 7.0f, 7.0f, palette::outline);

        const juce::String caption ("CLIP");
        // Centred on the socket by subtracting half the text width; with one-cell dots, dots and
        // cells are the same.
        lettering::drawEmbossed (c, caption, (int) cx - lettering::widthInDots (caption) / 2, 168, 1,
                                 [] (int) { return col::white; }, palette::outline);
    }

    void drawLeftHole (PixelCanvas& c)
    {
        // The same layering as the LED socket at a smaller size, centred on artLayout::holeCentre
        // so it matches its 9-cell window.
        const auto cx = artLayout::holeCentre.x, cy = artLayout::holeCentre.y;
        c.fillEllipse (cx, cy, 9.0f, 9.0f, palette::outline);
        c.forEachInEllipse (cx, cy, 8.0f, 8.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, sphereLight (nx, ny) * 0.85f, x, y)); });
        c.fillEllipse (cx, cy, 5.5f, 5.5f, palette::outline);
    }

    void drawKnobPlate (PixelCanvas& c)
    {
        const Rect area { 26, 290, 614, 124 };
        const auto plate = roundedRect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6);
        // Brushed: faint horizontal streaks of varying length.
        fill (c, area, plate, [] (int x, int y)
              {
                  // Integer division by 23 keeps the noise constant over 23-cell runs of a row,
                  // which makes horizontal streaks; runs above 0.8 are lighter and those below
                  // 0.15 darker.
                  const auto streak = hashNoise (x / 23 + (y * 7) % 5, y, 3);
                  return streak > 0.8f ? palette::bodyLight.brighter (0.06f)
                                       : (streak < 0.15f ? palette::bodyLight.darker (0.08f) : palette::bodyLight);
              });
        bevel (c, area, plate, 2, palette::bodyHigh, palette::bodyDeep, true);
        edge (c, area, plate, palette::outline);
    }

    void drawKnobSurround (PixelCanvas& c, juce::Point<float> centre, const juce::String& caption)
    {
        const auto cx = centre.x, cy = centre.y;
        // Scale marks over the framework's default rotary arc, 1.2 pi to 2.8 pi clockwise from up.
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven marks at tenths of the 1.6 pi sweep. The angle is measured clockwise from up,
            // hence sin for x and minus cos for y on a y-down canvas. Marks 0, 5 and 10 are major
            // and longer, and the last one takes the curve colour.
            const auto a = juce::MathConstants<float>::pi * (1.2f + 1.6f * (float) i / 10.0f);
            const auto major = i % 5 == 0;
            const auto colour = i == 10 ? col::curve : (major ? col::white : col::guide);
            // Half-cell steps from radius 43 out to 48 or 46 make the floored cells form an
            // unbroken tick just outside the 41-cell outline disc.
            for (float t = 43.0f; t <= (major ? 48.0f : 46.0f); t += 0.5f)
                c.set ((int) std::floor (cx + t * std::sin (a)), (int) std::floor (cy - t * std::cos (a)), colour);
        }

        // From the outside in: outline, a metal ring lit as a dome, an inner ring with its light
        // inverted around 0.5 so it looks recessed, then a dark disc of radius 34 around the knob
        // window of radius 31.5.
        c.fillEllipse (cx, cy, 41.0f, 41.0f, palette::outline);
        c.forEachInEllipse (cx, cy, 40.0f, 40.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, 0.2f + 0.55f * sphereLight (nx, ny), x, y)); });
        c.forEachInEllipse (cx, cy, 36.0f, 36.0f, [&] (int x, int y, float nx, float ny)
                            { c.set (x, y, pickFromRamp (palette::metal, 0.55f - 0.45f * (sphereLight (nx, ny) - 0.5f), x, y)); });
        c.fillEllipse (cx, cy, 34.0f, 34.0f, palette::outline);

        // The caption uses two-cell dots, so its width in cells is twice its width in dots; y 394
        // is the same for all three knobs.
        const int width = lettering::widthInDots (caption) * 2;
        lettering::drawEmbossed (c, caption, (int) cx - width / 2, 394, 2,
                                 [] (int) { return col::white; }, palette::outline);
    }

    // Recessed slots: dark inside, lit along their lower edge.
    void drawSlot (PixelCanvas& c, int x, int y, int w, int h)
    {
        const Rect area { x, y, w, h };
        // A radius of half the shorter side makes the slot ends fully round: a 4 x 20 slot has
        // radius 2.
        const auto slot = roundedRect (x, y, w, h, juce::jmin (w, h) / 2);
        fill (c, area, slot, [] (int, int) { return palette::voidBlack; });
        bevel (c, area, slot, 1, palette::bodyHigh, palette::outline, false);
    }

    void drawVents (PixelCanvas& c)
    {
        // 28 slots 10 cells apart, starting at x 198, end at x 471.
        for (int i = 0; i < 28; ++i)
            drawSlot (c, 198 + i * 10, 426, 4, 20);

        // A small speaker grille under the clip LED.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 6; ++col)
                if ((row + col) % 2 == 0)
                    drawSlot (c, 592 + col * 7, 222 + row * 7, 4, 4);
    }

    void drawTitle (PixelCanvas& c)
    {
        const juce::String brand ("PLEMORA"), title ("BRASKO CLIPPER");
        // Title dots are 4 cells wide, so its width in cells is four times its width in dots; the
        // rule and the tagline both end flush with the title's right edge.
        const int titleWidth = lettering::widthInDots (title) * 4;
        const int x = 268; // flush with the screen bezel below

        lettering::draw (c, brand, x, 32, 2, col::curve);
        // The rule starts 8 cells after the brand text (two-cell dots) and runs to the title's
        // right edge.
        const int ruleX = x + lettering::widthInDots (brand) * 2 + 8;
        c.fillRect (ruleX, 38, x + titleWidth - ruleX, 2, col::curveDim);

        const juce::String tagline ("SOFT CLIP UNIT");
        // Right-aligned to the title by subtracting the tagline's width; with one-cell dots its
        // width in dots is its width in cells.
        lettering::draw (c, tagline, x + titleWidth - lettering::widthInDots (tagline), 96, 1, col::guide);

        // The face colour steps down by row: rows 0 to 2 white, 3 and 4 a warm light tone, 5 and 6
        // darker, which gives a top-lit gradient.
        lettering::drawEmbossed (c, title, x, 56, 4,
                                 [] (int row) { return row < 3 ? col::white : (row < 5 ? juce::Colour (0xffd8cbb6) : juce::Colour (0xffb09c86)); },
                                 palette::outline);
    }

    // Cuts the windows: alpha 0 inside, rising over a soft rim to opaque.
    void cutWindows (juce::Image& image)
    {
        // readWrite, because the existing colour is darkened, not replaced.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto d = artLayout::distanceOutsideWindows (x, y);
                // Pixels at least rimWidth outside every window keep their colour and full
                // opacity.
                if (d >= artLayout::rimWidth)
                    continue;

                // Smoothstep of the distance: inside a window d is 0 and alpha 0. At d 2, t is 0.5
                // and opacity 0.5, and the colour is darkened with amount 0.5, so the rim fades
                // toward black as it turns transparent.
                const auto t = d / artLayout::rimWidth;
                const auto opacity = t * t * (3.0f - 2.0f * t);
                const auto colour = pixels.getPixelColour (x, y).darker (1.0f - opacity);
                pixels.setPixelColour (x, y, colour.withAlpha (d <= 0.0f ? 0.0f : opacity));
            }
    }
} // namespace

juce::Image drawShell()
{
    // One cell per editor pixel; every painter below works in editor coordinates.
    PixelCanvas canvas (artLayout::editorWidth, artLayout::editorHeight);

    // Order matters: each painter overwrites cells of the ones before it, so the casing goes first
    // and the lettering and vents go last.
    drawDevice (canvas);
    drawCharacterBay (canvas);
    drawScreenBezel (canvas);
    drawLedSocket (canvas);
    drawLeftHole (canvas);
    drawKnobPlate (canvas);
    drawKnobSurround (canvas, layout::inputKnob.toFloat().getCentre(), "INPUT");
    drawKnobSurround (canvas, layout::thresholdKnob.toFloat().getCentre(), "THRESHOLD");
    drawKnobSurround (canvas, layout::postKnob.toFloat().getCentre(), "POST");
    drawTitle (canvas);
    drawVents (canvas);

    // The image starts cleared to transparent at double size. renderInto makes each cell a 2 x 2
    // block, and the windows are cut only after that, so the rim is measured per image pixel.
    juce::Image image (juce::Image::ARGB, artLayout::shellWidth, artLayout::shellHeight, true);
    canvas.renderInto (image, 0, 0, artLayout::shellScale);
    cutWindows (image);
    return image;
}
} // namespace art
