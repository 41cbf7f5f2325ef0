// Many inputs at once: child runs of the tool, N at a time.
#include <cstdio>
#include <map>
#include <mutex>

#include "../console.h"
#include "bridge.h"
#include "spawn.h"

namespace tvstd::tool {

// A complete line with its own newline, since the command tables paste it between other help
// lines.
const char kJobsHelp[] =
    "      --jobs N          inputs worked on at once (default: the processors)\n";

// No letter, and a value is required. RunEach reads it and withholds it from the children.
OptionDef JobsOption() { return {"jobs", 0, true}; }

namespace {

// With 12 inputs and 11 failures this gives "1 of 12 done, 11 failed:", then the first ten names
// and " ...".
std::string Summary(size_t total, const std::vector<std::string>& failed) {
  std::string s = std::to_string(total - failed.size()) + " of " + std::to_string(total) + " done";
  if (failed.empty()) return s;
  s += ", " + std::to_string(failed.size()) + " failed:";
  for (size_t i = 0; i < failed.size() && i < 10; ++i) s += " " + Quote(failed[i]);
  if (failed.size() > 10) s += " ...";
  return s;
}

}  // namespace

int RunEach(const std::string& command, const Args& args, const std::vector<OptionDef>& options,
            const std::vector<std::string>& inputs, const std::vector<std::string>& trailing,
            const Common& common, const std::function<void(const std::string& input)>& one) {
  // The processor count is the default, and the accepted range is 1 to 256.
  const long long jobs = args.Integer("jobs", ProcessorCount(), 1, 256);
  std::vector<std::string> failed;
  int status = kExitOk;
  if (inputs.size() == 1 || jobs == 1) {
    for (const std::string& input : inputs) {
      try {
        one(input);
      } catch (const Failure& f) {
        // A lone input's failure goes up to the caller, which reports it. A usage error also ends
        // the whole run, even with inputs left; other failures are noted and the next input
        // follows.
        if (inputs.size() == 1 || f.code == kExitUsage) throw;
        std::fprintf(stderr, "tvstd %s: %s\n", command.c_str(), f.message.c_str());
        failed.push_back(input);
        if (status == kExitOk) status = f.code;
      }
    }
  } else {
    // The child's command line: the command, every option given but --jobs,
    // then the input and what follows it.
    std::vector<std::string> base;
    // Cuts the command at its spaces, so "zip export" gives two arguments. After the last word
    // next is the size, 10, and at becomes 11, which ends the loop.
    for (size_t at = 0, next; at <= command.size(); at = next + 1) {
      next = command.find(' ', at);
      if (next == std::string::npos) next = command.size();
      base.push_back(command.substr(at, next - at));
    }
    // Added here at most once, which is why the loop below passes over "quiet".
    if (common.quiet || IsTerminal(Stream::kErr)) base.push_back("--quiet");
    for (const OptionDef& o : options) {
      if (o.longName == "jobs" || o.longName == "quiet" || o.longName == "help") continue;
      // A repeated option is passed once for each value. The "=" form keeps a value that starts
      // with a dash tied to its option.
      for (const std::string& v : args.All(o.longName))
        base.push_back("--" + o.longName + (o.takesValue ? "=" + v : ""));
    }
    // Makes the child take the in-process branch above instead of starting children of its own.
    base.push_back("--jobs=1");
    // Ends the options, so an input whose name starts with a dash is still read as an input.
    base.push_back("--");
    const std::string self = SelfPath();
    std::map<long long, size_t> running;
    // Indexed by input, not by finishing order, so failures are listed and the exit code chosen in
    // the order the inputs were given.
    std::vector<int> codes(inputs.size(), kExitOk);
    size_t next = 0;
    // Waits for one child and files its code under its input. A child not in the map is ignored; a
    // code of -1 counts as an I/O failure. False means that waiting itself failed.
    auto reap = [&] {
      long long id = 0;
      int code = 0;
      if (!WaitChild(&id, &code)) return false;
      auto it = running.find(id);
      if (it == running.end()) return true;
      codes[it->second] = code == -1 ? kExitIo : code;
      running.erase(it);
      return true;
    };
    // Fills the free places, then waits for one child to end before filling again. An input whose
    // child cannot start takes no place, so the loop still moves on.
    while (next < inputs.size() || !running.empty()) {
      while (next < inputs.size() && running.size() < static_cast<size_t>(jobs)) {
        std::vector<std::string> a = base;
        a.push_back(inputs[next]);
        a.insert(a.end(), trailing.begin(), trailing.end());
        const long long id = StartChild(self, a);
        if (id == 0) {
          std::fprintf(stderr, "tvstd %s: cannot start a process for %s\n", command.c_str(),
                       Quote(inputs[next]).c_str());
          codes[next] = kExitIo;
        } else {
          running[id] = next;
        }
        ++next;
      }
      if (!running.empty() && !reap()) break;
    }
    for (size_t i = 0; i < inputs.size(); ++i)
      if (codes[i] != kExitOk) {
        failed.push_back(inputs[i]);
        if (status == kExitOk) status = codes[i];
      }
  }
  // Quiet hides the summary only when nothing failed.
  if (inputs.size() > 1 && (!common.quiet || !failed.empty()))
    std::fprintf(stderr, "tvstd %s: %s\n", command.c_str(), Summary(inputs.size(), failed).c_str());
  return status;
}

}  // namespace tvstd::tool
