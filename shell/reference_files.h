// The files made from the reference, and the marks that enclose its part of the man page.
#pragma once

#include <string>

constexpr const char* REF_MAN_PAGE = "man/ferrolan.1";
constexpr const char* REF_MARKDOWN = "docs/reference.md";
constexpr const char* REF_MAN_BEGIN = ".\\\" BEGIN REFERENCE: made from shell/reference_text.cpp\n";
constexpr const char* REF_MAN_END = ".\\\" END REFERENCE\n";

// The man page with the part between the marks made anew; false when the marks are missing.
bool ref_man_page_with_reference(const std::string& page, std::string* out);
