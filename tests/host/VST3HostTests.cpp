// Loads the built VST3 bundle through JUCE's own VST3 hosting, the way a host meets the plug-in:
// only through the module's entry points, never through the plug-in's classes.

#include "FloatBits.h"
#include "JuceVersions.h"
#include "ScreenPixels.h"
#include "StateBlob.h"
#include "WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifndef BRASKO_VST3_BUNDLE
 #error "BRASKO_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Host-side normalised values of the plug-in's integer parameters.
float thresholdValue (int step) { return (float) (step - 1) / 126.0f; }
float postValue (int step) { return (float) step / 160.0f; }

enum ParameterIndex { inputGain, threshold, post, flTrim, bypass, parameterCount };

struct HostedPlugin : ::testing::Test
{
    juce::AudioPluginFormatManager formats;

    HostedPlugin() { addVst3Format (formats); }

    juce::OwnedArray<juce::PluginDescription> describe()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        for (int i = 0; i < formats.getNumFormats(); ++i)
            formats.getFormat (i)->findAllTypesForFile (found, BRASKO_VST3_BUNDLE);
        return found;
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto found = describe();
        if (found.size() != 1)
            return nullptr;

        juce::String error;
        auto instance = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
};

//==============================================================================
juce::MemoryBlock save (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
}

// JUCE's hosts keep the VST3 component's state as base-64 text inside their own XML container.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
    return component;
}

std::string bytesOf (const juce::MemoryBlock& block) { return { block.begin(), block.end() }; }

juce::MemoryBlock hostStateWith (const juce::MemoryBlock& componentState)
{
    juce::XmlElement container ("VST3PluginState");
    container.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (container, hostState);
    return hostState;
}

std::vector<float> valuesOf (const juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

void setParameters (juce::AudioPluginInstance& instance, float gainDb, int thresholdStep, int postStep, bool trimOn)
{
    const auto& params = instance.getParameters();
    params[inputGain]->setValueNotifyingHost ((gainDb + 24.0f) / 48.0f);
    params[threshold]->setValueNotifyingHost (thresholdValue (thresholdStep));
    params[post]->setValueNotifyingHost (postValue (postStep));
    params[flTrim]->setValueNotifyingHost (trimOn ? 1.0f : 0.0f);
}

//==============================================================================
TEST_F (HostedPlugin, DescribesItselfAsAStereoEffectWithoutMidi)
{
    auto found = describe();
    ASSERT_EQ (found.size(), 1) << "no plug-in in " << BRASKO_VST3_BUNDLE;
    const auto& d = *found[0];

    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Plemora Brasko Clipper");
    EXPECT_EQ (d.descriptiveName, "Plemora Brasko Clipper");
    EXPECT_EQ (d.manufacturerName, "Plemora");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);

    // Scanners that read the bundle's module information (JUCE 8's) learn no channel counts from
    // it; the loaded component reports its default buses.
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto loaded = instance->getPluginDescription();
    EXPECT_EQ (loaded.numInputChannels, 2);
    EXPECT_EQ (loaded.numOutputChannels, 2);
    EXPECT_EQ (instance->getName(), "Plemora Brasko Clipper");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->isMidiEffect());
    EXPECT_TRUE (instance->hasEditor());
}

//==============================================================================
struct ParameterCase
{
    const char* name;
    const char* label;
    float defaultValue;
    const char* defaultText;
};

TEST_F (HostedPlugin, ListsTheParametersInOrderWithTheWrappersBypassLast)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), parameterCount);

    const ParameterCase cases[] = {
        { "Input Gain", "dB", 0.5f, "0.0 dB" },
        { "Threshold", "", 99.0f / 126.0f, "-4.4 dB  /  0.60" },
        { "Post", "", 0.8f, "80%  (0.0 dB)" },
        { "Trim", "", 0.0f, "Off" },
        { "Bypass", "", 0.0f, "Off" },
    };

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto& c = cases[i];
        auto* p = params[i];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (p->getName (128), c.name);
        EXPECT_EQ (p->getLabel(), c.label);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), c.defaultValue);
        EXPECT_FLOAT_EQ (p->getValue(), c.defaultValue);
        EXPECT_EQ (p->getCurrentValueAsText(), c.defaultText);
        EXPECT_TRUE (p->isAutomatable());
    }

    EXPECT_EQ (instance->getBypassParameter(), params[bypass]);
}

