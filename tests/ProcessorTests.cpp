/*
 * Tests the soft-clip processor's construction defaults, host answers, parameter layout and texts,
 * bit-exact clip results, gain ramps, meter frames, bus layouts and real-time behaviour. A Fixture
 * owns one fresh processor, fills a buffer from nested initializer lists and runs processBlock in
 * place. Most checks compare bitsOf patterns rather than float values, so any change in rounding
 * or operation order fails. The replaced global new and delete count allocations made while a
 * thread-local flag is on, letting the real-time test prove processBlock allocates nothing.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <xmmintrin.h>

//==============================================================================
// Counts heap allocations made by the thread that switched counting on.
namespace
{
// Thread-local so only allocations on the thread that set it are counted; other threads allocating
// during a block add nothing.
thread_local bool countAllocations = false;
// Reset before each processBlock call and read after it by the same test.
std::atomic<int> allocationCount { 0 };

// A zero-size request is passed to malloc as one byte, so operator new(0) still gets a distinct
// non-null pointer instead of a possible null that would throw bad_alloc.
void* countedAllocate (std::size_t size)
{
    if (countAllocations)
        allocationCount.fetch_add (1);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    // Failing like the standard operator new keeps out-of-memory behaviour the same for the rest
    // of the binary.
    throw std::bad_alloc();
}
} // namespace

// Replacing the global operators sends every new in the test binary through the counter, so each
// delete form, sized ones included, must free with std::free to match the malloc above.
void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
// Each test gets its own processor that has not been prepared; tests needing a meter frame length
// call prepareToPlay themselves.
struct Fixture : ::testing::Test
{
    SoftClipAudioProcessor processor;
    juce::MidiBuffer midi;

    // Converts the plain value to the 0..1 range and notifies, as a host automating the parameter
    // would.
    void set (const char* id, float plainValue) { setPlain (*processor.parameters.getParameter (id), plainValue); }

    // Each inner list is one channel and every channel must have the first's length: for example {
    // { 0.5f, -0.5f } } builds one channel of two samples.
    juce::AudioBuffer<float> process (std::initializer_list<std::initializer_list<float>> channels)
    {
        // An empty outer list gives a buffer of zero channels and zero samples.
        const int numSamples = channels.size() == 0 ? 0 : (int) channels.begin()->size();
        juce::AudioBuffer<float> buffer ((int) channels.size(), numSamples);
        int ch = 0;
        for (auto& channel : channels)
        {
            int i = 0;
            for (auto x : channel)
                buffer.setSample (ch, i++, x);
            ++ch;
        }
        processor.processBlock (buffer, midi);
        return buffer;
    }

    // The index is a ring entry, not a frame number; see the wrap test, where frame 2^31 - 1 sits
    // in entry 1023.
    MeterFrame frame (int index) const { return processor.meterRing[(size_t) index].load(); }
    // Total frames ever written, used as the write position into the ring.
    int frameCount() const { return processor.meterWriteCount.load(); }
};

// Converts decibels to linear amplitude, 10^(dB / 20): -6 dB gives about 0.501. Tests compare the
// processor's target with this bit for bit, so it must equal the processor's own float
// computation.
float nextGridGain (float decibels) { return std::pow (10.0f, decibels * 0.05f); }
} // namespace

//==============================================================================
TEST_F (Fixture, ConstructionGivesDocumentedInitialState)
{
    // The constructor must have bound all four typed parameter pointers that later tests
    // dereference.
    ASSERT_NE (processor.inputGainParam, nullptr);
    ASSERT_NE (processor.thresholdParam, nullptr);
    ASSERT_NE (processor.postParam, nullptr);
    ASSERT_NE (processor.flTrimParam, nullptr);

    // Before any block no frame is written and every ring entry holds zero peaks.
    EXPECT_EQ (frameCount(), 0);
    for (auto& entry : processor.meterRing)
    {
        EXPECT_EQ (entry.load().inPeak, 0.0f);
        EXPECT_EQ (entry.load().outPeak, 0.0f);
    }
    // 735 is 44100 / 60, so an unprepared processor meters as if running at 44.1 kHz.
    EXPECT_EQ (SoftClipProcessorProbe::samplesPerMeterFrame (processor), 735);
    EXPECT_EQ (SoftClipProcessorProbe::pendingSamples (processor), 0);
    // The gain starts at exactly unity, so the first block ramps from 1.0 toward its target.
    EXPECT_EQ (bitsOf (SoftClipProcessorProbe::currentGain (processor)), bitsOf (1.0f));

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

// The single program ignores selection and renaming: after setCurrentProgram (3) and a rename the
// current program is still 0, and every index, out-of-range ones included, names nothing.
TEST_F (Fixture, AnswersHostQueriesAsAPlainEffect)
{
    EXPECT_EQ (processor.getName(), "Plemora Brasko Clipper");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Loud");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int index : { -1, 0, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), juce::String());
}

// Host order is inputGain, threshold, post, flTrim. Defaults: 0.5 is 0 dB on -24..24; 99 / 126
// over 1..127 is threshold 100; 0.8 over 0..160 is post 128, which the gain table maps to exactly
// 1.0.
TEST (Parameters, HostOrderIdsAndDefaults)
{
    SoftClipAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 4);

    struct Expected { const char* id; const char* name; const char* label; float defaultNormalised; };
    const Expected expected[] = { { "inputGain", "Input Gain", "dB", 0.5f },
                                  { "threshold", "Threshold", "", 99.0f / 126.0f },
                                  { "post", "Post", "", 0.8f },
                                  { "flTrim", "Trim", "", 0.0f } };

    for (int i = 0; i < 4; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getLabel(), expected[i].label);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), expected[i].defaultNormalised);
    }

    // 127 steps are the integers 1..127 and 161 are 0..160.
    EXPECT_EQ (params[1]->getNumSteps(), 127);
    EXPECT_EQ (params[2]->getNumSteps(), 161);
    EXPECT_TRUE (params[3]->isBoolean());
    // The step is checked by bit pattern, so a differently rounded interval fails.
    EXPECT_EQ (bitsOf (processor.inputGainParam->range.interval), 0x3DCCCCCDu);
}

// Threshold texts show the level in dB and as a linear value, for example 127 gives 0.0 dB / 1.00;
// post texts show the value as a share of 160, so 80 reads 50% and 128 reads 80% at 0.0 dB.
TEST (Parameters, ValueTextsMatchTheTable)
{
    SoftClipAudioProcessor processor;
    struct Case { const char* id; float plain; const char* text; };
    const Case cases[] = {
        { "inputGain", -24.0f, "-24.0 dB" }, { "inputGain", -3.5f, "-3.5 dB" }, { "inputGain", -0.1f, "-0.1 dB" },
        { "inputGain", 0.0f, "0.0 dB" }, { "inputGain", 0.1f, "0.1 dB" }, { "inputGain", 24.0f, "24.0 dB" },
        { "threshold", 1, "-51.8 dB  /  0.00" }, { "threshold", 2, "-45.7 dB  /  0.01" },
        { "threshold", 16, "-26.7 dB  /  0.05" }, { "threshold", 32, "-19.5 dB  /  0.11" },
        { "threshold", 64, "-11.1 dB  /  0.28" }, { "threshold", 96, "-5.1 dB  /  0.56" },
        { "threshold", 100, "-4.4 dB  /  0.60" }, { "threshold", 120, "-1.1 dB  /  0.88" },
        { "threshold", 126, "-0.2 dB  /  0.98" }, { "threshold", 127, "0.0 dB  /  1.00" },
        { "post", 0, "0%  (-inf dB)" }, { "post", 1, "1%  (-54.5 dB)" }, { "post", 2, "1%  (-48.4 dB)" },
        { "post", 4, "2%  (-42.2 dB)" }, { "post", 12, "8%  (-32.0 dB)" }, { "post", 20, "12%  (-26.8 dB)" },
        { "post", 64, "40%  (-12.7 dB)" }, { "post", 80, "50%  (-9.2 dB)" }, { "post", 100, "62%  (-5.2 dB)" },
        { "post", 127, "79%  (-0.2 dB)" }, { "post", 128, "80%  (0.0 dB)" }, { "post", 129, "81%  (0.2 dB)" },
        { "post", 140, "88%  (2.1 dB)" }, { "post", 160, "100%  (5.6 dB)" },
        { "flTrim", 1, "On" }, { "flTrim", 0, "Off" },
    };

    for (const auto& c : cases)
    {
        auto* p = processor.parameters.getParameter (c.id);
        // A short maximum length must never cut the text.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.plain), 4), c.text) << c.id << " " << c.plain;
    }

    // The boolean text switches at a normalised 0.5: 0.5 reads On and 0.49 reads Off.
    const juce::AudioProcessorParameter& trim = *processor.flTrimParam;
    EXPECT_EQ (trim.getText (0.5f, 0), "On");
    EXPECT_EQ (trim.getText (0.49f, 0), "Off");
}

TEST (Parameters, PostPercentRoundsHalvesToEven)
{
    SoftClipAudioProcessor processor;
    for (int v = 4; v <= 156; v += 8)
    {
        // Every v = 4 + 8k gives v * 100 / 160 = 2.5 + 5k, an exact half, so the expected percent
        // is the truncated value if even, else one more: v = 4 gives 2.5, expecting 2; v = 12
        // gives 7.5, expecting 8.
        const int expected = (v * 100 / 160) % 2 == 0 ? v * 100 / 160 : v * 100 / 160 + 1;
        const juce::RangedAudioParameter& post = *processor.postParam;
        const auto text = post.getText (post.convertTo0to1 ((float) v), 0);
        // Only the integer before the percent sign is compared.
        EXPECT_EQ (text.upToFirstOccurrenceOf ("%", false, false).getIntValue(), expected) << v;
    }
}

TEST (Parameters, TextToValueUsesFrameworkReaders)
{
    SoftClipAudioProcessor processor;
    // Plain value the parameter's text reader returns, after clamping to the range.
    auto plainFor = [] (juce::RangedAudioParameter* p, const char* text) { return p->convertFrom0to1 (p->getValueForText (text)); };
    EXPECT_FLOAT_EQ (plainFor (processor.inputGainParam, "3.5 dB"), 3.5f);
    // Out of range: -30 clamps to the -24 dB minimum.
    EXPECT_FLOAT_EQ (plainFor (processor.inputGainParam, "-30"), -24.0f);
    // The display is not inverted: the reader takes the leading -4.4, which clamps to the
    // threshold minimum of 1.
    EXPECT_FLOAT_EQ (plainFor (processor.thresholdParam, "-4.4 dB  /  0.60"), 1.0f);
    EXPECT_FLOAT_EQ (plainFor (processor.postParam, "80%  (0.0 dB)"), 80.0f);
    // Any text other than a recognised true word reads as off.
    EXPECT_EQ (plainFor (processor.flTrimParam, "Yes"), 1.0f);
    EXPECT_EQ (plainFor (processor.flTrimParam, "maybe"), 0.0f);
}

//==============================================================================
TEST (PostGainTable, EndpointsAndMonotonic)
{
    // The table is indexed by the post value 0..160: index 0 silences, 128 is unity, and entries
    // rise strictly.
    const auto& table = softclip::kPostGainTable;
    EXPECT_EQ (table[0], 0.0f);
    EXPECT_EQ (bitsOf (table[64]), 0x3E6D38EFu);
    EXPECT_EQ (table[128], 1.0f);
    EXPECT_EQ (bitsOf (table[160]), 0x3FF39E92u);
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT (table[i - 1], table[i]) << i;
    EXPECT_EQ (bitsOf (kFlTrimGain), 0x3EC77B25u);
}

// One worked clip: plain threshold and post values, the input sample and the expected output bit
// pattern.
struct ClipCase
{
    int threshold;
    int post;
    float input;
    std::uint32_t outputBits;
};

// Lets gtest print a failing case by its settings instead of raw bytes.
static void PrintTo (const ClipCase& c, std::ostream* os)
{
    *os << "threshold " << c.threshold << ", post " << c.post << ", x " << c.input;
}

class WorkedNumbers : public Fixture, public ::testing::WithParamInterface<ClipCase> {};

// Input gain stays at its default, so the only effects are the clip curve and the post gain.
TEST_P (WorkedNumbers, OutputIsBitExact)
{
    const auto c = GetParam();
    set ("threshold", (float) c.threshold);
    set ("post", (float) c.post);

    // The same value on a mono and a stereo bus; a negated copy checks the curve is odd.
    auto out = process ({ { c.input, -c.input } });
    EXPECT_EQ (bitsOf (out.getSample (0, 0)), c.outputBits) << c.input;
    // The negated input must give the positive result's pattern with the sign bit flipped, except
    // that a +0 result is also expected for the negated input.
    EXPECT_EQ (bitsOf (out.getSample (0, 1)), c.outputBits ^ (c.outputBits == 0 ? 0u : 0x80000000u)) << -c.input;
}

// At threshold 100 and unity post, 0.5 and 0.78125 pass unchanged while larger inputs bend toward
// 1.0, reaching it by 8.0; other rows vary post gain and threshold.
INSTANTIATE_TEST_SUITE_P (Clip, WorkedNumbers, ::testing::Values (
    ClipCase { 100, 128, 0.5f, bitsOf (0.5f) },
    ClipCase { 100, 128, 0.78125f, bitsOf (0.78125f) },
    ClipCase { 100, 128, 0.9f, 0x3F5F758Eu },
    ClipCase { 100, 128, 1.0f, 0x3F6B6615u },
    ClipCase { 100, 128, 2.0f, 0x3F7FC973u },
    ClipCase { 100, 128, 4.0f, 0x3F7FFFFFu },
    ClipCase { 100, 128, 8.0f, 0x3F800000u },
    ClipCase { 100, 128, floatFromBits (0x4087A977u), 0x3F800000u },
    ClipCase { 100, 160, 1.0f, 0x3FE003B5u },
    ClipCase { 100, 64, 1.0f, 0x3E5A21DCu },
    ClipCase { 127, 128, 1.0f, 0x3F7F43A5u },
    ClipCase { 64, 128, 1.0f, 0x3F50E954u },
    ClipCase { 1, 128, 0.5f, 0x3ECAAABFu }));

// With post 0 the table gives gain 0, so 1.0 becomes +0 and -1.0 becomes -0; the input peak is
// still the largest magnitude, 1.0, from 1, -1, 0.25 and -0.5.
TEST_F (Fixture, PostZeroSilencesButInputIsStillMetered)
{
    processor.prepareToPlay (240.0, 4); // 4 samples per frame
    set ("post", 0.0f);
    auto out = process ({ { 1.0f, -1.0f, 0.25f, -0.5f } });
    EXPECT_EQ (bitsOf (out.getSample (0, 0)), 0u);
    EXPECT_EQ (bitsOf (out.getSample (0, 1)), 0x80000000u);
    ASSERT_EQ (frameCount(), 1);
    EXPECT_EQ (frame (0).inPeak, 1.0f);
    EXPECT_EQ (frame (0).outPeak, 0.0f);
}

// Setting threshold 0 clamps to 1, so 0.5 gives the threshold-1 worked result.
TEST_F (Fixture, ParameterValuesAreClampedBeforeUse)
{
    // The parameters cannot leave their ranges, so the clamps show only through extreme settings.
    set ("threshold", 0.0f);
    EXPECT_EQ (processor.thresholdParam->get(), 1);
    EXPECT_EQ (bitsOf (process ({ { 0.5f } }).getSample (0, 0)), 0x3ECAAABFu);

    set ("threshold", 500.0f);
    set ("post", 500.0f);
    EXPECT_EQ (processor.postParam->get(), 160);
    const float y = floatFromBits (0x3F7F43A5u);
    // Post is applied after the clip as a plain multiply: the threshold-127 clip of 1.0 times
    // table entry 160.
    EXPECT_EQ (process ({ { 1.0f } }).getSample (0, 0), y * softclip::kPostGainTable[160]);
}

// With default settings the gain is already 1.0, so there is no ramp and signed zeros and the
// smallest normal float keep their exact bits.
TEST_F (Fixture, UnityGainLeavesSamplesBelowTheKneeUntouched)
{
    const float values[] = { 0.0f, -0.0f, 0.25f, -0.78125f, 1.0e-3f, std::numeric_limits<float>::min() };
    juce::AudioBuffer<float> buffer (2, (int) std::size (values));
    for (int i = 0; i < (int) std::size (values); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, values[i]);

    processor.processBlock (buffer, midi);

    for (int i = 0; i < (int) std::size (values); ++i)
        EXPECT_EQ (bitsOf (buffer.getSample (1, i)), bitsOf (values[i])) << i;
}

// At 60 Hz each frame is one sample, so each sample's peaks land in their own frame.
TEST_F (Fixture, NonFiniteAndDenormalSamples)
{
    processor.prepareToPlay (60.0, 4); // one sample per frame
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = floatFromBits (0x00000010u);
    set ("post", 160.0f);

    // Expected: NaN keeps its sign, infinities clip to plus or minus the post gain, and denormals
    // flush to signed zeros. In the meter a NaN or denormal frame reads zero peaks and an infinite
    // input is metered as infinity.
    auto out = process ({ { -nan, inf, -inf, denormal, -denormal } });
    const float postGain = softclip::kPostGainTable[160];

    EXPECT_TRUE (std::isnan (out.getSample (0, 0)));
    EXPECT_TRUE (std::signbit (out.getSample (0, 0)));
    EXPECT_EQ (out.getSample (0, 1), postGain);
    EXPECT_EQ (out.getSample (0, 2), -postGain);
    EXPECT_EQ (bitsOf (out.getSample (0, 3)), 0u);
    EXPECT_EQ (bitsOf (out.getSample (0, 4)), 0x80000000u);

    ASSERT_EQ (frameCount(), 5);
    const MeterFrame expected[] = { { 0, 0 }, { inf, postGain }, { inf, postGain }, { 0, 0 }, { 0, 0 } };
    for (int f = 0; f < 5; ++f)
    {
        EXPECT_EQ (frame (f).inPeak, expected[f].inPeak) << f;
        EXPECT_EQ (frame (f).outPeak, expected[f].outPeak) << f;
    }
}

//==============================================================================
TEST_F (Fixture, RampExampleAndNextBlockStartsAtTarget)
{
    // Steer the target to exactly 0.5 through the trim-free gain path: start at 1.0, aim at 0.5.
    processor.prepareToPlay (44100.0, 4);
    // Only the input gain moves, so the target stays clear of the trim.
    set ("inputGain", -6.0f);
    const float target = nextGridGain (-6.0f);

    auto out = process ({ { 0.5f, 0.5f, 0.5f, 0.5f } });
    // The ramp adds a fixed step of (target - previous) / block length per sample starting from
    // the previous gain, so the last sample gets 1 + 3 * inc, one step short of the target; with
    // -6 dB the step is about -0.1247.
    const float inc = (target - 1.0f) / 4.0f;
    float g = 1.0f;
    for (int i = 0; i < 4; ++i, g += inc)
        EXPECT_EQ (bitsOf (out.getSample (0, i)), bitsOf (0.5f * g)) << i;
    // After the block the stored gain is exactly the target, so the next block has no ramp.
    EXPECT_EQ (bitsOf (SoftClipProcessorProbe::currentGain (processor)), bitsOf (target));

    // A steady gain multiplies every sample by exactly the target.
    out = process ({ { 0.5f, 0.25f } });
    EXPECT_EQ (bitsOf (out.getSample (0, 0)), bitsOf (0.5f * target));
    EXPECT_EQ (bitsOf (out.getSample (0, 1)), bitsOf (0.25f * target));
}

TEST_F (Fixture, RampStepsByExactIncrementsOnEveryChannel)
{
    // From a previous gain of 1.5 back to unity over four samples: increments of exactly -0.125.
    SoftClipProcessorProbe::currentGain (processor) = 1.5f;
    // Channel 0 with 1.5 then 1.375, 1.25 and 1.125 gives the listed values, all exact in float.
    auto out = process ({ { 0.5f, 0.5f, 0.5f, 0.5f }, { -0.25f, -0.25f, -0.25f, -0.25f } });
    const float expected0[] = { 0.75f, 0.6875f, 0.625f, 0.5625f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), expected0[i]) << i;
        EXPECT_EQ (out.getSample (1, i), -expected0[i] / 2.0f) << i; // each channel restarts the ramp
    }
    // The stored gain ends exactly on the unity target, not on the last sample's 1.125.
    EXPECT_EQ (SoftClipProcessorProbe::currentGain (processor), 1.0f);
}

TEST_F (Fixture, TrimRampsOnceThenHoldsExactly)
{
    // With trim on and input gain at 0 dB, the target is the trim gain alone.
    set ("flTrim", 1.0f);
    auto out = process ({ { 0.5f, 0.5f, 0.5f, 0.5f } });
    const float inc = (kFlTrimGain - 1.0f) / 4.0f;
    float g = 1.0f;
    for (int i = 0; i < 4; ++i, g += inc)
        EXPECT_EQ (bitsOf (out.getSample (0, i)), bitsOf (0.5f * g)) << i;
    // The stored gain equals kFlTrimGain's bits, so the second block applies the trim with no
    // ramp.
    EXPECT_EQ (bitsOf (SoftClipProcessorProbe::currentGain (processor)), 0x3EC77B25u);

    out = process ({ { 0.5f } });
    EXPECT_EQ (bitsOf (out.getSample (0, 0)), bitsOf (0.5f * kFlTrimGain));
}

// A block with no samples still sets the stored gain to the target, so the next block does not
// ramp from the old gain.
TEST_F (Fixture, EmptyAndClearBuffersStillTakeTheTargetGain)
{
    set ("inputGain", 6.0f);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (SoftClipProcessorProbe::currentGain (processor), nextGridGain (6.0f));
    EXPECT_EQ (frameCount(), 0);

    set ("inputGain", -6.0f);
    juce::AudioBuffer<float> silent (2, 16);
    silent.clear();
    ASSERT_TRUE (silent.hasBeenCleared());
    processor.processBlock (silent, midi);
    // A cleared buffer is processed like any other and loses its cleared flag, while zeros stay
    // zero.
    EXPECT_FALSE (silent.hasBeenCleared());
    EXPECT_EQ (SoftClipProcessorProbe::currentGain (processor), nextGridGain (-6.0f));
    EXPECT_EQ (silent.getMagnitude (0, 16), 0.0f);

    juce::AudioBuffer<float> clearedButEmpty (1, 0);
    clearedButEmpty.clear();
    processor.processBlock (clearedButEmpty, midi);
    // The flag is dropped even when the block has no samples.
    EXPECT_FALSE (clearedButEmpty.hasBeenCleared());
}

// Channel index 64, the 65th, gets only the ramped gain: it is neither clipped, post-scaled nor
// metered. Channel 63 at 0.1 * g, about 0.2, sits below the knee, so only table entry 64 scales
// it.
TEST_F (Fixture, ChannelsPastSixtyFourAreOnlyRamped)
{
    processor.prepareToPlay (60.0, 1);
    set ("inputGain", 6.0f);
    set ("post", 64.0f);
    const float g = nextGridGain (6.0f);
    // One block brings the stored gain to the target, so the next block applies g with no ramp.
    process ({ { 0.0f } }); // settle the ramp

    juce::AudioBuffer<float> buffer (65, 1);
    for (int ch = 0; ch < 65; ++ch)
        buffer.setSample (ch, 0, ch == 64 ? 3.0f : 0.1f);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (64, 0), 3.0f * g);
    EXPECT_EQ (buffer.getSample (63, 0), 0.1f * g * softclip::kPostGainTable[64]);
    const auto newest = frame (frameCount() - 1);
    // The frame's input peak comes from the metered channels, not from the 3.0 * g on the last
    // one.
    EXPECT_EQ (newest.inPeak, 0.1f * g);
}

// The meter counts samples, not channel data: 735 samples at 44.1 kHz close one frame with zero
// peaks even with no channels.
TEST_F (Fixture, NoChannelsStillAdvancesTheMeter)
{
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> none (0, 735);
    processor.processBlock (none, midi);
    ASSERT_EQ (frameCount(), 1);
    EXPECT_EQ (frame (0).inPeak, 0.0f);
    EXPECT_EQ (frame (0).outPeak, 0.0f);
}

//==============================================================================
TEST (MeterFrameLength, FollowsTheSampleRate)
{
    SoftClipAudioProcessor processor;
    const std::pair<double, int> cases[] = { { 44100, 735 }, { 48000, 800 }, { 96000, 1600 }, { 192000, 3200 },
                                             { 22050, 368 }, { 8000, 133 }, { 30, 1 }, { 20, 1 }, { 0, 1 } };
    for (auto [rate, samples] : cases)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (SoftClipProcessorProbe::samplesPerMeterFrame (processor), samples) << rate;
    }
}

// At 240 Hz a frame is four samples: block one's ten samples close two frames and leave two
// pending, and block two's ten bring the total to 20, five frames, none pending.
TEST_F (Fixture, MeterFramesSpanBlockBoundaries)
{
    processor.prepareToPlay (240.0, 10); // 4 samples per frame

    // Sample k of the stream has magnitude k / 100, so each frame's peak names its last sample.
    int k = 0;
    for (int block = 0; block < 2; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 10);
        for (int i = 0; i < 10; ++i, ++k)
        {
            buffer.setSample (0, i, (float) (k + 1) / 100.0f);
            buffer.setSample (1, i, -(float) (k + 1) / 200.0f);
        }
        processor.processBlock (buffer, midi);
        EXPECT_EQ (frameCount(), block == 0 ? 2 : 5);
        EXPECT_EQ (SoftClipProcessorProbe::pendingSamples (processor), block == 0 ? 2 : 0);
    }

    for (int f = 0; f < 5; ++f)
    {
        EXPECT_EQ (frame (f).inPeak, (float) (4 * f + 4) / 100.0f) << f;
        // Outputs peak at 0.2, below the knee, so output peaks equal input peaks.
        EXPECT_EQ (frame (f).outPeak, (float) (4 * f + 4) / 100.0f) << f;
    }
}

// Six samples at four per frame close one frame of peak 0.5 and leave the two 0.7 samples pending.
TEST_F (Fixture, PrepareDropsThePartialFrameButKeepsTheRing)
{
    processor.prepareToPlay (240.0, 10);
    process ({ { 0.5f, 0.5f, 0.5f, 0.5f, 0.7f, 0.7f } });
    ASSERT_EQ (frameCount(), 1);
    ASSERT_EQ (SoftClipProcessorProbe::pendingSamples (processor), 2);

    // Preparing again drops only the pending partial frame; written frames and the count remain.
    processor.prepareToPlay (240.0, 10);
    EXPECT_EQ (SoftClipProcessorProbe::pendingSamples (processor), 0);
    EXPECT_EQ (SoftClipProcessorProbe::pendingInPeak (processor), 0.0f);
    EXPECT_EQ (frameCount(), 1);
    EXPECT_EQ (frame (0).inPeak, 0.5f);

    process ({ { 0.1f, 0.1f, 0.1f } });
    EXPECT_EQ (frameCount(), 1);
    process ({ { 0.2f } });
    ASSERT_EQ (frameCount(), 2);
    EXPECT_EQ (frame (1).inPeak, 0.2f); // the dropped 0.7 never reaches a frame
}

// The count is set to the largest 32-bit value and two one-sample frames are written, so it wraps
// to the minimum plus one.
TEST_F (Fixture, CounterWrapsWithoutLosingTheRingIndex)
{
    processor.prepareToPlay (60.0, 1);
    processor.meterWriteCount.store (std::numeric_limits<std::int32_t>::max());
    process ({ { 0.25f, 0.5f } });
    EXPECT_EQ (frameCount(), std::numeric_limits<std::int32_t>::min() + 1);
    EXPECT_EQ (frame (1023).inPeak, 0.25f); // frame 2^31 - 1 lives in entry 1023
    EXPECT_EQ (frame (0).inPeak, 0.5f);     // frame 2^31 wraps to entry 0
}

// Eight silent samples at one per frame write eight frames into a only; b keeps its count and
// unity gain.
TEST (Independence, TwoProcessorsShareNoAudioState)
{
    SoftClipAudioProcessor a, b;
    a.prepareToPlay (60.0, 1);
    b.prepareToPlay (60.0, 1);
    setPlain (*a.inputGainParam, 6.0f);
    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    juce::MidiBuffer midi;
    a.processBlock (buffer, midi);
    EXPECT_EQ (a.meterWriteCount.load(), 8);
    EXPECT_EQ (b.meterWriteCount.load(), 0);
    EXPECT_EQ (SoftClipProcessorProbe::currentGain (b), 1.0f);
}

//==============================================================================
TEST (BusLayouts, OnlyMatchingMonoOrStereo)
{
    // Only a single input and output with matching mono or stereo sets are accepted; mismatched,
    // disabled, multichannel and two discrete channels are rejected.
    SoftClipAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set in; Set out; bool ok; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout with no input bus is also rejected.
    juce::AudioProcessor::BusesLayout absent;
    absent.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (absent));
}

//==============================================================================
TEST_F (Fixture, ProcessBlockIsRealTimeSafe)
{
    // Random samples in [-2, 2) push peaks past the knee so the clip path runs.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (42);

    const unsigned int before = _mm_getcsr();
    int allocations = 0;

    for (int block = 0; block < 64; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 4.0f - 2.0f);

        // Automation between blocks moves every parameter, so ramps and the trim are exercised.
        set ("inputGain", (float) (block % 13) - 6.0f);
        // Threshold runs 1, 3 and so on up to 127 at block 63, and post wraps through 0..160.
        set ("threshold", (float) (1 + block * 2));
        set ("post", (float) (block * 3 % 161));
        set ("flTrim", (float) (block % 2));

        // Parameters are set before counting starts, so only processBlock's own allocations are
        // counted.
        allocationCount = 0;
        countAllocations = true;
        processor.processBlock (buffer, midi);
        countAllocations = false;
        allocations += allocationCount.load();

        // The floating-point control word must be the same after every call as before the loop.
        EXPECT_EQ (_mm_getcsr(), before);
    }

    EXPECT_EQ (allocations, 0);
}

// Clearing 0x8040 turns off flush-to-zero and denormals-are-zero, so the caller's mode differs
// from any mode processBlock sets.
TEST_F (Fixture, ProcessBlockRestoresTheCallersFloatingPointMode)
{
    const unsigned int original = _mm_getcsr();
    _mm_setcsr ((original & ~0x8040u) | 0x6000u); // round toward zero, denormals on
    const unsigned int callers = _mm_getcsr();

    auto out = process ({ { floatFromBits (0x00000010u), 2.0f } });
    const unsigned int after = _mm_getcsr();
    _mm_setcsr (original);

    EXPECT_EQ (after, callers);
    // The denormal is still flushed to +0, so processBlock sets its own mode during the block and
    // restores the caller's afterwards.
    EXPECT_EQ (bitsOf (out.getSample (0, 0)), 0u); // flushed inside the call regardless
}
