// The filter family of the C interface as a host uses it: the error-flag
// convention for every function, and null arguments reported, not crashed on.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/filter_fixtures.h"
#include "tavrin_utils.h"

namespace {

using tavrin_test::Buffer;

// Exercises the filter and filter-list functions of the C interface the way a host calls them.
// Each test builds its own Handles: a filter created from the band-pass fixture text, and a list
// into which that filter is added, both torn down in the destructor. A table of FlagCase entries
// pairs a valid call with a call that must fail, and one parameterized test drives every entry
// through the same sequence of flag checks. The remaining tests compare a Handles with an
// identically driven twin to show that failed calls, array filtering and unmatched deletions leave
// outputs as they would otherwise be.
struct Handles {
  // Declared before filter so that, with members built in declaration order, the text buffer
  // already exists when create_custom_TFilter reads it.
  std::vector<char> text = Buffer(tavrin_test::kBandPass250);
  // A null flag pointer is accepted here, so setup reports nothing; the tests check the flag only
  // on the calls they make themselves.
  TFilterHandle* filter = create_custom_TFilter(text.data(), nullptr);
  TFilterListHandle* list = create_TFilterList(nullptr);
  // Four samples for the array cases. Array filtering writes its outputs over the input
  // (ListArrayFilteringEqualsSingleValues compares the input vector itself), so these values
  // change from call to call.
  double values[4] = {1.0, 2.0, 3.0, 4.0};
  // The list is filled here so every list call in a test acts on a list holding this Handles' own
  // filter.
  Handles() { TFilterList_AddFilter(list, filter, nullptr); }
  ~Handles() {
    // The list goes first, while the filter it was given still exists.
    delete_TFilterList(list, nullptr);
    delete_TFilter(filter, nullptr);
  }
};

// succeed: a valid call. fail: a call that must fail; returns true when its
// result is the neutral one (0.0, NULL, 0; always true for functions without
// a result). Every function clears the flag first and sets it only on failure.
struct FlagCase {
  const char* name;
  // Called once with a real flag pointer and once with nullptr; it has no result to check, only
  // the flag.
  std::function<void(Handles&, bool*)> succeed;
  // Left null for functions with no failing call in this table (list creation and the two
  // deletes), which ends the test after the success checks.
  std::function<bool(Handles&, bool*)> fail;
};

// Functions with two pointer arguments appear twice, one entry per null argument. Some success
// calls show what is not an error: a null array with count 0, a count of -1 with a valid list,
// deleting a null handle, deleting by an identifier no filter has, and adding a filter the list
// already holds.
const FlagCase kFlagCases[] = {
    {"create_custom_TFilter",
     [](Handles& h, bool* e) { delete_TFilter(create_custom_TFilter(h.text.data(), e), nullptr); },
     [](Handles&, bool* e) { return create_custom_TFilter(nullptr, e) == nullptr; }},
    {"TFilter_Filter", [](Handles& h, bool* e) { TFilter_Filter(h.filter, 1.0, e); },
     [](Handles&, bool* e) { return TFilter_Filter(nullptr, 1.0, e) == 0.0; }},
    {"TFilter_Filter_array",
     [](Handles& h, bool* e) { TFilter_Filter_array(h.filter, h.values, 4, e); },
     [](Handles& h, bool* e) {
       // A null sample array with count 4 must fail; the function returns nothing, so only the
       // flag is checked.
       TFilter_Filter_array(h.filter, nullptr, 4, e);
       return true;
     }},
    {"TFilter_Filter_array_null_filter",
     [](Handles& h, bool* e) { TFilter_Filter_array(h.filter, nullptr, 0, e); },
     [](Handles& h, bool* e) {
       // The null filter is paired with a valid array, so the failure comes from the filter
       // argument alone.
       TFilter_Filter_array(nullptr, h.values, 4, e);
       return true;
     }},
    {"TFilter_Reset", [](Handles& h, bool* e) { TFilter_Reset(h.filter, e); },
     [](Handles&, bool* e) {
       TFilter_Reset(nullptr, e);
       return true;
     }},
    {"TFilter_ClearParams", [](Handles& h, bool* e) { TFilter_ClearParams(h.filter, e); },
     [](Handles&, bool* e) {
       TFilter_ClearParams(nullptr, e);
       return true;
     }},
    {"TFilter_SetParams",
     [](Handles& h, bool* e) { TFilter_SetParams(h.filter, h.text.data(), e); },
     [](Handles& h, bool* e) {
       // Null text must fail; FailedSetParamsAndAddFilterChangeNothing shows the filter keeps its
       // coefficients and state afterwards.
       TFilter_SetParams(h.filter, nullptr, e);
       return true;
     }},
    {"TFilter_SetParams_null_filter",
     [](Handles& h, bool* e) { TFilter_SetParams(h.filter, h.text.data(), e); },
     [](Handles& h, bool* e) {
       TFilter_SetParams(nullptr, h.text.data(), e);
       return true;
     }},
    {"getID_TFilter", [](Handles& h, bool* e) { getID_TFilter(h.filter, e); },
     [](Handles&, bool* e) { return getID_TFilter(nullptr, e) == 0; }},
    {"create_TFilterList",
     [](Handles&, bool* e) { delete_TFilterList(create_TFilterList(e), nullptr); }, nullptr},
    {"TFilterList_AddFilter",
     [](Handles& h, bool* e) { TFilterList_AddFilter(h.list, h.filter, e); },
     [](Handles& h, bool* e) {
       // Adding a null filter must fail without altering the list, which still holds h.filter from
       // construction.
       TFilterList_AddFilter(h.list, nullptr, e);
       return true;
     }},
    {"TFilterList_AddFilter_null_list",
     [](Handles& h, bool* e) { TFilterList_AddFilter(h.list, h.filter, e); },
     [](Handles& h, bool* e) {
       TFilterList_AddFilter(nullptr, h.filter, e);
       return true;
     }},
    {"TFilterList_Filter", [](Handles& h, bool* e) { TFilterList_Filter(h.list, 1.0, e); },
     [](Handles&, bool* e) { return TFilterList_Filter(nullptr, 1.0, e) == 0.0; }},
    {"TFilterList_Filter_array",
     [](Handles& h, bool* e) { TFilterList_Filter_array(h.list, h.values, 4, e); },
     [](Handles& h, bool* e) {
       // A null array fails even with count 1, while the null-list entry below shows that a count
       // of -1 with a valid array is accepted.
       TFilterList_Filter_array(h.list, nullptr, 1, e);
       return true;
     }},
    {"TFilterList_Filter_array_null_list",
     [](Handles& h, bool* e) { TFilterList_Filter_array(h.list, h.values, -1, e); },
     [](Handles& h, bool* e) {
       TFilterList_Filter_array(nullptr, h.values, 4, e);
       return true;
     }},
    {"TFilterList_Reset", [](Handles& h, bool* e) { TFilterList_Reset(h.list, e); },
     [](Handles&, bool* e) {
       TFilterList_Reset(nullptr, e);
       return true;
     }},
    {"TFilter_List_ClearFilters", [](Handles& h, bool* e) { TFilter_List_ClearFilters(h.list, e); },
     [](Handles&, bool* e) {
       TFilter_List_ClearFilters(nullptr, e);
       return true;
     }},
    {"TFilterList_Delete_TFilter",
     [](Handles& h, bool* e) { TFilterList_Delete_TFilter(h.list, 1, e); },
     [](Handles&, bool* e) {
       // Only the null list makes deletion fail; identifier 1 in the success call matches no
       // filter and still clears the flag.
       TFilterList_Delete_TFilter(nullptr, 1, e);
       return true;
     }},
    {"delete_TFilter", [](Handles&, bool* e) { delete_TFilter(nullptr, e); }, nullptr},
    {"delete_TFilterList", [](Handles&, bool* e) { delete_TFilterList(nullptr, e); }, nullptr},
};

// Test names carry the case's name; print nothing else of it.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class ErrorFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ErrorFlag, ClearedOnSuccessSetOnFailureWithNeutralResult) {
  const FlagCase& c = GetParam();
  Handles h;
  // The flag starts true so the test can see the call clear it; a function that left the flag
  // untouched would fail here.
  bool error = true;
  c.succeed(h, &error);
  EXPECT_FALSE(error) << "a successful call must clear the flag";
  // A null flag pointer is accepted: the call works and reports nowhere.
  c.succeed(h, nullptr);
  // Entries without a failing call stop after the success checks.
  if (!c.fail) return;
  // The flag starts false so the test can see the failing call set it.
  error = false;
  EXPECT_TRUE(c.fail(h, &error)) << "the result of a failed call must be neutral";
  EXPECT_TRUE(error) << "a failed call must set the flag";
  // A failed call with no flag pointer must still return the neutral result rather than crash.
  EXPECT_TRUE(c.fail(h, nullptr));
  // A success after a failure must clear the flag again: the flag reports the latest call, not an
  // earlier one.
  error = true;
  c.succeed(h, &error);
  EXPECT_FALSE(error);
}

