/*
 * Tests the embedded resource table and the two PNGs in it. Lookups by resource name must return
 * the right pointer and size, and unknown names must return null with size 0. A name whose
 * signed-byte hash equals a resource's must find that resource, while the original-filename lookup
 * needs the exact name. The second group reads each PNG's IHDR fields straight from the bytes,
 * decodes both images with the framework, and samples the shell's alpha at editor coordinates to
 * check which areas are see-through. Each test stands alone, using the helpers in the anonymous
 * namespace above it.
 */
#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Resource names as the table lists them, next to the file names they were made from; the file
// names must not work as lookup keys.
const std::string shellName = "Brasko_clip_UI_shell_v2_png";
const std::string sheetName = "PlemoraBraskoClipcharactersprites3x2_3_png";
const std::string shellFile = "Brasko clip UI shell v2.png";
const std::string sheetFile = "Plemora-Brasko-Clip-character-sprites-3x2 (3).png";

const char* lookUp (const char* name, int& size)
{
    // The -1 sentinel fails both kinds of check if a lookup never writes size: found names expect
    // the exact size and unknown names expect 0.
    size = -1;
    return BinaryData::getNamedResource (name, size);
}

// Changes the last two bytes of a name so that h = 31 * h + c, with each byte sign-extended,
// stays the same: another spelling of the same resource hash.
std::string hashTwin (std::string name, int raiseSecondLast)
{
    // References into the copied string, so both edits change the returned name in place; the name
    // needs at least two characters.
    auto& a = name[name.size() - 2];
    auto& b = name[name.size() - 1];
    a = static_cast<char> (a + raiseSecondLast);
    // The last byte is lowered through its signed value, to match the sign-extended hash. For
    // raise 1 on shellName, 'n' becomes 'o' (+31 to the hash) and 'g' (103) becomes 72 (-31), so
    // the sum is unchanged.
    b = static_cast<char> (static_cast<signed char> (b) - 31 * raiseSecondLast);
    return name;
}
} // namespace

TEST (BinaryData, NamesLookUpTheirImagesAndSizes)
{
    int size = -1;
    EXPECT_EQ (lookUp (shellName.c_str(), size), BinaryData::Brasko_clip_UI_shell_v2_png);
    EXPECT_EQ (size, BinaryData::Brasko_clip_UI_shell_v2_pngSize);

    EXPECT_EQ (lookUp (sheetName.c_str(), size), BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png);
    EXPECT_EQ (size, BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize);

    // ASSERT rather than EXPECT, so a table of another size stops the test before the two lists
    // are indexed.
    ASSERT_EQ (BinaryData::namedResourceListSize, 2);
    EXPECT_EQ (BinaryData::namedResourceList[0], shellName);
    EXPECT_EQ (BinaryData::namedResourceList[1], sheetName);
    EXPECT_EQ (BinaryData::originalFilenames[0], shellFile);
    EXPECT_EQ (BinaryData::originalFilenames[1], sheetFile);
}

TEST (BinaryData, UnknownNamesGiveNullAndSizeZero)
{
    // Null, empty, file names used as keys, a case change and a truncated name: none equals a
    // resource name, and each expects null with size 0.
    for (const char* name : { static_cast<const char*> (nullptr), "", "abc", shellFile.c_str(), sheetFile.c_str(),
                              "brasko_clip_ui_shell_v2_png", "Brasko_clip_UI_shell_v2_pn" })
    {
        int size = -1;
        EXPECT_EQ (lookUp (name, size), nullptr) << (name == nullptr ? "(null)" : name);
        EXPECT_EQ (size, 0);
    }
}

// The lookup compares hashes only, with bytes sign-extended: a twin of a name with the same hash
// finds the same resource, also when one of its bytes lies above 0x7f.
TEST (BinaryData, LookupMatchesByTheSignedByteHash)
{
    int size = -1;
    const auto asciiTwin = hashTwin (shellName, 1);      // "...poH"
    const auto highByteTwin = hashTwin (sheetName, 5);   // last byte 'g' - 155 = 0xcc
    ASSERT_EQ (static_cast<unsigned char> (highByteTwin.back()), 0xccu);

    EXPECT_EQ (lookUp (asciiTwin.c_str(), size), BinaryData::Brasko_clip_UI_shell_v2_png);
    EXPECT_EQ (size, BinaryData::Brasko_clip_UI_shell_v2_pngSize);
    EXPECT_EQ (lookUp (highByteTwin.c_str(), size), BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png);
    EXPECT_EQ (size, BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize);

    // Read unsigned, 'g' + 31 = 0x86 would balance a lowered second-last byte; sign-extended it does not.
    EXPECT_EQ (lookUp (hashTwin (sheetName, -1).c_str(), size), nullptr);
    // The lookup above fails because raising by -1 changes the signed hash by -31 at the
    // second-last byte and by -225 at the last (103 + 31 = 134 is stored as -122), a net -256.
    EXPECT_EQ (size, 0);
}

TEST (BinaryData, OriginalFileNamesNeedTheExactResourceName)
{
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (shellName.c_str()), shellFile);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (sheetName.c_str()), sheetFile);

    // File names, an upper-cased name and a hash twin of shellName all return null, so this lookup
    // must compare the whole text, not just a matching hash.
    for (const auto& name : { shellFile, sheetFile, std::string ("BRASKO_CLIP_UI_SHELL_V2_PNG"), hashTwin (shellName, 1) })
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name.c_str()), nullptr) << name;
}

