#pragma once

#include <cstddef>
#include <cstdint>

// The libFuzzer entry points; FuzzTarget.cpp gives every target the framework's message machinery.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
