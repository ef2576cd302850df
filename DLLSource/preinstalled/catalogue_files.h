#ifndef TAVRIN_PREINSTALLED_CATALOGUE_FILES_H
#define TAVRIN_PREINSTALLED_CATALOGUE_FILES_H

#include <cstddef>

namespace Filters::Preinstalled {

// One file of the catalogue store: its path from the store's root, its size
// in bytes and its text, which a NUL follows (not counted in size).
struct CatalogueFile {
  const char* path;
  std::size_t size;
  const char* text;
};

// Generated at configure time; sorted by path in byte order.
extern const CatalogueFile kCatalogueFiles[];
extern const std::size_t kCatalogueFileCount;

}  // namespace Filters::Preinstalled

#endif  // TAVRIN_PREINSTALLED_CATALOGUE_FILES_H
