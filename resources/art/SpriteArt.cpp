/*
 * Paints the character sprite sheet. One pose table drives six frames. Each frame is drawn as
 * low-resolution pixel art on a fresh 90 x 112 PixelCanvas by a Painter, then scaled four times
 * into its cell of the sheet. The Painter reads a single Pose and lays down the parts back to
 * front, flames first and effects last, so later parts cover earlier ones. Every skin pixel goes
 * through one function that picks a calm or a hot ramp by the pose's two flush lines, so the same
 * shapes redden from frame to frame. Shapes come from a few primitives: shaded ellipses, tapered
 * limbs, triangles and 7 x 7 dot marks.
 */
#include "SpriteArt.h"

#include "ArtLayout.h"
#include "PixelCanvas.h"

#include <array>

// Brasko, a little gremlin with studio headphones. He sits calm and vibing at low drive, gets
// excited, strains, overheats and finally bursts into flames as the clipper is pushed harder.
// Every frame is the same body on the same feet; only face, arms, tail, colour and effects move.
namespace art
{
namespace
{
    // Each art pixel of the character is 4 x 4 sheet pixels, about 2 x 2 editor pixels once scaled.
    constexpr int artPixel = 4;
    // Size of the art canvas in art pixels; at artPixel 4 it covers 360 x 448 sheet pixels.
    constexpr int canvasWidth = 90, canvasHeight = 112;
    // Sheet-pixel offset of the scaled canvas within its cell. With the 512-pixel cells named in
    // the header, 100 + 360 = 460 and 28 + 448 = 476 both stay inside the cell.
    constexpr int canvasX = 100, canvasY = 28; // inside the cell

    using Ramp = std::vector<juce::Colour>;
    using Point = juce::Point<float>;

    // Builds a colour ramp from ARGB literals, keeping their order.
    Ramp ramp (std::initializer_list<juce::uint32> argb)
    {
        Ramp r;
        for (auto c : argb)
            r.push_back (juce::Colour (c));
        return r;
    }

    namespace palette
    {
        // Dark contour colour. Several checks later compare pixels against it to leave contours
        // untouched.
        const juce::Colour outline { 0xff120a08 };
        const juce::Colour mouth { 0xff3a0a08 };
        const juce::Colour tongue { 0xffd8484a };
        const juce::Colour blush { 0xffff5a4a };

        // Every ramp below runs from its darkest entry to its lightest, and the lighting values
        // the painter computes choose among them.
        const Ramp calmSkin = ramp ({ 0xff1c3430, 0xff2c5249, 0xff457a69, 0xff6fa689, 0xffa8d2a6 });
        const Ramp hotSkin = ramp ({ 0xff5e1208, 0xffa42410, 0xffe0461c, 0xffff8444, 0xffffc894 });
        const Ramp innerEar = ramp ({ 0xff5a1a1a, 0xff9a3a36, 0xffd0706a });
        const Ramp horn = ramp ({ 0xff4a3c30, 0xff8a7660, 0xffcdbb9a, 0xfff8f2e4 });
        const Ramp gear = ramp ({ 0xff0e0b0b, 0xff241f1f, 0xff3e3835, 0xff6a625b });
        const Ramp sweat = ramp ({ 0xff3a78b8, 0xff8fd0ff, 0xffe0f4ff });
        const Ramp glow = ramp ({ 0xffff2a10, 0xffff7a1a, 0xffffc040, 0xfffff6d0 });
        const Ramp flame = ramp ({ 0xff8a1708, 0xffff2a10, 0xffff7a1a, 0xffffc040, 0xfffff2c0 });
    } // namespace palette

    // closed skips the eyeball entirely; glowing and blazing replace the white and pupil with the
    // glow ramp.
    enum class Eyes { closed, open, wide, narrowed, glowing, blazing };
    enum class Mouth { smile, grin, bigGrin, gritted, snarl, roar };

    // Everything that differs between frames. Coordinates are in art pixels of the 90 x 112
    // canvas.
    struct Pose
    {
        // Picks the eye drawing branch and, for narrowed and glowing, the slanted lids.
        Eyes eyes;
        Mouth mouth;
        // Moves only the pupil. The ball, white and highlight row stay put.
        Point look;                        // pupil offset
        float browInner, browOuter;        // brow heights at the nose end and the temple end
        // elbows[0] and hands[0] are the left arm, [1] the right; the right hand also carries the
        // thumb.
        std::array<Point, 2> elbows, hands;
        std::array<Point, 2> tail;         // bend and tip of the tail
        // Compared per row in skin(). For example, 200 keeps the whole head calm and 0 makes all
        // of it hot; for the body, 0 keeps it calm and 200 makes it hot.
        float faceFlush, bodyFlush;        // the head is red below faceFlush, the body above bodyFlush
        // Strength of the cheek dither, scaled by 0.75 before use, so 1.0 gives a threshold of
        // 0.75.
        float blush;
        // notes: 0 to 2 music notes. sweatDrops: 0 to 2 drops. steam: 0 to 2; each step adds two
        // puffs per ear and half a pixel to every puff radius.
        int notes, sweatDrops, steam;
        bool thumbUp, vein, shakes, sparks, flames;
        // Added to the x of the head centre, the ears and the shoulders, but not to the body, legs
        // or tail, so only the upper body shifts.
        int jitter;                        // sideways shiver of the upper body
    };

