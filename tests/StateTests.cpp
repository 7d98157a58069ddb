/*
 * Checks the processor's state format byte for byte. It covers the blob a new processor saves, how
 * saving fills the destination and the number text it writes. It also covers how restoring treats
 * damaged blobs, odd lengths, missing, duplicate or unknown children, and out-of-range texts. The
 * fixture saves through savedBlob and restores from raw vectors, and savedXml strips the header
 * and the closing zero so tests can compare the XML text alone. Tests that restore check both the
 * parameters' values and what the next save writes, since saved text can differ from the values.
 */
#include "ProcessorTestHelpers.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Prefixes the declaration the writer emits, trailing space included, so expected XML matches the
// saved bytes exactly.
std::string withDeclaration (const std::string& element) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + element; }

struct State : ::testing::Test
{
    SoftClipAudioProcessor processor;

    std::vector<unsigned char> save() { return savedBlob (processor); }

    std::string savedXml()
    {
        const auto blob = save();
        // Skips the four marker bytes and the four length bytes and drops the closing zero; the
        // default 201-byte blob leaves 192 characters.
        return { blob.begin() + 8, blob.end() - 1 };
    }

    void restore (const std::vector<unsigned char>& blob) { processor.setStateInformation (blob.data(), (int) blob.size()); }

    // Takes a plain value in the parameter's own units, looked up by its id.
    void set (const char* id, float plainValue) { setPlain (*processor.parameters.getParameter (id), plainValue); }

    void expectParameters (float inputGain, int threshold, int post, bool trim)
    {
        EXPECT_EQ (processor.inputGainParam->get(), inputGain);
        EXPECT_EQ (processor.thresholdParam->get(), threshold);
        EXPECT_EQ (processor.postParam->get(), post);
        EXPECT_EQ (processor.flTrimParam->get(), trim);
    }
};
} // namespace

TEST_F (State, NewProcessorSavesTheDocumentedBlob)
{
    const auto expected = blobFor (defaultXml);
    // 4 marker bytes, 4 length bytes, 192 characters of XML and the closing zero.
    ASSERT_EQ (expected.size(), 201u);
    EXPECT_EQ (save(), expected);
}

TEST_F (State, SaveOverwritesAndTrimsTheDestination)
{
    // A larger block filled with a non-zero pattern shows that saving replaces the contents and
    // shrinks the block to 201 bytes ending in the zero, instead of appending or leaving old bytes
    // behind.
    juce::MemoryBlock block (4096, true);
    block.fillWith (0xab);
    processor.getStateInformation (block);
    EXPECT_EQ (block.getSize(), 201u);
    EXPECT_EQ (static_cast<const char*> (block.getData())[200], 0);
}

TEST_F (State, ChangedValuesKeepChildOrderAndSingleDigits)
{
    // The values are set in a different order from the one saved, yet the children keep the
    // default blob's order. Whole numbers are written with one decimal, while 0.1 on the gain's
    // 0.1 dB grid from -24 comes out as the float 0.1000003814697266.
    set ("inputGain", 0.1f);
    set ("threshold", 64.0f);
    set ("post", 0.0f);
    set ("flTrim", 1.0f);
    EXPECT_EQ (savedXml(), withDeclaration ("<PARAMS><PARAM id=\"flTrim\" value=\"1.0\"/>"
                                            "<PARAM id=\"inputGain\" value=\"0.1000003814697266\"/>"
                                            "<PARAM id=\"post\" value=\"0.0\"/>"
                                            "<PARAM id=\"threshold\" value=\"64.0\"/></PARAMS>"));
}

TEST_F (State, RoundTripRestoresAndSavesTheSameBytes)
{
    set ("inputGain", -23.9f);
    set ("threshold", 17.0f);
    set ("post", 150.0f);
    set ("flTrim", 1.0f);
    const auto blob = save();

    SoftClipAudioProcessor other;
    other.setStateInformation (blob.data(), (int) blob.size());
    // The gain is compared with the source's value, since -23.9 snaps to a float that need not
    // equal the literal.
    EXPECT_EQ (other.inputGainParam->get(), processor.inputGainParam->get());
    EXPECT_EQ (other.thresholdParam->get(), 17);
    EXPECT_EQ (other.postParam->get(), 150);
    EXPECT_TRUE (other.flTrimParam->get());

    juce::MemoryBlock again;
    other.getStateInformation (again);
    // The second instance must write back exactly the bytes it was given.
    EXPECT_EQ (std::vector<unsigned char> ((const unsigned char*) again.getData(), (const unsigned char*) again.getData() + again.getSize()), blob);
}

