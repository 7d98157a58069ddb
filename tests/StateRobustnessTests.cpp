/*
 * Feeds the processor state blobs with malformed, unusual or non-numeric XML and checks each
 * outcome through the bytes it saves afterwards. Text the reader refuses must leave the saved
 * bytes exactly as before. Legal but unusual XML must still set the parameter. A value that is not
 * a number must put its parameter back to its default. The fixture's save and restore wrap the
 * blob helpers, so every test compares whole blobs rather than single values.
 */
#include "ProcessorTestHelpers.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Blobs from damaged or foreign project files: each either restores as the framework's XML reader
// reads it, or is ignored whole, and never crashes, hangs or leaves a parameter out of its range.
namespace
{
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Wraps the innermost text in depth levels of <a> elements; inside the root, nested (63, "")
// restores and nested (64, "") is refused, as the cases below expect.
std::string nested (int depth, const std::string& innermost)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += innermost;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

struct StateRobustness : ::testing::Test
{
    SoftClipAudioProcessor processor;

    std::vector<unsigned char> save() { return savedBlob (processor); }

    void restore (const std::vector<unsigned char>& blob) { processor.setStateInformation (blob.data(), (int) blob.size()); }
};

struct TextCase
{
    const char* what;
    std::string xml;
};
} // namespace

TEST_F (StateRobustness, TextTheParserCannotReadSafelyIsIgnoredWhole)
{
    // Every case would set "post" to 64 if it were read.
    const std::string post64 = "<PARAM id=\"post\" value=\"64.0\"/>";
    // Each case keeps a readable post child next to the damage, so a reader that applied the part
    // before the fault would move post and change the saved bytes.
    const TextCase cases[] = {
        { "truncated UTF-8 at the end of the data", declaration + "<PARAMS>" + post64 + "</PARAMS>\xe2\x82" },
        { "truncated UTF-8 before markup", declaration + "<PARAMS>\xe2<" + post64 + "</PARAMS>" },
        { "overlong UTF-8 in a name", declaration + "<PARAMS>" + post64 + "<P\xc1\xad" "AM id=\"x\"/></PARAMS>" },
        { "lone continuation byte", declaration + "<PARAMS note=\"\x80\">" + post64 + "</PARAMS>" },
        { "UTF-16 surrogate", declaration + "<PARAMS note=\"\xed\xa0\x80\">" + post64 + "</PARAMS>" },
        { "code point past U+10FFFF", declaration + "<PARAMS note=\"\xf4\x90\x80\x80\">" + post64 + "</PARAMS>" },
        { "repeated attribute", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\" value=\"7.0\"/></PARAMS>" },
        { "binary data declared larger than it is", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\"/><x base64:y=\"1500000000.AAAA\"/></PARAMS>" },
        { "binary data of negative size", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\"/><x><x base64:y=\"-1.AAAA\"/></x></PARAMS>" },
        { "binary and plain attribute saved under one name", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\" base64:x=\"0.\" base64:x=\"x\"/></PARAMS>" },
        { "processing instruction inside the root", declaration + "<PARAMS>x<?pi?>y" + post64 + "</PARAMS>" },
        { "DOCTYPE with an entity", declaration + "<!DOCTYPE PARAMS [<!ENTITY e \"64.0\">]><PARAMS><PARAM id=\"post\" value=\"&e;\"/></PARAMS>" },
        { "unknown entity swallowing markup", declaration + "<PARAMS>&x<a><a>;" + post64 + "</PARAMS>" },
        { "reference to code point zero", declaration + "<PARAMS note=\"&#0;\">" + post64 + "</PARAMS>" },
        { "reference to a surrogate", declaration + "<PARAMS note=\"&#xD800;\">" + post64 + "</PARAMS>" },
        { "nesting too deep for the parser's stack", declaration + "<PARAMS>" + post64 + nested (100000, "") + "</PARAMS>" },
        { "nesting one level past the limit", declaration + "<PARAMS>" + post64 + nested (64, "") + "</PARAMS>" },
    };


    // Moves threshold away from its default first, so a case that reset parameters instead of
    // ignoring the blob would also show in the comparison.
    setPlain (*processor.thresholdParam, 42.0f);
    const auto before = save();

    for (const auto& c : cases)
    {
        restore (blobFor (c.xml));
        // Comparing the whole saved blob catches any parameter change as well as any content
        // carried along from the refused text.
        EXPECT_EQ (save(), before) << c.what;
    }
}

