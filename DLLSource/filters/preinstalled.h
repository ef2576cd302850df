#ifndef TAVRIN_FILTERS_PREINSTALLED_H
#define TAVRIN_FILTERS_PREINSTALLED_H

#include <string>

#include "preinstalled/catalogue_store.h"
#include "tavrin_utils.h"

namespace Filters::Preinstalled {

// The catalogue as the filters use it: entry names ("HP_0p5_250") mapped to
// their texts, the size of the catalogue and its list of parameters.
class PreinstaledFilter {
 public:
  PreinstaledFilter();
  ~PreinstaledFilter();

  // name becomes "preinstalled/resources/" + name + ".dat".
  void buildFullPath(std::string& name);
  bool FilterExist(const char* name);
  // The entry's NUL-terminated text, valid while the library is loaded.
  const char* GetFilterData(const char* name);
  void GetPreinstalledCount(int& count);
  // Writes one record per entry, in listing order, to out[0..count-1].
  void GetList(_FilterParam* out);

 private:
  const CatalogueStore* store;
};

}  // namespace Filters::Preinstalled

#endif  // TAVRIN_FILTERS_PREINSTALLED_H