    // Shoulders are fixed; hands and elbows move from pose to pose.
    const Pose poses[artLayout::frameCount] = {
        // Calm: eyes shut, hands folded on the belly, lost in the music.
        { Eyes::closed, Mouth::smile, { 0, 0 }, 46, 48, { { { 26, 88 }, { 64, 88 } } }, { { { 38, 92 }, { 52, 92 } } },
          { { { 72, 107 }, { 82, 104 } } }, 200, 0, 0.0f, 1, 0, 0, false, false, false, false, false, 0 },
        // Into it: eyes on the screen, a thumbs-up.
        { Eyes::open, Mouth::grin, { 2, 0 }, 45, 44, { { { 24, 88 }, { 69, 81 } } }, { { { 29, 95 }, { 71, 70 } } },
          { { { 71, 101 }, { 79, 92 } } }, 200, 0, 0.3f, 2, 0, 0, true, false, false, false, false, 0 },
        // Excited: fists up, big grin, the first drop of sweat.
        { Eyes::wide, Mouth::bigGrin, { 0, 0 }, 43, 42, { { { 23, 87 }, { 67, 87 } } }, { { { 28, 77 }, { 62, 77 } } },
          { { { 71, 98 }, { 81, 89 } } }, 200, 0, 0.7f, 0, 1, 0, false, false, false, false, false, 0 },
        // Straining: gritted teeth, the flush rising from the chin, steam from the ears.
        { Eyes::narrowed, Mouth::gritted, { 0, 0 }, 49, 44, { { { 25, 89 }, { 65, 89 } } }, { { { 23, 98 }, { 67, 98 } } },
          { { { 73, 96 }, { 83, 85 } } }, 62, 0, 1.0f, 0, 2, 1, false, true, false, false, false, 0 },
        // Overheating: glowing eyes, snarl, arms flexed, shaking.
        { Eyes::glowing, Mouth::snarl, { 0, 0 }, 51, 43, { { { 19, 79 }, { 71, 79 } } }, { { { 17, 67 }, { 73, 67 } } },
          { { { 73, 94 }, { 82, 80 } } }, 30, 86, 1.0f, 0, 1, 2, false, true, true, true, false, 1 },
        // Driven to the limit: head on fire, roaring.
        { Eyes::blazing, Mouth::roar, { 0, 0 }, 52, 42, { { { 20, 69 }, { 70, 69 } } }, { { { 16, 55 }, { 74, 55 } } },
          { { { 73, 92 }, { 84, 77 } } }, 0, 200, 1.0f, 0, 0, 0, false, false, true, true, true, -1 },
    };

    // Arm roots. Each limb starts here, shifted sideways by the pose's jitter.
    const std::array<Point, 2> shoulders { { { 31, 80 }, { 59, 80 } } };

    // Paints one Pose onto one canvas. It keeps references to both, so both must outlive the
    // Painter; drawSpriteSheet makes it as a temporary for a single paint() call.
    class Painter
    {
    public:
        Painter (PixelCanvas& c, const Pose& p) : canvas (c), pose (p) {}

        // Order is the layering: flames behind everything, tail and ears behind the body, body
        // before the head so the head covers the neck, arms after the head so raised fists sit in
        // front, effects on top.
        void paint()
        {
            drawFlames();
            drawTail();
            drawEars();
            drawLegs();
            drawBody();
            drawHead();
            drawArms();
            drawEffects();
        }

    private:
        PixelCanvas& canvas;
        const Pose& pose;

        // The flush rises from the chin to the forehead, then spreads down the body; a short
        // dithered band softens its edge while the palette stays small.
        juce::Colour skin (int x, int y, float light, bool head) const
        {
            // Signed distance past the flush line. On the head, rows below faceFlush count as
            // positive; on the body, rows above bodyFlush do. Example: faceFlush 62 at row 65
            // gives depth 3.
            const auto depth = head ? (float) y - pose.faceFlush : pose.bodyFlush - (float) y;
            // Depth is mapped so the threshold is 0.5 exactly on the flush line, 1.0 three rows
            // into the flush and 0.0 three rows before it. The +1 and +2 shift the dither grid for
            // this test.
            const auto hot = ditherOn (x + 1, y + 2, depth / 6.0f + 0.5f);

            // A flushed face glows a little, so the red reads as heat rather than shadow.
            return hot ? pickBand (palette::hotSkin, light + (head ? 0.15f : 0.0f), x, y)
                       : pickBand (palette::calmSkin, light, x, y);
        }

