#include "FuzzTarget.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree starts a timer, which needs the message machinery. It stays up until the
    // process ends: shutting it down from a static destructor would run after the framework's own statics.
    juce::initialiseJuce_GUI();
    return 0;
}