TEST_F (State, DamagedBlobsChangeNothing)
{
    // Threshold is moved off its default so that a blob that reset parameters would show.
    set ("threshold", 42.0f);
    const auto before = save();
    const auto good = blobFor (withDeclaration ("<PARAMS><PARAM id=\"threshold\" value=\"7.0\"/></PARAMS>"));

    auto wrongMagic = good;
    // The two swaps reverse the four marker bytes.
    std::swap (wrongMagic[0], wrongMagic[3]);
    std::swap (wrongMagic[1], wrongMagic[2]);

    // In order: no data, a header with no text, the reversed marker, a declared length of zero,
    // two lengths with the top bit set, one declared byte that is only the zero, a length of 60
    // that ends after "th" in the threshold id (39 characters of declaration plus 21), a different
    // root, and text that is not XML.
    const std::vector<std::vector<unsigned char>> damaged {
        {},
        std::vector<unsigned char> (good.begin(), good.begin() + 8),
        wrongMagic,
        blobFor (withDeclaration ("<PARAMS/>"), 0),
        blobFor (withDeclaration ("<PARAMS/>"), 0x80000000u),
        blobFor (withDeclaration ("<PARAMS/>"), 0xffffffffu),
        { 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0, 0 },
        blobFor (withDeclaration ("<PARAMS><PARAM id=\"threshold\" value=\"7.0\"/></PARAMS>"), 60), // cut inside
        blobFor (withDeclaration ("<OTHER><PARAM id=\"threshold\" value=\"7.0\"/></OTHER>")),
        blobFor ("not xml at all"),
    };

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        restore (damaged[i]);
        EXPECT_EQ (save(), before) << "case " << i;
    }

    // A negative size must be refused even with valid bytes behind the pointer.
    processor.setStateInformation (good.data(), -1);
    EXPECT_EQ (save(), before);
}

TEST_F (State, LengthLongerThanDataReadsWhatIsThere)
{
    // The declared 5000 bytes run far past the real data; the reader takes the text that is there.
    auto blob = blobFor (withDeclaration ("<PARAMS><PARAM id=\"post\" value=\"64.0\"/></PARAMS>"), 5000);
    blob.pop_back(); // the closing zero is not required either
    restore (blob);
    EXPECT_EQ (processor.postParam->get(), 64);
}

TEST_F (State, RootInAnotherLetterCaseRestoresAndIsKept)
{
    restore (blobFor (withDeclaration ("<Params><PARAM id=\"post\" value=\"64.0\"/></Params>")));
    EXPECT_EQ (processor.postParam->get(), 64);
    const auto xml = savedXml();
    // "</Params>" is 9 characters, so finding it at size - 9 means the root keeps its loaded
    // spelling at the end of the saved text.
    EXPECT_EQ (xml.rfind ("</Params>"), xml.size() - 9);
}

TEST_F (State, MissingChildrenStandForDefaults)
{
    // Into a fresh processor only post changes, so the appended children carry only their id.
    const auto blob = blobFor (withDeclaration ("<PARAMS><PARAM id=\"post\" value=\"64.0\"/></PARAMS>"));
    restore (blob);
    expectParameters (0.0f, 100, 64, false);
    EXPECT_EQ (savedXml(), withDeclaration ("<PARAMS><PARAM id=\"post\" value=\"64.0\"/><PARAM id=\"flTrim\"/>"
                                            "<PARAM id=\"inputGain\"/><PARAM id=\"threshold\"/></PARAMS>"));

    // A changed parameter without a child returns to its default, and its child records that.
    set ("flTrim", 1.0f);
    set ("inputGain", 3.0f);
    // Threshold did not change, so its appended child stays without a value.
    restore (blob);
    expectParameters (0.0f, 100, 64, false);
    EXPECT_EQ (savedXml(), withDeclaration ("<PARAMS><PARAM id=\"post\" value=\"64.0\"/><PARAM id=\"flTrim\" value=\"0.0\"/>"
                                            "<PARAM id=\"inputGain\" value=\"0.0\"/><PARAM id=\"threshold\"/></PARAMS>"));
}