        // Outlined, sphere-shaded skin ellipse. The outline ellipse is one art pixel larger on
        // each axis, so one ring of contour is left around the fill.
        void skinBlob (float cx, float cy, float rx, float ry, bool head = false)
        {
            canvas.fillEllipse (cx, cy, rx + 1.0f, ry + 1.0f, palette::outline);
            canvas.forEachInEllipse (cx, cy, rx, ry, [&] (int x, int y, float nx, float ny)
                                     { canvas.set (x, y, skin (x, y, sphereLight (nx, ny), head)); });
        }

        // Like skinBlob but from a fixed ramp. Callers pass outlined = false when a contour has
        // already been drawn around the spot, as the glowing eyes do.
        void rampBlob (float cx, float cy, float rx, float ry, const Ramp& r, bool outlined = true)
        {
            if (outlined)
                canvas.fillEllipse (cx, cy, rx + 1.0f, ry + 1.0f, palette::outline);
            canvas.forEachInEllipse (cx, cy, rx, ry, [&] (int x, int y, float nx, float ny)
                                     { canvas.set (x, y, pickBand (r, sphereLight (nx, ny), x, y)); });
        }

        // A chain of round-ended strokes shaded as one tube, thinning by `taper` per segment. All
        // outlines go down before any fill, so the joints stay seamless while the limb keeps a
        // dark contour over whatever lies beneath it.
        void limb (std::initializer_list<Point> points, float radius, float taper, bool head = false)
        {
            // Copied to a vector so segments can be indexed by position.
            const std::vector<Point> p (points);

            // Pass 0 lays every segment's contour (radius r + 1), pass 1 fills every segment
            // (radius r). With a single pass, a later segment's contour would cut across the fill
            // of the joint before it.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i + 1 < p.size(); ++i)
                {
                    const auto a = p[i], b = p[i + 1], ab = b - a;
                    // Segment i gets radius minus i * taper. For example, arms with radius 3 and
                    // taper 0.4 use 3.0 on the upper arm and 2.6 on the forearm.
                    const auto r = radius - taper * (float) i;
                    // Scan box: the segment's bounds grown by r + 2, which covers the r + 1
                    // contour with a pixel to spare.
                    const auto area = juce::Rectangle<float> (a, b).expanded (r + 2.0f).getSmallestIntegerContainer();

                    for (int y = area.getY(); y < area.getBottom(); ++y)
                        for (int x = area.getX(); x < area.getRight(); ++x)
                        {
                            const Point q ((float) x + 0.5f, (float) y + 0.5f);
                            // Projects the pixel centre onto the segment and clamps it to the
                            // ends, which gives the round caps. The 0.001 floor keeps a
                            // zero-length segment from dividing by zero.
                            const auto t = juce::jlimit (0.0f, 1.0f, (q - a).getDotProduct (ab) / juce::jmax (0.001f, ab.getDotProduct (ab)));
                            // Offset from the nearest point on the segment, in units of the
                            // radius. It doubles as the normal fed to sphereLight, so the limb
                            // shades like a tube.
                            const auto n = (q - (a + ab * t)) / r;
                            const auto d = n.getDistanceFromOrigin() * r;

                            if (pass == 0 && d <= r + 1.0f)
                                canvas.set (x, y, palette::outline);
                            else if (pass == 1 && d <= r)
                                canvas.set (x, y, skin (x, y, sphereLight (n.x, n.y), head));
                        }
                }
        }

        // Fills the triangle; with an outline its edges are drawn dark afterwards.
        template <typename ColourFn>
        void triangle (Point a, Point b, Point c, bool outlined, ColourFn&& colourAt)
        {
            // Integer bounding box of the three corners, grown by one pixel.
            const auto area = juce::Rectangle<float> (a, b).getUnion (juce::Rectangle<float> (c, c)).expanded (1.0f).getSmallestIntegerContainer();
            // Twice the signed area of p, q, r; its sign tells which side of p to q the point r
            // lies on.
            auto side = [] (Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const Point p ((float) x + 0.5f, (float) y + 0.5f);
                    const auto s1 = side (a, b, p), s2 = side (b, c, p), s3 = side (c, a, p);
                    // Inside when all three signs agree either way, so corners may be given in
                    // either winding order. Pixels are tested at their centres.
                    if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                        canvas.set (x, y, colourAt (x, y));
                }

            if (outlined)
            {
                line (a, b, palette::outline);
                line (b, c, palette::outline);
                line (c, a, palette::outline);
            }
        }

        // Corners are floored, not rounded, to canvas pixels.
        void line (Point a, Point b, juce::Colour c)
        {
            canvas.drawLine ((int) std::floor (a.x), (int) std::floor (a.y), (int) std::floor (b.x), (int) std::floor (b.y), c);
        }

        void thickLine (Point a, Point b, juce::Colour c)
        {
            line (a, b, c);
            // The same line again one row lower, for two-pixel-thick strokes.
            line (a + Point (0, 1), b + Point (0, 1), c);
        }

