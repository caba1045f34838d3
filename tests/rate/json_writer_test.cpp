// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The JSON writer: every string it writes is valid JSON that reads back as
// the text given (each byte outside valid UTF-8 as U+FFFD), commas and
// indentation follow each container's layout, a figure JSON cannot hold is
// null, and a call out of order is refused. nlohmann/json, a reader of its
// own, is the judge of validity.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rate/json_writer.hpp"

namespace {

using namespace tevu::rate;
using Json = nlohmann::json;

// Checks jsonString and JsonWriter from two sides: tables of exact expected bytes, and
// nlohmann/json as an independent parser of what was written. The string tests call jsonString
// directly, first on chosen inputs, then on byte sequences generated in loops. The writer tests
// describe a document as a function that makes calls on a JsonWriter; written() runs it on a new
// writer and takes the text, which can be had only once the document is complete. The last test
// drives its writers itself, since most of its calls are meant to throw.
const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

TEST(JsonString, EachCharacterTakesItsEscapeAndEachInvalidByteBecomesTheReplacement)
{
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    std::vector<Case> cases = {
        {"plain", "plain", "\"plain\""},
        {"empty", "", "\"\""},
        {"quote and backslash", "a \"quoted\" \\ path", "\"a \\\"quoted\\\" \\\\ path\""},
        {"tab, line feed, U+0001", std::string{"tab\there\nnew\x01"},
         "\"tab\\u0009here\\u000anew\\u0001\""},
        {"U+0000", std::string{"a\0b", 3}, "\"a\\u0000b\""},
        {"U+001F and U+007F", "\x1f\x7f", "\"\\u001f\x7f\""},
        {"two-byte UTF-8", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"three-byte UTF-8, the last before and first after the surrogates",
         "\xe2\x82\xac \xed\x9f\xbf \xee\x80\x80", "\"\xe2\x82\xac \xed\x9f\xbf \xee\x80\x80\""},
        {"four-byte UTF-8 up to U+10FFFF", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         "\"\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
        {"a lone continuation byte", "a\x80z", "\"a" + replacement + "z\""},
        {"a lead byte at the end", "host\xc3", "\"host" + replacement + "\""},
        {"a sequence cut short by ASCII", "\xe2\x82x", "\"" + replacement + replacement + "x\""},
        {"an overlong two-byte form", "\xc0\xaf", "\"" + replacement + replacement + "\""},
        {"an overlong three-byte form", "\xe0\x80\xaf",
         "\"" + replacement + replacement + replacement + "\""},
        {"a surrogate", "\xed\xa0\x80", "\"" + replacement + replacement + replacement + "\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80",
         "\"" + replacement + replacement + replacement + replacement + "\""},
        {"bytes no UTF-8 uses", "\xf5\xfe\xff",
         "\"" + replacement + replacement + replacement + "\""},
        {"Latin-1 between valid characters", "\xe9t\xc3\xa9", "\"" + replacement + "t\xc3\xa9\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonString(c.text), c.written) << c.what;
    }
}

// Every string of one or two bytes, and the three- and four-byte sequences
// around every boundary of the second byte's ranges: what nlohmann/json
// takes for valid UTF-8 reads back as it is, and whatever else reads back
// as valid JSON holding U+FFFD.
TEST(JsonString, WhateverTheBytesTheStringIsValidJsonAndKeepsValidUtf8)
{
    // The library's own serializer decides which branch applies: dump() in its default mode throws
    // type_error for a string that is not UTF-8. The ASSERT macros return from this lambda alone,
    // so a failing input is reported and the loops go on to the next.
    const auto check = [](const std::string& text) {
        bool valid = true;
        try {
            static_cast<void>(Json(text).dump());
        } catch (const Json::type_error&) {
            valid = false;
        }
        const std::string written = jsonString(text);
        const Json read = Json::parse(written, nullptr, false);
        ASSERT_FALSE(read.is_discarded()) << "not JSON: " << written;
        if (valid) {
            ASSERT_EQ(read.get<std::string>(), text) << written;
        } else {
            // One U+FFFD anywhere is enough here; how many a given sequence yields is fixed by the
            // table in the test before.
            ASSERT_NE(read.get<std::string>().find(replacement), std::string::npos) << written;
        }
    };
    for (unsigned first = 0; first < 0x100; ++first) {
        check(std::string(1, static_cast<char>(first)));
        for (unsigned second = 0; second < 0x100; ++second) {
            // The braces make a string of exactly two chars, so a zero byte in either place counts
            // as text.
            check({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    // Neighbours on both sides of each limit a second byte can have: 80 to bf in general, from a0
    // after e0, up to 9f after ed, from 90 after f0, up to 8f after f4. So ed 9f is tried as well
    // as ed a0, where the surrogates begin.
    const unsigned char edges[] = {0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0};
    for (unsigned lead = 0xe0; lead < 0xf8; ++lead) {
        for (const unsigned char second : edges) {
            for (const unsigned char third : edges) {
                const std::string three = {static_cast<char>(lead), static_cast<char>(second),
                                           static_cast<char>(third)};
                check(three);
                // A fourth byte of 80 completes a four-byte character when the lead is f0 to f4
                // and the middle bytes fit; after a finished three-byte character it is a stray
                // continuation.
                check(three + '\x80');
                // c0 occurs nowhere in valid UTF-8, so these strings must all come back with a
                // replacement.
                check(three + '\xc0');
            }
        }
    }
}

// Builds a document through `events` and returns its text.
std::string written(const std::function<void(JsonWriter&)>& events)
{
    // A new writer per call keeps the cases apart. The events have to close what they open, since
    // text() throws logic_error on an unfinished document.
    JsonWriter json;
    events(json);
    return json.text();
}

TEST(JsonWriter, CommasAndIndentationFollowEachContainersLayout)
{
    struct Case {
        const char* what;
        std::function<void(JsonWriter&)> events;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one value alone", [](JsonWriter& json) { json.integer(7); }, "7\n"},
        {"members one to a line",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.key("a");
             json.integer(1);
             json.key("b \"q\"");
             json.string("x");
             json.endObject();
         },
         "{\n  \"a\": 1,\n  \"b \\\"q\\\"\": \"x\"\n}\n"},
        {"empty containers",
         [](JsonWriter& json) {
             json.beginArray(Layout::lines);
             json.beginArray(Layout::oneLine);
             json.endArray();
             json.beginObject(Layout::oneLine);
             json.endObject();
             // An empty container of lines still breaks before its closing bracket, which stands
             // at the container's own indentation, whereas the empty one-line ones above come out
             // as [] and {}.
             json.beginArray(Layout::lines);
             json.endArray();
             json.endArray();
         },
         "[\n  [],\n  {},\n  [\n  ]\n]\n"},
        {"one-line containers inside containers of lines",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.key("steps");
             json.beginArray(Layout::lines);
             // Each open container of lines adds two spaces: this object is the third one open, so
             // its members stand six spaces in and its closing brace four.
             json.beginObject(Layout::lines);
             json.key("times");
             json.beginArray(Layout::oneLine);
             json.integer(1);
             json.integer(2);
             json.integer(3);
             json.endArray();
             json.key("work");
             json.beginObject(Layout::oneLine);
             json.key("reads");
             json.integer(4);
             json.key("writes");
             json.integer(5);
             json.endObject();
             json.endObject();
             json.beginObject(Layout::lines);
             json.key("on");
             json.boolean(true);
             json.endObject();
             json.endArray();
             json.key("off");
             json.boolean(false);
             json.endObject();
         },
         "{\n"
         "  \"steps\": [\n"
         "    {\n"
         "      \"times\": [1, 2, 3],\n"
         "      \"work\": {\"reads\": 4, \"writes\": 5}\n"
         "    },\n"
         "    {\n"
         "      \"on\": true\n"
         "    }\n"
         "  ],\n"
         "  \"off\": false\n"
         "}\n"},
        {"integers at the ends of their ranges",
         [](JsonWriter& json) {
             json.beginArray(Layout::oneLine);
             json.integer(std::numeric_limits<std::int64_t>::min());
             // The sign must follow the argument's type: -1 of 32 bits stays -1, and the largest
             // 64-bit unsigned value would print as -1 if it passed through a signed one.
             json.integer(std::int32_t{-1});
             json.integer(std::uint32_t{0});
             json.integer(std::numeric_limits<std::uint64_t>::max());
             json.endArray();
         },
         "[-9223372036854775808, -1, 0, 18446744073709551615]\n"},
        {"reals to their places",
         [](JsonWriter& json) {
             json.beginArray(Layout::oneLine);
             json.real(1.0, 4);
             // The second argument is the count of places after the point, with rounding to the
             // nearest: 83.3751 lies above 83.375 and gives 83.38, while 1.0 keeps its four zeros
             // and 12.7 with no places is 13 without a point.
             json.real(83.3751, 2);
             json.real(2.0 / 3.0, 4);
             json.real(-0.5, 1);
             json.real(12.7, 0);
             json.endArray();
         },
         "[1.0000, 83.38, 0.6667, -0.5, 13]\n"},
        {"figures JSON cannot hold as null",
         [](JsonWriter& json) {
             json.beginArray(Layout::oneLine);
             json.real(std::numeric_limits<double>::quiet_NaN(), 4);
             json.real(std::numeric_limits<double>::infinity(), 2);
             json.real(-std::numeric_limits<double>::infinity(), 2);
             json.endArray();
         },
         "[null, null, null]\n"},
    };
    for (const Case& c : cases) {
        const std::string text = written(c.events);
        EXPECT_EQ(text, c.text) << c.what;
        // Guards the table as well: expected text that is not JSON could satisfy the comparison
        // above but not the parser.
        EXPECT_FALSE(Json::parse(text, nullptr, false).is_discarded()) << c.what << ":\n" << text;
    }
}

TEST(JsonWriter, ARealOfEveryDigitTakesAllItsPlaces)
{
    // 1e300 takes 301 digits before the point: more than a small buffer.
    const std::string text = written([](JsonWriter& json) { json.real(1e300, 2); });
    // 301 digits, then .00, then the line feed that ends a document: 305 bytes.
    EXPECT_EQ(text.size(), 301u + 3 + 1) << text;
    EXPECT_EQ(text.substr(301), ".00\n") << text;
    EXPECT_EQ(Json::parse(text).get<double>(), 1e300);
}

TEST(JsonWriter, ACallOutOfOrderIsRefusedAndAnUnfinishedDocumentHasNoText)
{
    struct Case {
        const char* what;
        std::function<void(JsonWriter&)> events;
    };
    // In each case the calls before the last are legal, and the last is the one to be refused.
    const std::vector<Case> cases = {
        {"a value where a key belongs",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.integer(1);
         }},
        {"a key in an array",
         [](JsonWriter& json) {
             json.beginArray(Layout::lines);
             json.key("a");
         }},
        {"a key outside any container", [](JsonWriter& json) { json.key("a"); }},
        {"two keys in a row",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.key("a");
             json.key("b");
         }},
        {"an object closed after a key without its value",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.key("a");
             json.endObject();
         }},
        {"an array closed as an object",
         [](JsonWriter& json) {
             json.beginArray(Layout::lines);
             json.endObject();
         }},
        {"an object closed as an array",
         [](JsonWriter& json) {
             json.beginObject(Layout::lines);
             json.endArray();
         }},
        {"a close with nothing open", [](JsonWriter& json) { json.endArray(); }},
        {"a second value after the document's one",
         [](JsonWriter& json) {
             json.string("a");
             json.string("b");
         }},
        {"lines inside a one-line container",
         [](JsonWriter& json) {
             // The nesting is refused in this direction alone; a one-line container inside one of
             // lines is the ordinary case tested above.
             json.beginArray(Layout::oneLine);
             json.beginObject(Layout::lines);
         }},
        {"a negative count of places", [](JsonWriter& json) { json.real(1.0, -1); }},
    };
    for (const Case& c : cases) {
        JsonWriter json;
        EXPECT_THROW(c.events(json), std::logic_error) << c.what;
    }

    // One writer goes through the whole sequence, so a refused text() must leave it able to
    // continue: after both refusals the array can still be closed and the text is intact.
    JsonWriter json;
    EXPECT_FALSE(json.complete()) << "an empty document";
    EXPECT_THROW(json.text(), std::logic_error) << "an empty document";
    json.beginArray(Layout::lines);
    json.beginObject(Layout::oneLine);
    json.endObject();
    EXPECT_FALSE(json.complete()) << "an array left open";
    EXPECT_THROW(json.text(), std::logic_error) << "an array left open";
    json.endArray();
    EXPECT_TRUE(json.complete());
    EXPECT_EQ(json.text(), "[\n  {}\n]\n");
}

}  // namespace