TEST_F (State, ValueTextsAreClampedSnappedOrReadAsZero)
{
    struct Case { const char* xml; float inputGain; int threshold; int post; bool trim; };
    // First case: 500, -3, 30 and 0.7 become 127, 0, 24 dB and on. Second: text read as zero puts
    // threshold at its minimum of 1. Third: 3.33 snaps to -24 + 273 × 0.1 = 3.3 dB, and the
    // children it lacks return threshold and post to 100 and 128.
    const Case cases[] = {
        { "<PARAMS><PARAM id=\"threshold\" value=\"500\"/><PARAM id=\"post\" value=\"-3\"/>"
          "<PARAM id=\"inputGain\" value=\"30\"/><PARAM id=\"flTrim\" value=\"0.7\"/></PARAMS>", 24.0f, 127, 0, true },
        { "<PARAMS><PARAM id=\"threshold\" value=\"abc\"/><PARAM id=\"post\" value=\"abc\"/>"
          "<PARAM id=\"inputGain\" value=\"abc\"/><PARAM id=\"flTrim\" value=\"abc\"/></PARAMS>", 0.0f, 1, 0, false },
        { "<PARAMS><PARAM id=\"inputGain\" value=\"3.33\"/></PARAMS>", -24.0f + 273 * 0.1f, 100, 128, false },
    };

    for (const auto& c : cases)
    {
        restore (blobFor (withDeclaration (c.xml)));
        expectParameters (c.inputGain, c.threshold, c.post, c.trim);
    }
}

TEST_F (State, LoadedTextIsKeptUntilTheParameterChanges)
{
    // Threshold moves from 100 to the clamped 127, so its child is rewritten with that value.
    restore (blobFor (withDeclaration ("<PARAMS><PARAM id=\"threshold\" value=\"500\"/></PARAMS>")));
    EXPECT_NE (savedXml().find ("<PARAM id=\"threshold\" value=\"127.0\"/>"), std::string::npos);

    // Already at 127 and written as such: the loaded text survives.
    restore (blobFor (withDeclaration ("<PARAMS><PARAM id=\"threshold\" value=\"500\"/></PARAMS>")));
    // The second restore leaves the value unchanged, so the child keeps "500" although the
    // parameter holds 127.
    EXPECT_NE (savedXml().find ("<PARAM id=\"threshold\" value=\"500\"/>"), std::string::npos);
}

TEST_F (State, UnknownContentIsCarriedAlong)
{
    // Two post children, an unknown id, an unrelated element, and an element of another name that
    // carries a known id.
    const auto xml = withDeclaration ("<PARAMS><PARAM id=\"post\" value=\"10.0\"/><PARAM id=\"post\" value=\"20.0\" extra=\"x\"/>"
                                      "<PARAM id=\"nothing\" value=\"5\"/><NOTE text=\"keep me\"/>"
                                      "<OTHER id=\"threshold\" value=\"30.0\"/></PARAMS>");
    restore (blobFor (xml));
    // The later of the two post children decides the value, and the OTHER element sets threshold
    // through its id alone.
    EXPECT_EQ (processor.postParam->get(), 20);
    EXPECT_EQ (processor.thresholdParam->get(), 30);

    // Saving keeps every child and attribute it did not rewrite, the first post child included.
    const auto saved = savedXml();
    for (const char* kept : { "<PARAM id=\"post\" value=\"10.0\"/>", "extra=\"x\"", "<PARAM id=\"nothing\" value=\"5\"/>",
                              "<NOTE text=\"keep me\"/>", "<OTHER id=\"threshold\" value=\"30.0\"/>" })
        EXPECT_NE (saved.find (kept), std::string::npos) << kept;
}