        //==============================================================================
        void drawTail()
        {
            // Fixed root behind the body; only the bend and tip come from the pose.
            const Point root { 58, 99 };
            const auto bend = pose.tail[0], tip = pose.tail[1];
            // Radius 2.5 on the first segment and 2.0 on the second.
            limb ({ root, bend, tip }, 2.5f, 0.5f);

            // Spade tip, pointing along the last segment.
            const auto dir = (tip - bend) / juce::jmax (0.001f, tip.getDistanceFrom (bend));
            const Point across { -dir.y, dir.x };
            // Spade point 6 ahead of the tip, with its barbs 4.5 to either side and pulled back by
            // 1.
            triangle (tip + dir * 6.0f, tip + across * 4.5f - dir * 1.0f, tip - across * 4.5f - dir * 1.0f, true,
                      [this] (int x, int y) { return skin (x, y, 0.45f, false); });
        }

        void drawEars()
        {
            // The head's jitter, so the ears move with the skull.
            const int j = pose.jitter;
            for (int side = 0; side < 2; ++side)
            {
                const auto m = side == 0 ? 1.0f : -1.0f;
                // Mirrors about x = 45 for the right ear and then adds the jitter. For example, x
                // 3 stays 3 on the left and becomes 87 on the right.
                auto at = [&] (float x, float y) { return Point (45.0f - m * (45.0f - x) + (float) j, y); };

                // The left ear uses light 0.65 and the right 0.4, so the figure reads as lit from
                // the left.
                triangle (at (27, 45), at (3, 36), at (28, 63), true,
                          [&] (int x, int y) { return skin (x, y, side == 0 ? 0.65f : 0.4f, true); });
                triangle (at (24, 49), at (9, 41), at (25, 58), false,
                          [&] (int x, int y) { return pickBand (palette::innerEar, side == 0 ? 0.6f : 0.3f, x, y); });
            }
        }

        void drawLegs()
        {
            // Legs and feet are the same in every frame, so each frame stands on the same feet.
            limb ({ { 37, 98 }, { 35, 106 } }, 4.0f, 0.0f);
            limb ({ { 53, 98 }, { 55, 106 } }, 4.0f, 0.0f);
            skinBlob (33, 108, 7.0f, 3.5f);
            skinBlob (57, 108, 7.0f, 3.5f);
        }

        void drawBody()
        {
            skinBlob (45, 88, 17.0f, 15.0f);

            // A paler belly.
            canvas.forEachInEllipse (45, 92, 10.0f, 9.0f, [&] (int x, int y, float nx, float ny)
                                     { canvas.set (x, y, skin (x, y, 0.35f + 0.55f * sphereLight (nx, ny), false)); });
        }

        void drawHead()
        {
            // The head and everything on it shift with jitter.
            const auto cx = 45.0f + (float) pose.jitter;

            // Horns behind the headphone band.
            for (int side = 0; side < 2; ++side)
            {
                const auto m = side == 0 ? -1.0f : 1.0f;
                // Horns drawn before the skull so its blob hides their bases. Light runs from 1 at
                // the tip row 28 down to about 0.07 at the base row 41.
                triangle ({ cx + m * 7.0f, 41 }, { cx + m * 14.0f, 28 }, { cx + m * 15.0f, 41 }, true,
                          [&] (int x, int y) { return pickBand (palette::horn, 1.0f - ((float) y - 28.0f) / 14.0f, x, y); });
            }

            skinBlob (cx, 56, 24.0f, 19.0f, true);

            drawHeadphones (cx);
            drawEyes (cx);
            drawBrows (cx);
            drawMouth (cx);

            // Nostrils.
            canvas.set ((int) cx - 2, 62, palette::outline);
            canvas.set ((int) cx + 1, 62, palette::outline);

            if (pose.blush > 0.0f)
                for (float bx : { cx - 15.0f, cx + 15.0f })
                    canvas.forEachInEllipse (bx, 64, 4.0f, 2.0f, [&] (int x, int y, float, float)
                                             { if (ditherOn (x, y, pose.blush * 0.75f)) canvas.set (x, y, palette::blush); });

            if (pose.vein)
                drawVein ((int) cx + 11, 41);
        }

        void drawHeadphones (float cx)
        {
            // The band follows the skull a little above it.
            for (int pass = 0; pass < 2; ++pass)
                for (float a = 0.12f; a <= juce::MathConstants<float>::pi - 0.12f; a += 0.01f)
                {
                    const auto x = cx - std::cos (a) * 26.0f, y = 57.0f - std::sin (a) * 23.0f;
                    if (pass == 0)
                        canvas.fillRect ((int) x - 1, (int) y - 1, 3, 4, palette::outline);
                    else
                        canvas.fillRect ((int) x, (int) y, 1, 2, y < 38.0f ? palette::gear[3] : palette::gear[2]);
                }

            for (int side = 0; side < 2; ++side)
            {
                // Cups sit at cx ± 26, where the band's arc ends (near row 54 at angle 0.12).
                const auto x = side == 0 ? cx - 26.0f : cx + 26.0f;
                rampBlob (x, 56, 5.0f, 8.0f, palette::gear);
                canvas.forEachInEllipse (x, 56, 2.5f, 5.0f, [&] (int px, int py, float, float)
                                         { canvas.set (px, py, col::curve); });
                canvas.forEachInEllipse (x, 56, 1.2f, 3.5f, [&] (int px, int py, float, float)
                                         { canvas.set (px, py, palette::gear[1]); });
            }
        }

