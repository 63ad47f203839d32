// The analysis as a LaTeX fragment (amsmath) for answer keys and slides.
#pragma once

#include <string>
#include <string_view>

#include "analysis_record.hpp"
#include "view_support.hpp"

namespace zentrivox {

// A fragment to \input into a document that loads amsmath: the elements, the labelled system
// after each stamp (changed cells boxed), the elimination steps and the solution. Plain ASCII:
// accented letters are written as LaTeX accents, so it compiles whatever the input encoding.
std::string renderLatex(const AnalysisRecord& record, std::string_view file,
                        const ViewOptions& options);

// The fragment for a netlist that could not be opened.
std::string renderLatexUnreadable(std::string_view file, std::string_view message);

}  // namespace zentrivox