//==============================================================================
namespace
{
// The IHDR fields this test checks; PNG stores width and height as big-endian 32-bit numbers.
struct PngHeader
{
    std::uint32_t width, height;
    int bitDepth, colourType, interlace;
};

std::uint32_t bigEndian32 (const unsigned char* p)
{
    // Most significant byte first: bytes 00 00 05 34 give 0x534 = 1332.
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
}

PngHeader readPngHeader (const char* data, int size)
{
    // 33 bytes reach the end of the IHDR chunk: 8 signature bytes, then 4 for the length, 4 for
    // the type, 13 of data and 4 of CRC.
    EXPECT_GT (size, 33);
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const unsigned char signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    EXPECT_EQ (std::memcmp (bytes, signature, sizeof signature), 0);
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    // IHDR data starts at offset 16: width, then height at 20, bit depth at 24, colour type at 25,
    // compression and filter at 26 and 27, interlace at 28.
    return { bigEndian32 (bytes + 16), bigEndian32 (bytes + 20), bytes[24], bytes[25], bytes[28] };
}

juce::Image decodeShell()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::Brasko_clip_UI_shell_v2_png,
                                            static_cast<size_t> (BinaryData::Brasko_clip_UI_shell_v2_pngSize));
}

juce::Image decodeSheet()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png,
                                            static_cast<size_t> (BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize));
}
} // namespace

TEST (BinaryData, ImagesArePlainRgbaPngsOfTheirSizes)
{
    const auto shell = readPngHeader (BinaryData::Brasko_clip_UI_shell_v2_png, BinaryData::Brasko_clip_UI_shell_v2_pngSize);
    const auto sheet = readPngHeader (BinaryData::PlemoraBraskoClipcharactersprites3x2_3_png,
                                      BinaryData::PlemoraBraskoClipcharactersprites3x2_3_pngSize);

    for (const auto& header : { shell, sheet })
    {
        EXPECT_EQ (header.bitDepth, 8);
        // Colour type 6 is RGBA with 8 bits per channel; interlace 0 means the image is not
        // interlaced.
        EXPECT_EQ (header.colourType, 6);
        EXPECT_EQ (header.interlace, 0);
    }

    EXPECT_EQ (shell.width, 1332u);
    EXPECT_EQ (shell.height, 934u);
    EXPECT_EQ (sheet.width, 1536u);
    EXPECT_EQ (sheet.height, 1024u);

    const auto shellImage = decodeShell();
    const auto sheetImage = decodeSheet();
    EXPECT_EQ (shellImage.getBounds(), juce::Rectangle<int> (0, 0, 1332, 934));
    EXPECT_EQ (sheetImage.getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    // The sheet's three columns are 512 pixels wide each, the cell size the editor tests cut
    // sprite frames with.
    EXPECT_EQ (sheetImage.getWidth() / 3, 512);
}

// The shell shows what lies beneath only through its windows (editor coordinates, doubled in the image).
TEST (BinaryData, ShellIsClearInsideItsWindowsAndOpaqueOutside)
{
    const auto shell = decodeShell();
    ASSERT_TRUE (shell.isValid());

    // Doubles and floors an editor point to reach an image pixel, so (665.5, 466.5) lands on the
    // last pixel, (1331, 933).
    const auto alphaAtEditorPoint = [&] (float x, float y)
    { return shell.getPixelAt (static_cast<int> (std::floor (2.0f * x)), static_cast<int> (std::floor (2.0f * y))).getAlpha(); };

    // The screen window, a few pixels in from its soft rim.
    for (float x = 282.0f; x <= 574.0f; x += 4.0f)
        for (float y = 133.0f; y <= 264.0f; y += 4.0f)
            ASSERT_LE (alphaAtEditorPoint (x, y), 2) << x << ", " << y;

    // Each window is sampled at its centre, at half its radius and on its rim, along 32
    // directions; angle 0 points straight down, since y grows downward.
    struct Disc { float cx, cy, radius; };
    const Disc knobAndHoleWindows[] {
        { 135.0f, 337.0f, 28.0f }, { 322.0f, 337.0f, 28.0f }, { 507.0f, 338.0f, 28.0f },
        { 601.0f, 192.5f, 4.5f }, { 253.5f, 191.75f, 3.0f },
    };

    for (const auto& disc : knobAndHoleWindows)
        for (int step = 0; step < 32; ++step)
            for (const float fraction : { 0.0f, 0.5f, 1.0f })
            {
                const float angle = juce::MathConstants<float>::twoPi * static_cast<float> (step) / 32.0f;
                const float x = disc.cx + fraction * disc.radius * std::sin (angle);
                const float y = disc.cy + fraction * disc.radius * std::cos (angle);
                ASSERT_LE (alphaAtEditorPoint (x, y), 2) << disc.cx << ", " << disc.cy << " at " << x << ", " << y;
            }

    // The body: corners, between the knobs, above and beside the screen, and just outside each window.
    const juce::Point<float> bodyPoints[] {
        { 0.0f, 0.0f }, { 665.5f, 466.5f }, { 0.0f, 466.5f }, { 665.5f, 0.0f },
        { 228.0f, 337.0f }, { 415.0f, 337.0f }, { 428.0f, 100.0f }, { 620.0f, 300.0f },
        { 270.0f, 200.0f }, { 590.0f, 240.0f }, { 428.0f, 275.0f },
        { 135.0f, 377.0f }, { 322.0f, 297.0f }, { 507.0f, 379.0f }, { 601.0f, 210.0f }, { 253.5f, 200.0f },
    };

    // Every body point must be fully opaque. The last five lie just beyond a window's rim: (135,
    // 377) is 40 below a knob centre, 12 beyond its radius of 28.
    for (const auto& point : bodyPoints)
        EXPECT_EQ (alphaAtEditorPoint (point.x, point.y), 255) << point.x << ", " << point.y;
}
