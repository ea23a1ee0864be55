#pragma once

#include <map>
#include <string>

// The path and query parameters of a request target ("/path?a=1&b=2"). Names and values
// are percent-decoded ("+" is a blank); a name without "=" has an empty value; of a name
// given twice the first counts.
struct THttpTarget {
    std::string Path;
    std::map<std::string, std::string> Query;
};

THttpTarget ReadHttpTarget(const std::string& target);
std::string PercentDecode(const std::string& text);
