#pragma once

#include "VhScriptTokens.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Which of the two readers of graph scripts: the graph pane's or the report's chart reader.
enum class VhGraphReader
{
    Pane,
    Report
};

struct VhGraphWords
{
    // Words in a command's place that are not among the reader's commands.
    std::vector<std::string> skipped;
    // How often each command is given.
    std::map<std::string, int> commands;
};

// The script's words as the reader takes them. The commands and their arguments are those the
// format defines: "t" takes a text and two numbers, "poly" a count and that many pairs, "grid" one
// word; the report's reader knows neither "fw", "fs", "ft", "bo" nor "poly". Comments are no words.
inline VhGraphWords VhReadGraphWords(const std::string& script, VhGraphReader reader)
{
    static const std::map<std::string, int> arguments = {
        {"clear", 0}, {"m", 2},      {"l", 2}, {"f", 4},     {"fw", 1},   {"fs", 1},
        {"ft", 0},    {"t", 3},      {"p", 2}, {"ps", 1},    {"al", 2},   {"rot", 1},
        {"clip", 4},  {"unclip", 0}, {"c", 3}, {"bc", 3},    {"o", 1},    {"bo", 1},
        {"lw", 1},    {"r", 4},      {"e", 1}, {"poly", -1}, {"grid", 1}, {"gridrange", 4}};
    static const std::vector<std::string> paneOnly = {"fw", "fs", "ft", "bo", "poly"};
    VhScriptTokens tokens(VhString(script.c_str()));
    VhGraphWords words;
    VhString word;
    while (tokens.Next(word, true))
    {
        const std::string w = word.CStr();
        if (w[0] == '#')
        {
            tokens.SkipLine();
            continue;
        }
        const auto command = arguments.find(w);
        const bool known = command != arguments.end() &&
                           (reader == VhGraphReader::Pane ||
                            std::find(paneOnly.begin(), paneOnly.end(), w) == paneOnly.end());
        if (!known)
        {
            words.skipped.push_back(w);
            continue;
        }
        ++words.commands[w];
        int count = command->second;
        if (count < 0) count = 2 * tokens.NextInteger();
        if (w == "t")
        {
            tokens.Next(word, true);
            --count;
        }
        for (int i = 0; i < count; ++i)
            tokens.Next(word);
    }
    return words;
}
