// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Writes the vector file that replay_test.cpp checks: the x87's results for
// every pair of the representative operands under every operation, then
// pairs from the seeded generator. x86 only.
//
//   tevu_extended_vectors [output-file]    (standard output without one)

#include "operands.hpp"
#include "operation.hpp"
#include "vector_format.hpp"
#include "x87_reference.hpp"

#if !TEVU_PLATFORM_X86
#error "the vector generator needs the x87"
#endif

#include <cpuid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace tevu::extended::testing;

// Produces a text file of reference results: a header of # lines, then one line per operation and
// operand pair with the value the x87 gives. main checks the x87's precision and the arguments,
// picks the stream and hands it to writeVectors, which does the rest through writeHeader and
// writeVector. The fixed seed makes the generated pairs the same on every run.
constexpr std::uint64_t kSeed = 0x7E5DF11E;
constexpr int kGeneratedPerOperation = 150;

// Reads the brand string from three CPUID leaves, 16 bytes each and 48 in all, and trims the
// spaces around it. A processor without these leaves, or with a blank name, gives "unknown".
std::string processorName()
{
    unsigned registers[12] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        if (__get_cpuid(0x80000002 + leaf, &registers[4 * leaf], &registers[4 * leaf + 1],
                        &registers[4 * leaf + 2], &registers[4 * leaf + 3]) == 0) {
            return "unknown";
        }
    }
    // The extra zero byte ends the string even when the processor fills all 48 bytes.
    char name[sizeof registers + 1] = {};
    std::memcpy(name, registers, sizeof registers);
    std::string text = name;
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "unknown" : text.substr(first, last - first + 1);
}

void writeHeader(std::ostream& out)
{
    out << "# Arithmetic vectors for the software x87 extended real (tevu::extended).\n"
           "# One per line: operation, operand a, operand b, and the result of a op b\n"
           "# (sub is a - b, div is a / b). Each value is its sign and exponent (4 hex\n"
           "# digits) followed by its significand (16 hex digits).\n"
           "#\n"
           "# Written by tevu_extended_vectors from the results of the x87 itself, with\n"
           "# control word 0x037F (every exception masked, 64-bit precision, round to\n"
           "# nearest), on: "
        << processorName()
        << "\n"
           "# First every pair of a fixed set of operands of every class under every\n"
           "# operation, then "
        << kGeneratedPerOperation << " pairs per operation from the seeded generator (seed 0x"
        << std::hex << kSeed << std::dec << ").\n";
}

void writeVector(std::ostream& out, Operation operation, tevu::extended::Extended a,
                 tevu::extended::Extended b)
{
    out << formatVector({operation, a, b, x87Apply(operation, a, b)}) << '\n';
}

void writeVectors(std::ostream& out)
{
    writeHeader(out);
    for (const Operation operation : kOperations) {
        for (const auto a : representativeOperands()) {
            for (const auto b : representativeOperands()) {
                writeVector(out, operation, a, b);
            }
        }
    }
    // One generator serves the operations in turn, so changing the count per operation or the
    // order of kOperations changes the pairs that follow.
    OperandGenerator generator(kSeed);
    for (const Operation operation : kOperations) {
        for (int i = 0; i < kGeneratedPerOperation; ++i) {
            const auto [a, b] = generator.next(operation);
            writeVector(out, operation, a, b);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the output file is opened, so a machine with an unsuitable x87 leaves an
    // existing file as it was.
    if (!x87KeepsFullPrecision()) {
        std::cerr << "tevu_extended_vectors: this x87 does not keep 64-bit significands\n";
        return 1;
    }
    if (argc > 2) {
        std::cerr << "usage: tevu_extended_vectors [output-file]\n";
        return 2;
    }
    if (argc == 1) {
        writeVectors(std::cout);
        return std::cout ? 0 : 1;
    }
    std::ofstream file(argv[1]);
    writeVectors(file);
    // Closing flushes the last buffered lines, so the test below also catches a write that fails
    // only then, along with a failed open.
    file.close();
    if (!file) {
        std::cerr << "tevu_extended_vectors: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
