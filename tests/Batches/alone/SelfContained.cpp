/*
 * Returns the size of a two-element vector, which is 2.
 */
#include <vector>

int count()
{
    return int(std::vector<int>{1, 2}.size());
}
