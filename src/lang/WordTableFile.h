#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw {

using WordMap = std::unordered_map<std::string, std::string>;

// One line of a word table that could not be used; its key (when it could be read) stays unset.
struct WordTableProblem {
    int line = 0;
    std::string key;
    std::string message;
};

struct ParsedWordTable {
    WordMap words;
    std::vector<WordTableProblem> problems;
};

// Parses the text of a word table (format in assets/lang/en.txt and docs/translating.md):
//     key = "text"
// with \n, \", \\ and \uXXXX escapes. Bad lines are skipped and reported, never fatal.
ParsedWordTable parseWordTable(std::string_view text);

class AssetSource;

// Reads and parses a word table asset ("lang/en.txt"). Problems and an unreadable asset go to
// the log (each distinct problem once per process); returns false when it cannot be read.
bool loadWordTable(const AssetSource& assets, std::string_view path, WordMap& words);

}  // namespace tw