TEST_F (HostedPlugin, ShowsTheValueTextsAndReadsBackAValueSetByTheHost)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), parameterCount);

    // Texts for values the host asks about without setting them.
    EXPECT_EQ (params[inputGain]->getText (0.0f, 128), "-24.0 dB");
    EXPECT_EQ (params[threshold]->getText (1.0f, 128), "0.0 dB  /  1.00");
    EXPECT_EQ (params[post]->getText (0.0f, 128), "0%  (-inf dB)");
    EXPECT_EQ (params[post]->getText (postValue (20), 128), "12%  (-26.8 dB)");
    EXPECT_EQ (params[flTrim]->getText (1.0f, 128), "On");

    params[threshold]->setValueNotifyingHost (thresholdValue (64));
    params[post]->setValueNotifyingHost (postValue (100));
    params[flTrim]->setValueNotifyingHost (1.0f);

    EXPECT_FLOAT_EQ (params[threshold]->getValue(), thresholdValue (64));
    EXPECT_EQ (params[threshold]->getCurrentValueAsText(), "-11.1 dB  /  0.28");
    EXPECT_EQ (params[post]->getCurrentValueAsText(), "62%  (-5.2 dB)");
    EXPECT_EQ (params[flTrim]->getCurrentValueAsText(), "On");

    // The plug-in itself took the values: its saved state carries them.
    const auto component = bytesOf (componentStateOf (save (*instance)));
    for (const auto* child : { "<PARAM id=\"threshold\" value=\"64.0\"/>", "<PARAM id=\"post\" value=\"100.0\"/>", "<PARAM id=\"flTrim\" value=\"1.0\"/>" })
        EXPECT_NE (component.find (child), std::string::npos) << child << " not in " << component;
}

//==============================================================================
TEST_F (HostedPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    struct LayoutCase
    {
        Set in, out;
        bool accepted;
    };
    const LayoutCase cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);

        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (instance->setBusesLayout (layout), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (instance->getBusesLayout(), layout);
        }
    }
}

//==============================================================================
// Runs one block through the hosted plug-in with the same signal on every channel and returns channel 0.
std::vector<float> processBlock (juce::AudioPluginInstance& instance, const std::vector<float>& input)
{
    const int channels = instance.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (channels, (int) input.size());
    for (int ch = 0; ch < channels; ++ch)
        buffer.copyFrom (ch, 0, input.data(), (int) input.size());

    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);

    for (int ch = 1; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            EXPECT_EQ (bitsOf (buffer.getSample (ch, i)), bitsOf (buffer.getSample (0, i))) << "channel " << ch << ", sample " << i;

    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

struct BlockCase
{
    int threshold;
    int post;
    std::vector<float> input;
    std::vector<std::uint32_t> expectedBits;
};

const std::vector<BlockCase> workedBlocks {
    { 100, 128, { 0.5f, 0.78125f, 0.9f, 1.0f, -1.0f, 2.0f, 4.0f, 8.0f },
      { 0x3F000000u, 0x3F480000u, 0x3F5F758Eu, 0x3F6B6615u, 0xBF6B6615u, 0x3F7FC973u, 0x3F7FFFFFu, 0x3F800000u } },
    { 100, 160, { 1.0f }, { 0x3FE003B5u } },
    { 100, 64, { 1.0f }, { 0x3E5A21DCu } },
    { 100, 0, { 1.0f, -1.0f }, { 0x00000000u, 0x80000000u } },
    { 127, 128, { 1.0f }, { 0x3F7F43A5u } },
    { 64, 128, { 1.0f }, { 0x3F50E954u } },
    { 1, 128, { 0.5f }, { 0x3ECAAABFu } },
};

void expectWorkedBlocks (juce::AudioPluginInstance& instance)
{
    const auto& params = instance.getParameters();

    for (const auto& c : workedBlocks)
    {
        SCOPED_TRACE ("threshold " + std::to_string (c.threshold) + ", post " + std::to_string (c.post));
        params[threshold]->setValueNotifyingHost (thresholdValue (c.threshold));
        params[post]->setValueNotifyingHost (postValue (c.post));

        const auto output = processBlock (instance, c.input);
        for (size_t i = 0; i < c.input.size(); ++i)
            EXPECT_EQ (bitsOf (output[i]), c.expectedBits[i]) << "input " << c.input[i] << " gave " << output[i];
    }
}

TEST_F (HostedPlugin, ClipsKnownBlocksBitForBitWithoutLatencyOrTail)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);

    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    expectWorkedBlocks (*instance);
    instance->releaseResources();
}

