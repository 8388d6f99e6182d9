// The state folder of a search (--state DIR):
//   options            the options that define the search, as text; a folder
//                      made by other options is refused, never mixed
//   evaluations/HASH   one line of figures per evaluated deck, HASH the
//                      FNV-1a hash of the deck and the SWR reference
//   dense/HASH         the same for the dense checks
// Every file is written to a temporary name and renamed, so a search killed
// at any point leaves only whole files (and at most a temporary one, removed
// when the folder is next opened). Without a folder the same cache lives in
// memory for the one run.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace lpda::model {

// 16 hexadecimal digits.
std::string text_hash(const std::string& text);

class SearchState {
  public:
    // "" for no folder. Throws SearchUsageError when the folder holds
    // another search's state or something that is not a search's state;
    // std::runtime_error when it cannot be made.
    SearchState(const std::string& dir, const std::string& options);

    std::optional<std::string> load(const std::string& kind, const std::string& hash) const;
    void store(const std::string& kind, const std::string& hash, const std::string& text);

  private:
    std::string dir_;
    std::map<std::string, std::string> memory_;
};

}  // namespace lpda::model
