#ifndef TAVRIN_FILTERS_T_FILTER_TESTING_H
#define TAVRIN_FILTERS_T_FILTER_TESTING_H

#include <string_view>

// Test seams of the filter object and its parser. Not part of the C interface.
namespace Filters::Impl::testing {

using IdSource = int (*)();

// Replaces the identifier draw of every filter constructed from now on;
// nullptr restores the random draw. Returns the previous source.
IdSource SetIdSource(IdSource source);

// The three line patterns of the coefficient-text parser, as the parser
// applies them (searched anywhere in the line, case-insensitive).
bool FindsCoefficientPattern(std::string_view line);
bool FindsTermHeaderPattern(std::string_view line);
// True when the gain pattern is found; *number receives its number group.
bool FindsGainPattern(std::string_view line, std::string_view* number);

}  // namespace Filters::Impl::testing

#endif  // TAVRIN_FILTERS_T_FILTER_TESTING_H