INSTANTIATE_TEST_SUITE_P(Functions, ErrorFlag, ::testing::ValuesIn(kFlagCases),
                         tavrin_test::CaseName());

// Failed calls leave the objects as they were.
TEST(FilterApi, FailedSetParamsAndAddFilterChangeNothing) {
  // Two Handles built from the same text; twin receives every successful call h receives, so any
  // later difference in output comes from the failed calls.
  Handles h;
  Handles twin;
  bool error = false;
  // Both filters take the same sample first, so the failed calls act on a filter that already has
  // history.
  TFilter_Filter(h.filter, 5.0, &error);
  TFilter_Filter(twin.filter, 5.0, &error);
  TFilter_SetParams(h.filter, nullptr, &error);
  ASSERT_TRUE(error);
  TFilterList_AddFilter(h.list, nullptr, &error);
  ASSERT_TRUE(error);
  // Filter and list are called alternately in the same order on both sides, so whatever state the
  // list shares with the filter it holds evolves the same way in h and twin.
  for (double x : {1.0, -3.0, 0.25}) {
    EXPECT_EQ(TFilter_Filter(h.filter, x, &error), TFilter_Filter(twin.filter, x, &error));
    EXPECT_EQ(TFilterList_Filter(h.list, x, &error), TFilterList_Filter(twin.list, x, &error));
  }
}