        void drawEyes (float cx)
        {
            for (int side = 0; side < 2; ++side)
            {
                const auto m = side == 0 ? -1.0f : 1.0f;
                const auto ex = cx + m * 9.0f, ey = 55.0f;
                const auto tall = pose.eyes == Eyes::wide ? 8.0f : 7.0f;

                if (pose.eyes == Eyes::closed)
                {
                    // A contented downward curve with a lash at its outer end.
                    for (int dx = -5; dx <= 5; ++dx)
                    {
                        // Row falls off with dx squared: ey + 2 = 57 at the centre and
                        // round(54.75) = 55 at dx ±5, so the ends sit two rows above the middle.
                        const auto y = (int) std::round (ey + 2.0f - 0.09f * (float) (dx * dx));
                        canvas.fillRect ((int) ex + dx, y, 1, 2, palette::outline);
                    }
                    // m is -1 on the left and +1 on the right, so the lash lands at ex - 6 or ex +
                    // 6, beyond the curve's outer end.
                    canvas.set ((int) ex + (int) m * 6, (int) ey - 1, palette::outline);
                    // Closed eyes have no ball, lids or hot glow to draw.
                    continue;
                }

                // Contour one pixel larger than the eyeball. Later steps fill inside it.
                canvas.fillEllipse (ex, ey, 7.0f, tall + 1.0f, palette::outline);

                switch (pose.eyes)
                {
                    case Eyes::glowing:
                        rampBlob (ex, ey, 6.0f, tall, palette::glow, false);
                        canvas.fillRect ((int) ex - 1, (int) ey - 3, 2, 6, col::curve);
                        break;

                    case Eyes::blazing:
                        canvas.forEachInEllipse (ex, ey, 6.0f, tall, [&] (int x, int y, float nx, float ny)
                                                 { canvas.set (x, y, pickBand (palette::glow, 1.2f - 0.9f * std::sqrt (nx * nx + ny * ny), x, y)); });
                        break;

                    case Eyes::closed:
                    case Eyes::open:
                    case Eyes::wide:
                    case Eyes::narrowed:
                        canvas.fillEllipse (ex, ey, 6.0f, tall, col::white);
                        // Pupil sits one row below the eye centre and moves with look; the 1 x 1
                        // white highlight tracks look.x only.
                        canvas.fillEllipse (ex + pose.look.x, ey + 1.0f + pose.look.y, 2.6f, 3.6f, palette::outline);
                        canvas.fillRect ((int) (ex + pose.look.x) - 1, (int) ey - 1, 1, 1, col::white);
                        break;
                }

                // Slanted lids for the angry looks.
                const auto lidTop = ey - tall - 1.0f;
                for (int x = (int) (ex - 7.0f); x <= (int) (ex + 7.0f); ++x)
                {
                    // Fraction along the eye from its outer edge (0) to its nose edge (1). Left
                    // and right eyes measure from opposite ends.
                    const auto towardsNose = m < 0 ? ((float) x - (ex - 7.0f)) / 14.0f : ((ex + 7.0f) - (float) x) / 14.0f;
                    float lidBottom = lidTop;

                    if (pose.eyes == Eyes::narrowed || pose.eyes == Eyes::glowing)
                        lidBottom = lidTop + 3.0f + 5.0f * towardsNose;

                    for (int y = (int) lidTop; y < (int) lidBottom; ++y)
                        if (canvas.get (x, y) != palette::outline || y < (int) lidBottom - 1)
                            if (std::hypot (((float) x + 0.5f - ex) / 7.0f, ((float) y + 0.5f - ey) / (tall + 1.0f)) <= 1.0f)
                                canvas.set (x, y, skin (x, y, 0.55f, true));

                    // Then one contour pixel marks the lid's lower edge on row lidBottom, if that
                    // spot is still inside the ellipse.
                    if (lidBottom > lidTop)
                        if (std::hypot (((float) x + 0.5f - ex) / 7.0f, (lidBottom - 0.5f - ey) / (tall + 1.0f)) <= 1.0f)
                            canvas.set (x, (int) lidBottom, palette::outline);
                }
            }

            // Hot eyes light up the face around them.
            if (pose.eyes == Eyes::blazing || pose.eyes == Eyes::glowing)
                for (int side = 0; side < 2; ++side)
                {
                    const auto ex = cx + (side == 0 ? -9.0f : 9.0f);
                    const auto reach = pose.eyes == Eyes::blazing ? 11.0f : 9.0f;
                    canvas.forEachInEllipse (ex, 55, reach, reach, [&] (int x, int y, float nx, float ny)
                                             {
                                                 const auto r = std::sqrt (nx * nx + ny * ny);
                                                 // Only the outer ring past 0.66 of the reach is lit,
                                                 // never over contour pixels. The dither threshold
                                                 // falls from 0.54 at r = 0.66 to 0.2 at the rim.
                                                 if (r > 0.66f && canvas.get (x, y) != palette::outline && ditherOn (x, y, 1.2f - r))
                                                     canvas.set (x, y, palette::glow[1]);
                                             });
                }
        }

