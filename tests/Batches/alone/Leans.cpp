// Uses std::string, which only the source before it in its batch includes.
std::string farewell()
{
    return "bye";
}
