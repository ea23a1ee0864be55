#pragma once

#include <string>

namespace Platform {

// A freshly created GUID as 32 upper-case hexadecimal digits, without braces or dashes.
std::string NewGuidText();

} // namespace Platform
