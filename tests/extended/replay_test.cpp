// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Replays the vectors recorded on the x87 (vectors.txt, written by
// tevu_extended_vectors) on any target.

#include "extended/extended.hpp"
#include "operation.hpp"
#include "vector_format.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#ifndef TEVU_EXTENDED_VECTORS
#error "TEVU_EXTENDED_VECTORS must name the vector file"
#endif

namespace tevu::extended::testing {
namespace {

TEST(RecordedVectors, AllReproduced)
{
    std::ifstream file(TEVU_EXTENDED_VECTORS);
    ASSERT_TRUE(file) << "cannot open " << TEVU_EXTENDED_VECTORS;

    long vectors = 0;
    long mismatches = 0;
    std::string report;
    std::string line;
    for (long number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto vector = parseVector(line);
        ASSERT_TRUE(vector) << "line " << number << " is not a vector: " << line;
        ++vectors;
        const Extended result = apply(vector->operation, vector->a, vector->b);
        if (!sameEncoding(result, vector->result) && ++mismatches <= 10) {
            report += "line " + std::to_string(number) + ": " + line + "  unit gives " +
                      formatValue(result) + '\n';
        }
    }
    // A truncated or emptied file must not pass quietly.
    EXPECT_GE(vectors, 4000);
    EXPECT_EQ(mismatches, 0) << report;
}

}  // namespace
}  // namespace tevu::extended::testing