        void drawBrows (float cx)
        {
            for (int side = 0; side < 2; ++side)
            {
                const auto m = side == 0 ? -1.0f : 1.0f;
                // Inner ends at cx ± 3, outer ends at cx ± 14. A browInner larger than browOuter
                // puts the nose end lower, the frown of the later frames; calm has 46 against 48.
                const Point inner (cx + m * 3.0f, pose.browInner), outer (cx + m * 14.0f, pose.browOuter);
                // Both sides pass their left endpoint first.
                thickLine (side == 0 ? outer : inner, side == 0 ? inner : outer, palette::outline);
            }
        }

        void drawMouth (float cxf)
        {
            const int cx = (int) cxf;
            // Fills columns cx + x0 through cx + x1, both inclusive, on one row.
            auto row = [&] (int x0, int x1, int y, juce::Colour c) { canvas.fillRect (cx + x0, y, x1 - x0 + 1, 1, c); };

            switch (pose.mouth)
            {
                case Mouth::smile:
                    row (-4, 3, 69, palette::outline);
                    canvas.set (cx - 5, 68, palette::outline);
                    canvas.set (cx + 4, 68, palette::outline);
                    break;

                case Mouth::grin:
                    row (-6, 5, 67, palette::outline);
                    row (-5, 4, 68, palette::mouth);
                    row (-4, 3, 69, palette::outline);
                    canvas.set (cx - 7, 66, palette::outline);
                    canvas.set (cx + 6, 66, palette::outline);
                    row (-2, 1, 68, palette::tongue);
                    break;

                case Mouth::bigGrin:
                    canvas.fillRect (cx - 9, 65, 18, 1, palette::outline);
                    for (int y = 66; y <= 72; ++y)
                    {
                        // Half-width shrinks with the squared row offset using integer division: 8
                        // on rows 66 to 68, 7 on row 69, then 6, 4 and 2.
                        const int half = 8 - (y - 66) * (y - 66) / 6;
                        // Contour row reaches one pixel further on each side than the fill below
                        // it, leaving a one-pixel rim.
                        row (-half - 1, half, y, palette::outline);
                        // Rows 66 and 67 are teeth, 68 and 69 dark mouth, 70 to 72 tongue.
                        row (-half, half - 1, y, y <= 67 ? col::white : (y >= 70 ? palette::tongue : palette::mouth));
                    }
                    break;

                case Mouth::gritted:
                    canvas.fillRect (cx - 10, 65, 20, 7, palette::outline);
                    canvas.fillRect (cx - 9, 66, 18, 5, col::white);
                    row (-9, 8, 68, palette::outline);
                    // Dark gaps at cx - 7, -4, -1, 2 and 5 split the white into teeth; the row 68
                    // line above splits upper from lower.
                    for (int x = -7; x <= 7; x += 3)
                        canvas.fillRect (cx + x, 66, 1, 5, palette::outline);
                    break;

                case Mouth::snarl:
                    canvas.fillRect (cx - 10, 64, 20, 9, palette::outline);
                    canvas.fillRect (cx - 9, 65, 18, 7, palette::mouth);
                    canvas.fillRect (cx - 6, 70, 12, 2, palette::tongue);
                    for (int fang : { -8, 6 })
                    {
                        canvas.fillRect (cx + fang, 65, 2, 3, col::white);
                        // A tip pixel under each fang's outer column: cx - 8 on the left, cx + 7
                        // on the right.
                        canvas.set (cx + fang + (fang < 0 ? 0 : 1), 68, col::white);
                    }
                    break;

                case Mouth::roar:
                    canvas.fillEllipse (cxf, 70, 10.0f, 7.0f, palette::outline);
                    canvas.fillEllipse (cxf, 70, 9.0f, 6.0f, palette::mouth);
                    canvas.fillEllipse (cxf, 74, 5.0f, 2.5f, palette::tongue);
                    for (int fang : { -7, 5 })
                    {
                        canvas.fillRect (cx + fang, 64, 2, 3, col::white);
                        // Upper fang tips sit under the inner columns here, cx - 6 and cx + 5. The
                        // 2 x 2 blocks on row 74 are lower teeth.
                        canvas.set (cx + fang + (fang < 0 ? 1 : 0), 67, col::white);
                        canvas.fillRect (cx + fang, 74, 2, 2, col::white);
                    }
                    break;
            }
        }

        void drawVein (int x, int y)
        {
            // The comic "popping vein": four bent strokes around an empty centre.
            static constexpr Mark vein { ".X...X.", "XX...XX", ".......", ".......", ".......", "XX...XX", ".X...X." };
            // Marks are drawn one canvas pixel per dot, with no contour.
            forEachDot (vein, [&] (int col, int row) { canvas.set (x + col, y + row, col::curve); });
        }

