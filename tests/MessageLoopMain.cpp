#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

// Runs the tests as a host runs a plug-in: this, the main thread, runs the framework's message
// loop, and the tests run on a thread of their own, the way a host's audio and automation threads
// do, reaching the message thread through the message manager.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto& messageManager = *juce::MessageManager::getInstance();

    int result = 1;
    std::thread tests ([&]
    {
        result = RUN_ALL_TESTS();
        messageManager.stopDispatchLoop();
    });

    messageManager.runDispatchLoop();
    tests.join();
    return result;
}
