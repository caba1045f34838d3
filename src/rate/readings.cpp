// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/readings.hpp"

#include <charconv>
#include <vector>

namespace tevu::rate {

namespace {

// The space-separated words of one line that starts with `label`, or false.
bool takeLine(std::string_view& text, std::string_view label, std::vector<std::string_view>& words)
{
    // A line counts only once its newline has arrived, so text cut off inside its last number is
    // refused rather than read as a smaller number.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return false;
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    words.clear();
    // Each single space separates, so two in a row give an empty word: "clock  5" splits into
    // "clock", "" and "5", and readWord then refuses the empty one. The words are views into the
    // caller's text and must not outlive it.
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    return !words.empty() && words.front() == label;
}

// Reads the whole word as one decimal number. from_chars skips no spaces and takes no plus sign,
// and a value too large for the type is an error. A minus sign passes only for a signed type,
// which lets the CPU fields' initial -1 make the round trip.
template <typename Number>
bool readWord(std::string_view word, Number& number)
{
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, number);
    // The end check refuses a word that is a number only at its front, as "12x".
    return !word.empty() && error == std::errc{} && stop == end;
}

}  // namespace

std::string formatReadings(const Readings& readings)
{
    std::string text =
        "readings " + std::to_string(readings.cpuAtStart) + " " + std::to_string(readings.cpuAtEnd);
    for (const std::uint64_t stamp : readings.stamps) {
        text += ' ';
        text += std::to_string(stamp);
    }
    text += "\nclock " + std::to_string(readings.clockKHzBefore) + " " +
            std::to_string(readings.clockKHzAfter) + "\ncputime " +
            std::to_string(readings.cpuTimeUs) + "\n";
    if (readings.work) {
        const CopyWork& work = *readings.work;
        text += "work";
        // The counts go out without names, so their order is the format: it has to match the
        // pointer table in parseReadings, or values land in the wrong fields with no error.
        for (const std::uint64_t count :
             {work.elementReads, work.elementWrites, work.readBytes, work.writtenBytes,
              work.heapAllocations, work.heapReleases, work.requestedBytes, work.blocksLive}) {
            text += ' ';
            text += std::to_string(count);
        }
        text += "\n";
    }
    return text;
}

// Fields are filled as their words are read, so after false `readings` may hold a mix of new and
// old values.
bool parseReadings(std::string_view text, Readings& readings)
{
    std::vector<std::string_view> words;
    // The label and the two CPUs make the 3. The word count is tested before any word is indexed.
    if (!takeLine(text, "readings", words) || words.size() != 3 + stampCount ||
        !readWord(words[1], readings.cpuAtStart) || !readWord(words[2], readings.cpuAtEnd)) {
        return false;
    }
    for (std::uint32_t k = 0; k < stampCount; ++k) {
        if (!readWord(words[3 + k], readings.stamps[k])) {
            return false;
        }
    }
    // Both lines share `words`, which takeLine refills, so the clock values must be read before
    // the cputime line is taken.
    if (!takeLine(text, "clock", words) || words.size() != 3 ||
        !readWord(words[1], readings.clockKHzBefore) ||
        !readWord(words[2], readings.clockKHzAfter) || !takeLine(text, "cputime", words) ||
        words.size() != 2 || !readWord(words[1], readings.cpuTimeUs)) {
        return false;
    }
    // Clears the work of an earlier use; text that ends here comes from a copy whose work was not
    // counted.
    readings.work.reset();
    if (text.empty()) {
        return true;
    }
    CopyWork work{};
    std::uint64_t* const counts[] = {
        &work.elementReads,    &work.elementWrites, &work.readBytes,      &work.writtenBytes,
        &work.heapAllocations, &work.heapReleases,  &work.requestedBytes, &work.blocksLive};
    // The work line has to be the last: text left after it fails the whole.
    if (!takeLine(text, "work", words) || words.size() != 1 + std::size(counts) || !text.empty()) {
        return false;
    }
    for (std::size_t k = 0; k < std::size(counts); ++k) {
        if (!readWord(words[1 + k], *counts[k])) {
            return false;
        }
    }
    readings.work = work;
    return true;
}

}  // namespace tevu::rate