        void drawArms()
        {
            for (size_t side = 0; side < 2; ++side)
            {
                // Shoulders follow the upper body's jitter, elbows and hands do not.
                const auto shoulder = shoulders[side] + Point ((float) pose.jitter, 0.0f);
                limb ({ shoulder, pose.elbows[side], pose.hands[side] }, 3.0f, 0.4f);
                // Fist blob after the arm so it caps the forearm's round end.
                skinBlob (pose.hands[side].x, pose.hands[side].y, 3.6f, 3.4f);
            }

            if (pose.thumbUp)
                limb ({ pose.hands[1] + Point (-1.0f, -2.0f), pose.hands[1] + Point (-1.0f, -6.0f) }, 1.5f, 0.0f);
        }

        //==============================================================================
        // Small hand-drawn marks, 7 x 7, 'X' for a lit dot.
        using Mark = std::array<const char*, 7>;

        template <typename Fn>
        static void forEachDot (const Mark& mark, Fn&& fn)
        {
            // Row-major scan; each of the seven strings must hold at least seven characters.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 7; ++col)
                    if (mark[(size_t) row][col] == 'X')
                        fn (col, row);
        }

        void drawNote (int x, int y)
        {
            static constexpr Mark note { "...XXXX", "...X..X", "...X..X", "...X..X", ".XXX.XX", "XXXX.XX", ".XX...." };
            // Pass 1 puts a 3 x 3 dark block under every dot, pass 2 lights the dots, so the note
            // gets a one-pixel contour.
            forEachDot (note, [&] (int col, int row) { canvas.fillRect (x + col - 1, y + row - 1, 3, 3, palette::outline); });
            forEachDot (note, [&] (int col, int row) { canvas.set (x + col, y + row, col::white); });
        }

        void drawDrop (float x, float y)
        {
            // Dark point rising 4 above the centre. The round bulb below it is drawn over the
            // point's base.
            triangle ({ x, y - 4.0f }, { x - 2.5f, y + 0.5f }, { x + 2.5f, y + 0.5f }, false,
                      [] (int, int) { return palette::outline; });
            canvas.fillEllipse (x, y + 1.0f, 3.0f, 3.0f, palette::outline);
            canvas.forEachInEllipse (x, y + 1.0f, 2.0f, 2.0f, [&] (int px, int py, float nx, float ny)
                                     { canvas.set (px, py, pickBand (palette::sweat, sphereLight (nx, ny), px, py)); });
            // Two light pixels run up the point.
            canvas.set ((int) x, (int) y - 2, palette::sweat[1]);
            canvas.set ((int) x, (int) y - 1, palette::sweat[1]);
        }

        void drawPuff (float x, float y, float r)
        {
            // Translucent greys: a rim one pixel wider, then the lit half of the puff (light above
            // 0.5) in the paler steam colour.
            const juce::Colour rim { 0x90463c34 }, shade { 0xd0a89c90 }, steam { 0xe0ece6dc };
            canvas.fillEllipse (x, y, r + 1.0f, r + 1.0f, rim);
            canvas.forEachInEllipse (x, y, r, r, [&] (int px, int py, float nx, float ny)
                                     { canvas.set (px, py, sphereLight (nx, ny) > 0.5f ? steam : shade); });
        }

        void drawEffects()
        {
            // A second note appears only with notes = 2.
            if (pose.notes >= 1) drawNote (74, 22);
            if (pose.notes >= 2) drawNote (80, 8);

            const Point drops[] = { { 68, 40 }, { 20, 44 } };
            // Indexes a two-entry array, so sweatDrops must stay at 2 or below.
            for (int i = 0; i < pose.sweatDrops; ++i)
                drawDrop (drops[i].x, drops[i].y);

            // Steam from the ear tips, more of it the hotter he runs.
            const juce::Point<float> puffs[] = { { 7, 31 }, { 11, 25 }, { 7, 18 }, { 12, 10 } };
            const float radii[] = { 2.0f, 3.0f, 3.5f, 4.0f };
            // Two puffs per steam level on each side, so steam 2 uses all four entries. The
            // right-side copy mirrors x to 89 - x across the 90-wide canvas, and every radius
            // grows by 0.5 per level above 1.
            for (int i = 0; i < pose.steam * 2; ++i)
                for (int side = 0; side < 2; ++side)
                    drawPuff (side == 0 ? puffs[i].x : 89.0f - puffs[i].x, puffs[i].y, radii[i] + 0.5f * (float) (pose.steam - 1));

            // Shiver marks beside the head.
            if (pose.shakes)
                for (int side = 0; side < 2; ++side)
                    for (int k = 0; k < 2; ++k)
                    {
                        const int m = side == 0 ? 1 : -1;
                        // Inner marks at x 14 and 75, outer ones 4 further out and 2 rows lower.
                        // Each mark is a dot, a five-row bar one column outward, and a dot under
                        // it.
                        const int x = side == 0 ? 14 - 4 * k : 75 + 4 * k, y = 72 + 2 * k;
                        const auto mark = col::white.withAlpha (k == 0 ? 0.9f : 0.55f);
                        canvas.set (x, y, mark);
                        canvas.fillRect (x - m, y + 1, 1, 5, mark);
                        canvas.set (x, y + 6, mark);
                    }

            if (pose.sparks)
            {
                const Point sparks[] = { { 8, 74 }, { 83, 70 }, { 14, 96 }, { 80, 100 }, { 4, 58 }, { 86, 52 } };
                // Three sparks while overheating, all six once the head is on fire.
                const int count = pose.flames ? 6 : 3;
                for (int i = 0; i < count; ++i)
                {
                    const int x = (int) sparks[i].x, y = (int) sparks[i].y;
                    // A plus shape: bright centre, darker arms.
                    canvas.set (x, y, palette::glow[3]);
                    canvas.set (x - 1, y, palette::glow[1]);
                    canvas.set (x + 1, y, palette::glow[1]);
                    canvas.set (x, y - 1, palette::glow[1]);
                    canvas.set (x, y + 1, palette::glow[1]);
                }
            }
        }

