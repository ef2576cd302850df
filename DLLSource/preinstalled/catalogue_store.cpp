/*
 * Indexes the catalogue files compiled into the library as a tree of directories and files. The
 * constructor normalises each file's path, stores a node for it and walks up its parents, adding
 * each name to its parent's set of children and creating a directory node for every ancestor. Find
 * normalises the query the same way before the map look-up, so "a//b/" and "a/b" reach the same
 * node. Open and List report a bad path by throwing std::system_error through Fail.
 */
#include "preinstalled/catalogue_store.h"

#include <cstddef>
#include <set>
#include <system_error>

#include "preinstalled/catalogue_files.h"

namespace Filters::Preinstalled {

namespace {

// "/a//b/" -> "a/b"; the root is "".
std::string Normalised(std::string_view path) {
  std::string out;
  size_t start = 0;
  // The bound is <= so the segment after the last slash is read too. Trace for "/a//b/": empty at
  // 0, "a", empty at 3, "b", empty at 6, then start 7 ends the loop; the result is "a/b".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Empty segments, from leading, trailing or doubled slashes, add nothing.
    if (end > start) {
      if (!out.empty()) out += '/';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// [[noreturn]] lets Open and List go on after the call as if the path were found.
[[noreturn]] void Fail(std::errc code, std::string_view path) {
  throw std::system_error(std::make_error_code(code), "catalogue store: " + std::string(path));
}

}  // namespace

const CatalogueStore& CatalogueStore::Instance() {
  // Built once, by the first caller; concurrent first callers wait for it.
  static const CatalogueStore store;
  return store;
}

CatalogueStore::CatalogueStore() {
  std::map<std::string, std::set<std::string>> children;
  // The root exists even with no files, so List("") returns an empty list instead of throwing.
  nodes[""];
  for (size_t i = 0; i < kCatalogueFileCount; ++i) {
    const CatalogueFile& file = kCatalogueFiles[i];
    std::string path = Normalised(file.path);
    // If two table paths normalise alike, the later entry's file wins.
    nodes[path].file = &file;
    // Register the file in its directory and every directory in its parent.
    for (size_t slash = path.rfind('/');; slash = path.rfind('/')) {
      const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
      children[parent].insert(path.substr(slash == std::string::npos ? 0 : slash + 1));
      nodes[parent];
      if (slash == std::string::npos) break;
      path = parent;
    }
  }
  // The sets drop names repeated by shared parents and give ascending byte order.
  for (auto& [dir, names] : children) nodes[dir].children.assign(names.begin(), names.end());
}

const CatalogueStore::Node* CatalogueStore::Find(std::string_view path) const {
  const auto it = nodes.find(Normalised(path));
  return it == nodes.end() ? nullptr : &it->second;
}

bool CatalogueStore::Exists(std::string_view path) const { return Find(path) != nullptr; }

CatalogueStore::Text CatalogueStore::Open(std::string_view path) const {
  const Node* node = Find(path);
  // A directory has no file, so opening one also reports no_such_file_or_directory.
  if (node == nullptr || node->file == nullptr) Fail(std::errc::no_such_file_or_directory, path);
  // The size excludes the trailing NUL, so end points at it.
  return {node->file->text, node->file->text + node->file->size};
}

std::vector<std::string> CatalogueStore::List(std::string_view path) const {
  const Node* node = Find(path);
  if (node == nullptr) Fail(std::errc::no_such_file_or_directory, path);
  if (node->file != nullptr) Fail(std::errc::not_a_directory, path);
  return node->children;
}

}  // namespace Filters::Preinstalled
