// Writing a generated file whole, or stopping the generator with the reason.
#pragma once

#include <string>
#include <vector>

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
