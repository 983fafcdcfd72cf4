// The dependency rule, read from the tree itself: every quoted include of a library, a test or a
// benchmark must land in its own files or in a library it links (directly or through others), no
// library may stand on itself through others, and a folder the build borders off inside a
// library includes nothing of the folders it refuses. The build writes what each target owns, shows
// and links (libraries.txt); this test holds the sources against it, so a border the build
// declares cannot quietly be crossed by an include.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = LOTWHIRL_SOURCE_DIR;

struct Layout {
  std::map<std::string, std::string> owner;    // folder -> the target whose files these are
  std::map<std::string, std::string> exposer;  // folder -> the target that shows these to its users
  std::map<std::string, std::set<std::string>> links;
  std::vector<std::pair<std::string, std::string>> refused;  // folder -> a folder it may not include
};

Layout ReadLayout() {
  Layout layout;
  std::ifstream in(LOTWHIRL_LIBRARIES_FILE);
  std::string kind, target, rest;
  while (in >> kind >> target && std::getline(in, rest)) {
    rest.erase(0, rest.find_first_not_of(' '));
    if (kind == "owns") layout.owner[rest] = target;
    if (kind == "shows") layout.exposer[rest] = target;
    if (kind == "refuses") layout.refused.emplace_back(target, rest);
    if (kind == "links") {
      std::stringstream list(rest);
      std::string dep;
      while (std::getline(list, dep, ',')) layout.links[target].insert(dep);
      layout.links[target];  // a target that links nothing is still a target
    }
  }
  return layout;
}

// The target of the entry of `places` (folders, or single files) that holds `path` most closely,
// or "".
std::string Deepest(const std::map<std::string, std::string>& places, const std::string& path) {
  std::string best, target;
  for (const auto& [place, name] : places)
    if ((path == place || path.rfind(place + "/", 0) == 0) && place.size() > best.size()) best = place, target = name;
  return target;
}

bool Within(const std::string& path, const std::string& folder) { return path.rfind(folder + "/", 0) == 0; }

std::set<std::string> Closure(const Layout& layout, const std::string& target) {
  std::set<std::string> seen;
  std::vector<std::string> todo{target};
  while (!todo.empty()) {
    const std::string t = todo.back();
    todo.pop_back();
    auto it = layout.links.find(t);
    if (it == layout.links.end()) continue;
    for (const std::string& dep : it->second)
      if (seen.insert(dep).second) todo.push_back(dep);
  }
  return seen;
}

// Where an include of `from` resolves: beside it, a public engine header, an engine internal, or
// a path from the root.
std::string Resolve(const fs::path& from, const std::string& include) {
  for (const fs::path& candidate : {from.parent_path() / include, kRoot / "engine/include" / include,
                                    kRoot / "engine/src" / include, kRoot / include})
    if (fs::is_regular_file(candidate)) return fs::relative(candidate, kRoot).generic_string();
  return "";
}

// The file named by a line `#include "..."` (spaces allowed around the `#`), or empty.
std::string QuotedInclude(std::string_view line) {
  auto skipSpaces = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipSpaces();
  if (!line.starts_with('#')) return "";
  line.remove_prefix(1);
  skipSpaces();
  if (!line.starts_with("include")) return "";
  line.remove_prefix(7);
  skipSpaces();
  if (!line.starts_with('"')) return "";
  line.remove_prefix(1);
  const size_t end = line.find('"');
  return end == std::string_view::npos || end == 0 ? "" : std::string(line.substr(0, end));
}

std::vector<std::string> QuotedIncludes(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (std::string name = QuotedInclude(line); !name.empty()) out.push_back(std::move(name));
  return out;
}

bool IsSource(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }

TEST(DependencyRule, TheBuildDescribesEveryLayer) {
  const Layout layout = ReadLayout();
  for (const char* target : {"lotwhirl_engine", "lotwhirl_kit", "lotwhirl_common", "lotwhirl_ads", "lotwhirl_store",
                             "lotwhirl_puzzle", "lotwhirl_driving", "lotwhirl_shell", "lotwhirl_content", "lotwhirl_app"})
    EXPECT_TRUE(layout.links.count(target)) << target << " is missing from " << LOTWHIRL_LIBRARIES_FILE;
  EXPECT_EQ(Deepest(layout.owner, "src/puzzle/flow/GameController.cpp"), "lotwhirl_puzzle");
  EXPECT_EQ(Deepest(layout.exposer, "engine/src/internal/Tweens.h"), "lotwhirl_engine_internal");
  for (const char* from : {"src/puzzle/play", "src/puzzle/presentation"}) {
    const std::pair<std::string, std::string> border{from, "src/puzzle/flow"};
    EXPECT_NE(std::find(layout.refused.begin(), layout.refused.end(), border), layout.refused.end())
        << from << " is not bordered off from the puzzle's flow";
  }
}

TEST(DependencyRule, NoLibraryStandsOnItselfThroughOthers) {
  const Layout layout = ReadLayout();
  for (const auto& [target, deps] : layout.links) {
    if (target.rfind("lotwhirl_", 0) != 0) continue;
    // Depth-first from each of its links, keeping the path, until it comes back.
    std::vector<std::string> path{target};
    std::set<std::string> done;
    std::function<bool(const std::string&)> back = [&](const std::string& t) {
      auto it = layout.links.find(t);
      if (it == layout.links.end() || !done.insert(t).second) return false;
      for (const std::string& dep : it->second) {
        path.push_back(dep);
        if (dep == target || back(dep)) return true;
        path.pop_back();
      }
      return false;
    };
    std::string circle;
    if (back(target))
      for (const std::string& t : path) circle += (circle.empty() ? "" : " -> ") + t;
    EXPECT_EQ(circle, "") << "a circle of libraries";
  }
}

TEST(DependencyRule, EveryIncludeLandsInItsOwnFilesOrInWhatItLinks) {
  const Layout layout = ReadLayout();
  std::vector<std::string> breaches;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
    const std::string rel = fs::relative(entry.path(), kRoot).generic_string();
    if (rel.rfind("build", 0) == 0 || rel.rfind(".", 0) == 0 || !entry.is_regular_file() || !IsSource(entry.path()))
      continue;
    const std::string self = Deepest(layout.owner, rel);
    if (self.empty()) continue;
    ++files;
    const std::set<std::string> reach = Closure(layout, self);
    const bool library = self.rfind("lotwhirl_", 0) == 0;
    for (const std::string& include : QuotedIncludes(entry.path())) {
      const std::string target = Resolve(entry.path(), include);
      if (target.empty()) {
        if (library) breaches.push_back(rel + ": \"" + include + "\" is no file of the tree");
        continue;
      }
      for (const auto& [from, to] : layout.refused)
        if (Within(rel, from) && Within(target, to))
          breaches.push_back(rel + ": \"" + include + "\" is of " + to + ", which " + from + " may not include");
      if (Deepest(layout.owner, target) == self) continue;
      const std::string shown = Deepest(layout.exposer, target);
      if (shown.empty()) {
        if (library) breaches.push_back(rel + ": \"" + include + "\" belongs to no library");
      } else if (!reach.count(shown)) {
        breaches.push_back(rel + ": \"" + include + "\" is " + shown + "'s, which " + self + " does not link");
      }
    }
  }
  EXPECT_GT(files, 300) << "the walk found the sources";
  std::string list;
  for (const std::string& b : breaches) list += "\n  " + b;
  EXPECT_TRUE(breaches.empty()) << breaches.size() << " includes cross a border:" << list;
}

}  // namespace
