// Includes what it uses.
#include <string>

std::string greeting()
{
    return "hello";
}
