// The state folder of a long run (a search, a tolerance run: --state DIR):
//   options     the options that define the run, as text; a folder made by
//               other options is refused, never mixed
//   KIND/HASH   what the run keeps of one piece of its work (the search's
//               evaluations/ and dense/, the tolerance run's trials/), HASH
//               the FNV-1a hash of what decides it (a deck and the SWR
//               reference, say)
// Every file is written to a temporary name and renamed, so a search killed
// at any point leaves only whole files (and at most a temporary one, removed
// when the folder is next opened). Without a folder the same cache lives in
// memory for the one run.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lpda::model {

// 16 hexadecimal digits.
std::string text_hash(const std::string& text);

// A folder that holds another run's state, or is no state folder.
struct StateUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StateFolder {
  public:
    // "" for no folder. `what` names the run in errors ("search"), `kinds`
    // its subfolders. Throws StateUsageError when the folder holds another
    // run's state or something that is not a state folder;
    // std::runtime_error when it cannot be made.
    StateFolder(const std::string& dir, const std::string& options, const std::string& what,
                const std::vector<std::string>& kinds);

    std::optional<std::string> load(const std::string& kind, const std::string& hash) const;
    void store(const std::string& kind, const std::string& hash, const std::string& text);

  private:
    std::string dir_;
    std::map<std::string, std::string> memory_;
};

}  // namespace lpda::model