TEST_F (HostedPlugin, ClipsAMonoBlockBitForBit)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    ASSERT_TRUE (instance->setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    instance->prepareToPlay (sampleRate, blockSize);

    ASSERT_EQ (instance->getTotalNumOutputChannels(), 1);
    expectWorkedBlocks (*instance);
    instance->releaseResources();
}

//==============================================================================
TEST_F (HostedPlugin, ComponentStateBeginsWithTheProcessorsBlob)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto component = bytesOf (componentStateOf (save (*instance)));
    const auto blob = blobFor (defaultXml);
    ASSERT_GT (component.size(), blob.size());
    EXPECT_EQ (component.substr (0, blob.size()), std::string (blob.begin(), blob.end()));

    // The wrapper's own data follows the blob and ends with its marker.
    const std::string marker = "JUCEPrivateData";
    EXPECT_EQ (component.substr (component.size() - marker.size()), marker);
}

TEST_F (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    auto source = load();
    auto target = load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    setParameters (*source, 0.1f, 64, 0, true);
    const auto saved = save (*source);
    restore (*target, saved);

    EXPECT_EQ (valuesOf (*target), valuesOf (*source));
    EXPECT_EQ (target->getParameters()[inputGain]->getCurrentValueAsText(), "0.1 dB");
    EXPECT_EQ (target->getParameters()[threshold]->getCurrentValueAsText(), "-11.1 dB  /  0.28");
    EXPECT_EQ (target->getParameters()[post]->getCurrentValueAsText(), "0%  (-inf dB)");
    EXPECT_EQ (target->getParameters()[flTrim]->getCurrentValueAsText(), "On");
    EXPECT_EQ (save (*target), saved);
}

TEST_F (HostedPlugin, DamagedStateLeavesTheInstanceAsItWas)
{
    auto source = load();
    auto target = load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    setParameters (*source, -6.0f, 64, 0, true);
    const auto good = componentStateOf (save (*source));
    const auto blobSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (good.begin() + 4);
    ASSERT_LT (blobSize, good.getSize());

    setParameters (*target, 3.5f, 32, 100, false);
    const auto before = save (*target);
    const auto valuesBefore = valuesOf (*target);

    auto otherByteOrder = good;
    std::reverse (otherByteOrder.begin(), otherByteOrder.begin() + 4);

    // The wrapper's data stays behind the blob so that the plug-in gets exactly the shortened blob.
    auto cutBeforeEndTag = good;
    cutBeforeEndTag.removeSection (blobSize - 10, 9);

    auto otherRoot = good;
    {
        const std::string root = "PARAMS";
        auto* blobEnd = otherRoot.begin() + blobSize;
        for (auto* tag = otherRoot.begin(); (tag = std::search (tag, blobEnd, root.begin(), root.end())) != blobEnd; tag += root.size())
            std::memcpy (tag, "STATES", root.size());
    }

    juce::MemoryBlock noise (256);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (i * 37 + 11);

    const std::pair<const char*, juce::MemoryBlock> damaged[] = {
        { "magic in the other byte order", otherByteOrder },
        { "XML cut before its end tag", cutBeforeEndTag },
        { "another root element", otherRoot },
        { "no state at all", noise },
        { "empty", {} },
    };

    for (const auto& [what, component] : damaged)
    {
        SCOPED_TRACE (what);
        restore (*target, hostStateWith (component));
        EXPECT_EQ (valuesOf (*target), valuesBefore);
        EXPECT_EQ (save (*target), before);
    }
}

