#ifndef TAVRIN_TESTS_SUPPORT_CASE_NAME_H
#define TAVRIN_TESTS_SUPPORT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

namespace tavrin_test {

// Names table-driven cases after their `name` field:
// INSTANTIATE_TEST_SUITE_P(Rows, SomeTest, ::testing::ValuesIn(kRows), CaseName()).
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_CASE_NAME_H