TEST_F (StateRobustness, PlainXmlInEveryFormTheWriterOrAPersonUsesStillRestores)
{
    // The exponent case reads as 0.64e2, that is 64, and the last case has broken markup after a
    // complete root, which must not keep the root from restoring.
    const TextCase cases[] = {
        { "no declaration", "<PARAMS><PARAM id=\"post\" value=\"64.0\"/></PARAMS>" },
        { "single quotes and spaces", declaration + "<PARAMS >\n <PARAM  id = 'post'\tvalue='64.0' />\n</PARAMS>" },
        { "comments and instructions before the root", "<!-- saved --><?xml version=\"1.0\"?><?app x?>\n<PARAMS><PARAM id=\"post\" value=\"64.0\"/></PARAMS>" },
        { "comment, text and CDATA inside", declaration + "<PARAMS><!-- c -->text &amp; more<![CDATA[<x>]]><PARAM id=\"post\" value=\"64.0\"/></PARAMS>" },
        { "exponent with leading zeros", declaration + "<PARAMS><PARAM id=\"post\" value=\"0.64e000000000000000002\"/></PARAMS>" },
        { "character references", declaration + "<PARAMS><PARAM id=\"po&#115;t\" value=\"&#x36;4.0\" note=\"&lt;&GT;&quot;&apos;&#x10FFFF;\"/></PARAMS>" },
        { "non-ASCII text", declaration + "<PARAMS note=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8\"><PARAM id=\"post\" value=\"64.0\"/></PARAMS>" },
        { "nesting at the limit", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\"/>" + nested (63, "") + "</PARAMS>" },
        { "trailing bytes after the root", declaration + "<PARAMS><PARAM id=\"post\" value=\"64.0\"/></PARAMS>\n<?unterminated <a><a>" },
    };

    for (const auto& c : cases)
    {
        // A new processor per case starts with post at its default of 128, so a case that fails to
        // restore cannot pass on an earlier case's 64.
        SoftClipAudioProcessor fresh;
        fresh.setStateInformation (blobFor (c.xml).data(), (int) blobFor (c.xml).size());
        EXPECT_EQ (fresh.postParam->get(), 64) << c.what;
    }
}

TEST_F (StateRobustness, ValueThatIsNotANumberReturnsItsParameterToDefault)
{
    // Besides NaN: exponents that would overflow the framework's reader, which keeps them in an
    // int, and binary data, which it reads as zero.
    for (const char* attribute : { "value=\"nan\"", "value=\"-NaN\"", "value=\"NAN(123)\"", "value=\"252.5e3955555555\"",
                                   "value=\"1E+2147483647\"", "value=\"-1e-99999999999\"", "value=\"x e9999999999\"",
                                   "base64:value=\"4.AAAAAA\"", "base64:value=\"0.\"" })
    {
        // Every parameter starts away from its default before each attribute, so the checks below
        // see a real return to the defaults of 0 dB, 100, 128 and off.
        setPlain (*processor.inputGainParam, 6.0f);
        setPlain (*processor.thresholdParam, 20.0f);
        setPlain (*processor.postParam, 10.0f);
        setPlain (*processor.flTrimParam, 1.0f);

        std::string xml = declaration + "<PARAMS>";
        // One child per parameter, all with the same attribute, in the order the writer uses.
        for (const char* id : { "flTrim", "inputGain", "post", "threshold" })
            xml += std::string ("<PARAM id=\"") + id + "\" " + attribute + "/>";
        restore (blobFor (xml + "</PARAMS>"));

        EXPECT_EQ (processor.inputGainParam->get(), 0.0f) << attribute;
        EXPECT_EQ (processor.thresholdParam->get(), 100) << attribute;
        EXPECT_EQ (processor.postParam->get(), 128) << attribute;
        EXPECT_FALSE (processor.flTrimParam->get()) << attribute;
        // Normalised values must stay within 0 to 1 even where the text held an overflowing
        // exponent.
        for (auto* param : processor.getParameters())
            EXPECT_TRUE (param->getValue() >= 0.0f && param->getValue() <= 1.0f) << attribute;

        // Restoring the saved state and saving again must give the same bytes, so the state left
        // by the bad text is stable.
        const auto saved = save();
        restore (saved);
        EXPECT_EQ (save(), saved) << attribute;
    }
}