//==============================================================================
// Runs this host's message loop, which also serves the plug-in's once its editor is attached, until
// `condition` holds or a deadline generous enough for a loaded machine passes.
template <typename Condition>
bool pumpUntil (Condition&& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

// What the plug-in's screen shows on its bottom line, read from the editor's window on the display.
enum class ScreenLine { notYetPainted, label, readOut };

void PrintTo (ScreenLine line, std::ostream* os)
{
    *os << (line == ScreenLine::readOut ? "a read-out" : line == ScreenLine::label ? "the label" : "nothing yet");
}

ScreenLine screenLineOf (juce::AudioProcessorEditor& editor)
{
    // Editor pixels: the top row of a read-out's first letter in its text colour, and the "K" of the
    // "KNEE" label on the same line in its own, which a read-out replaces.
    constexpr int labelX = 521;
    const auto readOutColour = juce::Colour (0xfff8f2e4), labelColour = juce::Colour (0xff6e5346);

    auto* peer = editor.getPeer();
    const auto pixels = captureWindow (peer != nullptr ? peer->getNativeHandle() : nullptr);
    const auto shows = [&pixels] (int x, int y, juce::Colour colour)
    {
        return channelsWithin (juce::Colour (0xff000000 | pixels.at (x, y)), colour, 8);
    };

    if (pixels.width < editor.getWidth() || pixels.height < editor.getHeight())
        return ScreenLine::notYetPainted;
    if (readOutFirstRowShows ([&] (int x, int y) { return shows (x, y, readOutColour); }))
        return ScreenLine::readOut;
    if (shows (labelX, readOutOrigin.second, labelColour))
        return ScreenLine::label;
    return ScreenLine::notYetPainted;
}

std::unique_ptr<juce::AudioProcessorEditor> openOnDesktop (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    return editor;
}

TEST_F (HostedPlugin, EditorOpensAtItsSizeAndClosesTwiceWhileAudioRuns)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        for (int n = 0; running; ++n)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 1.5f * std::sin (0.05f * (float) (n * buffer.getNumSamples() + i)));
            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));
        const int blocksBefore = blocks;
        auto editor = openOnDesktop (*instance);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (instance->getActiveEditor(), editor.get());
        EXPECT_EQ (editor->getWidth(), 666);
        EXPECT_EQ (editor->getHeight(), 467);

        EXPECT_TRUE (pumpUntil ([&] { return screenLineOf (*editor) != ScreenLine::notYetPainted; }))
            << "the plug-in never painted its editor";
        EXPECT_TRUE (pumpUntil ([&] { return blocks > blocksBefore; })) << "audio stalled while the editor was open";

        editor.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    running = false;
    audioThread.join();
    instance->releaseResources();
}

// Built with JUCE 7, this host offers its run loop only with the editor's frame, so the plug-in's
// message loop runs on a thread of the plug-in's own until the editor is attached: the editor is
// built off that thread, and the attachments' first updates arrive later, through the message loop,
// and must not show as read-outs. With JUCE 8 the host offers its run loop when the plug-in is made,
// the plug-in takes the host's thread as its message thread, and the editor is built there, so only
// the in-process editor tests reach the other path. Either way the host's later changes must show.
TEST_F (HostedPlugin, EditorOpensWithoutAReadOutAndShowsTheHostsChanges)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // Every control away from its default and from where a new control starts, so that a knob left to
    // its attachment's late first update shows a read-out. The toggle shows none, and that update
    // lands before the first paint: the in-process editor test checks the toggle.
    setParameters (*instance, -7.5f, 64, 100, true);

    auto editor = openOnDesktop (*instance);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return screenLineOf (*editor) != ScreenLine::notYetPainted; }))
        << "the plug-in never painted its editor";

    // Those first updates are delivered within the first few turns of the loop, so a read-out they
    // caused would show throughout this watch; a slow machine only takes fewer looks.
    const auto watchEnd = juce::Time::getMillisecondCounter() + 1500;
    for (int look = 0; juce::Time::getMillisecondCounter() < watchEnd; ++look)
    {
        ASSERT_EQ (screenLineOf (*editor), ScreenLine::label) << "look " << look;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    instance->getParameters()[threshold]->setValueNotifyingHost (thresholdValue (90));
    EXPECT_TRUE (pumpUntil ([&] { return screenLineOf (*editor) == ScreenLine::readOut; }))
        << "the host's change showed no read-out";

    editor.reset();
}
} // namespace
