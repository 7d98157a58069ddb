#include "StateText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <limits>

// Restored text goes to the framework's XML parser, which trusts its input: it reads past the end
// of a truncated UTF-8 sequence, shortens names written in overlong UTF-8 on every save, loops
// forever on a processing instruction inside an element, expands DTD entities without limit and
// recurses once per nesting level. So a blob is parsed only if its text is well-formed UTF-8 in
// the plain form the state is written in: an optional declaration, comments and processing
// instructions before one root element, whose content holds elements, text, comments and CDATA,
// with the five named and the numeric character references, nested at most maxStateDepth deep.
// The scan follows the parser's own reading of every accepted construct, iteratively.
namespace stateText
{
namespace
{
constexpr int headerSize = 8;
constexpr int maxStateDepth = 64;

bool isWellFormedUtf8 (const std::uint8_t* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const auto lead = text[i];
        int length = 1;
        std::uint8_t secondLow = 0x80, secondHigh = 0xbf; // excludes overlong forms, surrogates and code points past U+10FFFF

        if (lead >= 0x80)
        {
            if (lead < 0xc2 || lead > 0xf4)
                return false;

            length = lead < 0xe0 ? 2 : (lead < 0xf0 ? 3 : 4);

            if (lead == 0xe0) secondLow = 0xa0;
            if (lead == 0xed) secondHigh = 0x9f;
            if (lead == 0xf0) secondLow = 0x90;
            if (lead == 0xf4) secondHigh = 0x8f;
        }

        if (length > numBytes - i)
            return false;

        for (int k = 1; k < length; ++k)
        {
            const auto byte = text[i + k];
            if (byte < (k == 1 ? secondLow : 0x80) || byte > (k == 1 ? secondHigh : 0xbf))
                return false;
        }

        i += length;
    }

    return true;
}

class Scanner
{
public:
    Scanner (const std::uint8_t* textToScan, int numBytes) : text (textToScan), size (numBytes) {}

    bool isSafeDocument()
    {
        if (! skipProlog() || ! atStartTag())
            return false;

        for (int depth = 0;;)
        {
            bool isEmptyElement = false;
            if (! readStartTag (isEmptyElement))
                return false;

            if (! isEmptyElement && ++depth > maxStateDepth)
                return false;

            // Content up to the next child element, closing elements on the way.
            while (depth > 0 && ! atStartTag())
            {
                if (pos >= size)
                    return false;

                if (peek() == '&')
                {
                    if (! readReference())
                        return false;
                }
                else if (peek() != '<')
                {
                    ++pos;
                }
                else if (skipOver ("</"))
                {
                    if (! skipPast (">"))
                        return false;
                    --depth;
                }
                else if (! skipComment() && ! skipCData())
                {
                    return false; // a processing instruction, a declaration or a stray '<'
                }
            }

            if (depth == 0)
                return true; // the parser reads nothing after the root element
        }
    }

private:
    const std::uint8_t* text;
    int size;
    int pos = 0;

    int peek (int offset = 0) const noexcept { return pos + offset < size ? text[pos + offset] : 0; }

    static bool isSpace (int c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static bool isNameChar (int c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* literal, bool ignoreCase = false) const noexcept
    {
        for (int i = 0; literal[i] != 0; ++i)
        {
            const int c = peek (i);
            const int wanted = literal[i];
            if (c != wanted && ! (ignoreCase && c >= 'A' && c <= 'Z' && c + ('a' - 'A') == wanted))
                return false;
        }
        return true;
    }

    bool skipOver (const char* literal, bool ignoreCase = false) noexcept
    {
        if (! startsWith (literal, ignoreCase))
            return false;
        pos += (int) std::strlen (literal);
        return true;
    }

    bool skipPast (const char* terminator) noexcept
    {
        for (; pos < size; ++pos)
            if (skipOver (terminator))
                return true;
        return false;
    }

    bool skipComment() noexcept { return skipOver ("<!--") && skipPast ("-->"); }
    bool skipCData() noexcept { return skipOver ("<![CDATA[") && skipPast ("]]>"); }

    bool skipProlog() noexcept
    {
        for (;;)
        {
            while (isSpace (peek()))
                ++pos;

            if (skipOver ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipComment())
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool atStartTag() const noexcept { return peek() == '<' && isNameChar (peek (1)); }

    bool readName() noexcept
    {
        const int start = pos;
        while (isNameChar (peek()))
            ++pos;
        return pos > start;
    }

    bool readStartTag (bool& isEmptyElement) noexcept
    {
        ++pos;
        readName();

        for (;;)
        {
            while (isSpace (peek()))
                ++pos;

            if (skipOver ("/>"))
            {
                isEmptyElement = true;
                return true;
            }

            if (skipOver (">"))
                return true;

            if (! readName())
                return false;

            while (isSpace (peek()))
                ++pos;

            if (! skipOver ("="))
                return false;

            while (isSpace (peek()))
                ++pos;

            if (! readQuoted())
                return false;
        }
    }

    bool readQuoted() noexcept
    {
        const int quote = peek();
        if (quote != '"' && quote != '\'')
            return false;

        for (++pos; pos < size;)
        {
            if (peek() == quote)
            {
                ++pos;
                return true;
            }

            if (peek() == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        return false;
    }

    // Only references the parser reads exactly; it takes any other '&' as the start of an
    // entity name that runs to the next ';' anywhere in the text, markup included.
    bool readReference() noexcept
    {
        ++pos;

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (skipOver (name, true))
                return true;

        if (! skipOver ("#"))
            return false;

        const bool isHex = skipOver ("x", true);
        std::uint32_t codePoint = 0;
        int numDigits = 0;

        for (; peek() != ';'; ++pos)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) peek());
            if (digit < 0 || (! isHex && digit > 9) || ++numDigits > 7)
                return false;
            codePoint = codePoint * (isHex ? 16u : 10u) + (std::uint32_t) digit;
        }

        ++pos;

        // A zero, a surrogate or a code point past U+10FFFF cannot be saved again as it was read.
        return numDigits > 0 && codePoint != 0 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
    }
};

} // namespace

// The text is what restore reads: min(n, size - 8) bytes after the header, up to the first zero byte.
bool isSafeToParse (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= headerSize)
        return true; // too short to hold any text; getXmlFromBinary refuses it

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (declaredLength <= 0)
        return true; // no text; getXmlFromBinary refuses it

    const auto* text = static_cast<const std::uint8_t*> (data) + headerSize;
    const int available = juce::jmin (sizeInBytes - headerSize, declaredLength);
    const auto* terminator = static_cast<const std::uint8_t*> (std::memchr (text, 0, (size_t) available));
    const int length = terminator != nullptr ? (int) (terminator - text) : available;

    return isWellFormedUtf8 (text, length) && Scanner (text, length).isSafeDocument();
}

// Bounds every exponent in the text, wherever the reader would stop, by what is left of an int
// once the text's own length (the most digits the reader can count) is added.
bool isInNumberReaderRange (const char* text)
{
    const auto limit = (std::int64_t) std::numeric_limits<int>::max() - (std::int64_t) std::strlen (text);

    for (const char* c = text; *c != 0; ++c)
    {
        if (*c != 'e' && *c != 'E')
            continue;

        const char* digit = c + 1;
        if (*digit == '+' || *digit == '-')
            ++digit;

        for (std::int64_t exponent = 0; *digit >= '0' && *digit <= '9'; ++digit)
        {
            exponent = exponent * 10 + (*digit - '0');
            if (exponent > limit)
                return false;
        }
    }

    return true;
}
} // namespace stateText
