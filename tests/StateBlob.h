/*
 * Builds and reads the processor's saved-state blob in the layout the tests check: four fixed
 * marker bytes, a 32-bit length, the XML text and a closing zero byte.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

// The state blob of a newly constructed processor, and a writer for blobs of any XML text.
inline const std::string defaultXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                                      "<PARAM id=\"flTrim\" value=\"0.0\"/>"
                                      "<PARAM id=\"inputGain\" value=\"0.0\"/>"
                                      "<PARAM id=\"post\" value=\"128.0\"/>"
                                      "<PARAM id=\"threshold\" value=\"100.0\"/>"
                                      "</PARAMS>";

// Writes the length low byte first, whatever the text's real size, so that damaged headers can be
// made; a length of 0x102 becomes the bytes 02 01 00 00.
inline std::vector<unsigned char> blobFor (const std::string& xmlText, std::uint32_t declaredLength)
{
    std::vector<unsigned char> blob { 0x56, 0x43, 0x32, 0x21 };
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back ((unsigned char) (declaredLength >> shift));
    blob.insert (blob.end(), xmlText.begin(), xmlText.end());
    blob.push_back (0);
    return blob;
}

// Declares the text's exact size, which leaves out the closing zero.
inline std::vector<unsigned char> blobFor (const std::string& xmlText) { return blobFor (xmlText, (std::uint32_t) xmlText.size()); }

// The blob a processor saves now.
inline std::vector<unsigned char> savedBlob (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto* bytes = static_cast<const unsigned char*> (block.getData());
    return { bytes, bytes + block.getSize() };
}