        // A crown of flame tongues rising from the skull.
        void drawFlames()
        {
            if (! pose.flames)
                return;

            struct Tongue { float x, base, height, width, sway; };
            // x, base row, height, half-width at the base, and how far the tip sways sideways.
            const Tongue tongues[] = {
                { 24, 47, 16, 4.5f, -5.0f }, { 31, 43, 28, 6.0f, -6.0f }, { 39, 40, 36, 7.0f, -3.0f },
                { 47, 39, 34, 7.5f, 2.0f },  { 55, 40, 30, 7.0f, 5.0f },  { 62, 43, 22, 5.5f, 6.0f },
                { 67, 47, 13, 4.0f, 4.0f },
                // Loose flickers above the crown.
                { 35, 10, 6, 2.2f, -1.0f },  { 58, 15, 6, 2.0f, 1.0f },  { 48, 8, 4, 1.6f, 0.0f },
            };

            // Fire goes onto its own canvas so it can get a single contour around the merged
            // tongues before being stamped.
            PixelCanvas fire (canvas.getWidth(), canvas.getHeight());
            // Only rows above 50 are scanned; every tongue's base sits at row 47 or higher up.
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < canvas.getWidth(); ++x)
                {
                    float heat = 0.0f;
                    for (const auto& t : tongues)
                    {
                        // Values down to -0.25 are allowed below the base to round off its bottom.
                        const auto up = (t.base - ((float) y + 0.5f)) / t.height; // 0 at the base, 1 at the tip
                        if (up < -0.25f || up > 1.0f)
                            continue;

                        // Sway grows with up squared, so the base stays put and the tip shifts by
                        // the full sway.
                        const auto centre = t.x + t.sway * up * up;
                        // Below the base the width closes as sqrt(1 - 16 up²), which reaches 0 at
                        // up = -0.25. Above it, the width tapers as (1 - up)^0.7 to nothing at the
                        // tip.
                        const auto halfWidth = t.width * (up < 0.0f ? std::sqrt (1.0f - 16.0f * up * up) : std::pow (1.0f - up, 0.7f));
                        const auto across = std::abs ((float) x + 0.5f - centre) / juce::jmax (0.01f, halfWidth);
                        if (across < 1.0f)
                            heat = juce::jmax (heat, (1.0f - across) * (1.0f - 0.5f * juce::jmax (0.0f, up)) + 0.3f);
                    }

                    // Noise is sampled per pair of rows (y / 2), so the flicker reads as short
                    // vertical streaks.
                    heat *= 0.88f + 0.24f * hashNoise (x, y / 2, 11);
                    // A pixel is kept only above 0.3, and the ramp position (heat - 0.3) * 1.6
                    // starts at 0 at that threshold. The centre example above gives 1.6 before
                    // noise.
                    if (heat > 0.3f)
                        fire.set (x, y, pickBand (palette::flame, (heat - 0.3f) * 1.6f, x, y));
                }

            fire.outline (juce::Colour (0xff4a0c06));
            // Stamped at the origin because the fire canvas matches the main canvas in size.
            canvas.stamp (fire, 0, 0);
        }
    };
} // namespace

juce::Image drawSpriteSheet()
{
    // Transparent ARGB sheet; only the cells' canvas areas are drawn into.
    juce::Image sheet (juce::Image::ARGB, artLayout::sheetWidth, artLayout::sheetHeight, true);

    for (int frame = 0; frame < artLayout::frameCount; ++frame)
    {
        // A fresh canvas per frame, so nothing from one pose leaks into the next.
        PixelCanvas canvas (canvasWidth, canvasHeight);
        Painter (canvas, poses[frame]).paint();

        // Frames fill the grid row by row. With three columns, frame 4 lands in column 1, row 1.
        const int cellX = (frame % artLayout::sheetColumns) * artLayout::cellSize;
        const int cellY = (frame / artLayout::sheetColumns) * artLayout::cellSize;
        canvas.renderInto (sheet, cellX + canvasX, cellY + canvasY, artPixel);
    }

    return sheet;
}
} // namespace art
