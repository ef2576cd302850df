#ifndef TAVRIN_PREINSTALLED_CATALOGUE_STORE_H
#define TAVRIN_PREINSTALLED_CATALOGUE_STORE_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Filters::Preinstalled {

struct CatalogueFile;

// The read-only store of catalogue texts compiled into the library, seen as
// a tree of directories and files. Paths are "/"-separated and relative to
// the root; leading, trailing and doubled slashes are ignored. The store is
// built on first use and lives until the library is unloaded.
class CatalogueStore {
 public:
  // The one store of the process; the first call builds the path index.
  static const CatalogueStore& Instance();

  CatalogueStore(const CatalogueStore&) = delete;
  CatalogueStore& operator=(const CatalogueStore&) = delete;

  // True when path names a file or a directory.
  bool Exists(std::string_view path) const;

  // The text of a file: [begin, end), with a NUL at *end. Throws
  // std::system_error (no_such_file_or_directory) when path names nothing or
  // a directory.
  struct Text {
    const char* begin;
    const char* end;
  };
  Text Open(std::string_view path) const;

  // The bare names in a directory, in ascending byte order. Throws
  // std::system_error: no_such_file_or_directory when path names nothing,
  // not_a_directory when it names a file.
  std::vector<std::string> List(std::string_view path) const;

 private:
  CatalogueStore();

  struct Node {
    const CatalogueFile* file = nullptr;  // null for a directory
    std::vector<std::string> children;    // sorted; directories only
  };
  const Node* Find(std::string_view path) const;

  std::map<std::string, Node, std::less<>> nodes;
};

}  // namespace Filters::Preinstalled

#endif  // TAVRIN_PREINSTALLED_CATALOGUE_STORE_H