TEST(FilterApi, ListArrayFilteringEqualsSingleValues) {
  Handles single;
  Handles array;
  bool error = true;
  std::vector<double> values = {1.0, 0.0, -2.0, 0.5, 0.0, 3.0};
  std::vector<double> expected;
  // single filters sample by sample; its outputs become the expected vector.
  for (double x : values) expected.push_back(TFilterList_Filter(single.list, x, &error));
  // The array call writes its outputs over values, which is why values itself is compared with
  // expected next.
  TFilterList_Filter_array(array.list, values.data(), static_cast<int>(values.size()), &error);
  EXPECT_FALSE(error);
  EXPECT_EQ(values, expected);
  // After six samples both lists must hold the same state, so their next outputs for 1.0 agree.
  EXPECT_EQ(TFilterList_Filter(array.list, 1.0, &error),
            TFilterList_Filter(single.list, 1.0, &error));
}

TEST(FilterApi, EmptyTextMakesASilentFilter) {
  std::vector<char> empty = Buffer("");
  bool error = true;
  // Text with no gain line and no Term sections still yields a filter, not an error.
  TFilterHandle* f = create_custom_TFilter(empty.data(), &error);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(error);
  // Such a filter outputs 0.0, here for an input of 12.0.
  EXPECT_EQ(TFilter_Filter(f, 12.0, &error), 0.0);
  delete_TFilter(f, &error);
}

// Identifiers are drawn from 1000 to 9999: none outside that range matches,
// and the list filters as before. (Which filter an identifier inside the
// range removes is tested with fixed identifiers in t_filter_list_test.cpp.)
TEST(FilterApi, DeleteByAnIdentifierNoFilterCanHaveLeavesTheListUnchanged) {
  Handles h;
  Handles twin;
  bool error = true;
  // 0 and 999 lie just below the range, 10000 just above, and -1 is negative; none of them sets
  // the flag.
  for (int id : {0, 999, 10000, -1}) {
    TFilterList_Delete_TFilter(h.list, id, &error);
    EXPECT_FALSE(error);
  }
  // twin had no deletions, so equal outputs show the list kept its filter.
  for (double x : {1.0, 0.0, -2.0, 0.5}) {
    EXPECT_EQ(TFilterList_Filter(h.list, x, &error), TFilterList_Filter(twin.list, x, &error));
  }
}

}  // namespace
